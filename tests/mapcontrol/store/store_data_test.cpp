// Groups, data records, points, labels, meshes and layer images.

#include "mapcontrol/store/map_data_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace dorn::mapcontrol;

namespace {

// Exercises the data store through its public calls and reads the results back from its records.
// Most tests start from storeWith, which gives an initialised store holding one group, so that
// AddDatum has somewhere to put data. They then change the store by layer code, group number and
// datum id, and inspect the GroupRecord that groupOf finds. A group must exist before its data,
// and a datum before its points, label or mesh. The helper checks with EXPECT because a gtest
// ASSERT can't be used in a function that returns a value.
std::unique_ptr<CMapDataStore> storeWith(int type, const std::string& code = "A", int grpNo = 1) {
    auto s = std::make_unique<CMapDataStore>();
    s->Init();
    EXPECT_TRUE(s->AllocGroup(code, grpNo, type, "", 1, 0, 0));
    return s;
}

// Looks the slot up by code and number and hands it straight to group(), so the group must exist.
// It returns a reference, not a copy: tests keep it across later calls and see the changes those
// calls make.
const GroupRecord& groupOf(const CMapDataStore& s, const std::string& code, int grpNo) {
    return s.group(s.FindGroupSlot(code, grpNo));
}

TEST(StoreGroups, AllocGroupCreatesLayerOnceAndRefusesDuplicates) {
    CMapDataStore s;
    s.Init();
    ASSERT_TRUE(s.AllocGroup("A", 7, LTypePoint, "/data/a.pnt", 42, 123.0, -45.0));
    // Same code and number, but another path and index. The checks below still find index 42 and
    // the first path, so a refused call must leave the layer and the group as they were.
    EXPECT_FALSE(s.AllocGroup("A", 7, LTypePoint, "", 1, 0, 0));
    const LayerRecord& l = s.layer(0);
    EXPECT_EQ(l.code, "A");
    EXPECT_EQ(l.index, 42);
    EXPECT_EQ(l.color, 0xDCDCDCu);
    EXPECT_EQ(l.type, LTypePoint);
    const GroupRecord& g = groupOf(s, "A", 7);
    EXPECT_EQ(g.path, "/data/a.pnt");
    EXPECT_EQ(g.originX, 123.0);
    EXPECT_EQ(g.originY, -45.0);
    EXPECT_EQ(g.inView, 0);
    std::string path;
    EXPECT_TRUE(s.GetGroupPath("A", 7, path));
    EXPECT_EQ(path, "/data/a.pnt");
    // path still holds "/data/a.pnt" from the successful call, so the next check proves that a
    // failed look-up clears the output string.
    EXPECT_FALSE(s.GetGroupPath("A", 8, path));
    EXPECT_TRUE(path.empty());
}

TEST(StoreGroups, AllocGroupRefusals) {
    CMapDataStore s;
    s.Init();
    // Each row breaks one rule. The length limits are exact for the path: 512 characters are
    // refused here and 511 are accepted at the end of the test.
    struct Case {
        std::string code;
        int type;
        std::string path;
    } cases[] = {
        {"", LTypeLine, ""},                    // no code
        {std::string(51, 'c'), LTypeLine, ""},  // code too long
        {"N", 9, ""},                           // no layer can be made
        {"N", 0, ""},
        {"N", LTypeLine, std::string(512, 'p')},  // a cut path would name another file
    };
    for (const auto& c : cases) EXPECT_FALSE(s.AllocGroup(c.code, 1, c.type, c.path, 1, 0, 0)) << c.code;
    // A refused group must not leave a half-made layer behind, so both counts are checked after
    // the whole table has run.
    EXPECT_EQ(s.groupCount(), 0);
    EXPECT_EQ(s.layerCount(), 0);
    EXPECT_TRUE(s.AllocGroup("N", 1, LTypeLine, std::string(511, 'p'), 1, 0, 0));
}

TEST(StoreGroups, ReusedSlotTakesTheNewTypeAppendedSlotDoesNot) {
    CMapDataStore s;
    s.Init();
    ASSERT_TRUE(s.AllocGroup("A", 1, LTypeLine, "", 1, 0, 0));
    // A/2 is appended in slot 1. Its polygon type is accepted, yet the layer keeps the line type
    // it got from A/1.
    ASSERT_TRUE(s.AllocGroup("A", 2, LTypePolygon, "", 1, 0, 0));
    EXPECT_EQ(s.layer(0).type, LTypeLine);
    // Frees slot 0, which the next AllocGroup takes for A/3. Filling a freed slot also overwrites
    // the layer's type, here from line to polygon.
    ASSERT_TRUE(s.DeleteLayerGroup("A", 1));
    ASSERT_TRUE(s.AllocGroup("A", 3, LTypePolygon, "", 1, 0, 0));
    EXPECT_EQ(s.FindGroupSlot("A", 3), 0);
    EXPECT_EQ(s.layer(0).type, LTypePolygon);
}

// dataCapacity moves in whole steps of 1000: datum 1 sets it to 1000, datum 1000 still fits, and
// datum 1001 raises it to 2000.
TEST(StoreData, CapacityGrowsByThousand) {
    auto s = storeWith(LTypeLine);
    ASSERT_TRUE(s->AddDatum("A", 1, 1, 0));
    EXPECT_EQ(groupOf(*s, "A", 1).dataCapacity, 1000);
    for (int i = 2; i <= 1000; ++i) ASSERT_TRUE(s->AddDatum("A", 1, i, 0));
    EXPECT_EQ(groupOf(*s, "A", 1).dataCapacity, 1000);
    ASSERT_TRUE(s->AddDatum("A", 1, 1001, 0));
    EXPECT_EQ(groupOf(*s, "A", 1).dataCapacity, 2000);
    EXPECT_EQ(s->GetGroupDataCount("A", 1), 1001);
    EXPECT_FALSE(s->AddDatum("A", 2, 1, 0));
    // A new datum starts with the empty rectangle and counts as in view but not yet drawn.
    const DatumRecord& d = groupOf(*s, "A", 1).data[0];
    EXPECT_EQ(d.rect, kEmptyDatumRect);
    EXPECT_EQ(d.inView, 1);
    EXPECT_EQ(d.drawn, 0);
}

// Looks at the vector's real capacity, not at the dataCapacity number that the test before this
// one follows.
TEST(StoreData, ReservedRoomIsExactForAnEmptyGroupAndGrowthLeavesLittleUnused) {
    auto s = storeWith(LTypeLine);
    EXPECT_FALSE(s->ReserveData("A", 2, 10));
    EXPECT_FALSE(s->ReserveData("A", 1, -1));
    ASSERT_TRUE(s->ReserveData("A", 1, 5000));
    const std::vector<DatumRecord>& data = groupOf(*s, "A", 1).data;
    EXPECT_EQ(data.capacity(), 5000u);
    // Remembers where the block lies after the first datum. If a later AddDatum reallocated,
    // data.data() would differ from it, even if the final capacity happened to match.
    const DatumRecord* first = nullptr;
    for (int i = 1; i <= 5000; ++i) {
        ASSERT_TRUE(s->AddDatum("A", 1, i, 0));
        if (i == 1) first = data.data();
    }
    EXPECT_EQ(data.data(), first) << "the reserved block never moved";
    EXPECT_EQ(data.capacity(), 5000u);
    // One more grows the block by half, not by doubling.
    ASSERT_TRUE(s->AddDatum("A", 1, 5001, 0));
    // 5000 plus half of it, 2500, is 7500.
    EXPECT_EQ(data.capacity(), 7500u);
    // A group that has data grows at least by a step, so many small reservations stay linear.
    ASSERT_TRUE(s->ReserveData("A", 1, 2499));
    // A reservation counts on top of the data held: 5001 + 2499 = 7500 just fits, so nothing
    // grows. One more, 2500, needs 7501 and grows the block by half again.
    EXPECT_EQ(data.capacity(), 7500u);
    ASSERT_TRUE(s->ReserveData("A", 1, 2500));
    EXPECT_EQ(data.capacity(), 7500u + 3750u);
    EXPECT_EQ(s->GetGroupDataCount("A", 1), 5001);
}

TEST(StoreData, CircleRadiiAndHeightsKeepTheirZAndFlatFiguresHoldNone) {
    auto s = storeWith(LTypeCircle, "C");
    ASSERT_TRUE(s->AllocGroup("L", 1, LTypeLine, "", 2, 0, 0));
    ASSERT_TRUE(s->AddDatum("C", 1, 1, 0));
    // For a circle the z is the radius, so it must be stored even though the figure is flat.
    ASSERT_TRUE(s->AddDatumEx("C", 1, 1, std::vector<double>{10}, std::vector<double>{20}, std::vector<double>{2.5}));
    ASSERT_TRUE(s->AddDatum("L", 1, 1, 0));
    ASSERT_TRUE(s->AddDatumEx("L", 1, 1, std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 2},
                              std::vector<double>{0, 0, 0}));
    ASSERT_TRUE(s->AddDatum("L", 1, 2, 0));
    ASSERT_TRUE(s->AddDatumEx("L", 1, 2, std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 2},
                              std::vector<double>{5, 0, -1}));
    const DatumRecord& circle = groupOf(*s, "C", 1).data[0];
    EXPECT_EQ(circle.points[0], (Point3{10, 20, 2.5}));
    // Centre (10, 20) with radius 2.5 spans 7.5 to 12.5 and 17.5 to 22.5. The low sides are cut to
    // 7 and 17; the high sides get 0.5 first and become 13 and 23.
    EXPECT_EQ(circle.rect, (IntRect{7, 17, 13, 23}));
    const DatumRecord& flat = groupOf(*s, "L", 1).data[0];
    // The z values passed in were all zero, so the points keep no z at all. The edit that follows
    // has to bring z into being for the whole figure.
    EXPECT_FALSE(flat.points.hasZ());
    // A z put on a flat figure's middle point, and points inserted and deleted around it.
    ASSERT_TRUE(s->EditDatumPoint("L", 1, 1, 1, 1, 1, 4));
    ASSERT_TRUE(s->InsertDatumPoint("L", 1, 1, 1, 0.5, 0.5, 0));
    ASSERT_TRUE(s->DeleteDatumPoint("L", 1, 1, 0));
    // The 4 must travel with its point: the insert moves (1, 1) from index 1 to 2, and the delete
    // moves it back to 1. A z list that did not shift along with x and y would put the 4 on a
    // neighbour.
    EXPECT_EQ(flat.points, (std::vector<Point3>{{0.5, 0.5, 0}, {1, 1, 4}, {2, 2, 0}}));
    const DatumRecord& raised = groupOf(*s, "L", 1).data[1];
    EXPECT_EQ(raised.points, (std::vector<Point3>{{0, 0, 5}, {1, 1, 0}, {2, 2, -1}}));
    // One flag per point, where non-zero means drop. The first point goes together with its z of
    // 5, and the other two keep 0 and -1.
    const std::uint8_t drop[] = {1, 0, 0};
    ASSERT_TRUE(s->DeleteDatumPoints("L", 1, 2, drop));
    EXPECT_EQ(raised.points, (std::vector<Point3>{{1, 1, 0}, {2, 2, -1}}));
}

TEST(StoreData, RectangleAndExtentRules) {
    struct Case {
        const char* name;
        int type;
        std::vector<Point3> points;
        // Left, top, right, bottom. Low sides are cut toward zero, high sides after adding 0.5. So
        // 7.6 becomes 8.1 and then 8, while 8.1 becomes 8.6 and still gives 8. For -3.2 the low
        // side is -3, and the high side is -2.7 cut to -2.
        IntRect rect;
    } cases[] = {
        {"line", LTypeLine, {{10.2, 5.7, 0}, {3.9, 8.1, 0}}, {3, 5, 10, 8}},
        {"circle", LTypeCircle, {{100, 200, 5}}, {95, 195, 105, 205}},
        {"negative", LTypeLine, {{-2.7, -3.2, 0}}, {-2, -3, -2, -2}},
        {"later points widen with 0.5", LTypeLine, {{0, 0, 0}, {4.6, 7.6, 0}}, {0, 0, 5, 8}},
    };
    for (const auto& c : cases) {
        // A fresh store for each case, since the layer type decides whether z counts as a radius.
        auto s = storeWith(c.type);
        ASSERT_TRUE(s->AddDatum("A", 1, 1, 0));
        for (const auto& p : c.points) ASSERT_TRUE(s->AddDatumPoint("A", 1, 1, p.x, p.y, p.z));
        EXPECT_EQ(groupOf(*s, "A", 1).data[0].rect, c.rect) << c.name;
        // AddDatumEx gives the same rectangle.
        std::vector<double> x, y, z;
        for (const auto& p : c.points) x.push_back(p.x), y.push_back(p.y), z.push_back(p.z);
        // A second datum takes the same points in a single call, so the point-by-point path and
        // the array path are held to the same rectangle and the same stored points.
        ASSERT_TRUE(s->AddDatum("A", 1, 2, 0));
        ASSERT_TRUE(s->AddDatumEx("A", 1, 2, x, y, z));
        EXPECT_EQ(groupOf(*s, "A", 1).data[1].rect, c.rect) << c.name;
        EXPECT_EQ(groupOf(*s, "A", 1).data[1].points, c.points) << c.name;
    }
}

TEST(StoreData, GroupExtentFollowsPointsAndOnlyGrows) {
    auto s = storeWith(LTypeCircle);
    ASSERT_TRUE(s->AddDatum("A", 1, 1, 0));
    ASSERT_TRUE(s->AddDatumPoint("A", 1, 1, 100, 200, 5));  // first point of datum 0: with radius
    const GroupRecord& g = groupOf(*s, "A", 1);
    // The radius of 5 is included: 100 - 5 = 95 on the low side and 200 + 5 = 205 on the high
    // side.
    EXPECT_EQ(g.minX, 95);
    EXPECT_EQ(g.maxY, 205);
    ASSERT_TRUE(s->AddDatum("A", 1, 2, 0));
    ASSERT_TRUE(s->AddDatumPoint("A", 1, 2, 300, 100, 50));  // later data widen by x, y alone
    // With its radius of 50 this circle would reach 350 and 50, but the extent only takes in its
    // centre (300, 100).
    EXPECT_EQ(g.maxX, 300);
    EXPECT_EQ(g.minY, 100);
    // Deleting does not shrink the extent, so maxX stays at 300 until UpdateGroupExtent recomputes
    // it from the circle that is left: 100 + 5 = 105 and 200 - 5 = 195.
    ASSERT_TRUE(s->DeleteDatum("A", 1, 2));
    EXPECT_EQ(g.maxX, 300);
    ASSERT_TRUE(s->UpdateGroupExtent("A", 1));
    EXPECT_EQ(g.maxX, 105);
    EXPECT_EQ(g.minY, 195);
    EXPECT_FALSE(s->UpdateGroupExtent("A", 9));
}

TEST(StoreData, InsertEditDeletePoints) {
    auto s = storeWith(LTypeLine);
    ASSERT_TRUE(s->AddDatum("A", 1, 1, 0));
    for (double x : {1.0, 2.0, 3.0}) ASSERT_TRUE(s->AddDatumPoint("A", 1, 1, x, 0, 0));
    // Fetches the datum anew on each call, so it gives the x values in their present order after
    // every insert or delete.
    auto xs = [&] {
        std::vector<double> v;
        for (const auto& p : groupOf(*s, "A", 1).data[0].points) v.push_back(p.x);
        return v;
    };
    ASSERT_TRUE(s->InsertDatumPoint("A", 1, 1, 0, 9, 0, 0));
    EXPECT_EQ(xs(), (std::vector<double>{9, 1, 2, 3}));
    // An index equal to the point count is allowed and appends.
    ASSERT_TRUE(s->InsertDatumPoint("A", 1, 1, 4, 8, 0, 0));
    EXPECT_EQ(xs(), (std::vector<double>{9, 1, 2, 3, 8}));
    // There are five points now, so 6 lies past the append position and is refused, as is a
    // negative index.
    EXPECT_FALSE(s->InsertDatumPoint("A", 1, 1, 6, 7, 0, 0));
    EXPECT_FALSE(s->InsertDatumPoint("A", 1, 1, -1, 7, 0, 0));
    // Editing needs an existing point, so its highest index is 4, whereas an insert could still
    // use 5.
    EXPECT_FALSE(s->EditDatumPoint("A", 1, 1, 5, 0, 0, 0));
    ASSERT_TRUE(s->EditDatumPoint("A", 1, 1, 4, 20.7, -3.2, 0));
    // Insert and edit widen without the half unit.
    EXPECT_EQ(groupOf(*s, "A", 1).data[0].rect, (IntRect{1, -3, 20, 0}));
    EXPECT_FALSE(s->DeleteDatumPoint("A", 1, 1, 5));
    ASSERT_TRUE(s->DeleteDatumPoint("A", 1, 1, 0));
    EXPECT_EQ(xs(), (std::vector<double>{1, 2, 3, 20.7}));
    // The deleted point had x = 9, inside the span from 1 to 20, so the rectangle comes out the
    // same.
    EXPECT_EQ(groupOf(*s, "A", 1).data[0].rect, (IntRect{1, -3, 20, 0}));
    EXPECT_FALSE(s->InsertDatumPoint("A", 1, 99, 0, 7, 0, 0));
    EXPECT_FALSE(s->AddDatumPoint("A", 1, 99, 0, 0, 0));
}

TEST(StoreData, DeletingTheOnlyPointReportsFalseAndEmptiesTheDatum) {
    auto s = storeWith(LTypePoint);
    ASSERT_TRUE(s->AddDatum("A", 1, 1, 0));
    ASSERT_TRUE(s->AddDatumPoint("A", 1, 1, 5, 5, 0));
    // False here does not mean that nothing happened: the point is gone, and the result says that
    // the datum has no points left. A caller must not take it for a refused call.
    EXPECT_FALSE(s->DeleteDatumPoint("A", 1, 1, 0));
    EXPECT_EQ(groupOf(*s, "A", 1).data[0].pointCount(), 0);
    // Index 0 was valid before the delete; with no points left it is refused.
    EXPECT_FALSE(s->EditDatumPoint("A", 1, 1, 0, 1, 1, 0));
}

// Dropping flagged points in one pass leaves what deleting them one at a time leaves.
TEST(StoreData, DeleteDatumPointsMatchesDeletingOneByOne) {
    struct Case {
        std::vector<std::uint8_t> drop;
        // False when no point is left, the same convention as DeleteDatumPoint on the only point.
        bool result;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, true},  {{0, 1, 1, 1, 0}, true}, {{1, 0, 0, 0, 1}, true},
        {{0, 1, 0, 1, 0}, true},  {{1, 1, 1, 1, 1}, false},
    };
    for (const auto& c : cases) {
        auto one = storeWith(LTypeLine);
        auto batch = storeWith(LTypeLine);
        for (auto* s : {one.get(), batch.get()}) {
            ASSERT_TRUE(s->AddDatum("A", 1, 1, 0));
            // x, -x and x again give every point its own values, so a coordinate that stays behind
            // while the others move up is noticed.
            for (double x : {1.0, 2.0, 3.0, 4.0, 5.0}) ASSERT_TRUE(s->AddDatumPoint("A", 1, 1, x, -x, x));
        }
        // Runs from the last point to the first, because a delete shifts the points after it.
        // Going upwards, the flags would no longer match the indexes. The results are ignored, as
        // removing the final point reports false.
        for (int i = 4; i >= 0; --i)
            if (c.drop[static_cast<std::size_t>(i)]) one->DeleteDatumPoint("A", 1, 1, i);
        EXPECT_EQ(batch->DeleteDatumPoints("A", 1, 1, c.drop), c.result);
        const auto& a = groupOf(*one, "A", 1).data[0].points;
        const auto& b = groupOf(*batch, "A", 1).data[0].points;
        // Must be an ASSERT: the loop below indexes b by a's size and would read past its end if b
        // were shorter.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].x, b[k].x);
            EXPECT_EQ(a[k].y, b[k].y);
            EXPECT_EQ(a[k].z, b[k].z);
        }
    }
}

TEST(StoreData, DeleteDatumPointsRefusesFlagsThatDoNotFit) {
    auto s = storeWith(LTypeLine);
    ASSERT_TRUE(s->AddDatum("A", 1, 1, 0));
    for (double x : {1.0, 2.0, 3.0}) ASSERT_TRUE(s->AddDatumPoint("A", 1, 1, x, 0, 0));
    // Two and four flags for three points. Both lists flag the first point, so the final count of
    // 3 shows that a list of the wrong length is refused as a whole and not applied as far as it
    // goes.
    const std::vector<std::uint8_t> shortFlags{1, 0}, longFlags{1, 0, 0, 0};
    EXPECT_FALSE(s->DeleteDatumPoints("A", 1, 1, shortFlags));
    EXPECT_FALSE(s->DeleteDatumPoints("A", 1, 1, longFlags));
    EXPECT_FALSE(s->DeleteDatumPoints("A", 1, 9, shortFlags));
    EXPECT_EQ(groupOf(*s, "A", 1).data[0].pointCount(), 3);
}

TEST(StoreData, AddDatumExRefusesEmptyOrMismatchedArrays) {
    auto s = storeWith(LTypeLine);
    ASSERT_TRUE(s->AddDatum("A", 1, 1, 0));
    // Gives the datum one point beforehand, so that the count at the end shows whether a refused
    // call added or cleared anything.
    ASSERT_TRUE(s->AddDatumPoint("A", 1, 1, 1, 1, 0));
    std::vector<double> two{1, 2}, one{1}, none;
    EXPECT_FALSE(s->AddDatumEx("A", 1, 1, none, none, none));
    EXPECT_FALSE(s->AddDatumEx("A", 1, 1, two, one, two));
    EXPECT_FALSE(s->AddDatumEx("A", 1, 1, two, two, one));
    // The arrays are fine here; it is datum 2 that does not exist.
    EXPECT_FALSE(s->AddDatumEx("A", 1, 2, two, two, two));
    EXPECT_EQ(groupOf(*s, "A", 1).data[0].pointCount(), 1);
}

// Ids may repeat within a group, and the calls differ in which datum they take: adding a point
// goes to the last match, while setting info and deleting go to the first. The lineTag values 0
// and 1 tell the two data apart.
TEST(StoreData, FirstAndLastMatchOfRepeatedIds) {
    auto s = storeWith(LTypeLine);
    ASSERT_TRUE(s->AddDatum("A", 1, 5, 0));
    ASSERT_TRUE(s->AddDatum("A", 1, 5, 1));
    ASSERT_TRUE(s->AddDatumPoint("A", 1, 5, 1, 1, 0));  // the last one
    const GroupRecord& g = groupOf(*s, "A", 1);
    EXPECT_EQ(g.data[0].pointCount(), 0);
    EXPECT_EQ(g.data[1].pointCount(), 1);
    ASSERT_TRUE(s->SetDatumInfoEx("A", 1, 5, 9, 1));  // the first one
    EXPECT_EQ(g.data[0].lineTag, 9);
    EXPECT_EQ(g.data[1].lineTag, 1);
    ASSERT_TRUE(s->DeleteDatum("A", 1, 5));  // the first one goes
    ASSERT_EQ(g.dataCount(), 1);
    EXPECT_EQ(g.data[0].lineTag, 1);
    ASSERT_TRUE(s->DeleteDatum("A", 1, 5));
    // Removing the last datum also sets the capacity back to 0, and a further delete finds
    // nothing.
    EXPECT_EQ(g.dataCapacity, 0);
    EXPECT_FALSE(s->DeleteDatum("A", 1, 5));
}

// Deleting one by one moves the index along instead of rebuilding it; every look-up must
// still agree with a scan of the data, across repeated ids, the largest id going and data
// appended between deletes.
TEST(StoreData, IdIndexFollowsDeletesOneByOne) {
    auto s = storeWith(LTypePoint);
    std::vector<int> ids;
    for (int i = 1; i <= 300; ++i) ids.push_back(i);
    // Id 150 now sits at positions 149 and 300, so its first and last look-ups must give different
    // answers until one copy is deleted.
    ids.push_back(150);  // a repeated id
    for (int id : ids) ASSERT_TRUE(s->AddDatum("A", 1, id, 0));
    const GroupRecord& g = groupOf(*s, "A", 1);
    // The plain answer the index is measured against: walks the data and returns the first or the
    // last position holding the id, or -1 if there is none.
    auto scan = [&](int id, bool last) {
        int at = -1;
        for (int i = 0; i < g.dataCount(); ++i)
            if (g.data[i].datID == id && (at < 0 || last)) at = i;
        return at;
    };
    // Compares the index with a scan for ids 0 to 310. That range includes ids that are never
    // added (0 and 306 to 310), so a stale entry for a missing id shows up too. The largest
    // positive id is checked as well, with 0 standing for none.
    auto agree = [&] {
        int maxId = 0;
        for (const auto& d : g.data) maxId = std::max(maxId, d.datID);
        EXPECT_EQ(g.ids.maxPositiveId(g.data), maxId);
        for (int id = 0; id <= 310; ++id) {
            ASSERT_EQ(g.ids.first(g.data, id), scan(id, false)) << id;
            ASSERT_EQ(g.ids.last(g.data, id), scan(id, true)) << id;
        }
    };
    // A fixed seed gives the same run of ids each time, so a failure can be repeated. The
    // arithmetic is unsigned because it is meant to wrap.
    unsigned seed = 7;
    for (int round = 0; round < 120; ++round) {
        seed = seed * 1103515245u + 12345u;
        // The first two rounds are set by hand: 300 is the largest id and 150 the repeated one.
        // After that, ids from 1 to 300 follow, taken from the higher bits because the low bits of
        // such a generator repeat quickly.
        const int id = round == 0 ? 300 : round == 1 ? 150 : static_cast<int>(1 + (seed >> 8) % 300);
        // The result is not checked, since a drawn id may already be gone.
        s->DeleteDatum("A", 1, id);
        // Rounds 0, 25, 50, 75 and 100 append ids 301 to 305, each larger than the ids before it,
        // so the index must take additions between deletes.
        if (round % 25 == 0) {
            ASSERT_TRUE(s->AddDatum("A", 1, 301 + round / 25, 0));
        }
        if (round % 10 == 0) agree();
    }
    // The last check inside the loop falls in round 110; this one covers the deletes of rounds 111
    // to 119.
    agree();
}

// Deleting many in one pass leaves what deleting them one by one leaves, repeated ids and
// ids not held included, and the index agrees afterwards.
TEST(StoreData, DeleteDataMatchesDeletingOneByOne) {
    auto one = storeWith(LTypeLine), batch = storeWith(LTypeLine);
    for (auto* s : {one.get(), batch.get()}) {
        // i % 20 gives the ids 0 to 19. Ids 1 to 10 occur three times and the others twice.
        for (int i = 1; i <= 50; ++i) ASSERT_TRUE(s->AddDatum("A", 1, i % 20, i));  // ids repeat, lineTag marks each
    }
    // Each mention of an id removes one copy, the first one left. The three 3s take tags 3, 23 and
    // 43, then 7, 19 and 0 lose one copy each, and 99 matches nothing, so six data go.
    const std::vector<std::int32_t> gone = {3, 3, 7, 19, 0, 99, 3};
    int n = 0;
    for (int id : gone) n += one->DeleteDatum("A", 1, id) ? 1 : 0;
    EXPECT_EQ(batch->DeleteData("A", 1, gone), n);
    const GroupRecord& a = groupOf(*one, "A", 1);
    const GroupRecord& b = groupOf(*batch, "A", 1);
    ASSERT_EQ(a.dataCount(), b.dataCount());
    // The lineTag is unique to each datum, so equal tags at equal positions mean that the same
    // data survived in the same order.
    for (int i = 0; i < a.dataCount(); ++i) EXPECT_EQ(a.data[i].lineTag, b.data[i].lineTag) << i;
    for (int id = 0; id < 20; ++id) EXPECT_EQ(b.ids.first(b.data, id), a.ids.first(a.data, id)) << id;
    EXPECT_EQ(batch->DeleteData("B", 1, gone), 0);
}

// The look-up goes by position, not by id: positions outside the data and a missing group both
// give -1.
TEST(StoreData, GetDatumIdAtBounds) {
    auto s = storeWith(LTypeLine);
    for (int id : {4, 8}) ASSERT_TRUE(s->AddDatum("A", 1, id, 0));
    struct Case {
        int idx, expect;
    } cases[] = {{0, 4}, {1, 8}, {2, -1}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(s->GetDatumIdAt("A", 1, c.idx), c.expect) << c.idx;
    EXPECT_EQ(s->GetDatumIdAt("B", 1, 0), -1);
}

TEST(StoreData, GetFreeDatumId) {
    CMapDataStore s;
    s.Init();
    std::vector<std::string> boxes;
    // Collects the store's messages, so the test can tell a silent result from a reported one.
    s.setMessageHandler([&](const std::string& t) { boxes.push_back(t); });
    ASSERT_TRUE(s.AllocGroup("A", 1, LTypeLine, "", 1, 0, 0));
    ASSERT_TRUE(s.AllocGroup("B", 1, LTypeLine, "", 2, 0, 0));
    ASSERT_TRUE(s.AllocGroup("C", 2, LTypeLine, "", 3, 0, 0));
    EXPECT_EQ(s.GetFreeDatumId("A", 1, 0), 1);  // empty group
    for (int id : {3, 7, 5}) s.AddDatum("A", 1, id, 0);
    for (int id : {8, 9, 11}) s.AddDatum("B", 1, id, 0);
    s.AddDatum("C", 2, 10, 0);
    // One above the largest id, 7. The gaps at 1, 2, 4 and 6 are not filled.
    EXPECT_EQ(s.GetFreeDatumId("A", 1, 0), 8);
    // A last argument of 1 also avoids ids used by other layers' groups with the same number. The
    // search starts at 8 and skips 8 and 9. C also holds a 10, but in group 2, so that does not
    // count.
    EXPECT_EQ(s.GetFreeDatumId("A", 1, 1), 10);  // 8, 9 used by B's group of the same number
    EXPECT_TRUE(boxes.empty());
    // A missing group gives -1 and exactly one message.
    EXPECT_EQ(s.GetFreeDatumId("A", 3, 0), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ERROR 1094 : DigDat Index Not Found !");
    // Only negative ids count as none.
    ASSERT_TRUE(s.AllocGroup("D", 1, LTypeLine, "", 4, 0, 0));
    s.AddDatum("D", 1, -4, 0);
    EXPECT_EQ(s.GetFreeDatumId("D", 1, 0), 1);
}

TEST(StoreData, SubLayerNumbersOfData) {
    auto s = storeWith(LTypeLine);
    ASSERT_TRUE(s->SetSubLayer("A", "s", 3, 1, 0, 1, 0, 0));
    // The order of adding fixes the positions used below: data[0] is id 30, data[1] is id 10 and
    // data[2] is id 20.
    for (int id : {30, 10, 20}) ASSERT_TRUE(s->AddDatum("A", 1, id, 0));
    EXPECT_FALSE(s->SetDatumSubLayer("A", 1, 10, 4));  // no such sub-layer
    EXPECT_FALSE(s->SetDatumSubLayer("A", 1, 11, 3));  // no such datum
    EXPECT_TRUE(s->SetDatumSubLayer("A", 1, 10, 3));
    EXPECT_TRUE(s->SetDatumSubLayer("A", 1, 20, -1));  // not checked
    const GroupRecord& g = groupOf(*s, "A", 1);
    EXPECT_EQ(g.data[1].subNo, 3);
    EXPECT_EQ(g.data[2].subNo, -1);

    // Ids and numbers are paired by position: 20 gets 5 and 30 gets 6. Id 99 is skipped without
    // failing the call. The numbers are not checked against the sub-layers, as only 3 was made.
    const std::vector<std::int32_t> ids{20, 30, 99}, subs{5, 6, 7};
    EXPECT_TRUE(s->SetDataSubLayers("A", 1, ids, subs));
    EXPECT_EQ(g.data[0].subNo, 6);
    EXPECT_EQ(g.data[2].subNo, 5);
    const std::vector<std::int32_t> missing{1, 2}, two{1, 1};
    // No id in the list is held, and this is reported as false. One match is enough for true, as
    // the call above shows.
    EXPECT_FALSE(s->SetDataSubLayers("A", 1, missing, two));
    EXPECT_FALSE(s->SetDataSubLayers("A", 1, ids, two));  // fewer numbers than ids
    EXPECT_FALSE(s->SetDataSubLayers("A", 5, ids, subs));
}

TEST(StoreData, DuplicateAndCopyOwnTheirBuffers) {
    CMapDataStore s;
    s.Init();
    ASSERT_TRUE(s.AllocGroup("A", 1, LTypeLine, "", 1, 0, 0));
    // B has a different origin, which lets the extent check further down show whether a copy
    // shifts coordinates.
    ASSERT_TRUE(s.AllocGroup("B", 1, LTypeLine, "", 2, 100, 100));
    ASSERT_TRUE(s.AllocGroup("P", 1, LTypePolygon, "", 3, 0, 0));
    ASSERT_TRUE(s.AddDatum("A", 1, 4, 2));
    ASSERT_TRUE(s.AddDatumPoint("A", 1, 4, 1, 2, 3));
    ASSERT_TRUE(s.AddDatumPoint("A", 1, 4, 5, 6, 7));
    ASSERT_TRUE(s.SetDatumText("A", 1, 4, 1, 1, "ラベル"));
    LabelStyle st;
    st.fontName = "IPAGothic";
    st.size = 14;
    st.underline = 1;
    st.strike = 1;
    ASSERT_TRUE(s.SetDatumTextStyle("A", 1, 4, st));
    ASSERT_TRUE(s.SetDatumInfoEx("A", 1, 4, 2, 1));

    ASSERT_TRUE(s.DuplicateDatum("A", 1, 4, 4));  // the new id is not checked
    const GroupRecord& a = groupOf(s, "A", 1);
    ASSERT_EQ(a.dataCount(), 2);
    // A duplicate has the points of its source but starts inactive with an empty rectangle.
    // CopyDatum below differs: it carries both over.
    EXPECT_EQ(a.data[1].active, 0);
    EXPECT_EQ(a.data[1].rect, kEmptyDatumRect);
    EXPECT_EQ(a.data[1].points, a.data[0].points);
    // The label must be an object of its own, or a change to one datum's text would show up in the
    // other.
    EXPECT_NE(a.data[1].label(), a.data[0].label());

    EXPECT_EQ(s.CopyDatum("A", 1, 4, "P", 1), 0);  // line into polygon
    EXPECT_EQ(s.CopyDatum("A", 1, 99, "B", 1), 0);
    // CopyDatum returns the new datum's id, or 0 on failure. B is empty, so the copies get 1 and
    // then 2.
    EXPECT_EQ(s.CopyDatum("A", 1, 4, "B", 1), 1);
    EXPECT_EQ(s.CopyDatum("A", 1, 4, "B", 1), 2);
    const GroupRecord& b = groupOf(s, "B", 1);
    ASSERT_EQ(b.dataCount(), 2);
    const DatumRecord& c = b.data[0];
    // Two data in A now have id 4. An active value of 1 shows that the first was copied, not the
    // inactive duplicate.
    EXPECT_EQ(c.active, 1);  // copied as it was
    EXPECT_EQ(c.lineTag, 2);
    EXPECT_EQ(c.rect, a.data[0].rect);
    ASSERT_TRUE(c.label());
    EXPECT_EQ(c.label()->fontName, "IPAGothic");
    EXPECT_EQ(c.label()->size, 14);
    EXPECT_EQ(c.label()->underline, 1);
    EXPECT_EQ(c.label()->strike, 1);
    EXPECT_EQ(c.label()->text, "ラベル");
    // The source's largest x is 5. Had B's origin of 100 been applied, this would differ.
    EXPECT_EQ(b.maxX, 5);  // extent recomputed, coordinates copied as stored
    // Changing the copy leaves the source alone.
    ASSERT_TRUE(s.EditDatumPoint("B", 1, 1, 0, 50, 50, 0));
    EXPECT_EQ(a.data[0].points[0].x, 1);
    // A copy into its own group works too.
    EXPECT_EQ(s.CopyDatum("A", 1, 4, "A", 1), 5);
}

TEST(StoreLabels, SetTextResetsStyleAndGroupSetters) {
    auto s = storeWith(LTypeText);
    for (int id : {1, 2}) ASSERT_TRUE(s->AddDatum("A", 1, id, 0));
    LabelStyle st;
    EXPECT_FALSE(s->SetDatumTextStyle("A", 1, 1, st));  // no label yet
    // True means that the group was found, not that a label changed. The next line gets false
    // because group 2 does not exist.
    EXPECT_TRUE(s->SetGroupFontSize("A", 1, 30));       // nobody has a label: nothing changes
    EXPECT_FALSE(s->SetGroupFontSize("A", 2, 30));
    ASSERT_TRUE(s->SetDatumText("A", 1, 1, 5, 6, "a"));
    st.size = 20;
    st.backColor = 0x123;
    st.angle = 45;
    ASSERT_TRUE(s->SetDatumTextStyle("A", 1, 1, st));
    // Setting the text again brings the whole style back to its defaults: the size goes from 20 to
    // 10 and the angle from 45 to 0.
    ASSERT_TRUE(s->SetDatumText("A", 1, 1, 7, 8, "b"));
    const DatumRecord& d = groupOf(*s, "A", 1).data[0];
    ASSERT_TRUE(d.label());
    EXPECT_EQ(d.label()->text, "b");
    EXPECT_EQ(d.label()->x, 7);
    EXPECT_EQ(d.label()->size, 10);
    EXPECT_EQ(d.label()->backColor, 0xFFFFFFu);
    EXPECT_EQ(d.label()->angle, 0);

    ASSERT_TRUE(s->SetGroupFontName("A", 1, "IPAMincho"));
    ASSERT_TRUE(s->SetGroupFontColor("A", 1, 1, 2));
    ASSERT_TRUE(s->SetGroupFontStyle("A", 1, 3, 4, 90, 1, 1, 0));
    ASSERT_TRUE(s->SetGroupFontSize("A", 1, 12));
    EXPECT_EQ(d.label()->fontName, "IPAMincho");
    EXPECT_EQ(d.label()->foreColor, 1u);
    EXPECT_EQ(d.label()->backColor, 2u);
    EXPECT_EQ(d.label()->style, 3);
    EXPECT_EQ(d.label()->pos, 4);
    EXPECT_EQ(d.label()->angle, 90);
    EXPECT_EQ(d.label()->size, 12);
    // The group setters change labels that exist and never create one, so datum 2 still has none.
    EXPECT_FALSE(groupOf(*s, "A", 1).data[1].label());
    // Replaces the style as a whole, so the size of 12 set just before gives way to the 20 in st.
    ASSERT_TRUE(s->SetGroupFontStyleAll("A", 1, st));
    EXPECT_EQ(d.label()->size, 20);
    EXPECT_EQ(d.label()->fontName, "");
}

// A style whose anchor is kKeepLabelPos and angle NaN sets the rest and leaves each
// label's own anchor and angle, by every member that takes both.
TEST(StoreLabels, AKeptAnchorAndAngleStayEachLabelsOwn) {
    auto s = storeWith(LTypeText);
    for (int id : {1, 2}) {
        ASSERT_TRUE(s->AddDatum("A", 1, id, 0));
        ASSERT_TRUE(s->SetDatumText("A", 1, id, 0, 0, "t"));
        LabelStyle own;
        // The two labels get different anchors and angles. With equal ones, a setter that copied
        // one label's values to the other would go unnoticed.
        own.pos = id == 1 ? 5 : 8;
        own.angle = id == 1 ? 30 : -12.5;
        ASSERT_TRUE(s->SetDatumTextStyle("A", 1, id, own));
    }
    const auto& data = groupOf(*s, "A", 1).data;
    // The trace adds the step's name to a failure message, since these same four checks run after
    // several different calls.
    auto expectOwn = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(data[0].label()->pos, 5);
        EXPECT_EQ(data[0].label()->angle, 30);
        EXPECT_EQ(data[1].label()->pos, 8);
        EXPECT_EQ(data[1].label()->angle, -12.5);
    };
    LabelStyle keep;
    keep.pos = kKeepLabelPos;
    // NaN is not equal even to itself, so this marker cannot be recognised with ==.
    keep.angle = kKeepLabelAngle;
    keep.size = 14;
    ASSERT_TRUE(s->SetDatumTextStyle("A", 1, 1, keep));
    EXPECT_EQ(data[0].label()->size, 14);
    expectOwn("one label");
    // A new size for this step proves that the call did change the labels, so unchanged anchors
    // and angles are not merely the result of a call that did nothing.
    keep.size = 16;
    ASSERT_TRUE(s->SetGroupFontStyleAll("A", 1, keep));
    EXPECT_EQ(data[1].label()->size, 16);
    expectOwn("the group");
    ASSERT_TRUE(s->SetGroupFontStyle("A", 1, 1, kKeepLabelPos, kKeepLabelAngle, 0, 1, 0));
    EXPECT_EQ(data[1].label()->underline, 1);
    expectOwn("the group's style");
    // Either one kept alone.
    keep.pos = 3;
    ASSERT_TRUE(s->SetGroupFontStyleAll("A", 1, keep));
    // The anchor was 8 and is now 3, while the angle, still marked as kept, stays at -12.5.
    EXPECT_EQ(data[1].label()->pos, 3);
    EXPECT_EQ(data[1].label()->angle, -12.5);
    keep.pos = kKeepLabelPos;
    // An angle of 0 is a real value and must be set; only NaN means keep. The anchor that is kept
    // is now the 3 from the previous call.
    keep.angle = 0;
    ASSERT_TRUE(s->SetGroupFontStyleAll("A", 1, keep));
    EXPECT_EQ(data[1].label()->pos, 3);
    EXPECT_EQ(data[1].label()->angle, 0);
}

TEST(StoreMeshes, AddMeshAndSetFlagsAndColours) {
    auto s = storeWith(LTypeMesh);
    ASSERT_TRUE(s->AddDatum("A", 1, 1, 0));
    // A grid of 3 by 2 points, stored row by row: x runs 0, 1, 2 for y = 0 and again for y = 1.
    std::vector<double> x{0, 1, 2, 0, 1, 2}, y{0, 0, 0, 1, 1, 1}, z(6, 3.0);
    EXPECT_FALSE(s->AddMeshDatum("A", 1, 1, 0, 2, {}, {}, {}));
    EXPECT_FALSE(s->AddMeshDatum("A", 1, 1, -2, -3, x, y, z));  // product 6, counts negative
    // The counts are right, but z has five values where 3 * 2 = 6 are needed.
    EXPECT_FALSE(s->AddMeshDatum("A", 1, 1, 3, 2, x, y, std::span<const double>(z).first(5)));
    ASSERT_TRUE(s->AddMeshDatum("A", 1, 1, 3, 2, x, y, z));
    const DatumRecord& d = groupOf(*s, "A", 1).data[0];
    ASSERT_TRUE(d.mesh());
    EXPECT_EQ(d.pointCount(), 6);
    EXPECT_EQ(d.mesh()->hcnt, 3);
    EXPECT_EQ(d.mesh()->vcnt, 2);
    // A new mesh starts with each point in use, flag 0xFF, and with colour 0.
    EXPECT_EQ(d.mesh()->useFlags, std::vector<std::uint8_t>(6, 0xFF));
    EXPECT_EQ(d.mesh()->colors, std::vector<COLORREF>(6, 0));
    EXPECT_EQ(d.rect, (IntRect{0, 0, 2, 1}));

    std::vector<COLORREF> five(5, 7), six(6, 7);
    // The number of colours must equal the number of points; five for six points, or none, is
    // refused.
    EXPECT_FALSE(s->SetMeshColor("A", 1, 1, five));
    EXPECT_FALSE(s->SetMeshColor("A", 1, 1, {}));
    ASSERT_TRUE(s->SetMeshColor("A", 1, 1, six));
    EXPECT_EQ(d.mesh()->colors, six);
    std::vector<std::uint8_t> flags{0, 0xFF, 0, 0xFF, 0, 0xFF};
    ASSERT_TRUE(s->SetMeshUseFlag("A", 1, 1, flags));
    EXPECT_EQ(d.mesh()->useFlags, flags);
    ASSERT_TRUE(s->AddDatum("A", 1, 2, 0));
    EXPECT_FALSE(s->SetMeshUseFlag("A", 1, 2, flags));  // no points, no mesh

    // The arrays and counts are those that succeeded above, so it is the line type of the layer
    // that makes this call fail.
    auto line = storeWith(LTypeLine);
    ASSERT_TRUE(line->AddDatum("A", 1, 1, 0));
    EXPECT_FALSE(line->AddMeshDatum("A", 1, 1, 3, 2, x, y, z));
}

TEST(StoreImages, PointLayerImagesNeedAGroup) {
    CMapDataStore s;
    s.Init();
    ASSERT_TRUE(s.MakeLayer("P", LTypePoint));
    // The layer exists and has the right type, but no group belongs to it yet. The same layer
    // accepts an image once AllocGroup has run.
    EXPECT_FALSE(s.SetLayerImage("P", "a.bmp", "b.bmp", 16, 16, 0, 1000));
    ASSERT_TRUE(s.AllocGroup("P", 1, LTypePoint, "", 1, 0, 0));
    // Set before the image on purpose: SetLayerImage must leave this position alone.
    ASSERT_TRUE(s.SetLayerImagePos("P", 5));
    ASSERT_TRUE(s.SetLayerImage("P", "a.bmp", "b.bmp", 16, 24, 0, 1000));
    const LayerRecord& l = s.layer(0);
    EXPECT_EQ(l.imgFile, "a.bmp");
    EXPECT_EQ(l.bmHeight, 24);
    EXPECT_EQ(l.imgDisplay, 0);
    EXPECT_EQ(l.imgPos, 5);  // kept
    ASSERT_TRUE(s.ShowLayerImage("P", 1));
    EXPECT_EQ(l.imgDisplay, 1);
    EXPECT_FALSE(s.SetLayerImage("P", std::string(512, 'f'), "", 1, 1, 0, 0));

    ASSERT_TRUE(s.SetSubLayer("P", "", 2, 1, 0, 1, 0, 0));
    EXPECT_FALSE(s.SetSubLayerImage("P", 3, "s.bmp", "", 8, 8, 0, 0));
    // Position and display are set first here as well, but SetSubLayerImage puts both back to 0,
    // unlike the layer call, which keeps its position. A caller has to set them after the image.
    ASSERT_TRUE(s.SetSubLayerImagePos("P", 2, 4));
    ASSERT_TRUE(s.ShowSubLayerImage("P", 2, 1));
    ASSERT_TRUE(s.SetSubLayerImage("P", 2, "s.bmp", "t.bmp", 8, 9, 1, 2));
    const SubLayerRecord& sub = l.subLayers[0];
    EXPECT_EQ(sub.imgFile, "s.bmp");
    EXPECT_EQ(sub.imgPos, 0);  // reset
    EXPECT_EQ(sub.imgDisplay, 0);

    // Image calls are refused on a line layer even though it has a group, and the same goes for
    // showing an image on its sub-layer.
    ASSERT_TRUE(s.AllocGroup("L", 1, LTypeLine, "", 2, 0, 0));
    EXPECT_FALSE(s.SetLayerImage("L", "a.bmp", "", 1, 1, 0, 0));
    EXPECT_FALSE(s.ShowLayerImage("L", 1));
    ASSERT_TRUE(s.SetSubLayer("L", "", 1, 1, 0, 1, 0, 0));
    EXPECT_FALSE(s.ShowSubLayerImage("L", 1, 1));
}

TEST(StoreGroups, OlderTextFileGroup) {
    CMapDataStore s;
    s.Init();
    EXPECT_FALSE(s.LoadVnrFileAsGroup("x.arc", ""));  // no reader installed
    ASSERT_TRUE(s.AllocGroup("A", 1, LTypeLine, "", 1, 0, 0));
    ASSERT_TRUE(s.DeleteLayerGroup("A", 1));  // slot 0 free: not reused by the file loader
    // Stands in for a file reader. The store has already made the slot and stored the path when it
    // calls this. The reader then names the group, adds a layer and links the two; returning false
    // makes the load fail.
    s.setVnrGroupReader([](CMapDataStore& st, int slot, const std::string& path, std::string_view code) {
        if (path == "bad") return false;
        EXPECT_EQ(st.group(slot).path, path);
        if (!st.SetGroupIdentity(slot, code, 7)) return false;
        const int layer = st.AddLayerAt(0, code, LTypeLine);
        return st.AppendIndexPair(slot, layer);
    });
    ASSERT_TRUE(s.LoadVnrFileAsGroup("k-1.arc", "ARC"));
    // Slot 1, although slot 0 is free: the loader appends, whereas AllocGroup would have reused
    // the freed slot.
    EXPECT_EQ(s.FindGroupSlot("ARC", 7), 1);
    EXPECT_TRUE(s.AddDatum("ARC", 7, 1, 0));
    EXPECT_FALSE(s.LoadVnrFileAsGroup("bad", "X"));
    // The count covers the freed slot 0 and the loaded group in slot 1. The failed load must not
    // leave a third slot behind.
    EXPECT_EQ(s.groupCount(), 2);
    EXPECT_FALSE(s.LoadVnrFileAsGroup(std::string(600, 'p'), "X"));
}

}  // namespace
