/*
 * Checks the plane rectangular and UTM projections, and the meridian arc series, against outside
 * reference values. Each table row is projected forward, the reference coordinates are projected
 * back, and then the code's own output is sent round once more under a tighter tolerance.
 * Ellipsoid code 0 is Bessel and 1 is GRS80, and zones or codes without constants must give an
 * empty result. Angles are compared as ground distances so that one metre-based tolerance suits
 * both directions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/geodesy/meridian_arc.h"
#include "common/geodesy/plane_rect.h"
#include "common/geodesy/utm.h"
#include "tests/common/geodesy/fixture_table.h"

using namespace dorn::geodesy;

namespace {

// Metres per degree, to compare angles as ground distances.
constexpr double kMetresPerDegree = 111320.0;

}  // namespace

// The reference values come from PROJ's exact transverse Mercator (make_fixtures.sh).
TEST(PlaneRect, AgreesWithProjInEveryZoneBothWays) {
    const auto rows = dorn::test::readTable("plane_rect.txt");
    // 19 zones, 2 ellipsoids and 6 points each make 228 rows. An unreadable table gives none and
    // stops here.
    ASSERT_EQ(rows.size(), 19u * 2 * 6);
    for (const auto& r : rows) {
        const int zone = static_cast<int>(r[0]), ell = static_cast<int>(r[1]);
        SCOPED_TRACE(testing::Message() << "zone " << zone << " ellipsoid " << ell << " at " << r[2]
                                        << ", " << r[3]);
        const auto p = LatLonToPlaneRect(r[2], r[3], zone, ell);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->x, r[4], 1e-3);
        EXPECT_NEAR(p->y, r[5], 1e-3);
        // The inverse starts from the reference coordinates and not from p, so a forward and an
        // inverse that share the same mistake cannot hide it from each other.
        const auto g = PlaneRectToLatLon(r[4], r[5], zone, ell);
        ASSERT_TRUE(g);
        EXPECT_NEAR(g->lat * kMetresPerDegree, r[2] * kMetresPerDegree, 1e-3);
        // Both sides carry the cosine of the latitude, which makes the tolerance 1 mm on the
        // ground at any latitude.
        EXPECT_NEAR(g->lon * kMetresPerDegree * std::cos(r[2] * kDegToRad),
                    r[3] * kMetresPerDegree * std::cos(r[2] * kDegToRad), 1e-3);
        // Our own inverse undoes our own forward to a tenth of a millimetre.
        const auto back = PlaneRectToLatLon(p->x, p->y, zone, ell);
        const auto again = LatLonToPlaneRect(back->lat, back->lon, zone, ell);
        EXPECT_NEAR(again->x, p->x, 1e-4);
        EXPECT_NEAR(again->y, p->y, 1e-4);
        EXPECT_NEAR(back->lat * kMetresPerDegree, r[2] * kMetresPerDegree, 1e-4);
    }
}

TEST(PlaneRect, ZoneNineOriginIsZeroOnBothEllipsoids) {
    for (int ell : {0, 1}) {
        const auto p = LatLonToPlaneRect(36.0, 139.0 + 50.0 / 60.0, 9, ell);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->x, 0, 1e-3);
        EXPECT_NEAR(p->y, 0, 1e-3);
        // The origin longitude as stored in older files, 139.833333333333, is off by 3e-13 deg.
        const auto q = LatLonToPlaneRect(36.0, 139.833333333333, 9, ell);
        EXPECT_NEAR(q->y, 0, 1e-3);
    }
}

TEST(PlaneRect, CacheFollowsTheZoneAndEllipsoid) {
    const auto z2 = *LatLonToPlaneRect(33.2, 131.3, 2, 0);
    const auto z9 = *LatLonToPlaneRect(35.7, 139.7, 9, 0);
    const auto z9g = *LatLonToPlaneRect(35.7, 139.7, 9, 1);
    // Each call differs from the one before it in zone or ellipsoid, so constants left over from
    // the previous call would change the result. Equality is exact because repeating the same
    // arithmetic must give the same bits.
    for (int i = 0; i < 3; ++i) {
        const auto a = *LatLonToPlaneRect(33.2, 131.3, 2, 0);
        const auto b = *LatLonToPlaneRect(35.7, 139.7, 9, 0);
        const auto c = *LatLonToPlaneRect(35.7, 139.7, 9, 1);
        EXPECT_EQ(a.x, z2.x);
        EXPECT_EQ(b.y, z9.y);
        EXPECT_EQ(c.x, z9g.x);
    }
    // Without a clear gap between the two ellipsoids, the loop could not tell a mixed-up ellipsoid
    // from a correct one.
    EXPECT_GT(std::fabs(z9.x - z9g.x), 1.0);  // the ellipsoid matters
}

TEST(PlaneRect, RefusesZonesAndEllipsoidsWithoutConstants) {
    for (auto [zone, ell] : {std::pair{0, 0}, {20, 1}, {-1, 0}, {9, 2}, {9, -1}}) {
        EXPECT_FALSE(LatLonToPlaneRect(36, 140, zone, ell)) << zone << " " << ell;
        EXPECT_FALSE(PlaneRectToLatLon(0, 0, zone, ell)) << zone << " " << ell;
    }
    // PlaneRectOrigin returns a plain value with no sign of failure; zones outside 1 to 19 show up
    // only as zeros, so callers must check the zone themselves.
    EXPECT_EQ(PlaneRectOrigin(0).lat, 0);
    EXPECT_EQ(PlaneRectOrigin(20).lon, 0);
    EXPECT_DOUBLE_EQ(PlaneRectOrigin(3).lon, 132.0 + 10.0 / 60.0);
    EXPECT_DOUBLE_EQ(PlaneRectOrigin(19).lat, 26.0);
}

TEST(MeridianArc, MatchesTheBesselSeriesOfTheMapControl) {
    // The fixed-coefficient Bessel series the map control's frame change uses.
    const double phi = 0.6;
    const double fixed = 6366742.52024116 * phi - 15988.6385238569 * std::sin(2 * phi) +
                         16.7299538817284 * std::sin(4 * phi) - 0.0217848007897 * std::sin(6 * phi) +
                         3.07730631e-05 * std::sin(8 * phi) - 4.53374e-08 * std::sin(10 * phi);
    const auto s = meridianSeriesFor(*ellipsoidByCode(0));
    EXPECT_NEAR(MeridianArc(s, phi), fixed, 1e-4);
    // The stricter of the two checks: the length comes from the fixed series, and 1e-13 radian is
    // about 0.6 micrometres along the meridian, against the 0.1 mm allowed above.
    EXPECT_NEAR(footpointLatitude(s, *ellipsoidByCode(0), fixed, 0.5), phi, 1e-13);
}

TEST(Utm, AgreesWithProjInZones51To56BothWays) {
    const auto rows = dorn::test::readTable("utm.txt");
    // Six zones, two ellipsoids and six points each make 72 rows.
    ASSERT_EQ(rows.size(), 6u * 2 * 6);
    for (const auto& r : rows) {
        const int zone = static_cast<int>(r[0]), ell = static_cast<int>(r[1]);
        SCOPED_TRACE(testing::Message() << "zone " << zone << " ellipsoid " << ell << " at " << r[2]
                                        << ", " << r[3]);
        const auto p = LatLonToUtm(r[2], r[3], zone, ell);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->easting, r[4], 1e-3);
        EXPECT_NEAR(p->northing, r[5], 1e-3);
        // Easting comes before northing here, both in the table and in the arguments, whereas
        // CoordTransformer's UtmToGeo takes northing first.
        const auto g = UtmToLatLon(r[4], r[5], zone, ell);
        ASSERT_TRUE(g);
        EXPECT_NEAR(g->lat * kMetresPerDegree, r[2] * kMetresPerDegree, 1e-3);
        EXPECT_NEAR(g->lon * kMetresPerDegree * std::cos(r[2] * kDegToRad),
                    r[3] * kMetresPerDegree * std::cos(r[2] * kDegToRad), 1e-3);
        const auto back = UtmToLatLon(p->easting, p->northing, zone, ell);
        const auto again = LatLonToUtm(back->lat, back->lon, zone, ell);
        EXPECT_NEAR(again->easting, p->easting, 1e-4);
        EXPECT_NEAR(again->northing, p->northing, 1e-4);
    }
}

TEST(Utm, CentralMeridianGivesTheFalseEasting) {
    for (int ell : {0, 1}) {
        const auto p = LatLonToUtm(37.25, 141.0, 54, ell);
        ASSERT_TRUE(p);
        // On the central meridian the longitude difference is zero, so only the false easting
        // remains and no metre tolerance is needed.
        EXPECT_DOUBLE_EQ(p->easting, 500000.0);
    }
    EXPECT_EQ(UtmCentralMeridian(51), 123.0);
    EXPECT_EQ(UtmCentralMeridian(56), 153.0);
    // A zone outside 51 to 56 gives 0, which is not an error signal by itself; the projections
    // report the same condition with an empty result.
    EXPECT_EQ(UtmCentralMeridian(50), 0.0);
    EXPECT_FALSE(LatLonToUtm(35, 140, 57, 0));
    EXPECT_FALSE(LatLonToUtm(35, 140, 54, 3));
    EXPECT_FALSE(UtmToLatLon(500000, 0, 0, 1));
}
