// Selection state, datum read-outs, the fit of the view and the culling tests.

#include "mapcontrol/store/map_data_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace dorn::mapcontrol;

namespace {

// Two layers: "LOW" (index 2, drawn first) and "TOP" (index 1, drawn last); groups in view.
std::unique_ptr<CMapDataStore> selectionStore() {
    auto s = std::make_unique<CMapDataStore>();
    s->Init();
    EXPECT_TRUE(s->AllocGroup("TOP", 1, LTypePoint, "", 1, 0, 0));
    EXPECT_TRUE(s->AllocGroup("LOW", 1, LTypePoint, "", 2, 0, 0));
    for (const char* code : {"TOP", "LOW"}) {
        for (int id : {1, 2}) {
            EXPECT_TRUE(s->AddDatum(code, 1, id, 0));
            EXPECT_TRUE(s->AddDatumPoint(code, 1, id, id, id, 0));
        }
        // CountActiveData leaves out a group whose inView is 0, so the flag is set by hand here;
        // without it the selections made by the tests would not count.
        s->groupMutable(s->FindGroupSlot(code, 1)).inView = 1;
    }
    return s;
}

TEST(StoreSelection, FirstActiveIsTheTopmost) {
    auto s = selectionStore();
    // The code starts as "x" to show that a search without a result empties it as well as
    // returning -1.
    std::string code = "x";
    int grp = 0;
    EXPECT_EQ(s->GetFirstActiveDatum(code, grp), -1);
    EXPECT_TRUE(code.empty());
    // Both layers hold a selection after these two calls. Datum 2 of TOP is reported because index
    // 1 is drawn last and so lies above index 2.
    ASSERT_TRUE(s->SetActiveDatum("LOW", 1, 1));
    ASSERT_TRUE(s->SetActiveDatum("TOP", 1, 2));
    EXPECT_EQ(s->GetFirstActiveDatum(code, grp), 2);
    EXPECT_EQ(code, "TOP");
    EXPECT_EQ(grp, 1);
    // An id that the group does not hold and a layer code that does not exist are both refused
    // with false.
    EXPECT_FALSE(s->SetActiveDatum("TOP", 1, 9));
    EXPECT_FALSE(s->SetActiveDatum("NONE", 1, 1));
}

TEST(StoreSelection, InactiveLayerHidesAndKeepsItsSelection) {
    auto s = selectionStore();
    // The last argument, 1, selects datum 1 of TOP through the info call instead of
    // SetActiveDatum; the 0 before it is the line tag.
    ASSERT_TRUE(s->SetDatumInfoEx("TOP", 1, 1, 0, 1));
    ASSERT_TRUE(s->SetActiveDatum("LOW", 1, 2));
    ASSERT_TRUE(s->SetLayerActive("TOP", 0));
    EXPECT_FALSE(s->SetActiveDatum("TOP", 1, 2));
    // TOP still holds its selected datum 1, but an inactive layer does not count, which leaves
    // datum 2 of LOW.
    EXPECT_EQ(s->CountActiveData(), 1);
    std::string code;
    int grp = 0;
    EXPECT_EQ(s->GetFirstActiveDatum(code, grp), 2);
    EXPECT_EQ(code, "LOW");
    // The reset passes over the inactive TOP. Once that layer is active again the count is 1, and
    // the read-out below names datum 1 of TOP, not the datum of LOW that was cleared.
    EXPECT_EQ(s->ResetAllActive(), 1);
    ASSERT_TRUE(s->SetLayerActive("TOP", 1));
    EXPECT_EQ(s->CountActiveData(), 1);
    std::vector<std::string> codes;
    std::vector<std::int32_t> grps, ids;
    EXPECT_EQ(s->GetActiveData(codes, grps, ids), 1);
    EXPECT_EQ(codes, std::vector<std::string>{"TOP"});
    EXPECT_EQ(ids, std::vector<std::int32_t>{1});
}

TEST(StoreSelection, CountFollowsDisplayAndGroupInView) {
    auto s = selectionStore();
    for (const char* code : {"TOP", "LOW"})
        for (int id : {1, 2}) ASSERT_TRUE(s->SetActiveDatum(code, 1, id));
    EXPECT_EQ(s->CountActiveData(), 4);
    std::vector<std::string> codes;
    std::vector<std::int32_t> grps, ids;
    EXPECT_EQ(s->GetActiveData(codes, grps, ids), 4);
    EXPECT_EQ(codes, (std::vector<std::string>{"LOW", "LOW", "TOP", "TOP"}));  // drawing order
    s->groupMutable(s->FindGroupSlot("LOW", 1)).inView = 0;  // panned away and redrawn
    EXPECT_EQ(s->CountActiveData(), 2);
    // LOW is already out of view from the step above, so hiding TOP takes away the remaining two.
    ASSERT_TRUE(s->SetLayerDisplay("TOP", 0));
    EXPECT_EQ(s->CountActiveData(), 0);
}

TEST(StoreQueries, LocateDatumAveragesPointsWithOrigin) {
    CMapDataStore s;
    s.Init();
    ASSERT_TRUE(s.AllocGroup("A", 1, LTypePolygon, "", 1, 100, 200));
    // Both data describe the same square. Datum 1 gets the four corners, datum 2 also the fifth
    // point, which repeats the first corner and closes the ring.
    const double xs[] = {0, 10, 10, 0, 0}, ys[] = {0, 0, 10, 10, 0};
    ASSERT_TRUE(s.AddDatum("A", 1, 1, 0));
    ASSERT_TRUE(s.AddDatum("A", 1, 2, 0));
    for (int i = 0; i < 5; ++i) {
        if (i < 4) {
            ASSERT_TRUE(s.AddDatumPoint("A", 1, 1, xs[i], ys[i], 0));
        }
        ASSERT_TRUE(s.AddDatumPoint("A", 1, 2, xs[i], ys[i], 0));
    }
    // Datum 2 is selected beforehand so that the call below has a selection to clear.
    ASSERT_TRUE(s.SetActiveDatum("A", 1, 2));
    double x = -1, y = -1;
    // The centre is the mean of the points plus the group's origin: (0 + 10 + 10 + 0) / 4 = 5
    // gives x = 100 + 5 and y = 200 + 5. With 1 as the fourth argument the datum also ends up as
    // the only selected one.
    ASSERT_TRUE(s.LocateDatum(1, "A", 1, 1, x, y));
    EXPECT_DOUBLE_EQ(x, 105);
    EXPECT_DOUBLE_EQ(y, 205);
    const GroupRecord& g = s.group(0);
    EXPECT_EQ(g.data[0].active, 1);
    EXPECT_EQ(g.data[1].active, 0);  // reset before
    // The closing point weighs as much as the others: 20 / 5 = 4, hence 104 and 204. The result is
    // the mean of the points as stored, not the centroid of the polygon's area.
    ASSERT_TRUE(s.LocateDatum(2, "A", 1, 0, x, y));
    EXPECT_DOUBLE_EQ(x, 104);
    EXPECT_DOUBLE_EQ(y, 204);

    // The failures treat the outputs differently. An unknown layer leaves x at -1, an unknown id
    // sets it to 0, and a datum without points leaves it as it was, so x means nothing unless the
    // call returned true.
    x = y = -1;
    EXPECT_FALSE(s.LocateDatum(1, "B", 1, 0, x, y));
    EXPECT_EQ(x, -1);
    EXPECT_FALSE(s.LocateDatum(9, "A", 1, 0, x, y));
    EXPECT_EQ(x, 0);
    // A datum without points has no centre.
    ASSERT_TRUE(s.AddDatum("A", 1, 3, 0));
    x = y = 7;
    EXPECT_FALSE(s.LocateDatum(3, "A", 1, 0, x, y));
    EXPECT_EQ(x, 7);
}

TEST(StoreQueries, PointsInfoAndOrigin) {
    CMapDataStore s;
    s.Init();
    ASSERT_TRUE(s.AllocGroup("C", 1, LTypeCircle, "", 1, 1000, 2000));
    ASSERT_TRUE(s.AddDatum("C", 1, 1, 3));
    ASSERT_TRUE(s.AddDatumPoint("C", 1, 1, 1, 2, 9));
    std::vector<double> px, py, pz;
    // The stored point (1, 2) comes back with the group's origin (1000, 2000) added, while z is
    // handed out unchanged.
    ASSERT_TRUE(s.GetDatumPointsEx(1, "C", 1, px, py, &pz));
    EXPECT_EQ(px, std::vector<double>{1001});
    EXPECT_EQ(py, std::vector<double>{2002});
    EXPECT_EQ(pz, std::vector<double>{9});
    EXPECT_FALSE(s.GetDatumPoints(2, "C", 1, px, py));
    DatumInfo info;
    ASSERT_TRUE(s.GetDatumInfoEx("C", 1, 1, info));
    EXPECT_EQ(info.layerType, LTypeCircle);
    EXPECT_EQ(info.lineTag, 3);
    EXPECT_EQ(info.pointCount, 1);
    EXPECT_EQ(info.active, 0);
    ASSERT_TRUE(s.SetDatumInfoEx("C", 1, 1, -1, 2));  // only 1 selects
    ASSERT_TRUE(s.GetDatumInfoEx("C", 1, 1, info));
    EXPECT_EQ(info.active, 0);
    EXPECT_EQ(info.lineTag, -1);
    double ox = -1, oy = -1;
    ASSERT_TRUE(s.GetDatumGroupOrigin("C", 1, 1, ox, oy));
    EXPECT_EQ(ox, 1000);
    // For an unknown datum x drops from 1000 to 0 instead of keeping the value of the call before.
    EXPECT_FALSE(s.GetDatumGroupOrigin("C", 1, 5, ox, oy));
    EXPECT_EQ(ox, 0);
}

TEST(StoreQueries, FitExtent) {
    CMapDataStore s;
    s.Init();
    s.view().pixelsPerMetre = 4000;
    double cx = -1, cy = -1;
    // An empty store has nothing to fit: the result is 0 and cx keeps its value.
    EXPECT_EQ(s.FitExtent(500, 500, 0, 0, cx, cy), 0);
    EXPECT_EQ(cx, -1);
    ASSERT_TRUE(s.AllocGroup("A", 1, LTypeLine, "", 1, 0, 0));
    ASSERT_TRUE(s.AllocGroup("E", 1, LTypeLine, "", 2, 5000, 5000));  // no data: not counted
    ASSERT_TRUE(s.AddDatum("A", 1, 1, 0));
    ASSERT_TRUE(s.AddDatumPoint("A", 1, 1, 0, 0, 0));
    ASSERT_TRUE(s.AddDatumPoint("A", 1, 1, 1000, 500, 0));
    // An axis needs a zoom of extent × 4000 / (size - 4), and the larger of the two wins. In the
    // first case the width of 1000 asks for 4000000 / 496 = 8064.5, rounded up to 8065, and the
    // height for half of that. The rate of 10 counts only with applyRate 1, where it widens the
    // result by a fifth: 8065 × 1.2 = 9678. In the third case both axes give 8000.
    struct Case {
        int w, h, applyRate;
        std::int16_t rate;
        int zoom;
        double cx, cy;
    } cases[] = {
        // The extent spans at most size - 4 pixels (the frame's pixel and half a pixel of
        // rounding on each side), the zoom rounded up.
        {500, 500, 0, 10, 8065, 500, 250},
        {500, 500, 1, 10, 9678, 500, 250},
        {504, 254, 0, 0, 8000, 500, 250},  // exactly: not a zoom more
        {0, 500, 0, 0, 0, 500, 250},  // no width: no zoom
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.FitExtent(c.w, c.h, c.applyRate, c.rate, cx, cy), c.zoom) << c.w << " " << c.applyRate;
        // The centre is set in the last case too, although its zoom of 0 says that nothing could
        // be fitted.
        EXPECT_DOUBLE_EQ(cx, c.cx);
        EXPECT_DOUBLE_EQ(cy, c.cy);
    }
    // A huge extent in a tiny window stays within the zoom range.
    ASSERT_TRUE(s.AddDatumPoint("A", 1, 1, 1e12, 1e12, 0));
    EXPECT_EQ(s.FitExtent(1, 1, 0, 0, cx, cy), kMaxZoom);
}

TEST(StoreCulling, RectsMatch) {
    // The tolerance is relative: 100 agrees with 99 but not with 98, and -100 with -99 but not
    // with -50. One side out of tolerance is enough to fail. Around 0 the sign decides: 0 agrees
    // with -5 here, but 10 does not agree with 0.
    struct Case {
        IntRect a, b;
        bool match;
    } cases[] = {
        {{0, 0, 100, 100}, {0, 0, 99, 100}, true},
        {{0, 0, 100, 100}, {0, 0, 98, 100}, false},
        {{0, 0, 100, 100}, {-5, -5, 100, 100}, true},
        {{10, 10, 100, 100}, {0, 10, 100, 100}, false},  // a positive value never agrees with 0
        {{-100, 0, 0, 0}, {-99, 0, 0, 0}, true},
        {{-100, 0, 0, 0}, {-50, 0, 0, 0}, false},
        {{-5, 0, 0, 0}, {5, 0, 0, 0}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(CMapDataStore::RectsMatch(c.a, c.b), c.match);
}

TEST(StoreCulling, PolylineHitsRects) {
    // The second rectangle lies away from every line in the table, so a hit there can only come
    // from the view.
    const IntRect view{0, 0, 100, 100}, none{-1000, -1000, -900, -900};
    // The ring has no corner in the view and no edge through it, yet it surrounds the view and
    // must count as a hit. The long lines span 4,000,000,000 in a coordinate, more than a 32-bit
    // integer holds, so a crossing worked out from 32-bit differences would go wrong on them.
    struct Case {
        const char* name;
        std::vector<ScreenPoint> pts;
        bool hit;
    } cases[] = {
        {"point inside", {{50, 50}}, true},
        {"point on the right edge is outside", {{100, 50}}, false},
        {"end inside", {{50, 50}, {500, 500}}, true},
        {"crossing with both ends outside", {{-50, 50}, {150, 60}}, true},
        {"diagonal crossing", {{-10, -20}, {120, 110}}, true},
        {"passing beside", {{-50, 150}, {150, 300}}, false},
        {"all on one side", {{-50, -10}, {-20, 200}}, false},
        {"ring around the view", {{-10, -10}, {110, -10}, {110, 110}, {-10, 110}, {-10, -10}}, true},
        {"far outside, large coordinates", {{2000000000, -2000000000}, {2100000000, 2000000000}}, false},
        {"long crossing line", {{-2000000000, -1000000000}, {2000000000, 1000000000}}, true},
        {"no points", {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(CMapDataStore::PolylineHitsRects(c.pts, view, none), c.hit) << c.name;
    // The second rectangle counts too; a single point is only tested against the first.
    const std::vector<ScreenPoint> seg{{-950, -950}, {-940, -940}};
    EXPECT_TRUE(CMapDataStore::PolylineHitsRects(seg, view, none));
    const std::vector<ScreenPoint> one{{-950, -950}};
    EXPECT_FALSE(CMapDataStore::PolylineHitsRects(one, view, none));
}

TEST(StoreCulling, ShapeRectVisible) {
    const IntRect view{0, 0, 100, 100}, none{-1000, -1000, -900, -900};
    EXPECT_TRUE(CMapDataStore::ShapeRectVisible({90, 90, 120, 120}, view, none));
    EXPECT_TRUE(CMapDataStore::ShapeRectVisible({120, 120, 90, 90}, view, none));  // normalised
    EXPECT_FALSE(CMapDataStore::ShapeRectVisible({100, 0, 150, 100}, view, none));  // touching only
    // This shape lies in the second rectangle only; meeting either one is enough.
    EXPECT_TRUE(CMapDataStore::ShapeRectVisible({-950, -950, -940, -940}, view, none));
    // Not meeting, but within the 1 % tolerance of the view rectangle.
    EXPECT_TRUE(CMapDataStore::ShapeRectVisible({0, 0, 100, 100}, {0, 0, 99, 100}, none) == true);
    // A rectangle without size on the far corner of the view overlaps nothing. It passes because
    // 1000 and 995 differ by only 0.5 %.
    EXPECT_TRUE(CMapDataStore::ShapeRectVisible({1000, 1000, 1000, 1000}, {995, 995, 1000, 1000}, none));
}

}  // namespace
