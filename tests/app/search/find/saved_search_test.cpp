/*
 * Drives the find dialog through its widgets to save, load, replace, delete and switch the kind of
 * searches, then checks both the grids and the rows of T_検索 and T_検索条件. The fixture creates the
 * layers, the linked table and its definition before it opens the dialog. A title is loaded by
 * making its row active and calling ssTitle_LeaveCell with the same row number, and that number is
 * also the [Index] of the search in both tables. Message boxes are caught by a recorder, so their
 * texts and answers belong to the checks.
 */
#include <gtest/gtest.h>

#include "app/search/find/modSavedSearch.h"
#include "common/ui/tabcontrol.h"
#include "tests/app/search/find/find_fixture.h"

using namespace dorn;
namespace G = dorn::modGlobal;

namespace {

// Layer 0001 (名称, 番号) and 0002 linked to L_台帳 (captions 番号, 名前).
struct SavedSearches : test::FindFixture {
    void SetUp() override {
        FindFixture::SetUp();
        makeLayer("0001", {"名称", "番号"});
        addRow("0001", 0, 1, {"a", "1"});
        makeLayer("0002", {"名称"});
        addRow("0002", 0, 1, {"b"});
        exec("CREATE TABLE L_台帳 (番号 VARCHAR(9) PRIMARY KEY, 名前 VARCHAR(20))");
        LinkDefinition d;
        d.Code = "0002";
        d.Name = "台帳";
        d.Table = "L_台帳";
        d.CategoryName.append("番号");
        d.CategoryName.append("名前");
        // Key fields count from 1: field 1 of layer 0002 (名称) is joined to column 2 of L_台帳 (名前).
        d.AtrKey.append("1");
        d.LnkKey.append("2");
        G::LinkDefinitions.append(d);
        open();
    }
    // A search composed in the dialog and saved under a new title.
    void saveNew(const std::string& title, const QString& data) {
        // The last title row is the empty one, so registering from it adds a search instead of
        // replacing one.
        find->ssTitle->setActiveCell(1, find->ssTitle->maxRows());
        find->ssTitle_LeaveCell(find->ssTitle->maxRows());
        find->txtTitle->setText(QString::fromStdString(title));
        goToRow(1);
        compose(0, 0, 0, data);
        // Row 2 exists by now, because filling the entry row appends another. The arguments of
        // compose are the list positions of layer, field and operator, then the data.
        goToRow(2);
        compose(0, 1, 0, data + "2");
        find->cmdRegister_Click();
    }
    // Flattens both tables in a fixed order, so that two calls compare equal only if titles,
    // kinds, numbers and conditions are all the same.
    std::vector<std::string> stored() {
        auto searches = query("SELECT [Index], Title, Type FROM T_検索 ORDER BY [Index]");
        for (const auto& c : query("SELECT [Index], No, Data, Code, Field, Option FROM T_検索条件 ORDER BY [Index], No"))
            searches.push_back(c);
        return searches;
    }
};

TEST_F(SavedSearches, AnEmptyTableListsOnlyTheEmptyRow) {
    EXPECT_EQ(find->ssTitle->maxRows(), 1);
    EXPECT_FALSE(find->cmdListDel->isEnabled());
    EXPECT_TRUE(find->optTable[0]->isChecked());
    EXPECT_TRUE(find->txtTitle->text().isEmpty());
    EXPECT_EQ(find->ssFind->maxRows(), 1);
}

// The searches get the numbers 1 to 4. Deleting number 2 moves 3 to 2 and 4 to 3, and the
// condition rows must move with their titles or they would belong to another search.
TEST_F(SavedSearches, SaveFourDeleteTheSecondRenumbersBothTables) {
    for (const char* t : {"一", "二", "三", "四"}) saveNew(t, QString::fromUtf8(t));
    ASSERT_EQ(find->ssTitle->maxRows(), 5);
    EXPECT_EQ(find->ssTitle->activeRow(), 4) << "the new search stays selected";
    // Field is stored counting from 1 and Option from 0: list position 0 of the field becomes 1,
    // while position 0 of the operator (＝) stays 0.
    EXPECT_EQ(query("SELECT Data, Code, Field, Option FROM T_検索条件 WHERE [Index]=4 ORDER BY No"),
              (std::vector<std::string>{"四|0001|1|0", "四2|0001|2|0"}));

    // Replacing the selected one rewrites its title and its rows.
    find->ssTitle->setActiveCell(1, 3);
    find->ssTitle_LeaveCell(3);
    EXPECT_EQ(gridRow(1), (std::vector<std::string>{"層0001", "名称", "＝", "三", "0001", "1"}));
    find->txtTitle->setText("参");
    goToRow(2);
    // Search 3 was saved with two conditions. Dropping one before registering shows that the old
    // rows are replaced: one is left, not two or three.
    find->cmdDel_Click();
    find->cmdRegister_Click();
    EXPECT_EQ(query("SELECT Title FROM T_検索 WHERE [Index]=3"), std::vector<std::string>{"参"});
    EXPECT_EQ(query("SELECT COUNT(*) FROM T_検索条件 WHERE [Index]=3"), std::vector<std::string>{"1"});

    find->ssTitle->setActiveCell(1, 2);
    find->ssTitle_LeaveCell(2);
    ui::MessageBoxRecorder boxes;
    // The queued answer serves the first box alone. The second click gets the recorder's default,
    // which lets the deletion go ahead.
    boxes.answer(ui::ResCancel);
    find->cmdListDel_Click();
    EXPECT_EQ(query("SELECT COUNT(*) FROM T_検索"), std::vector<std::string>{"4"}) << "Cancel deletes nothing";
    find->cmdListDel_Click();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "元に戻せません。\n続行しますか？");
    EXPECT_EQ(query("SELECT [Index], Title FROM T_検索 ORDER BY [Index]"),
              (std::vector<std::string>{"1|一", "2|参", "3|四"}));
    EXPECT_EQ(query("SELECT DISTINCT [Index] FROM T_検索条件 ORDER BY [Index]"),
              (std::vector<std::string>{"1", "2", "3"}));
    // These rows were stored under number 4, so finding them under 3 shows that they followed
    // their title.
    EXPECT_EQ(query("SELECT Data FROM T_検索条件 WHERE [Index]=3 ORDER BY No"),
              (std::vector<std::string>{"四", "四2"}));
    // The list is rebuilt and search 1 loaded.
    EXPECT_EQ(find->ssTitle->maxRows(), 4);
    EXPECT_EQ(find->ssTitle->text(1, 2), "参");
    EXPECT_EQ(find->txtTitle->text(), "一");

    // A failure in the renumbering rolls both tables back and is reported.
    const auto before = stored();
    exec("CREATE TRIGGER 失敗 BEFORE UPDATE ON T_検索条件 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // Search 1 is deleted because the conditions of 2 and 3 must then be renumbered, which fires
    // the trigger. Deleting the last search would leave no row to update.
    find->ssTitle->setActiveCell(1, 1);
    boxes.clear();
    find->cmdListDel_Click();
    // The first box is the confirmation, the second the error.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].title, "エラーメッセージ");
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(find->ssTitle->maxRows(), 4) << "the list still matches the numbers";
}

TEST_F(SavedSearches, ConditionsLoadInRowOrderWithTheirNames) {
    exec("INSERT INTO T_検索 VALUES (1, '逆順', 0)");
    // Stored out of order; the operator codes -1 and empty load as no operator.
    exec("INSERT INTO T_検索条件 VALUES (1, 3, 'c', '0001', '2', NULL)");
    // Operator codes count from 0 in the order ＝, ＜, ＞, so 2 loads as ＞.
    exec("INSERT INTO T_検索条件 VALUES (1, 1, 'a', '0001', '1', 2)");
    exec("INSERT INTO T_検索条件 VALUES (1, 2, 'b', '0002', '1', -1)");
    // The rows were inserted after the dialog opened, so the conditions have to be read from the
    // tables at this call.
    find->ssTitle_LeaveCell(1);
    // Three conditions and the entry row.
    ASSERT_EQ(find->ssFind->maxRows(), 4);
    EXPECT_EQ(gridRow(1), (std::vector<std::string>{"層0001", "名称", "＞", "a", "0001", "1"}));
    EXPECT_EQ(gridRow(2), (std::vector<std::string>{"層0002", "名称", "", "b", "0002", "1"}));
    EXPECT_EQ(gridRow(3), (std::vector<std::string>{"層0001", "番号", "", "c", "0001", "2"}));
    // An external search shows the link's name and the caption.
    exec("INSERT INTO T_検索 VALUES (2, '外部', 1)");
    // In an external search Code is still the layer of the link definition, but Field counts the
    // columns of the linked table: 2 is 名前.
    exec("INSERT INTO T_検索条件 VALUES (2, 1, 'x', '0002', '2', 0)");
    find->ssTitle_LeaveCell(2);
    EXPECT_TRUE(find->optTable[1]->isChecked());
    EXPECT_EQ(gridRow(1), (std::vector<std::string>{"台帳", "名前", "＝", "x", "0002", "2"}));
}

// Each click gets one check further than the last: title, then conditions, then blank cells. A
// click stops at its first failure, so three clicks give exactly three boxes.
TEST_F(SavedSearches, ValidationKeepsEverythingUnchanged) {
    ui::MessageBoxRecorder boxes;
    find->cmdRegister_Click();
    find->txtTitle->setText("題");
    find->cmdRegister_Click();
    find->cmbLayer->setCurrentIndex(0);  // field and operator filled, data empty
    find->cmdRegister_Click();
    std::vector<std::string> texts;
    for (const auto& b : boxes.boxes()) texts.push_back(b.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"検索タイトルが空白です。", "検索条件が空白です。",
                                               "検索条件で空白のセルがあります。"}));
    EXPECT_EQ(query("SELECT COUNT(*) FROM T_検索"), std::vector<std::string>{"0"});
}

TEST_F(SavedSearches, KindSwitchAsksBeforeErasingConditions) {
    saveNew("属性", "a");
    ASSERT_EQ(find->ssTitle->activeRow(), 1);
    goToRow(1);
    ui::MessageBoxRecorder boxes;
    boxes.answer(ui::ResCancel);
    find->optTable[1]->setChecked(true);
    // One box also means that putting the first button back after Cancel does not ask again.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "この操作を行うと検索条件データが消去されます。\n続行しますか？");
    EXPECT_EQ(boxes.boxes()[0].style, ui::OkCancel | ui::Question);
    EXPECT_TRUE(find->optTable[0]->isChecked()) << "Cancel keeps the kind";
    EXPECT_EQ(find->ssFind->maxRows(), 3);
    EXPECT_EQ(find->cmbLayer->count(), 2);

    find->optTable[1]->setChecked(true);  // OK this time
    // Only the entry row is left, and the layer list now offers link definitions instead of
    // layers.
    EXPECT_EQ(find->ssFind->maxRows(), 1);
    EXPECT_EQ(find->cmbLayer->count(), 1);
    EXPECT_EQ(find->cmbLayer->itemText(0), "台帳");

    // On the empty title row (a search not saved) the grid stays and nothing is asked.
    find->ssTitle->setActiveCell(1, 2);
    find->ssTitle_LeaveCell(2);
    compose(0, 0, 0, "x");
    boxes.clear();
    find->optTable[1]->setChecked(true);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(find->ssFind->maxRows(), 2);
}

}  // namespace

namespace {

TEST_F(SavedSearches, ExternalSearchShowsOnlyTheSelectedLinkedRows) {
    exec("INSERT INTO L_台帳 VALUES ('K1', 'b'), ('K2', 'c'), ('K3', 'b')");
    // Names and tables are parallel lists, so both get an entry at the same position.
    G::LinkNames.append("台帳");
    G::LinkTables.append("L_台帳");
    find->optTable[1]->setChecked(true);
    compose(0, 1, 0, "b");
    EXPECT_EQ(gridRow(1), (std::vector<std::string>{"台帳", "名前", "＝", "b", "0002", "2"}));
    find->cmdOK_Click();
    ASSERT_TRUE(G::SelectionFilterOn);
    EXPECT_EQ(pane->tabAtr->currentTab(), 1);
    ASSERT_EQ(pane->cmbLnk->count(), 1);
    // K1 and K3; feature 1 of 0002 (名称 b) is the first feature of both.
    ASSERT_EQ(pane->SpLnk->maxRows(), 2);
    EXPECT_EQ(pane->SpLnk->text(1, 1), "K1");
    EXPECT_EQ(pane->SpLnk->text(1, 2), "K3");
    // Entry 0 is unused and entry 1 is the marker of the layer, so hits start at 2. K1 and K3 lead
    // to the same feature, which is listed once for each of them.
    ASSERT_EQ(G::SelectionLayerList.UBound(), 3);
    EXPECT_EQ(G::SelectionLayerList[2].Code, "0002");
    EXPECT_EQ(G::SelectionLayerList[2].DatID, 1);
}

}  // namespace
