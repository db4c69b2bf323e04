/*
 * Drives the layer panel's sub-layer command through right presses on tree nodes and menu
 * triggers, while a host records the layer and class each opening asks for.
 */
#include <QAction>

#include "app/layers/tree/frmLayer.h"
#include "common/ui/treeview.h"
#include "tests/app/layers/bridge_fixture.h"
#include "tests/support/quiet_panel_host.h"

using namespace dorn;
using namespace dorn::testing;

namespace {

struct EditorHost : QuietPanelHost {
    std::vector<std::pair<std::int32_t, std::int32_t>> opened;
    void OpenSubLayerEditor(std::int32_t layerIndex, std::int32_t classNumber) override {
        opened.emplace_back(layerIndex, classNumber);
    }
};

class PanelCommand : public BridgeFixture {};

TEST_F(PanelCommand, TheSubLayerCommandOpensOnALayerOrAClass) {
    addFeature("A", 1, 1, LTypePolygon, {0, 1, 1}, {0, 0, 1});
    addFeature("B", 1, 1, LTypePolygon, {0, 1, 1}, {0, 0, 1});
    const auto a = addLayer("A", LTypePolygon);
    entry(a).Name = "区域.用途";
    entry(a).HasAttrTable = true;
    entry(a).IsSubLayer = true;
    const auto b = addLayer("B", LTypePolygon);
    entry(b).Name = "区域.無属性";
    db().Execute("INSERT INTO [T_サブレイヤ] VALUES ('A', '種別', 0)");
    // The tree node ending in .3 exists only if class 3 is stored.
    for (int k = 1; k <= 3; ++k)
        db().Execute("INSERT INTO [T_サブレイヤ設定] ([Code], [Index], [Name], [Style]) VALUES ('A', ?, 'c', 0)", {k});
    EditorHost host;
    host.setMap(&map);
    frmLayer panel(host);
    panel.SetNodeList();
    panel.show();
    // An item inside a collapsed branch has no visible rectangle, so the tree is opened before a
    // press is aimed at an item's centre.
    panel.xTreeView->expandAll();
    auto rightPress = [&](const char* key) {
        return panel.xTreeView_RightPress(
            panel.xTreeView->visualItemRect(panel.xTreeView->nodeItem(key)).center(), false);
    };
    ASSERT_TRUE(rightPress("Feature.区域.用途.3"));
    ASSERT_TRUE(panel.menuItems[8]->isEnabled());
    panel.menuItems[8]->trigger();
    ASSERT_TRUE(rightPress("Feature.区域.用途"));
    panel.menuItems[8]->trigger();
    // A layer without an attribute table: the command stays off and does nothing.
    ASSERT_TRUE(rightPress("Feature.区域.無属性"));
    EXPECT_FALSE(panel.menuItems[8]->isEnabled());
    // Triggering a disabled action does nothing in Qt, so the handler is called directly to show
    // that it checks for itself.
    panel.mnuLayerSubLayer_Click();
    // Class 0 stands for the layer itself. Two entries also prove that the third press opened
    // nothing.
    EXPECT_EQ(host.opened, (std::vector<std::pair<std::int32_t, std::int32_t>>{{a, 3}, {a, 0}}));
}

}  // namespace
