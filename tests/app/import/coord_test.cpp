// The conversions of imported coordinates, against PROJ's cct with explicit pipelines (the
// TKY2JGD shift through PROJ's own copy of the grid, TKY2JGD.tif), within 1 mm.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/import/import_support.h"
#include "app/import/modImportCoord.h"
#include "tests/app/import/import_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;

namespace {

// Builds a transverse Mercator string with latitude and longitude of origin in degrees. The bessel
// flag swaps GRS80 for the ellipsoid of the Tokyo datum. Only the ellipsoid changes here, so
// moving between datums needs a separate step from shift().
std::string tmerc(double lat0, double lon0, bool bessel) {
    std::ostringstream s;
    // The default six digits would write zone 9's origin, 139.8333..., as 139.833, which moves
    // eastings by about 30 m and swamps the 1 mm tolerance.
    s.precision(15);
    s << "+proj=tmerc +lat_0=" << lat0 << " +lon_0=" << lon0 << " +k=0.9999 +x_0=0 +y_0=0 "
      << (bessel ? "+a=6377397.155 +rf=299.152813" : "+ellps=GRS80");
    return s.str();
}
std::string utm(int zone, bool bessel) {
    return "+proj=utm +zone=" + std::to_string(zone) + (bessel ? " +a=6377397.155 +rf=299.152813" : " +ellps=GRS80");
}
const std::string kZone9Tokyo = tmerc(36, 139 + 50.0 / 60, true), kZone9 = tmerc(36, 139 + 50.0 / 60, false);
const std::string kZone10 = tmerc(40, 140 + 50.0 / 60, false);
// Run forward, this step takes Tokyo longitude and latitude to JGD2000; pipelines going the other
// way put +inv before it.
std::string shift() { return "+proj=hgridshift +grids=" + (test::sharedDataDir() / "TKY2JGD.tif").string(); }

// cct's two output values for input (u, v): easting and northing, or longitude and latitude.
bool proj(const std::string& pipeline, double u, double v, double& ou, double& ov) {
    std::ostringstream cmd;
    cmd.precision(15);
    // cct reads four values per point, so height and time are given as zeros. Ten decimals keep
    // degrees far finer than the 1e-8 compared below.
    cmd << "echo '" << u << " " << v << " 0 0' | cct -d 10 +proj=pipeline " << pipeline << " 2>/dev/null";
    std::istringstream out(firstLine(cmd.str()));
    // Extraction fails on an empty or non-numeric line, so a cct error comes back as false instead
    // of as stale numbers.
    return static_cast<bool>(out >> ou >> ov);
}

struct Case {
    const char* what;
    // Kind 0 is latitude/longitude, 9 and 10 are plane zones of the same number, and 22 and 23 are
    // UTM 53 and 54. Datum 1 is JGD2000 and 0 is Tokyo.
    int projKind, projDatum, dataKind, dataDatum;
    double a, b;            // as the importer passes them: latitude, longitude or northing, easting
    std::string pipeline;   // steps of PROJ from the data to the project's frame
};

}  // namespace

class ImportCoord : public ::testing::Test {
protected:
    ui::MessageBoxRecorder boxes;
    // The settings are globals in G, so they are reset on both sides of a test to keep one test's
    // zone or datum out of the next.
    void SetUp() override { resetImportState(); }
    void TearDown() override { resetImportState(); }
};

TEST_F(ImportCoord, ConversionsMatchProjWithinOneMillimetre) {
    if (firstLine("command -v cct").empty()) GTEST_SKIP() << "PROJ's cct is not installed";
    if (!gridTransformer()) GTEST_SKIP() << "TKY2JGD.par is not in the shared data";
    // Plane data is first unprojected to longitude and latitude, then shifted if the datums
    // differ, then projected into the project's frame.
    const std::string inv = "+step +inv ";
    const Case cases[] = {
        {"latitude/longitude into zone 9", 9, 1, 0, 1, 35.5, 139.5, "+step " + kZone9},
        {"Tokyo zone 9 into JGD2000 zone 9", 9, 1, 9, 0, -50000, -100000,
         inv + kZone9Tokyo + " +step " + shift() + " +step " + kZone9},
        {"zone 9 into zone 10", 10, 1, 9, 1, 120000, 80000, inv + kZone9 + " +step " + kZone10},
        {"Tokyo zone 9 into JGD2000 zone 10", 10, 1, 9, 0, 120000, 80000,
         inv + kZone9Tokyo + " +step " + shift() + " +step " + kZone10},
        {"JGD2000 zone 9 into a Tokyo zone 9 project", 9, 0, 9, 1, -50000, -100000,
         inv + kZone9 + " +step +inv " + shift() + " +step " + kZone9Tokyo},
        {"latitude/longitude into UTM 53", 22, 1, 0, 1, 35.0, 135.5, "+step " + utm(53, false)},
        {"UTM 53 into zone 9", 9, 1, 22, 1, 3900000, 520000, inv + utm(53, false) + " +step " + kZone9},
        {"UTM 53 into UTM 54", 23, 1, 22, 1, 3900000, 760000, inv + utm(53, false) + " +step " + utm(54, false)},
        {"JGD2000 UTM 53 into a Tokyo UTM 53 project", 22, 0, 22, 1, 3900000, 520000,
         inv + utm(53, false) + " +step +inv " + shift() + " +step " + utm(53, true)},
        {"Tokyo UTM 53 into a JGD2000 zone 6 project", 6, 1, 22, 0, 3900000, 520000,
         inv + utm(53, true) + " +step " + shift() + " +step " + tmerc(36, 136, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useRealGrid();
        G::ProjCoordType = static_cast<std::int16_t>(c.projKind);
        G::ProjDatum = static_cast<std::int16_t>(c.projDatum);
        G::ImportCoordType = static_cast<std::int16_t>(c.dataKind);
        G::ImportDatumIsWorld = static_cast<std::int16_t>(c.dataDatum);
        double x = 0, y = 0;
        // The inputs are northing then easting (or latitude then longitude), but x receives the
        // easting and y the northing.
        I::ConvertImportCoordinates(c.a, c.b, x, y);
        double e = 0, n = 0;
        ASSERT_TRUE(proj(c.pipeline, c.b, c.a, e, n));  // cct takes longitude or easting first
        EXPECT_NEAR(x, e, 0.001);
        EXPECT_NEAR(y, n, 0.001);
    }
}

// A latitude/longitude project stores x = (longitude - 100) * 80000 and y = latitude * 120000, so
// the expectations undo that scaling before comparing with cct's degrees.
TEST_F(ImportCoord, PlaneDataIntoALatitudeLongitudeProjectIsShiftedThenScaled) {
    if (firstLine("command -v cct").empty()) GTEST_SKIP() << "PROJ's cct is not installed";
    if (!useRealGrid()) GTEST_SKIP() << "TKY2JGD.par is not in the shared data";
    G::ProjCoordType = 0;
    G::ImportDatumIsWorld = 0;
    double x = 0, y = 0;
    I::ConvertFileCoordinates(-50000, -100000, x, y);
    double lon = 0, lat = 0;
    ASSERT_TRUE(proj("+step +inv " + kZone9Tokyo + " +step " + shift(), -100000, -50000, lon, lat));
    // 1 mm is about 1e-8 degrees.
    EXPECT_NEAR(x / 80000 + 100, lon, 1e-8);
    EXPECT_NEAR(y / 120000, lat, 1e-8);
}

TEST_F(ImportCoord, SameFrameAndDatumNeedsNoTransformer) {
    struct Same {
        int kind, datum;
        double a, b, x, y;
    };
    // In the first row, 139 and 35 degrees become x = 39 * 80000 = 3120000 and y = 35 * 120000 =
    // 4200000. The plane rows only swap their axes.
    const Same cases[] = {
        {0, 1, 35, 139, (139 - 100) * 80000.0, 35 * 120000.0},  // latitude/longitude, no shift
        {9, 0, -50000.25, -100000.5, -100000.5, -50000.25},      // zone 9 on the Tokyo datum both
        {21, 1, 3900000, 520000, 520000, 3900000},               // UTM 52 both
    };
    for (const Same& c : cases) {
        resetImportState();
        G::ProjCoordType = G::ImportCoordType = static_cast<std::int16_t>(c.kind);
        G::ProjDatum = G::ImportDatumIsWorld = static_cast<std::int16_t>(c.datum);
        I::InitDatumConverter();
        // Dropped after InitDatumConverter, so a transformer made during set-up cannot be mistaken
        // for one made by the conversion.
        G::CoordTransformerObj.reset();  // a call would need it back
        double x = 0, y = 0;
        I::ConvertImportCoordinates(c.a, c.b, x, y);
        // Exact equality holds because no projection arithmetic is involved; a round trip through
        // a transformer could disturb the last digits.
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_FALSE(G::CoordTransformerObj) << "the transformer was called for kind " << c.kind;
    }
}

TEST_F(ImportCoord, AGridSquarePositionGivesThatPointOfTheSquare) {
    G::ProjCoordType = 0;
    double x = 0, y = 0;
    // Offsets of 5000 mean half the square each way: 2.5' north and 3.75' east of the corner,
    // giving 35.70833 N and 139.6875 E, stored as y = 4285000 and x = 3175000.
    I::ConvertMeshPosition(533945, 5000, 5000, x, y);
    // 533945: south-west corner 35°40' N 139°37'30" E, a square of 5' by 7'30".
    EXPECT_NEAR(y / 120000, 35 + 40 / 60.0 + 2.5 / 60, 1e-12);
    EXPECT_NEAR(x / 80000 + 100, 139 + 37.5 / 60 + 3.75 / 60, 1e-12);
}

TEST_F(ImportCoord, ANeededShiftWithoutAGridIsRefused) {
    test::TempDir empty;
    G::SetAppPath(empty.path());
    // Data on the Tokyo datum is what makes the shift, and so the grid, necessary.
    G::ImportDatumIsWorld = 0;
    // Caught by hand because the message must name the grid file, which EXPECT_THROW would not
    // check.
    try {
        I::InitDatumConverter();
        FAIL() << "no refusal";
    } catch (const I::ImportRefusal& e) {
        EXPECT_NE(std::string(e.what()).find("TKY2JGD.par"), std::string::npos);
    }
    EXPECT_FALSE(G::ShiftGridLoaded);
    double x = 0, y = 0;
    // The conversion must refuse by itself too, so a caller that goes on after the failed set-up
    // gets no unshifted coordinates.
    EXPECT_THROW(I::ConvertFileCoordinates(-50000, -100000, x, y), I::ImportRefusal);
    // A later call looks for the grid again and takes it once it is there.
    if (gridTransformer()) {
        std::filesystem::copy_file(test::sharedDataDir() / "TKY2JGD.par", empty / "TKY2JGD.par");
        EXPECT_NO_THROW(I::InitDatumConverter());
        EXPECT_TRUE(G::ShiftGridLoaded);
    }
    // The application path is global and would otherwise still name this test's folder afterwards.
    G::SetAppPath({});
}

TEST_F(ImportCoord, ZonesTheDataCannotHaveAreRefused) {
    struct Bad {
        int dataKind;
        bool file;  // through ConvertFileCoordinates, else ConvertImportCoordinates
    };
    // Kind 0 is listed only for ConvertFileCoordinates, which expects plane data;
    // ConvertImportCoordinates accepts it as latitude/longitude.
    for (const Bad c : {Bad{-1, true}, Bad{0, true}, Bad{20, true}, Bad{-1, false}, Bad{40, false}}) {
        G::ImportCoordType = static_cast<std::int16_t>(c.dataKind);
        // The 7s are markers: x must still hold its 7 after the throw, showing that a refusal
        // leaves it unwritten.
        double x = 7, y = 7;
        if (c.file)
            EXPECT_THROW(I::ConvertFileCoordinates(1000, 1000, x, y), I::ImportRefusal) << c.dataKind;
        else
            EXPECT_THROW(I::ConvertImportCoordinates(1000, 1000, x, y), I::ImportRefusal) << c.dataKind;
        EXPECT_EQ(x, 7);
    }
}
