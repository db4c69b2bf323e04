/*
 * Plays a user of the totals conditions dialog: clicks, picks and typing go in through the driver,
 * and the tests then read the dialog's widgets, the recorded message boxes and the grid of the
 * window behind it. The dialog is shown without a modal loop, so a test body can step through it
 * in plain sequence. A run first checks the input. A failed check leaves a message and the dialog
 * open, while a run that goes through hides the dialog, sets HasResult and leaves the target in
 * TargetText.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/search/totals/frmConditions.h"
#include "app/search/totals/frmTotal.h"
#include "common/ui/formdriver.h"
#include "common/ui/messagebox.h"
#include "common/ui/tabcontrol.h"
#include "tests/app/search/totals/totals_fixture.h"

using namespace dorn;
namespace driver = dorn::ui::driver;

namespace {

using Rows = std::vector<std::string>;
// Listed in the order the dialog offers them, so a zero-based pick gives the sign: 1 is ＜ and 4 is
// ≧.
const QStringList kAllOperators{"＝", "＜", "＞", "≦", "≧"};

// Rows count from 1 because row 0 holds the captions; a grid without data rows gives an empty
// list.
QStringList column(const ui::Grid& g, int col) {
    QStringList out;
    for (int r = 1; r <= g.maxRows(); ++r) out << g.text(col, r);
    return out;
}

struct Conditions : test::TotalsFixture {
    ui::MessageBoxRecorder boxes;
    std::unique_ptr<frmTotal> window;
    // Belongs to window, so it is valid only until window is reset or replaced.
    frmConditions* dlg = nullptr;

    void SetUp() override {
        TotalsFixture::SetUp();
        LayerEntry noTable;  // flagged, but its table is missing
        noTable.Code = "0009";
        noTable.Name = "層0009";
        noTable.HasAttrTable = true;
        modGlobal::Layers.append(noTable);
        // This layer has a table but no fields of its own, so it is offered in the combo while its
        // field lists stay empty.
        makeLayer("0005", {});
        open();
    }
    void TearDown() override {
        // The window has to go first, while the fixture it was built on is still up.
        window.reset();
        TotalsFixture::TearDown();
    }
    void open() {
        window = std::make_unique<frmTotal>();
        dlg = &window->Conditions();
        dlg->show();
    }
    // Mode 0 is the attribute tables, mode 1 the linked tables. A failed assertion leaves only
    // this helper; the calling test runs on.
    void chooseTarget(int mode, const QString& name) {
        // The option refills cmbLayer, so the name can be looked up only after this click.
        driver::click(*dlg->optTable[mode]);
        const int at = dlg->cmbLayer->findText(name);
        ASSERT_GE(at, 0) << name.toStdString();
        driver::pickItem(*dlg->cmbLayer, at);
    }
    // A condition row as the user writes it.
    void condition(int row, int field, int op, const QString& value) {
        // The field comes first because picking it fills the operator list and resets the operator
        // to ＝. In the last row it also adds the next row, which is why rows must be written from
        // 1 upwards. Field and operator count from 0, rows from 1.
        ASSERT_TRUE(driver::pickListItem(*dlg->ssFind, 1, row, field));
        // Operator 0 is ＝, which the field pick has already set.
        if (op > 0) {
            ASSERT_TRUE(driver::pickListItem(*dlg->ssFind, 2, row, op));
        }
        ASSERT_TRUE(driver::typeIntoCell(*dlg->ssFind, 3, row, value));
    }
    // A missing box reads as empty text, so the comparison fails instead of reaching past the end
    // of the list.
    std::string box(std::size_t i = 0) const { return i < boxes.boxes().size() ? boxes.boxes()[i].text : ""; }
};

TEST_F(Conditions, LoadOffersTheLayersWithAttributeTables) {
    EXPECT_EQ(dlg->windowTitle(), "集計条件");
    EXPECT_EQ(dlg->tabTotal->currentTab(), 0);
    EXPECT_EQ(dlg->tabTotal->tabText(0), "一覧表");
    EXPECT_EQ(dlg->tabTotal->tabText(1), "集計表");
    EXPECT_TRUE(dlg->optTable[0]->isChecked());
    EXPECT_FALSE(dlg->HasResult);
    QStringList names;
    for (int i = 0; i < dlg->cmbLayer->count(); ++i) names << dlg->cmbLayer->itemText(i);
    // 層0009 is absent although it is flagged, because its table does not exist; 層0005 shows that a
    // table without fields is enough to be listed.
    EXPECT_EQ(names, (QStringList{"層0001", "層0002", "層0005"}));
    EXPECT_EQ(dlg->cmbLayer->currentText(), "層0001");
    EXPECT_EQ(column(*dlg->ssGroup, 1), (QStringList{"名称", "数値", "日付", "区分"}));
    EXPECT_EQ(column(*dlg->ssDisp, 1), (QStringList{"名称", "数値", "日付", "区分"}));
    EXPECT_EQ(column(*dlg->ssDisp, 2), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(dlg->ssFind->maxRows(), 1);
    EXPECT_EQ(dlg->ssFind->text(2, 0), "条件");
    EXPECT_EQ(dlg->ssFind->comboItems(1, 1), (QStringList{"名称", "数値", "日付", "区分"}));
    EXPECT_FALSE(dlg->cmdDel->isEnabled());

    // A table of the two keys only: empty lists everywhere.
    driver::pickItem(*dlg->cmbLayer, 2);
    EXPECT_EQ(dlg->ssGroup->maxRows(), 0);
    EXPECT_EQ(dlg->ssDisp->maxRows(), 0);
    EXPECT_TRUE(dlg->ssFind->comboItems(1, 1).isEmpty());

    // Link mode: the link's captions.
    chooseTarget(1, "台帳");
    EXPECT_EQ(column(*dlg->ssGroup, 1), (QStringList{"番号", "区分", "面積", "基準日", "備考"}));
    EXPECT_EQ(dlg->ssFind->comboItems(1, 1), (QStringList{"番号", "区分", "面積", "基準日", "備考"}));
}

// Without definitions the combo empties but the grids still show the layer's fields, so the run
// must be refused for the missing target and not for an empty grid.
TEST_F(Conditions, NoLinkDefinitionsKeepTheGrids) {
    modGlobal::LinkDefinitions.reset();
    driver::click(*dlg->optTable[1]);
    EXPECT_EQ(dlg->cmbLayer->count(), 0);
    EXPECT_EQ(column(*dlg->ssGroup, 1), (QStringList{"名称", "数値", "日付", "区分"}));
    dlg->cmdOK_Click(0);
    EXPECT_EQ(box(), "対象が選択されていません。");
    EXPECT_EQ(boxes.boxes()[0].style, ui::Exclamation);
    EXPECT_EQ(boxes.boxes()[0].title, "Dorn");
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(Conditions, EditingTheConditionRows) {
    auto& g = *dlg->ssFind;
    // Choosing a field in the last row adds a row; the operator offer follows the data.
    ASSERT_TRUE(driver::pickListItem(g, 1, 1, 1));  // 数値
    EXPECT_EQ(g.maxRows(), 2);
    EXPECT_TRUE(dlg->cmdDel->isEnabled());
    EXPECT_EQ(g.comboItems(1, 2), (QStringList{"名称", "数値", "日付", "区分"}));
    EXPECT_EQ(g.comboItems(2, 1), kAllOperators);
    EXPECT_EQ(g.text(2, 1), "＝");
    // Moves the operator off ＝, so that the next field pick can be seen to reset it.
    ASSERT_TRUE(driver::pickListItem(g, 2, 1, 4));
    EXPECT_EQ(g.text(2, 1), "≧");
    // Another field: the operator is "＝" again; dates, Nulls and blanks allow ranges.
    ASSERT_TRUE(driver::pickListItem(g, 1, 1, 2));
    EXPECT_EQ(g.comboItems(2, 1), kAllOperators);
    EXPECT_EQ(g.text(2, 1), "＝");
    // One text that is neither a number nor a date: "＝" alone.
    ASSERT_TRUE(driver::pickListItem(g, 1, 1, 3));
    EXPECT_EQ(g.comboItems(2, 1), QStringList{"＝"});
    // Any column of the last row adds a row, the field list in it.
    ASSERT_TRUE(driver::typeIntoCell(g, 3, 2, "x"));
    EXPECT_EQ(g.maxRows(), 3);
    EXPECT_EQ(g.comboItems(1, 3).size(), 4);

    // The last row cannot be deleted.
    ASSERT_TRUE(driver::clickCell(g, 1, 3));
    EXPECT_FALSE(dlg->cmdDel->isEnabled());
    ASSERT_TRUE(driver::clickCell(g, 3, 1));
    EXPECT_TRUE(dlg->cmdDel->isEnabled());
    // Row 1 is active and is removed: three rows become two, and the "x" typed into row 2 moves up
    // to row 1.
    driver::click(*dlg->cmdDel);
    EXPECT_EQ(g.maxRows(), 2);
    EXPECT_EQ(g.text(3, 1), "x");
    driver::click(*dlg->cmdClear);
    EXPECT_EQ(g.maxRows(), 1);
    EXPECT_EQ(g.text(3, 1), "");
    EXPECT_FALSE(dlg->cmdDel->isEnabled());

    // Link mode reads the column at the chosen position: 基準日 holds dates, 備考 text.
    chooseTarget(1, "台帳");
    ASSERT_TRUE(driver::pickListItem(g, 1, 1, 3));
    EXPECT_EQ(g.comboItems(2, 1), kAllOperators);
    ASSERT_TRUE(driver::pickListItem(g, 1, 1, 4));
    EXPECT_EQ(g.comboItems(2, 1), QStringList{"＝"});
    EXPECT_TRUE(boxes.boxes().empty());
}

// A count needs no totalled field, so ssDisp and its label go off while the grouping grid stays
// usable. The second click must bring back the black cell text as well as the enabled state.
TEST_F(Conditions, CountCheckBoxGreysTheTotalledFields) {
    driver::clickTab(*dlg->tabTotal, 1);
    driver::click(*dlg->chkCount);
    EXPECT_FALSE(dlg->ssDisp->isEnabled());
    EXPECT_FALSE(dlg->Label2->isEnabled());
    EXPECT_TRUE(dlg->ssGroup->isEnabled());
    EXPECT_EQ(dlg->ssDisp->foreColor(1, 2), QColor(192, 192, 192));
    driver::click(*dlg->chkCount);
    EXPECT_TRUE(dlg->ssDisp->isEnabled());
    EXPECT_EQ(dlg->ssDisp->foreColor(1, 2), QColor(Qt::black));
}

TEST_F(Conditions, ListRunChecksTheRowsFirst) {
    struct Case {
        std::vector<std::tuple<int, int, const char*>> rows;  // field, operator, value
        const char* message;
        int col, row;  // the cell the cursor goes to
    } cases[] = {
        {{{1, 0, "10"}, {1, 0, ""}}, "データが入力されていないセルがあります。", 3, 2},
        {{{1, 4, "abc"}}, "このデータで範囲集計はできません。", 3, 1},
        {{{1, 0, "10"}, {1, 1, "十"}}, "このデータで範囲集計はできません。", 3, 2},
    };
    // In the first case row 1 is 数値 ＝ 10 and row 2 lacks its value, so the cursor goes to column
    // 3, row 2. The blank row that each field pick adds at the end is not reported, or the other
    // two cases would show the first message.
    for (const auto& c : cases) {
        driver::click(*dlg->cmdClear);
        int r = 1;
        for (auto [field, op, value] : c.rows) condition(r++, field, op, value);
        // Cleared after the rows are filled in, so that the count below covers the run alone.
        boxes.clear();
        driver::click(*dlg->cmdOK[0]);
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.message;
        EXPECT_EQ(box(), c.message);
        EXPECT_EQ(dlg->ssFind->activeCol(), c.col) << c.message;
        EXPECT_EQ(dlg->ssFind->activeRow(), c.row) << c.message;
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(dlg->HasResult);
    }
    // A value typed without a field: the first empty cell, the field's, is reported.
    driver::click(*dlg->cmdClear);
    ASSERT_TRUE(driver::typeIntoCell(*dlg->ssFind, 3, 1, "5"));
    boxes.clear();
    driver::click(*dlg->cmdOK[0]);
    EXPECT_EQ(box(), "データが入力されていないセルがあります。");
    EXPECT_EQ(dlg->ssFind->activeCol(), 1);

    // Numbers and dates pass; the run hides the dialog and hands the target over.
    driver::click(*dlg->cmdClear);
    // Both conditions must hold: 数値 ≧ 10 and 日付 ＜ 2009/01/01. 乙 has exactly 10 and stays, since ≧
    // includes its bound.
    condition(1, 1, 4, "10");
    condition(2, 2, 1, "2009/01/01");
    boxes.clear();
    driver::click(*dlg->cmdOK[0]);
    EXPECT_TRUE(boxes.boxes().empty()) << box();
    EXPECT_TRUE(dlg->HasResult);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(window->TargetText, "0001,層0001");
    EXPECT_EQ(cells(*window->ssTotal), (Rows{"名称|数値|日付|区分", "乙|10|2008/04/01|B", "丙|15|2008/04/02|A"}));
}

TEST_F(Conditions, EmptyListRunsOverEveryRecordAndAFalseRunStillHandsOver) {
    // The single blank row counts as no condition, so all nine records are listed and no empty
    // cell is reported.
    driver::click(*dlg->cmdOK[0]);
    EXPECT_TRUE(dlg->HasResult);
    EXPECT_EQ(window->ssTotal->maxRows(), 9);
    dlg->show();
    driver::pickItem(*dlg->cmbLayer, 1);  // 層0002, no records
    driver::click(*dlg->cmdOK[0]);
    // The flag was true after the first run, so each run has to set it anew. The dialog still
    // hides and the target still changes.
    EXPECT_FALSE(dlg->HasResult);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(window->TargetText, "0002,層0002");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Conditions, LinkRunReadsTheListedTableAndName) {
    exec("CREATE TABLE L_別 (c1 VARCHAR(5), c2 VARCHAR(5))");
    exec("INSERT INTO L_別 VALUES ('p', 'q')");
    // Only the table and name lists change, not the definitions behind the combo. The combo still
    // offers 台帳, yet the run reads L_別 and reports 別名. The captions remain the link's, cut to the
    // two columns the table has.
    modGlobal::LinkTables[1] = "L_別";
    modGlobal::LinkNames[1] = "別名";
    chooseTarget(1, "台帳");
    driver::click(*dlg->cmdOK[0]);
    EXPECT_TRUE(dlg->HasResult);
    EXPECT_EQ(window->TargetText, "0001,別名");
    EXPECT_EQ(cells(*window->ssTotal), (Rows{"番号|区分", "p|q"}));
}

TEST_F(Conditions, GroupRunChecksItsSelections) {
    driver::clickTab(*dlg->tabTotal, 1);
    driver::click(*dlg->cmdOK[1]);
    EXPECT_EQ(box(), "行が選択されていません。");
    EXPECT_TRUE(dlg->isVisible());

    // The count needs a grouping row only.
    ASSERT_TRUE(driver::clickCell(*dlg->ssGroup, 1, 4));  // 区分
    EXPECT_TRUE(dlg->ssGroup->isRowSelected(4));
    driver::click(*dlg->chkCount);
    boxes.clear();
    driver::click(*dlg->cmdOK[1]);
    EXPECT_TRUE(boxes.boxes().empty()) << box();
    EXPECT_TRUE(dlg->HasResult);
    EXPECT_EQ(cells(*window->ssTotal)[0], "区分|(Count)");

    // The sum needs a totalled row as well.
    dlg->show();
    driver::click(*dlg->chkCount);
    driver::click(*dlg->cmdOK[1]);
    EXPECT_EQ(box(), "行が選択されていません。");
    EXPECT_TRUE(dlg->isVisible());

    // A text field asks once; Cancel keeps the dialog, OK runs.
    dlg->ssDisp->setRowSelected(1, true);  // 名称
    // Two unsuitable fields are selected and one box is expected: the question comes once a run,
    // not once a field.
    dlg->ssDisp->setRowSelected(4, true);  // 区分
    boxes.clear();
    boxes.answer(ui::ResCancel);
    driver::click(*dlg->cmdOK[1]);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(box(), "集計するデータに不適当なデータが含まれています。\r\n続行しますか？");
    EXPECT_EQ(boxes.boxes()[0].style, ui::OkCancel | ui::Information);
    EXPECT_TRUE(dlg->isVisible());
    // Still the count from before, so Cancel stopped the run before it touched the grid.
    EXPECT_EQ(cells(*window->ssTotal)[0], "区分|(Count)");
    boxes.clear();
    boxes.answer(ui::ResOk);
    driver::click(*dlg->cmdOK[1]);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(cells(*window->ssTotal)[0], "区分|名称|区分");

    // A date field: no question for an attribute table, a question for a linked table.
    struct Case {
        int mode;
        QString target;
        int groupRow, sumRow;
        bool asks;
    } cases[] = {{0, "層0001", 4, 3, false}, {1, "台帳", 2, 4, true}, {1, "台帳", 2, 3, false}};
    // Choosing the target must also drop the selection of the pass before. If 基準日 in row 4 were
    // still selected in the third case, 面積 in row 3 alone would not keep the question away.
    for (const auto& c : cases) {
        dlg->show();
        chooseTarget(c.mode, c.target);
        dlg->ssGroup->setRowSelected(c.groupRow, true);
        dlg->ssDisp->setRowSelected(c.sumRow, true);
        boxes.clear();
        boxes.answer(ui::ResOk);
        driver::click(*dlg->cmdOK[1]);
        EXPECT_EQ(boxes.boxes().size(), c.asks ? 1u : 0u) << c.target.toStdString() << c.sumRow;
        EXPECT_TRUE(dlg->HasResult);
    }
}

}  // namespace
