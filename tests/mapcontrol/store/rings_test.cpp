// Rings, point cleaning, edge lists, segment intersection and point in polygon.

#include "mapcontrol/store/map_data_store.h"
#include "mapcontrol/store/polygon_rings.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <vector>

using namespace dorn::mapcontrol;

namespace {

using Pts = std::vector<Point3>;
const Point3 A{0, 0, 0}, B{10, 0, 0}, C{10, 10, 0}, D{0, 10, 0}, E{20, 20, 0}, F{30, 20, 0}, G{30, 30, 0};

// One reading of a list's rings for every reader of them. Each case with the rings as
// [begin, end) and whether the list is taken for no polygon.
TEST(GeometryRings, PolygonRingsOf) {
    const Point3 H{2, 2, 0}, I{4, 2, 0}, J{4, 4, 0}, K{0, 5, 0}, L{2, 5, 0};
    struct Case {
        const char* name;
        Pts pts;
        std::vector<std::pair<int, int>> rings;
        bool closesNowhere;
    } cases[] = {
        {"one ring", {A, B, C, D, A}, {{0, 5}}, false},
        {"two rings", {A, B, C, A, E, F, G, E}, {{0, 4}, {4, 8}}, false},
        {"the last hole drawn from the first vertex: rings in turn",
         {A, B, C, D, A, A, I, J, A}, {{0, 5}, {5, 9}}, false},
        {"a second part from the first part's first vertex",
         {A, B, C, A, A, E, F, A}, {{0, 4}, {4, 8}}, false},
        {"a keyhole: its bridge drawn twice, one ring",
         {A, B, C, D, K, L, H, I, J, L, K, A}, {{0, 12}}, false},
        {"a hole from the first vertex inside the walk: one ring",
         {A, B, C, D, A, H, I, J, A}, {{0, 9}}, false},
        {"a return after two moves does not close", {A, B, A, C, A}, {{0, 5}}, false},
        {"a repeated point is no move", {A, A, B, A}, {{0, 4}}, false},
        {"a repeat before the return", {A, B, B, A, C, D, A}, {{0, 7}}, false},
        {"an open tail is no ring", {A, B, C, A, E, F}, {{0, 4}}, false},
        {"a list that closes nowhere is one open ring", {A, B, C, D}, {{0, 4}}, true},
        {"a closing point written twice opens no ring", {A, B, C, D, A, A, H, I, J, H}, {{0, 5}, {6, 10}}, false},
        {"written three times, then a second part", {A, B, C, A, A, A, E, F, G, E}, {{0, 4}, {6, 10}}, false},
        {"a hole's closing point written twice", {A, B, C, D, A, H, I, J, H, H, E, F, G, E},
         {{0, 5}, {5, 9}, {10, 14}}, false},
        {"repeats of the last closing point end the list", {A, B, C, D, A, H, I, J, H, H, H},
         {{0, 5}, {5, 9}}, false},
        {"the last hole from the first vertex, its closing point twice",
         {A, B, C, D, A, H, I, J, H, A, K, L, A, A}, {{0, 5}, {5, 9}, {9, 13}}, false},
        {"a ring ending on a repeat, alone", {A, B, C, D, A, A}, {{0, 5}}, false},
        {"a keyhole whose closing point is written twice",
         {A, B, C, D, K, L, H, I, J, L, K, A, A}, {{0, 12}}, false},
        {"nothing", {}, {}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, int>> rings{{9, 9}};
        PolygonRingsOfPoints(c.pts, rings);
        EXPECT_EQ(rings, c.rings) << c.name;
        const Pts& p = c.pts;
        EXPECT_EQ(ClosesNowhere(static_cast<int>(p.size()),
                                [&p](int i, int j) { return p[i].x == p[j].x && p[i].y == p[j].y; }),
                  c.closesNowhere)
            << c.name;
    }
}

// Even-odd inside of a point against rings given point by point, each closed by the fill.
int EvenOdd(double px, double py, const std::vector<Pts>& rings) {
    bool in = false;
    for (const Pts& r : rings)
        for (std::size_t i = 0, n = r.size(); i < n; ++i) {
            const Point3 &a = r[i], &b = r[(i + 1) % n];
            if ((a.y > py) != (b.y > py) && px < a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
        }
    return in ? 1 : 0;
}

// What the writer puts down reads back, ring for ring, as the simple loops it wrote, and
// fills the same places as the rings it was given.
TEST(GeometryRings, WrittenRingsReadBack) {
    const Pts square{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
    const Pts hole{{40, 40, 0}, {40, 60, 0}, {60, 60, 0}, {60, 40, 0}, {40, 40, 0}};
    const Pts fromCorner{{0, 0, 0}, {10, 20, 0}, {20, 10, 0}, {0, 0, 0}};
    struct Case {
        const char* name;
        std::vector<Pts> rings;
        std::size_t loops;  // how many rings the list reads back as
    } cases[] = {
        {"a square and a hole", {square, hole}, 2},
        {"rings left open", {{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, {{40, 40, 0}, {40, 60, 0}, {60, 60, 0}}}, 2},
        {"closing points written twice",
         {{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 0, 0}, {0, 0, 0}}, {{40, 40, 0}, {40, 60, 0}, {60, 60, 0}, {40, 40, 0}, {40, 40, 0}}},
         2},
        {"repeats inside a ring", {{{0, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 100, 0}, {100, 100, 0}, {0, 0, 0}}}, 1},
        {"a hole from the outer ring's first vertex", {square, fromCorner}, 2},
        {"a second part from the first part's first vertex, twice", {square, fromCorner, fromCorner}, 3},
        {"a ring touching itself at its first vertex, then a hole",
         {{{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {0, 0, 0}, {100, 0, 0}, {50, -40, 0}, {0, 0, 0}},
          {{40, 70, 0}, {45, 90, 0}, {55, 75, 0}, {40, 70, 0}}},
         3},
        {"a bow tie from its crossing vertex, then a square",
         {{{5, 5, 0}, {0, 0, 0}, {0, 10, 0}, {5, 5, 0}, {10, 10, 0}, {10, 0, 0}, {5, 5, 0}},
          {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 10, 0}, {20, 0, 0}}},
         3},
        {"a keyhole", {{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 50, 0}, {40, 50, 0}, {40, 40, 0},
                        {60, 40, 0}, {60, 60, 0}, {40, 60, 0}, {40, 50, 0}, {0, 50, 0}, {0, 0, 0}}},
         2},
        {"an antenna from a vertex", {{{0, 0, 0}, {10, 0, 0}, {15, -5, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}}, 1},
        {"rings that bound nothing", {{{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, {{5, 5, 0}}, {}, square}, 1},
        {"a triangle drawn twice", {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}}}, 2},
    };
    for (const auto& c : cases) {
        Pts list;
        for (const Pts& r : c.rings) AppendRing(list, std::span<const Point3>(r));
        std::vector<std::pair<int, int>> read;
        PolygonRingsOfPoints(list, read);
        if (list.empty()) read.clear();
        ASSERT_EQ(read.size(), c.loops) << c.name;
        EXPECT_EQ(read.empty() ? 0 : read.back().second, static_cast<int>(list.size())) << c.name;
        std::vector<Pts> back;
        for (auto [b, e] : read) {
            const Pts ring(list.begin() + b, list.begin() + e);
            ASSERT_GE(ring.size(), 4u) << c.name;
            EXPECT_TRUE(ring.front().x == ring.back().x && ring.front().y == ring.back().y) << c.name;
            for (std::size_t i = 0; i + 1 < ring.size(); ++i)  // a simple loop: no point twice
                for (std::size_t j = i + 1; j + 1 < ring.size(); ++j)
                    EXPECT_FALSE(ring[i].x == ring[j].x && ring[i].y == ring[j].y) << c.name;
            back.emplace_back(ring.begin(), ring.end() - 1);
        }
        int differing = 0;
        for (double y = -49.63; y < 110; y += 1.1)
            for (double x = -9.71; x < 110; x += 1.3) differing += EvenOdd(x, y, back) != EvenOdd(x, y, c.rings);
        EXPECT_EQ(differing, 0) << c.name;
        // The two-array form writes the same list.
        std::vector<double> xs, ys;
        for (const Pts& r : c.rings) {
            std::vector<double> rx, ry;
            for (const Point3& p : r) rx.push_back(p.x), ry.push_back(p.y);
            AppendRing(xs, ys, rx, ry);
        }
        ASSERT_EQ(xs.size(), list.size()) << c.name;
        for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_TRUE(xs[i] == list[i].x && ys[i] == list[i].y) << c.name;
    }
}

TEST(GeometryRings, CleanPointList) {
    struct Case {
        const char* name;
        Pts in, out;
    } cases[] = {
        {"beyond the sixth decimal", {{1.0000004, 2, 5}, {1.0000001, 2, 6}, {3, 3, 0}}, {{1.0, 2, 5}, {3, 3, 0}}},
        {"rounding", {{0.1234567, -0.0000004, 1}}, {{0.123457, -0.0, 1}}},
        {"repeats dropped", {A, B, B, C, A}, {A, B, C, A}},
        {"a ring from the last closing point opens on its next vertex", {A, B, C, A, A, E, F, A},
         {A, B, C, A, E, F, A, E}},
        {"a closing point written twice", {A, B, C, D, A, A, E, F, G, E}, {A, B, C, D, A, E, F, G, E}},
        {"points that rounding makes one", {A, B, {10, 1e-7, 0}, C, A}, {A, B, C, A}},
    };
    for (const auto& c : cases) {
        Pts out;
        EXPECT_EQ(CMapDataStore::CleanPointList(c.in, out), static_cast<int>(c.out.size())) << c.name;
        ASSERT_EQ(out.size(), c.out.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_DOUBLE_EQ(out[i].x, c.out[i].x) << c.name;
            EXPECT_DOUBLE_EQ(out[i].y, c.out[i].y) << c.name;
            EXPECT_EQ(out[i].z, c.out[i].z) << c.name;
        }
    }
}

TEST(GeometryRings, BuildEdgeList) {
    std::vector<EdgeRecord> edges;
    const Pts two{A, B, C, A, E, F, G, E, {99, 99, 0}};
    ASSERT_EQ(CMapDataStore::BuildEdgeList(two, edges), 6);
    EXPECT_EQ(edges[2].sx, 10);
    EXPECT_EQ(edges[2].ex, 0);  // closing edge of the first ring
    EXPECT_EQ(edges[3].sx, 20);
    EXPECT_EQ(edges[5].ex, 20);
    for (const auto& e : edges) EXPECT_EQ(e.used + e.split + e.shared, 0);
    EXPECT_EQ(CMapDataStore::BuildEdgeList(Pts{A, B}, edges), 0);
}

TEST(GeometryRings, IntersectSegments) {
    struct Case {
        const char* name;
        Point3 a1, a2, b1, b2;
        int result;
        double x, y;
    } cases[] = {
        {"cross", {0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}, 1, 5, 5},
        {"vertical and horizontal", {5, -5, 0}, {5, 5, 0}, {0, 0, 0}, {10, 0, 0}, 1, 5, 0},
        {"general and vertical", {0, 0, 0}, {10, 5, 0}, {4, -10, 0}, {4, 10, 0}, 1, 4, 2},
        {"meeting at an end", {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, 1, 10, 0},
        {"lines meet beyond the segments", {0, 0, 0}, {1, 1, 0}, {0, 10, 0}, {1, 9, 0}, -1, 5, 5},
        {"collinear vertical overlap", {0, 0, 0}, {0, 10, 0}, {0, 5, 0}, {0, 15, 0}, 0, 0, 0},
        {"collinear horizontal overlap", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {15, 0, 0}, 0, 0, 0},
        {"parallel general", {0, 0, 0}, {10, 10, 0}, {0, 1, 0}, {10, 11, 0}, 0, 0, 0},
        {"zero length counts as vertical", {3, 3, 0}, {3, 3, 0}, {3, 0, 0}, {3, 9, 0}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Point3 p{-1, -1, 7};
        EXPECT_EQ(CMapDataStore::IntersectSegments(c.a1, c.a2, c.b1, c.b2, &p, false), c.result) << c.name;
        if (c.result != 0) {
            EXPECT_DOUBLE_EQ(p.x, c.x) << c.name;
            EXPECT_DOUBLE_EQ(p.y, c.y) << c.name;
        }
    }
    Point3 p;
    EXPECT_EQ(CMapDataStore::IntersectSegments({0, 0, 0}, {3, 1, 0}, {1, 0, 0}, {1, 1, 0}, &p, true), 1);
    EXPECT_EQ(p.y, 0.333333);
}

TEST(GeometryRings, PointInPolygon) {
    const Pts square{A, B, C, D, A};
    const Pts diamond{{5, 0, 0}, {10, 5, 0}, {5, 10, 0}, {0, 5, 0}, {5, 0, 0}};
    // A notch from the top whose tip (5, 4) touches a ray at y = 4 and turns back.
    const Pts notch{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 4, 0}, {0, 10, 0}, {0, 0, 0}};
    // An L shape whose horizontal edge at y = 5 lies on the ray.
    const Pts ell{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const Pts withHole{A, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, A, {5, 5, 0}, {15, 5, 0}, {15, 15, 0}, {5, 15, 0}, {5, 5, 0}};
    struct Case {
        const char* name;
        const Pts* poly;
        Point3 p;
        int inside;
    } cases[] = {
        {"inside", &square, {5, 5, 0}, 1},
        {"outside right", &square, {15, 5, 0}, 0},
        {"outside left", &square, {-5, 5, 0}, 0},
        {"outside above", &square, {5, 15, 0}, 0},
        {"on a vertex", &square, {0, 0, 0}, 0},
        {"on the right edge: that edge counts as crossed", &square, {10, 5, 0}, 1},
        {"on the left edge: both edges count", &square, {0, 5, 0}, 0},
        {"ray through two passing vertices, outside", &diamond, {-1, 5, 0}, 0},
        {"ray through a passing vertex, inside", &diamond, {5, 5, 0}, 1},
        {"ray touching a turning vertex, inside", &notch, {2, 4, 0}, 1},
        {"ray touching a turning vertex, outside", &notch, {-2, 4, 0}, 0},
        {"ray along a horizontal edge, inside", &ell, {2, 5, 0}, 1},
        {"ray along a horizontal edge, outside", &ell, {-1, 5, 0}, 0},
        {"in the hole", &withHole, {10, 10, 0}, 0},
        {"between hole and outline", &withHole, {2, 10, 0}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(CMapDataStore::PointInPolygon(c.p, *c.poly), c.inside) << c.name;
    EXPECT_EQ(CMapDataStore::PointInPolygon({0, 0, 0}, Pts{A, B}), 0);
    EXPECT_EQ(CMapDataStore::PointInPolygon({0, 0, 0}, Pts{}), 0);
}

TEST(GeometryRings, DegenerateInputDoesNotLoop) {
    const Pts degenerate[] = {
        {A},
        {A, A, A, A},
        {A, B, A},                    // two-edge ring
        {A, B, B, B, C, A},           // zero-length edges
        {A, B, C, A, B, C, A},        // runs through its start twice
        {A, {10, 0, 0}, {20, 0, 0}, A},  // collinear, no area
    };
    for (const Pts& p : degenerate) {
        std::vector<EdgeRecord> edges;
        CMapDataStore::BuildEdgeList(p, edges);
        for (const Point3& q : {Point3{5, 0, 0}, Point3{-1, 0, 0}, Point3{5, 5, 0}}) {
            const int r = CMapDataStore::PointInPolygon(q, p);
            EXPECT_TRUE(r == 0 || r == 1);
        }
    }
}

}  // namespace

// Rounding to six decimals gives the double that printing with six decimals and reading
// back gives: near halves, at the size limit of the quick way and beyond, both signs.
TEST(GeometryRings, RoundSixDecimalsMatchesPrintedForm) {
    auto printed = [](double v) {
        char buf[400];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
        double out = v;
        std::from_chars(buf, r.ptr, out);
        return out;
    };
    std::vector<double> values{0.0, -0.0, 1e-7, -1e-7, 4e-7, -4e-7, 5e-7, -5e-7, 0.1, 0.0000005, 1.0000005,
                               -1.0000005, 123.4567895, 999999.9999995, -999999.9999995, 1e6, 1e6 + 0.3,
                               123456789.1234565, -3.5e-6, 2.5e-6, 0.1234564999999, 0.1234565000001};
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> wide(-2e6, 2e6), small(-200, 200);
    for (int i = 0; i < 200000; ++i) values.push_back(i % 2 ? wide(rng) : small(rng));
    // Values a hair either side of a half in the seventh decimal.
    for (int i = 0; i < 20000; ++i) {
        const double base = std::floor(small(rng) * 1e6) / 1e6 + 5e-7;
        values.push_back(base);
        values.push_back(std::nextafter(base, 1e9));
        values.push_back(std::nextafter(base, -1e9));
    }
    int differing = 0;
    for (double v : values) {
        const double a = CMapDataStore::RoundSixDecimals(v), b = printed(v);
        if (!(a == b && std::signbit(a) == std::signbit(b))) {
            if (++differing <= 5) ADD_FAILURE() << "value " << v << ": " << a << " against " << b;
        }
    }
    EXPECT_EQ(differing, 0);
}
