#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>

#include <tuple>

#include "app/printobjects/settings/frmPrintLayer.h"
#include "app/startup/modGlobal.h"
#include "common/ui/formdriver.h"
#include "common/ui/messagebox.h"
#include "common/ui/treeview.h"
#include "tests/app/printobjects/settings/layout_host.h"

using namespace dorn;
using dorn::testing::LayoutHost;
namespace G = dorn::modGlobal;
namespace P = dorn::modPrintLayer;

namespace {

struct Row {
    const char* code;
    const char* name;
    int type, style;
    bool draw;
    bool sub = false;
    int label = 0;
    bool fillMode = true;
    const char* bmp = "";
};

// Shared group segments, a layer that is also a group path, every point style with a
// hidden picture and one without, a readable and an unreadable bitmap symbol, meshes with
// and without the grid, a text layer, an ellipse layer, two layers of one name, a layer
// named like the raster group, an empty slot, and a layer joining a group late.
const Row kRows[] = {
    {"R0", "道路", 2, 0, true},
    {"R1", "道路.国道", 2, 0, true},
    {"R2", "道路.県道", 2, 0, false},
    {"R3", "道路.橋.歩道橋", 2, 0, true},
    {"P0", "点.三角", 1, 0, true},
    {"P1", "点.四角", 1, 1, false},
    {"P2", "点.円", 1, 2, false},
    {"P3", "点.菱形", 1, 3, false},
    {"P4", "点.星", 1, 4, false, true, 1},
    {"P5", "点.逆三角", 1, 5, false},
    {"P10", "点.十字", 1, 10, false},
    {"P99", "点.記号", 1, 99, false, true, 0, true, "sym.bmp"},
    {"B0", "点.不明", 1, 99, true, false, 0, true, "missing.bmp"},
    {"M0", "メッシュ.格子", 10, 0, true, false, 0, false},
    {"M1", "メッシュ.塗り", 10, 0, false, true, 0, true},
    {"T0", "注記", 5, 0, true, false, 1},
    {"E0", "楕円", 8, 0, false},
    {"D1", "同名", 3, 0, true},
    {"D2", "同名", 4, 0, false, false, 1},
    {"X0", "ラスタ", 3, 0, true},
    {"X1", "ラスタ.補正点", 1, 7, false, true, 1},
    {"", "", 0, 0, false},
    {"R4", "道路.橋.陸橋", 2, 0, false},
};

using Dump = std::vector<std::tuple<std::string, std::string, std::string, bool>>;

Dump dump(const P::VisibilityTree& tree) {
    Dump out;
    for (const auto& n : tree.Nodes()) out.emplace_back(n.key, n.text, n.image, n.expanded);
    return out;
}

class PrintLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        G::ProjName = "テスト計画";
        G::BmpDir = std::string(DORN_TEST_DATA) + "/printsettings/";
        G::Layers.reset();
        for (const Row& r : kRows) {
            LayerEntry e;
            e.Code = r.code;
            e.Name = r.name;
            e.Type = static_cast<std::int16_t>(r.type);
            e.Style = static_cast<std::int16_t>(r.style);
            e.Draw = !r.draw;  // the main map's flags are not the layout's
            e.Color = 0x2080E0;
            e.Color2 = 0xE08020;
            e.PgnColor = 0x0000A0;
            e.FillMode = r.fillMode;
            e.IsSubLayer = r.sub;
            e.AtrLabNo = r.label;
            e.BMPPath = r.bmp;
            G::Layers.append(e);
            host.codes.push_back(r.code);
            host.draws.push_back(r.draw);
        }
        G::RasterSettings.reset();
        for (const char* name : {"航空写真", "航空写真", "地形図"}) {
            RasterSettingEntry r;
            r.Name = name;
            r.Show = 0;
            G::RasterSettings.append(r);
        }
        host.rasterDraws = {0, 1, 0, 1};
    }
    void TearDown() override {
        G::Layers.reset();
        G::RasterSettings.reset();
        G::ProjName.clear();
        G::BmpDir.clear();
    }

    std::int32_t at(const frmPrintLayer& f, const std::string& key) { return f.Tree().Find(key); }
    std::string image(const frmPrintLayer& f, const std::string& key) {
        return f.Tree().Nodes().at(static_cast<std::size_t>(at(f, key))).image;
    }
    void mouseOn(frmPrintLayer& f, const std::string& key, Qt::MouseButton button) {
        QTreeWidgetItem* item = f.xTreeView->nodeItem(QString::fromStdString(key));
        ASSERT_NE(item, nullptr) << key;
        for (auto* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
        f.xTreeView->scrollToItem(item);
        QTest::mouseClick(f.xTreeView->viewport(), button, {}, f.xTreeView->visualItemRect(item).center());
    }
    void leftClick(frmPrintLayer& f, const std::string& key) { mouseOn(f, key, Qt::LeftButton); }

    LayoutHost host;
    ui::MessageBoxRecorder boxes;
};

const Dump kExpected = {
    {"Root", "テスト計画", "root", true},
    {"All", "レイヤ", "lampGray", true},
    {"Layer.1", "道路", "R0", false},
    {"Feature.道路", "道路", "lampGray", false},
    {"Layer.2", "国道", "R1", false},
    {"Layer.3", "県道", "_L02Off", false},
    {"Feature.道路.橋", "橋", "lampGray", false},
    {"Layer.4", "歩道橋", "R3", false},
    {"Feature.点", "点", "lampGray", false},
    {"Layer.5", "三角", "P0", false},
    {"Layer.6", "四角", "_L01Off1", false},
    {"Layer.7", "円", "_L01Off2", false},
    {"Layer.8", "菱形", "_L01Off3", false},
    {"Layer.9", "星", "_S01Off4", false},
    {"Layer.10", "逆三角", "_L01Off5", false},
    {"Layer.11", "十字", "_L01Off10", false},
    {"Layer.12", "記号", "_S01Off99", false},
    {"Layer.13", "不明", "B0", false},
    {"Feature.メッシュ", "メッシュ", "lampGray", false},
    {"Layer.14", "格子", "M0", false},
    {"Layer.15", "塗り", "_OtherOff", false},
    {"Layer.16", "注記", "T0", false},
    {"Layer.17", "楕円", "_OtherOff", false},
    {"Layer.18", "同名", "D1", false},
    {"Layer.19", "同名", "_L04Off", false},
    {"Layer.20", "ラスタ", "X0", false},
    {"Feature.ラスタ", "ラスタ", "lampOff", false},
    {"Layer.21", "補正点", "_OtherOff", false},
    {"Layer.23", "陸橋", "_L02Off", false},
    {"Raster", "ラスタ", "lampGray", false},
    {"Raster.1", "航空写真", "RstOn", false},
    {"Raster.2", "航空写真", "RstOff", false},
    {"Raster.3", "地形図", "RstOn", false},
};

}  // namespace

TEST_F(PrintLayerTest, TreeOfTheFixtureAndItsWidget) {
    frmPrintLayer f(host);
    EXPECT_EQ(dump(f.Tree()), kExpected);
    // The widget shows the same nodes, parents and texts; only the first two are expanded.
    QStringList keys;
    for (const auto& row : kExpected) keys << QString::fromStdString(std::get<0>(row));
    EXPECT_EQ(f.xTreeView->keys(), keys);
    const auto& nodes = f.Tree().Nodes();
    for (const auto& n : nodes) {
        QTreeWidgetItem* item = f.xTreeView->nodeItem(QString::fromStdString(n.key));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(0).toStdString(), n.text);
        EXPECT_EQ(ui::TreeView::itemKey(item->parent()).toStdString(),
                  n.parent < 0 ? "" : nodes[static_cast<std::size_t>(n.parent)].key);
        EXPECT_EQ(item->isExpanded(), n.expanded) << n.key;
        EXPECT_FALSE(item->icon(0).isNull()) << n.key;
    }
    EXPECT_TRUE(f.xTreeView->selectedKey().isEmpty());
    EXPECT_EQ(f.windowTitle(), "表示レイヤの設定");
    EXPECT_TRUE(f.cmdApply->isDefault());
    // The unreadable bitmap symbol is reported once and the build went on to the rasters.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("missing.bmp"), std::string::npos);
}

TEST_F(PrintLayerTest, EmptyProjectHasRootAndAllOff) {
    G::Layers.reset();
    G::RasterSettings.reset();
    host.codes = {""};
    host.draws = {0};
    host.rasterDraws = {0};
    frmPrintLayer f(host);
    EXPECT_EQ(dump(f.Tree()), (Dump{{"Root", "テスト計画", "root", true}, {"All", "レイヤ", "lampOff", true}}));
}

TEST_F(PrintLayerTest, EntriesAddedAfterTheLayoutWasOpenedAreNotListed) {
    LayerEntry late;
    late.Code = "N1";
    late.Name = "新規";
    G::Layers.append(late);
    RasterSettingEntry r;
    r.Name = "追加画像";
    G::RasterSettings.append(r);
    frmPrintLayer f(host);
    EXPECT_EQ(dump(f.Tree()), kExpected);
    ui::driver::click(*f.cmdApply);  // nothing written beyond the arrays
    EXPECT_EQ(host.draws.size(), std::size(kRows) + 1);
    EXPECT_EQ(host.rasterDraws.size(), 4u);
}

TEST_F(PrintLayerTest, ClicksSwitchSubtreesAndLampsFollow) {
    frmPrintLayer f(host);
    f.show();
    f.xTreeView->expandAll();
    dorn::testing::screenshot(f, "frmPrintLayer_built");
    leftClick(f, "Layer.3");  // an on layer beside a gray group: still gray
    EXPECT_EQ(image(f, "Feature.道路"), "lampGray");
    leftClick(f, "Layer.23");
    EXPECT_EQ(image(f, "Feature.道路.橋"), "lampOn");
    EXPECT_EQ(image(f, "Feature.道路"), "lampOn");
    leftClick(f, "Layer.3");
    leftClick(f, "Layer.23");
    EXPECT_EQ(image(f, "Feature.道路"), "lampGray");
    leftClick(f, "Feature.点");  // gray: everything below on
    for (int i = 5; i <= 13; ++i) EXPECT_EQ(image(f, "Layer." + std::to_string(i)), kRows[i - 1].code);
    EXPECT_EQ(image(f, "Feature.点"), "lampOn");
    EXPECT_EQ(image(f, "All"), "lampGray");
    leftClick(f, "Feature.点");  // on: everything below off
    EXPECT_EQ(image(f, "Layer.5"), "_L01Off0");
    EXPECT_EQ(image(f, "Layer.13"), "_L01Off99");
    EXPECT_EQ(image(f, "Feature.点"), "lampOff");

    leftClick(f, "Layer.4");  // the last shown layer of a group: the lamps above follow
    EXPECT_EQ(image(f, "Feature.道路.橋"), "lampOff");
    EXPECT_EQ(image(f, "Feature.道路"), "lampGray");
    leftClick(f, "Layer.2");
    EXPECT_EQ(image(f, "Feature.道路"), "lampOff");

    const Dump before = dump(f.Tree());
    leftClick(f, "Root");
    EXPECT_EQ(dump(f.Tree()), before);

    leftClick(f, "All");  // gray: every layer and raster on
    for (const auto& n : f.Tree().Nodes()) {
        if (n.kind == P::Kind::Root) continue;
        EXPECT_EQ(n.state, P::State::On) << n.key;
    }
    EXPECT_EQ(image(f, "Raster.2"), "RstOn");
    f.xTreeView->expandAll();
    dorn::testing::screenshot(f, "frmPrintLayer_all_on");
    EXPECT_EQ(image(f, "Layer.17"), "E0");  // the ellipse shows its own (blank) icon
    leftClick(f, "All");
    for (const auto& n : f.Tree().Nodes()) {
        if (n.kind != P::Kind::Root) {
            EXPECT_EQ(n.state, P::State::Off) << n.key;
        }
    }

    // The widget shows the tree's pictures.
    const QImage shown = f.xTreeView->nodeItem("Layer.6")->icon(0).pixmap(16, 16).toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
              f.imgList.image("_L01Off1").convertToFormat(QImage::Format_RGB32));
}

TEST_F(PrintLayerTest, PopupCaptionsAndItems) {
    frmPrintLayer f(host);
    f.show();
    // Empty space below the nodes: neither button does anything.
    QWidget* viewport = f.xTreeView->viewport();
    const QPoint below(5, viewport->height() - 3);
    ASSERT_EQ(f.xTreeView->itemAt(below), nullptr);
    const Dump before = dump(f.Tree());
    QTest::mouseClick(viewport, Qt::RightButton, {}, below);
    EXPECT_FALSE(f.mnuLayerFeature->isVisible());
    EXPECT_TRUE(f.xTreeView->selectedKey().isEmpty());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
    EXPECT_EQ(dump(f.Tree()), before);
    // The expander opens the group and switches nothing.
    QTreeWidgetItem* points = f.xTreeView->nodeItem("Feature.点");
    const QRect label = f.xTreeView->visualItemRect(points);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(label.left() - f.xTreeView->indentation() / 2, label.center().y()));
    EXPECT_TRUE(points->isExpanded());
    EXPECT_EQ(dump(f.Tree()), before);

    mouseOn(f, "All", Qt::RightButton);
    EXPECT_EQ(f.xTreeView->selectedKey(), "All");
    EXPECT_FALSE(f.mnuLayerFeature->isVisible());

    mouseOn(f, "Layer.3", Qt::RightButton);
    EXPECT_TRUE(f.mnuLayerFeature->isVisible());
    EXPECT_EQ(f.mnuLayerFeatureShow->text(), "表示(&E)");
    EXPECT_EQ(f.mnuLayerFeatureHide->text(), "非表示(&D)");
    f.mnuLayerFeature->hide();
    f.mnuLayerFeatureHide->trigger();  // already off
    EXPECT_EQ(image(f, "Layer.3"), "_L02Off");
    f.mnuLayerFeatureShow->trigger();
    EXPECT_EQ(image(f, "Layer.3"), "R2");

    mouseOn(f, "Feature.点", Qt::RightButton);  // gray group
    EXPECT_EQ(f.mnuLayerFeatureShow->text(), "全て表示(&E)");
    EXPECT_EQ(f.mnuLayerFeatureHide->text(), "全て非表示(&D)");
    f.mnuLayerFeature->hide();
    f.mnuLayerFeatureHide->trigger();
    EXPECT_EQ(image(f, "Feature.点"), "lampOff");
    EXPECT_EQ(image(f, "Layer.5"), "_L01Off0");

    mouseOn(f, "Feature.メッシュ", Qt::RightButton);  // gray again
    f.mnuLayerFeature->hide();
    f.mnuLayerFeatureShow->trigger();
    EXPECT_EQ(image(f, "Feature.メッシュ"), "lampOn");
    EXPECT_EQ(image(f, "Layer.15"), "M1");

    // A hidden point layer of style 10 counts as off and the show item switches it on.
    mouseOn(f, "Layer.11", Qt::RightButton);
    f.mnuLayerFeature->hide();
    f.mnuLayerFeatureShow->trigger();
    EXPECT_EQ(image(f, "Layer.11"), "P10");
}

TEST_F(PrintLayerTest, ApplyWritesByIndexAndRedrawsInOrder) {
    frmPrintLayer f(host);
    f.show();
    // Of two layers and two rasters of one name, each is switched and written apart; the
    // layer named like the raster group leaves the rasters alone.
    leftClick(f, "Layer.18");
    leftClick(f, "Raster.2");
    leftClick(f, "Layer.20");
    ui::driver::click(*f.cmdApply);
    std::vector<char> expected = host.draws;
    EXPECT_EQ(host.draws[18], 0);
    EXPECT_EQ(host.draws[19], 0);
    EXPECT_EQ(host.draws[20], 0);
    EXPECT_EQ(host.rasterDraws, (std::vector<char>{0, 1, 1, 1}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"ClearRect", "RedrawMap", "RedrawObject(True)", "SetDirty"}));
    // Every other layer keeps the layout's flag.
    for (std::size_t i = 1; i < std::size(kRows); ++i) {
        if (i != 18 && i != 20 && kRows[i - 1].code[0]) {
            EXPECT_EQ(host.draws[i] != 0, kRows[i - 1].draw) << i;
        }
    }

    // Unchanged, an apply rewrites the same flags and still redraws and marks.
    host.calls.clear();
    ui::driver::click(*f.cmdApply);
    EXPECT_EQ(host.draws, expected);
    EXPECT_EQ(host.calls.size(), 4u);
    EXPECT_TRUE(f.isVisible());
    ui::driver::click(*f.cmdCancel);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(host.draws, expected);
}

TEST_F(PrintLayerTest, OpeningTwiceBuildsTheSameTreeWithOneIconPerLayer) {
    frmPrintLayer first(host);
    const Dump once = dump(first.Tree());
    const int listed = static_cast<int>(std::size(kRows)) - 1;
    const int statics = static_cast<int>(P::StaticImages().size());
    EXPECT_EQ(first.imgList.count(), statics + listed);
    first.SetNodeList();
    EXPECT_EQ(dump(first.Tree()), once);
    EXPECT_EQ(first.imgList.count(), statics + listed);
    EXPECT_EQ(first.xTreeView->keys().size(), static_cast<int>(once.size()));
    frmPrintLayer second(host);
    EXPECT_EQ(dump(second.Tree()), once);
}

// The 16-pixel layer icons against reviewed pictures under tests/data. DORN_WRITE_GOLDENS
// set writes them afresh instead.
TEST_F(PrintLayerTest, LayerIconsMatchTheGoldenPictures) {
    const auto icons = P::BuildLayerIcons(host);
    ASSERT_EQ(icons.size(), std::size(kRows) - 1);
    const QString dir = QString(DORN_TEST_DATA) + "/printsettings/icons/";
    std::vector<std::pair<std::string, QImage>> pictures;
    for (const auto& icon : icons) pictures.emplace_back(icon.key, icon.image);
    for (const char* key : {"lampOn", "lampOff", "lampGray", "root", "RstOn", "RstOff", P::kPlaceholderOff})
        pictures.emplace_back(key, modLegendIcons::StockPicture(key).isNull()
                                       ? P::StaticImages().back().image
                                       : modLegendIcons::StockPicture(key));
    for (const auto& [key, image] : pictures) {
        ASSERT_EQ(image.size(), QSize(16, 16)) << key;
        const QString path = dir + QString::fromStdString(key) + ".png";
        if (qEnvironmentVariableIsSet("DORN_WRITE_GOLDENS")) {
            QDir().mkpath(dir);
            ASSERT_TRUE(image.save(path)) << key;
            continue;
        }
        QImage golden(path);
        ASSERT_FALSE(golden.isNull()) << path.toStdString();
        EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), golden.convertToFormat(QImage::Format_RGB32)) << key;
    }
}

TEST_F(PrintLayerTest, IconsCarryTheirMarksAndPlaceholders) {
    const auto icons = P::BuildLayerIcons(host);
    auto find = [&](const std::string& key) {
        for (const auto& i : icons)
            if (i.key == key) return i.image;
        return QImage();
    };
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // The S mark of a classified layer: its top bar (1,1)-(3,1).
    EXPECT_EQ(find("P99").pixel(2, 1), black);
    EXPECT_NE(find("P0").pixel(2, 1), black);
    // The bitmap symbol shows under the marks; the unreadable one gets the placeholder.
    const QImage sym(QString(DORN_TEST_DATA) + "/printsettings/sym.bmp");
    EXPECT_EQ(find("P99").pixel(14, 14), sym.pixel(14, 14));
    EXPECT_EQ(find("B0").convertToFormat(QImage::Format_RGB32),
              P::PlaceholderIcon().convertToFormat(QImage::Format_RGB32));
    // Mesh grid lines in the outline colour with FillMode 0 only.
    EXPECT_EQ(find("M0").pixel(7, 4), qRgb(0xA0, 0, 0));
    EXPECT_NE(find("M1").pixel(7, 4), qRgb(0xA0, 0, 0));
    // An ellipse layer and an unknown point style: nothing but the marks.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(find("E0").pixel(x, y), white);
    EXPECT_EQ(find("X1").pixel(12, 12), white);
    // Polygons are outlined in black, not in the layer's outline colour.
    EXPECT_EQ(find("D1").pixel(9, 3), black);
}
