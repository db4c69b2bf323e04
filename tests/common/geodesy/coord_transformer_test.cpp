/*
 * Exercises CoordTransformer, which joins the projections, the datum shift grid and the mesh code
 * arithmetic behind calls that return a GeoStatus and write results through reference arguments.
 * Projections need no preparation, but the shift calls answer NoShiftGrid until LoadShiftParam has
 * succeeded on that object. Most checks go there and back, or compare a combined call with the
 * same steps done singly. The last test measures the grid shift against a reference table and is
 * skipped when the full parameter file is absent.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/geodesy/coord_transformer.h"
#include "common/geodesy/plane_rect.h"
#include "tests/common/geodesy/fixture_table.h"

using namespace dorn::geodesy;

namespace {

std::filesystem::path smallGridPath() { return dorn::test::dataDir() / "geodesy" / "small_grid.par"; }

}  // namespace

TEST(CoordTransformer, ProjectionsRoundTrip) {
    CoordTransformer t;
    double n = 0, e = 0, lat = 0, lon = 0;
    ASSERT_EQ(t.GeoToPlane(35.68, 139.77, 9, 1, n, e), GeoStatus::Ok);
    ASSERT_EQ(t.PlaneToGeo(n, e, 9, 1, lat, lon), GeoStatus::Ok);
    EXPECT_NEAR(lat, 35.68, 1e-9);
    EXPECT_NEAR(lon, 139.77, 1e-9);
    ASSERT_EQ(t.GeoToUtm(35.68, 139.77, 54, 0, n, e), GeoStatus::Ok);
    // About 35.68 degrees of latitude at 111 km each gives a northing near 3.95 million metres, so
    // swapped outputs would fail here. The easting is below 500000 because 139.77 lies west of
    // zone 54's central meridian, 141.
    EXPECT_GT(n, 3.9e6);  // northing first
    EXPECT_LT(e, 500000);
    ASSERT_EQ(t.UtmToGeo(n, e, 54, 0, lat, lon), GeoStatus::Ok);
    EXPECT_NEAR(lat, 35.68, 1e-9);
    EXPECT_NEAR(lon, 139.77, 1e-9);
}

TEST(CoordTransformer, ChangePlaneZoneThereAndBack) {
    CoordTransformer t;
    double n9 = 0, e9 = 0, n10 = 0, e10 = 0, n = 0, e = 0;
    ASSERT_EQ(t.GeoToPlane(37.9, 140.4, 9, 0, n9, e9), GeoStatus::Ok);
    ASSERT_EQ(t.ChangePlaneZone(n9, e9, 9, 0, 10, n10, e10), GeoStatus::Ok);
    // Projecting the same point straight into zone 10 gives an independent answer. The return trip
    // alone would not notice an error that cancels itself on the way back.
    double n10direct = 0, e10direct = 0;
    t.GeoToPlane(37.9, 140.4, 10, 0, n10direct, e10direct);
    EXPECT_NEAR(n10, n10direct, 1e-4);
    EXPECT_NEAR(e10, e10direct, 1e-4);
    ASSERT_EQ(t.ChangePlaneZone(n10, e10, 10, 0, 9, n, e), GeoStatus::Ok);
    EXPECT_NEAR(n, n9, 1e-4);
    EXPECT_NEAR(e, e9, 1e-4);
}

TEST(CoordTransformer, RefusalsLeaveTheOutputsAlone) {
    CoordTransformer t;
    // The 7s are markers: a refused call that wrote even a zero would be caught by the comparisons
    // at the end.
    double a = 7, b = 7;
    EXPECT_EQ(t.GeoToPlane(35, 139, 0, 0, a, b), GeoStatus::BadZone);
    EXPECT_EQ(t.GeoToPlane(35, 139, -1, 0, a, b), GeoStatus::BadZone);
    EXPECT_EQ(t.GeoToPlane(35, 139, 9, 2, a, b), GeoStatus::BadDatum);
    EXPECT_EQ(t.GeoToUtm(35, 139, 50, 1, a, b), GeoStatus::BadZone);
    EXPECT_EQ(t.ChangePlaneZone(0, 0, 9, 0, 25, a, b), GeoStatus::BadZone);
    // Without a grid no shift is ever applied as zero.
    EXPECT_EQ(t.ShiftGeo(35.5, 139.75, a, b), GeoStatus::NoShiftGrid);
    EXPECT_EQ(t.ShiftGeoInverse(35.5, 139.75, a, b), GeoStatus::NoShiftGrid);
    EXPECT_EQ(t.ShiftPlane(0, 0, 9, a, b), GeoStatus::NoShiftGrid);
    // A missing file returns 0, and the ShiftGeo call after it confirms that a failed load does
    // not count as a loaded grid.
    EXPECT_EQ(t.LoadShiftParam(dorn::test::dataDir() / "geodesy" / "absent.par"), 0);
    EXPECT_EQ(t.ShiftGeo(35.5, 139.75, a, b), GeoStatus::NoShiftGrid);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 7);
    EXPECT_NE(std::string(statusMessage(GeoStatus::NoShiftGrid)).find("TKY2JGD.par"), std::string::npos);
}

TEST(CoordTransformer, ShiftWithTheSmallGrid) {
    CoordTransformer t;
    ASSERT_NE(t.LoadShiftParam(smallGridPath()), 0);
    EXPECT_NE(t.LoadShiftParam(smallGridPath()), 0);  // loaded already counts as loaded
    // A third-level square is 1/120 degree high and 1/80 degree wide, so this point sits 0.4 up
    // and 0.7 across one. Off the corners and off the middle, swapped or equal interpolation
    // weights would show.
    const double lat = 35.5 + 0.4 / 120, lon = 139.75 + 0.7 / 80;
    double jl = 0, jn = 0;
    ASSERT_EQ(t.ShiftGeo(lat, lon, jl, jn), GeoStatus::Ok);
    // The ShiftGeo assertion above has already established that the grid covers this point, so the
    // result is dereferenced directly. dB and dL are in arc seconds, hence the division by 3600
    // before adding them to degrees.
    const auto s = *t.grid().InterpolateShift(lat, lon);
    EXPECT_NEAR(jl, lat + s.dB / 3600, 1e-12);
    EXPECT_NEAR(jn, lon + s.dL / 3600, 1e-12);
    double bl = 0, bn = 0;
    ASSERT_EQ(t.ShiftGeoInverse(jl, jn, bl, bn), GeoStatus::Ok);
    EXPECT_NEAR(bl, lat, 1e-11);
    EXPECT_NEAR(bn, lon, 1e-11);
    double a = 0, b = 0;
    EXPECT_EQ(t.ShiftGeo(35.0, 135.0, a, b), GeoStatus::OutsideShiftGrid);

    // A plane shift is the inverse projection on Bessel, the shift, and the GRS80 projection.
    double n = 0, e = 0, n2 = 0, e2 = 0, xn = 0, xe = 0;
    t.GeoToPlane(lat, lon, 9, 0, n, e);
    ASSERT_EQ(t.ShiftPlane(n, e, 9, n2, e2), GeoStatus::Ok);
    t.GeoToPlane(jl, jn, 9, 1, xn, xe);
    EXPECT_NEAR(n2, xn, 1e-4);
    EXPECT_NEAR(e2, xe, 1e-4);
}

TEST(CoordTransformer, MeshPositionIsTheSquareOffset) {
    CoordTransformer t;
    double lat = 0, lon = 0;
    // Offsets run to 10000 across the square, so 5000 is its middle. Code 533945 starts at 35
    // degrees 40 minutes and 139 degrees 37.5 minutes, and half of its 5 by 7.5 minutes adds 2.5
    // and 3.75.
    ASSERT_EQ(t.MeshPosToGeo(533945, 5000, 5000, lat, lon), GeoStatus::Ok);
    EXPECT_NEAR(lat, 35.0 + 42.5 / 60, 1e-12);
    EXPECT_NEAR(lon, 139.0 + 41.25 / 60, 1e-12);
}

// Reference: PROJ's hgridshift with TKY2JGD.tif, forward and inverse (make_inverse_points.py),
// over random served squares and squares beside squares without data, where the JGD2000
// point often falls in a square with a corner missing.
TEST(CoordTransformer, InverseShiftServesEveryPointTheForwardServed) {
    const auto par = dorn::test::sharedDataDir() / "TKY2JGD.par";
    if (!std::filesystem::exists(par)) GTEST_SKIP() << "TKY2JGD.par not found in " << dorn::test::sharedDataDir();
    CoordTransformer t;
    ASSERT_NE(t.LoadShiftParam(par), 0);
    const auto rows = dorn::test::readTable("tky2jgd_inverse.txt");
    // readTable returns no rows when the file cannot be opened, and the loop below would then pass
    // without comparing anything.
    ASSERT_EQ(rows.size(), 3000u);
    const double m = 111320.0;  // metres per degree of latitude, near enough
    int mismatches = 0;
    // Columns are the Tokyo point, PROJ's forward result for it, and PROJ's inverse of that
    // forward result, each as latitude then longitude.
    for (const auto& r : rows) {
        // A degree of longitude shrinks with the cosine of the latitude, so longitude differences
        // need their own scale to become metres.
        const double k = m * std::cos(r[0] * M_PI / 180);
        double jl = 0, jn = 0, bl = 0, bn = 0, pl = 0, pn = 0;
        // The forward shift may differ from PROJ by up to 1 mm, so the inverse is run on both
        // forward points and each is held to 0.1 mm of its own expected answer. The chain stops at
        // the first failure, which leaves the later values in the message at 0.
        const bool ok = t.ShiftGeo(r[0], r[1], jl, jn) == GeoStatus::Ok &&
                        std::fabs(jl - r[2]) * m < 1e-3 && std::fabs(jn - r[3]) * k < 1e-3 &&
                        t.ShiftGeoInverse(jl, jn, bl, bn) == GeoStatus::Ok &&
                        std::fabs(bl - r[0]) * m < 1e-4 && std::fabs(bn - r[1]) * k < 1e-4 &&
                        t.ShiftGeoInverse(r[2], r[3], pl, pn) == GeoStatus::Ok &&
                        std::fabs(pl - r[4]) * m < 1e-4 && std::fabs(pn - r[5]) * k < 1e-4;
        // Counting goes on after the fifth mismatch and only the messages stop, so the final check
        // still reports the full number.
        if (!ok && ++mismatches <= 5)
            ADD_FAILURE() << "Tokyo " << r[0] << ", " << r[1] << ": forward " << jl << ", " << jn << " inverse "
                          << bl << ", " << bn << " of PROJ's point " << pl << ", " << pn;
    }
    EXPECT_EQ(mismatches, 0);
    // Far from any data the inverse still refuses.
    double a = 0, b = 0;
    EXPECT_EQ(t.ShiftGeoInverse(30.0, 130.0, a, b), GeoStatus::OutsideShiftGrid);
    EXPECT_EQ(t.ShiftGeoInverse(35.0, 150.0, a, b), GeoStatus::OutsideShiftGrid);
}
