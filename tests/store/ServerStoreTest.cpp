// What the shared server store adds to the file's behaviour: run keys that stay unique among
// programs, a schema created once and never touched again, and a lost connection that is a
// failure to report rather than a crash. Where the file behaves differently the test says so.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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

TEST(ServerStore, ALostConnectionFailsTheStatementAndTheNextOneConnectsAgain) {
    const TempStore temp(StoreKind::Server);
    const std::string name = "lost" + std::to_string(std::rand() % 1000000);
    Store store = Store::Open(temp.Location() + "&application_name=" + name);
    BuyerRow row;
    row.sid = "run";
    row.itemid = "1";
    row.Buyer = "before";
    store.AppendBuyer(row);

    // What an administrator's kill, a server restart or a dropped network does to a worker.
    PgConnection admin = PgConnection::Open(TempStore::ServerAddress());
    const PgResult killed = admin.Run(
        "select pg_terminate_backend(pid) from pg_stat_activity where application_name = $1",
        {name});
    ASSERT_EQ(killed.Rows(), 1);

    row.Buyer = "lost";
    EXPECT_THROW(store.AppendBuyer(row), DatabaseError);
    row.Buyer = "after";
    ASSERT_NO_THROW(store.AppendBuyer(row));
    std::vector<std::string> buyers;
    for (const BuyerRow& stored : store.ReadBuyers("run", "1")) {
        buyers.push_back(stored.Buyer);
    }
    std::sort(buyers.begin(), buyers.end());
    EXPECT_EQ(buyers, (std::vector<std::string>{"after", "before"}));
}

TEST(ServerStore, AnUnreachableServerIsADatabaseErrorWithLibpqsText) {
    try {
        Store::Open("postgresql:///postgres?host=/nonexistent-tarnwick&user=nobody");
        FAIL() << "opened a server that is not there";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent-tarnwick"), std::string::npos)
            << error.what();
        EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
    }
}

TEST(StoreLocation, TheAddressDecidesTheEngineAndPasswordsAreNeverShown) {
    EXPECT_TRUE(IsServerLocation("postgresql://team@db.local/analyses"));
    EXPECT_TRUE(IsServerLocation("postgres:///analyses?host=/run/postgresql"));
    EXPECT_FALSE(IsServerLocation("/home/me/vexodb.qdb"));
    EXPECT_FALSE(IsServerLocation("postgresql.qdb"));
    EXPECT_FALSE(IsServerLocation("./postgresql://x"));

    EXPECT_EQ(ShownLocation("postgresql://team:s3cret@db.local:5432/analyses"),
              "postgresql://team:***@db.local:5432/analyses");
    EXPECT_EQ(
        ShownLocation("postgresql://db.local/analyses?user=team&password=s3cret&sslmode=require"),
        "postgresql://db.local/analyses?user=team&password=***&sslmode=require");
    EXPECT_EQ(ShownLocation("postgresql://team@db.local/analyses?password=a@b"),
              "postgresql://team@db.local/analyses?password=***");
    EXPECT_EQ(ShownLocation("postgresql://team@db.local/a:b"), "postgresql://team@db.local/a:b");
    EXPECT_EQ(ShownLocation("/tmp/user:pw@host.qdb"), "/tmp/user:pw@host.qdb");
}

}  // namespace
}  // namespace tarnwick
