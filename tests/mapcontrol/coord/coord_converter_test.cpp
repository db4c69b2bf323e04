/*
 * Checks the coordinate converter against a reference table, hand-worked values and a second
 * implementation of the same arithmetic. The projection tests run geographic angles to plane
 * coordinates and back, where X is the northing and Y the easting. The grid-square tests cut
 * angles and mesh-local positions into a square's code and an offset from its south-west corner.
 * The mesh-to-plane tests join both: a position is split, the corners of its square are projected
 * and the result is interpolated between them. Those corners are cached in state shared by all
 * converters, so a test that counts projections has to reset the cache first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mapcontrol/store/coord_converter.h"
#include "mapcontrol/store/map_data_store.h"
#include "tests/support/test_paths.h"

using namespace dorn::mapcontrol;

namespace {

constexpr double kEarthRadius = 6.37e6;  // to read angle differences as ground distances

// One reference point, its fields in the column order of the data file: lat and lon in degrees, X
// (north) and Y (east) in metres.
struct ProjRow {
    int zone;
    double lat, lon, X, Y;
};

// tests/data/coord/plane_zones.txt, made by make_plane_zones.sh beside it.
std::vector<ProjRow> planeZones() {
    // If the file cannot be opened, the loop does not run and the list comes back empty. The row
    // count asserted in the first projection test turns that into a failure.
    std::ifstream in(dorn::test::dataDir() / "coord" / "plane_zones.txt");
    std::vector<ProjRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        // Zeroed first, because extractions after a failed one leave their targets untouched; a
        // short line then gives zeros, not leftovers.
        ProjRow r{};
        ls >> r.zone >> r.lat >> r.lon >> r.X >> r.Y;
        rows.push_back(r);
    }
    return rows;
}

double rad(double deg) { return deg / 180.0 * CCoordConverter::kPi; }
// f counts ten-thousandths of a second, and a degree holds 3600 x 10,000 = 36,000,000 of them.
// {35, 40, 0, 300} is therefore 35 deg 40' 0.03".
double deg(const DmsAngle& a) { return a.d + a.m / 60.0 + a.s / 3600.0 + a.f / 36000000.0; }

}  // namespace

TEST(CoordProjection, AgreesWithProjWithinAMillimetreInEveryZone) {
    const auto rows = planeZones();
    // 19 zones of 25 points each. Without this check a missing or shortened file would let the
    // loop pass on few rows or none.
    ASSERT_EQ(rows.size(), 19u * 25);
    CCoordConverter c;
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "zone " << r.zone << " X " << r.X << " Y " << r.Y);
        const auto zone = static_cast<std::int16_t>(r.zone);
        double X, Y;
        ASSERT_TRUE(c.GeographicToPlane(rad(r.lat), rad(r.lon), zone, X, Y));
        EXPECT_NEAR(X, r.X, 1e-3);
        EXPECT_NEAR(Y, r.Y, 1e-3);

        double phi, lambda;
        ASSERT_TRUE(c.PlaneToRadians(r.X, r.Y, zone, phi, lambda));
        // A difference in radians times the radius is a distance in metres. For longitude it also
        // needs the cosine of the latitude, since parallels get shorter away from the equator.
        EXPECT_NEAR((phi - rad(r.lat)) * kEarthRadius, 0.0, 1e-3);
        EXPECT_NEAR((lambda - rad(r.lon)) * kEarthRadius * std::cos(phi), 0.0, 1e-3);

        // The DMS form rounds to a ten-thousandth of a second.
        DmsAngle lat, lon;
        ASSERT_TRUE(c.PlaneToGeographic(r.X, r.Y, zone, lat, lon));
        // Half of the smallest DMS unit is about 1.4e-8 degrees. The second term is the millimetre
        // allowed to the projection itself, turned into degrees, about 0.9e-8.
        const double halfUnit = 0.5 / 36000000.0 + 1e-3 / kEarthRadius * 180 / M_PI;
        EXPECT_NEAR(deg(lat), r.lat, halfUnit);
        EXPECT_NEAR(deg(lon), r.lon, halfUnit / std::cos(phi));
    }
}

TEST(CoordProjection, ZoneOriginsMapToZeroAndCentralMeridiansToZeroEasting) {
    CCoordConverter c;
    for (std::int16_t zone = 1; zone <= 19; ++zone) {
        SCOPED_TRACE(zone);
        DmsAngle lat, lon;
        ASSERT_TRUE(c.GetZoneOrigin(zone, lat, lon));
        double X, Y;
        c.GeographicToPlane(c.DmsToRadians(lat), c.DmsToRadians(lon), zone, X, Y);
        EXPECT_EQ(X, 0.0);
        EXPECT_EQ(Y, 0.0);
        // 0.01 rad further north is about 0.01 x 6.37e6 = 63,700 m, hence the bound of 60,000.
        // Only the latitude changes, so the point stays on the central meridian and the easting
        // must still be exactly zero.
        c.GeographicToPlane(c.DmsToRadians(lat) + 0.01, c.DmsToRadians(lon), zone, X, Y);
        EXPECT_GT(X, 60000.0);
        EXPECT_EQ(Y, 0.0);
    }
    DmsAngle lat, lon;
    // Pins one entry to known values. The loop above would also accept a wrong origin, as long as
    // the table and the projection agree on it.
    ASSERT_TRUE(c.GetZoneOrigin(9, lat, lon));
    EXPECT_EQ(lat, (DmsAngle{36, 0, 0, 0}));
    EXPECT_EQ(lon, (DmsAngle{139, 50, 0, 0}));
}

TEST(CoordProjection, ZonesOutsideTheTableAreRefused) {
    CCoordConverter c;
    // 0 and 20 sit just outside the valid range of 1 to 19. 300 fits in an int16_t, so it reaches
    // the converter unchanged.
    for (int zone : {0, -1, 20, 300}) {
        SCOPED_TRACE(zone);
        const auto z = static_cast<std::int16_t>(zone);
        DmsAngle lat, lon;
        // The plane and local outputs start at 1, so the zero checks below can pass only if a
        // refused call overwrites them.
        double X = 1, Y = 1, x = 1, y = 1;
        EXPECT_FALSE(c.GetZoneOrigin(z, lat, lon));
        EXPECT_FALSE(c.GeographicToPlane(0.6, 2.4, z, X, Y));
        EXPECT_FALSE(c.PlaneToGeographic(100, 100, z, lat, lon));
        EXPECT_FALSE(c.PlaneToMeshLocal(100, 100, z, x, y));
        EXPECT_FALSE(c.MeshLocalToPlane(3170000, 4280000, z, X, Y));
        EXPECT_EQ(X, 0.0);
        EXPECT_EQ(x, 0.0);
    }
}

TEST(CoordAngles, DmsRoundTripAndCarryOfTheRoundedFraction) {
    CCoordConverter c;
    struct Case {
        DmsAngle in, out;
    } cases[] = {
        {{35, 40, 12, 3456}, {35, 40, 12, 3456}},
        {{139, 0, 0, 1}, {139, 0, 0, 1}},
        {{0, 0, 59, 9999}, {0, 0, 59, 9999}},
        // 35 deg 59' 59.99996": the fraction rounds to 10,000 and carries up to the degrees.
        {{35, 59, 59, 9999}, {35, 59, 59, 9999}},
    };
    for (const auto& k : cases) {
        DmsAngle got;
        // The way through radians can land a hair below the original value. The conversion back
        // therefore has to round to the nearest ten-thousandth; cutting off could lose one unit.
        c.RadiansToDms(c.DmsToRadians(k.in), got);
        EXPECT_EQ(got, k.out) << k.in.d << " " << k.in.m << " " << k.in.s << " " << k.in.f;
    }
    DmsAngle got;
    // 129599.99996" is 35 deg 59' 59.99996". The fraction is 9999.6 ten-thousandths, which rounds
    // to 10,000 and has to carry through seconds and minutes to give 36 degrees.
    c.RadiansToDms((129599.99996 / 3600.0) / 180.0 * CCoordConverter::kPi, got);
    EXPECT_EQ(got, (DmsAngle{36, 0, 0, 0}));
    c.RadiansToDms((3599.99997 / 3600.0) / 180.0 * CCoordConverter::kPi, got);
    EXPECT_EQ(got, (DmsAngle{1, 0, 0, 0}));
}

TEST(CoordAngles, FootpointStopsAfterFourSteps) {
    CCoordConverter c;
    const double phi0 = c.DmsToRadians(36, 0, 0, 0);
    // The iteration written out, with a cap on its steps.
    auto reference = [&](double X, int cap) {
        // Dividing the northing by the scale factor gives the true length along the meridian.
        // Adding the arc up to the origin gives the arc length whose latitude is sought.
        const double target = X / 0.9999 + c.MeridianArc(phi0);
        double phi = phi0, next = phi0;
        for (int i = 0; i < cap; ++i) {
            const double s = std::sin(phi);
            // A Newton step: the error in arc length divided by the meridian's radius of curvature
            // at phi. The result is compared bit for bit below, so the order of these operations
            // matters.
            next = phi - (c.MeridianArc(phi) - target) * std::pow(1 - CCoordConverter::kE2 * s * s, 1.5) /
                             ((1 - CCoordConverter::kE2) * CCoordConverter::kA);
            // 2e-5 rad is roughly 130 m on the ground, but the step that meets the tolerance is
            // still returned, so the remaining error is far smaller than that.
            if (std::fabs(next - phi) < 2e-5) break;
            phi = next;
        }
        return next;
    };
    // A northing so far off that four steps do not settle it.
    const double X = 1e15;
    // Shows that the cap matters for this input. If a fifth step changed nothing, the next check
    // could not tell a limit of four from a higher one.
    ASSERT_NE(reference(X, 4), reference(X, 5));
    EXPECT_EQ(c.FootpointLatitude(phi0, phi0, X, 0.9999), reference(X, 4));
    // An ordinary northing settles well inside the tolerance.
    const double f = c.FootpointLatitude(phi0, phi0, 150000, 0.9999);
    // Feeds the latitude back into the arc formula, which checks the result without relying on the
    // iteration above.
    EXPECT_NEAR(c.MeridianArc(f), 150000 / 0.9999 + c.MeridianArc(phi0), 1e-3);
}

TEST(GridSquare, CornersOfPublishedCodes) {
    CCoordConverter c;
    // In 533945, 53 x 40' gives 35 deg 20' and 39 gives 139 deg. The digit 4 adds 4 x 5' of
    // latitude and the digit 5 adds 5 x 7'30" of longitude, so the corner is 35 deg 40', 139 deg
    // 37'30". Code 0 starts at 100 degrees east.
    struct Case {
        std::int32_t code;
        DmsAngle lat, lon;
    } cases[] = {
        {533945, {35, 40, 0, 0}, {139, 37, 30, 0}},  // Tokyo
        {533900, {35, 20, 0, 0}, {139, 0, 0, 0}},
        {644142, {43, 0, 0, 0}, {141, 15, 0, 0}},    // Sapporo: 40' + 4 x 5' carries into the degrees
        {523977, {35, 15, 0, 0}, {139, 52, 30, 0}},
        {392725, {26, 10, 0, 0}, {127, 37, 30, 0}},  // Naha
        {0, {0, 0, 0, 0}, {100, 0, 0, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        DmsAngle lat, lon;
        c.MeshCodeCorner(k.code, lat, lon);
        EXPECT_EQ(lat, k.lat);
        EXPECT_EQ(lon, k.lon);
        // A corner belongs to the square north-east of it, so it has to give back the same code
        // and not slip into a neighbour through rounding.
        EXPECT_EQ(c.DmsToMeshCode(lat, lon), k.code);
    }
}

TEST(GridSquare, CodeAndPositionOfPoints) {
    CCoordConverter c;
    // A square measures 10,000 units each way: 450" of longitude for fx and 300" of latitude for
    // fy. The point 35 deg 42'30" lies 150" above the corner, so fy = 150 / 300 x 10,000 = 5000.
    struct Case {
        DmsAngle lat, lon;
        std::int32_t code;
        double fx, fy;
    } cases[] = {
        {{35, 40, 0, 0}, {139, 37, 30, 0}, 533945, 0, 0},
        {{35, 42, 30, 0}, {139, 41, 15, 0}, 533945, 5000, 5000},
        {{35, 44, 59, 9999}, {139, 44, 59, 9999}, 533945, 9999.99777777, 9999.99666667},
        {{35, 45, 0, 0}, {139, 45, 0, 0}, 533956, 0, 0},
        {{35, 40, 0, 300}, {139, 37, 30, 450}, 533945, 1, 1},
        {{43, 4, 7, 0}, {141, 21, 3, 0}, 644142, 8066.66667, 8233.33333},
        {{26, 12, 44, 0}, {127, 40, 47, 0}, 392725, 4377.77778, 5466.66667},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        std::int32_t code;
        double fx, fy;
        c.DmsToMeshPosition(k.lat, k.lon, code, fx, fy);
        EXPECT_EQ(code, k.code);
        EXPECT_NEAR(fx, k.fx, 1e-4);
        EXPECT_NEAR(fy, k.fy, 1e-4);
    }
    DmsAngle lat, lon;
    c.MeshPositionToDms(533945, 5000, 5000, lat, lon);
    EXPECT_EQ(lat, (DmsAngle{35, 42, 30, 0}));
    EXPECT_EQ(lon, (DmsAngle{139, 41, 15, 0}));
    c.MeshPositionToDms(533945, 9000, 9999, lat, lon);  // 4'59.97" north, 6'45" east: seconds carry
    EXPECT_EQ(lat, (DmsAngle{35, 44, 59, 9700}));
    EXPECT_EQ(lon, (DmsAngle{139, 44, 15, 0}));
}

TEST(GridSquare, OffsetThatRoundsToAFullSecondKeepsTenThousand) {
    CCoordConverter c;
    DmsAngle off;
    // The first argument picks the axis: 1 is latitude at 0.03" per unit, 2 is longitude at
    // 0.045". Here the rounded fraction is left at 10,000 and not carried into the seconds, unlike
    // in RadiansToDms.
    c.MeshOffsetToMinSec(1, 33.3333333, off);  // 0.99999999"
    EXPECT_EQ(off, (DmsAngle{0, 0, 0, 10000}));
    // 10,000 units x 0.045" = 450", the full width of a square.
    c.MeshOffsetToMinSec(2, 10000, off);
    EXPECT_EQ(off, (DmsAngle{0, 7, 30, 0}));
    // Used as an angle the 10,000 counts as one more second.
    DmsAngle lat, lon;
    c.MeshPositionToDms(533945, 0, 33.3333333, lat, lon);
    EXPECT_EQ(lat, (DmsAngle{35, 40, 0, 10000}));
    EXPECT_DOUBLE_EQ(c.DmsToRadians(lat), c.DmsToRadians(35, 40, 1, 0));
}

TEST(GridSquare, DigitCarriesAndShifts) {
    CCoordConverter c;
    // The digit counts in eighths of the leading pair, so values from 0 to 7 are kept and the rest
    // carries. 5 + 19 = 24 gives a carry of 3 and digit 0. 0 - 17 is -3 x 8 + 7, so the carry has
    // to round down; plain integer division would give -2 and a negative digit.
    struct Case {
        std::int32_t first, digit, step, newFirst, newDigit;
    } cases[] = {
        {10, 5, 19, 13, 0}, {10, 0, -17, 7, 7}, {10, 0, -1, 9, 7}, {10, 3, 2, 10, 5}, {10, 7, 1, 11, 0},
        {0, 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        std::int32_t f, d;
        c.CarryMeshDigit(k.first, k.digit, k.step, f, d);
        EXPECT_EQ(f, k.newFirst) << k.digit << " + " << k.step;
        EXPECT_EQ(d, k.newDigit) << k.digit << " + " << k.step;
    }
    // One square east of digit 7 wraps to 0 and raises the longitude pair from 39 to 40. The next
    // two lines do the same northwards and, by borrowing, to the south-west.
    EXPECT_EQ(c.MeshCodeShift(533947, 1, 0), 534040);
    EXPECT_EQ(c.MeshCodeShift(533970, 0, 1), 543900);
    EXPECT_EQ(c.MeshCodeShift(533900, -1, -1), 523877);
    std::int32_t x, y;
    // From digits 0, 0 to 4, 5 is five squares east and four north, at 10,000 units each.
    c.MeshCodeOffset(533900, 533945, x, y);
    EXPECT_EQ(x, 50000);
    EXPECT_EQ(y, 40000);
}

TEST(GridSquare, SplittingMeshLocalPositions) {
    CCoordConverter c;
    double x, y;
    // The column index is 39 x 8 + 5 = 317 and the row index 53 x 8 + 4 = 428; times 10,000 they
    // give the local position.
    c.MeshCodeToLocal(533945, 0, 0, x, y);
    EXPECT_EQ(x, 3170000.0);
    EXPECT_EQ(y, 4280000.0);
    struct Case {
        double x, y;
        std::int32_t code;
        double fx, fy;
    } cases[] = {
        {3170000, 4280000, 533945, 0, 0},         // on the south-west corner: this square
        {3169999.5, 4285000, 533944, 9999.5, 5000},
        {3180000, 4290000, 533956, 0, 0},         // on the north-east corner: the next square
        {-2500, 4285000, 530040, -2500, 5000},    // negative: offset from index 0
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << ", " << k.y);
        std::int32_t code;
        double fx, fy;
        // Half units are exact in binary, so the offsets can be compared without a tolerance.
        c.SplitMeshLocal(k.x, k.y, code, fx, fy);
        EXPECT_EQ(code, k.code);
        EXPECT_EQ(fx, k.fx);
        EXPECT_EQ(fy, k.fy);
    }
}

TEST(MeshToPlane, BilinearInsideASkewedSquare) {
    CCoordConverter c;
    MeshCorners q;  // south-west, north-west, north-east, south-east
    // The four corners form an uneven shape, so mixing up two of them or the two axes would change
    // the results.
    const double X[4] = {100, 1100, 1300, 50}, Y[4] = {200, 250, 1500, 1150};
    for (int i = 0; i < 4; ++i) {
        q.X[i] = X[i];
        q.Y[i] = Y[i];
    }
    // With u = fx / 10,000 and v = fy / 10,000 the weights are (1-u)(1-v), (1-u)v, uv and u(1-v).
    // For 2500, 7500 that makes .75 x .25 = .1875, .75 x .75 = .5625, .1875 and .0625.
    struct Case {
        double fx, fy;
        double w[4];  // weights of SW, NW, NE, SE
    } cases[] = {
        {0, 0, {1, 0, 0, 0}},          {0, 10000, {0, 1, 0, 0}},        {10000, 10000, {0, 0, 1, 0}},
        {10000, 0, {0, 0, 0, 1}},      {5000, 5000, {.25, .25, .25, .25}}, {2500, 0, {.75, 0, 0, .25}},
        {2500, 7500, {.1875, .5625, .1875, .0625}},
    };
    for (const auto& k : cases) {
        double ex = 0, ey = 0;
        for (int i = 0; i < 4; ++i) {
            ex += k.w[i] * X[i];
            ey += k.w[i] * Y[i];
        }
        double gx, gy;
        c.InterpolateInMesh(q, k.fx, k.fy, 10000, 10000, gx, gy);
        EXPECT_NEAR(gx, ex, 1e-9) << k.fx << ", " << k.fy;
        EXPECT_NEAR(gy, ey, 1e-9) << k.fx << ", " << k.fy;
    }
}

TEST(MeshToPlane, CornersProjectExactlyAndTheInverseIsExact) {
    CCoordConverter c;
    CCoordConverter::ResetCornerCache();
    const auto rows = planeZones();
    for (const auto& r : rows) {
        if (r.zone != 9) continue;
        SCOPED_TRACE(testing::Message() << r.X << " " << r.Y);
        // PROJ's point in the mesh-local frame; the exact inverse lands on it (the DMS step
        // rounds to 1/10000", 0.0033 units).
        const double x = (r.lon - 100) * 80000, y = r.lat * 120000;
        double mx, my;
        ASSERT_TRUE(c.PlaneToMeshLocal(r.X, r.Y, 9, mx, my));
        EXPECT_NEAR(mx, x, 0.004);
        EXPECT_NEAR(my, y, 0.004);
        // The forward direction is exact on the corner of the square and interpolated inside.
        std::int32_t code;
        double fx, fy;
        c.SplitMeshLocal(x, y, code, fx, fy);
        DmsAngle lat, lon;
        c.MeshCodeCorner(code, lat, lon);
        double cx, cy, X, Y;
        c.MeshCodeToLocal(code, 0, 0, cx, cy);
        // With a zero offset the south-west corner has weight 1 and the others 0, so the result
        // must equal the direct projection to the last bit.
        c.MeshLocalToPlane(cx, cy, 9, X, Y);
        double ex, ey;
        c.GeographicToPlane(c.DmsToRadians(lat), c.DmsToRadians(lon), 9, ex, ey);
        EXPECT_EQ(X, ex);
        EXPECT_EQ(Y, ey);
        // Inside a square the curvature of the parallels makes up to about 2 m.
        c.MeshLocalToPlane(x, y, 9, X, Y);
        EXPECT_NEAR(X, r.X, 2.5);
        EXPECT_NEAR(Y, r.Y, 2.5);
    }
}

TEST(MeshToPlane, CornerCacheProjectsOncePerSquareAndZone) {
    CCoordConverter a, b;
    CCoordConverter::ResetCornerCache();
    double X, Y;
    // The largest steps are 99 x 97 = 9603 and 99 x 91 = 9009, both below 10,000, so all hundred
    // points stay in one square. The counter rises once for a square, not once for each of its
    // corners.
    for (int i = 0; i < 100; ++i) a.MeshLocalToPlane(3170000 + i * 97, 4280000 + i * 91, 9, X, Y);
    EXPECT_EQ(CCoordConverter::cornerProjections(), 1u);
    b.MeshLocalToPlane(3175000, 4285000, 9, X, Y);  // shared by all converters
    EXPECT_EQ(CCoordConverter::cornerProjections(), 1u);
    b.MeshLocalToPlane(3175000, 4285000, 8, X, Y);
    EXPECT_EQ(CCoordConverter::cornerProjections(), 2u);
    double X9, Y9;
    // Going back to zone 9 projects again, so the zone 8 corners had taken the place of the
    // earlier ones. Calls that switch between zones on the same square gain nothing from the
    // cache.
    b.MeshLocalToPlane(3175000, 4285000, 9, X9, Y9);
    EXPECT_EQ(CCoordConverter::cornerProjections(), 3u);
    EXPECT_NE(X, X9);
    b.MeshLocalToPlane(3185000, 4285000, 9, X, Y);
    EXPECT_EQ(CCoordConverter::cornerProjections(), 4u);
}

TEST(GridSquare, OffsetsAgreeWithTheStoreForShortAndLongCodes) {
    CCoordConverter c;
    // There are no expected values here: the two implementations only have to agree, also for
    // negative codes, for codes of other lengths and for digits above 7. A change to one of them
    // needs the same change in the other.
    const std::int32_t codes[] = {0, 533945, 392725, 999999, 1234567, -533945, 7};
    for (std::int32_t base : codes)
        for (std::int32_t code : codes) {
            std::int32_t x, y, sx, sy;
            c.MeshCodeOffset(base, code, x, y);
            CMapDataStore::MeshOffsetXY(base, code, &sx, &sy);
            EXPECT_EQ(x, sx) << base << " " << code;
            EXPECT_EQ(y, sy) << base << " " << code;
        }
}
