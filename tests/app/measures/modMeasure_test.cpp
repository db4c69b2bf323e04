// Lengths, areas, centres and the degree texts, on features of the real map control.

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "app/mainwindow/measures/modMeasure.h"
#include "common/rings/polygon_loops.h"
#include "common/rings/ring_area.h"
#include "common/geodesy/plane_rect.h"
#include "mapcontrol/view/control/figure_places.h"
#include "tests/app/measures/host_fixture.h"

namespace dorn {
namespace {

using namespace modMeasure;
using mapcontrol::LTypeLine;
using mapcontrol::LTypePoint;
using mapcontrol::LTypePolygon;
using testing::ProjectState;
using testing::TestHost;

// Parallel arrays: one index is one vertex. Several rings lie one after another in the same pair.
struct Pts {
    std::vector<double> x, y;
};

// Both windings start and end at the same corner, so only the direction differs between them. The
// offsets move the whole square.
Pts square10(bool ccw, double ox = 0, double oy = 0) {
    Pts p;
    if (ccw) p = {{0, 10, 10, 0, 0}, {0, 0, 10, 10, 0}};
    else p = {{0, 0, 10, 10, 0}, {0, 10, 10, 0, 0}};
    for (auto& v : p.x) v += ox;
    for (auto& v : p.y) v += oy;
    return p;
}

// No separator is put between the parts. A ring ends where its first point comes back, and the
// measuring code has to find the borders from that alone.
Pts join(const Pts& a, const Pts& b) {
    Pts r = a;
    r.x.insert(r.x.end(), b.x.begin(), b.x.end());
    r.y.insert(r.y.end(), b.y.begin(), b.y.end());
    return r;
}

TEST(RingAreas, SignAndRings) {
    const Pts hole = {{2, 2, 4, 4, 2}, {2, 4, 4, 2, 2}};            // 2 x 2, clockwise
    const Pts holeSameWay = {{2, 4, 4, 2, 2}, {2, 2, 4, 4, 2}};     // counter-clockwise
    // RingArea keeps the sign of the winding, positive for counter-clockwise, whereas PolygonArea
    // below gives 100 for both squares.
    EXPECT_DOUBLE_EQ(rings::RingArea(square10(true).x, square10(true).y), 100);
    EXPECT_DOUBLE_EQ(rings::RingArea(square10(false).x, square10(false).y), -100);
    struct Case {
        const char* name;
        Pts p;
        double area;
    } cases[] = {
        {"square counter-clockwise", square10(true), 100},
        {"square clockwise", square10(false), 100},
        {"outer ring and a hole wound against it", join(square10(true), hole), 96},
        // Hole or outer ring by which lies inside which, as the export and a shapefile's
        // reader take them, not by the way each is wound.
        {"a hole wound like its outer ring", join(square10(true), holeSameWay), 96},
        {"a second part outside the first, wound like a hole",
         join(square10(true), Pts{{20, 20, 25, 25, 20}, {0, 5, 5, 0, 0}}), 125},
        {"points after the last ring do not count", join(square10(true), Pts{{50, 60, 60}, {50, 50, 60}}), 100},
        {"an open polyline has no area", Pts{{0, 10, 10, 0}, {0, 0, 10, 10}}, 0},
        {"one point", Pts{{5}, {5}}, 0},
        {"a vertex at the origin is an ordinary vertex", Pts{{-5, 0, 5, -5}, {-5, 0, -5, -5}}, 25},
    };
    // A ring inside another is subtracted and one outside is added, whatever the winding: 100 - 4
    // = 96 for both holes, 100 + 25 = 125 for the separate part. The triangle through the origin
    // has base 10 and height 5, so 25; treating (0, 0) as an end mark would lose it.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(rings::PolygonArea(c.p.x, c.p.y), c.area) << c.name;
}

TEST(RingLengths, EachRingsPerimeterWithoutTheMovesBetween) {
    const Pts hole = {{2, 2, 4, 4, 2}, {2, 4, 4, 2, 2}};
    struct Case {
        const char* name;
        Pts p;
        double length;
    } cases[] = {
        {"one ring", square10(true), 40},
        {"outer ring and a hole", join(square10(true), hole), 48},
        {"two parts", join(square10(true), square10(false, 20, 0)), 80},
        {"points after the last ring do not count", join(square10(true), Pts{{50, 60, 60}, {50, 50, 60}}), 40},
        // A keyhole's bridge bounds nothing.
        {"a keyhole", Pts{{0, 10, 10, 0, 0, 2, 2, 4, 4, 2, 2, 0, 0}, {0, 0, 10, 10, 3, 3, 2, 2, 4, 4, 3, 3, 0}}, 48},
        {"a list that closes nowhere is the line it is", Pts{{0, 10, 10, 0}, {0, 0, 10, 10}}, 30},
        {"one point", Pts{{5}, {5}}, 0},
    };
    // Rings add up without the jump between them: 40 + 8 = 48 with the hole, 40 + 40 = 80 for two
    // parts. The keyhole walks its bridge from (0, 3) to (2, 3) and back; counting both passes
    // would give 52 instead of 48.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(MultiRingLength(c.p.x, c.p.y), c.length) << c.name;
}

TEST(PolylineLengths, EverySegmentCounts) {
    EXPECT_DOUBLE_EQ(PolylineLength(square10(true).x, square10(true).y), 40);
    // Passing through the origin does not end the line.
    const std::vector<double> x = {-30, 0, 40}, y = {-40, 0, 30};
    // Two segments of 50 each, from (-30, -40) to the origin and on to (40, 30).
    EXPECT_DOUBLE_EQ(PolylineLength(x, y), 100);
    EXPECT_DOUBLE_EQ(PolylineLength(std::vector<double>{3}, std::vector<double>{4}), 0);
}

TEST(FormatDmsText, PackedDegreesMinutesSeconds) {
    struct Case {
        double angle;
        const char* text;
    } cases[] = {
        {35.5, "353000.0000"},
        {139.7525, "1394509.0000"},
        {36.1234567, "360724.4441"},
        {36, "360000.0000"},
        // Seconds that round to sixty go into the minutes, and sixty minutes into the degrees.
        {35.999999999, "360000.0000"},
        {35.49999999, "353000.0000"},
        {0.5, "03000.0000"},
        {-0.5, "-03000.0000"},
    };
    // Minutes and seconds are padded to two digits but degrees are not, so 0.5 reads 0, 30,
    // 00.0000. For 139.7525, 0.7525 x 60 = 45.15 gives 45 minutes, and 0.15 x 60 gives 09.0000
    // seconds. For 35.49999999 the seconds are 59.999964, which round to 60.0000 and must carry,
    // turning 29 minutes into 30.
    for (const auto& c : cases) EXPECT_EQ(FormatDms(c.angle), c.text) << c.angle;
}

TEST_F(ProjectState, NearestZoneOfEachOrigin) {
    // An origin is at distance zero from itself, so each zone must find itself, under either datum
    // setting.
    for (int datum : {0, 1}) {
        modGlobal::ProjDatum = static_cast<std::int16_t>(datum);
        for (int zone = 1; zone <= 19; ++zone) {
            const geodesy::LatLon o = geodesy::PlaneRectOrigin(zone);
            EXPECT_EQ(NearestPlaneZone(o.lat, o.lon), zone) << "datum " << datum;
        }
    }
    // Tokyo lies nearest the origin of zone 9, Sapporo that of zone 12.
    EXPECT_EQ(NearestPlaneZone(35.6895, 139.6917), 9);
    // These two run with datum 1, the value the loop above left behind; TearDown puts the settings
    // back.
    EXPECT_EQ(NearestPlaneZone(43.0621, 141.3544), 12);
}

// A control holding a few features of plane coordinates.
struct FeatureMeasures : ProjectState {
    // The host must stay declared before c, because members are initialised in order and c refers
    // to the control that the host creates.
    TestHost host;
    mapcontrol::CKelvra4Ctrl& c = *host.ctrl;

    // Creates the layer on first use, so the type passed with later features of the same code has
    // no effect. A failed ASSERT leaves only this helper, not the test that called it.
    void add(const std::string& code, int type, std::int32_t id, const Pts& p) {
        if (c.store().FindLayer(code) < 0) {
            ASSERT_TRUE(c.KvrAddLayer(code, 1, type, 0));
        }
        const std::vector<double> z(p.x.size(), 0.0);
        ASSERT_TRUE(c.KvrAddDatEx(code, 1, id, 0, p.x, p.y, z));
    }
    // The base runs first because it empties the layer table that is filled here. The measures
    // need both sides: the entry in this table and the feature in the control.
    void SetUp() override {
        ProjectState::SetUp();
        for (auto [code, type] : {std::pair{"pt", 1}, {"ln", 2}, {"pg", 3}}) {
            LayerEntry e;
            e.Code = code;
            e.Type = static_cast<std::int16_t>(type);
            modGlobal::Layers.append(e);
        }
        // From here on the features go into the control; their ids are what the expected values in
        // the tests refer to.
        add("pt", LTypePoint, 1, {{120}, {340}});
        add("ln", LTypeLine, 1, {{0, 30}, {0, 40}});
        add("ln", LTypeLine, 2, {{0, 1, 2, 3, 4}, {0, 5, 0, 5, 9}});
        add("pg", LTypePolygon, 1, square10(true, 100, 200));
        add("pg", LTypePolygon, 2, square10(false, 100, 200));
        // A square with a corner at the zone origin.
        add("pg", LTypePolygon, 3, Pts{{-10, 0, 0, -10, -10}, {-10, -10, 0, 0, -10}});
        // A single vertex forms no ring, so this polygon has neither length, area nor centre.
        add("pg", LTypePolygon, 4, Pts{{7}, {8}});
        // A 100 m square with a 20 m hole; a second part outside it, wound like a hole.
        add("pg", LTypePolygon, 5,
            join(Pts{{0, 100, 100, 0, 0}, {0, 0, 100, 100, 0}}, Pts{{40, 40, 60, 60, 40}, {40, 60, 60, 40, 40}}));
        add("pg", LTypePolygon, 6,
            join(Pts{{0, 100, 100, 0, 0}, {0, 0, 100, 100, 0}}, Pts{{200, 200, 250, 250, 200}, {0, 50, 50, 0, 0}}));
        // Held by the control but not in the layer table.
        add("other", LTypePoint, 1, {{1}, {2}});
    }
};

TEST_F(FeatureMeasures, LengthAreaAndCentre) {
    struct Case {
        const char* code;
        std::int32_t id;
        double length, area;
        bool centre;
        double cx, cy;
    } cases[] = {
        {"pt", 1, 0, 0, true, 120, 340},
        {"ln", 1, 50, 0, true, 0, 0},
        {"ln", 2, std::hypot(1, 5) * 3 + std::hypot(1, 4), 0, true, 2, 0},
        {"pg", 1, 40, 100, true, 105, 205},
        {"pg", 2, 40, 100, true, 105, 205},
        {"pg", 3, 40, 100, true, -5, -5},
        {"pg", 4, 0, 0, false, 0, 0},
        {"pg", 5, 480, 9600, true, 400.0 / 9, 400.0 / 9},
        {"pg", 6, 600, 12500, true, 1100.0 / 9, 300.0 / 9},
        {"pg", 99, 0, 0, false, 0, 0},
        {"nolayer", 1, 0, 0, false, 0, 0},
        {"other", 1, 0, 0, false, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.code) + " " + std::to_string(k.id));
        EXPECT_NEAR(GetFeatureLength(c, k.code, 1, k.id), k.length, 1e-9);
        EXPECT_NEAR(GetFeatureArea(c, k.code, 1, k.id), k.area, 1e-9);
        // No expected centre contains -1, so the value shows whether the call wrote its outputs.
        // When it returns false, both must be left as they were.
        double x = -1, y = -1;
        EXPECT_EQ(GetFeatureCenter(c, k.code, 1, k.id, x, y), k.centre);
        if (k.centre) {
            EXPECT_DOUBLE_EQ(x, k.cx);
            EXPECT_DOUBLE_EQ(y, k.cy);
        } else {
            EXPECT_EQ(x, -1);  // untouched
            EXPECT_EQ(y, -1);
        }
    }
}

TEST_F(FeatureMeasures, AFigureMeasuresAsItsFeature) {
    for (const auto& [id, length, area] : {std::tuple{5, 480.0, 9600.0}, {6, 600.0, 12500.0}, {1, 40.0, 100.0}}) {
        // The figure functions take a place in the control instead of a feature id, and
        // PickedPlace translates one into the other. Both routes must give the same numbers,
        // including for polygons of several rings.
        const std::int32_t place = mapcontrol::PickedPlace(c, "pg", 1, id);
        EXPECT_DOUBLE_EQ(GetFigureLength(c, "pg", 1, place), length) << id;
        EXPECT_DOUBLE_EQ(GetFigureArea(c, "pg", 1, place), area) << id;
    }
    // A line's figure is its line, even where it returns to its first point.
    add("ln", LTypeLine, 3, square10(true));
    EXPECT_DOUBLE_EQ(GetFigureLength(c, "ln", 1, mapcontrol::PickedPlace(c, "ln", 1, 3)), 40);
    // The points after the closed square still count here: 20 from (0, 0) to (20, 0), then 10
    // more. Measured by rings, as a polygon is, the same list would give only 40.
    add("ln", LTypeLine, 4, join(square10(true), Pts{{20, 30}, {0, 0}}));
    EXPECT_DOUBLE_EQ(GetFeatureLength(c, "ln", 1, 4), 40 + 20 + 10);
}

TEST_F(FeatureMeasures, KindsWithoutARepresentativePointGiveTheOrigin) {
    LayerEntry e;
    e.Code = "tx";
    e.Type = 5;
    modGlobal::Layers.append(e);
    add("tx", mapcontrol::LTypeText, 1, {{10}, {20}});
    // Starting from -1 proves that the zeros were written. True therefore does not promise a
    // usable position for such a kind, unlike false, which leaves the outputs alone.
    double x = -1, y = -1;
    EXPECT_TRUE(GetFeatureCenter(c, "tx", 1, 1, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

}  // namespace
}  // namespace dorn
