// What the shared server store adds to the file's behaviour: run keys that stay unique among
// programs, a schema created once and never touched again, and a lost connection that is
// taken up again without losing a write or storing one twice. Where the file behaves differently
// the test says so.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "store/Database.h"
#include "store/PgConnection.h"
#include "store/PostgresStore.h"
#include "store/Store.h"
#include "support/TempStore.h"

namespace tarnwick {
namespace {

using test::KindName;
using test::StoreKind;
using test::TempStore;

DateTime At(const char* text) {
    return DateTime::FromText(text);
}

class BothStores : public testing::TestWithParam<StoreKind> {
protected:
    TempStore m_temp{GetParam()};
    Store m_store = m_temp.Open();
};

INSTANTIATE_TEST_SUITE_P(Stores, BothStores, testing::Values(StoreKind::File, StoreKind::Server),
                         [](const auto& info) { return KindName(info.param); });

TEST_P(BothStores, ExtremeValuesComeBackUnchanged) {
    ItemRow item;
    item.sid = "run";
    item.ItemID = "1";
    item.title = "标题 \\ ' \" % _ \t 尾";
    item.price = 0.1 + 0.2;  // not a short decimal: every digit must survive
    item.SellAmount = 1.7976931348623157e308;
    item.BuyerCount = std::numeric_limits<std::int32_t>::min();
    item.sellcount = std::numeric_limits<std::int32_t>::max();
    item.UpdateTime = At("9999-12-31 23:59:59.999");
    item.lastSell = DateTime();  // the zero value is a value, stored and read as one
    item.lastComment = At("0001-01-01 00:00:00.001");
    m_store.AppendItem(item);
    item.ItemID = "2";
    item.price = -std::numeric_limits<double>::infinity();
    item.SellAmount = 4.9406564584124654e-324;
    m_store.AppendItem(item);

    std::map<std::string, ItemRow> byId;
    for (const ItemRow& row : m_store.ReadItems("run")) {
        byId[row.ItemID] = row;
    }
    ASSERT_EQ(byId.size(), 2u);
    EXPECT_EQ(byId["1"].price, 0.1 + 0.2);
    EXPECT_EQ(byId["1"], (ItemRow{item.sid, "1", item.title, 0.1 + 0.2, item.BuyerCount,
                                  item.sellcount, 1.7976931348623157e308, 0, 0, 0, item.UpdateTime,
                                  DateTime(), item.lastComment}));
    EXPECT_EQ(byId["2"], item);
    // The zero value stays out of every time window, as the file's does.
    EXPECT_TRUE(m_store.ReadItems("run", At("1900-01-01 00:00:00.000")).size() == 0u);
}

TEST_P(BothStores, ANulByteInATextIsKeptByTheFileAndLeftOutByTheServer) {
    // The server's text cannot hold one; dropping it keeps the rest of the text and the row.
    RateRow rate;
    rate.sid = "run";
    rate.itemid = "1";
    rate.rateContent = std::string("前\0后", 7);
    m_store.AppendRate(rate);
    const auto rates = m_store.ReadRates("run", "1");
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_EQ(rates[0].rateContent,
              GetParam() == StoreKind::File ? std::string("前\0后", 7) : std::string("前后"));
}

TEST_P(BothStores, AKeyHeldByAStoredRunCannotBeClaimed) {
    EXPECT_TRUE(m_store.ClaimRunKey("20120405102033123", At("2012-04-05 10:20:33.123")));
    ShopRow shop;
    shop.SID = "20120405102033124";
    m_store.AppendShop(shop);
    EXPECT_FALSE(m_store.ClaimRunKey("20120405102033124", At("2012-04-05 10:20:33.124")));
    EXPECT_TRUE(m_store.ClaimRunKey("20120405102033125", At("2012-04-05 10:20:33.125")));
    // A claim without rows yet holds its key, in the file as on the server: runs started
    // together by several programs must not share one.
    EXPECT_FALSE(m_store.ClaimRunKey("20120405102033123", At("2012-04-05 10:20:33.123")));
}

TEST(ServerStore, SimultaneousClaimsOfOneKeyLetExactlyOneThrough) {
    const TempStore temp(StoreKind::Server);
    constexpr int kPrograms = 8;
    constexpr int kKeys = 40;
    std::vector<std::atomic<int>> winners(kKeys);
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> programs;
    for (int p = 0; p < kPrograms; ++p) {
        programs.emplace_back([&] {
            try {
                Store store = temp.Open();
                ++ready;
                while (ready.load() < kPrograms) {
                    std::this_thread::yield();
                }
                for (int k = 0; k < kKeys; ++k) {
                    if (store.ClaimRunKey("2012040510203" + std::to_string(3000 + k),
                                          At("2012-04-05 10:20:33.000"))) {
                        ++winners[static_cast<std::size_t>(k)];
                    }
                }
            } catch (const std::exception&) {
                ++ready;
                ++failures;
            }
        });
    }
    for (std::thread& program : programs) {
        program.join();
    }
    EXPECT_EQ(failures.load(), 0);
    for (int k = 0; k < kKeys; ++k) {
        EXPECT_EQ(winners[static_cast<std::size_t>(k)].load(), 1) << "key " << k;
    }
    EXPECT_EQ(temp.Count("select count(*) from RunKeys"), kKeys);
}

TEST(ServerStore, CreatingTheSchemaAgainChangesNothing) {
    const TempStore temp(StoreKind::Server);
    Store store = temp.Open();
    ShopRow shop;
    shop.SID = "kept";
    store.AppendShop(shop);
    try {
        PostgresStore::CreateSchema(temp.Location());
        FAIL() << "a second init-db went through";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("shoplist"), std::string::npos) << error.what();
    }
    ASSERT_EQ(store.ReadShops().size(), 1u);
    EXPECT_EQ(store.ReadShops()[0].SID, "kept");
}

// Every "table.column" of a store's schema, lower case: the server folds unquoted names.
std::set<std::string> SchemaColumns(const TempStore& store) {
    std::set<std::string> columns;
    if (store.Kind() == StoreKind::File) {
        Database file = Database::Open(store.Location());
        Statement list(file.Handle(),
                       "select lower(m.name) || '.' || lower(c.name) from sqlite_master m "
                       "join pragma_table_info(m.name) c where m.type = 'table'");
        while (list.Step()) {
            columns.insert(list.Text(0));
        }
        return columns;
    }
    PgConnection server = PgConnection::Open(store.Location());
    const PgResult list = server.Run(
        "select lower(table_name) || '.' || lower(column_name) from information_schema.columns "
        "where table_schema = current_schema()",
        {});
    for (int row = 0; row < list.Rows(); ++row) {
        columns.insert(list.Text(row, 0));
    }
    return columns;
}

// The two schema files are kept by hand, in two dialects: a column added to one of them alone
// would fail only on the store that lacks it, and only when a row reaches it.
TEST(ServerStore, HasEveryTableAndColumnOfTheFile) {
    const std::set<std::string> file = SchemaColumns(TempStore(StoreKind::File));
    const std::set<std::string> server = SchemaColumns(TempStore(StoreKind::Server));
    EXPECT_GT(file.size(), 100u);
    EXPECT_EQ(server, file);
}

TEST(ServerStore, ASchemaPartlyThereIsNeitherCompletedNorChanged) {
    // A database of another program's that happens to hold one of our table names.
    const std::string schema = "partial" +
                               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                               std::to_string(std::rand() % 100000);
    PgConnection admin = PgConnection::Open(TempStore::ServerAddress());
    admin.ExecuteScript("create schema " + schema + "; create table " + schema +
                        ".items (other integer)");
    const std::string location = TempStore::SchemaAddress(schema);
    EXPECT_THROW(PostgresStore::CreateSchema(location), DatabaseError);
    PgConnection check = PgConnection::Open(location);
    const PgResult tables = check.Run(
        "select count(*) from pg_catalog.pg_tables where schemaname = current_schema()", {});
    EXPECT_EQ(tables.Int(0, 0), 1);
    const PgResult columns = check.Run(
        "select count(*) from information_schema.columns where table_schema = current_schema() "
        "and table_name = 'items'",
        {});
    EXPECT_EQ(columns.Int(0, 0), 1);
    admin.ExecuteScript("drop schema " + schema + " cascade");
}

// Where a lost connection cuts a write short, as a server's restart does: the write is taken
// up on a new connection and stored exactly once, whether the cut came before the statement,
// during it, at its commit or inside a transaction of several statements.
struct LostWrite {
    const char* name;
    const char* cut;  // the trigger that ends its own server process once; empty: none
    bool killWhileIdle;
    bool inTransaction;  // a row of `writes` and one of `others`, in one transaction
};

void PrintTo(const LostWrite& c, std::ostream* os) {
    *os << c.name;
}

class LostConnection : public testing::TestWithParam<LostWrite> {};

INSTANTIATE_TEST_SUITE_P(
    Cuts, LostConnection,
    testing::Values(
        LostWrite{"WhileIdle", "", true, false},
        LostWrite{"DuringTheStatement",
                  "create trigger cut after insert on writes for each row execute function "
                  "cut('wait')",
                  false, false},
        LostWrite{"AtTheCommit",
                  "create constraint trigger cut after insert on writes deferrable initially "
                  "deferred for each row execute function cut('wait')",
                  false, false},
        // Asked to end as its last act before the commit: the server may end before the
        // commit or after it, and the answer may be lost either way.
        LostWrite{"AsTheCommitBegins",
                  "create constraint trigger cut after insert on writes deferrable initially "
                  "deferred for each row execute function cut('go')",
                  false, false},
        LostWrite{"InsideATransaction",
                  "create trigger cut after insert on others for each row execute function "
                  "cut('wait')",
                  false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(LostConnection, TheWriteIsTakenUpAgainAndStoredOnce) {
    const LostWrite& c = GetParam();
    const TempStore temp(StoreKind::Server);
    // The first row "cut" ends its own server process, as a restart would, then (given 'wait')
    // waits to be ended inside the transaction.
    temp.Execute(
        "create table writes (what text); create table others (what text);"
        "create sequence cuts;"
        "create function cut() returns trigger language plpgsql as $$ begin "
        "  if NEW.what = 'cut' and nextval('cuts') = 1 then perform "
        "pg_terminate_backend(pg_backend_pid()); "
        "    if TG_ARGV[0] = 'wait' then perform pg_sleep(5); end if; end if; "
        "  return null; end $$;");
    if (*c.cut != '\0') {
        temp.Execute(c.cut);
    }
    const std::string name = "lost" + std::to_string(std::rand() % 1000000);
    PgConnection connection = PgConnection::Open(temp.Location() + "&application_name=" + name);
    connection.Run("insert into writes values ('before')", {});
    if (c.killWhileIdle) {
        PgConnection admin = PgConnection::Open(TempStore::ServerAddress());
        const PgResult killed = admin.Run(
            "select pg_terminate_backend(pid) from pg_stat_activity where application_name = $1",
            {name});
        ASSERT_EQ(killed.Rows(), 1);
    }

    if (c.inTransaction) {
        ASSERT_NO_THROW(connection.Transaction([&] {
            connection.Run("insert into writes values ($1)", {"cut"});
            connection.Run("insert into others values ($1)", {"cut"});
        }));
    } else {
        ASSERT_NO_THROW(connection.Run("insert into writes values ($1)", {"cut"}));
    }
    connection.Run("insert into writes values ('after')", {});

    EXPECT_EQ(temp.Count("select count(*) from writes where what = 'cut'"), 1);
    EXPECT_EQ(temp.Count("select count(*) from writes"), 3);
    EXPECT_EQ(temp.Count("select count(*) from others"), c.inTransaction ? 1 : 0);
    if (*c.cut != '\0') {
        EXPECT_GE(temp.Count("select last_value from cuts"), 1) << "the trigger never cut";
    }
}

TEST(ServerStore, TheReconnectBoundComesFromTheEnvironmentWhenItIsANumberOfSeconds) {
    using std::chrono::milliseconds;
    const struct {
        const char* value;
        milliseconds bound;
    } cases[] = {
        {"", milliseconds(30000)},    {"5", milliseconds(5000)},     {"0.25", milliseconds(250)},
        {"0", milliseconds(0)},       {"-1", milliseconds(30000)},   {"5s", milliseconds(30000)},
        {"ten", milliseconds(30000)}, {"7200", milliseconds(30000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const test::ScopedEnv env("TARNWICK_RECONNECT_SECONDS", c.value);
        EXPECT_EQ(PgConnection::ReconnectBound(), c.bound);
    }
}

TEST(ServerStore, AnUnreachableServerIsADatabaseErrorWithLibpqsText) {
    try {
        Store::Open(
            StoreSource::Parse("postgresql:///postgres?host=/nonexistent-tarnwick&user=nobody"));
        FAIL() << "opened a server that is not there";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent-tarnwick"), std::string::npos)
            << error.what();
        EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
    }
}

TEST(StoreLocation, TheAddressDecidesTheEngineAndPasswordsAreNeverShown) {
    EXPECT_TRUE(StoreSource::Parse("postgresql://team@db.local/analyses").IsServer());
    EXPECT_TRUE(StoreSource::Parse("postgres:///analyses?host=/run/postgresql").IsServer());
    EXPECT_FALSE(StoreSource::Parse("/home/me/vexodb.qdb").IsServer());
    EXPECT_FALSE(StoreSource::Parse("postgresql.qdb").IsServer());
    EXPECT_FALSE(StoreSource::Parse("./postgresql://x").IsServer());

    EXPECT_EQ(StoreSource::Parse("postgresql://team:s3cret@db.local:5432/analyses").Shown(),
              "postgresql://team:***@db.local:5432/analyses");
    EXPECT_EQ(StoreSource::Parse(
                  "postgresql://db.local/analyses?user=team&password=s3cret&sslmode=require")
                  .Shown(),
              "postgresql://db.local/analyses?user=team&password=***&sslmode=require");
    EXPECT_EQ(StoreSource::Parse("postgresql://team@db.local/analyses?password=a@b").Shown(),
              "postgresql://team@db.local/analyses?password=***");
    EXPECT_EQ(StoreSource::Parse("postgresql://team@db.local/a:b").Shown(),
              "postgresql://team@db.local/a:b");
    EXPECT_EQ(StoreSource::Parse("/tmp/user:pw@host.qdb").Shown(), "/tmp/user:pw@host.qdb");
}

}  // namespace
}  // namespace tarnwick
