// The shapefile writer and the layer export, read back by GDAL (ogr2ogr, ogrinfo) and by
// shapelib itself: shape types, vertex counts, ring orientation, CP932 text cut at a
// character boundary, the field layouts, and the dialog's choices of layers and names.

#include <gtest/gtest.h>
#include <shapefil.h>

#include <QListWidget>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "app/attributes/csv_text.h"
#include "app/attributes/export/frmSaveShape.h"
#include "app/attributes/export/modExport.h"
#include "app/attributes/export/shapefile/shp_export.h"
#include "app/mainwindow/measures/modMeasure.h"
#include "common/rings/polygon_rings.h"
#include "common/text/cp932.h"
#include "mapcontrol/store/store_types.h"
#include "tests/app/analysis/shapely.h"
#include "tests/app/attributes/export/export_fixture.h"
#include "tests/common/rings/ring_forms.h"

namespace dorn::testing {
namespace {

namespace fs = std::filesystem;

// The features of a shapefile as GDAL reads them: WKT first, then the fields in order.
std::optional<std::vector<std::vector<std::string>>> ogrRows(const std::string& shp) {
    // Asks GDAL's CSV driver for the layer on standard output, with the geometry as WKT in the
    // first column. The header line comes back as row 0, so feature n is at index n + 1 and a file
    // with no shapes still gives one row. An empty result means that the tool gave nothing, and
    // the tests then skip.
    const auto csv = runTool("ogr2ogr", {"-f", "CSV", "/vsistdout/", QString::fromStdString(shp), "-lco",
                                         "GEOMETRY=AS_WKT"});
    if (!csv) return std::nullopt;
    std::vector<std::vector<std::string>> rows;
    // A WKT field holds commas inside quotes; a record never spans lines here.
    std::istringstream in(*csv);
    std::string line;
    while (std::getline(in, line)) {
        // getline cuts at the line feed only. A carriage return left before it would stay on the
        // last field and make each comparison of that field fail.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        rows.push_back(csv::SplitLine(line));
    }
    return rows;
}

// The vertices of a WKT text, in order.
std::vector<std::pair<double, double>> wktPoints(const std::string& wkt) {
    // Takes each "number blank number" pair the text holds, so "LINESTRING (0 0,10 5,20 0)" gives
    // three points. The parentheses are not looked at: the rings of a polygon, and the parts of a
    // multipolygon, run together into one list, closing points included.
    std::vector<std::pair<double, double>> pts;
    static const std::regex pair(R"((-?[0-9.eE+-]+) (-?[0-9.eE+-]+))");
    for (std::sregex_iterator it(wkt.begin(), wkt.end(), pair), end; it != end; ++it)
        pts.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    return pts;
}

// The expected bytes for names and text. The result is dereferenced at once, so the argument must
// have a CP932 form.
std::string sjis(const std::string& utf8) { return *text::utf8ToCp932(utf8); }

// One file for each case, because a shapefile holds a single shape type. The open and the closed
// form of the same square must both come back with five vertices: the writer adds the closing
// point only where it is absent.
TEST(ShapeWriter, WritesEachShapeTypeAsGdalReadsIt) {
    QTemporaryDir dir;
    struct Case {
        std::int16_t type;
        std::vector<double> x, y;
        const char* geometry;
        std::size_t vertices;  // as read back, a polygon's ring closed
    };
    const Case cases[] = {
        {1, {10.5}, {20.25}, "POINT", 1},
        {3, {0, 10, 20}, {0, 5, 0}, "LINESTRING", 3},
        {5, {0, 10, 10, 0}, {0, 0, 10, 10}, "POLYGON", 5},      // open: closed once
        {5, {0, 10, 10, 0, 0}, {0, 0, 10, 10, 0}, "POLYGON", 5},  // closed already
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string shp = dir.filePath(QString("t%1.shp").arg(n++)).toStdString();
        {
            // No Close is called here: the block ends the writer's life before GDAL opens the
            // file, so the destructor has to leave a complete set on disk.
            shputil::Export w;
            w.put_Type(c.type);
            w.AddField("名称", 0, 64);
            w.CreateFile(shp);
            w.AddData(shp, c.x, c.y, {"道"});
        }
        const auto rows = ogrRows(shp);
        if (!rows) GTEST_SKIP() << "gdal-bin is not installed";
        // The header and one feature.
        ASSERT_EQ(rows->size(), 2u) << shp;
        EXPECT_EQ((*rows)[0], (std::vector<std::string>{"WKT", "名称"}));
        EXPECT_TRUE((*rows)[1][0].starts_with(c.geometry)) << (*rows)[1][0];
        EXPECT_EQ(wktPoints((*rows)[1][0]).size(), c.vertices) << (*rows)[1][0];
        EXPECT_EQ((*rows)[1][1], "道");
    }
}

// The shapefile format wants outer rings clockwise whichever way the points were given. Both
// windings of one square go in, and both must come out with a negative shoelace sum.
TEST(ShapeWriter, OuterRingsGoClockwise) {
    QTemporaryDir dir;
    const std::string shp = dir.filePath("ring.shp").toStdString();
    {
        shputil::Export w;
        w.put_Type(5);
        w.AddField("a", 0, 64);
        w.CreateFile(shp);
        w.AddData(shp, {0, 10, 10, 0}, {0, 0, 10, 10}, {"x"});  // counter-clockwise
        w.AddData(shp, {0, 0, 10, 10}, {0, 10, 10, 0}, {"y"});  // clockwise
    }
    SHPHandle h = SHPOpen(shp.c_str(), "rb");
    ASSERT_TRUE(h);
    for (int i = 0; i < 2; ++i) {
        SHPObject* o = SHPReadObject(h, i);
        ASSERT_TRUE(o);
        // Twice the signed area. The first square as given sums to +200; once turned by the writer
        // it must sum to -200. The loop stops one short of the end because the closing vertex is
        // stored in the shape.
        double area2 = 0;
        for (int k = 0; k + 1 < o->nVertices; ++k)
            area2 += o->padfX[k] * o->padfY[k + 1] - o->padfX[k + 1] * o->padfY[k];
        EXPECT_LT(area2, 0) << "shape " << i;  // negative: clockwise with y up
        EXPECT_EQ(o->padfX[0], o->padfX[o->nVertices - 1]);
        SHPDestroyObject(o);
    }
    SHPClose(h);
}

// AddData gets one flat list of points with no ring breaks. The writer finds the breaks itself,
// where a ring comes back to its first point, and then winds each part by its role: outer rings
// clockwise, holes counter-clockwise. The input windings here are mostly the opposite, so copying
// the points unchanged would fail.
TEST(ShapeWriter, APolygonsRingsBecomeItsParts) {
    QTemporaryDir dir;
    const std::vector<double> ox = {0, 10, 10, 0, 0}, oy = {0, 0, 10, 10, 0};      // counter-clockwise
    const std::vector<double> hx = {3, 3, 7, 7, 3}, hy = {3, 7, 7, 3, 3};          // clockwise
    const std::vector<double> fx = {20, 30, 30, 20, 20}, fy = {0, 0, 10, 10, 0};  // apart
    // Lays the rings end to end, for x and y alike, in the form in which AddData takes them.
    auto join = [](std::initializer_list<std::vector<double>> parts) {
        std::vector<double> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        const char* name;
        std::vector<double> x, y;
        const char* geometry;
        std::vector<int> vertices;  // per part
        std::vector<bool> clockwise;
    };
    const Case cases[] = {
        {"outer ring and hole", join({ox, hx}), join({oy, hy}), "POLYGON ((", {5, 5}, {true, false}},
        {"two apart", join({ox, fx}), join({oy, fy}), "MULTIPOLYGON", {5, 5}, {true, true}},
        // Points after the last closed ring are not drawn by the map, nor written.
        {"a stray tail", join({ox, fx, {40, 41}}), join({oy, fy, {0, 1}}), "MULTIPOLYGON", {5, 5}, {true, true}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shp = dir.filePath(QString("r%1.shp").arg(n++)).toStdString();
        {
            shputil::Export w;
            w.put_Type(5);
            w.AddField("a", 0, 64);
            w.CreateFile(shp);
            w.AddData(shp, c.x, c.y, {"x"});
        }
        SHPHandle h = SHPOpen(shp.c_str(), "rb");
        ASSERT_TRUE(h);
        SHPObject* o = SHPReadObject(h, 0);
        ASSERT_TRUE(o);
        ASSERT_EQ(o->nParts, int(c.vertices.size()));
        for (int part = 0; part < o->nParts; ++part) {
            // panPartStart holds only the first vertex of each part, so a part ends where the next
            // begins and the last one at nVertices. Two rings of five points give starts 0 and 5
            // with ten vertices: the ranges 0 to 5 and 5 to 10, ends excluded.
            const int b = o->panPartStart[part], e = part + 1 < o->nParts ? o->panPartStart[part + 1] : o->nVertices;
            EXPECT_EQ(e - b, c.vertices[std::size_t(part)]) << part;
            double area2 = 0;
            for (int k = b; k + 1 < e; ++k) area2 += o->padfX[k] * o->padfY[k + 1] - o->padfX[k + 1] * o->padfY[k];
            // A negative sum is clockwise. With the outer ring and hole, the first part must give
            // true and the second false, though the list held them the other way round.
            EXPECT_EQ(area2 < 0, c.clockwise[std::size_t(part)]) << part;
        }
        SHPDestroyObject(o);
        SHPClose(h);
        // GDAL decides from the parts whether a ring is a hole or a polygon of its own: a hole
        // stays inside one POLYGON, while two rings apart become a MULTIPOLYGON.
        const auto rows = ogrRows(shp);
        if (!rows) GTEST_SKIP() << "gdal-bin is not installed";
        ASSERT_EQ(rows->size(), 2u);
        EXPECT_TRUE((*rows)[1][0].starts_with(c.geometry)) << (*rows)[1][0];
    }
}

// Widths count CP932 bytes, not characters, and a kana takes two. The 70 bytes of the first value
// are cut to 64, which is 32 whole characters. In the second, the leading "a" shifts the rest by
// one: 31 characters end at byte 63, and the next would need bytes 64 and 65, so it is dropped
// whole.
TEST(ShapeWriter, TextIsCp932CutAtACharacterBoundary) {
    QTemporaryDir dir;
    const std::string shp = dir.filePath("text.shp").toStdString();
    std::string kana, mixed = "a", latin(70, 'z');
    for (int i = 0; i < 35; ++i) kana += "あ";  // 70 bytes
    mixed += kana;                             // 71 bytes: the 64th byte splits a character
    {
        shputil::Export w;
        w.put_Type(1);
        // A DBF field name has room for ten bytes, five of these characters. The first name is cut
        // to 長い日本語; the other two would be cut to the same, so they give up one more character for
        // a number: four characters are eight bytes, and "_1" or "_2" fills the ten.
        w.AddField("長い日本語の項目名です", 0, 64);
        w.AddField("長い日本語の別名", 0, 64);
        w.AddField("長い日本語の別名", 0, 64);
        w.CreateFile(shp);
        w.AddData(shp, {1}, {2}, {kana, mixed, latin});
        // ㎡ is in CP932 but not in plain Shift_JIS, so a converter for the narrower set would fail
        // here. The empty strings show that a record may leave fields blank.
        w.AddData(shp, {1}, {2}, {"㎡・～", "", ""});
    }
    // The .cpg is compared whole: the name of the encoding and nothing after it, not even a line
    // end.
    EXPECT_EQ(readBytes(dir.filePath("text.cpg").toStdString()), "CP932");
    // The DBF's language byte names code page 932 too.
    EXPECT_EQ(static_cast<unsigned char>(readBytes(dir.filePath("text.dbf").toStdString())[29]), 0x13);

    DBFHandle d = DBFOpen(dir.filePath("text.dbf").toStdString().c_str(), "rb");
    ASSERT_TRUE(d);
    // shapelib copies the field name with its closing null into the caller's buffer, so the buffer
    // must be larger than the ten bytes of the longest name.
    char name[12] = {};
    int width = 0, dec = 0;
    std::vector<std::string> names;
    for (int f = 0; f < DBFGetFieldCount(d); ++f) {
        EXPECT_EQ(DBFGetFieldInfo(d, f, name, &width, &dec), FTString);
        EXPECT_EQ(width, 64);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{sjis("長い日本語"), sjis("長い日本_1"), sjis("長い日本_2")}));
    const std::string kana64 = std::string(sjis(kana)).substr(0, 64);
    // shapelib returns a pointer into a buffer it uses again on the next read. Each value is
    // therefore copied into a string before the next call.
    EXPECT_EQ(std::string(DBFReadStringAttribute(d, 0, 0)), kana64);
    EXPECT_EQ(std::string(DBFReadStringAttribute(d, 0, 1)), "a" + kana64.substr(0, 62));
    EXPECT_EQ(std::string(DBFReadStringAttribute(d, 0, 2)), std::string(64, 'z'));
    EXPECT_EQ(std::string(DBFReadStringAttribute(d, 1, 0)), sjis("㎡・～"));
    DBFClose(d);
}

// One writer goes through every refusal in turn, so the test also shows that a refused call leaves
// it usable: after five calls that throw, the same object still takes a field and creates its
// file. The order matters: type first, then fields, then CreateFile, then data.
TEST(ShapeWriter, RefusesWhatItCannotWrite) {
    QTemporaryDir dir;
    const std::string shp = dir.filePath("bad.shp").toStdString();
    shputil::Export w;
    EXPECT_THROW(w.CreateFile(shp), std::runtime_error);  // no shape type yet
    w.put_Type(4);
    EXPECT_THROW(w.CreateFile(shp), std::runtime_error);
    w.put_Type(3);
    EXPECT_THROW(w.AddField("x", 2, 10), std::runtime_error);
    EXPECT_THROW(w.AddData(shp, {0, 1}, {0, 1}, {}), std::runtime_error);  // before CreateFile
    EXPECT_THROW(w.CreateFile(dir.filePath("bad.txt").toStdString()), std::runtime_error);
    w.AddField("x", 0, 64);
    w.CreateFile(shp);
    // Once the file exists its field layout is fixed, so a late field is refused.
    EXPECT_THROW(w.AddField("y", 0, 64), std::runtime_error);
    // A value that CP932 cannot hold is an error, not a question mark written in its place.
    EXPECT_THROW(w.AddData(shp, {0, 1}, {0, 1}, {"\xF0\x9F\x98\x80"}), std::runtime_error);  // no CP932 form
}

// The proposal is what follows the last ".", so "道路.国道.一般" gives 一般. ShapefilePath accepts the
// extension in either case and writes it in lower case; another ending is kept as part of the
// name, so "roads.txt" becomes "roads.txt.shp".
TEST(ShapeNames, ProposalsAndTheShpExtension) {
    EXPECT_EQ(modExport::ProposedShapeName("Roads.Main"), "Main.shp");
    EXPECT_EQ(modExport::ProposedShapeName("Buildings"), "Buildings.shp");
    EXPECT_EQ(modExport::ProposedShapeName("道路.国道.一般"), "一般.shp");
    EXPECT_EQ(modExport::ShapefilePath("/d/roads"), "/d/roads.shp");
    EXPECT_EQ(modExport::ShapefilePath("/d/roads.shp"), "/d/roads.shp");
    EXPECT_EQ(modExport::ShapefilePath("/d/roads.SHP"), "/d/roads.shp");
    EXPECT_EQ(modExport::ShapefilePath("/d/roads.txt"), "/d/roads.txt.shp");
}

// ---- the layer export ----

class ShapeExport : public ExportFixture {
protected:
    // The features are added out of order on purpose of the checks below: group 1 before group 0,
    // and id 5 before id 3. Feature 5 has two attribute rows, feature 3 none, and one value is
    // Null, so the export has to settle each of these cases.
    void SetUp() override {
        ExportFixture::SetUp();
        layer("0001", 2, "道路.幹線");
        addFeature("0001", 1, 20, 2, {500, 600}, {700, 800});
        addFeature("0001", 0, 5, 2, {0, 10, 20}, {0, 5, 0});
        addFeature("0001", 0, 3, 2, {1, 2}, {3, 4});
        std::string seventy;
        for (int i = 0; i < 70; ++i) seventy += char('a' + i % 26);
        attributeTable("0001", {"名称", "長文", "備考"},
                       {{0, 5, "国道一号", seventy, nullptr}, {0, 5, "二行目", "x", "y"}, {1, 20, "", "b", "c"}});
        // 0, 3 has no row
    }
};

TEST_F(ShapeExport, FeaturesGoInGroupOrderWithTheirValues) {
    const std::string shp = path("roads.shp");
    // The last argument chooses between all features (false) and the selected ones only (true).
    // G::Layers counts from 1, in the order the layers were added.
    ASSERT_TRUE(modExport::ExportLayerShapefile(map, G::ProjDb.get(), G::Layers[1], shp, false));
    const auto rows = ogrRows(shp);
    if (!rows) GTEST_SKIP() << "gdal-bin is not installed";
    ASSERT_EQ(rows->size(), 4u);
    EXPECT_EQ((*rows)[0], (std::vector<std::string>{"WKT", "名称", "長文", "備考"}));
    // Group 0 in the map's order, then group 1; no row gives empty values, the first of
    // two rows counts, 70 characters become 64.
    EXPECT_EQ(wktPoints((*rows)[1][0]), (std::vector<std::pair<double, double>>{{0, 0}, {10, 5}, {20, 0}}));
    // Feature 5 comes before feature 3: within a group the order is the one in which they were
    // added, not that of their ids. Its second row, 二行目, must appear nowhere.
    EXPECT_EQ((*rows)[1][1], "国道一号");
    EXPECT_EQ((*rows)[1][2].size(), 64u);
    EXPECT_EQ((*rows)[1][3], "");
    EXPECT_EQ(wktPoints((*rows)[2][0]).size(), 2u);
    EXPECT_EQ((std::vector<std::string>{(*rows)[2][1], (*rows)[2][2], (*rows)[2][3]}),
              (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(wktPoints((*rows)[3][0]), (std::vector<std::pair<double, double>>{{500, 700}, {600, 800}}));
    EXPECT_EQ((*rows)[3][2], "b");
}

// The same export seen through ogrinfo, which also reports what the CSV does not show: the
// geometry type, the feature count and the declared field width.
TEST_F(ShapeExport, OgrinfoReadsTheLayer) {
    const std::string shp = path("info.shp");
    ASSERT_TRUE(modExport::ExportLayerShapefile(map, G::ProjDb.get(), G::Layers[1], shp, false));
    const auto info = runTool("ogrinfo", {"-al", "-ro", QString::fromStdString(shp)});
    if (!info) GTEST_SKIP() << "gdal-bin is not installed";
    std::string seventy;
    for (int i = 0; i < 70; ++i) seventy += char('a' + i % 26);
    // The line end after the 64 letters is part of the searched text. Without it, a value left at
    // 70 letters would also match.
    for (const std::string& want :
         {std::string("Geometry: Line String"), std::string("Feature Count: 3"),
          std::string("名称: String (64.0)"), std::string("名称 (String) = 国道一号"),
          "長文 (String) = " + seventy.substr(0, 64) + "\n", std::string("LINESTRING (0 0,10 5,20 0)"),
          std::string("LINESTRING (500 700,600 800)")})
        EXPECT_NE(info->find(want), std::string::npos) << want << "\n" << *info;
}

// The selection is held in the map, per feature. Only feature 20 of group 1 is selected, so one
// row follows the header.
TEST_F(ShapeExport, OnlySelectedFeaturesWhenAsked) {
    select("0001", 1, 20);
    const std::string shp = path("sel.shp");
    ASSERT_TRUE(modExport::ExportLayerShapefile(map, G::ProjDb.get(), G::Layers[1], shp, true));
    const auto rows = ogrRows(shp);
    if (!rows) GTEST_SKIP() << "gdal-bin is not installed";
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[1][1], "");  // written as one blank, which readers take as empty
    // A layer with nothing selected still gets its fields and no shape.
    layer("0002", 1, "点");
    // This feature is not selected while one of layer 0001 still is, so the export must look at
    // the selection of its own layer and not at whether anything is selected.
    addFeature("0002", 0, 1, 1, {1}, {1});
    attributeTable("0002", {"種別"}, {{0, 1, "a"}});
    const std::string none = path("none.shp");
    ASSERT_TRUE(modExport::ExportLayerShapefile(map, G::ProjDb.get(), G::Layers[2], none, true));
    const auto empty = ogrRows(none);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 1u);
    EXPECT_EQ((*empty)[0], (std::vector<std::string>{"WKT", "種別"}));
}

// With no attribute table the file gets a single ID field holding the data id. Ids are 32-bit, and
// the largest, 2147483647, has ten digits, so the width takes any of them. The triangle is given
// open with three points and comes back with four.
TEST_F(ShapeExport, ALayerWithoutATableWritesTenDigitIds) {
    layer("0002", 3, "区画", false);
    addFeature("0002", 0, 1234567, 3, {0, 10, 10}, {0, 0, 10});
    const std::string shp = path("ids.shp");
    ASSERT_TRUE(modExport::ExportLayerShapefile(map, G::ProjDb.get(), G::Layers[2], shp, false));
    const auto info = runTool("ogrinfo", {"-al", "-so", QString::fromStdString(shp)});
    if (!info) GTEST_SKIP() << "gdal-bin is not installed";
    EXPECT_NE(info->find("Geometry: Polygon"), std::string::npos) << *info;
    // Ten digits: data ids past 99999 fit (GDAL calls such a field a 64-bit integer).
    EXPECT_TRUE(std::regex_search(*info, std::regex(R"(ID: Integer(64)? \(10\.0\))"))) << *info;
    const auto rows = ogrRows(shp);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[1][1], "1234567");
    EXPECT_EQ(wktPoints((*rows)[1][0]).size(), 4u);
}

// A polygon's rings as a list holds them, and as GDAL and shapely read them once exported.
using Ring = std::vector<std::pair<double, double>>;

// A closed square from its lower left corner. Counter-clockwise goes along x first and has a
// positive shoelace sum; the other order has the same corners and a negative one.
Ring square(double x0, double y0, double s, bool ccw) {
    return ccw ? Ring{{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}, {x0, y0}}
               : Ring{{x0, y0}, {x0, y0 + s}, {x0 + s, y0 + s}, {x0 + s, y0}, {x0, y0}};
}

// Even-odd inside of a point against rings, each closed by the fill.
bool evenOdd(double px, double py, const std::vector<Ring>& rings) {
    // Counts the edges crossed by a ray going right from the point; an odd count is inside. All
    // rings are counted together, so their roles and windings do not matter. With a hole from 40
    // to 60 in a square from 0 to 100, the point (50, 50) crosses x = 60 and x = 100, two edges,
    // and is outside.
    bool in = false;
    for (const Ring& r : rings)
        for (std::size_t i = 0, n = r.size(); i < n; ++i) {
            const auto [ax, ay] = r[i];
            const auto [bx, by] = r[(i + 1) % n];
            // Comparing with > on both ends counts a vertex at the ray's height for one of its two
            // edges only. It also passes over level edges, so by - ay is never zero in the
            // division, and over the zero-length edge that the wrap from last to first makes in a
            // ring already closed.
            if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay)) in = !in;
        }
    return in;
}

// Validity and area of WKT texts, one a line, as shapely reads them.
std::optional<std::vector<std::pair<bool, double>>> shapelyRead(const std::vector<std::string>& wkts) {
    // One text on each input line gives one line of output, in the same order. repr prints the
    // area with enough digits to read back the same double.
    std::string input;
    for (const std::string& w : wkts) input += w + "\n";
    const auto out = runTool("/usr/bin/python3",
                             {"-c", "import sys\nfrom shapely import wkt\nfor line in sys.stdin:\n"
                                    "    g = wkt.loads(line)\n    print(int(g.is_valid), repr(g.area))\n"},
                             QByteArray::fromStdString(input));
    if (!out) return std::nullopt;
    // Reading stops at the first line that does not parse, so a short answer shows as a smaller
    // count, which the caller compares with the number of texts sent.
    std::vector<std::pair<bool, double>> got;
    std::istringstream in(*out);
    int valid = 0;
    double area = 0;
    while (in >> valid >> area) got.emplace_back(valid != 0, area);
    return got;
}

// Each ring the export writes is a part of the shape that reads as one simple closed ring,
// outer rings clockwise and holes the other way as one lies inside another, filling what the
// rings of the list fill; the measure gives the area the file holds.
TEST_F(ShapeExport, APolygonsRingsGoOutAsTheSimpleRingsTheyAre) {
    // Repeats the last point, so the ring ends with its closing point twice in a row. The spare
    // point must not be taken for the start of another ring.
    auto closingTwice = [](Ring r) {
        r.push_back(r.back());
        return r;
    };
    // Five square holes of 100 each and a triangle of (40 x 40 - 10 x 10) / 2 = 750 leave 10000 -
    // 500 - 750 = 8750. The triangle starts at the outer ring's own first vertex, so that point
    // occurs several times in the list without ending the wrong ring.
    std::vector<Ring> sixHoles = {square(0, 0, 100, true)};
    for (auto [hx, hy] : {std::pair{50, 20}, {70, 20}, {50, 50}, {70, 50}, {50, 80}})
        sixHoles.push_back(square(hx, hy, 10, false));
    sixHoles.push_back(closingTwice({{0, 0}, {40, 10}, {10, 40}, {0, 0}}));
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        bool writer;  // the list as the ring writer puts the rings down, else one after another
        int parts, holes;
        double area;
    };
    // The areas follow the even-odd rule. The island case is 10000 - 3600 + 400 = 6800. The ring
    // touching itself splits into triangles of 5000 and 2000, less a hole of 137.5: 6862.5. In the
    // keyhole, the slit from (0, 50) to (40, 50) is walked both ways and cancels, leaving 10000 -
    // 400. The antenna's spike goes the same way and bounds no area.
    const Case cases[] = {
        {"an outer ring and a hole", {square(0, 0, 100, true), square(40, 40, 20, false)}, false, 2, 1, 9600},
        {"a hole wound like its outer ring", {square(0, 0, 100, true), square(40, 40, 20, true)}, false, 2, 1, 9600},
        {"a second part outside the first, wound like a hole",
         {square(0, 0, 100, true), square(200, 0, 50, false)}, false, 2, 0, 12500},
        {"an island in a hole",
         {square(0, 0, 100, true), square(20, 20, 60, false), square(40, 40, 20, true)}, false, 3, 1, 6800},
        {"a closing point written twice, then a hole",
         {closingTwice(square(0, 0, 100, true)), square(40, 40, 20, false)}, false, 2, 1, 9600},
        {"a second part after a closing point written twice",
         {closingTwice(square(0, 0, 100, true)), square(200, 0, 50, true)}, false, 2, 0, 12500},
        {"six holes, the last from the first vertex with its closing point twice", sixHoles, false, 7, 6, 8750},
        {"a ring touching itself at its first vertex, then a hole",
         {{{0, 0}, {0, 100}, {100, 100}, {0, 0}, {100, 0}, {50, -40}, {0, 0}},
          {{40, 70}, {45, 90}, {55, 75}, {40, 70}}},
         true, 3, 1, 6862.5},
        {"a bow tie from its crossing vertex, then a square",
         {{{5, 5}, {0, 0}, {0, 10}, {5, 5}, {10, 10}, {10, 0}, {5, 5}}, square(20, 0, 10, true)}, true, 3, 0, 150},
        {"a keyhole",
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 50}, {40, 50}, {40, 40}, {60, 40}, {60, 60}, {40, 60}, {40, 50},
           {0, 50}, {0, 0}}},
         false, 2, 1, 9600},
        {"an antenna from a vertex", {{{0, 0}, {10, 0}, {15, -5}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}, false, 1, 0,
         100},
        {"a ring left open", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, false, 1, 0, 100},
        {"a ring that bounds nothing", {{{0, 0}, {10, 0}, {0, 0}}}, false, 0, 0, 0},
    };
    LayerEntry& polygons = layer("0002", 3, "区画", false);
    int id = 0;
    for (const Case& c : cases) {
        std::vector<mapcontrol::Point3> list;
        for (const Ring& r : c.rings) {
            std::vector<mapcontrol::Point3> ring;
            for (auto [x, y] : r) ring.push_back({x, y, 0});
            // AppendRing may lay a ring down differently from its plain points, so the cases
            // marked for it store what that function makes of the ring. The others store the
            // points exactly as listed.
            if (c.writer) rings::AppendRing(list, std::span<const mapcontrol::Point3>(ring));
            else list.insert(list.end(), ring.begin(), ring.end());
        }
        std::vector<double> x, y;
        for (const auto& p : list) x.push_back(p.x), y.push_back(p.y);
        // Ids run from 1 in the order of the cases, all in group 0, so the shapes in the file
        // stand in the same order as the cases.
        addFeature("0002", 0, ++id, 3, x, y);
    }
    const std::string shp = path("rings.shp");
    ASSERT_TRUE(modExport::ExportLayerShapefile(map, G::ProjDb.get(), polygons, shp, false));

    SHPHandle h = SHPOpen(shp.c_str(), "rb");
    ASSERT_TRUE(h);
    std::vector<std::string> wkts;
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shapes count from 0 and features from 1: the read uses the old value, and after the
        // increment id is the feature's id for the measures below. This holds only because a ring
        // that bounds nothing still takes a place in the file, as a shape with no parts.
        SHPObject* o = SHPReadObject(h, id++);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->nParts, c.parts);
        std::vector<Ring> parts;
        double area = 0, length = 0;
        int holes = 0;
        for (int part = 0; part < o->nParts; ++part) {
            const int b = o->panPartStart[part], e = part + 1 < o->nParts ? o->panPartStart[part + 1] : o->nVertices;
            std::vector<mapcontrol::Point3> pts;
            for (int k = b; k < e; ++k) pts.push_back({o->padfX[k], o->padfY[k], 0});
            // Read back by the ring rule, the part is one ring, closed, that passes no point twice.
            std::vector<std::pair<int, int>> read;
            rings::PolygonRingsOfPoints(pts, read);
            // A single range over all the points. If the ring rule found an earlier closing point,
            // the part would read as two rings or as one with a tail.
            EXPECT_EQ(read, (std::vector<std::pair<int, int>>{{0, e - b}})) << "part " << part;
            ASSERT_GE(pts.size(), 4u);
            EXPECT_TRUE(pts.front().x == pts.back().x && pts.front().y == pts.back().y);
            // Compares every pair of vertices but leaves out the closing one, which equals the
            // first by design.
            for (std::size_t i = 0; i + 1 < pts.size(); ++i)
                for (std::size_t j = i + 1; j + 1 < pts.size(); ++j)
                    EXPECT_FALSE(pts[i].x == pts[j].x && pts[i].y == pts[j].y) << "part " << part;
            double area2 = 0;
            for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
                area2 += pts[k].x * pts[k + 1].y - pts[k + 1].x * pts[k].y;
                length += std::hypot(pts[k + 1].x - pts[k].x, pts[k + 1].y - pts[k].y);
            }
            holes += area2 > 0;
            // For the first case the outer ring has area2 = -20000 and adds 10000, and the hole
            // has +800 and takes away 400: 9600.
            area -= area2 / 2;  // clockwise outer rings count, holes the other way take away
            parts.emplace_back();
            for (const auto& p : pts) parts.back().emplace_back(p.x, p.y);
        }
        EXPECT_EQ(holes, c.holes);
        EXPECT_NEAR(area, c.area, 1e-9);
        int differing = 0;
        // Samples a grid over all the cases and compares inside and outside for the file's parts
        // and the source rings. The start values and steps keep a non-zero hundredths digit in
        // each coordinate, so no sample lies on the level or upright edges, which are at whole
        // numbers, where rounding could decide the answer.
        for (double py = -49.63; py < 110; py += 1.1)
            for (double px = -9.71; px < 260; px += 1.3)
                differing += evenOdd(px, py, parts) != evenOdd(px, py, c.rings);
        EXPECT_EQ(differing, 0);
        // The measures read the stored list as the file holds it, but for a list that closes
        // nowhere, which they take for a line.
        const bool open = c.rings.size() == 1 && c.rings[0].front() != c.rings[0].back();
        EXPECT_NEAR(modMeasure::GetFeatureArea(map, "0002", 0, id), open ? 0 : c.area, 1e-9);
        // The length is the sum over all parts, holes included. For the ring that bounds nothing
        // no part was written, so the measure must give 0 there as well.
        if (!open) {
            EXPECT_NEAR(modMeasure::GetFeatureLength(map, "0002", 0, id), length, 1e-9);
        }
        SHPDestroyObject(o);
    }
    SHPClose(h);

    const auto rows = ogrRows(shp);
    if (!rows) GTEST_SKIP() << "gdal-bin is not installed";
    ASSERT_EQ(rows->size(), std::size(cases) + 1);
    // A shape without parts has no polygon text to check, so it is left out here and again in the
    // loop below, where w counts only the texts that were sent. Row k + 1 steps over the header.
    for (std::size_t k = 0; k < std::size(cases); ++k)
        if (cases[k].parts > 0) wkts.push_back((*rows)[k + 1][0]);
    const auto read = shapelyRead(wkts);
    if (!read) GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(read->size(), wkts.size());
    std::size_t w = 0;
    for (const Case& c : cases) {
        if (c.parts == 0) continue;
        EXPECT_TRUE((*read)[w].first) << c.name << ": " << wkts[w];
        EXPECT_NEAR((*read)[w].second, c.area, 1e-9) << c.name;
        ++w;
    }
}

// Holes that share a slanted edge, and islands that share one with their hole, the edge's
// ends with decimals: each ring opened at each of its vertices and wound either way, in a
// plane project and in a latitude/longitude one. The measure gives the rings' even-odd area
// as shapely reads it, and GDAL reads from the exported file the polygons, holes and area
// that shapely reads from the rings: every hole goes out as a hole.
TEST_F(ShapeExport, RingsSharingASlantedEdgeMeasureAndGoOutAsShapelyReadsThem) {
    // Ends with decimals, so that points computed along the edge are rounded and an exact
    // comparison cannot be relied on to find the shared stretch.
    const std::pair<double, double> p{30.123, 20.457}, q{61.789, 77.301};
    const Ring outer = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    struct Layout {
        const char* name;
        std::vector<Ring> rings;  // without their closing points, the outer ring first
        int polygons, holes;      // as the file is read
    };
    const Layout layouts[] = {
        {"two holes sharing an edge", {outer, {p, q, {20.333, 70.919}}, {q, p, {75.111, 30.777}}}, 1, 2},
        {"an island sharing an edge with its hole",
         {outer, {p, {80.531, 25.313}, q, {15.247, 75.611}}, {p, {60.103, 45.329}, q}}, 2, 1},
        {"two holes sharing an edge, each touching the outer ring", {outer, {p, q, {0, 100}}, {q, p, {100, 0}}}, 1, 2},
    };
    // The layout placed in stored units: plane metres, or about 10 m to the unit at 35.6 N
    // 139.7 E; and what the file holds of a stored point.
    struct Project {
        const char* name;
        std::int16_t coordType;
        double x0, y0, sx, sy;
    };
    // In a latitude/longitude project a stored unit is 1/80000 degree of longitude counted from
    // 100 E, and 1/120000 degree of latitude. So 39.7 x 80000 is 139.7 E, and the scales 8 and 12
    // both come to 0.0001 degree for one unit of the layout.
    const Project projects[] = {{"plane", 9, -23456.789, 12345.678, 1, 1},
                                {"latitude/longitude", 0, 39.7 * 80000, 35.6 * 120000, 8, 12}};
    // Writes the rings as a Python list of point lists. The comma after the last ring is allowed
    // there.
    auto pyRings = [](const std::vector<Ring>& rings) {
        std::string s = "[";
        for (const Ring& r : rings) {
            std::vector<double> x, y;
            for (auto [px, py] : r) x.push_back(px), y.push_back(py);
            s += pyPoints(x, y) + ",";
        }
        return s + "]";
    };
    for (const Project& pr : projects) {
        SCOPED_TRACE(pr.name);
        // The coordinate type is global state that the measure and the export go by, so it is set
        // before either runs. Each project has its own layer because the feature ids start again
        // from 1.
        G::ProjCoordType = pr.coordType;
        const std::string code = pr.coordType == 0 ? "0005" : "0006";
        LayerEntry& layerEntry = layer(code, 3, "区画", false);
        std::vector<std::string> what;
        std::vector<double> measures;
        std::vector<std::pair<int, int>> reading;
        // Folding the rings with the symmetric difference is the even-odd rule: an area covered
        // twice drops out, and one covered three times is back in. The script uses reduce and
        // Polygon without importing them, so runShapely has to provide them.
        std::string script = "def evenOdd(rings):\n    return reduce(lambda a, b: a.symmetric_difference(b), "
                             "[Polygon(r) for r in rings]).area\n";
        // Every opening of one inner ring against every opening of the other, under four windings:
        // 4 x 3 x 3 = 36 features for a layout of two triangles and 4 x 4 x 3 = 48 for the one
        // with the four-cornered hole, 120 in each project.
        for (const Layout& l : layouts)
            for (int turns = 0; turns < 4; ++turns)
                for (std::size_t s1 = 0; s1 < l.rings[1].size(); ++s1)
                    for (std::size_t s2 = 0; s2 < l.rings[2].size(); ++s2) {
                        what.push_back(std::string(l.name) + ", openings " + std::to_string(s1) + " " +
                                       std::to_string(s2) + ", turns " + std::to_string(turns));
                        reading.emplace_back(l.polygons, l.holes);
                        std::vector<Ring> stored, measured, written;
                        std::vector<mapcontrol::Point3> list;
                        std::vector<double> mx, my;
                        for (std::size_t k = 0; k < l.rings.size(); ++k) {
                            Ring ring = l.rings[k];
                            if (k > 0) {
                                std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(k == 1 ? s1 : s2),
                                            ring.end());
                                // The two bits of turns reverse the two inner rings separately: 1
                                // turns the first, 2 the second, 3 both. It works because k is 1
                                // or 2 here. Turning comes before the closing point is added, so
                                // the ring still ends where it starts.
                                if (turns & static_cast<int>(k)) std::reverse(ring.begin(), ring.end());
                            }
                            ring.push_back(ring.front());
                            std::vector<mapcontrol::Point3> pts;
                            Ring& w = written.emplace_back();
                            for (auto [u, v] : ring) {
                                const double x = pr.x0 + u * pr.sx, y = pr.y0 + v * pr.sy;
                                pts.push_back({x, y, 0});
                                mx.push_back(x), my.push_back(y);
                                // The same point in the units of the file: degrees for a
                                // latitude/longitude project, the stored value for a plane one. A
                                // stored x of 3176000 is 3176000 / 80000 + 100 = 139.7.
                                w.emplace_back(pr.coordType == 0 ? x / 80000 + 100 : x, pr.coordType == 0 ? y / 120000 : y);
                            }
                            rings::AppendRing(list, std::span<const mapcontrol::Point3>(pts));
                        }
                        // Where the measure reads them: the feature in the zone nearest its first point.
                        if (pr.coordType == 0) modMeasure::ConvertToNearestPlaneZone(mx, my);
                        // The points were converted as one run, so that the whole feature lands in
                        // one zone. They are cut back into rings here by the sizes in written,
                        // which has the same number of points for each ring; at moves on by one
                        // ring as k does.
                        for (std::size_t k = 0, at = 0; k < written.size(); at += written[k++].size()) {
                            Ring& m = measured.emplace_back();
                            for (std::size_t i = at; i < at + written[k].size(); ++i) m.emplace_back(mx[i], my[i]);
                        }
                        std::vector<double> x, y;
                        for (const auto& pt : list) x.push_back(pt.x), y.push_back(pt.y);
                        const auto id = static_cast<std::int32_t>(what.size());
                        addFeature(code, 0, id, 3, x, y);
                        measures.push_back(modMeasure::GetFeatureArea(map, code, 0, id));
                        // One line for each feature with two areas: the first in the coordinates
                        // the measure uses, the second in those of the file. In the plane project
                        // they are the same.
                        script += "print(repr(evenOdd(" + pyRings(measured) + ")), repr(evenOdd(" + pyRings(written) + ")))\n";
                    }
        const std::string shp = path(code + ".shp");
        ASSERT_TRUE(modExport::ExportLayerShapefile(map, G::ProjDb.get(), layerEntry, shp, false));
        const auto rows = ogrRows(shp);
        if (!rows) GTEST_SKIP() << "gdal-bin is not installed";
        ASSERT_EQ(rows->size(), what.size() + 1);
        script += "from shapely import wkt\n";
        // These lines come after all the ring areas, so the answer has two halves: line k for the
        // rings and line what.size() + k for the file. A single polygon has no geoms, so it is
        // wrapped in a list to be counted like a multipolygon.
        for (std::size_t k = 0; k < what.size(); ++k)
            script += "g = wkt.loads('" + (*rows)[k + 1][0] + "')\nps = getattr(g, 'geoms', [g])\n"
                      "print(len(ps), sum(len(p.interiors) for p in ps), repr(g.area))\n";
        const auto read = runShapely(script);
        if (!read) GTEST_SKIP() << "python3-shapely is not installed";
        ASSERT_EQ(read->size(), 2 * what.size());
        for (std::size_t k = 0; k < what.size(); ++k) {
            SCOPED_TRACE(what[k] + "\n" + (*rows)[k + 1][0]);
            double measuredArea = 0, writtenArea = 0, fileArea = 0;
            int parts = 0, holes = 0;
            std::istringstream((*read)[k]) >> measuredArea >> writtenArea;
            std::istringstream((*read)[what.size() + k]) >> parts >> holes >> fileArea;
            // The tolerance is relative, since one project's areas are in square metres and the
            // other's file areas in square degrees, many orders of magnitude smaller.
            EXPECT_NEAR(measures[k], measuredArea, 1e-9 * measuredArea);
            EXPECT_EQ(std::make_pair(parts, holes), reading[k]);
            EXPECT_NEAR(fileArea, writtenArea, 1e-9 * writtenArea);
        }
    }
}

// Rings that touch to within rounding, share stretches of edges or cross, turned and far
// from the origin, each ring opened at every vertex: the measure gives, and GDAL reads from
// the file, the area of shapely's even-odd reading of the rings. The file holds the outer
// rings and holes of rings that only touch; where rings cross, a valid polygon with the
// polygons and holes of that reading (slivers of rounding left out). The figures that cross
// themselves are told as the analysis tools tell them.
TEST_F(ShapeExport, TouchingAndCrossingRingsGoOutAsTheirEvenOddRegion) {
    G::ProjCoordType = 9;
    LayerEntry& polygons = layer("0007", 3, "区画", false);
    const Placing placings[] = {kPlacings[1], kPlacings[3], kPlacings[4]};
    std::vector<std::string> what;
    std::vector<double> measures, slack;
    std::vector<std::pair<int, int>> nesting;  // outer rings and holes; (-1, -1) where rings cross
    // make_valid splits a ring that crosses itself before the rings are folded together. Polygons
    // and holes up to a millionth of the total are left out of the counts only; the printed area
    // is that of the whole region.
    std::string script =
        "def region(rings):\n"
        "    return reduce(lambda a, b: a.symmetric_difference(b), [make_valid(Polygon(r)) for r in rings])\n"
        "def reading(g, total):\n"
        "    ps = [p for p in getattr(g, 'geoms', [g]) if p.geom_type == 'Polygon' and p.area > 1e-6 * total]\n"
        "    holes = sum(1 for p in ps for h in p.interiors if Polygon(h).area > 1e-6 * total)\n"
        "    return '%d %d %r' % (len(ps), holes, g.area)\n";
    int crossingItself = 0, firstCrossing = 0;
    for (const RingForm& f : TouchingAndCrossingForms()) {
        // The ring with the most vertices sets the number of openings, and the shorter ones wrap
        // round. With rings of four and three vertices there are four openings, and in the last
        // the three-cornered ring starts at its first vertex again.
        std::size_t most = 0;
        for (const auto& r : f.rings) most = std::max(most, r.size());
        for (const Placing& p : placings) {
            const Rings rings = Placed(f.rings, p);
            for (std::size_t open = 0; open < most; ++open) {
                what.push_back(std::string(f.name) + ", turned " + std::to_string(p.angle) + " at " +
                               std::to_string(p.x0) + ", opened at " + std::to_string(open));
                std::vector<double> x, y;
                std::string py = "[";
                for (auto r : rings) {
                    std::rotate(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(open % r.size()), r.end());
                    r.push_back(r.front());
                    std::vector<double> rx, ry;
                    for (auto [px, qy] : r) rx.push_back(px), ry.push_back(qy);
                    x.insert(x.end(), rx.begin(), rx.end());
                    y.insert(y.end(), ry.begin(), ry.end());
                    py += pyPoints(rx, ry) + ",";
                }
                const auto id = static_cast<std::int32_t>(what.size());
                addFeature("0007", 0, id, 3, x, y);
                // The counter is tested before it goes up, so only the first figure that crosses
                // itself sets the id, while each further one is still counted for the message.
                if (f.crossesItself && crossingItself++ == 0) firstCrossing = id;
                measures.push_back(modMeasure::GetFeatureArea(map, "0007", 0, id));
                const auto holes = static_cast<int>(std::count(f.holes.begin(), f.holes.end(), true));
                // A form that lists no holes is one whose rings cross: its counts are not fixed in
                // advance but taken from shapely's reading. Otherwise the list has one entry for
                // each ring expected, and those not marked as holes are outer rings.
                nesting.push_back(f.holes.empty() ? std::pair{-1, -1}
                                                  : std::pair{static_cast<int>(f.holes.size()) - holes, holes});
                // The first part is relative to the area. The second grows with the distance from
                // the origin, where doubles are coarser: at |x0| + |y0| = 100000 it allows 1e-8.
                slack.push_back(1e-9 * f.area + 1e-15 * (std::fabs(p.x0) + std::fabs(p.y0)) * 100);
                script += "print(reading(region(" + py + "]), " + std::to_string(f.area) + "))\n";
            }
        }
    }
    const std::string shp = path("forms.shp");
    std::string note;
    ASSERT_TRUE(modExport::ExportLayerShapefile(map, G::ProjDb.get(), polygons, shp, false, {}, &note));
    // The export still succeeds and reports through the note. Its count is of features, so one
    // form adds an entry for every placing and opening, and the first is named by layer, group and
    // id.
    EXPECT_EQ(note, "自己交差する図形が " + std::to_string(crossingItself) +
                        " 個あり、偶奇規則で読みました（最初の図形: レイヤ「区画」 グループ 0 ID " +
                        std::to_string(firstCrossing) + "）。");
    const auto rows = ogrRows(shp);
    if (!rows) GTEST_SKIP() << "gdal-bin is not installed";
    ASSERT_EQ(rows->size(), what.size() + 1);
    script += "from shapely import wkt\n";
    // The file's shapes are read by the same function as the source rings, so the limit for
    // slivers is the same on both sides. Here the total is the shape's own area.
    for (std::size_t k = 0; k < what.size(); ++k)
        script += "g = wkt.loads('" + (*rows)[k + 1][0] + "')\nprint(reading(g, g.area), int(g.is_valid))\n";
    const auto read = runShapely(script);
    if (!read) GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(read->size(), 2 * what.size());
    for (std::size_t k = 0; k < what.size(); ++k) {
        SCOPED_TRACE(what[k] + "\n" + (*rows)[k + 1][0]);
        int parts = 0, holes = 0, fileParts = 0, fileHoles = 0, valid = 0;
        double area = 0, fileArea = 0;
        std::istringstream((*read)[k]) >> parts >> holes >> area;
        std::istringstream((*read)[what.size() + k]) >> fileParts >> fileHoles >> fileArea >> valid;
        EXPECT_NEAR(measures[k], area, slack[k]);
        const bool crossing = nesting[k].first < 0;
        // The even-odd region's new vertices, where rings cross, lie on the store's 1e-6 grid.
        EXPECT_NEAR(fileArea, area, slack[k] + (crossing ? 4e-6 * std::sqrt(area) : 0));
        // Where rings cross, the file must match what shapely makes of the source rings; where
        // they only touch, it must match the counts given with the form, whatever shapely makes of
        // contacts within rounding.
        const auto want = crossing ? std::pair{parts, holes} : nesting[k];
        EXPECT_EQ(std::make_pair(fileParts, fileHoles), want);
        if (crossing) {
            EXPECT_TRUE(valid);
        }
    }
}

TEST_F(ShapeExport, LatitudeLongitudeProjectsWriteDegrees) {
    G::ProjCoordType = 0;
    layer("0003", 1, "基準点");
    // 35 x 80000 counted from 100 E is 135 degrees, and 35 x 120000 is 35 degrees north. Both come
    // out exact, so the text can be compared without a tolerance.
    addFeature("0003", 0, 1, 1, {35 * 80000.0}, {35 * 120000.0});
    const std::string shp = path("deg.shp");
    ASSERT_TRUE(modExport::ExportLayerShapefile(map, G::ProjDb.get(), G::Layers[2], shp, false));
    const auto rows = ogrRows(shp);
    if (!rows) GTEST_SKIP() << "gdal-bin is not installed";
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(wktPoints((*rows)[1][0]), (std::vector<std::pair<double, double>>{{135, 35}}));
    const auto info = runTool("ogrinfo", {"-al", "-ro", QString::fromStdString(shp)});
    ASSERT_TRUE(info);
    EXPECT_NE(info->find("Geometry: Point"), std::string::npos) << *info;
    EXPECT_NE(info->find("POINT (135 35)"), std::string::npos) << *info;
}

TEST_F(ShapeExport, OtherKindsWriteNothing) {
    layer("0004", 5, "注記");
    // A layer kind with no shape type is answered with false, not with an exception, and before
    // any file is created.
    EXPECT_FALSE(modExport::ExportLayerShapefile(map, G::ProjDb.get(), G::Layers[2], path("t.shp"), false));
    EXPECT_FALSE(fs::exists(path("t.shp")));
}

TEST_F(ShapeExport, AgreesWithTheCoordinateCsvOfAPlaneProject) {
    // Negative values, a zero and decimals, so that the two exports are compared on digits and
    // signs and not only on the small whole numbers of the other features.
    addFeature("0001", 0, 9, 2, {-12345.678, 0, 98765.4321}, {45678.125, 0, -0.5});
    const std::string shp = path("cmp.shp"), csvPath = path("cmp.csv");
    ASSERT_TRUE(modExport::ExportLayerShapefile(map, G::ProjDb.get(), G::Layers[1], shp, false));
    modExport::WriteCoordinateCsv(map, csvPath, G::Layers[1], false);
    const auto rows = ogrRows(shp);
    if (!rows) GTEST_SKIP() << "gdal-bin is not installed";
    const std::string text = *text::cp932ToUtf8(readBytes(csvPath));
    const auto lines = csv::Lines(text);
    ASSERT_EQ(lines.size(), rows->size());  // header line each, then one line a feature
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto fields = csv::SplitLine(lines[i]);
        const auto pts = wktPoints((*rows)[i][0]);
        // A CSV line has three fields before the coordinates and then x and y in turn. A line of
        // three points has 9 fields, and its second vertex is in fields 5 and 6.
        ASSERT_EQ(pts.size() * 2 + 3, fields.size()) << lines[i];
        for (std::size_t k = 0; k < pts.size(); ++k) {
            EXPECT_DOUBLE_EQ(pts[k].first, std::stod(fields[3 + 2 * k])) << lines[i];
            EXPECT_DOUBLE_EQ(pts[k].second, std::stod(fields[4 + 2 * k])) << lines[i];
        }
    }
}

// ---- the dialog ----

TEST_F(ShapeExport, OnlyAllDataWithoutASelection) {
    // Form_Load reads the selection anew each time. With nothing selected the first choice is
    // disabled and all data is checked; once a feature is selected, the same dialog offers that
    // choice and checks it.
    frmSaveShape dialog(host);
    dialog.Form_Load();
    EXPECT_FALSE(dialog.xOption[0]->isEnabled());
    EXPECT_TRUE(dialog.xOption[1]->isChecked());
    select("0001", 0, 5);
    dialog.Form_Load();
    EXPECT_TRUE(dialog.xOption[0]->isEnabled());
    EXPECT_TRUE(dialog.xOption[0]->isChecked());
}

TEST_F(ShapeExport, EachChosenLayerAsksForItsFileAndExportsItself) {
    // Two layers of one name, and a text layer that is not offered.
    layer("0002", 1, "道路.幹線");
    addFeature("0002", 0, 1, 1, {7}, {8});
    layer("0003", 5, "注記");
    frmSaveShape dialog(host);
    dialog.Form_Load();
    // The text layer is left out, so the list's rows are not the layers' numbers and each item has
    // to lead to its own layer.
    ASSERT_EQ(dialog.xList->count(), 2);
    dialog.xList->item(0)->setSelected(true);
    dialog.xList->item(1)->setSelected(true);
    // The answers are used up in the order in which the dialog asks, one for each chosen layer.
    // The first path has no extension and the second has it in capitals; both files must end in
    // ".shp".
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(path("線"))));
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(path("点.SHP"))));
    dialog.xOK_Click();
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[0].file.fileName.toStdString(), "幹線.shp");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"出力が完了しました。", "出力が完了しました。"}));
    for (const char* f : {"線.shp", "線.shx", "線.dbf", "線.cpg", "点.shp", "点.shx", "点.dbf"})
        EXPECT_TRUE(fs::exists(path(f))) << f;
    // Each file holds its own layer, not the first of that name.
    const auto points = ogrRows(path("点.shp"));
    if (!points) GTEST_SKIP() << "gdal-bin is not installed";
    // The header and the one point. Had the layer been looked up by its name, this file would hold
    // the three lines of 0001.
    ASSERT_EQ(points->size(), 2u);
    EXPECT_TRUE((*points)[1][0].starts_with("POINT")) << (*points)[1][0];
}

TEST_F(ShapeExport, ACancelledLayerIsSkippedAndTheNextGoesOn) {
    layer("0002", 1, "点");
    addFeature("0002", 0, 1, 1, {7}, {8});
    frmSaveShape dialog(host);
    dialog.Form_Load();
    dialog.xList->item(0)->setSelected(true);
    dialog.xList->item(1)->setSelected(true);
    // Cancelling gives up that layer only. The single completion message belongs to the second
    // one, so the cancelled layer shows neither a completion nor an error.
    dialogs.answer(ui::DialogAnswer::cancel());
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(path("p.shp"))));
    dialog.xOK_Click();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"出力が完了しました。"}));
    EXPECT_TRUE(fs::exists(path("p.shp")));
}

TEST_F(ShapeExport, AFailedLayerShowsTheErrorAndNoCompletion) {
    frmSaveShape dialog(host);
    dialog.Form_Load();
    dialog.xList->item(0)->setSelected(true);
    // The folder does not exist, so creating the file fails and the dialog has to turn the error
    // into a message. One box in all, with the error title, means that no completion message
    // followed it.
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(path("no/such/dir/x.shp"))));
    dialog.xOK_Click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
}

}  // namespace
}  // namespace dorn::testing
