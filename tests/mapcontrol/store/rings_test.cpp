// Point cleaning, edge lists, segment intersection and point in polygon.

#include "common/rings/polygon_rings.h"
#include "mapcontrol/store/map_data_store.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <span>
#include <vector>

using namespace dorn::mapcontrol;
namespace rings = dorn::rings;

namespace {

using Pts = std::vector<Point3>;
// A to D are the corners of a 10 by 10 square and E, F, G a triangle away from it, so ring lists
// can be spelled in letters: {A, B, C, A} is one closed ring.
const Point3 A{0, 0, 0}, B{10, 0, 0}, C{10, 10, 0}, D{0, 10, 0}, E{20, 20, 0}, F{30, 20, 0}, G{30, 30, 0};

// Points are one when their rounded x and y agree, whatever their z, and the first one's z stays:
// of z 5 and z 6 the first case keeps 5. In the fourth case a second ring A, E, F, A would follow
// the closing A and lose its start as a repeat, so it is turned to E, F, A, E.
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
        // An assertion and not an expectation, since the loop below indexes both lists by the size
        // of one.
        ASSERT_EQ(out.size(), c.out.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i) {
            // This comparison takes 0.0 and -0.0 as equal, so the "rounding" case doesn't settle
            // the sign of zero; RoundSixDecimalsMatchesPrintedForm does, with signbit.
            EXPECT_DOUBLE_EQ(out[i].x, c.out[i].x) << c.name;
            EXPECT_DOUBLE_EQ(out[i].y, c.out[i].y) << c.name;
            EXPECT_EQ(out[i].z, c.out[i].z) << c.name;
        }
    }
}

// A list in the writer's form that rounding leaves so is cleaned in the pass that rounds
// it: random lists on a grid, some points off it by less than the sixth decimal so that
// rounding makes them one with their neighbours, written by the writer or put one after
// another, clean as each ring rounded and written again by the writer.
TEST(GeometryRings, CleaningInOnePassCleansAsRingByRing) {
    std::mt19937 random(106);
    // Taking the engine's output modulo n, without a library distribution, gives the same lists on
    // every platform, so the k printed by a failure can be run again.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The slow reference for one ring: it rounds each point and drops it when x and y equal those
    // of the point before it in the output. z takes no part.
    auto round = [](std::span<const Point3> ring, Pts& into) {
        for (const Point3& p : ring) {
            const Point3 r{CMapDataStore::RoundSixDecimals(p.x), CMapDataStore::RoundSixDecimals(p.y), p.z};
            if (into.empty() || r.x != into.back().x || r.y != into.back().y) into.push_back(r);
        }
    };
    for (int k = 0; k < 4000; ++k) {
        Pts in;
        for (int r = 1 + pick(3); r > 0; --r) {
            Pts ring;
            // Three to seven points on a 4 by 4 grid, so that repeats and rings running through
            // their own start are frequent. The offsets stay below half of the sixth decimal:
            // 2.0000003 rounds to 2.
            for (int m = 3 + pick(5); m > 0; --m)
                ring.push_back({pick(4) + (pick(4) == 0 ? 3e-7 : 0), pick(4) + (pick(6) == 0 ? -2e-7 : 0), double(k)});
            ring.push_back(ring.front());
            // Half of the rings go through the writer; the others are put in raw, and one in five
            // of those lacks its closing point, so a following ring can come after an open one.
            if (pick(2)) rings::AppendRing(in, std::span<const Point3>(ring));
            else in.insert(in.end(), ring.begin(), ring.end() - (pick(5) == 0 ? 1 : 0));
        }
        Pts want, got;
        // When ChangeRings reports success but leaves nothing in want, the expected result is the
        // whole list rounded as a single run.
        if (rings::ChangeRings(std::span<const Point3>(in), want, round) && want.empty()) round(in, want);
        EXPECT_EQ(CMapDataStore::CleanPointList(in, got), static_cast<int>(want.size())) << k;
        ASSERT_EQ(got.size(), want.size()) << k;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == want[i]) << k << " at " << i;
    }
}

TEST(GeometryRings, BuildEdgeList) {
    std::vector<EdgeRecord> edges;
    const Pts two{A, B, C, A, E, F, G, E, {99, 99, 0}};
    // Three edges from A, B, C, A and three from E, F, G, E. No edge joins the two rings, and the
    // lone point after the second ring adds none.
    ASSERT_EQ(CMapDataStore::BuildEdgeList(two, edges), 6);
    EXPECT_EQ(edges[2].sx, 10);
    EXPECT_EQ(edges[2].ex, 0);  // closing edge of the first ring
    EXPECT_EQ(edges[3].sx, 20);
    EXPECT_EQ(edges[5].ex, 20);
    // One check for three flags: a new edge starts with used, split and shared all zero.
    for (const auto& e : edges) EXPECT_EQ(e.used + e.split + e.shared, 0);
    EXPECT_EQ(CMapDataStore::BuildEdgeList(Pts{A, B}, edges), 0);
}

// The result is 1 when the segments meet, ends included, -1 when only their lines meet, and 0 for
// parallel or collinear input, overlapping or not. With -1 the point is still written: y = x and y
// = 10 - x meet at (5, 5), beyond both segments.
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
        // No case expects (-1, -1), so a call that reports a meeting but writes no point fails
        // below.
        Point3 p{-1, -1, 7};
        EXPECT_EQ(CMapDataStore::IntersectSegments(c.a1, c.a2, c.b1, c.b2, &p, false), c.result) << c.name;
        if (c.result != 0) {
            EXPECT_DOUBLE_EQ(p.x, c.x) << c.name;
            EXPECT_DOUBLE_EQ(p.y, c.y) << c.name;
        }
    }
    Point3 p;
    // The line y = x / 3 reaches x = 1 at 0.3333..., and with the last argument true the point
    // comes back rounded to six decimals, hence the exact comparison.
    EXPECT_EQ(CMapDataStore::IntersectSegments({0, 0, 0}, {3, 1, 0}, {1, 0, 0}, {1, 1, 0}, &p, true), 1);
    EXPECT_EQ(p.y, 0.333333);
}

// The expected values are those of counting crossings on a ray towards greater x, a crossing at
// the point itself included. From (10, 5) on the square's right edge it meets one edge, so inside;
// from (0, 5) on the left edge it meets two, so outside.
TEST(GeometryRings, PointInPolygon) {
    const Pts square{A, B, C, D, A};
    const Pts diamond{{5, 0, 0}, {10, 5, 0}, {5, 10, 0}, {0, 5, 0}, {5, 0, 0}};
    // A notch from the top whose tip (5, 4) touches a ray at y = 4 and turns back.
    const Pts notch{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 4, 0}, {0, 10, 0}, {0, 0, 0}};
    // An L shape whose horizontal edge at y = 5 lies on the ray.
    const Pts ell{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    // Outline and hole stand in one list and are counted together: from (10, 10) the ray crosses x
    // = 15 and x = 20, which is even and outside; from (2, 10) it crosses 5, 15 and 20, which is
    // odd and inside.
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

// The answers for such shapes are left open; what is required is that both calls return and that
// the polygon test gives 0 or 1. A ring through its start twice matters because a search for the
// closing point finds one midway.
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
        // The query points lie on the bottom edge A to B, left of it so that the ray runs along
        // it, and on the diagonal from C to A.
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
        // The largest double has 309 digits before the decimal point; sign, point and six decimals
        // still fit in 400.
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
        // Cuts a value to six decimals and adds half a step, so 12.3456789 becomes about
        // 12.3456785. The two nextafter calls add the neighbouring doubles, where one wrong last
        // bit changes the rounded result.
        const double base = std::floor(small(rng) * 1e6) / 1e6 + 5e-7;
        values.push_back(base);
        values.push_back(std::nextafter(base, 1e9));
        values.push_back(std::nextafter(base, -1e9));
    }
    int differing = 0;
    for (double v : values) {
        const double a = CMapDataStore::RoundSixDecimals(v), b = printed(v);
        // The signs are compared apart because 0.0 == -0.0 holds, while -4e-7 prints as -0.000000
        // and must stay negative. Written as a negation, the test would count a NaN as differing
        // too.
        if (!(a == b && std::signbit(a) == std::signbit(b))) {
            // Only the first five differences are printed, out of more than 260,000 values; the
            // count after the loop still covers the rest.
            if (++differing <= 5) ADD_FAILURE() << "value " << v << ": " << a << " against " << b;
        }
    }
    EXPECT_EQ(differing, 0);
}
