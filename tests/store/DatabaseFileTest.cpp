#include "store/DatabaseFile.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/Store.h"
#include "store/StoreChoice.h"
#include "support/TempDatabase.h"

namespace tarnwick {
namespace {

using test::TempDatabase;

enum class Kind { Database, Garbage };

struct PresentFile {
    const char* name;
    Kind kind;
};

struct CandidateCase {
    const char* label;
    std::vector<PresentFile> present;
    const char* chosen;
    Edition edition;
    const char* engineText;  // nullptr when the file opens
};

void PrintTo(const CandidateCase& c, std::ostream* os) {
    *os << c.label;
}

class DatabaseFileChoice : public testing::TestWithParam<CandidateCase> {};

TEST_P(DatabaseFileChoice, PicksTheFirstCandidateAndFixesTheEditionBeforeOpening) {
    const CandidateCase& c = GetParam();
    const TempDatabase temp("");
    for (const PresentFile& file : c.present) {
        if (file.kind == Kind::Database) {
            temp.CopyEmptyDatabase(file.name);
        } else {
            temp.WriteFile(file.name, std::string(2048, '#'));
        }
    }
    const std::string expectedPath = temp.FolderWithSeparator() + c.chosen;

    const DatabaseChoice choice = ChooseDatabaseFile(temp.FolderWithSeparator());
    EXPECT_EQ(choice.path, expectedPath);
    EXPECT_EQ(choice.edition, c.edition);

    // The start-up choice without --db takes the same file, and opening it fails with the
    // message the user is shown.
    const StoreChoice started = ChooseStore("", temp.FolderWithSeparator());
    EXPECT_EQ(started.source, StoreSource::File(expectedPath));
    EXPECT_EQ(started.edition, c.edition);
    std::string failure;
    try {
        Store::Open(started.source);
    } catch (const DatabaseError& error) {
        failure = DatabaseFailureMessage(started.source, error);
    }
    if (c.engineText == nullptr) {
        EXPECT_EQ(failure, "");
    } else {
        EXPECT_EQ(failure, "找不到数据文件： \"" + expectedPath + "\" " + c.engineText);
    }
}

constexpr Kind kDb = Kind::Database;
constexpr Kind kBad = Kind::Garbage;
constexpr const char* kNotADatabase = "file is not a database";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Candidates, DatabaseFileChoice,
    testing::Values(
        CandidateCase{"AgentBeforePartner", {{"vexo.qdb", kDb}, {"Tarnwick_zq.qdb", kDb}},
                      "vexo.qdb", Edition::Agent, nullptr},
        CandidateCase{"AgentBeforeStandard", {{"vexo.qdb", kDb}, {"vexodb.qdb", kDb}},
                      "vexo.qdb", Edition::Agent, nullptr},
        CandidateCase{"PartnerOnly", {{"Tarnwick_zq.qdb", kDb}},
                      "Tarnwick_zq.qdb", Edition::Partner, nullptr},
        CandidateCase{"PartnerBeforeStandard", {{"vexodb.qdb", kDb}, {"Tarnwick_zq.qdb", kDb}},
                      "Tarnwick_zq.qdb", Edition::Partner, nullptr},
        CandidateCase{"DamagedPartnerKeepsItsEdition", {{"Tarnwick_zq.qdb", kBad}},
                      "Tarnwick_zq.qdb", Edition::Partner, kNotADatabase},
        // The first candidate found is the one used, even when a later one would open.
        CandidateCase{"DamagedAgentIsNotPassedOver", {{"vexo.qdb", kBad}, {"vexodb.qdb", kDb}},
                      "vexo.qdb", Edition::Agent, kNotADatabase},
        CandidateCase{"StandardOnly", {{"vexodb.qdb", kDb}},
                      "vexodb.qdb", Edition::Standard, nullptr},
        CandidateCase{"DamagedStandard", {{"vexodb.qdb", kBad}},
                      "vexodb.qdb", Edition::Standard, kNotADatabase},
        // Copies under other names are no candidates; the missing standard file is tried.
        CandidateCase{"NoCandidate", {{"vexo.qdb.bak", kDb}, {"Tarnwick_zq.qdb.old", kDb}},
                      "vexodb.qdb", Edition::Standard, "unable to open database file"}),
    [](const testing::TestParamInfo<CandidateCase>& info) { return info.param.label; });
// clang-format on

// A store --db names is used as given, whatever files lie in the program's folder, and is the
// standard edition's; the data folder is then neither looked at nor set up.
TEST(StoreChoiceTest, AStoreTheDbOptionNamesIsTakenAsGiven) {
    const TempDatabase temp("");
    temp.CopyEmptyDatabase("vexo.qdb");
    for (const char* given : {"/elsewhere/team.qdb", "postgresql://team:s3cret@db.example/shops"}) {
        const StoreChoice choice = ChooseStore(given, temp.FolderWithSeparator());
        EXPECT_EQ(choice.source, StoreSource::Parse(given)) << given;
        EXPECT_EQ(choice.edition, Edition::Standard) << given;
        EXPECT_FALSE(choice.firstUse) << given;
        EXPECT_EQ(choice.failure, "") << given;
    }
}

}  // namespace
}  // namespace tarnwick
