// The watch window over the main window: a shop watched from the tree's menu, its runs started
// from the window, the alerts they raise with their tray notice, and the settings and channels
// kept on the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "GuiTestSupport.h"
#include "TestShops.h"
#include "app/TFmCompare.h"
#include "app/TFmMain.h"
#include "app/TFmWatch.h"
#include "app/WatchService.h"

namespace tarnwick::test {
namespace {

using Kind = RecordingPrompts::Kind;

// Day 2 cuts the dress's price by a tenth, takes the jeans off and puts a coat up.
marketsim::Shop Day(int day) {
    marketsim::Item dress = Item("5001", "春季新款连衣裙", "128.00", 3, 40, 900);
    marketsim::Item jeans = Item("5003", "直筒牛仔裤", "99.00", 1, 7, 321);
    if (day == 1) {
        return Shop("星光女装", "star", {dress, jeans});
    }
    dress.price = "109.00";
    return Shop("星光女装", "star", {dress, Item("5004", "新款风衣", "299.00", 0, 20, 10)});
}

std::vector<QString> Column(QTableWidget& table, int column) {
    std::vector<QString> texts;
    for (int row = 0; row < table.rowCount(); ++row) {
        texts.push_back(table.item(row, column)->text());
    }
    return texts;
}

class WatchWindowTest : public ::testing::Test {
protected:
    TFmWatch& Open() {
        f.OpenWindow();
        f.Click("btnWatch");
        TFmWatch* window = f.Window().WatchWindow();
        if (window == nullptr) {
            throw std::runtime_error("no watch window");
        }
        return *window;
    }

    // Presses "立即分析" on the chosen watch and waits for its run to end.
    void RunChosen(TFmWatch& window) {
        window.findChild<QPushButton*>("btnRunNow")->click();
        ASSERT_TRUE(f.Window().Watches()->Busy());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.Window().Watches()->Busy(); }, 60000));
        QApplication::processEvents();
    }

    MainWindowFixture f;
};

TEST_F(WatchWindowTest, AShopWatchedFromTheTreeRaisesItsAlertsWithOneNoticeAndOpensAtTheItem) {
    f.Sim().AddShop(Day(1));
    f.Analyse("星光女装");
    f.OpenWindow();
    f.ClickTreeNode(0);
    f.Find<QAction>("pmWatch")->trigger();
    TFmWatch* found = f.Window().WatchWindow();
    ASSERT_NE(found, nullptr);
    TFmWatch& window = *found;
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(Column(window.WatchTable(), 0), std::vector<QString>{"星光女装"});
    EXPECT_EQ(Column(window.WatchTable(), 4), std::vector<QString>{"未分析"});
    // A shop is watched once.
    f.Find<QAction>("pmWatch")->trigger();
    EXPECT_EQ(f.prompts.Texts(Kind::Message), std::vector<QString>{"已在监控 星光女装。"});
    EXPECT_EQ(window.WatchTable().rowCount(), 1);

    QSignalSpy notices(&f.Window(), &TFmMain::watchNoticeShown);
    RunChosen(window);
    // The first watched run is the baseline: nothing to tell yet.
    EXPECT_EQ(notices.count(), 0);
    EXPECT_EQ(Column(window.WatchTable(), 4), std::vector<QString>{"完成"});
    EXPECT_EQ(window.AlertTable().rowCount(), 0);

    f.Sim().AddShop(Day(2));
    RunChosen(window);
    ASSERT_EQ(notices.count(), 1);
    const QString title = notices.at(0).at(0).toString();
    const QString text = notices.at(0).at(1).toString();
    EXPECT_TRUE(title.contains("星光女装")) << title.toStdString();
    EXPECT_TRUE(text.contains("新款风衣") && text.contains("直筒牛仔裤")) << text.toStdString();
    std::vector<QString> kinds = Column(window.AlertTable(), 2);
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<QString>{"已下架", "新上架", "降价"}));
    EXPECT_EQ(Column(window.WatchTable(), 6), std::vector<QString>{"3"});
    // Both watched runs joined the tree beside the one analysed by hand.
    EXPECT_EQ(f.TreeCaptions().size(), 3u);

    int cut = -1;
    for (int row = 0; row < window.AlertTable().rowCount(); ++row) {
        if (window.AlertTable().item(row, 2)->text() == "降价") {
            cut = row;
        }
    }
    ASSERT_GE(cut, 0);
    EXPECT_EQ(window.AlertTable().item(cut, 3)->text(), "128.00");
    EXPECT_EQ(window.AlertTable().item(cut, 4)->text(), "109.00");
    window.OpenAlert(cut);
    TFmCompare* compare = f.Window().CompareWindow();
    ASSERT_NE(compare, nullptr);
    const QModelIndexList chosen = compare->Table().selectionModel()->selectedRows();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(compare->ShownItems()[static_cast<std::size_t>(chosen.front().row())].itemId, "5001");
    // Opened is read: the unread list has the other two, and the watch counts two.
    EXPECT_EQ(window.AlertTable().rowCount(), 2);
    EXPECT_EQ(Column(window.WatchTable(), 6), std::vector<QString>{"2"});
    window.findChild<QPushButton*>("btnAck")->click();
    EXPECT_EQ(window.AlertTable().rowCount(), 0);
    window.findChild<QCheckBox*>("chkUnread")->setChecked(false);
    EXPECT_EQ(window.AlertTable().rowCount(), 3);
    window.findChild<QComboBox*>("cbbKind")->setCurrentIndex(3);  // 新上架
    EXPECT_EQ(Column(window.AlertTable(), 5), std::vector<QString>{"新款风衣"});
}

TEST_F(WatchWindowTest, SettingsAreSavedFromTheWindowAndWhatCannotBeRunIsRefused) {
    TFmWatch& window = Open();
    auto* nick = window.findChild<QLineEdit*>("edtNick");
    QTest::keyClick(nick, Qt::Key_Return);
    EXPECT_EQ(f.prompts.Texts(Kind::Message),
              std::vector<QString>{"请先输入要监控的同行的掌柜名。"});
    nick->setText("  星光女装 ");
    QTest::keyClick(nick, Qt::Key_Return);
    EXPECT_TRUE(nick->text().isEmpty());
    ASSERT_EQ(Column(window.WatchTable(), 0), std::vector<QString>{"星光女装"});
    window.WatchTable().selectRow(0);
    EXPECT_EQ(Column(window.WatchTable(), 1), std::vector<QString>{"1d"});

    auto* every = window.findChild<QComboBox*>("cbbEvery");
    auto* save = window.findChild<QPushButton*>("btnSave");
    for (const char* refused : {"5m", "every day", ""}) {
        every->setCurrentText(QString::fromLatin1(refused));
        save->click();
        EXPECT_EQ(f.OpenStore().ReadWatches().front().Schedule, "1d") << refused;
    }
    every->setCurrentText("6h");
    window.findChild<QDoubleSpinBox*>("spePrice")->setValue(25);
    window.findChild<QCheckBox*>("chkNew")->setChecked(false);
    save->click();
    const WatchRow stored = f.OpenStore().ReadWatches().front();
    EXPECT_EQ(stored.Schedule, "6h");
    EXPECT_EQ(stored.PriceChange, 25);
    EXPECT_EQ(stored.NewItems, 0);
    EXPECT_EQ(stored.RemovedItems, 1);
    EXPECT_EQ(Column(window.WatchTable(), 2), std::vector<QString>{"价格±25% 下架 库存 销量≥20"});

    // Removing asks first, and No keeps the watch.
    auto* remove = window.findChild<QPushButton*>("btnRemove");
    f.prompts.yesNoAnswers = {false};
    remove->click();
    EXPECT_EQ(f.OpenStore().ReadWatches().size(), 1u);
    f.prompts.yesNoAnswers = {true};
    remove->click();
    EXPECT_TRUE(f.OpenStore().ReadWatches().empty());
    EXPECT_EQ(window.WatchTable().rowCount(), 0);
    EXPECT_FALSE(window.findChild<QPushButton*>("btnRunNow")->isEnabled());
}

TEST_F(WatchWindowTest, ChannelsAreAddedCheckedAndTestedWithoutShowingAPassword) {
    TFmWatch& window = Open();
    auto* kind = window.findChild<QComboBox*>("cbbChannelKind");
    auto* address = window.findChild<QLineEdit*>("edtAddress");
    auto* add = window.findChild<QPushButton*>("btnAddChannel");
    auto* list = window.findChild<QListWidget*>("lstChannels");

    address->setText("file:///etc/passwd");
    add->click();
    EXPECT_EQ(list->count(), 0);
    // Nothing listens on port 1: the test send fails at once, and says so.
    address->setText("http://127.0.0.1:1/cgi-bin/webhook/send?key=secret-key");
    add->click();
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().startsWith("webhook#1"))
        << list->item(0)->text().toStdString();

    kind->setCurrentIndex(1);  // e-mail
    address->setText("smtps://shop:hunter2@mail.example.com:465");
    add->click();
    EXPECT_EQ(list->count(), 1) << "an e-mail channel needs an addressee";
    window.findChild<QLineEdit*>("edtMailTo")->setText("boss@example.com");
    add->click();
    ASSERT_EQ(list->count(), 2);
    EXPECT_FALSE(list->item(1)->text().contains("hunter2")) << list->item(1)->text().toStdString();
    EXPECT_EQ(f.OpenStore().ReadChannels().back().Password, "hunter2");

    f.prompts.shown.clear();
    list->setCurrentRow(0);
    window.findChild<QPushButton*>("btnTestChannel")->click();
    const std::vector<QString> said = f.prompts.Texts(Kind::Message);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].startsWith("webhook#1 发送失败")) << said[0].toStdString();

    f.prompts.yesNoAnswers = {true};
    window.findChild<QPushButton*>("btnRemoveChannel")->click();
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(f.OpenStore().ReadChannels().size(), 1u);
}

}  // namespace
}  // namespace tarnwick::test
