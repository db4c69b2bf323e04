// Lifecycle, layer table, sub-layers and the drawing-order index.

#include "mapcontrol/store/map_data_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace dorn::mapcontrol;

namespace {

// Hands out a store on which Init has already run, with the loaded flag set and the tables empty.
std::unique_ptr<CMapDataStore> freshStore() {
    auto s = std::make_unique<CMapDataStore>();
    s->Init();
    return s;
}

TEST(StoreLifecycle, InitLeavesEmptyTablesAndLoadedFlag) {
    CMapDataStore s;
    // Construction alone does not count as loaded; the flag comes from Init.
    EXPECT_FALSE(s.dataLoaded());
    EXPECT_TRUE(s.Init());
    EXPECT_TRUE(s.dataLoaded());
    EXPECT_EQ(s.view().initialised, 1);
    EXPECT_EQ(s.view().Zoom, 10000);
    EXPECT_EQ(s.layerCount(), 0);
    // First, middle and last slot stand in for the whole table.
    for (int slot : {0, 5000, kMaxLayers - 1}) {
        EXPECT_TRUE(s.layer(slot).code.empty());
        EXPECT_EQ(s.layer(slot).color, 0xFFFFFFu);
        EXPECT_EQ(s.layer(slot).index, 0);
    }
    EXPECT_EQ(s.GetIndexCount(), 0);
    for (int pos : {0, 99999}) EXPECT_EQ(s.indexPair(pos), (IndexPair{-1, -1}));
    EXPECT_EQ(s.groupCount(), 0);
    EXPECT_EQ(s.overlayCount(), 0);
    EXPECT_EQ(s.transparentColor, 0xFFFFFFu);
}

// After FreeAll the layer keeps its slot but loses its sub-layers, while groups, their data and
// the overlays are gone. Calls that need a group then fail quietly with false, 0 or -1.
TEST(StoreLifecycle, FreeAllDropsGroupsButKeepsLayerSettings) {
    auto s = freshStore();
    ASSERT_TRUE(s->AllocGroup("A", 1, LTypeLine, "", 1, 0, 0));
    ASSERT_TRUE(s->SetSubLayer("A", "s", 1, 1, 0, 1, 0xFF, 0));
    ASSERT_TRUE(s->AddDatum("A", 1, 10, 0));
    s->AddOverlayObject(LTypeLine, 0, 0, 0);
    s->FreeAll();
    EXPECT_FALSE(s->dataLoaded());
    EXPECT_EQ(s->FindIndexEntry("A", 1), -1);
    // Group A/1 no longer exists, so there is nothing to add the datum to.
    EXPECT_FALSE(s->AddDatum("A", 1, 11, 0));
    EXPECT_EQ(s->GetGroupDataCount("A", 1), 0);
    EXPECT_EQ(s->overlayCount(), 0);
    EXPECT_EQ(s->groupCount(), 0);
    EXPECT_EQ(s->FindLayer("A"), 0);
    EXPECT_EQ(s->layer(0).subLayerCount(), 0);
    // Init again empties the layer table too.
    s->Init();
    EXPECT_EQ(s->FindLayer("A"), -1);
}

// The display index defaults to slot number plus one, which is why L1 gets 1 and L2 gets 2. The
// other values are fixed defaults.
TEST(StoreLayers, MakeLayerDefaults) {
    auto s = freshStore();
    ASSERT_TRUE(s->MakeLayer("L1", LTypeLine));
    const LayerRecord& l = s->layer(0);
    EXPECT_EQ(l.code, "L1");
    EXPECT_EQ(l.index, 1);
    EXPECT_EQ(l.type, LTypeLine);
    EXPECT_EQ(l.color, 0xDCDCDCu);
    EXPECT_EQ(l.color2, 0u);
    EXPECT_EQ(l.lineSize, 1);
    EXPECT_EQ(l.display, 1);
    EXPECT_EQ(l.outlineMode, 1);
    EXPECT_EQ(l.active, 1);
    EXPECT_EQ(l.extraFlag, 1);
    EXPECT_EQ(l.editFlag, 0);
    EXPECT_EQ(l.fillMode, 1);
    EXPECT_EQ(l.subLayerCount(), 0);
    ASSERT_TRUE(s->MakeLayer("L2", LTypePoint));
    EXPECT_EQ(s->layer(1).index, 2);
}

TEST(StoreLayers, MakeLayerRefusals) {
    auto s = freshStore();
    ASSERT_TRUE(s->MakeLayer("A", LTypePolygon));
    // A colour other than the default makes it visible if a refused call were to reset the
    // existing layer.
    s->SetLayerColor("A", 0x123456);
    // The cases are a code already in use with another type, three type numbers that are not
    // accepted, an empty code, and a code of 51 bytes, one over the limit.
    struct Case {
        std::string code;
        int type;
    } cases[] = {{"A", LTypeLine}, {"B", 9}, {"B", 0}, {"B", 11}, {"", LTypeLine}, {std::string(51, 'x'), LTypeLine}};
    for (const auto& c : cases) {
        EXPECT_FALSE(s->MakeLayer(c.code, c.type)) << c.code << " " << c.type;
    }
    // A refusal must leave no trace: still one layer, with its old type and colour.
    EXPECT_EQ(s->layerCount(), 1);
    EXPECT_EQ(s->layer(0).type, LTypePolygon);
    EXPECT_EQ(s->layer(0).color, 0x123456u);
    // Exactly 50 bytes is a valid code; case matters.
    EXPECT_TRUE(s->MakeLayer(std::string(50, 'x'), LTypeLine));
    EXPECT_TRUE(s->MakeLayer("a", LTypeLine));
    // The 50-byte code took slot 1, so "a" lands in slot 2, apart from "A" in slot 0.
    EXPECT_EQ(s->FindLayer("a"), 2);
    EXPECT_EQ(s->FindLayer("A"), 0);
}

TEST(StoreLayers, CodeLimitCountsCodePage932Bytes) {
    auto s = freshStore();
    // 25 kanji are 50 bytes in CP932 (75 in UTF-8); 26 are too many.
    std::string k25, k26;
    for (int i = 0; i < 25; ++i) k25 += "地";
    // One more kanji makes 52 bytes in CP932.
    k26 = k25 + "図";
    EXPECT_TRUE(s->MakeLayer(k25, LTypeLine));
    EXPECT_FALSE(s->MakeLayer(k26, LTypeLine));
    EXPECT_EQ(s->FindLayer(k26), -1);
    // Names are cut at a character boundary, never inside a double-byte character.
    std::string longName;
    for (int i = 0; i < 200; ++i) longName += "名";
    ASSERT_TRUE(s->SetLayerName(k25, longName));
    // 127 characters remain, 381 bytes in UTF-8 but 254 in CP932. One more character would make
    // 256 there, so the cut is measured in CP932 although the stored text is UTF-8.
    EXPECT_EQ(s->layer(0).name.size(), 127u * 3);
}

// With no free slot left, neither a new layer nor a group that needs one can be made.
TEST(StoreLayers, FullTableRefusesNewLayer) {
    auto s = freshStore();
    for (int i = 0; i < kMaxLayers; ++i) {
        std::string code = std::to_string(i);
        code.insert(0, 1, 'L');
        ASSERT_TRUE(s->MakeLayer(code, LTypeLine));
    }
    EXPECT_FALSE(s->MakeLayer("one-more", LTypeLine));
    EXPECT_FALSE(s->AllocGroup("one-more", 1, LTypeLine, "", 1, 0, 0));
    // The failed AllocGroup must not leave a group slot behind, as that group would have no layer.
    EXPECT_EQ(s->groupCount(), 0);
    // The look-up still has to work when no empty slot is left to mark the end of the table.
    EXPECT_EQ(s->FindLayer("L9999"), 9999);
}

TEST(StoreLayers, SettersReportMissingCodes) {
    auto s = freshStore();
    ASSERT_TRUE(s->MakeLayer("A", LTypeLine));
    EXPECT_FALSE(s->SetLayerDisplay("B", 0));
    EXPECT_FALSE(s->SetLayerColor("B", 1));
    EXPECT_FALSE(s->SetLayerColor2("B", 1));
    EXPECT_FALSE(s->SetLayerLineSize("B", 3));
    EXPECT_FALSE(s->SetLayerLineType("B", 3));
    EXPECT_FALSE(s->SetLayerPolygonLine("B", 0, 3));
    EXPECT_FALSE(s->SetLayerOutlineMode("B", 0));
    EXPECT_FALSE(s->SetLayerPolygonMode("B", 0));
    EXPECT_FALSE(s->SetLayerName("B", "x"));
    EXPECT_FALSE(s->SetLayerActive("B", 0));
    EXPECT_FALSE(s->SetLayerEditFlag("B", 1));
    LayerEditInfo info;
    EXPECT_FALSE(s->GetLayerEditInfo("B", info));
    // This setter returns 0 for a missing and for an existing code alike, so its result says
    // nothing about success; the stored index has to be checked instead.
    EXPECT_EQ(s->SetLayerDisplayIndex("B", 7), 0);
    EXPECT_EQ(s->SetLayerDisplayIndex("A", 7), 0);
    EXPECT_EQ(s->layer(0).index, 7);
}

// Display and active turn any non-zero value into 1, as 5 shows for display. The edit flag is
// stricter, and 2 leaves it at 0.
TEST(StoreLayers, FlagSettersNormalise) {
    auto s = freshStore();
    ASSERT_TRUE(s->MakeLayer("A", LTypePolygon));
    s->SetLayerDisplay("A", 5);
    s->SetLayerActive("A", 0);
    s->SetLayerEditFlag("A", 2);  // only 1 turns editing on
    EXPECT_EQ(s->layer(0).display, 1);
    EXPECT_EQ(s->layer(0).active, 0);
    EXPECT_EQ(s->layer(0).editFlag, 0);
    s->SetLayerEditFlag("A", 1);
    EXPECT_EQ(s->layer(0).editFlag, 1);
    // The outline-mode setter (reached by the fill-mode member names too) leaves the fill mode.
    s->SetLayerOutlineMode("A", 0);
    EXPECT_EQ(s->layer(0).outlineMode, 0);
    EXPECT_EQ(s->layer(0).fillMode, 1);
    s->SetLayerOutlineMode("A", 1);
    EXPECT_EQ(s->layer(0).outlineMode, 1);
    EXPECT_EQ(s->layer(0).fillMode, 1);
    s->SetLayerPolygonMode("A", 0);
    EXPECT_EQ(s->layer(0).fillMode, 0);
    // Sets the outline mode and lineType together. The style goes to lineType even though this is
    // a polygon layer, unlike with SetLayerLineType, which picks the field by layer type.
    s->SetLayerPolygonLine("A", 0, 4);
    EXPECT_EQ(s->layer(0).outlineMode, 0);
    EXPECT_EQ(s->layer(0).lineType, 4);
}

TEST(StoreLayers, LineTypeGoesToTheFieldOfTheLayerType) {
    // Each row gives the field expected to receive style 7; the other two must stay 0. Point and
    // polygon layers have a field of their own, and the remaining types listed share lineType.
    struct Case {
        int type;
        int pointType, polygonType, lineType;
    } cases[] = {{LTypePoint, 7, 0, 0},  {LTypePolygon, 0, 7, 0}, {LTypeLine, 0, 0, 7}, {LTypeCircle, 0, 0, 7},
                 {LTypeText, 0, 0, 7},   {LTypeEllipse, 0, 0, 7}, {LTypeMesh, 0, 0, 7}};
    for (const auto& c : cases) {
        auto s = freshStore();
        ASSERT_TRUE(s->MakeLayer("A", c.type));
        ASSERT_TRUE(s->SetLayerLineType("A", 7));
        EXPECT_EQ(s->layer(0).pointType, c.pointType) << c.type;
        EXPECT_EQ(s->layer(0).polygonType, c.polygonType) << c.type;
        EXPECT_EQ(s->layer(0).lineType, c.lineType) << c.type;
        LayerEditInfo info;
        ASSERT_TRUE(s->GetLayerEditInfo("A", info));
        // The edit info has a single style, so it must be read from the same field the setter
        // chose for this type.
        EXPECT_EQ(info.style, 7);
        EXPECT_EQ(info.type, c.type);
    }
}

TEST(StoreSubLayers, CreateUpdateAndColours) {
    auto s = freshStore();
    ASSERT_TRUE(s->MakeLayer("P", LTypePolygon));
    EXPECT_FALSE(s->SetSubLayer("X", "n", 1, 1, 3, 2, 0xFF, 1));
    // The sub-layer is identified by its number, here 4. The first call with that number creates
    // it and later ones update it, so the count stays at 1 to the end of the test.
    ASSERT_TRUE(s->SetSubLayer("P", "first", 4, 1, 3, 2, 0xFF, 1));
    const LayerRecord& l = s->layer(0);
    ASSERT_EQ(l.subLayerCount(), 1);
    EXPECT_EQ(l.subLayerCapacity, 50);
    const SubLayerRecord& sub = l.subLayers[0];
    EXPECT_EQ(sub.subNo, 4);
    EXPECT_EQ(sub.polygonType, 3);  // polygon layer: the style goes to polygonType
    EXPECT_EQ(sub.lineType, 0);
    EXPECT_EQ(sub.layerType, LTypePolygon);
    EXPECT_EQ(sub.fillMode, 1);

    ASSERT_TRUE(s->SetSubLayerColor2("P", 4, 0x00FF00));
    ASSERT_TRUE(s->SetSubLayerImagePos("P", 4, 3) == false);  // not a point layer
    // The Ex form takes line and point styles as separate arguments, so lineType becomes 5 and
    // pointType 7 even on a polygon layer. It can also set the fill mode to 0.
    ASSERT_TRUE(s->SetSubLayerEx("P", "ex", 4, 0, 5, 2, 6, 7, 0xAA, 0, 0));
    EXPECT_EQ(l.subLayers[0].fillMode, 0);
    EXPECT_EQ(l.subLayers[0].lineType, 5);
    EXPECT_EQ(l.subLayers[0].pointType, 7);
    // An update through SetSubLayer puts color2 back to 0 and the fill mode back to 1.
    ASSERT_TRUE(s->SetSubLayerColor2("P", 4, 0x00FF00));
    ASSERT_TRUE(s->SetSubLayer("P", "again", 4, 1, 3, 2, 0xFF, 1));
    EXPECT_EQ(l.subLayers[0].color2, 0u);
    EXPECT_EQ(l.subLayers[0].fillMode, 1);
    EXPECT_EQ(l.subLayers[0].name, "again");
    EXPECT_EQ(l.subLayerCount(), 1);

    // Both parts of the key must exist: here the layer is known but not the sub-layer, and in the
    // next line the layer itself is missing.
    EXPECT_FALSE(s->SetSubLayerColor("P", 99, 1));
    EXPECT_FALSE(s->SetSubLayerColor("Q", 4, 1));
    ASSERT_TRUE(s->SetSubLayerColor("P", 4, 0x42));
    EXPECT_EQ(l.subLayers[0].color, 0x42u);
}

TEST(StoreSubLayers, CapacityGrowsByFifty) {
    auto s = freshStore();
    ASSERT_TRUE(s->MakeLayer("L", LTypeLine));
    // Fifty sub-layers fill the first block, and the 51st forces the growth to 100.
    for (int i = 1; i <= 51; ++i) ASSERT_TRUE(s->SetSubLayer("L", "", i, 1, 0, 1, 0, 0));
    EXPECT_EQ(s->layer(0).subLayerCapacity, 100);
    EXPECT_EQ(s->layer(0).subLayerCount(), 51);
    // findSubLayer returns a position, not a sub-layer number: number 51 was added last and sits
    // at position 50.
    EXPECT_EQ(s->layer(0).findSubLayer(51), 50);
}

// Layer slots: A=0, B=1, C=2; groups in the given order.
TEST(StoreIndex, SortPutsLargerDisplayIndexFirstAndKeepsGroupOrder) {
    auto s = freshStore();
    ASSERT_TRUE(s->AllocGroup("A", 1, LTypeLine, "", 1, 0, 0));
    ASSERT_TRUE(s->AllocGroup("B", 1, LTypeLine, "", 2, 0, 0));
    ASSERT_TRUE(s->AllocGroup("A", 2, LTypeLine, "", 99, 0, 0));  // index not used: A exists
    EXPECT_EQ(s->layer(0).index, 1);
    // B (index 2) is drawn first, then A's groups in their order.
    EXPECT_EQ(s->FindIndexEntry("B", 1), 0);
    EXPECT_EQ(s->FindIndexEntry("A", 1), 1);
    EXPECT_EQ(s->FindIndexEntry("A", 2), 2);

    // A new display index does nothing until SortIndex.
    s->SetLayerDisplayIndex("A", 5);
    EXPECT_EQ(s->FindIndexEntry("B", 1), 0);
    // A now has index 5 against 2 for B, so the order becomes A/1, A/2, B/1.
    EXPECT_TRUE(s->SortIndex());
    EXPECT_EQ(s->FindIndexEntry("A", 1), 0);
    EXPECT_EQ(s->FindIndexEntry("A", 2), 1);
    EXPECT_EQ(s->FindIndexEntry("B", 1), 2);
}

TEST(StoreIndex, RemovingTheMiddleGroupMovesTheLastDown) {
    auto s = freshStore();
    for (int g = 1; g <= 3; ++g) ASSERT_TRUE(s->AllocGroup("A", g, LTypeLine, "", 1, 0, 0));
    // Taken by value before the deletion, to show that the pair itself moves from position 2 to 1
    // unchanged.
    const IndexPair third = s->indexPair(2);
    ASSERT_TRUE(s->DeleteLayerGroup("A", 2));
    EXPECT_EQ(s->GetIndexCount(), 2);
    EXPECT_EQ(s->indexPair(1), third);
    EXPECT_EQ(s->indexPair(2), (IndexPair{-1, -1}));
    EXPECT_EQ(s->FindIndexEntry("A", 3), 1);
    EXPECT_EQ(s->FindIndexEntry("A", 2), -1);
    EXPECT_FALSE(s->DeleteLayerGroup("A", 2));
    // The layer stays, and the freed slot is reused by the next group.
    EXPECT_EQ(s->FindLayer("A"), 0);
    // Groups 1, 2 and 3 took slots 0, 1 and 2, so deleting group 2 frees slot 1.
    EXPECT_EQ(s->group(1).state, kGroupFree);
    ASSERT_TRUE(s->AllocGroup("A", 4, LTypeLine, "", 1, 0, 0));
    EXPECT_EQ(s->group(1).grpNo, 4);
    // Free slots count as well, and reusing one adds none, so the number stays at 3.
    EXPECT_EQ(s->groupCount(), 3);
}

TEST(StoreIndex, DeleteByCodeAndByNumber) {
    auto s = freshStore();
    ASSERT_TRUE(s->AllocGroup("A", 1, LTypeLine, "", 1, 0, 0));
    ASSERT_TRUE(s->AllocGroup("B", 1, LTypeLine, "", 2, 0, 0));
    ASSERT_TRUE(s->AllocGroup("A", 2, LTypeLine, "", 1, 0, 0));
    ASSERT_TRUE(s->AllocGroup("B", 2, LTypeLine, "", 2, 0, 0));
    // Removes A/1 and B/1 across layers. Deleting by code then removes A/2, and a second call
    // finds nothing and returns 0. B/2 is left at position 0, while both layers survive without
    // regard to their groups.
    EXPECT_EQ(s->DeleteGroupsByNumber(1), 2);
    EXPECT_EQ(s->GetIndexCount(), 2);
    EXPECT_EQ(s->DeleteLayerGroups("A"), 1);
    EXPECT_EQ(s->DeleteLayerGroups("A"), 0);
    EXPECT_EQ(s->GetIndexCount(), 1);
    EXPECT_EQ(s->FindIndexEntry("B", 2), 0);
    EXPECT_EQ(s->layerCount(), 2);
}

TEST(StoreIndex, RemoveIndexEntryOutsideThePrefixChangesNothing) {
    auto s = freshStore();
    ASSERT_TRUE(s->AllocGroup("A", 1, LTypeLine, "", 1, 0, 0));
    // One pair is in use, so only position 0 could be removed. The values cover a negative
    // position, the first unused one, and positions at and beyond the table's end.
    for (int pos : {-1, 1, 5, kMaxIndexPairs, kMaxIndexPairs + 3}) s->RemoveIndexEntry(pos);
    EXPECT_EQ(s->GetIndexCount(), 1);
    EXPECT_EQ(s->FindIndexEntry("A", 1), 0);
}

TEST(StoreIndex, FullIndexRefusesNewGroups) {
    auto s = freshStore();
    // Negative members mark an unused pair, so such a pair cannot be added.
    EXPECT_FALSE(s->AppendIndexPair(-1, 0));
    ASSERT_TRUE(s->MakeLayer("A", LTypeLine));
    for (int g = 0; g < kMaxIndexPairs; ++g) ASSERT_TRUE(s->AllocGroup("A", g, LTypeLine, "", 1, 0, 0)) << g;
    EXPECT_EQ(s->GetIndexCount(), kMaxIndexPairs);
    // Number -5 is not yet in use, so this is refused for lack of room and not as a duplicate.
    EXPECT_FALSE(s->AllocGroup("A", -5, LTypeLine, "", 1, 0, 0));
    EXPECT_FALSE(s->AllocGroup("NEW", 1, LTypeLine, "", 1, 0, 0));
    // The refusal has to come before the layer is made, or an empty layer NEW would remain.
    EXPECT_EQ(s->FindLayer("NEW"), -1);
    // With a single layer, sorting leaves the groups in the order they were added, so number and
    // position agree.
    EXPECT_EQ(s->FindIndexEntry("A", kMaxIndexPairs - 1), kMaxIndexPairs - 1);
}

}  // namespace
