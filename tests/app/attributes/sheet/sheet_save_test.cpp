// Edit mode and saving: the toggle writes the row back inside a savepoint, refusals name the
// field and leave the row as it was, a linked-row sheet saves every field in its place, the
// linked row is added or refused, and unsaved edits are asked about.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/attributes/sheet/frmSheet.h"
#include "common/ui/formdriver.h"
#include "tests/app/attributes/sheet/sheet_fixture.h"

namespace dorn::test {
namespace {

using Lines = std::vector<std::string>;
namespace driver = ui::driver;

struct SheetSave : SheetFixture {
    ui::MessageBoxRecorder boxes;
    void toggle() { driver::click(*sheet().chkEdit); }
    // Types into the value cell of the row whose caption is `caption`.
    void type(ui::Grid& g, const std::string& caption, const std::string& text) {
        for (int r = 1; r <= g.maxRows(); ++r)
            if (g.text(1, r).toStdString() == caption) {
                if (!text.empty()) {
                    ASSERT_TRUE(driver::typeIntoCell(g, 2, r, QString::fromStdString(text))) << caption;
                    return;
                }
                // Emptied as a user does it: the text selected and deleted.
                if (g.activeCol() != 2 || g.activeRow() != r) {
                    ASSERT_TRUE(driver::clickCell(g, 2, r));
                }
                const QModelIndex i = g.model()->index(r - 1, 1);
                g.edit(i);
                auto* editor = qobject_cast<QLineEdit*>(g.indexWidget(i));
                ASSERT_NE(editor, nullptr) << caption;
                editor->selectAll();
                driver::pressKey(*editor, Qt::Key_Delete);
                driver::pressKey(*editor, Qt::Key_Return);
                QApplication::processEvents();
                ASSERT_TRUE(g.text(2, r).isEmpty());
                return;
            }
        FAIL() << "no row " << caption;
    }
};

TEST_F(SheetSave, ToggleWritesTheRow) {
    open("L1", 1);
    toggle();
    ASSERT_TRUE(sheet().chkEdit->isChecked());
    // Edit mode shades the captions and head rows and unlocks only the field values.
    EXPECT_EQ(sheet().ssAtr->backColor(1, 4), QColor(192, 255, 255));
    EXPECT_EQ(sheet().ssAtr->backColor(2, 3), QColor(192, 255, 255));
    EXPECT_TRUE(sheet().ssAtr->isLocked(2, 3));
    EXPECT_FALSE(sheet().ssAtr->isLocked(2, 4));
    type(*sheet().ssAtr, "名称", "支線");
    type(*sheet().ssAtr, "延長", "");  // an empty number is Null
    EXPECT_TRUE(sheet().cmdSave->isEnabled());
    G::Layers[1].AtrLabNo = 1;  // L1 labels show 名称
    EXPECT_LT(ctrl->store().FindLayer("L1_LABEL"), 0);
    toggle();
    EXPECT_FALSE(sheet().chkEdit->isChecked());
    EXPECT_GE(ctrl->store().FindLayer("L1_LABEL"), 0);
    EXPECT_EQ(query("SELECT [Group], [DatID], [名称], [延長], [URL] FROM [A_L1]"),
              Lines{"0|1|支線|<null>|http://example.jp/a"});
    EXPECT_TRUE(G::IsModified);
    EXPECT_TRUE(boxes.boxes().empty());
    // Refilled in the new mode.
    EXPECT_TRUE(sheet().ssAtr->isLocked(2, 4));
    EXPECT_FALSE(sheet().cmdSave->isEnabled());

    // A feature without a row gets one; the pane is refreshed when it is shown.
    paneShown = true;
    open("L1", 2);
    toggle();
    type(*sheet().ssAtr, "延長", "3.25");
    toggle();
    EXPECT_EQ(query("SELECT [名称], [延長], [URL] FROM [A_L1] WHERE [DatID]=2"), Lines{"|3.25|"});
    EXPECT_EQ(paneRefreshes, 1);

    // A layer without an attribute table: nothing written, no message, refilled.
    open("N1", 1);
    toggle();
    toggle();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(sheet().LayerCode, "N1");
}

TEST_F(SheetSave, RefusedValueLeavesTheRowAsItWas) {
    const Lines before = query("SELECT * FROM [A_L1]");
    open("L1", 1);
    toggle();
    type(*sheet().ssAtr, "名称", "変更");
    type(*sheet().ssAtr, "延長", "長い");
    toggle();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("「延長」: 長い"), std::string::npos) << boxes.boxes()[0].text;
    EXPECT_EQ(query("SELECT * FROM [A_L1]"), before);
    // Still in edit mode with what was typed, so nothing is lost.
    EXPECT_TRUE(sheet().chkEdit->isChecked());
    EXPECT_EQ(sheet().ssAtr->text(2, 5), QStringLiteral("長い"));

    // The value mended, the save goes through.
    type(*sheet().ssAtr, "延長", "7");
    toggle();
    EXPECT_EQ(query("SELECT [名称], [延長] FROM [A_L1] WHERE [DatID]=1"), Lines{"変更|7.0"});
}

TEST_F(SheetSave, LinkedRowSheetSavesEveryFieldInItsPlace) {
    open("T1", 2);
    toggle();  // edit mode on, then a linked row is shown from the pane
    ASSERT_TRUE(dorn::ShowLinkRowSheet("台帳リンク", {"", "A-1", "一号棟台帳", "24"}));
    EXPECT_FALSE(sheet().ssAtr->isLocked(2, 2));
    type(*sheet().ssAtr, "名称", "一号棟（改）");
    toggle();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(query("SELECT * FROM [A_T1] ORDER BY [DatID]"), (Lines{"0|1|A-1|一号棟（改）", "0|2|Z-9|九号棟"}));
    // Refilled as the feature's sheet.
    EXPECT_EQ(sheet().ssAtr->text(1, 1), QStringLiteral("[レイヤコード]"));

    // Straight from a linked-row sheet, as the coordinate editor calls it; never into
    // another feature's row.
    ASSERT_TRUE(dorn::ShowLinkRowSheet("台帳リンク", {"", "A-1", "一号棟台帳", "24"}));
    sheet().ssAtr->setText(2, 1, QStringLiteral("A-1"));
    sheet().ssAtr->setText(2, 2, QStringLiteral("一号棟"));
    EXPECT_TRUE(sheet().SaveData(db(), "T1", 0, 1));
    EXPECT_EQ(query("SELECT * FROM [A_T1] WHERE [DatID]=1"), Lines{"0|1|A-1|一号棟"});
    EXPECT_FALSE(sheet().SaveData(db(), "T1", 0, 2));
    EXPECT_EQ(query("SELECT * FROM [A_T1] WHERE [DatID]=2"), Lines{"0|2|Z-9|九号棟"});
}

TEST_F(SheetSave, LinkedRowAddedOrRefused) {
    const Lines before = query("SELECT * FROM [L_台帳] ORDER BY [コード]");
    // The feature without a matching row: an empty key, so the save adds.
    open("T1", 2);
    toggle();
    EXPECT_FALSE(sheet().ssLnk->isLocked(2, 1));
    type(*sheet().ssLnk, "コード", "A-1");  // taken
    type(*sheet().ssLnk, "名前", "重複");
    toggle();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    EXPECT_NE(boxes.boxes()[0].text.find("(3022)"), std::string::npos) << boxes.boxes()[0].text;
    EXPECT_EQ(query("SELECT * FROM [L_台帳] ORDER BY [コード]"), before);
    EXPECT_TRUE(sheet().chkEdit->isChecked());

    type(*sheet().ssLnk, "コード", "Z-9");
    type(*sheet().ssLnk, "戸数", "多い");  // INTEGER
    toggle();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_NE(boxes.boxes()[1].text.find("「戸数」"), std::string::npos);
    EXPECT_EQ(query("SELECT * FROM [L_台帳] ORDER BY [コード]"), before);

    type(*sheet().ssLnk, "戸数", "");
    toggle();
    EXPECT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(query("SELECT * FROM [L_台帳] WHERE [コード]='Z-9'"), Lines{"Z-9|重複|<null>"});
    // The refill finds the new row by the feature's key.
    EXPECT_EQ(sheet().LinkKey, "Z-9");

    // An existing row is edited in place.
    open("T1", 1);
    toggle();
    type(*sheet().ssLnk, "戸数", "30");
    toggle();
    EXPECT_EQ(query("SELECT * FROM [L_台帳] WHERE [コード]='A-1'"), Lines{"A-1|一号棟台帳|30"});
    EXPECT_EQ(query("SELECT COUNT(*) FROM [L_台帳]"), Lines{"3"});

    // A link that may not be edited keeps its cells locked and is never written.
    G::LinkDefinitions[1].IsEdit = "False";
    open("T1", 1);
    toggle();
    EXPECT_TRUE(sheet().ssLnk->isLocked(2, 2));
    EXPECT_EQ(modSheet::StoreLinkedRow(db(), "T1", "A-1", {"A-1", "x", "1"}), modSheet::StoreResult::NothingToStore);
}

TEST_F(SheetSave, UnsavedEditsAreAskedAbout) {
    open("L1", 1);
    toggle();
    type(*sheet().ssAtr, "名称", "未保存");

    // Cancel: the sheet stays on its feature with the edit.
    boxes.answer(ui::ResCancel);
    EXPECT_FALSE(dorn::ShowFeatureSheet("P1", 1, 0));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].style, ui::YesNoCancel | ui::Question);
    EXPECT_EQ(boxes.boxes()[0].title, "テスト計画");
    EXPECT_EQ(sheet().LayerCode, "L1");
    EXPECT_EQ(sheet().ssAtr->text(2, 4), QStringLiteral("未保存"));

    // Yes: saved, then the other feature is shown, still in edit mode.
    boxes.answer(ui::ResYes);
    EXPECT_TRUE(dorn::ShowFeatureSheet("P1", 1, 0));
    EXPECT_EQ(query("SELECT [名称] FROM [A_L1] WHERE [DatID]=1"), Lines{"未保存"});
    EXPECT_EQ(sheet().LayerCode, "P1");
    EXPECT_TRUE(sheet().chkEdit->isChecked());

    // No: dropped.
    type(*sheet().ssAtr, "名称", "捨てる");
    boxes.answer(ui::ResNo);
    EXPECT_TRUE(dorn::ShowFeatureSheet("L1", 1, 0));
    EXPECT_EQ(query("SELECT [名称] FROM [A_P1] WHERE [DatID]=1"), Lines{"公園"});

    // Closing asks too; cancel keeps the window open.
    type(*sheet().ssAtr, "名称", "閉じる前");
    boxes.answer(ui::ResCancel);
    sheet().close();
    EXPECT_TRUE(sheet().isVisible());
    EXPECT_TRUE(sheet().IsOpen);
    boxes.answer(ui::ResYes);
    driver::click(*sheet().cmdClose);
    EXPECT_FALSE(sheet().IsOpen);
    EXPECT_EQ(query("SELECT [名称] FROM [A_L1] WHERE [DatID]=1"), Lines{"閉じる前"});
    EXPECT_EQ(boxes.boxes().size(), 5u);

    // Nothing changed: nothing asked.
    open("L1", 1);
    EXPECT_TRUE(dorn::ShowFeatureSheet("P1", 1, 0));
    EXPECT_EQ(boxes.boxes().size(), 5u);
}

TEST_F(SheetSave, CoordinateEditorOpensAfterLeavingEditMode) {
    open("L1", 1);
    toggle();
    type(*sheet().ssAtr, "名称", "座標前");
    sheet().mnuEditPt_Click();
    EXPECT_FALSE(sheet().chkEdit->isChecked());
    EXPECT_EQ(query("SELECT [名称] FROM [A_L1] WHERE [DatID]=1"), Lines{"座標前"});
    EXPECT_EQ(editPtCalls, Lines{"L1/0/1"});

    // A refused save keeps edit mode and does not open the editor.
    toggle();
    type(*sheet().ssAtr, "延長", "x");
    sheet().mnuEditPt_Click();
    EXPECT_TRUE(sheet().chkEdit->isChecked());
    EXPECT_EQ(editPtCalls.size(), 1u);
}

}  // namespace
}  // namespace dorn::test
