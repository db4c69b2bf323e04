// Latitude/longitude features are measured in the nearest plane zone: checked against
// PROJ's cs2cs with the published zone definitions (EPSG 2443-2461 on JGD2000, 30161-30179
// on the Tokyo datum).

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include <QProcess>
#include <QStandardPaths>

#include "app/mainwindow/measures/modMeasure.h"
#include "common/rings/polygon_loops.h"
#include "tests/app/measures/host_fixture.h"

namespace dorn {
namespace {

using namespace modMeasure;
using testing::ProjectState;
using testing::TestHost;

// Degrees, latitude first, which is also the order in which the points are written to cs2cs below.
struct Geo {
    double lat, lon;
};

// Northing and easting of each point in the zone, by cs2cs; empty when PROJ is missing.
std::vector<std::pair<double, double>> projPlane(const std::vector<Geo>& pts, int zone, int datum) {
    if (QStandardPaths::findExecutable("cs2cs").isEmpty()) return {};
    // Zone 9 gives 30169 on datum 0 and 2451 on the other one.
    const int epsg = datum == 0 ? 30160 + zone : 2442 + zone;
    QProcess p;
    p.start("cs2cs", {"-f", "%.6f", datum == 0 ? "EPSG:4301" : "EPSG:4612", QString("EPSG:%1").arg(epsg)});
    std::ostringstream in;
    // The stream's default of six significant digits would turn 139.6917 into 139.692, an error of
    // many metres against a tolerance of a millimetre.
    in.precision(12);
    for (const Geo& g : pts) in << g.lat << ' ' << g.lon << '\n';
    p.write(QByteArray::fromStdString(in.str()));
    // cs2cs reads until its input ends; without this it would keep waiting and the call below
    // would run into its time limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    std::istringstream out(p.readAllStandardOutput().toStdString());
    std::vector<std::pair<double, double>> r;
    // Each output line has three numbers. The height is read only to keep the next point aligned,
    // then dropped.
    double n = 0, e = 0, h = 0;
    while (out >> n >> e >> h) r.emplace_back(n, e);
    // Text that is not a number stops the loop early, so a short list means that some point
    // failed. It is turned into an empty one, which the caller takes as a reason to skip.
    return r.size() == pts.size() ? r : std::vector<std::pair<double, double>>{};
}

struct Figure {
    const char* name;
    int datum;
    int zone;  // the zone nearest the first point
    std::vector<Geo> ring;  // closed
};

// Rings are closed by repeating the first point, so a plain sum over the segments also covers the
// last side.
std::vector<Figure> figures() {
    return {
        {"Tokyo, JGD2000", 1, 9,
         {{35.6895, 139.6917}, {35.6895, 139.7017}, {35.6985, 139.7017}, {35.6985, 139.6917}, {35.6895, 139.6917}}},
        {"Tokyo, Tokyo datum", 0, 9,
         {{35.6895, 139.6917}, {35.6895, 139.7017}, {35.6985, 139.7017}, {35.6985, 139.6917}, {35.6895, 139.6917}}},
        {"Sapporo, a long thin triangle", 1, 12,
         {{43.0621, 141.3544}, {43.0621, 141.9544}, {43.1000, 141.6000}, {43.0621, 141.3544}}},
        {"Naha, far from the centre", 1, 15,
         {{26.2124, 127.6792}, {26.3000, 127.6792}, {26.3000, 127.8000}, {26.2124, 127.6792}}},
        {"zone 2 near its border with zone 3", 0, 2,
         {{33.59, 130.40}, {33.60, 130.45}, {33.64, 130.41}, {33.59, 130.40}}},
    };
}

TEST_F(ProjectState, LatLonFeaturesAgreeWithProjWithinAMillimetre) {
    modGlobal::ProjCoordType = 0;
    for (const Figure& f : figures()) {
        SCOPED_TRACE(f.name);
        modGlobal::ProjDatum = static_cast<std::int16_t>(f.datum);
        const auto ref = projPlane(f.ring, f.zone, f.datum);
        if (ref.empty()) GTEST_SKIP() << "cs2cs is not available";
        // The zone is chosen by the first vertex, and the reference above was projected in that
        // one zone for the whole ring.
        EXPECT_EQ(NearestPlaneZone(f.ring[0].lat, f.ring[0].lon), f.zone);

        std::vector<double> x, y;
        for (const Geo& g : f.ring) {
            // Stored longitudes count from 100 degrees and latitudes from zero, each with its own
            // scale: 139.6917 is stored as 39.6917 times kLonScale.
            x.push_back((g.lon - 100) * kLonScale);
            y.push_back(g.lat * kLatScale);
        }
        // On a feature of the control: the same figure as a line and as a polygon.
        TestHost host;
        mapcontrol::CKelvra4Ctrl& c = *host.ctrl;
        ASSERT_TRUE(c.KvrAddLayer("pg", 1, mapcontrol::LTypePolygon, 0));
        const std::vector<double> z(x.size(), 0.0);
        // The feature must be added before the conversion below, which overwrites x and y; the
        // control is meant to hold the latitude/longitude form.
        ASSERT_TRUE(c.KvrAddDatEx("pg", 1, 1, 0, x, y, z));

        ConvertToNearestPlaneZone(x, y);
        std::vector<double> px, py;
        for (std::size_t i = 0; i < ref.size(); ++i) {
            // The reference pairs hold the northing first, while x is the easting and y the
            // northing, hence the crossed comparison.
            EXPECT_NEAR(y[i], ref[i].first, 0.001) << "northing of point " << i;
            EXPECT_NEAR(x[i], ref[i].second, 0.001) << "easting of point " << i;
            px.push_back(ref[i].second);
            py.push_back(ref[i].first);
        }
        EXPECT_NEAR(GetFeatureLength(c, "pg", 1, 1), PolylineLength(px, py), 0.001);
        const double area = rings::PolygonArea(px, py);
        // The tolerance grows with the area, since a tiny shift of a long side changes the area in
        // proportion to its length: 100,000,000 square metres allow 0.11, a very small figure
        // about 0.01.
        EXPECT_NEAR(GetFeatureArea(c, "pg", 1, 1), area, area * 1e-9 + 0.01);
    }
}

}  // namespace
}  // namespace dorn
