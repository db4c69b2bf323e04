// The general layer page: kind text and thinning button by kind, the figure count over the
// groups, the field list, the deletion of all figures (the rows first, and a failure that
// keeps the figures), and the page filled again after the kind page, the rename and the
// field editor.

#include <QLineEdit>
#include <QPushButton>

#include "app/layerprops/fields/frmLayerAtrProperty.h"
#include "app/layerprops/layers/frmLayerRename.h"
#include "app/layerprops/pages/frmLayer00Property.h"
#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "common/ui/grid.h"
#include "tests/app/layerprops/pages/page_fixture.h"

using namespace dorn;
using namespace dorn::testing;

namespace {

// Runs the general layer page against a small project and reads back its controls, the stored
// entry, the attribute table and the map control. Each test prepares layers, figures and tables
// first, because open() fills the page from them at once through Form_Load. Dialogs the page would
// start are replaced through its RunModal hook, and message boxes are answered and recorded by the
// fixture, so nothing waits for a user.
class GeneralPage : public PageFixture {
protected:
    std::unique_ptr<frmLayer00Property> page;
    frmLayer00Property& open(std::int32_t index) {
        page = std::make_unique<frmLayer00Property>(host, &host.main);
        page->LayerIndex = index;
        page->Form_Load();
        page->show();
        return *page;
    }
    // The page was built on the host and its main window, so it has to go before the base class
    // takes its fixture down.
    void TearDown() override {
        page.reset();
        PageFixture::TearDown();
    }
};

TEST_F(GeneralPage, KindTextAndThinningButtonByKind) {
    struct Case {
        std::int16_t type;
        const char* text;
        bool thinning;
    };
    const Case cases[] = {{1, "ポイント", false}, {2, "ライン", true}, {3, "ポリゴン", true},
                          {4, "円", false},       {5, "注記", false},  {10, "メッシュ", false}};
    for (const auto& c : cases) {
        // Emptying the layer list lets each turn reuse the code "L" for a layer of another kind.
        G::Layers.reset();
        const auto i = addLayer("L", c.type);
        auto& p = open(i);
        EXPECT_EQ(p.txtType->text().toStdString(), c.text) << c.type;
        // isVisible() is true only while the window holding the button is shown, so this check
        // depends on the show() in open().
        EXPECT_EQ(p.cmdCut->isVisible(), c.thinning) << c.type;
        // No figures: nothing to delete or thin.
        EXPECT_FALSE(p.Command2->isEnabled()) << c.type;
        EXPECT_FALSE(p.cmdCut->isEnabled()) << c.type;
        EXPECT_FALSE(p.Command5->isEnabled());
    }
}

TEST_F(GeneralPage, FiguresAreCountedOverTheProjectGroups) {
    G::ProjMaxGroupNo = 3;
    addFeature("L", 0, 1, LTypeLine, {0, 1}, {0, 1});
    for (int id : {1, 2, 3}) addFeature("L", 3, id, LTypeLine, {0, 1}, {0, 1});
    // Group 4 lies above the highest project group, 3, and must not count: one figure in group 0
    // and three in group 3 give 4, where counting this one too would give 5.
    addFeature("L", 4, 1, LTypeLine, {0, 1}, {0, 1});
    auto& p = open(addLayer("L", 2));
    EXPECT_EQ(p.txtDatCnt->text(), "4");
    EXPECT_TRUE(p.Command2->isEnabled());
    EXPECT_TRUE(p.cmdCut->isEnabled());
}

TEST_F(GeneralPage, FieldListShowsTheFieldsAfterTheKeys) {
    const auto a = addLayer("A", 1);
    // This table has its key columns and no further field, so the list stays empty.
    attributeTable("A", {}, {});
    EXPECT_EQ(open(a).ssLay->maxRows(), 0);
    const auto b = addLayer("B", 1);
    attributeTable("B", {"F1", "F2"}, {});
    auto& p = open(b);
    ASSERT_EQ(p.ssLay->maxRows(), 2);
    // Grid cells are addressed by column and then row, both from 1.
    EXPECT_EQ(p.ssLay->text(1, 1), "F1");
    EXPECT_EQ(p.ssLay->text(1, 2), "F2");
    EXPECT_EQ(p.ssLay->colWidth(2), 0);
    EXPECT_EQ(open(addLayer("C", 1)).ssLay->maxRows(), 0);  // no table, no message
    EXPECT_TRUE(boxes.boxes().empty());
}

// Adds a point layer with two figures and a matching attribute row for each, so a test can tell
// whether rows and figures went together.
class DeleteAllFigures : public GeneralPage {
protected:
    std::int32_t index = 0;
    void SetUp() override {
        GeneralPage::SetUp();
        for (int id : {1, 2}) addFeature("P", 1, id, LTypePoint, {1.0 * id}, {2});
        index = addLayer("P", 1);
        entry(index).HasAttrTable = true;
        attributeTable("P", {"名称"}, {{1, 1, "a"}, {1, 2, "b"}});
    }
    std::int64_t rows() {
        auto rs = db().OpenRecordset("SELECT COUNT(*) FROM [A_P]", dao::RecordsetType::Snapshot);
        // COUNT(*) yields one row even for an empty table, so the first value can be read without
        // an end check.
        return rs->Get(0).toInt();
    }
};

TEST_F(DeleteAllFigures, NoChangesNothingYesDeletesRowsAndFigures) {
    auto& p = open(index);
    boxes.answer(ui::ResNo);
    EXPECT_FALSE(p.Command2_Click());
    EXPECT_EQ(map.KvrGetLayDatCnt("P", 1), 2);
    EXPECT_EQ(rows(), 2);
    // Clearing drops the boxes recorded so far, so the list compared below holds just the second
    // run's question and closing message. No answer is queued for that run, and it goes ahead as
    // if confirmed.
    boxes.clear();
    ASSERT_TRUE(p.Command2_Click());
    EXPECT_EQ(map.KvrGetLayDatCnt("P", 1), 0);
    EXPECT_EQ(rows(), 0);
    // The rows are deleted but the table stays, ready for new figures.
    EXPECT_TRUE(db().TableExists("A_P"));
    EXPECT_EQ(p.txtDatCnt->text(), "0");
    EXPECT_TRUE(G::IsModified);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"対象レイヤ内の図形データを全て削除します。\n本当に実行してよろしいですか？",
                                                    "図形を全て削除しました。"}));
}

TEST_F(DeleteAllFigures, AMissingTableIsNoFailure) {
    // The entry still says it has an attribute table, so the deletion has to cope with the table
    // itself being absent.
    db().Execute("DROP TABLE [A_P]");
    auto& p = open(index);
    boxes.answer(ui::ResYes);
    ASSERT_TRUE(p.Command2_Click());
    EXPECT_EQ(map.KvrGetLayDatCnt("P", 1), 0);
    EXPECT_EQ(boxTexts().back(), "図形を全て削除しました。");
}

TEST_F(DeleteAllFigures, ARowDeleteThatFailsKeepsTheFiguresAndSaysSo) {
    // The trigger aborts a row deletion. Since the rows are deleted before the figures, the
    // failure comes while both figures are still in the control, and figures and rows keep
    // matching.
    db().Execute("CREATE TRIGGER [keep] BEFORE DELETE ON [A_P] BEGIN SELECT RAISE(ABORT, 'locked'); END");
    auto& p = open(index);
    boxes.answer(ui::ResYes);
    EXPECT_FALSE(p.Command2_Click());
    EXPECT_EQ(map.KvrGetLayDatCnt("P", 1), 2);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(p.txtDatCnt->text(), "2");
    EXPECT_FALSE(G::IsModified);
    // The first box is the question, the second the error; no success message follows.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].title, "エラーメッセージ");
}

TEST_F(GeneralPage, TheKindPageLeavesTheStoredSettingsShown) {
    const auto i = addLayer("L", 2);
    entry(i).Color = 0x0000FF;
    auto& p = open(i);
    // This edit is not applied. After the kind page closes, the general page is filled again from
    // the entry, so the swatch returns to 0x0000FF and the edit is lost.
    p.picColor->setColor(0x00FF00);
    int shown = 0;
    p.RunModal = [&](QDialog&) { ++shown; };
    p.Command1_Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(p.picColor->color(), 0x0000FF);
}

TEST_F(GeneralPage, TheRenameAndTheFieldEditorShowTheirResultOnThePage) {
    const auto i = addLayer("L", 1);
    entry(i).Name = "道路.国道";
    entry(i).HasAttrTable = true;
    attributeTable("L", {"F1"}, {});
    auto& p = open(i);
    std::vector<std::string> opened;
    // The hook recognises each dialog by its type, works its controls and returns, standing in for
    // a user and for the modal loop.
    p.RunModal = [&](QDialog& d) {
        opened.push_back(d.windowTitle().toStdString());
        if (auto* rename = dynamic_cast<frmLayerRename*>(&d)) {
            EXPECT_EQ(rename->txtLCode->text(), "L");
            rename->txtNewName->setText("県道");
            rename->cmdOk_Click();
        } else if (auto* fields = dynamic_cast<frmLayerAtrProperty*>(&d)) {
            fields->AskItemName = [](const std::string&, const std::string&) { return std::string("F2"); };
            fields->cmdAdd_Click();
            fields->cmdApply_Click();
        }
    };
    p.Command4_Click();
    // Only the part after the dot is replaced, so "道路.国道" with the new name "県道" becomes "道路.県道".
    EXPECT_EQ(entry(i).Name, "道路.県道");
    EXPECT_EQ(p.txtLName->text(), "道路.県道");
    p.Command3_Click();
    ASSERT_EQ(p.ssLay->maxRows(), 2);
    EXPECT_EQ(p.ssLay->text(1, 2), "F2");
    EXPECT_EQ(opened, (std::vector<std::string>{"レイヤ名称の変更", "属性設定"}));
    EXPECT_TRUE(G::IsModified);
}

}  // namespace
