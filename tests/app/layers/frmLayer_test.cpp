/*
 * Runs a real frmLayer panel against the fixture's map and project database, with a RecordingHost
 * taking the main window's part. The tests add layers, edit their legend entries and call
 * SetNodeList, which builds the tree, the legend list and the picture lists from that state.
 * Clicks and menu commands then go the other way, and their effect is read back from the entries'
 * Draw flags, the map layer's display value, the modified flag and the host's records. The layout
 * test at the end needs no panel and checks size arithmetic alone.
 */
#include <QCloseEvent>
#include <QListWidget>
#include <QTreeWidgetItem>

#include "app/layers/tree/frmLayer.h"
#include "common/ui/formdriver.h"
#include "common/ui/tabcontrol.h"
#include "common/ui/treeview.h"
#include "app/startup/project_events.h"
#include "tests/app/layers/bridge_fixture.h"

using namespace dorn;
using namespace dorn::testing;

namespace {

// The panel works through host, so host is declared first and TearDown drops the panel before the
// base fixture is taken down.
class LayerPanel : public BridgeFixture {
protected:
    RecordingHost host;
    std::unique_ptr<frmLayer> panel;
    void SetUp() override {
        BridgeFixture::SetUp();
        // The host needs its map control before the panel is built on it.
        host.control = &map;
        G::ProjName = "計画";
        G::RasterSettings.reset();
        host.main.setGeometry(1000 / 15, 500 / 15, 600, 400);
        panel = std::make_unique<frmLayer>(host);
    }
    void TearDown() override {
        panel.reset();
        BridgeFixture::TearDown();
    }
};

TEST_F(LayerPanel, ShowsTheTreeWithPicturesAndTheLegend) {
    addFeature("A", 1, 1, LTypeLine, {0, 1}, {0, 1});
    const auto a = addLayer("A", LTypeLine);
    // The dot splits the name into tree levels: 道路 becomes a group node and 国道 the layer's node
    // under it.
    entry(a).Name = "道路.国道";
    entry(a).HasAttrTable = true;
    entry(a).IsSubLayer = true;
    db().Execute("INSERT INTO [T_サブレイヤ] VALUES ('A', '種別', 0)");
    // Index 1 of this class row becomes the last part of the key "Feature.道路.国道.1".
    db().Execute("INSERT INTO [T_サブレイヤ設定] ([Code], [Index], [Name], [Style]) VALUES ('A', 1, '一般', 0)");
    panel->SetNodeList();
    EXPECT_EQ(panel->xTreeView->keys(),
              (QStringList{"Root", "All", "Feature.道路", "Feature.道路.国道", "Feature.道路.国道.1"}));
    EXPECT_FALSE(panel->xTreeView->nodeItem("Feature.道路.国道")->icon(0).isNull());
    EXPECT_TRUE(panel->xTreeView->isNodeExpanded("All"));
    // One heading row from T_サブレイヤ and one row for the class.
    ASSERT_EQ(panel->lstEx->count(), 2);
    EXPECT_EQ(panel->lstEx->item(0)->text(), "[種別]");
    EXPECT_EQ(panel->lstEx->item(1)->text(), "一般");
    EXPECT_FALSE(panel->lstEx->item(1)->icon().isNull());
    // 33 stock pictures, the layer's, its catch-all and its class.
    EXPECT_EQ(panel->imgList.count(), 36);
    // A rebuild must replace the layer pictures, not add them again: still 36, and a single large
    // picture for the one class.
    panel->SetNodeList();
    EXPECT_EQ(panel->imgList.count(), 36);
    EXPECT_EQ(panel->imgList32.count(), 1);
}

TEST_F(LayerPanel, ClicksSwitchNodesAndTheMap) {
    addFeature("A", 1, 1, LTypeLine, {0, 1}, {0, 1});
    addFeature("B", 1, 1, LTypeLine, {0, 1}, {0, 1});
    const auto a = addLayer("A", LTypeLine);
    entry(a).Name = "道路.国道";
    const auto b = addLayer("B", LTypeLine);
    // Both names share the group 道路, so one click on that node has to switch both layers.
    entry(b).Name = "道路.県道";
    panel->SetNodeList();
    panel->show();
    // The leaf must be visible before it can be clicked.
    panel->xTreeView->setNodeExpanded("Feature.道路", true);
    // What is shown is saved with the project: switching it is a change to save.
    dorn::SetModified(false);
    ASSERT_TRUE(ui::driver::clickNode(*panel->xTreeView, "Feature.道路"));  // a node with children
    EXPECT_FALSE(entry(a).Draw);
    EXPECT_FALSE(entry(b).Draw);
    EXPECT_EQ(layer("A")->display, 0);
    EXPECT_TRUE(modGlobal::IsModified);
    // A click on a leaf only updates the add-figure button; a double click switches it.
    dorn::SetModified(false);
    ASSERT_TRUE(ui::driver::clickNode(*panel->xTreeView, "Feature.道路.国道"));
    EXPECT_FALSE(entry(a).Draw);
    EXPECT_EQ(host.buttonPicture, "add2");
    EXPECT_FALSE(modGlobal::IsModified);
    panel->xTreeView_DblClick();
    EXPECT_TRUE(entry(a).Draw);
    EXPECT_TRUE(modGlobal::IsModified);
    // 国道 is shown again while 県道 is still hidden, so the group gets the grey lamp of a mixed
    // state.
    EXPECT_EQ(panel->tree().Find("Feature.道路")->picture, "lampGray");
    // The expanded group and the selection survive a rebuild.
    panel->SetNodeList();
    EXPECT_TRUE(panel->xTreeView->isNodeExpanded("Feature.道路"));
    EXPECT_EQ(panel->xTreeView->selectedKey(), "Feature.道路.国道");
}

TEST_F(LayerPanel, ContextMenuOpensForFeatureNodesOnly) {
    const auto a = addLayer("A", LTypeLine);
    entry(a).Name = "道路.国道";
    panel->SetNodeList();
    panel->show();
    // An item under a collapsed parent has no valid rectangle, so pointOf needs the whole tree
    // open.
    panel->xTreeView->expandAll();
    auto pointOf = [&](const char* key) {
        return panel->xTreeView->visualItemRect(panel->xTreeView->nodeItem(key)).center();
    };
    // A right press on Root opens no menu but still moves the selection there.
    EXPECT_FALSE(panel->xTreeView_RightPress(pointOf("Root"), false));
    EXPECT_EQ(panel->xTreeView->selectedKey(), "Root");
    EXPECT_FALSE(panel->xTreeView_RightPress(QPoint(5, 2000), false));  // empty space
    ASSERT_TRUE(panel->xTreeView_RightPress(pointOf("Feature.道路"), false));
    EXPECT_EQ(panel->menuItems[1]->text(), "全て表示(&E)");
    EXPECT_EQ(panel->menuItems[12]->text(), "階層グループ削除(&D)");
    EXPECT_TRUE(panel->menuItems[2]->isEnabled());
    // Hide through the menu on the shown group.
    panel->menuItems[2]->trigger();
    EXPECT_FALSE(entry(a).Draw);
    // The command sets a state and does not toggle it, so a second run leaves the layer hidden.
    panel->menuItems[2]->trigger();  // hidden already: nothing
    EXPECT_FALSE(entry(a).Draw);
    panel->menuItems[1]->trigger();
    EXPECT_TRUE(entry(a).Draw);
}

TEST_F(LayerPanel, CloseBoxHidesAndFirstPlacement) {
    panel->show();
    // 120 twips in from the main window's left, 700 below its 800-twip band.
    EXPECT_EQ(panel->x(), host.main.x() + 8);
    EXPECT_EQ(panel->y(), host.main.y() + 100);
    panel->close();  // the close box: hidden, the host told
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(host.hidden, 1);
    panel->show();
    EXPECT_TRUE(panel->isVisible());
    // Unload hides the panel without telling the host, so the count stays at the 1 from the close
    // box.
    panel->Unload();  // the program's end
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(host.hidden, 1);
}

TEST(LayerPanelLayout, SizesClampAtZero) {
    // The margins add up: 3960 - 120 = 3840 and 8550 - 360 = 8190 for the tab, then 60 and 390
    // less for the tree, and 70 less again for the column.
    const auto l = ArrangePanelControls(3960, 8550);
    EXPECT_EQ(l.tabWidth, 3840);
    EXPECT_EQ(l.tabHeight, 8190);
    EXPECT_EQ(l.treeWidth, 3780);
    EXPECT_EQ(l.treeHeight, 7800);
    EXPECT_EQ(l.columnWidth, 3710);
    // 100 - 120 would be negative, so the result stops at 0.
    const auto tiny = ArrangePanelControls(100, 100);
    EXPECT_EQ(tiny.tabWidth, 0);
    EXPECT_EQ(tiny.treeHeight, 0);
}

}  // namespace
