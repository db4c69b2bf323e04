// The GEOS wrapper: a figure's point list read as the map control fills it (rings split by
// the control's rule, each and all of them even-odd), polygons given back oriented, and
// their point lists reading back as the same area; against closed forms and shapely.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "app/analysis/geos/geos_wrap.h"
#include "common/rings/polygon_rings.h"
#include "tests/app/analysis/holed_lists.h"
#include "tests/app/analysis/shapely.h"

namespace dorn::testing {
namespace {

using geos::Context;

struct Pts {
    std::vector<double> x, y;
    Pts& ring(std::initializer_list<std::pair<double, double>> pts) {
        for (auto [a, b] : pts) {
            x.push_back(a);
            y.push_back(b);
        }
        return *this;
    }
    Pts& square(double x0, double y0, double side, bool ccw = true) {
        if (ccw) return ring({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}});
        return ring({{x0, y0}, {x0, y0 + side}, {x0 + side, y0 + side}, {x0 + side, y0}, {x0, y0}});
    }
};

double signedArea(const geos::Ring& r) {
    double a = 0;
    for (std::size_t i = 0; i + 1 < r.x.size(); ++i) a += r.x[i] * r.y[i + 1] - r.x[i + 1] * r.y[i];
    return a / 2;
}

TEST(GeosWrap, FigureRegionsFollowTheControlsFill) {
    struct Case {
        const char* name;
        Pts pts;
        double area;
        std::size_t polygons;
    };
    std::vector<Case> cases;
    cases.push_back({"one square", Pts().square(0, 0, 10), 100, 1});
    cases.push_back({"clockwise square", Pts().square(0, 0, 10, false), 100, 1});
    cases.push_back({"square left open: no polygon", Pts().ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 0, 0});
    cases.push_back({"pinched at its first point keeps both lobes",
                     Pts().ring({{10, 10}, {18, 12}, {18, 18}, {10, 10}, {2, 8}, {2, 2}, {10, 10}}), 48, 2});
    cases.push_back({"a ring crossing itself keeps both lobes",
                     Pts().ring({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}), 50, 2});
    cases.push_back({"two apart", Pts().square(0, 0, 10).square(20, 0, 5), 125, 2});
    // Orientation does not matter: the inner ring is a hole because it lies inside.
    cases.push_back({"outer, hole drawn the same way, island",
                     Pts().square(0, 0, 30).square(5, 5, 20).square(10, 10, 10), 900 - 400 + 100, 2});
    cases.push_back({"two overlapping rings leave their overlap out",
                     Pts().square(0, 0, 10).square(5, 5, 10), 100 + 100 - 2 * 25, 2});
    // The second ring closes where it repeats its own first point; the stray points after
    // the last closed ring draw nothing.
    cases.push_back({"points after the last ring", Pts().square(0, 0, 10).ring({{50, 50}, {60, 50}}), 100, 1});
    cases.push_back({"a line of two points", Pts().ring({{0, 0}, {10, 0}}), 0, 0});
    cases.push_back({"repeated points do not count", Pts().ring({{0, 0}, {0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 0}}), 8, 1});
    Context ctx;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const geos::Geometry g = ctx.FigureRegion(c.pts.x, c.pts.y);
        EXPECT_NEAR(ctx.Area(g), c.area, 1e-9);
        const auto polys = ctx.Polygons(g);
        EXPECT_EQ(polys.size(), c.polygons);
        for (const auto& p : polys) {
            EXPECT_GT(signedArea(p.shell), 0) << "outer rings run counter-clockwise";
            for (const auto& h : p.holes) EXPECT_LT(signedArea(h), 0) << "holes run clockwise";
        }
    }
    // Only a list that never returns to its first point is no polygon; one that closes a
    // ring and strays after it is.
    for (const Case& c : cases)
        EXPECT_EQ(geos::ClosesNowhere(c.pts.x, c.pts.y), c.polygons == 0) << c.name;
}

// A polygon written back as a point list reads back as the same area, also when a hole
// touches the outer ring at the outer ring's first point: the list must not read as one ring.
TEST(GeosWrap, WrittenPolygonsReadBackWhole) {
    Context ctx;
    geos::Polygon p;
    p.shell = {{0, 10, 10, 0, 0}, {0, 0, 10, 10, 0}};
    p.holes.push_back({{0, 5, 5, 0}, {0, 2, 5, 0}});  // a triangle from the shell's first corner
    p.holes.push_back({{6, 8, 8, 6, 6}, {6, 6, 8, 8, 6}});
    const geos::Geometry original = ctx.FromPolygon(p);
    ASSERT_TRUE(original);
    const double area = ctx.Area(original);
    // Two holes last: the touching one first, then the one that closes the list.
    for (bool touchingLast : {false, true}) {
        SCOPED_TRACE(touchingLast);
        geos::Polygon q = p;
        if (touchingLast) std::swap(q.holes[0], q.holes[1]);
        std::vector<double> x, y;
        geos::FigurePoints(q, x, y);
        const auto rings = rings::PolygonRingsOf(static_cast<int>(x.size()), [&](int i, int j) { return x[i] == x[j] && y[i] == y[j]; });
        EXPECT_EQ(rings.size(), 3u);
        const geos::Geometry back = ctx.FigureRegion(x, y);
        EXPECT_NEAR(ctx.Area(back), area, 1e-9);
        EXPECT_NEAR(ctx.Area(ctx.SymDifference(back, original)), 0, 1e-9);
    }
}

// Holes drawn in one list with their outer ring, however they join it, are holes: the area
// and the polygons are shapely's of the outer ring less the holes.
TEST(GeosWrap, HolesDrawnInOneListAgreeWithShapely) {
    const std::vector<HoledList> lists = HoledLists();
    std::string script;
    for (const HoledList& l : lists)
        script += "g = " + ShapelyRegion(l) + "\nprint(repr(g.area), len(getattr(g, 'geoms', [g])))\n";
    const auto out = runShapely(script);
    if (!out) GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(out->size(), lists.size());
    Context ctx;
    for (std::size_t k = 0; k < lists.size(); ++k) {
        SCOPED_TRACE(lists[k].name);
        std::istringstream want((*out)[k]);
        double area = 0;
        std::size_t polygons = 0;
        want >> area >> polygons;
        const geos::Geometry g = ctx.FigureRegion(lists[k].x, lists[k].y);
        EXPECT_NEAR(ctx.Area(g), area, 1e-9);
        EXPECT_EQ(ctx.Polygons(g).size(), polygons);
        EXPECT_FALSE(geos::CrossesItself(lists[k].x, lists[k].y)) << "its rings only touch";
    }
}

// Random lists of few whole-number points, full of edges that run along, back over and
// across one another: a figure's region holds a point exactly where the crossing parity
// against the rings the list reads as says it is inside.
TEST(GeosWrap, FigureRegionsHoldThePointsTheirRingsEncloseEvenOdd) {
    std::mt19937 rng(106);
    Context ctx;
    int checked = 0;
    for (int f = 0; f < 120; ++f) {
        SCOPED_TRACE(f);
        Pts pts;
        for (int r = 0, rings = 1 + f % 2; r < rings; ++r) {
            const std::size_t first = pts.x.size();
            for (int k = 0, n = 4 + static_cast<int>(rng() % 8); k < n; ++k) {
                pts.x.push_back(static_cast<double>(rng() % 5));
                pts.y.push_back(static_cast<double>(rng() % 5));
            }
            pts.x.push_back(pts.x[first]);
            pts.y.push_back(pts.y[first]);
        }
        const int n = static_cast<int>(pts.x.size());
        const auto same = [&](int i, int j) { return pts.x[i] == pts.x[j] && pts.y[i] == pts.y[j]; };
        const auto rings = rings::PolygonRingsOf(n, same);
        if (rings::ReadsOpen(n, rings, same)) continue;
        const geos::Geometry g = ctx.FigureRegion(pts.x, pts.y);
        for (double py = -0.4228; py < 5; py += 0.3)
            for (double px = -0.3183; px < 5; px += 0.3) {
                bool in = false, near = false;
                for (auto [b, e] : rings)
                    for (int i = b; i < e; ++i) {
                        const int j = i + 1 < e ? i + 1 : b;
                        const double ax = pts.x[i], ay = pts.y[i], bx = pts.x[j], by = pts.y[j];
                        const double len = std::hypot(bx - ax, by - ay);
                        const double t = len > 0 ? ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / (len * len) : 0;
                        const double cx = ax + std::clamp(t, 0.0, 1.0) * (bx - ax), cy = ay + std::clamp(t, 0.0, 1.0) * (by - ay);
                        near = near || std::hypot(px - cx, py - cy) < 1e-6;
                        if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay)) in = !in;
                    }
                if (near) continue;
                ++checked;
                EXPECT_EQ(ctx.Covers(g, px, py), in) << px << ", " << py;
            }
    }
    EXPECT_GT(checked, 20000);
}

TEST(GeosWrap, DifferenceAndTests) {
    Context ctx;
    const Pts a = Pts().square(0, 0, 10), b = Pts().square(10, 0, 10), c = Pts().square(2, 2, 2);
    const geos::Geometry ga = ctx.FigureRegion(a.x, a.y), gb = ctx.FigureRegion(b.x, b.y), gc = ctx.FigureRegion(c.x, c.y);
    EXPECT_FALSE(ctx.InteriorsIntersect(ga, gb)) << "a shared edge is no shared area";
    EXPECT_TRUE(ctx.InteriorsIntersect(ga, gc));
    const geos::Context::Prepared pa(ctx, ga);
    EXPECT_TRUE(pa.Intersects(gb));
    const auto holed = ctx.Polygons(ctx.Difference(ga, gc));
    ASSERT_EQ(holed.size(), 1u);
    EXPECT_EQ(holed[0].holes.size(), 1u);
    EXPECT_FALSE(ctx.Difference(gc, ga)) << "wholly covered leaves nothing";
    EXPECT_NEAR(ctx.Area(ctx.Union({})), 0, 0);
    EXPECT_TRUE(ctx.Covers(ga, 10, 5));
    EXPECT_FALSE(ctx.Covers(ga, 10.5, 5));
}

// Random figures of several star-shaped rings, each crossing the others, against shapely's
// even-odd of the repaired rings.
TEST(GeosWrap, RandomMultiRingFiguresAgreeWithShapely) {
    std::mt19937 rng(59);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<Pts> figures;
    std::string script = "figs = []\n";
    for (int f = 0; f < 40; ++f) {
        Pts pts;
        std::string rings = "[";
        const int nr = 1 + f % 4;
        for (int r = 0; r < nr; ++r) {
            const double cx = u(rng) * 100, cy = u(rng) * 100, rad = 10 + u(rng) * 40;
            const int n = 3 + static_cast<int>(u(rng) * 12);
            std::vector<double> ang;
            for (int k = 0; k < n; ++k) ang.push_back(u(rng) * 2 * M_PI);
            // Unsorted angles now and then: a ring that crosses itself.
            if (f % 3) std::sort(ang.begin(), ang.end());
            Pts ring;
            for (double t : ang) {
                const double rr = rad * (0.4 + 0.6 * u(rng));
                ring.x.push_back(cx + rr * std::cos(t));
                ring.y.push_back(cy + rr * std::sin(t));
            }
            ring.x.push_back(ring.x.front());
            ring.y.push_back(ring.y.front());
            pts.x.insert(pts.x.end(), ring.x.begin(), ring.x.end());
            pts.y.insert(pts.y.end(), ring.y.begin(), ring.y.end());
            rings += pyPoints(ring.x, ring.y) + ",";
        }
        script += "figs.append(" + rings + "])\n";
        figures.push_back(std::move(pts));
    }
    script +=
        "def area(r):\n"
        "    g = make_valid(Polygon(r))\n"
        "    return unary_union([p for p in getattr(g, 'geoms', [g]) if p.geom_type in ('Polygon', 'MultiPolygon')])\n"
        "from shapely.ops import unary_union\n"
        "for rings in figs:\n"
        "    print(repr(reduce(lambda a, b: a.symmetric_difference(b), [area(r) for r in rings]).area))\n";
    const auto out = runShapely(script);
    if (!out) GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(out->size(), figures.size());
    Context ctx;
    for (std::size_t f = 0; f < figures.size(); ++f) {
        SCOPED_TRACE(f);
        const double expected = std::stod((*out)[f]);
        EXPECT_NEAR(ctx.Area(ctx.FigureRegion(figures[f].x, figures[f].y)), expected, 1e-6 * std::max(1.0, expected));
    }
}

}  // namespace
}  // namespace dorn::testing
