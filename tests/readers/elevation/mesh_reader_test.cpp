#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "common/geodesy/grid_square.h"
#include "common/geodesy/plane_rect.h"
#include "common/geodesy/utm.h"
#include "readers/elevation/mesh_import.h"
#include "tests/readers/elevation/mesh_files.h"
#include "tests/support/test_paths.h"

using namespace dorn::elevation;
using dorn::geodesy::LatLon;
using dorn::geodesy::MeshToLatLon;
using dorn::test::meshValue;
using dorn::test::TempDir;
using dorn::test::writeFile;

namespace {

constexpr double kUntouched = 12345.0;

// The caller's arrays, sized exactly (plus nothing) so that ASan sees any overrun.
struct Arrays {
    explicit Arrays(std::size_t n) : x(n, kUntouched), y(n, kUntouched), z(n, kUntouched), use(n, 7) {}
    MeshArrays view() { return {x, y, z, use}; }
    std::vector<double> x, y, z;
    std::vector<std::int32_t> use;
};

// X, Y of latitude/longitude output.
LatLon toLatLon(double x, double y) { return {y / 120000, x / 80000 + 100}; }

std::string temRow(const std::string& code, int w, int count, int base) {
    char num[16];
    std::snprintf(num, sizeof num, "%3d", w);
    std::string s = code + num;
    for (int j = 0; j < count; ++j) s += meshValue(base + j);
    return s + "\n";
}

}  // namespace

TEST(MeshFormat, KindFromTheNameWithoutRegardToCase) {
    const struct {
        const char* name;
        std::optional<MeshKind> kind;
    } cases[] = {
        {"DATA.MEM", MeshKind::Mem}, {"x.tem.bak", MeshKind::Tem}, {"a.Sem", MeshKind::Sem},
        {"b.LEM", MeshKind::Lem},    {"c.txt", std::nullopt},      {"mem", std::nullopt},
        {"標高.mem", MeshKind::Mem},
    };
    for (const auto& c : cases) EXPECT_EQ(meshKindOfName(c.name), c.kind) << c.name;
}

TEST(MeshFormat, ValueFields) {
    const struct {
        const char* field;
        std::optional<double> z;
    } cases[] = {
        {" 1234", 123.4}, {"-0012", -1.2}, {"-9999", std::nullopt}, {"12", 1.2},
        {" -999", -99.9}, {"  0  ", 0.0},  {"abcde", 0.0},          {"9999", 999.9},
    };
    for (const auto& c : cases) {
        const auto v = parseMeshValue(c.field);
        ASSERT_EQ(v.has_value(), c.z.has_value()) << c.field;
        if (v) {
            EXPECT_NEAR(*v, *c.z, 1e-12) << c.field;
        }
    }
}

TEST(MeshFormat, ValuesAreTheNearestDoublesOfTheirDecimals) {
    // A value field in tenths and a decimal field read as the decimal text they stand for:
    // summed digit by digit, or multiplied by 0.1, the last bit went astray.
    const auto nearest = [](const char* text) {
        double v = 0;
        std::from_chars(text, text + std::strlen(text), v);
        return v;
    };
    const struct {
        const char* field;
        const char* value;
    } tenths[] = {{"  0.6", "0.06"}, {"  123", "12.3"}, {"-0.3 ", "-0.03"}, {" 1.23", "0.123"}, {"  707", "70.7"}};
    for (const auto& c : tenths) EXPECT_EQ(parseMeshValue(c.field).value(), nearest(c.value)) << c.field;
    const struct {
        const char* field;
        const char* value;
    } decimals[] = {{"0.06", "0.06"}, {" 12.345x", "12.345"}, {"-0.1", "-0.1"}, {"+7.7", "7.7"}, {"abc", "0"}, {"-", "0"}};
    for (const auto& c : decimals) EXPECT_EQ(parseDecimal(c.field), nearest(c.value)) << c.field;
}

TEST(MeshImport, RefusesUnknownNamesAndMissingFiles) {
    TempDir dir;
    writeFile(dir / "a.txt", dorn::test::memText(3, [](int, int) { return 1; }));
    MeshImport imp;
    Arrays a(40000);
    EXPECT_EQ(imp.GetFile((dir / "a.txt").string(), "", a.view()), kGetFileFailed);
    EXPECT_EQ(imp.GetFile((dir / "none.mem").string(), "", a.view()), kGetFileFailed);
    EXPECT_EQ(a.x[0], kUntouched);
    EXPECT_EQ(a.use[0], 7);
}

// The same file through GDAL's JDEM driver: size, corners, positions and values agree.
TEST(MeshImport, MemAgreesWithGdal) {
    TempDir dir;
    auto value = [](int w, int j) { return (w == 3 && j % 50 == 7) ? -9999 : (w * 37 + j * 11) % 4000 - 50; };
    writeFile(dir / "5339-45.mem", dorn::test::memText(200, value));
    MeshImport imp;
    Arrays a(40000);
    ASSERT_EQ(imp.GetFile((dir / "5339-45.MEM").string(), "", a.view()), kGetFileOk);
    ASSERT_EQ(imp.pointsRead(), 40000u);
    // Cell centres: the north-west one and the south-east one.
    const LatLon nw = toLatLon(a.x[0], a.y[0]);
    EXPECT_NEAR(nw.lat, 35.75 - 0.5 * (5.0 / 60) / 200, 1e-10);
    EXPECT_NEAR(nw.lon, 139.625 + 0.5 * 0.125 / 200, 1e-10);
    const LatLon se = toLatLon(a.x[39999], a.y[39999]);
    EXPECT_NEAR(se.lat, 35.0 + 40.0 / 60 + 0.5 * (5.0 / 60) / 200, 1e-10);
    EXPECT_NEAR(se.lon, 139.75 - 0.5 * 0.125 / 200, 1e-10);
    EXPECT_EQ(a.use[2 * 200 + 7], 0);
    EXPECT_EQ(a.z[2 * 200 + 7], -1.0);
    EXPECT_NEAR(a.z[1], (37 + 11) % 4000 * 0.1 - 5, 1e-9);

    if (std::system("command -v gdal_translate >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gdal_translate not installed (Debian gdal-bin): GDAL comparison skipped";
    const std::string cmd = "gdal_translate -q -of XYZ '" + (dir / "5339-45.mem").string() + "' '" +
                            (dir / "gdal.xyz").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream xyz(dir / "gdal.xyz");
    double lon, lat, z;
    std::size_t k = 0;
    while (xyz >> lon >> lat >> z) {
        ASSERT_LT(k, 40000u);
        const LatLon p = toLatLon(a.x[k], a.y[k]);
        EXPECT_NEAR(p.lon, lon, 1e-9) << k;
        EXPECT_NEAR(p.lat, lat, 1e-9) << k;
        if (a.use[k])
            EXPECT_NEAR(a.z[k], z, 1e-4) << k;
        else
            EXPECT_NEAR(z, -999.9, 1e-3) << k;  // GDAL reads the mark as a number
        ++k;
    }
    EXPECT_EQ(k, 40000u);  // the same 200 x 200 size
}

TEST(MeshImport, MemThatStopsEarly) {
    TempDir dir;
    writeFile(dir / "short.mem", dorn::test::memText(10, [](int, int j) { return j; }));
    MeshImport imp;
    Arrays a(40000);
    EXPECT_EQ(imp.GetFile((dir / "short.mem").string(), "", a.view()), kGetFileOk);
    EXPECT_EQ(imp.pointsRead(), 2000u);
    EXPECT_NE(a.x[1999], kUntouched);
    EXPECT_EQ(a.x[2000], kUntouched);
    EXPECT_EQ(a.use[2000], 7);

    // A blank line ends the read the same way.
    std::string text = dorn::test::memText(4, [](int, int j) { return j; });
    text.insert(text.find("533945  3"), "\r\n");
    writeFile(dir / "blank.mem", text);
    EXPECT_EQ(imp.GetFile((dir / "blank.mem").string(), "", a.view()), kGetFileOk);
    EXPECT_EQ(imp.pointsRead(), 400u);
}

TEST(MeshImport, TemPositionsAndMissingRows) {
    TempDir dir;
    const std::string code = "533900";
    std::string presence(80, '1');
    presence[4] = '0';  // row 5, the header's 230th character
    std::string text = dorn::test::presenceHeader(code, presence) + "\n";
    for (int line = 1; line <= 79; ++line) {
        const int w = line < 5 ? line : line + 1;
        text += temRow(code, w, 80, line * 100);
    }
    writeFile(dir / "m.tem", text);
    MeshImport imp;
    Arrays a(6400);
    ASSERT_EQ(imp.GetFile((dir / "m.tem").string(), "", a.view()), kGetFileOk);
    EXPECT_EQ(imp.pointsRead(), 6400u);

    auto expectAt = [&](std::size_t k, long square, double x, double y) {
        const LatLon want = MeshToLatLon(square, x, y);
        const LatLon got = toLatLon(a.x[k], a.y[k]);
        EXPECT_NEAR(got.lat, want.lat, 1e-10) << k;
        EXPECT_NEAR(got.lon, want.lon, 1e-10) << k;
    };
    expectAt(0, 533970, 500, 9500);               // row 1, value 0
    expectAt(6399, 533907, 9500, 500);            // row 80, value 79
    expectAt(4 * 80 + 13, 533971, 3500, 5500);    // row 5, value 13: made up
    EXPECT_EQ(a.use[4 * 80 + 13], 0);
    EXPECT_EQ(a.z[4 * 80 + 13], -1.0);
    // The fifth line of the file is row 6.
    expectAt(5 * 80, 533970, 500, 4500);
    EXPECT_NEAR(a.z[5 * 80], 500 * 0.1, 1e-9);
    EXPECT_EQ(a.use[5 * 80], 1);
}

TEST(MeshImport, SemPositions) {
    TempDir dir;
    const std::string code = "533900";
    std::string text = dorn::test::presenceHeader(code, std::string(320, '1')) + "\n";
    for (int w = 1; w <= 320; ++w) text += temRow(code, w, 320, 0);
    writeFile(dir / "m.sem", text);
    MeshImport imp;
    Arrays a(102400);
    ASSERT_EQ(imp.GetFile((dir / "m.sem").string(), "", a.view()), kGetFileOk);
    EXPECT_EQ(imp.pointsRead(), 102400u);
    const LatLon first = toLatLon(a.x[0], a.y[0]), wantFirst = MeshToLatLon(533970, 125, 9875);
    EXPECT_NEAR(first.lat, wantFirst.lat, 1e-10);
    EXPECT_NEAR(first.lon, wantFirst.lon, 1e-10);
    const LatLon last = toLatLon(a.x[102399], a.y[102399]), wantLast = MeshToLatLon(533907, 9875, 125);
    EXPECT_NEAR(last.lat, wantLast.lat, 1e-10);
    EXPECT_NEAR(last.lon, wantLast.lon, 1e-10);
}

// Malformed rows never write past the caller's arrays nor past the format's points.
TEST(MeshImport, MalformedRowsStayInBounds) {
    TempDir dir;
    const std::string code = "533900";
    std::string text = dorn::test::presenceHeader(code, std::string(80, '1')) + "\n";
    text += temRow(code, 1, 200, 1);          // 200 values in a row of 80
    text += "5339";                          // shorter than the code
    text += "\n";
    writeFile(dir / "wide.tem", text);
    MeshImport imp;
    Arrays a(6400);
    ASSERT_EQ(imp.GetFile((dir / "wide.tem").string(), "", a.view()), kGetFileOk);
    EXPECT_EQ(imp.pointsRead(), 80u);  // the short row has no values
    EXPECT_NEAR(a.z[79], 8.0, 1e-9);
    EXPECT_EQ(a.x[80], kUntouched);

    // Every row too wide: still 6,400 points at most.
    std::string full = dorn::test::presenceHeader(code, std::string(80, '1')) + "\n";
    for (int w = 1; w <= 80; ++w) full += temRow(code, w, 200, 0);
    full += temRow(code, 81, 80, 0);
    writeFile(dir / "full.tem", full);
    ASSERT_EQ(imp.GetFile((dir / "full.tem").string(), "", a.view()), kGetFileOk);
    EXPECT_EQ(imp.pointsRead(), 6400u);

    // Arrays smaller than the format's count: filled to their end and no further.
    Arrays small(100);
    ASSERT_EQ(imp.GetFile((dir / "full.tem").string(), "", small.view()), kGetFileOk);
    EXPECT_EQ(imp.pointsRead(), 100u);

    // A line over the limit is read up to it and ends the read.
    std::string longLine = dorn::test::presenceHeader(code, std::string(80, '1')) + "\n";
    longLine += temRow(code, 1, 80, 0);
    longLine.insert(longLine.size() - 1, std::string(2000, '1'));
    longLine += temRow(code, 2, 80, 0);
    writeFile(dir / "long.tem", longLine);
    ASSERT_EQ(imp.GetFile((dir / "long.tem").string(), "", a.view()), kGetFileOk);
    EXPECT_EQ(imp.pointsRead(), 80u);

    // Bad numbers read as 0; a missing-row header shorter than its rows counts them present.
    writeFile(dir / "bad.tem", code + "\n" + code + "  1" + "abcde 12x4" + "\n");
    ASSERT_EQ(imp.GetFile((dir / "bad.tem").string(), "", a.view()), kGetFileOk);
    EXPECT_EQ(imp.pointsRead(), 2u);
    EXPECT_EQ(a.z[0], 0.0);
    EXPECT_NEAR(a.z[1], 1.2, 1e-12);
}

// A row whose code names no second-level square (a digit 8 or 9 there) would put its
// values on a square of the next first-level one: its points keep no value.
TEST(MeshImport, ARowOfNoSquareHasNoValues) {
    TempDir dir;
    MeshImport imp;
    Arrays a(40000);
    writeFile(dir / "m.mem", dorn::test::memText(2, [](int, int j) { return j; }, "533988"));
    ASSERT_EQ(imp.GetFile((dir / "m.mem").string(), "", a.view()), kGetFileOk);
    EXPECT_EQ(imp.pointsRead(), 400u);
    EXPECT_EQ(std::count(a.use.begin(), a.use.begin() + 400, 0), 400);
    EXPECT_EQ(a.z[7], -1.0);

    // ".tem" rows: one whose code has a second-level digit 8, one whose code would carry
    // past its first-level square after ten points, one as written.
    std::string text = dorn::test::presenceHeader("533900", std::string(80, '1')) + "\n";
    text += temRow("533980", 1, 80, 1) + temRow("533907", 2, 80, 1) + temRow("533900", 3, 80, 1);
    writeFile(dir / "m.tem", text);
    Arrays t(6400);
    ASSERT_EQ(imp.GetFile((dir / "m.tem").string(), "", t.view()), kGetFileOk);
    EXPECT_EQ(imp.pointsRead(), 240u);
    EXPECT_EQ(std::count(t.use.begin(), t.use.begin() + 80, 1), 0);
    EXPECT_EQ(std::count(t.use.begin() + 80, t.use.begin() + 160, 1), 10);
    EXPECT_EQ(std::count(t.use.begin() + 160, t.use.begin() + 240, 1), 80);
}

TEST(MeshImport, LemPositionsFromItsHeader) {
    TempDir dir;
    // Lines 7 and 13: south and north edge latitude; 12 and 14: east and west edge longitude.
    std::string header;
    for (int i = 1; i <= 14; ++i) {
        std::string v = "x";
        if (i == 7) v = "354000.000";
        if (i == 13) v = "354015.000";
        if (i == 12) v = "1393740.000";
        if (i == 14) v = "1393720.000";
        header += "item" + std::to_string(i) + "," + v + ",rest\r\n";
    }
    writeFile(dir / "h.csv", header);
    std::string text;
    for (int r = 1; r <= 300; ++r) {
        char num[16];
        std::snprintf(num, sizeof num, "%10d", r);
        text += num;
        for (int j = 0; j < 400; ++j) text += meshValue(r + j);
        text += "\n";
    }
    writeFile(dir / "a.lem", text);
    MeshImport imp;
    Arrays a(120000);
    EXPECT_EQ(imp.GetFile((dir / "a.lem").string(), "", a.view()), kGetFileFailed);  // no header yet
    ASSERT_EQ(imp.GetFile((dir / "a.lem").string(), (dir / "h.csv").string(), a.view()), kGetFileOk);
    EXPECT_EQ(imp.pointsRead(), 120000u);
    const double north = 35 + 40.0 / 60 + 15.0 / 3600, west = 139 + 37.0 / 60 + 20.0 / 3600;
    const double stepLat = 15.0 / 3600 / 300, stepLon = 20.0 / 3600 / 400;
    const LatLon p0 = toLatLon(a.x[0], a.y[0]);
    EXPECT_NEAR(p0.lat, north - 0.5 * stepLat, 1e-10);
    EXPECT_NEAR(p0.lon, west + 0.5 * stepLon, 1e-10);
    const LatLon pl = toLatLon(a.x[119999], a.y[119999]);
    EXPECT_NEAR(pl.lat, north - 299.5 * stepLat, 1e-10);
    EXPECT_NEAR(pl.lon, west + 399.5 * stepLon, 1e-10);
    EXPECT_NEAR(a.z[119999], (300 + 399) * 0.1, 1e-9);

    // A second file without a header name keeps the positioning of the last one.
    Arrays b(120000);
    ASSERT_EQ(imp.GetFile((dir / "a.lem").string(), "", b.view()), kGetFileOk);
    EXPECT_EQ(b.x[0], a.x[0]);
    // A header that cannot be read leaves none.
    writeFile(dir / "bad.csv", "a,b\r\n");
    EXPECT_EQ(imp.GetFile((dir / "a.lem").string(), (dir / "bad.csv").string(), b.view()), kGetFileFailed);
}

TEST(LemHeader, DmsFields) {
    EXPECT_NEAR(*parseDmsField("354015.500", 2), 35 + 40.0 / 60 + 15.5 / 3600, 1e-12);
    EXPECT_NEAR(*parseDmsField("1393720.000", 3), 139 + 37.0 / 60 + 20.0 / 3600, 1e-12);
    EXPECT_FALSE(parseDmsField("3540", 2));
    EXPECT_FALSE(parseDmsField("35a015.500", 2));
    EXPECT_FALSE(parseDmsField("", 3));
}

// Plane and UTM output, checked against the projection of the cell centre and against PROJ.
TEST(MeshImport, ProjectedOutput) {
    TempDir dir;
    writeFile(dir / "p.mem", dorn::test::memText(1, [](int, int j) { return j; }));
    const LatLon c0 = MeshToLatLon(533945, 25, 9975);
    struct Case {
        std::int16_t coordType, datum;
        double projX, projY;  // cct, see below
    } cases[] = {
        // echo 139.6253125 35.7497916666667 0 0 | cct -d 4 +proj=tmerc +lat_0=36
        //   +lon_0=139.8333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80 (and Bessel)
        {9, 1, -18813.1249, -27739.5575},
        {9, 0, -18810.8782, -27736.6122},
        // echo 139.6253125 35.7497916666667 0 0 | cct -d 4 +proj=utm +zone=54 +ellps=GRS80
        {23, 1, 375708.6790, 3957068.5099},
    };
    for (const Case& c : cases) {
        MeshImport imp;
        imp.SetCoordType(c.coordType, c.datum, c.datum, "");
        Arrays a(40000);
        ASSERT_EQ(imp.GetFile((dir / "p.mem").string(), "", a.view()), kGetFileOk);
        double ex = 0, ey = 0;
        if (c.coordType < 20) {
            const auto p = *dorn::geodesy::LatLonToPlaneRect(c0.lat, c0.lon, c.coordType, c.datum);
            ex = p.y;
            ey = p.x;
        } else {
            const auto p = *dorn::geodesy::LatLonToUtm(c0.lat, c0.lon, c.coordType + 31, c.datum);
            ex = p.easting;
            ey = p.northing;
        }
        EXPECT_DOUBLE_EQ(a.x[0], ex) << c.coordType;
        EXPECT_DOUBLE_EQ(a.y[0], ey) << c.coordType;
        EXPECT_NEAR(a.x[0], c.projX, 1e-3) << c.coordType;
        EXPECT_NEAR(a.y[0], c.projY, 1e-3) << c.coordType;
    }
    // Zones and datums without constants are refused before anything is written.
    for (auto [ct, d] : {std::pair<int, int>{25 + 1, 1}, {-1, 1}, {9, 3}}) {
        MeshImport imp;
        imp.SetCoordType(static_cast<std::int16_t>(ct), static_cast<std::int16_t>(d),
                         static_cast<std::int16_t>(d), "");
        Arrays a(40000);
        EXPECT_EQ(imp.GetFile((dir / "p.mem").string(), "", a.view()), kGetFileFailed) << ct << " " << d;
        EXPECT_EQ(a.x[0], kUntouched);
    }
}

TEST(MeshImport, TokyoToJgdShift) {
    TempDir dir;
    // Square 533926 holds the small grid's nodes 53392600.. (35.5 N, 139.75 E).
    writeFile(dir / "s.mem", dorn::test::memText(200, [](int, int j) { return j; }, "533926"));
    const std::string grid = (dorn::test::dataDir() / "geodesy" / "small_grid.par").string();

    MeshImport noGrid;
    noGrid.SetCoordType(0, 0, 1, (dir / "absent.par").string());
    Arrays a(40000);
    // Without the grid the shift is refused, not skipped.
    EXPECT_EQ(noGrid.GetFile((dir / "s.mem").string(), "", a.view()), kGetFileFailed);
    EXPECT_EQ(a.x[0], kUntouched);

    MeshImport imp;
    imp.SetCoordType(0, 0, 1, grid);
    ASSERT_TRUE(imp.grid().loaded());
    imp.SetCoordType(0, 0, 1, grid);  // loaded once
    EXPECT_EQ(imp.grid().size(), 15u);
    ASSERT_EQ(imp.GetFile((dir / "s.mem").string(), "", a.view()), kGetFileOk);
    // Row 200 lies on the grid's first row of cells: value j of it at 25 + 50 j east.
    const std::size_t k = 199 * 200 + 1;  // x = 75, y = 25: inside cell 53392600
    const LatLon tokyo = MeshToLatLon(533926, 75, 25);
    const auto s = *imp.grid().InterpolateShift(tokyo.lat, tokyo.lon);
    const LatLon got = toLatLon(a.x[k], a.y[k]);
    EXPECT_NEAR(got.lat, tokyo.lat + s.dB / 3600, 1e-10);
    EXPECT_NEAR(got.lon, tokyo.lon + s.dL / 3600, 1e-10);
    // Where the grid has no value the point stays on the Tokyo datum.
    const LatLon far = MeshToLatLon(533926, 25, 9975);
    const LatLon first = toLatLon(a.x[0], a.y[0]);
    EXPECT_NEAR(first.lat, far.lat, 1e-10);
    EXPECT_NEAR(first.lon, far.lon, 1e-10);
}
