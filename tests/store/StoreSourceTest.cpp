#include "store/StoreSource.h"

#include <string_view>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

struct SourceCase {
    std::string_view given;
    bool server;
    std::string_view shown;
};

TEST(StoreSource, TheAddressDecidesTheEngineAndPasswordsAreNeverShown) {
    const SourceCase cases[] = {
        {"postgresql://team@db.local/analyses", true, "postgresql://team@db.local/analyses"},
        {"postgres:///analyses?host=/run/postgresql", true,
         "postgres:///analyses?host=/run/postgresql"},
        {"/home/me/vexodb.qdb", false, "/home/me/vexodb.qdb"},
        {"postgresql.qdb", false, "postgresql.qdb"},
        {"./postgresql://x", false, "./postgresql://x"},
        {"", false, ""},
        {"postgresql://team:s3cret@db.local:5432/analyses", true,
         "postgresql://team:***@db.local:5432/analyses"},
        {"postgresql://db.local/analyses?user=team&password=s3cret&sslmode=require", true,
         "postgresql://db.local/analyses?user=team&password=***&sslmode=require"},
        {"postgresql://team@db.local/analyses?password=a@b", true,
         "postgresql://team@db.local/analyses?password=***"},
        // Every password of the address, in the user part and the query alike.
        {"postgres://team:one@db.local/a?password=two&host=x&password=three", true,
         "postgres://team:***@db.local/a?password=***&host=x&password=***"},
        {"postgresql://team@db.local/a:b", true, "postgresql://team@db.local/a:b"},
        {"postgresql://db.local/a?oldpassword=kept", true,
         "postgresql://db.local/a?oldpassword=kept"},
        // A file's path is shown as it is, whatever it looks like.
        {"/tmp/user:pw@host.qdb", false, "/tmp/user:pw@host.qdb"},
    };
    for (const SourceCase& c : cases) {
        const StoreSource source = StoreSource::Parse(c.given);
        EXPECT_EQ(source.IsServer(), c.server) << c.given;
        EXPECT_EQ(source.GetBackend(),
                  c.server ? StoreSource::Backend::Server : StoreSource::Backend::File)
            << c.given;
        EXPECT_EQ(source.Location(), c.given) << "the engine gets the address whole";
        EXPECT_EQ(source.Shown(), c.shown);
    }
}

TEST(StoreSource, AFileNamedAsSuchStaysAFileWhateverItsName) {
    const StoreSource file = StoreSource::File("postgresql://team:pw@host/db");
    EXPECT_FALSE(file.IsServer());
    EXPECT_EQ(file.Shown(), "postgresql://team:pw@host/db");
    EXPECT_NE(file, StoreSource::Parse("postgresql://team:pw@host/db"));
    EXPECT_EQ(StoreSource::File("/a/vexodb.qdb"), StoreSource::Parse("/a/vexodb.qdb"));
}

}  // namespace
}  // namespace tarnwick
