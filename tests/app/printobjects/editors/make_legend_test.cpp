// The legend built from layers: the list for each check-box combination, the height from
// the page's text heights, the rows built, and the dialog's refusals.

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/layers/tree/modLayerTree.h"
#include "app/printobjects/editors/frmPrintMakeLegend.h"
#include "app/printobjects/editors/modMakeLegend.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/ui/formdriver.h"
#include "common/ui/messagebox.h"
#include "common/ui/page_document.h"

namespace dorn {
namespace {

namespace G = modGlobal;
namespace M = modMakeLegend;
using printobjects::clsLegend;

// Runs the legend builder and its dialog against a throwaway project database, six layers in the
// global table and a layer panel tree. SetUp fills all three, and each test then goes from the
// check-box settings to a list of source entries and, in some tests, on to the finished legend's
// rows and height. The database handle, workspace and layer table are globals shared with the code
// under test, so TearDown must clear them before the next test. The message box recorder and the
// counter show whether the dialog refused or reported a change.
class MakeLegend : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ui::PageDocument page;
    modLayerTree::LayerTree tree;
    ui::MessageBoxRecorder boxes;
    int changed = 0;

    // Appends one entry to the global layer table. The table is read from 1, so the first call
    // fills G::Layers[1] and the third, code 0003, G::Layers[3]; tests that index it depend on the
    // call order in SetUp.
    void layer(const std::string& code, const std::string& name, std::int16_t type, bool draw, std::int16_t style,
               std::int32_t color, const std::string& bmp = {}) {
        LayerEntry e;
        e.Code = code;
        e.Name = name;
        e.Type = type;
        e.Draw = draw;
        e.Style = style;
        e.Color = color;
        e.BMPPath = bmp;
        G::Layers.append(e);
    }
    // Stores one class of a layer, with its colour as separate red, green and blue parts. The
    // legend packs them with red in the low byte: 10, 20, 30 becomes 0x1E140A.
    void classRow(const std::string& code, int index, const std::string& name, int style, int r, int g, int b,
                  const std::string& bmp = {}) {
        G::ProjDb->Execute(
            "INSERT INTO [T_サブレイヤ設定] ([Code], [Index], [Name], [Style], [ColorR], [ColorG], [ColorB], [BMPPath]) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {code, index, name, style, r, g, b, bmp});
    }

    void SetUp() override {
        const auto file = dir.filePath("p.mdb").toStdString();
        // The tests insert and delete rows, so they work on a copy in the temporary folder, which
        // disappears with the fixture.
        std::filesystem::copy_file(std::filesystem::path(DORN_BIN_DIR) / "dorn.mdb", file);
        G::DbWorkspace = std::make_shared<dao::Workspace>();
        // A fatal failure here keeps the test body from running without a database.
        ASSERT_TRUE(modDB::OpenDb(file, G::ProjDb, modDB::ConnectString()));
        G::BmpDir = "/prog/bmp/";
        G::MainTitle = "Dorn";
        G::Layers.reset();
        layer("0001", "道路.国道", 2, true, 1, 0x0000FF);
        layer("0002", "建物", 3, false, 4, 0x00FF00);
        layer("0003", "標高点", 1, true, 99, 0, "pin.bmp");
        layer("0004", "注記", 5, true, 0, 0);  // text layers are never listed
        layer("", "", 1, true, 0, 0);          // a free slot
        layer("0006", "井戸", 1, true, 3, 0xFF0000);
        G::ProjDb->Execute("INSERT INTO [T_サブレイヤ] ([Code], [Title], [Type]) VALUES ('0003', '標高', 0)");
        G::ProjDb->Execute("INSERT INTO [T_サブレイヤ] ([Code], [Title], [Type]) VALUES ('0004', '注記', 0)");
        // The classes go in out of order, 9999, 2, 1, while the expected lists run 1, 2, 9999, so
        // the order can't come from the inserts.
        classRow("0003", 9999, "その他", 1, 0, 0, 0);
        classRow("0003", 2, "0.5～1.0", 99, 10, 20, 30, "c2.bmp");
        classRow("0003", 1, "1.5m以上", 2, 255, 0, 0);
        // A class of a text layer: it must stay out of the lists just as its layer does.
        classRow("0004", 1, "注記の分類", 0, 0, 0, 0);
        // The layer panel: classes 1 and 9999 of the point layer are shown, class 2 is not.
        tree.Add("", "Root", "project");
        tree.Add("Root", "All", "レイヤ");
        tree.Add("All", "Feature.標高点", "標高点", "0003");
        tree.Add("Feature.標高点", "Feature.標高点.1", "1.5m以上", "0003_1");
        tree.Add("Feature.標高点", "Feature.標高点.2", "0.5～1.0", "_S01Off2");
        tree.Add("Feature.標高点", "Feature.標高点.9999", "その他", "0003_9999");
        // Text heights: 180 twips at 10 points, 200 at 11.
        page.setTextMeasure([](const QString&, const ui::PageFont& f) { return QSizeF(100, f.size < 10.5 ? 180 : 200); });
    }
    void TearDown() override {
        // The database is closed while the workspace it was opened under still exists.
        modDB::CloseDb(G::ProjDb);
        G::DbWorkspace.reset();
        G::Layers.reset();
    }
    static QStringList texts(const std::vector<M::LegendSourceEntry>& entries) {
        QStringList out;
        for (const auto& e : entries) out << QString::fromStdString(e.Text);
        return out;
    }
};

TEST_F(MakeLegend, ListForEachCheckBoxCombination) {
    const auto classes = modSubLayerData::LoadClassStyles(*G::ProjDb);
    struct Case {
        bool shownOnly, layers, classes;
        QStringList expected;
    } cases[] = {
        {true, true, false, {"道路.国道", "標高点", "井戸"}},
        {false, true, false, {"道路.国道", "建物", "標高点", "井戸"}},
        {true, true, true, {"道路.国道", "標高点", "1.5m以上", "その他", "井戸"}},
        {false, true, true, {"道路.国道", "建物", "標高点", "1.5m以上", "0.5～1.0", "その他", "井戸"}},
        {false, false, true, {"1.5m以上", "0.5～1.0", "その他"}},
        {true, false, true, {"1.5m以上", "その他"}},
        {true, false, false, {}},
    };
    for (const auto& c : cases) {
        const auto list = M::FillLegendSourceList({c.shownOnly, c.layers, c.classes}, classes, &tree);
        EXPECT_EQ(texts(list), c.expected) << c.shownOnly << c.layers << c.classes;
    }
    const auto all = M::FillLegendSourceList({false, true, true}, classes, &tree);
    // A class entry starts with -1 and carries its class index, whereas the first layer entry has
    // 0 in both places.
    EXPECT_EQ(all[3], (M::LegendSourceEntry{-1, "0003", 1, "1.5m以上"}));
    EXPECT_EQ(all[5], (M::LegendSourceEntry{-1, "0003", 9999, "その他"}));
    EXPECT_EQ(all[0], (M::LegendSourceEntry{0, "0001", 0, "道路.国道"}));
    // Without the panel's tree no class counts as shown.
    EXPECT_EQ(texts(M::FillLegendSourceList({true, false, true}, classes, nullptr)), QStringList{});
}

TEST_F(MakeLegend, ClassShownAsksTheTreeForTheClassNode) {
    const LayerEntry& point = G::Layers[3];
    EXPECT_TRUE(M::IsClassShownInLayerTree(tree, point, 1));
    EXPECT_FALSE(M::IsClassShownInLayerTree(tree, point, 2));  // an off picture
    EXPECT_FALSE(M::IsClassShownInLayerTree(tree, point, 3));  // no node
    // Layer 0001 has no node in the tree at all, so the answer is no rather than an error.
    EXPECT_FALSE(M::IsClassShownInLayerTree(tree, G::Layers[1], 1));
}

TEST_F(MakeLegend, HeightFromTheTextHeights) {
    // Three rows of 180 twips with a factor of 1.25 give 675, and the title part brings it to 975.
    // With no rows only the 300 remains.
    EXPECT_EQ(M::LegendHeight(page, 3), 975);  // 675, then 300 more for the title
    EXPECT_EQ(M::LegendHeight(page, 0), 300);
    EXPECT_EQ(page.state().font.name, "ＭＳ Ｐゴシック");
    EXPECT_EQ(page.state().font.size, 11);  // the page keeps the font
}

TEST_F(MakeLegend, RowsFromLayersAndClasses) {
    const auto classes = modSubLayerData::LoadClassStyles(*G::ProjDb);
    auto chosen = M::FillLegendSourceList({false, true, true}, classes, &tree);
    // Entry 5 has the code of a real layer but no matching row in the class styles, so the builder
    // can't find a style for it and leaves it out.
    chosen.push_back({-1, "0003", 5, "消えた分類"});  // its style row is gone: no item
    const auto legend = M::BuildLegend(chosen, classes, page);
    EXPECT_TRUE(legend->ShowTitle);
    EXPECT_EQ(legend->TitleText, "凡 例");
    EXPECT_EQ(legend->Width, 4000);
    // Eight entries were chosen although seven rows get built: 180 * 8 * 1.25 is 1800, plus 300
    // makes 2100. The dropped entry still takes up height.
    EXPECT_EQ(legend->Height, std::int32_t(std::lround(180 * 8 * 1.25 + 300)));  // counted from the chosen rows
    EXPECT_TRUE(legend->ShowBorder);
    // The expected type follows the style: a point with style 99 is a picture and gets type 99
    // with its path under BmpDir, while other rows keep their layer's type and have no path.
    struct Row {
        std::string text;
        int type, style;
        std::int32_t color;
        std::string bmp;
    } expected[] = {
        {"国道", 2, 1, 0x0000FF, ""},  // the group path dropped from a layer name
        {"建物", 3, 4, 0x00FF00, ""},
        {"標高点", 99, 99, 0, "/prog/bmp/pin.bmp"},
        {"1.5m以上", 1, 2, 0x0000FF, ""},
        {"0.5～1.0", 99, 99, 0x1E140A, "/prog/bmp/c2.bmp"},  // a class name stays whole
        {"その他", 1, 1, 0, ""},
        {"井戸", 1, 3, 0xFF0000, ""},  // a plain point after a picture row
    };
    // This must be fatal, since the loop below reads exactly seven rows and seven expected
    // entries.
    ASSERT_EQ(legend->MaxRows(), 7);
    for (int r = 1; r <= 7; ++r) {
        // Legend rows count from 1, the array from 0.
        const Row& e = expected[r - 1];
        // The -1 values match no expected row, so an output that GetIcon left unset would show up.
        std::int16_t type = -1, style = -1;
        std::int32_t color = -1;
        std::string bmp;
        ASSERT_TRUE(legend->GetIcon(r, type, style, color, bmp));
        EXPECT_EQ(legend->GetText(r), e.text);
        EXPECT_EQ(type, e.type) << e.text;
        EXPECT_EQ(style, e.style) << e.text;
        EXPECT_EQ(color, e.color) << e.text;
        EXPECT_EQ(bmp, e.bmp) << e.text;
    }
}

TEST_F(MakeLegend, DialogOpensListsAndBuilds) {
    frmPrintMakeLegend dlg(page, &tree, [this] { ++changed; });
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "レイヤ設定から凡例作成");
    EXPECT_FALSE(dlg.m_isOk);
    EXPECT_TRUE(dlg.chkOption->isChecked());
    EXPECT_TRUE(dlg.chkData[0]->isChecked());
    EXPECT_FALSE(dlg.chkData[1]->isChecked());
    EXPECT_TRUE(dlg.chkData[1]->isEnabled());
    // Shown layers only is the starting state, which leaves 0001, 0003 and 0006, all of them
    // selected.
    ASSERT_EQ(dlg.lstLayer->count(), 3);
    EXPECT_EQ(dlg.lstLayer->selectedItems().size(), 3);
    // Ticking the class box refills the list and selects everything again. The shown-only box is
    // still ticked, so two classes join the three layers, placed right after their own layer.
    dlg.chkData[1]->click();
    EXPECT_EQ(dlg.lstLayer->count(), 5);
    EXPECT_EQ(dlg.lstLayer->item(2)->text(), "1.5m以上");
    EXPECT_EQ(dlg.lstLayer->selectedItems().size(), 5);

    ui::driver::click(*dlg.cmdNone);
    // With nothing selected OK must refuse: one message, no legend flagged as done, the dialog
    // still open and the callback not run.
    EXPECT_FALSE(dlg.cmdOK_Click());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "何も選択されていません。");
    EXPECT_EQ(boxes.boxes()[0].style, ui::Exclamation);
    EXPECT_FALSE(dlg.m_isOk);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(changed, 0);

    ui::driver::click(*dlg.cmdAll);
    // Dropping the first and last of the five leaves 標高点, 1.5m以上 and その他, hence three rows, a
    // height of 975 and その他 in row 3.
    dlg.lstLayer->item(0)->setSelected(false);
    dlg.lstLayer->item(4)->setSelected(false);
    ASSERT_TRUE(dlg.cmdOK_Click());
    EXPECT_TRUE(dlg.m_isOk);
    EXPECT_EQ(changed, 1);
    ASSERT_TRUE(dlg.m_Legend);
    EXPECT_EQ(dlg.m_Legend->MaxRows(), 3);
    EXPECT_EQ(dlg.m_Legend->Height, 975);
    EXPECT_EQ(dlg.m_Legend->GetText(3), "その他");
}

TEST_F(MakeLegend, ClassBoxDisabledWithoutClassifiedLayers) {
    // Only this table is emptied; the class style rows stay, so the box depends on the layers
    // registered here. It has to happen before the dialog is constructed, as the state is checked
    // without showing it.
    G::ProjDb->Execute("DELETE FROM [T_サブレイヤ]");
    frmPrintMakeLegend dlg(page, &tree, {});
    EXPECT_FALSE(dlg.chkData[1]->isEnabled());
}

TEST_F(MakeLegend, ALayerGoneFromTheTableFailsTheBuildAndKeepsTheDialog) {
    frmPrintMakeLegend dlg(page, &tree, [this] { ++changed; });
    dlg.show();
    // The list was filled at opening and still holds an entry for code 0001, which now matches no
    // layer in the table. The failure surfaces only when OK builds the legend.
    G::Layers[1].Code.clear();  // the layer was removed while the list stood
    EXPECT_FALSE(dlg.cmdOK_Click());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    EXPECT_FALSE(dlg.m_isOk);
    // No half-built legend is left behind for a caller to pick up.
    EXPECT_FALSE(dlg.m_Legend);
    EXPECT_EQ(changed, 0);
}

}  // namespace
}  // namespace dorn
