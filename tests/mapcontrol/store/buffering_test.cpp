// Polygon intersection and union, and their results stored as new data.

#include "common/rings/ring_area.h"
#include "mapcontrol/store/geometry/buffering.h"
#include "mapcontrol/store/map_data_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include "tests/app/analysis/holed_lists.h"

using namespace dorn::mapcontrol;
namespace rings = dorn::rings;
using dorn::testing::RingPoints;

namespace {

using Pts = std::vector<Point3>;

Pts rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

struct Rings {
    std::vector<int> lengths;
    double area = 0;  // outer rings count positive, holes negative
};

std::vector<int> ringLengths(const Pts& p) {
    std::vector<std::pair<int, int>> rings;
    rings::PolygonRingsOfPoints(p, rings);
    std::vector<int> lengths;
    for (auto [b, e] : rings) lengths.push_back(e - b);
    return lengths;
}

Rings ringsOf(const Pts& p) {
    Rings r;
    r.lengths = ringLengths(p);
    std::size_t at = 0;
    for (int len : r.lengths) {
        r.area += rings::RingAreaOfPoints(std::span<const Point3>(p).subspan(at, len));
        at += len;
    }
    return r;
}

TEST(GeometryOverlay, TableOfCases) {
    struct Case {
        const char* name;
        Pts a, b;
        double interArea;
        std::vector<int> interRings;
        double unionArea;
        std::vector<int> unionRings;
    } cases[] = {
        {"identical squares", rect(0, 0, 10, 10), rect(0, 0, 10, 10), 100, {5}, 100, {5}},
        {"corner overlap", rect(0, 0, 10, 10), rect(5, 5, 15, 15), 25, {5}, 175, {9}},
        {"disjoint", rect(0, 0, 10, 10), rect(20, 0, 30, 10), 0, {}, 200, {5, 5}},
        {"one inside the other", rect(0, 0, 10, 10), rect(2, 2, 8, 8), 36, {5}, 100, {5}},
        {"sharing one edge", rect(0, 0, 10, 10), rect(10, 0, 20, 10), 0, {}, 200, {7}},
        {"crossing bars", rect(0, 4, 20, 6), rect(9, 0, 11, 20), 4, {5}, 76, {13}},
    };
    for (const auto& c : cases) {
        Pts out;
        BufferPolygon(c.a, c.b, out);
        Rings ri = ringsOf(out);
        EXPECT_NEAR(ri.area, c.interArea, 1e-9) << c.name;
        EXPECT_EQ(ri.lengths, c.interRings) << c.name;
        CMapDataStore::BufferPolygonUnion(c.a, c.b, out);
        Rings ru = ringsOf(out);
        EXPECT_NEAR(ru.area, c.unionArea, 1e-9) << c.name;
        EXPECT_EQ(ru.lengths, c.unionRings) << c.name;
    }
}

// Outlines that run along each other over a stretch, or a vertex that lies on the other's
// edge: common in parcel data, where neighbours share boundaries that carry extra vertices.
TEST(GeometryOverlay, BoundariesThatRunTogether) {
    auto closed = [](std::vector<std::pair<double, double>> xy) {
        Pts p;
        for (auto [x, y] : xy) p.push_back({x, y, 0});
        p.push_back(p.front());
        return p;
    };
    struct Case {
        const char* name;
        Pts a, b;
        double interArea, unionArea;
    } cases[] = {
        {"extra vertex on the common stretch", closed({{9, 6}, {6, 6}, {3, 6}, {2, 7}, {3, 4}, {6, 1}}),
         rect(4, 4, 9, 6), 8.8, 20.2},
        {"vertex lying on the other's edge", closed({{4, 9}, {3, 8}, {5, 5}}), closed({{7, 8}, {1, 10}, {3, 4}}), 2.4,
         16.1},
        {"touching along a stretch, overlapping elsewhere",
         closed({{2, 4}, {7, 4}, {7, 6}, {3, 6}, {3, 8}, {2, 8}}), closed({{5, 7}, {2, 9}, {3, 7}, {3, 5}, {9, 4}}),
         5.416666666666667, 17.583333333333336},
        {"neighbour parcel, extra vertex on the common side", closed({{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}),
         rect(10, 0, 20, 10), 0, 200},
        {"overlapping parcel, extra vertex inside", closed({{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}),
         rect(5, 0, 15, 10), 50, 150},
    };
    for (const auto& c : cases) {
        Pts out;
        BufferPolygon(c.a, c.b, out);
        EXPECT_NEAR(ringsOf(out).area, c.interArea, 1e-9) << c.name;
        CMapDataStore::BufferPolygonUnion(c.a, c.b, out);
        EXPECT_NEAR(ringsOf(out).area, c.unionArea, 1e-9) << c.name;
    }
}

// Neighbouring parcels in plane coordinates, one with extra vertices on the common side that
// lie a rounding error off the other's straight edge: the edges run nearly together, and a
// crossing computed from their slopes landed a tenth of a millimetre off both, which left a
// sliver of 0.015 m2 as their overlap.
TEST(GeometryOverlay, NeighboursWhoseCommonSideBendsByARoundingError) {
    const Pts a = {{-39325.065521, -49803.157427, 0}, {-39348.325917, -49497.78995, 0}, {-39343.403072, -49489.55778, 0},
                   {-39204.512028, -49439.182446, 0}, {-39155.101958, -49421.261573, 0}, {-39027.442564, -49374.959921, 0},
                   {-39000.0, -49365.006592, 0},      {-39000.0, -50000.0, 0},          {-39078.947934, -50000.0, 0},
                   {-39325.065521, -49803.157427, 0}};
    const Pts b = {{-39343.403072, -49489.55778, 0}, {-39417.765652, -49317.528045, 0}, {-39248.152221, -49000.0, 0},
                   {-39000.0, -49000.0, 0},          {-39000.0, -49365.006592, 0},      {-39343.403072, -49489.55778, 0}};
    // GEOS on the same points: 2.7238671918894397e-05 and 316622.2886117525.
    Pts out;
    BufferPolygon(a, b, out);
    EXPECT_NEAR(ringsOf(out).area, 2.7238671918894397e-05, 1e-6);
    BufferPolygon(b, a, out);
    EXPECT_NEAR(ringsOf(out).area, 2.7238671918894397e-05, 1e-6);
    CMapDataStore::BufferPolygonUnion(a, b, out);
    EXPECT_NEAR(ringsOf(out).area, 316622.2886117525, 1e-4);
}

TEST(GeometryOverlay, SharedEdgeUnionKeepsItsEndPoints) {
    Pts out;
    CMapDataStore::BufferPolygonUnion(rect(0, 0, 10, 10), rect(10, 0, 20, 10), out);
    ASSERT_EQ(out.size(), 7u);
    int onShared = 0;
    for (const Point3& p : out) {
        if (p.x == 10 && (p.y == 0 || p.y == 10)) ++onShared;
        EXPECT_FALSE(p.x == 10 && p.y == 5);
    }
    EXPECT_EQ(onShared, 2);
    EXPECT_GT(rings::RingAreaOfPoints(out), 0);
}

TEST(GeometryOverlay, SeveralRingsStartAtTheirLowestVertex) {
    Pts out;
    CMapDataStore::BufferPolygonUnion(rect(20, 5, 30, 15), rect(0, 0, 10, 10), out);
    std::vector<int> lengths = ringLengths(out);
    ASSERT_EQ(lengths.size(), 2u);
    EXPECT_EQ(out[0].x, 0);  // the ring with the smaller lowest vertex comes first
    EXPECT_EQ(out[0].y, 0);
    EXPECT_EQ(out[5].x, 20);
    EXPECT_EQ(out[5].y, 5);
    // Rings with holes keep outer rings positive and holes negative.
    Pts holed = rect(0, 0, 30, 30);
    const Pts hole = rect(10, 10, 20, 20);
    holed.insert(holed.end(), hole.rbegin(), hole.rend());
    BufferPolygon(holed, rect(0, 0, 30, 30), out);
    EXPECT_NEAR(ringsOf(out).area, 800, 1e-9);
    std::size_t second = 0;
    lengths = ringLengths(out);
    ASSERT_EQ(lengths.size(), 2u);
    second = lengths[0];
    EXPECT_GT(rings::RingAreaOfPoints(std::span<const Point3>(out).first(lengths[0])), 0);
    EXPECT_LT(rings::RingAreaOfPoints(std::span<const Point3>(out).subspan(second, lengths[1])), 0);
}

Pts pointsOf(const std::vector<double>& x, const std::vector<double>& y) {
    Pts p;
    for (std::size_t i = 0; i < x.size(); ++i) p.push_back({x[i], y[i], 0});
    return p;
}

// Antennas and back-tracked edges add nothing and close no notch, as either operand, in the
// intersection, the union and the store's fold of the active polygons.
TEST(GeometryOverlay, AntennasAndBackTrackedEdgesAddNoArea) {
    const Pts all = rect(-5, -5, 105, 105), right = rect(2, -1, 30, 20), apart = rect(50, 50, 60, 60);
    for (const dorn::testing::AntennaList& l : dorn::testing::AntennaLists()) {
        SCOPED_TRACE(l.name);
        const Pts p = pointsOf(l.x, l.y);
        Pts out;
        BufferPolygon(p, all, out);
        EXPECT_NEAR(ringsOf(out).area, l.area, 1e-9);
        BufferPolygon(all, p, out);
        EXPECT_NEAR(ringsOf(out).area, l.area, 1e-9);
        BufferPolygon(p, right, out);
        EXPECT_NEAR(ringsOf(out).area, l.right, 1e-9);
        BufferPolygon(right, p, out);
        EXPECT_NEAR(ringsOf(out).area, l.right, 1e-9);
        CMapDataStore::BufferPolygonUnion(p, apart, out);
        EXPECT_NEAR(ringsOf(out).area, l.area + 100, 1e-9);

        CMapDataStore s;
        s.Init();
        ASSERT_TRUE(s.AllocGroup("A", 1, LTypePolygon, "", 1, 0, 0));
        ASSERT_TRUE(s.AllocGroup("C", 1, LTypePolygon, "", 2, 0, 0));
        for (const auto& [id, q] : {std::pair{1, p}, std::pair{2, right}}) {
            ASSERT_TRUE(s.AddDatum("A", 1, id, 0));
            for (const Point3& v : q) ASSERT_TRUE(s.AddDatumPoint("A", 1, id, v.x, v.y, 0));
            ASSERT_TRUE(s.SetDatumInfoEx("A", 1, id, 0, 1));
        }
        for (int g = 0; g < s.groupCount(); ++g) s.groupMutable(g).inView = 1;
        std::vector<std::int32_t> ids;
        ASSERT_EQ(s.BufferActivePolygons(0, "C", 1, ids), 1);
        std::vector<double> x, y;
        ASSERT_TRUE(s.GetDatumPoints(ids[0], "C", 1, x, y));
        EXPECT_NEAR(ringsOf(pointsOf(x, y)).area, l.right, 1e-9);
    }
}

TEST(GeometryOverlay, DegenerateInputNeitherCrashesNorLoops) {
    const Pts shapes[] = {
        {{1, 1, 0}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}},         // zero-length edge
        {{0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 0}, {0, 0, 0}},  // self-touching
        {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {0, 0, 0}},                        // no area
        {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}},          // bow tie
        rect(0, 0, 10, 10),
    };
    for (const Pts& a : shapes)
        for (const Pts& b : shapes) {
            Pts out;
            BufferPolygon(a, b, out);
            CMapDataStore::BufferPolygonUnion(a, b, out);
            EXPECT_LE(out.size(), 4 * (a.size() + b.size()));
        }
}

TEST(GeometryOverlay, SnapAndExtents) {
    const Pts p{{0, 0, 0}, {10, 0, 0}, {10.00005, 0, 0}};
    const Pts q{{0.00005, 0.00005, 5}, {10.0001, 0, 0}, {3, 3, 0}, {0.00011, 0, 0}};
    Pts out;
    CMapDataStore::SnapPoints(p, q, out);
    EXPECT_EQ(out[0].x, 0);
    EXPECT_EQ(out[0].y, 0);
    EXPECT_EQ(out[0].z, 5);
    EXPECT_EQ(out[1].x, 10);  // the first point of p within reach wins
    EXPECT_EQ(out[2].x, 3);
    EXPECT_EQ(out[3].x, 0.00011);  // just out of reach
    EXPECT_TRUE(CMapDataStore::ExtentsOverlap({0, 0, 10, 10}, {10, 10, 20, 20}));  // touching borders
    EXPECT_FALSE(CMapDataStore::ExtentsOverlap({0, 0, 10, 10}, {11, 0, 20, 10}));
}

// ---- stored results ----

struct OverlayStore {
    std::unique_ptr<CMapDataStore> s = std::make_unique<CMapDataStore>();
    OverlayStore() {
        s->Init();
        EXPECT_TRUE(s->AllocGroup("A", 1, LTypePolygon, "", 1, 0, 0));
        EXPECT_TRUE(s->AllocGroup("B", 1, LTypePolygon, "", 2, 0, 0));
        EXPECT_TRUE(s->AllocGroup("C", 1, LTypePolygon, "", 3, 100, 100));  // results relative to (100, 100)
        EXPECT_TRUE(s->AllocGroup("L", 1, LTypeLine, "", 4, 0, 0));
    }
    void add(const char* code, int id, const Pts& p, bool active = false) {
        EXPECT_TRUE(s->AddDatum(code, 1, id, 0));
        for (const Point3& q : p) EXPECT_TRUE(s->AddDatumPoint(code, 1, id, q.x, q.y, 0));
        if (active) {
            EXPECT_TRUE(s->SetDatumInfoEx(code, 1, id, 0, 1));
        }
    }
    Pts absolute(const char* code, int id) {
        std::vector<double> x, y;
        EXPECT_TRUE(s->GetDatumPoints(id, code, 1, x, y));
        Pts p;
        for (std::size_t i = 0; i < x.size(); ++i) p.push_back({x[i], y[i], 0});
        return p;
    }
    void allInView() {
        for (int g = 0; g < s->groupCount(); ++g) s->groupMutable(g).inView = 1;
    }
};

// What the overlays store reads back by the ring rule as the rings of the result, each
// polygon's outer ring counter-clockwise and its holes clockwise: a hole from the outer
// ring's lowest vertex, holes touching at a vertex, parts meeting at their lowest vertex,
// an island in a hole, a rectangle's clip pinched at a corner (a ring through one vertex
// twice, written as its two loops), and a target the first operand covers whole.
TEST(GeometryOverlayStore, ResultsReadBackAsTheirRings) {
    auto closed = [](const RingPoints& r) {
        Pts p;
        for (auto [x, y] : r) p.push_back({x, y, 0});
        return p;
    };
    auto list = [&](const std::vector<RingPoints>& rings) {
        Pts p;
        for (const RingPoints& r : rings) rings::AppendRing(p, std::span<const Point3>(closed(r)));
        return p;
    };
    const RingPoints square{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, big{{0, 0}, {30, 0}, {30, 30}, {0, 30}};
    const RingPoints corner{{0, 0}, {2, 4}, {4, 2}};  // clockwise
    const RingPoints holeA{{5, 5}, {5, 15}, {15, 15}, {15, 5}}, holeB{{15, 15}, {15, 25}, {25, 25}, {25, 15}};
    const RingPoints island{{10, 10}, {12, 10}, {12, 12}, {10, 12}};
    struct Case {
        const char* name;
        Pts a, b;
        bool unite;
        std::vector<RingPoints> rings;
    };
    const std::vector<Case> cases = {
        {"a hole from the outer ring's lowest vertex", list({square, corner}), rect(-1, -1, 11, 11), false,
         {square, corner}},
        {"holes touching at a vertex, an island in one", list({big, holeA, holeB, island}), rect(-1, -1, 31, 31),
         false, {big, holeA, holeB, island}},
        {"parts meeting at their lowest vertex", list({{{0, 0}, {10, 1}, {10, 5}}}),
         list({{{0, 0}, {10, -5}, {10, -1}}}), true, {{{0, 0}, {10, 1}, {10, 5}}, {{0, 0}, {10, -5}, {10, -1}}}},
        {"a rectangle's clip pinched at its lowest corner", list({{{0, 0}, {10, 0}, {10, 5}, {2, 2}, {5, 10}, {0, 10}}}),
         rect(2, 2, 10, 10), false, {{{2, 2}, {10, 2}, {10, 5}}, {{2, 2}, {5, 10}, {2, 10}}}},
        {"a rectangle's clip pinched at another corner", list({{{5, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 5}, {10, 10}}}),
         rect(2, 2, 10, 10), false, {{{2, 6}, {10, 10}, {2, 10}}, {{6, 2}, {10, 2}, {10, 10}}}},
        {"a target covered whole, drawn clockwise", rect(-10, -10, 40, 40), list({{{5, 8}, {8, 8}, {8, 5}, {5, 5}}}),
         false, {{{5, 5}, {8, 5}, {8, 8}, {5, 8}}}},
        {"a target covered whole, with a hole from its first vertex", rect(-10, -10, 40, 40),
         list({square, corner}), false, {square, corner}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pts out;
        if (c.unite) CMapDataStore::BufferPolygonUnion(c.a, c.b, out);
        else BufferPolygon(c.a, c.b, out);
        std::vector<double> x, y;
        for (const Point3& p : out) x.push_back(p.x), y.push_back(p.y);
        EXPECT_EQ(dorn::testing::RingsReadBack(x, y), dorn::testing::LowestFirst(c.rings));
        if (c.unite) continue;
        // Stored pair by pair, the same.
        OverlayStore f;
        f.add("A", 1, c.a);
        f.add("B", 1, c.b);
        std::vector<std::int32_t> ia, ib, ic;
        ASSERT_EQ(f.s->BufferPolygons(0, "A", 1, "B", 1, "C", 1, ia, ib, ic), 1);
        ASSERT_TRUE(f.s->GetDatumPoints(ic[0], "C", 1, x, y));
        EXPECT_EQ(dorn::testing::RingsReadBack(x, y), dorn::testing::LowestFirst(c.rings));
    }
}

TEST(GeometryOverlayStore, BufferPolygonsPairsMeetingRectangles) {
    OverlayStore f;
    f.add("A", 1, rect(0, 0, 10, 10));
    f.add("A", 2, rect(50, 50, 60, 60));
    f.add("B", 5, rect(5, 5, 15, 15));
    f.add("B", 6, rect(10, 10, 20, 20));  // touches A1 only at a corner
    f.add("B", 7, {{0, 0, 0}, {1, 1, 0}});
    std::vector<std::int32_t> ia, ib, ic;
    EXPECT_EQ(f.s->BufferPolygons(0, "A", 1, "B", 1, "C", 1, ia, ib, ic), 1);
    EXPECT_EQ(ia, std::vector<std::int32_t>{1});
    EXPECT_EQ(ib, std::vector<std::int32_t>{5});
    EXPECT_EQ(ic, std::vector<std::int32_t>{1});
    const Pts result = f.absolute("C", 1);
    EXPECT_NEAR(ringsOf(result).area, 25, 1e-9);
    // Stored relative to C's origin: the points read back where the overlap is.
    EXPECT_EQ(f.s->findDatum("C", 1, 1)->points[0].x + 100, result[0].x);
    for (const Point3& p : result) EXPECT_TRUE(p.x >= 5 && p.x <= 10 && p.y >= 5 && p.y <= 10);

    // With the flags of the figures that cross themselves, pair by pair.
    f.add("A", 3, {{20, 0, 0}, {30, 10, 0}, {30, 0, 0}, {20, 10, 0}, {20, 0, 0}});
    f.add("B", 8, {{22, 0, 0}, {28, 0, 0}, {28, 8, 0}, {25, 2, 0}, {22, 8, 0}, {22, 0, 0}});
    f.add("B", 9, {{24, 4, 0}, {29, 9, 0}, {29, 4, 0}, {24, 9, 0}, {24, 4, 0}});
    std::vector<std::int32_t> crossed;
    ia.clear(), ib.clear(), ic.clear();
    ASSERT_EQ(f.s->BufferPolygons(0, "A", 1, "B", 1, "C", 1, ia, ib, ic, &crossed), 3);
    EXPECT_EQ(ia, (std::vector<std::int32_t>{1, 3, 3}));
    EXPECT_EQ(ib, (std::vector<std::int32_t>{5, 8, 9}));
    EXPECT_EQ(crossed, (std::vector<std::int32_t>{0, 1, 3}));

    std::vector<std::int32_t> none;
    EXPECT_EQ(f.s->BufferPolygons(1, "A", 1, "B", 1, "C", 1, none, none, none), 0);
    EXPECT_EQ(f.s->BufferPolygons(0, "A", 1, "L", 1, "C", 1, none, none, none), 0);
    EXPECT_EQ(f.s->BufferPolygons(0, "A", 1, "B", 9, "C", 1, none, none, none), 0);
    EXPECT_TRUE(none.empty());
}

// A pair whose overlay cannot be made, a figure with a coordinate that is not a number in
// either operand, is not taken for one that does not overlap: asked for the pairs'
// crossings, the store names the first such pair and the count and stores nothing; else the
// other pairs are stored as before.
TEST(GeometryOverlayStore, PairsThatCannotBeOverlaidAreTold) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const double bad : {nan, inf}) {
        SCOPED_TRACE(bad);
        OverlayStore f;
        f.add("A", 1, rect(0, 0, 10, 10));
        f.add("A", 2, {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {bad, 5, 0}, {20, 10, 0}, {20, 0, 0}});
        f.add("B", 5, rect(5, 5, 25, 8));
        f.add("B", 6, {{0, 0, 0}, {4, 0, 0}, {2, bad, 0}, {0, 4, 0}, {0, 0, 0}});
        std::vector<std::int32_t> ia, ib, ic, crossed;
        try {
            f.s->BufferPolygons(0, "A", 1, "B", 1, "C", 1, ia, ib, ic, &crossed);
            ADD_FAILURE() << "not told";
        } catch (const OverlayUnread& e) {
            EXPECT_EQ(e.idA, 1);
            EXPECT_EQ(e.idB, 6);
            EXPECT_EQ(e.pairs, 2u);  // (1, 6) and (2, 5)
        }
        EXPECT_TRUE(ia.empty() && ib.empty() && ic.empty() && crossed.empty());
        EXPECT_EQ(f.s->GetGroupDataCount("C", 1), 0);
        ASSERT_EQ(f.s->BufferPolygons(0, "A", 1, "B", 1, "C", 1, ia, ib, ic), 1);
        EXPECT_EQ(ia, std::vector<std::int32_t>{1});
        EXPECT_EQ(ib, std::vector<std::int32_t>{5});
        EXPECT_NEAR(ringsOf(f.absolute("C", ic[0])).area, 15, 1e-9);
    }
}

// Every pair of A and B gives what the overlay of the two gives alone, stored in pair order:
// with one polygon in A or several, and with the results going into B itself.
TEST(GeometryOverlayStore, StoredPairsAreTheOverlaysOfThePairs) {
    std::mt19937 rng(3);
    auto polygon = [&](int cx, int cy) {
        Pts p;
        const int n = 3 + static_cast<int>(rng() % 6);
        for (int i = 0; i < n; ++i) {
            const double a = 6.283185307179586 * i / n;
            const double r = 3 + static_cast<double>(rng() % 5);
            p.push_back({std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a)), 0});
        }
        p.push_back(p.front());
        return p;
    };
    for (const int inA : {1, 3}) {
        for (const char* into : {"C", "B"}) {
            SCOPED_TRACE(std::to_string(inA) + into);
            OverlayStore f;
            EXPECT_TRUE(f.s->AllocGroup("D", 1, LTypePolygon, "", 5, 0, 0));  // results at the origin
            std::vector<Pts> as, bs;
            for (int i = 0; i < inA; ++i) as.push_back(polygon(10 + 12 * i, 10 + 5 * i));
            for (int j = 0; j < 40; ++j)
                bs.push_back(polygon(4 + static_cast<int>(rng() % (14 + 12 * (inA - 1))),
                                     4 + static_cast<int>(rng() % (14 + 5 * (inA - 1)))));
            for (int i = 0; i < inA; ++i) f.add("A", i + 1, as[i]);
            for (int j = 0; j < 40; ++j) f.add("B", j + 1, bs[j]);
            const char* code = std::string(into) == "C" ? "D" : "B";
            std::vector<std::int32_t> ia, ib, ic;
            const int n = f.s->BufferPolygons(0, "A", 1, "B", 1, code, 1, ia, ib, ic);
            std::size_t k = 0;
            for (int i = 0; i < inA; ++i)
                for (int j = 0; j < 40; ++j) {
                    Pts ca, cb, out;
                    CMapDataStore::CleanPointList(as[i], ca);
                    CMapDataStore::CleanPointList(bs[j], cb);
                    if (BufferPolygon(ca, cb, out) <= 2) continue;
                    ASSERT_LT(k, ic.size());
                    EXPECT_EQ(ia[k], i + 1);
                    EXPECT_EQ(ib[k], j + 1);
                    const Pts stored = f.absolute(code, ic[k]);
                    ASSERT_EQ(stored.size(), out.size());
                    for (std::size_t m = 0; m < out.size(); ++m) {
                        EXPECT_EQ(stored[m].x, out[m].x);
                        EXPECT_EQ(stored[m].y, out[m].y);
                    }
                    ++k;
                }
            EXPECT_EQ(static_cast<std::size_t>(n), k);
            EXPECT_EQ(ic.size(), k);
            EXPECT_GT(k, 10u);
        }
    }
}

TEST(GeometryOverlayStore, ActivePolygonsFoldInDrawingOrder) {
    OverlayStore f;
    f.add("A", 1, rect(0, 0, 10, 10), true);
    f.allInView();
    std::vector<std::int32_t> ids;
    EXPECT_EQ(f.s->BufferActivePolygons(1, "C", 1, ids), 0);  // one operand only
    f.add("A", 2, rect(5, 0, 15, 10), true);
    f.add("B", 3, rect(0, 5.00004, 20, 20), true);  // snapped onto nothing: no point near
    f.allInView();
    EXPECT_EQ(f.s->BufferActivePolygons(2, "C", 1, ids), 0);
    EXPECT_EQ(f.s->BufferActivePolygons(0, "L", 1, ids), 0);
    ASSERT_EQ(f.s->BufferActivePolygons(1, "C", 1, ids), 1);
    ASSERT_EQ(ids.size(), 1u);
    // Drawing order: B (index 2) first, then A's two squares.
    EXPECT_NEAR(ringsOf(f.absolute("C", ids[0])).area, 20 * 14.99996 + 15 * 5.00004, 1e-6);
    ASSERT_EQ(f.s->BufferActivePolygons(0, "C", 1, ids), 1);
    EXPECT_NEAR(ringsOf(f.absolute("C", ids[0])).area, 5 * 4.99996, 1e-6);
    // A selected polygon of fewer than three points stops everything.
    f.add("A", 4, {{0, 0, 0}, {1, 1, 0}}, true);
    EXPECT_EQ(f.s->BufferActivePolygons(1, "C", 1, ids), 0);
}

// A concave parcel under a zone whose ring starts at the parcel's reflex vertex: the common
// part is two horns that meet there, each 15 m2; it used to come out as one figure whose
// second ring was taken for a hole.
TEST(GeometryOverlayStore, ActivePolygonsMeetingAtOneVertex) {
    OverlayStore f;
    f.add("A", 1, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 4, 0}, {0, 10, 0}, {0, 0, 0}}, true);
    f.add("B", 2, {{5, 4, 0}, {11, 4, 0}, {11, 11, 0}, {-1, 11, 0}, {-1, 4, 0}, {5, 4, 0}}, true);
    f.allInView();
    std::vector<std::int32_t> ids;
    ASSERT_EQ(f.s->BufferActivePolygons(0, "C", 1, ids), 1);
    const Pts common = f.absolute("C", ids[0]);
    const Rings r = ringsOf(common);
    EXPECT_NEAR(r.area, 30, 1e-9);
    ASSERT_EQ(r.lengths.size(), 2u);
    std::size_t at = 0;
    for (int len : r.lengths) {
        EXPECT_NEAR(rings::RingAreaOfPoints(std::span<const Point3>(common).subspan(at, len)), 15, 1e-9);
        at += static_cast<std::size_t>(len);
    }
    ASSERT_EQ(f.s->BufferActivePolygons(1, "C", 1, ids), 1);
    EXPECT_NEAR(ringsOf(f.absolute("C", ids[0])).area, 70 + 84 - 30, 1e-9);
}

TEST(GeometryOverlayStore, SecondOperandSnapsToTheFirst) {
    OverlayStore f;
    f.add("B", 1, rect(0, 0, 10, 10), true);
    f.add("A", 2, rect(10.00005, 0, 20, 10.00007), true);
    f.allInView();
    std::vector<std::int32_t> ids;
    ASSERT_EQ(f.s->BufferActivePolygons(1, "C", 1, ids), 1);
    const Pts r = f.absolute("C", ids[0]);
    EXPECT_EQ(r.size(), 7u);  // one ring around both: the near points were moved together
    EXPECT_NEAR(ringsOf(r).area, 200.00035, 1e-6);
}


// A target that the zone covers whole is its own overlap: the same ring, and its own area
// but for the order of the sum, as a peer that counts such targets at their own area gets it. Targets across
// the zone's outline are cut. 10,000 random targets, most of them inside.
TEST(GeometryOverlay, ATargetTheZoneCoversIsItsOwnOverlap) {
    std::mt19937 rng(78);
    std::uniform_real_distribution<double> at(-60, 60), size(0.5, 6);
    Pts zone;
    for (int k = 0; k < 8; ++k) {
        const double a = k * 0.7853981633974483 + 0.3;
        zone.push_back({CMapDataStore::RoundSixDecimals(55 * std::cos(a)), CMapDataStore::RoundSixDecimals(55 * std::sin(a)), 0});
    }
    zone.push_back(zone.front());
    int inside = 0, across = 0;
    for (int i = 0; i < 10000; ++i) {
        const double cx = at(rng), cy = at(rng), r = size(rng);
        Pts t;
        const int n = 3 + static_cast<int>(rng() % 6);
        for (int k = 0; k < n; ++k) {
            const double a = 6.283185307179586 * k / n;
            t.push_back({CMapDataStore::RoundSixDecimals(cx + r * std::cos(a)),
                         CMapDataStore::RoundSixDecimals(cy + r * std::sin(a)), 0});
        }
        if (rng() % 2) std::reverse(t.begin(), t.end());
        t.push_back(t.front());
        double own = std::abs(rings::RingAreaOfPoints(t));
        // Inside the zone's inscribed circle (radius 55 cos 22.5 > 50.8) with its whole box.
        const bool whole = std::hypot(std::abs(cx) + r, std::abs(cy) + r) < 50.8;
        Pts out;
        BufferPolygon(zone, t, out);
        const Rings got = ringsOf(out);
        if (whole) {
            ++inside;
            ASSERT_EQ(got.lengths, std::vector<int>{n + 1}) << i;
            EXPECT_NEAR(got.area, own, 1e-12 * own) << i;  // the same ring, from its lowest vertex
        } else if (!out.empty() && got.area < own - 1e-9) {
            ++across;
        }
    }
    EXPECT_GT(inside, 3000);
    EXPECT_GT(across, 100);
}

// Rings that cross or touch themselves, against simple ones; small rings are tested pair by
// pair, large ones through a grid, so both sizes are here. Those that only touch themselves
// need GEOS's repair but have no edges that cross.
TEST(GeometryOverlay, RingsThatCrossThemselves) {
    auto closed = [](std::vector<std::pair<double, double>> xy) {
        Pts p;
        for (auto [x, y] : xy) p.push_back({x, y, 0});
        p.push_back(p.front());
        return p;
    };
    auto star = [](int n, bool crossing) {
        std::vector<std::pair<double, double>> xy;
        for (int i = 0; i < n; ++i) {
            const double a = 6.283185307179586 * i / n, r = i % 2 ? 4 : 10;
            xy.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        if (crossing) std::swap(xy[3], xy[n / 2]);
        return xy;
    };
    struct Case {
        const char* name;
        Pts ring;
        bool crosses, edgesCross;
    } cases[] = {
        {"square", rect(0, 0, 10, 10), false, false},
        {"triangle", closed({{0, 0}, {4, 0}, {0, 3}}), false, false},
        {"bow tie", closed({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), true, true},
        {"pinched at a vertex",
         closed({{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}}), true, false},
        {"pinched at its first point", closed({{10, 10}, {18, 12}, {18, 18}, {10, 10}, {2, 8}, {2, 2}}), true, false},
        {"a vertex on another edge", closed({{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}), true, false},
        {"a spike", closed({{0, 0}, {10, 0}, {10, 10}, {10, 20}, {10, 10}, {0, 10}}), true, false},
        {"lobes crossing at a shared vertex", closed({{0, 0}, {5, 5}, {10, 10}, {10, 0}, {5, 5}, {0, 10}}), true,
         false},
        {"repeated points only", closed({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}), false, false},
        {"large star", closed(star(80, false)), false, false},
        {"large star, two points swapped", closed(star(80, true)), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RingCrossesItself(c.ring), c.crosses) << c.name;
        EXPECT_EQ(RingEdgesCross(c.ring), c.edgesCross) << c.name;
    }
    // A figure of two simple rings does not cross itself; a ring of it that does, does.
    Pts two = rect(0, 0, 10, 10);
    const Pts other = rect(20, 0, 30, 10);
    two.insert(two.end(), other.begin(), other.end());
    EXPECT_FALSE(FigureCrossesItself(two));
    const Pts bow = closed({{20, 0}, {30, 10}, {30, 0}, {20, 10}});
    two.insert(two.end(), bow.begin(), bow.end());
    EXPECT_TRUE(FigureCrossesItself(two));
    // A hole from the outer ring's first point makes one ring of the list, touching itself
    // there only; a list that never closes is no polygon at all.
    Pts holed = rect(0, 0, 10, 10);
    holed.pop_back();
    for (const Point3& p : closed({{0, 0}, {4, 2}, {2, 4}})) holed.push_back(p);
    EXPECT_FALSE(FigureCrossesItself(holed));
    Pts open = closed({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    open.pop_back();
    EXPECT_FALSE(FigureCrossesItself(open));
}

// The indexed point-in-polygon of the overlay against the plain crossing-parity walk, on
// whole-number polygons full of horizontal edges and rays through vertices.
TEST(GeometryOverlay, IndexedPointInEdgesMatchesThePlainWalk) {
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        Pts p;
        const int rings = 1 + static_cast<int>(rng() % 2);
        for (int r = 0; r < rings; ++r) {
            const std::size_t first = p.size();
            const int n = 3 + static_cast<int>(rng() % 10);
            for (int i = 0; i < n; ++i) p.push_back({double(rng() % 10), double(rng() % 10), 0});
            p.push_back(p[first]);
        }
        std::vector<EdgeRecord> e;
        CMapDataStore::BuildEdgeList(p, e);
        const EdgeLocator loc(e);
        for (int k = 0; k < 60; ++k) {
            const Point3 q{double(rng() % 23) / 2.0 - 0.5, double(rng() % 23) / 2.0 - 0.5, 0};
            ASSERT_EQ(loc.inside(q), CMapDataStore::PointInEdges(q, e)) << round << " " << q.x << "," << q.y;
        }
    }
}

}  // namespace
