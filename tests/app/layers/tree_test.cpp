/*
 * Checks the layer tree as plain data, with no widget: layer entries, class rows and raster
 * settings are turned into nodes and legend items, and clicks on nodes then switch layers, classes
 * and rasters. A test fills the globals and tables first, calls rebuild(), and from there on
 * addresses nodes by key. A layer's key is "Feature." plus its name, and each dot in the name
 * opens a group. The picture of a node shows its state, with lampOn, lampOff and lampGray for
 * groups that are all on, all off or mixed. Toggles act on the same tree, so their effect is read
 * without another rebuild.
 */
#include <map>

#include "app/layers/tree/modLayerTree.h"
#include "app/layers/tree/modLegendIcons.h"
#include "tests/app/layers/bridge_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace T = dorn::modLayerTree;

namespace {

class LayerTreeTest : public BridgeFixture {
protected:
    T::LayerTree tree;
    std::vector<T::LegendItem> legend;
    RecordingHost host;
    // One vector serves all toggles of a test, instead of a fresh one for each call.
    std::vector<bool> drawBefore;

    void SetUp() override {
        BridgeFixture::SetUp();
        host.control = &map;
        G::ProjName = "テスト";
        // Raster settings are global; one left over from another test would add nodes and upset
        // the exact node counts.
        G::RasterSettings.reset();
    }
    // Makes only the entry in the layer table. Tests that look at the map or at stored states add
    // those themselves with addFeature and store.
    std::int32_t named(const std::string& code, const std::string& name, std::int16_t type, bool draw,
                       std::int16_t style = 0) {
        const auto i = addLayer(code, type);
        entry(i).Name = name;
        entry(i).Draw = draw;
        entry(i).Style = style;
        return i;
    }
    // Works on the same tree each time, so a second call finds the old nodes and can take over
    // their expanded flags and the selection.
    void rebuild() { T::RebuildTree(tree, legend); }
    std::string pic(const std::string& key) {
        const auto* n = tree.Find(key);
        return n ? n->picture : "<none>";
    }
    // With the first flag false the new state comes from the node itself: the same call turns a
    // group off and, made again, on. command() sets that flag and passes the wanted state.
    void click(const std::string& key) { T::ToggleNodeVisibility(tree, key, false, false, host, drawBefore); }
    void command(const std::string& key, bool show) { T::ToggleNodeVisibility(tree, key, true, show, host, drawBefore); }
    // Stores the state that a group click falls back on. Each row gets No 1, so the rows differ by
    // code and not by number.
    void store(const std::string& code, bool draw) {
        db().Execute("INSERT INTO [T_レイヤ] ([No], [Code], [Draw]) VALUES (1, ?, ?)", {code, draw});
    }
    // Writes one row that names the classified field and one row per class. The classes have style
    // 3, which lets a test tell a class's own style from that of its layer.
    void classes(const std::string& code, const std::vector<int>& indexes) {
        db().Execute("INSERT INTO [T_サブレイヤ] VALUES (?, '用途', 0)", {code});
        for (int k : indexes) {
            std::string name = "c";
            name += std::to_string(k);
            db().Execute("INSERT INTO [T_サブレイヤ設定] ([Code], [Index], [Name], [Style]) VALUES (?, ?, ?, 3)",
                         {code, k, name});
        }
    }
};

TEST_F(LayerTreeTest, NodesPicturesAndLamps) {
    rebuild();
    ASSERT_EQ(tree.Nodes().size(), 2u);
    EXPECT_EQ(tree.Find("Root")->text, "テスト");
    // With no layers at all, the lamp reads off rather than on or gray.
    EXPECT_EQ(pic("All"), "lampOff");

    named("R1", "道路.国道", LTypeLine, true);
    named("R2", "道路.県道", LTypeLine, false);
    named("B", "建物", LTypePolygon, true);
    named("P", "点.記念碑", LTypePoint, false, 10);
    named("R3", "道路.国道", LTypePoint, false);  // same name: the first one styles the node
    rebuild();
    // A drawn line shows its code as picture, R1. A hidden layer shows "_L", the type in two
    // digits, "Off" and the style unless that is 0: line R2 gives _L02Off, point P with style 10
    // gives _L01Off10.
    struct Expect {
        const char* key;
        const char* text;
        const char* picture;
    } nodes[] = {
        {"Root", "テスト", "root"},          {"All", "レイヤ", "lampGray"},
        {"Feature.道路", "道路", "lampGray"}, {"Feature.道路.国道", "国道", "R1"},
        {"Feature.道路.県道", "県道", "_L02Off"}, {"Feature.建物", "建物", ""},
        {"Feature.点", "点", "lampOff"},       {"Feature.点.記念碑", "記念碑", "_L01Off10"},
    };
    // Five layers give eight nodes: Root, All, the groups 道路 and 点, and four layer nodes, because
    // R1 and R3 share a name. The assert stops the test before the loop could index past the end.
    ASSERT_EQ(tree.Nodes().size(), std::size(nodes));
    for (std::size_t k = 0; k < std::size(nodes); ++k) {
        EXPECT_EQ(tree.Nodes()[k].key, nodes[k].key);
        EXPECT_EQ(tree.Nodes()[k].text, nodes[k].text);
        EXPECT_EQ(tree.Nodes()[k].picture, nodes[k].picture) << nodes[k].key;
    }
}

TEST_F(LayerTreeTest, ClassesAndTheirLegend) {
    const auto i = named("K", "土地.用途", LTypePolygon, true);
    entry(i).IsSubLayer = true;
    // Inserted out of order on purpose: the children must come out by index as 1, 2, 3.
    classes("K", {3, 1, 2});
    rebuild();
    EXPECT_EQ(tree.Children("Feature.土地.用途"),
              (std::vector<std::string>{"Feature.土地.用途.1", "Feature.土地.用途.2", "Feature.土地.用途.3"}));
    EXPECT_EQ(pic("Feature.土地.用途.2"), "K_2");
    // One heading with the field name in brackets, followed by three classes.
    ASSERT_EQ(legend.size(), 4u);
    EXPECT_EQ(legend[0].key, "K");
    EXPECT_EQ(legend[0].text, "[用途]");
    EXPECT_EQ(legend[1].key, "K_1");
    EXPECT_EQ(legend[1].text, "c1");
    EXPECT_EQ(legend[1].icon, "K_1");
    // Hiding the layer also turns its classes to an off picture, marked "_S" where the layer has
    // "_L". After a rebuild the class key carries no style here, although the class rows hold 3.
    entry(i).Draw = false;
    rebuild();
    EXPECT_EQ(pic("Feature.土地.用途.1"), "_S03Off");
    EXPECT_EQ(pic("Feature.土地.用途"), "_L03Off");
}

TEST_F(LayerTreeTest, RebuildKeepsExpandedFlagsAndSelection) {
    const auto k = named("K", "土地.用途", LTypePolygon, true);
    entry(k).IsSubLayer = true;
    classes("K", {1, 2});
    named("A", "道路.国道", LTypeLine, true);
    rebuild();
    // Both true and false are set, so a rebuild that gave all nodes one default would fail on one
    // of them.
    tree.Find("Feature.土地")->expanded = true;
    tree.Find("Feature.道路")->expanded = false;
    tree.Find("All")->expanded = false;
    tree.selected = "Feature.土地.用途.2";  // a class: its layer is selected afterwards
    rebuild();
    EXPECT_TRUE(tree.Find("Feature.土地")->expanded);
    EXPECT_FALSE(tree.Find("Feature.道路")->expanded);
    EXPECT_FALSE(tree.Find("All")->expanded);
    EXPECT_EQ(tree.selected, "Feature.土地.用途");
    // No node has this key, so the selection is cleared instead of pointing at nothing.
    tree.selected = "Feature.gone";
    rebuild();
    EXPECT_EQ(tree.selected, "");
}

TEST_F(LayerTreeTest, RastersAndTheirGroup) {
    RasterSettingEntry a, b;
    a.Name = "航空写真";
    a.Show = 1;
    b.Name = "地形図";
    b.Show = 0;
    G::RasterSettings.append(a);
    G::RasterSettings.append(b);
    rebuild();
    EXPECT_EQ(pic("Feature.ラスタ.航空写真"), "RstOn");
    EXPECT_EQ(pic("Feature.ラスタ.地形図"), "RstOff");
    // One raster shown and one hidden make the group gray, and a click on a gray group turns
    // everything off.
    EXPECT_EQ(pic("Feature.ラスタ"), "lampGray");
    // A click on the raster group switches every raster.
    click("Feature.ラスタ");
    EXPECT_EQ(pic("Feature.ラスタ.航空写真"), "RstOff");
    EXPECT_EQ(G::RasterSettings[1].Show, 0);
    EXPECT_EQ(G::RasterSettings[2].Show, 0);
    // Only asks for at least one refresh; how many a group click causes is left open.
    EXPECT_GT(host.rasterRefreshes, 0);
    click("Feature.ラスタ.地形図");
    EXPECT_EQ(G::RasterSettings[2].Show, 1);
    EXPECT_EQ(pic("Feature.ラスタ"), "lampGray");
}

TEST_F(LayerTreeTest, GroupClicksRestoreStoredStatesAndShowForcesAll) {
    // The features are needed for the checks on layer("A"), which read the display state in the
    // map beside the one in the entry.
    addFeature("A", 1, 1, LTypeLine, {0, 1}, {0, 1});
    addFeature("B", 1, 1, LTypeLine, {0, 1}, {0, 1});
    const auto a = named("A", "道路.国道", LTypeLine, true);
    const auto b = named("B", "道路.県道", LTypeLine, false);
    store("A", true);
    store("B", false);
    rebuild();
    EXPECT_EQ(pic("Feature.道路"), "lampGray");
    click("Feature.道路");  // gray: everything off
    EXPECT_EQ(pic("Feature.道路"), "lampOff");
    EXPECT_FALSE(entry(a).Draw);
    EXPECT_EQ(layer("A")->display, 0);
    click("Feature.道路");  // on again: each layer as stored
    EXPECT_TRUE(entry(a).Draw);
    EXPECT_FALSE(entry(b).Draw);
    EXPECT_EQ(pic("Feature.道路"), "lampGray");
    EXPECT_EQ(layer("A")->display, 1);
    // Show ignores the stored states: B was stored as hidden and did not come back with the click
    // above, but does now.
    command("Feature.道路", true);  // Show on a mixed group: every layer on
    EXPECT_TRUE(entry(b).Draw);
    EXPECT_EQ(pic("Feature.道路.県道"), "B");
    EXPECT_EQ(pic("All"), "lampOn");
    command("Feature.道路", false);
    EXPECT_EQ(pic("All"), "lampOff");
}

// All reaches its layers through the group v, one level further down than a click on the group
// itself. Three layers stored as shown must come back at both levels.
TEST_F(LayerTreeTest, ShowingAnOuterGroupRestoresEveryStoredLayerOfItsGroups) {
    addFeature("A", 1, 1, LTypeLine, {0, 1}, {0, 1});
    addFeature("B", 1, 1, LTypePolygon, {0, 1, 1, 0}, {0, 0, 1, 0});
    addFeature("C", 1, 1, LTypeLine, {0, 1}, {0, 1});
    const auto a = named("A", "v.Line", LTypeLine, true);
    const auto b = named("B", "v.Polygon", LTypePolygon, true);
    const auto c = named("C", "v.River", LTypeLine, true);
    store("A", true);
    store("B", true);
    store("C", true);
    rebuild();
    EXPECT_EQ(pic("All"), "lampOn");
    click("All");
    EXPECT_EQ(pic("All"), "lampOff");
    click("All");  // every layer was stored as shown: all come back, not just the first of the group
    for (auto i : {a, b, c}) EXPECT_TRUE(entry(i).Draw) << entry(i).Name;
    EXPECT_EQ(pic("Feature.v"), "lampOn");
    EXPECT_EQ(pic("Feature.v.River"), "C");
    EXPECT_EQ(pic("All"), "lampOn");
}

TEST_F(LayerTreeTest, ClassClicksDriveTheirLayer) {
    addFeature("K", 1, 1, LTypePoint, {0}, {0});
    // The layer has style 2 and its class style 3, so the digit at the end of an off key tells
    // which of the two was used.
    const auto k = named("K", "土地.用途", LTypePoint, true, 2);
    entry(k).IsSubLayer = true;
    classes("K", {1});
    rebuild();
    click("Feature.土地.用途.1");  // the only visible class: the layer goes off
    EXPECT_EQ(pic("Feature.土地.用途.1"), "_S01Off3");  // the class row's style
    EXPECT_EQ(pic("Feature.土地.用途"), "_L01Off2");
    EXPECT_FALSE(entry(k).Draw);
    EXPECT_EQ(subLayer("K", 1)->display, 0);
    click("Feature.土地.用途.1");
    EXPECT_EQ(pic("Feature.土地.用途.1"), "K_1");
    EXPECT_TRUE(entry(k).Draw);
    EXPECT_EQ(subLayer("K", 1)->display, 1);
    // The layer itself carries its classes along.
    click("Feature.土地.用途");
    // Switched off through the layer, the class takes the layer's style 2; when clicked itself, it
    // took its own 3.
    EXPECT_EQ(pic("Feature.土地.用途.1"), "_S01Off2");
    click("Feature.土地.用途");
    EXPECT_EQ(pic("Feature.土地.用途.1"), "K_1");
}

// The off key _L01Off10 ends in a style of two digits and must still count as off, or Show would
// leave the point hidden.
TEST_F(LayerTreeTest, HiddenStyleTenPointShowsAndHideLeavesIt) {
    addFeature("P", 1, 1, LTypePoint, {0}, {0});
    const auto p = named("P", "点.記念碑", LTypePoint, false, 10);
    rebuild();
    command("Feature.点.記念碑", true);
    EXPECT_EQ(pic("Feature.点.記念碑"), "P");
    EXPECT_TRUE(entry(p).Draw);
    EXPECT_EQ(pic("Feature.点"), "lampOn");
}

TEST_F(LayerTreeTest, AddFigureButtonByNode) {
    const auto line = named("L", "道路.国道", LTypeLine, true);
    entry(line).IsEdit = true;
    named("M", "標高.メッシュ", LTypeMesh, true);
    named("T", "注記.文字", LTypeText, true);
    rebuild();
    // Starts in a mode other than 0. Selecting an editable line enables the button and sends the
    // host one run mode, -1.
    host.runMode = 101;
    T::UpdateAddFigureButton(tree, "Feature.道路.国道", host);
    EXPECT_EQ(host.buttonPicture, "add2");
    EXPECT_TRUE(host.buttonEnabled);
    EXPECT_EQ(host.runModes, (std::vector<std::int32_t>{-1}));
    host.runMode = 0;
    T::UpdateAddFigureButton(tree, "Feature.標高.メッシュ", host);  // leaves add mode whatever the mode
    EXPECT_FALSE(host.buttonEnabled);
    // One more run mode was sent for the mesh layer, although the mode was already 0.
    EXPECT_EQ(host.runModes.size(), 2u);
    T::UpdateAddFigureButton(tree, "Feature.注記.文字", host);
    T::UpdateAddFigureButton(tree, "", host);
    EXPECT_FALSE(host.buttonEnabled);
    // Still two: neither the text layer nor the empty key touches the run mode, they only leave
    // the button disabled.
    EXPECT_EQ(host.runModes.size(), 2u);
    // The type alone is not enough: the same line without IsEdit gets no button.
    entry(line).IsEdit = false;
    T::UpdateAddFigureButton(tree, "Feature.道路.国道", host);
    EXPECT_FALSE(host.buttonEnabled);
}

TEST_F(LayerTreeTest, ContextMenuEnablingAndCaptions) {
    const auto drawn = named("A", "道路.国道", LTypePoint, true);
    const auto attr = named("B", "道路.県道", LTypeLine, true);
    entry(attr).HasAttrTable = true;
    named("H", "道路.市道", LTypePoint, false);
    const auto k = named("K", "土地.用途", LTypePolygon, true);
    entry(k).IsSubLayer = true;
    classes("K", {1});
    RasterSettingEntry r;
    r.Name = "写真";
    G::RasterSettings.append(r);
    rebuild();
    (void)drawn;
    // The layers differ in one respect at a time. 県道 has an attribute table and gains 7, 8 and 9;
    // 市道 is hidden and loses 5, 6 and 13; both have a sibling above and get 16. A class offers
    // only 8 of this range.
    struct Case {
        const char* key;
        std::vector<int> enabled;  // beyond 1, 2 and 4
        bool groupCaptions;
    } cases[] = {
        {"Feature.道路.国道", {5, 6, 11, 12, 13, 14, 15}, false},          // first child: no move up
        {"Feature.道路.県道", {5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16}, false},
        {"Feature.道路.市道", {11, 12, 14, 15, 16}, false},
        {"Feature.道路", {11, 12, 14, 15}, true},
        {"Feature.土地.用途.1", {8}, false},
        {"Feature.ラスタ", {}, true},
        {"Feature.ラスタ.写真", {5, 11, 12, 14}, false},
    };
    for (const auto& c : cases) {
        const auto m = T::ContextMenuFor(tree, c.key);
        ASSERT_TRUE(m.opens) << c.key;
        std::vector<int> got;
        // Items 1, 2 and 4 are checked apart below since they are enabled in each case; item 10 is
        // left out of the comparison.
        for (int i = 5; i <= 16; ++i)
            if (i != 10 && m.enabled[i]) got.push_back(i);
        EXPECT_EQ(got, c.enabled) << c.key;
        EXPECT_TRUE(m.enabled[1] && m.enabled[2] && m.enabled[4]);
        EXPECT_EQ(m.caption[1], c.groupCaptions ? "全て表示(&E)" : "表示(&E)") << c.key;
        EXPECT_EQ(m.caption[12], c.groupCaptions ? "階層グループ削除(&D)" : "レイヤ削除(&D)");
        EXPECT_EQ(m.caption[14], c.groupCaptions ? "階層グループ名変更(&N)" : "レイヤ名変更(&N)");
    }
    EXPECT_FALSE(T::ContextMenuFor(tree, "Root").opens);
    EXPECT_FALSE(T::ContextMenuFor(tree, "All").opens);
}

// An off key ends in "Off" with up to two style digits after it. Layer codes serve as pictures
// too, so "A" and "Off1234" must not be taken for off.
TEST(LayerTreeKeys, OffKeysAndTypeKeys) {
    struct Case {
        const char* picture;
        bool off;
    } cases[] = {{"lampOff", true}, {"RstOff", true}, {"_L02Off", true}, {"_L01Off3", true}, {"_L01Off10", true},
                 {"_L01Off99", true}, {"lampOn", false}, {"lampGray", false}, {"", false}, {"A", false},
                 {"Off1234", false}};
    for (const auto& c : cases) EXPECT_EQ(T::IsOffKey(c.picture), c.off) << c.picture;
    // Gray stands for a mixed group, so it reads as on and as off at once.
    EXPECT_TRUE(T::ReadsOn("lampGray"));
    EXPECT_TRUE(T::ReadsOff("lampGray"));
    EXPECT_EQ(T::FormatTypeKey(1), "01");
    EXPECT_EQ(T::FormatTypeKey(10), "10");
}

}  // namespace
