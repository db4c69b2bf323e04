// The loops of a polygon's point list and which of them are holes: by containment, whichever
// way each is wound.

#include "common/rings/even_odd.h"
#include "common/rings/polygon_loops.h"
#include "common/rings/ring_area.h"
#include "tests/common/rings/even_odd_oracle.h"
#include "tests/common/rings/ring_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <numbers>
#include <random>
#include <vector>

using namespace dorn::rings;

namespace {

struct List {
    std::vector<double> x, y;
    List& ring(std::initializer_list<std::pair<double, double>> pts) {
        for (auto [px, py] : pts) x.push_back(px), y.push_back(py);
        return *this;
    }
    // A closed square from (x0, y0) of side s, counter-clockwise or not.
    List& square(double x0, double y0, double s, bool ccw) {
        return ccw ? ring({{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}, {x0, y0}})
                   : ring({{x0, y0}, {x0, y0 + s}, {x0 + s, y0 + s}, {x0 + s, y0}, {x0, y0}});
    }
    // A closed ring of n vertices around (cx, cy), counter-clockwise; with `twice` its walk
    // passes its first vertex again halfway round, by a spike out to (cx + 2r, cy) and back.
    List& round(double cx, double cy, double r, int n, bool twice = false) {
        for (int k = 0; k <= n; ++k) {
            const double a = 2 * std::numbers::pi * (k % n) / n;
            x.push_back(cx + r * std::cos(a)), y.push_back(cy + r * std::sin(a));
            if (twice && k == n / 2) {
                const double bx = x.back(), by = y.back();
                x.push_back(cx - 2 * r), y.push_back(cy + r / 4);
                x.push_back(cx - 2 * r), y.push_back(cy - r / 4);
                x.push_back(bx), y.push_back(by);
            }
        }
        return *this;
    }
};

TEST(PolygonLoops, HolesByContainment) {
    struct Case {
        const char* name;
        List list;
        std::vector<bool> holes;  // one for each loop, in order
        double area, length;
        bool closed = true;
    };
    const double r = 20, sides = 40;
    const double roundArea = sides / 2 * r * r * std::sin(2 * std::numbers::pi / sides);
    const double roundLength = sides * 2 * r * std::sin(std::numbers::pi / sides);
    const Case cases[] = {
        {"an outer ring and a hole wound against it", List().square(0, 0, 100, true).square(40, 40, 20, false),
         {false, true}, 9600, 480},
        {"a hole wound like its outer ring", List().square(0, 0, 100, true).square(40, 40, 20, true), {false, true},
         9600, 480},
        {"a second part outside the first, wound like a hole",
         List().square(0, 0, 100, true).square(200, 0, 50, false), {false, false}, 12500, 600},
        {"an outer ring wound like a hole, its hole like an outer ring",
         List().square(0, 0, 100, false).square(40, 40, 20, true), {false, true}, 9600, 480},
        {"an island in a hole",
         List().square(0, 0, 100, true).square(20, 20, 60, false).square(40, 40, 20, true), {false, true, false},
         6800, 720},
        {"two holes touching at a vertex",
         List().square(0, 0, 100, true).square(20, 20, 20, false).square(40, 40, 20, false), {false, true, true},
         9200, 560},
        {"a hole drawn from the outer ring's first vertex",
         List().square(0, 0, 100, true).ring({{0, 0}, {10, 20}, {20, 10}, {0, 0}}), {false, true}, 9850,
         400 + 2 * std::hypot(10, 20) + std::hypot(10, 10)},
        {"a hole along the outer ring's edge, its first edge on it",
         List().square(0, 0, 100, true).ring({{0, 40}, {0, 60}, {20, 60}, {20, 40}, {0, 40}}), {false, true}, 9600,
         480},
        {"a keyhole is its outer ring and its hole",
         List().ring({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 50}, {40, 50}, {40, 40}, {60, 40}, {60, 60},
                      {40, 60}, {40, 50}, {0, 50}, {0, 0}}),
         {false, true}, 9600, 480},
        {"a ring touching itself, its lobes wound against each other",
         List().ring({{0, 0}, {0, 100}, {100, 100}, {0, 0}, {50, -40}, {100, 0}, {0, 0}}), {false, false}, 7000,
         300 + 2 * std::hypot(50, 40) + std::hypot(100, 100)},
        {"a closing point written twice, then a hole",
         List().ring({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {0, 0}}).square(40, 40, 20, true),
         {false, true}, 9600, 480},
        {"repeats inside a ring are no points",
         List().ring({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}, {0, 0}}), {false}, 100, 40},
        {"a list that closes nowhere is closed", List().ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), {false}, 100, 40,
         false},
        {"a ring that bounds nothing is no loop", List().ring({{0, 0}, {10, 0}, {0, 0}}), {}, 0, 0},
        {"a ring of many points and a hole in it", List().round(0, 0, r, 40).square(-5, -5, 10, true), {false, true},
         roundArea - 100, roundLength + 40},
        {"a ring of many points passing its first vertex again, outside a square",
         List().round(0, 0, r, 40, true).square(50, 50, 10, false), {false, false, false},
         roundArea + r * r / 4 + 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonLoops loops;
        EXPECT_EQ(loops.Read(c.list.x, c.list.y), c.closed);
        ASSERT_EQ(loops.Count(), static_cast<int>(c.holes.size()));
        double area = 0, length = 0;
        for (int k = 0; k < loops.Count(); ++k) {
            EXPECT_EQ(loops.Hole(k), c.holes[static_cast<std::size_t>(k)]) << "loop " << k;
            area += loops.Hole(k) ? -std::fabs(loops.Area(k)) : std::fabs(loops.Area(k));
            length += loops.Length(k);
            // A simple loop, closed: no point twice but the closing one.
            const auto x = loops.X(k), y = loops.Y(k);
            ASSERT_GE(x.size(), 4u);
            EXPECT_TRUE(x.front() == x.back() && y.front() == y.back());
            for (std::size_t i = 0; i + 1 < x.size(); ++i)
                for (std::size_t j = i + 1; j + 1 < x.size(); ++j) EXPECT_FALSE(x[i] == x[j] && y[i] == y[j]);
        }
        EXPECT_NEAR(area, c.area, 1e-9 * (1 + c.area));
        if (c.length > 0) {
            EXPECT_NEAR(length, c.length, 1e-9 * c.length);
        }
    }
}

// Holes that share a slanted edge, and an island that shares one with its hole, the edge's
// ends with decimals as real and converted coordinates have them: each ring opened at each
// of its vertices and wound either way, in plane metres and in degrees. The middle of such
// an edge rounds off both rings' edges, so whether a loop lies inside another is not read
// there.
TEST(PolygonLoops, RingsSharingASlantedEdgeNestWhereverTheyOpen) {
    using XY = std::pair<double, double>;
    using Ring = std::vector<XY>;  // without its closing point
    const XY p{30.123, 20.457}, q{61.789, 77.301};
    struct Layout {
        const char* name;
        std::vector<Ring> rings;  // the outer ring first
        std::vector<bool> holes;
    };
    const Ring outer = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const Layout layouts[] = {
        {"two holes sharing an edge", {outer, {p, q, {20.333, 70.919}}, {q, p, {75.111, 30.777}}}, {false, true, true}},
        {"an island sharing an edge with its hole",
         {outer, {p, {80.531, 25.313}, q, {15.247, 75.611}}, {p, {60.103, 45.329}, q}}, {false, true, false}},
        {"two holes sharing an edge, each touching the outer ring at its third vertex",
         {outer, {p, q, {0, 100}}, {q, p, {100, 0}}}, {false, true, true}},
    };
    struct Frame {
        const char* name;
        double x0, y0, scale;
    };
    const Frame frames[] = {{"plane metres", -23456.789, 12345.678, 1}, {"degrees", 139.7, 35.6, 1e-4}};
    for (const Frame& f : frames)
        for (const Layout& l : layouts) {
            std::vector<Ring> placed;
            for (const Ring& r : l.rings) {
                Ring m;
                for (auto [u, v] : r) m.emplace_back(f.x0 + u * f.scale, f.y0 + v * f.scale);
                placed.push_back(m);
            }
            double want = 0;
            for (std::size_t k = 0; k < placed.size(); ++k) {
                std::vector<double> x, y;
                for (auto [px, py] : placed[k]) x.push_back(px), y.push_back(py);
                want += (l.holes[k] ? -1 : 1) * std::fabs(RingArea(x, y));
            }
            const std::size_t a = placed[1].size(), b = placed[2].size();
            for (std::size_t turns = 0; turns < 4; ++turns)
                for (std::size_t s1 = 0; s1 < a; ++s1)
                    for (std::size_t s2 = 0; s2 < b; ++s2) {
                        SCOPED_TRACE(std::string(f.name) + ", " + l.name + ", openings " + std::to_string(s1) + " " +
                                     std::to_string(s2) + ", turns " + std::to_string(turns));
                        List list;
                        for (std::size_t k = 0; k < placed.size(); ++k) {
                            Ring r = placed[k];
                            if (k > 0) {
                                std::rotate(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(k == 1 ? s1 : s2), r.end());
                                if (turns & k) std::reverse(r.begin(), r.end());
                            }
                            for (auto [px, py] : r) list.x.push_back(px), list.y.push_back(py);
                            list.x.push_back(r.front().first), list.y.push_back(r.front().second);
                        }
                        PolygonLoops loops;
                        ASSERT_TRUE(loops.Read(list.x, list.y));
                        ASSERT_EQ(loops.Count(), 3);
                        double area = 0;
                        for (int k = 0; k < 3; ++k) {
                            EXPECT_EQ(loops.Hole(k), l.holes[static_cast<std::size_t>(k)]) << "loop " << k;
                            area += loops.Hole(k) ? -std::fabs(loops.Area(k)) : std::fabs(loops.Area(k));
                        }
                        EXPECT_NEAR(area, want, 1e-9 * std::fabs(want));
                    }
        }
}

// A list in the writer's form is read in one pass: random lists on a small grid, so that
// points repeat and rings touch, written by the writer or put one after another as files
// hold them, some with a closing point twice or left open. The loops read, and the area, are
// those of the rings the rule reads, each cut into the loops the writer's search finds.
TEST(PolygonLoops, ListsReadInOnePassReadAsTheRuleAndTheLoopSearchReadThem) {
    std::mt19937 random(112);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int written = 0, crossed = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::vector<std::pair<double, double>>> rings(1 + pick(3));
        for (auto& r : rings) {
            const int m = 3 + pick(6);
            for (int k = 0; k < m; ++k) r.emplace_back(pick(5) * 2.5, pick(5) * 1.5);
        }
        List list;
        if (pick(2)) {
            std::vector<double> x, y;
            for (const auto& r : rings) {
                std::vector<double> rx, ry;
                for (auto [px, py] : r) rx.push_back(px), ry.push_back(py);
                AppendRing(x, y, rx, ry);
            }
            list.x = x, list.y = y;
            written += !x.empty();
        } else {
            for (const auto& r : rings) {
                for (auto [px, py] : r) list.x.push_back(px), list.y.push_back(py);
                const int closings = pick(4) == 0 ? 0 : pick(4) == 0 ? 2 : 1;
                for (int k = 0; k < closings; ++k) list.x.push_back(r[0].first), list.y.push_back(r[0].second);
            }
        }
        // The loops as the rule and the loop search read them, one by one.
        const int n = static_cast<int>(list.x.size());
        auto same = [&](int i, int j) { return list.x[std::size_t(i)] == list.x[std::size_t(j)] && list.y[std::size_t(i)] == list.y[std::size_t(j)]; };
        const auto read = PolygonRingsOf(n, same);
        std::vector<std::vector<std::pair<double, double>>> want;
        std::vector<int> order, ends;
        for (const auto& [first, e] : read) {
            const int b = first;  // a name the lambdas below can capture
            ring_writing::LoopsOf(
                e - b, [&](int i) { return list.x[std::size_t(b + i)]; }, [&](int i) { return list.y[std::size_t(b + i)]; },
                order, ends);
            int from = 0;
            for (int end : ends) {
                auto& loop = want.emplace_back();
                for (int k = from; k <= end; ++k) {
                    const int at = b + order[std::size_t(k == end ? from : k)];
                    loop.emplace_back(list.x[std::size_t(at)], list.y[std::size_t(at)]);
                }
                from = end;
            }
        }
        PolygonLoops loops;
        ASSERT_EQ(loops.Read(list.x, list.y), !ReadsOpen(n, read, same)) << round;
        ASSERT_EQ(loops.Count(), static_cast<int>(want.size())) << round;
        double area = 0;
        for (int k = 0; k < loops.Count(); ++k) {
            std::vector<std::pair<double, double>> got;
            for (std::size_t i = 0; i < loops.X(k).size(); ++i) got.emplace_back(loops.X(k)[i], loops.Y(k)[i]);
            EXPECT_EQ(got, want[std::size_t(k)]) << round << " loop " << k;
            area += loops.Hole(k) ? -std::fabs(loops.Area(k)) : std::fabs(loops.Area(k));
            want[std::size_t(k)].pop_back();
        }
        // Loops that cross are measured by the region they fill even-odd, the others by
        // their nesting, which gives that region too.
        crossed += loops.Crossed();
        const double evenOdd = dorn::testing::EvenOddAreaByStrips(want);
        if (!loops.Crossed()) {
            EXPECT_NEAR(std::fabs(area), evenOdd, 1e-9 * (1 + evenOdd)) << round;
        }
        EXPECT_NEAR(PolygonArea(list.x, list.y), loops.Read(list.x, list.y) ? evenOdd : 0, 1e-9 * (1 + evenOdd))
            << round;
    }
    EXPECT_GT(written, 1000);
    EXPECT_GT(crossed, 500);
}

TEST(PolygonLoops, PartsNestAcrossListsAndTurnInPlace) {
    // A hole given as a list of its own still lies inside the outer ring of another.
    PolygonLoops loops;
    const List outer = List().square(0, 0, 100, true), hole = List().square(40, 40, 20, true);
    loops.Clear();
    EXPECT_TRUE(loops.Add(outer.x, outer.y));
    EXPECT_TRUE(loops.Add(hole.x, hole.y));
    loops.Nest();
    ASSERT_EQ(loops.Count(), 2);
    EXPECT_FALSE(loops.Hole(0));
    EXPECT_TRUE(loops.Hole(1));
    ASSERT_EQ(loops.Starts().size(), 2u);
    EXPECT_EQ(loops.Starts()[1], 5);
    EXPECT_EQ(loops.AllX().size(), 10u);
    // Turned round from the same opening point, its area the other sign.
    loops.Turn(1);
    EXPECT_EQ(loops.Area(1), -400);
    EXPECT_EQ(std::vector<double>(loops.X(1).begin(), loops.X(1).end()), (std::vector<double>{40, 40, 60, 60, 40}));
    EXPECT_EQ(std::vector<double>(loops.Y(1).begin(), loops.Y(1).end()), (std::vector<double>{40, 60, 60, 40, 40}));
    EXPECT_EQ(loops.Area(0), 10000);  // the other loop untouched
}

}  // namespace

namespace {

using dorn::testing::kPlacings;
using dorn::testing::Placed;
using dorn::testing::Rings;
using dorn::testing::TouchingAndCrossingForms;

// The rings one after another, ring k opened at its vertex `open` (mod its size), the
// rings after the first wound the other way when `turn`.
List listOf(const Rings& rings, std::size_t open, bool turn) {
    List list;
    for (std::size_t k = 0; k < rings.size(); ++k) {
        auto r = rings[k];
        std::rotate(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(open % r.size()), r.end());
        if (turn && k > 0) std::reverse(r.begin(), r.end());
        r.push_back(r.front());
        for (auto [px, py] : r) list.x.push_back(px), list.y.push_back(py);
    }
    return list;
}

// The area is the even-odd region's and the holes are those inside an odd number of other
// rings, wherever the rings open, however they are wound and placed; rings that cross are
// told.
TEST(PolygonLoops, TouchingAndCrossingRingsReadAsTheirEvenOddRegion) {
    for (const dorn::testing::RingForm& f : TouchingAndCrossingForms()) {
        std::size_t most = 0;
        for (const auto& r : f.rings) most = std::max(most, r.size());
        for (const dorn::testing::Placing& p : kPlacings) {
            const Rings rings = Placed(f.rings, p);
            const double slack = 1e-9 * (std::fabs(p.x0) + std::fabs(p.y0) + 1) * 100;
            EXPECT_NEAR(dorn::testing::EvenOddAreaByStrips(rings), f.area, slack) << f.name;
            for (std::size_t open = 0; open < most; ++open)
                for (const bool turn : {false, true}) {
                    SCOPED_TRACE(std::string(f.name) + ", turned " + std::to_string(p.angle) + " at " +
                                 std::to_string(p.x0) + ", opened at " + std::to_string(open) +
                                 (turn ? ", wound the other way" : ""));
                    const List list = listOf(rings, open, turn);
                    EXPECT_NEAR(PolygonArea(list.x, list.y), f.area, slack);
                    PolygonLoops loops;
                    ASSERT_TRUE(loops.Read(list.x, list.y));
                    ASSERT_EQ(loops.Count(), static_cast<int>(f.rings.size()));
                    EXPECT_EQ(loops.Crossed(), f.holes.empty());
                    EXPECT_NEAR(loops.EvenOddArea(), f.area, slack);
                    for (std::size_t k = 0; k < f.holes.size(); ++k)
                        EXPECT_EQ(loops.Hole(static_cast<int>(k)), f.holes[k]) << "ring " << k;
                }
        }
    }
}

}  // namespace

namespace {

// Whether the edges a-b and c-d come within tol of each other or cross.
bool edgesNear(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy, double tol) {
    auto turn = [](double px, double py, double qx, double qy, double rx, double ry) {
        const double t = (qx - px) * (ry - py) - (qy - py) * (rx - px);
        return (t > 0) - (t < 0);
    };
    if (turn(ax, ay, bx, by, cx, cy) * turn(ax, ay, bx, by, dx, dy) < 0 &&
        turn(cx, cy, dx, dy, ax, ay) * turn(cx, cy, dx, dy, bx, by) < 0)
        return true;
    return NearEdge(ax, ay, bx, by, cx, cy, tol) || NearEdge(ax, ay, bx, by, dx, dy, tol) ||
           NearEdge(cx, cy, dx, dy, ax, ay, tol) || NearEdge(cx, cy, dx, dy, bx, by, tol);
}

// A pair the pairing misses is a crossing or a touch no one hears of, and a wrong area: the
// pairs of random lists of a few hundred edges, short and long, some ends put on other edges,
// against every two edges tried, turned and far from the origin.
TEST(PolygonLoops, NearEdgePairsAreEveryTwoEdgesThatComeNear) {
    struct Case {
        const char* name;
        double x0, y0, angle, size, tol;
        int loops, points;
        double longShare;  // of the points, those far from the last one
        bool steps = false;  // each point a whole step across or up from the last, as parcels run
    };
    const Case cases[] = {
        {"short edges of a few loops near the origin", 0, 0, 0, 100, 1e-3, 4, 80, 0},
        {"a tol of a tenth of a cell, long edges", 0, 0, 0.3, 100, 0.5, 2, 160, 0.4},
        {"long and short edges in plane metres, turned", 1234567.891, -3456789.123, 0.7, 5000, 1e-4, 3, 120, 0.2},
        {"long edges far away, turned, tol of the rounding", -7654321.25, 4321987.5, 2.3, 20000, 0, 2, 150, 0.5},
        {"a thin box, long edges along it", 6543210.5, 1234.25, 0.01, 3000, 1e-3, 1, 300, 0.3},
        {"level and upright edges far away", 1234567.0, -3456789.0, 0, 200, 0, 3, 120, 0, true},
        {"level and upright edges, a tol of a step", -410000.5, 8800000.25, 0, 200, 1, 2, 160, 0, true},
    };
    std::mt19937 random(116);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const Case& c : cases)
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            const double ca = std::cos(c.angle), sa = std::sin(c.angle);
            std::vector<double> x, y;
            std::vector<int> starts;
            double px = 0, py = 0;
            for (int k = 0; k < c.loops; ++k) {
                starts.push_back(static_cast<int>(x.size()));
                for (int i = 0; i < c.points; ++i) {
                    double u, v;
                    if (x.size() > 3 && unit(random) < 0.15) {
                        // On an earlier edge, to within the rounding of the coordinates.
                        const std::size_t e = random() % (x.size() - 1);
                        const double t = unit(random);
                        x.push_back(x[e] + t * (x[e + 1] - x[e]));
                        y.push_back(y[e] + t * (y[e + 1] - y[e]));
                        continue;
                    }
                    if (c.steps && i > 0) {
                        const double step = static_cast<double>(1 + random() % 5) * (unit(random) < 0.5 ? -1 : 1);
                        u = px + (i % 2 ? 0 : step), v = py + (i % 2 ? step : 0);
                    } else if (unit(random) < c.longShare || i == 0)
                        u = unit(random) * c.size, v = unit(random) * c.size * (c.angle < 0.1 ? 0.02 : 1);
                    else
                        u = px + (unit(random) - 0.5) * c.size / 20, v = py + (unit(random) - 0.5) * c.size / 20;
                    px = u, py = v;
                    x.push_back(c.x0 + ca * u - sa * v);
                    y.push_back(c.y0 + sa * u + ca * v);
                }
                x.push_back(x[static_cast<std::size_t>(starts.back())]);
                y.push_back(y[static_cast<std::size_t>(starts.back())]);
            }
            const double tol = c.tol > 0 ? c.tol : PlaceTolerance(x, y);
            std::vector<std::pair<std::size_t, std::size_t>> got;
            NearEdgePairs(x, y, starts, tol, got);
            std::sort(got.begin(), got.end());
            EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "a pair told twice";
            // Every two edges, each from a point to the next of its loop, the closing point
            // included.
            std::vector<std::size_t> edges;
            for (std::size_t k = 0; k < starts.size(); ++k) {
                const std::size_t e = k + 1 < starts.size() ? static_cast<std::size_t>(starts[k + 1]) : x.size();
                for (std::size_t i = static_cast<std::size_t>(starts[k]); i + 1 < e; ++i)
                    if (x[i] != x[i + 1] || y[i] != y[i + 1]) edges.push_back(i);
            }
            int near = 0, missed = 0;
            for (std::size_t a = 0; a < edges.size(); ++a)
                for (std::size_t b = a + 1; b < edges.size(); ++b) {
                    const std::size_t i = edges[a], j = edges[b];
                    if (!edgesNear(x[i], y[i], x[i + 1], y[i + 1], x[j], y[j], x[j + 1], y[j + 1], tol)) continue;
                    ++near;
                    missed += !std::binary_search(got.begin(), got.end(), std::pair(i, j));
                }
            EXPECT_EQ(missed, 0) << "of " << near << " near pairs";
            EXPECT_GT(near, static_cast<int>(edges.size()));
        }
}

}  // namespace
