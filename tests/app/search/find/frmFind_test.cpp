#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>

#include "app/startup/frmWait.h"
#include "common/ui/tabcontrol.h"
#include "tests/app/search/find/find_fixture.h"

using namespace dorn;
namespace G = dorn::modGlobal;

namespace {

std::vector<std::string> items(const QComboBox* box) {
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
    return out;
}

// 0001 道路 (名称 text, 幅員 numbers and Null), 0002 道路 again (種別), 0003 鍵だけ with
// its two keys only.
struct FindDialog : test::FindFixture {
    void SetUp() override {
        FindFixture::SetUp();
        G::Layers[std::size_t(makeLayer("0001", {"名称", "幅員"}))].Name = "道路";
        addRow("0001", 0, 1, {"国道", "12"});
        addRow("0001", 0, 2, {"県道", "9.5"});
        addRow("0001", 0, 3, {"市道", nullptr});
        G::Layers[std::size_t(makeLayer("0002", {"種別"}))].Name = "道路";
        addRow("0002", 0, 1, {"歩道"});
        G::Layers[std::size_t(makeLayer("0003", {}))].Name = "鍵だけ";
        addRow("0003", 0, 1, {});
        open();
    }
};

TEST_F(FindDialog, EntryControlsFillTheActiveRowAndAppendTheEntryRow) {
    EXPECT_EQ(items(find->cmbLayer), (std::vector<std::string>{"道路", "道路", "鍵だけ"}));
    EXPECT_EQ(find->ssFind->maxRows(), 1);
    EXPECT_FALSE(find->cmdDel->isEnabled());
    find->cmbLayer->setCurrentIndex(0);
    // Choosing the layer chooses its first field and "＝" at once, and appends the entry row.
    EXPECT_EQ(gridRow(1), (std::vector<std::string>{"道路", "名称", "＝", "", "0001", "1"}));
    EXPECT_EQ(find->ssFind->maxRows(), 2);
    EXPECT_TRUE(find->cmdDel->isEnabled());
    EXPECT_EQ(items(find->cmbField), (std::vector<std::string>{"名称", "幅員"}));
    EXPECT_EQ(items(find->cmbOper), std::vector<std::string>{"＝"}) << "a text field offers only ＝";
    find->cmbField->setCurrentIndex(1);
    EXPECT_EQ(items(find->cmbOper), (std::vector<std::string>{"＝", "＜", "＞", "≦", "≧"}))
        << "numbers and Null";
    find->cmbOper->setCurrentIndex(2);
    find->txtData->setText("10");
    EXPECT_EQ(gridRow(1), (std::vector<std::string>{"道路", "幅員", "＞", "10", "0001", "2"}));
    EXPECT_EQ(find->ssFind->maxRows(), 2) << "editing a row above the entry row adds nothing";

    // Same-named layers stay apart: the second 道路 is 0002.
    goToRow(2);
    compose(1, 0, 0, "歩*");
    EXPECT_EQ(gridRow(2), (std::vector<std::string>{"道路", "種別", "＝", "歩*", "0002", "1"}));
    EXPECT_EQ(find->ssFind->maxRows(), 3);
    goToRow(1);
    EXPECT_EQ(find->cmbLayer->currentIndex(), 0);
    EXPECT_EQ(find->cmbField->currentIndex(), 1);
    EXPECT_EQ(find->cmbOper->currentIndex(), 2);
    EXPECT_EQ(find->txtData->text(), "10");
    goToRow(2);
    EXPECT_EQ(find->cmbLayer->currentIndex(), 1);

    // A layer with only its keys: no field, field number 0, no operator.
    goToRow(3);
    find->cmbLayer->setCurrentIndex(2);
    EXPECT_EQ(gridRow(3), (std::vector<std::string>{"鍵だけ", "", "", "", "0003", "0"}));
    EXPECT_EQ(find->cmbField->count(), 0);
    EXPECT_EQ(find->cmbOper->count(), 0);

    // Deleting rows: the row above the entry row, then cmdDel is off on the entry row.
    goToRow(3);
    find->cmdDel_Click();
    EXPECT_EQ(find->ssFind->maxRows(), 3);
    EXPECT_FALSE(find->cmdDel->isEnabled());
}

TEST_F(FindDialog, SearchFillsTheSelectionAndThePane) {
    compose(0, 1, 2, "10");
    find->cmdOK_Click();
    EXPECT_TRUE(G::SelectionFilterOn);
    ASSERT_EQ(G::SelectionLayerList.UBound(), 2);
    EXPECT_EQ(G::SelectionLayerList[2].DatID, 1);
    // The pane was shown, so it is rebuilt: only the searched layer, only its hit.
    EXPECT_TRUE(host.visibleCalls.empty());
    EXPECT_EQ(pane->tabAtr->currentTab(), 0);
    ASSERT_EQ(pane->cmbAtr->count(), 1);
    ASSERT_EQ(pane->SpDat->maxRows(), 1);
    EXPECT_EQ(pane->SpDat->text(3, 1), "1");
    EXPECT_EQ(host.enabledCalls, std::vector<bool>{true});
    EXPECT_EQ(host.checkedCalls, std::vector<bool>{true});

    // A hidden pane is shown through the main window.
    host.shown = false;
    find->cmdOK_Click();
    EXPECT_EQ(host.visibleCalls, std::vector<bool>{true});

    // A failing search shows the error box and leaves the filter and the pane alone.
    G::SelectionFilterOn = false;
    find->txtData->setText("十");
    ui::MessageBoxRecorder boxes;
    find->cmdOK_Click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    EXPECT_FALSE(G::SelectionFilterOn);
}

TEST_F(FindDialog, NoSecondSearchWhileAScanRuns) {
    compose(0, 1, 2, "10");
    {
        WaitScope scan(&host.main, "scan");
        find->cmdOK_Click();
    }
    EXPECT_FALSE(G::SelectionFilterOn);
    EXPECT_EQ(G::SelectionLayerList.UBound(), 0);
}

TEST_F(FindDialog, OpensCompactAndKeepsItsPlace) {
    EXPECT_TRUE(find->IsOpen);
    EXPECT_FALSE(find->IsFullLayout);
    EXPECT_EQ(host.pictures.back(), "On");
    const int compact = find->height();
    find->cmdHide_Click();
    EXPECT_TRUE(find->IsFullLayout);
    EXPECT_EQ(host.pictures.back(), "Off");
    EXPECT_GT(find->height(), compact + 200);
    EXPECT_EQ(find->cmdOK->y(), 6075 / 15);
    find->move(150, 90);
    find->cmdCancel_Click();
    EXPECT_FALSE(find->IsOpen);
    EXPECT_FALSE(find->isVisible());
    find->move(0, 0);
    find->Open(&host.main);
    EXPECT_EQ(find->pos(), QPoint(150, 90));
    EXPECT_FALSE(find->IsFullLayout) << "every opening is compact";
}

}  // namespace

namespace {

// Shows the dialog in its full layout for a look under a display: DORN_SHOW_SECONDS=n runs it.
TEST_F(FindDialog, DISABLED_ShowForALook) {
    const char* seconds = std::getenv("DORN_SHOW_SECONDS");
    if (!seconds) GTEST_SKIP();
    exec("INSERT INTO T_検索 VALUES (1, '国道の幅員', 0)");
    exec("INSERT INTO T_検索条件 VALUES (1, 1, '国*', '0001', '1', 0)");
    exec("INSERT INTO T_検索条件 VALUES (1, 2, '10', '0001', '2', 2)");
    find->cmdCancel_Click();
    find->Open(&host.main);
    find->cmdHide_Click();
    find->move(20, 20);
    goToRow(2);
    find->ssFind->setActiveCell(1, 2);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < std::atoi(seconds) * 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace
