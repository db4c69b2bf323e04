// The outside SIMA and DXF readers: the parsers on hand-written and tool-written files,
// and the libraries created by ProgID as the import creates them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>

#include "app/import/outside/converters.h"
#include "app/import/outside/dxf_file.h"
#include "app/import/outside/sima_file.h"
#include "common/com/client.h"
#include "common/text/cp932.h"
#include "tests/app/import/outside/ogr_texts.h"
#include "tests/support/com_registry.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;
using dorn::readers::ReaderModel;
using dorn::readers::ReaderPoint;
namespace outside = dorn::import::outside;

namespace {

std::string cp932(const std::string& utf8) { return dorn::text::utf8ToCp932(utf8).value(); }
std::string utf8(const std::string& cp) { return dorn::text::cp932ToUtf8(cp).value(); }

// ---------------------------------------------------------------- SIMA

struct SimaCase {
    const char* name;
    const char* text;       // UTF-8; written as CP932
    bool ok;
    std::size_t points;     // records of the coordinate layer
    // The closing vertex is counted: a lot of the corners K1, K2 and K3 is served as 4 points, the
    // last equal to the first. An empty list means that no lot is served.
    std::vector<std::size_t> rings;  // vertex counts of the lots served
    const char* unread = "";         // what the user is told was not read
};

// Each case is parsed into a new model; a refused file must only give a reason, an accepted one is
// checked for its message, its points and its lots. Layer 0 holds the coordinates and layer 1,
// when there is one, the lots.
TEST(SimaFile, RecordsBecomePointsAndClosedLots) {
    // In the case with missing ends, the second A00 finds the first still open and D00 2 finds lot
    // 1 still open, which makes 2 sections without an end; the last B01 follows D99, which makes 1
    // corner outside a lot. Both lots are still served, so the message ends with 3 points and 2
    // lots. In the case of the unknown corner, number 5 has no A01, two corners remain, and the
    // lot is dropped.
    const SimaCase cases[] = {
        {"header, points and a lot", "G00,03,現場A,\r\nA01,1,K1,0,0,1.5,\r\nA01,2,K2,0,10,,\r\nA01,3,K3,10,10,2,\r\n"
                                     "D00,1,1-1,\r\nB01,1,K1,\r\nB01,2,K2,\r\nB01,3,K3,\r\nD99,\r\n",
         true, 3, {4}},
        {"lower-case codes and LF ends", "g00,03,x\na01,1,K1,0,0,0\na01,2,K2,0,1,0\na01,3,K3,1,1,0\nd00,1,a\nb01,1,\nb01,2,\nb01,3,\nd99\n",
         true, 3, {4}},
        {"a closed lot is not closed twice", "A01,1,,0,0,\nA01,2,,0,1,\nA01,3,,1,1,\nD00,1,a\nB01,1,\nB01,2,\nB01,3,\nB01,1,\nD99\n",
         true, 3, {4}},
        {"a corner found by its name", "A01,7,P,0,0,\nA01,8,Q,0,1,\nA01,9,R,1,1,\nD00,1,a\nB01,,P\nB01,,Q\nB01,99,R\nD99\n",
         true, 3, {4}},
        {"an unknown corner is left out, the lot too when under three", "A01,1,,0,0,\nA01,2,,0,1,\nD00,1,a\nB01,1,\nB01,2,\nB01,5,\nD99\n",
         true, 2, {},
         "読めなかったのは 角が 3 点に満たない画地 1 件 です。読み込めたのは 座標 2 点、画地 0 件です。"},
        {"a coordinate without numbers is skipped", "G00,01,s,\nA01,1,K1,abc,0,\nA01,2,K2,1,2,\n", true, 1, {},
         "読めなかったのは 座標が数値でない座標レコード 1 件 です。読み込めたのは 座標 1 点、画地 0 件です。"},
        {"a lot without its end before the next, a corner outside any lot",
         "A00\nA01,1,,0,0,\nA01,2,,0,1,\nA00\nA01,3,,1,1,\nA99\nD00,1,a\nB01,1,\nB01,2,\nB01,3,\n"
         "D00,2,b\nB01,1,\nB01,2,\nB01,3,\nD99\nB01,1,\n",
         true, 3, {4, 4},
         "読めなかったのは 終わりのレコードがない区間 2 件、画地の外の角レコード 1 件 です。読み込めたのは 座標 3 点、"
         "画地 2 件です。"},
        {"header only", "G00,03,現場,\r\n", true, 0, {}},
        {"not a SIMA file", "hello\nworld\n", false, 0, {}},
        {"empty file", "", false, 0, {}},
    };
    for (const SimaCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderModel m;
        std::string error;
        ASSERT_EQ(outside::readSima(cp932(c.text), m, &error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(utf8(m.unread), c.unread);
        ASSERT_GE(m.layers.size(), 1u);
        EXPECT_EQ(m.layers[0].type, 1);
        EXPECT_EQ(m.layers[0].data.size(), c.points);
        const std::size_t lots = m.layers.size() > 1 ? m.layers[1].data.size() : 0;
        ASSERT_EQ(lots, c.rings.size());
        for (std::size_t i = 0; i < lots; ++i) {
            const auto& pts = m.layers[1].data[i].points;
            EXPECT_EQ(pts.size(), c.rings[i]);
            EXPECT_EQ(pts.front().x, pts.back().x);
            EXPECT_EQ(pts.front().y, pts.back().y);
        }
    }
}

TEST(OutsideReaders, ASimaFileThatStopsShortSaysWhatWasRead) {
    // The cuts are taken from this one text at the start of a record, so no multi-byte character
    // is split before cp932 converts it. find returns the first match, and the record starts used
    // below occur once each.
    const std::string whole = "G00,03,現場,\r\nA00,\r\nA01,1,K1,0,0,\r\nA01,2,K2,0,1,\r\nA01,3,K3,1,1,\r\nA99,\r\n"
                              "D00,1,1-1,\r\nB01,1,K1,\r\nB01,2,K2,\r\nB01,3,K3,\r\nD99,\r\n";
    // The expected shortfall tells what was read up to the cut. Cut before A01,3 it names 2 points
    // and no lot; cut before B01,3 it names 3 points and already counts the lot that was open. A
    // file with neither A00 nor A99 is complete as it is, and its shortfall is empty.
    const struct {
        const char* what;
        std::string text;
        const char* shortfall;
    } cases[] = {
        {"whole", whole, ""},
        {"without end records at all", "A01,1,K1,0,0,\nA01,2,K2,0,1,\n", ""},
        {"cut in the coordinates", whole.substr(0, whole.find("A01,3")), "座標 2 点、画地 0 件"},
        {"cut in a lot", whole.substr(0, whole.find("B01,3")), "座標 3 点、画地 1 件"},
        {"cut before the lot's end", whole.substr(0, whole.find("D99")), "座標 3 点、画地 1 件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderModel m;
        std::string error;
        ASSERT_TRUE(outside::readSima(cp932(c.text), m, &error)) << error;
        EXPECT_EQ(m.shortfall, cp932(c.shortfall));
    }
}

TEST(SimaFile, FieldsKeepNorthingFirstAndTheirText) {
    ReaderModel m;
    // The reader is called without a place for the error here, so a null pointer has to be
    // accepted. The blanks around 12 and 8901.234 are part of the test.
    ASSERT_TRUE(outside::readSima(cp932("G00,03,テスト現場,\r\nA01, 12 ,境界１,-1234.567, 8901.234 ,5.5,\r\n"), m, nullptr));
    EXPECT_EQ(utf8(m.header), "G00,03,テスト現場,");
    const auto& d = m.layers[0].data.at(0);
    EXPECT_DOUBLE_EQ(d.points[0].x, -1234.567);  // X, the northing
    EXPECT_DOUBLE_EQ(d.points[0].y, 8901.234);
    EXPECT_DOUBLE_EQ(d.points[0].z, 5.5);
    // The attributes are the point number, the name and the height. The number loses its blanks, "
    // 12 " to "12", while the name keeps its full-width digit; the height is served both as text
    // and as z.
    ASSERT_EQ(d.attributes.size(), 3u);
    EXPECT_EQ(d.attributes[0], "12");
    EXPECT_EQ(utf8(d.attributes[1]), "境界１");
    EXPECT_EQ(d.attributes[2], "5.5");
    EXPECT_EQ(utf8(m.layers[0].attributeNames[0]), "点番号");
}

// ---------------------------------------------------------------- DXF

double distance(const ReaderPoint& p, double x, double y) { return std::hypot(p.x - x, p.y - y); }

// A DXF file alternates a group code and its value, one to a line, so the list needs an even count
// of strings unless a case breaks the pairing on purpose. Lines end in CRLF here; dxfText below
// writes LF, and the tests read both.
std::string pairs(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s.append(l).append("\r\n");
    return s;
}

// A file is read for what it holds: an empty or nameless section, a section without its
// heading; a file that stops short gives what it holds and says how much that is. What
// holds nothing readable is refused with its reason.
TEST(DxfFile, ReadsWhatAFileHoldsAndRefusesWhatItCannotRead) {
    // point is a single POINT at (1, 2) on layer A, so every accepted case below must end in one
    // layer with one figure at that place, however the sections around it are written.
    const std::string point = pairs({"0", "POINT", "8", "A", "10", "1", "20", "2"});
    const std::string head = pairs({"0", "SECTION", "2", "HEADER", "0", "ENDSEC"});
    const std::string good = pairs({"0", "SECTION", "2", "ENTITIES"}) + point + pairs({"0", "ENDSEC", "0", "EOF"});
    const std::string cut = "図形 1 個と文字 0 個";
    // The cut cases differ in where good stops: after ENDSEC, after the point, or after the group
    // code 0 whose value would have been EOF. Each still gives the point and the shortfall of one
    // figure and no texts. A last code without a value is accepted there because a figure was
    // read; the same gap after a bare SECTION leaves nothing, and the file is refused.
    struct {
        const char* name;
        std::string content;
        bool ok;
        std::string shortfall;  // UTF-8
    } cases[] = {
        {"whole", good, true, ""},
        {"an empty section before the end", good.substr(0, good.find("0\r\nEOF")) + pairs({"0", "SECTION", "0", "EOF"}), true, ""},
        {"a section without its name", pairs({"0", "SECTION"}) + point + pairs({"0", "ENDSEC", "0", "EOF"}), true, ""},
        {"the last section without its heading", head + point + pairs({"0", "ENDSEC", "0", "EOF"}), true, ""},
        {"blocks without their heading",
         pairs({"0", "BLOCK", "2", "B", "10", "0", "20", "0"}) + point +
             pairs({"0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "2", "B", "0", "ENDSEC", "0", "EOF"}),
         true, ""},
        {"cut before EOF", good.substr(0, good.find("0\r\nEOF")), true, cut},
        {"cut inside the entities", good.substr(0, good.find("0\r\nENDSEC")), true, cut},
        {"cut after a group code", good.substr(0, good.find("EOF")), true, cut},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "xyz", false, ""},
        {"a heading and nothing more", pairs({"0", "SECTION"}), false, ""},
        {"a group code that is no number", pairs({"0", "SECTION", "x", "ENTITIES", "0", "EOF"}), false, ""},
        {"a code without its value", pairs({"0", "SECTION", "2"}), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderModel m;
        std::string error;
        ASSERT_EQ(outside::readDxf(c.content, m, &error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(utf8(m.shortfall), c.shortfall);
        ASSERT_EQ(m.layers.size(), 1u);
        ASSERT_EQ(m.layers[0].data.size(), 1u);
        EXPECT_EQ(distance(m.layers[0].data[0].points.at(0), 1, 2), 0);
    }
}

// A DXF layer is served as one reader layer per kind of figure, so a name alone does not identify
// it. In these tests type 1 is points, 2 lines, 3 polygons, 4 circles and 5 texts. The result
// points into m, so m has to outlive it, and it is null when no layer has both name and type.
const dorn::readers::ReaderLayer* layerNamed(const ReaderModel& m, const std::string& name, int type) {
    for (const auto& l : m.layers)
        if (utf8(l.name) == name && l.type == type) return &l;
    return nullptr;
}

// ASSERT macros need a function that returns void, so a failed read is only recorded here. The
// caller then goes on with whatever the model holds, and has to check that a layer is there before
// it uses it.
ReaderModel readFileModel(const fs::path& file) {
    ReaderModel m;
    std::string error;
    EXPECT_TRUE(outside::readDxf(dorn::test::readFile(file), m, &error)) << error;
    return m;
}

// A drawing of every figure kind, written by another DXF writer.
TEST(DxfFile, FiguresOfAnotherWriterInClosedForm) {
    dorn::test::TempDir dir;
    const fs::path file = dir / "e.dxf";
    const auto r = dorn::test::runCommand("/usr/bin/python3 '" + (dorn::test::dataDir() / "outside/make_dxf.py").string() +
                                          "' '" + file.string() + "' 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    const ReaderModel m = readFileModel(file);

    // A bulge of 1 from (10, 0) to (10, 10): a half circle about (10, 5) through (15, 5).
    const auto* road = layerNamed(m, "道路", 2);
    ASSERT_TRUE(road);
    const auto& rp = road->data.at(0).points;
    // Arcs are drawn in steps of 5 degrees: the half circle takes 180 / 5 = 36 steps. With the
    // vertex before the arc and the arc's first point that makes 2 + 36 = 38 points, rp[1] being
    // the start of the arc and rp.back() its end.
    ASSERT_EQ(rp.size(), 2u + 36u);
    EXPECT_EQ(distance(rp[1], 10, 0), 0);
    EXPECT_EQ(distance(rp.back(), 10, 10), 0);
    for (std::size_t i = 1; i < rp.size(); ++i) {
        EXPECT_NEAR(distance(rp[i], 10, 5), 5, 1e-9);
        // An x never below 10 shows that the arc bulges to the right; the radius check alone would
        // also pass for the other half.
        EXPECT_GE(rp[i].x, 10 - 1e-9);
    }
    EXPECT_NEAR(distance(rp[1 + 18], 15, 5), 0, 1e-9);

    const auto* building = layerNamed(m, "建物", 3);
    ASSERT_TRUE(building);
    EXPECT_EQ(building->data.at(0).points.size(), 5u);
    ASSERT_TRUE(layerNamed(m, "旧線", 2));
    EXPECT_EQ(layerNamed(m, "旧線", 2)->data.at(0).points.size(), 3u);
    ASSERT_TRUE(layerNamed(m, "旧面", 3));
    EXPECT_EQ(layerNamed(m, "旧面", 3)->data.at(0).points.size(), 4u);

    const auto* circle = layerNamed(m, "円", 4);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->data.at(0).centreX, 100);
    EXPECT_EQ(circle->data.at(0).centreY, 100);
    EXPECT_EQ(circle->data.at(0).radius, 5);

    const auto* arc = layerNamed(m, "弧", 2);
    ASSERT_TRUE(arc);
    const auto& ap = arc->data.at(0).points;
    ASSERT_EQ(ap.size(), 19u);
    EXPECT_NEAR(distance(ap.front(), 60, 50), 0, 1e-9);
    EXPECT_NEAR(distance(ap.back(), 50, 60), 0, 1e-9);

    const auto* texts = layerNamed(m, "文字", 5);
    ASSERT_TRUE(texts);
    ASSERT_EQ(texts->texts.size(), 2u);
    EXPECT_EQ(utf8(texts->texts[0].text), "東京都");
    EXPECT_NEAR(texts->texts[0].angle, 30, 1e-9);
    EXPECT_EQ(texts->texts[0].x, 1);
    EXPECT_EQ(texts->texts[0].y, 2);
    EXPECT_EQ(utf8(texts->texts[1].text), "一行目\n二行目");

    // OUTER at (1000, 2000) twice the size holds INNER at (10, 0) turned 90 degrees; INNER's
    // base is (1, 1). Its line on layer "0" takes the layer of the outermost insert.
    const auto* symbol = layerNamed(m, "記号", 2);
    ASSERT_TRUE(symbol);
    const auto& sp = symbol->data.at(0).points;
    ASSERT_EQ(sp.size(), 2u);
    EXPECT_NEAR(distance(sp[0], 1020, 2000), 0, 1e-9);
    EXPECT_NEAR(distance(sp[1], 1020, 2002), 0, 1e-9);
    // A point of INNER is taken less the base, turned, moved by (10, 0), doubled and moved by
    // (1000, 2000). So (2, 2) becomes (1, 1), turned (-1, 1), moved (9, 1), doubled (18, 2) and
    // lands on (1018, 2002). It keeps a layer name of its own, as only figures on layer "0" take
    // the layer of the insert.
    const auto* fixed = layerNamed(m, "固定", 1);
    ASSERT_TRUE(fixed);
    EXPECT_NEAR(distance(fixed->data.at(0).points[0], 1018, 2002), 0, 1e-9);
}

// The numbers of each WKT geometry in a CSV that ogr2ogr wrote, in order.
std::vector<std::vector<double>> wktNumbers(const std::string& csv) {
    std::vector<std::vector<double>> out;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // header
    const std::regex number(R"(-?[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?)");
    while (std::getline(lines, line)) {
        // The row has to begin with a quoted geometry: the text between the first two quotes is
        // taken without a check. All numbers are kept, z included, so the caller must know how
        // many belong to a point.
        const auto close = line.find('"', 1);
        const std::string wkt = line.substr(1, close - 1);
        std::vector<double> v;
        for (auto it = std::sregex_iterator(wkt.begin(), wkt.end(), number); it != std::sregex_iterator(); ++it)
            v.push_back(std::stod(it->str()));
        out.push_back(std::move(v));
    }
    return out;
}

// Figures drawn in a tilted plane: their object coordinates go through the plane's
// arbitrary-axis frame and elevation, where GDAL puts them too.
TEST(DxfFile, EntitiesOfAnArbitraryExtrusionLandWhereOgrPutsThem) {
    dorn::test::TempDir dir;
    // Both figures share this normal of about unit length, which leans mostly in y. Their points
    // are given in the plane's own frame, the polyline with the elevation 5 under code 38 and the
    // arc with z 3 under code 30, so a reader that took them as plan coordinates would miss GDAL's
    // by far more than the tolerance.
    const std::vector<std::string> extrusion = {"210", "0.0207", "220", "0.3240", "230", "0.9458"};
    std::vector<std::string> p = {"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "8", "0", "90", "3", "70", "0",
                                  "38", "5.0", "10", "1.0", "20", "2.0", "10", "11.5", "20", "2.25", "10", "11.0",
                                  "20", "-7.5"};
    p.insert(p.end(), extrusion.begin(), extrusion.end());
    for (const char* v : {"0", "ARC", "8", "0", "10", "10.0", "20", "20.0", "30", "3.0", "40", "5.0", "50", "30.0",
                          "51", "120.0"})
        p.push_back(v);
    p.insert(p.end(), extrusion.begin(), extrusion.end());
    for (const char* v : {"0", "ENDSEC", "0", "EOF"}) p.push_back(v);
    std::string text;
    for (const auto& v : p) text += v + "\n";
    const fs::path dxf = dir / "tilted.dxf";
    dorn::test::writeFile(dxf, text);
    // Arcs in 5-degree steps, as here; GDAL runs them from the end angle back.
    const auto r = dorn::test::runCommand("OGR_ARC_STEPSIZE=5 ogr2ogr -f CSV -lco GEOMETRY=AS_WKT /vsistdout/ '" +
                                          dxf.string() + "' 2>/dev/null");
    ASSERT_EQ(r.status, 0);
    auto expected = wktNumbers(r.out);
    ASSERT_EQ(expected.size(), 2u);
    const ReaderModel m = readFileModel(dxf);
    const auto* line = layerNamed(m, "0", 2);
    ASSERT_TRUE(line);
    ASSERT_EQ(line->data.size(), 2u);
    for (std::size_t f = 0; f < 2; ++f) {
        SCOPED_TRACE(f == 0 ? "polyline" : "arc");
        std::vector<ReaderPoint> points = line->data[f].points;
        if (f == 1) std::reverse(points.begin(), points.end());
        ASSERT_EQ(points.size() * 3, expected[f].size());  // GDAL keeps z
        for (std::size_t k = 0; k < points.size(); ++k) {
            EXPECT_NEAR(points[k].x, expected[f][3 * k], 1e-6);
            EXPECT_NEAR(points[k].y, expected[f][3 * k + 1], 1e-6);
        }
    }
}

// What ogr2ogr reads of a DXF file: the numbers of each geometry, in order, z dropped
// where the geometry has one.
std::vector<std::vector<double>> ogrPlanNumbers(const fs::path& dxf, const std::string& options = "") {
    // options goes in front of the command, so it takes settings for the environment, such as
    // OGR_ARC_STEPSIZE=5, and not switches of ogr2ogr.
    const auto r = dorn::test::runCommand(options + " ogr2ogr -f CSV -lco GEOMETRY=AS_WKT /vsistdout/ '" + dxf.string() +
                                          "' 2>/dev/null");
    EXPECT_EQ(r.status, 0);
    std::vector<std::vector<double>> out;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    const std::regex number(R"(-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?)");
    while (std::getline(lines, line)) {
        if (line.size() < 2 || line[0] != '"') continue;
        const std::string wkt = line.substr(1, line.find('"', 1) - 1);
        const std::size_t open = wkt.find('(');
        // The tag stands between the geometry's name and its first bracket: "LINESTRING Z (1 2 3,4
        // 5 6)" has stride 3 and gives 1 2 4 5; without the tag the stride is 2.
        const std::size_t stride = wkt.substr(0, open).find(" Z") != std::string::npos ? 3 : 2;
        std::vector<double> all, v;
        for (auto it = std::sregex_iterator(wkt.begin(), wkt.end(), number); it != std::sregex_iterator(); ++it)
            all.push_back(std::stod(it->str()));
        for (std::size_t k = 0; k + 1 < all.size(); k += stride) v.insert(v.end(), {all[k], all[k + 1]});
        out.push_back(std::move(v));
    }
    return out;
}

// Each figure becomes one flat list x, y, x, y, the form in which the GDAL helpers give theirs.
// Figures come layer by layer, so the order equals the file's only while the figures of this type
// lie on one layer or the layers follow one another in the file.
std::vector<std::vector<double>> ourNumbers(const ReaderModel& m, int type) {
    std::vector<std::vector<double>> out;
    for (const auto& l : m.layers)
        if (l.type == type)
            for (const auto& d : l.data) {
                std::vector<double> v;
                for (const auto& p : d.points) v.insert(v.end(), {p.x, p.y});
                out.push_back(std::move(v));
            }
    return out;
}

// Counts are asserted before values, as a missing figure or point would shift all that follows and
// the indexes would run past the shorter list. An assertion that fails here leaves only this
// helper; the calling test runs on.
void expectNear(const std::vector<std::vector<double>>& ours, const std::vector<std::vector<double>>& ogr, double tolerance) {
    ASSERT_EQ(ours.size(), ogr.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE("figure " + std::to_string(i));
        ASSERT_EQ(ours[i].size(), ogr[i].size());
        for (std::size_t k = 0; k < ours[i].size(); ++k) EXPECT_NEAR(ours[i][k], ogr[i][k], tolerance) << k;
    }
}

std::string dxfText(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Faces and solids are closed polygons in plan, a solid's last two corners crosswise and a
// repeated last corner making a triangle; kinds that are not read are counted.
TEST(DxfFile, FacesAndSolidsArePolygonsAndOtherKindsAreCounted) {
    dorn::test::TempDir dir;
    const fs::path dxf = dir / "faces.dxf";
    // A SOLID stores its third and fourth corners crosswise: the first one has (0, 0), (10, 0),
    // (0, 10), (10, 10) and its outline goes (0, 0), (10, 0), (10, 10), (0, 10). A 3DFACE stores
    // them in turn. The second of each kind repeats its third corner as the fourth and is a
    // triangle. Codes 30 to 33 give the faces heights, which the plan leaves out.
    dorn::test::writeFile(dxf, dxfText({
        "0", "SECTION", "2", "ENTITIES",
        "0", "3DFACE", "8", "F", "10", "0", "20", "0", "30", "0", "11", "10", "21", "0", "31", "0",
        "12", "10", "22", "10", "32", "5", "13", "0", "23", "10", "33", "0",
        "0", "3DFACE", "8", "F", "10", "0", "20", "0", "30", "0", "11", "10", "21", "0", "31", "0",
        "12", "10", "22", "10", "32", "5", "13", "10", "23", "10", "33", "5",
        "0", "SOLID", "8", "S", "10", "0", "20", "0", "11", "10", "21", "0", "12", "0", "22", "10", "13", "10", "23", "10",
        "0", "SOLID", "8", "S", "10", "0", "20", "0", "11", "10", "21", "0", "12", "5", "22", "10", "13", "5", "23", "10",
        "0", "DIMENSION", "8", "0",
        "0", "LEADER", "8", "0",
        "0", "DIMENSION", "8", "0",
        "0", "ENDSEC", "0", "EOF"}));
    const ReaderModel m = readFileModel(dxf);
    auto ogr = ogrPlanNumbers(dxf);
    ASSERT_GE(ogr.size(), 4u);
    ogr.resize(4);  // what it makes of the dimensions and the leader is not ours to match
    expectNear(ourNumbers(m, 3), ogr, 1e-12);
    EXPECT_EQ(m.skipped, (std::vector<std::pair<std::string, std::int64_t>>{{"DIMENSION", 2}, {"LEADER", 1}}));
}

// Joins all figures into one list, so that two readings can be compared by the order of their
// coordinates when they group them into figures differently. The number of figures is lost and has
// to be checked apart.
std::vector<std::vector<double>> flat(const std::vector<std::vector<double>>& figures) {
    std::vector<double> all;
    for (const auto& f : figures) all.insert(all.end(), f.begin(), f.end());
    return {all};
}

std::vector<std::vector<double>> allNumbers(const ReaderModel& m) {
    std::vector<std::vector<double>> out;
    for (const auto& l : m.layers)
        for (const auto& d : l.data) {
            std::vector<double> v;
            for (const auto& p : d.points) v.insert(v.end(), {p.x, p.y});
            out.push_back(std::move(v));
        }
    return out;
}

// A block inserted inside itself, directly (A) or through another (B in C in B), is drawn
// once, and the end says so once per such insert.
TEST(DxfFile, ABlockInsideItselfIsDrawnOnce) {
    dorn::test::TempDir dir;
    std::vector<std::string> l = {"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS",
                                  "0", "BLOCK", "8", "0", "2", "A", "10", "0", "20", "0",
                                  "0", "POINT", "8", "0", "10", "1", "20", "1"};
    // Ten inserts of A inside A, so that the count in skipped tells each refused insert from one
    // note per block.
    for (int k = 0; k < 10; ++k) l.insert(l.end(), {"0", "INSERT", "8", "0", "2", "A", "10", std::to_string(k), "20", "0"});
    l.insert(l.end(), {"0", "ENDBLK", "0", "BLOCK", "8", "0", "2", "B", "10", "0", "20", "0",
                       "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "0",
                       "0", "INSERT", "8", "0", "2", "C", "10", "5", "20", "5", "0", "ENDBLK",
                       "0", "BLOCK", "8", "0", "2", "C", "10", "0", "20", "0", "0", "POINT", "8", "0", "10", "2", "20", "2",
                       "0", "INSERT", "8", "0", "2", "B", "10", "7", "20", "7", "0", "ENDBLK", "0", "ENDSEC",
                       "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "8", "X", "2", "A", "10", "100", "20", "0",
                       "0", "INSERT", "8", "Y", "2", "B", "10", "0", "20", "100", "0", "ENDSEC", "0", "EOF"});
    const fs::path dxf = dir / "self.dxf";
    dorn::test::writeFile(dxf, dxfText(l));
    const ReaderModel m = readFileModel(dxf);
    expectNear(flat(allNumbers(m)), flat(ogrPlanNumbers(dxf)), 1e-12);
    // A at (100, 0) gives its point at (101, 1). B at (0, 100) gives its line from (0, 100) to (1,
    // 100), and through C at (5, 5) the point at (7, 107); the insert of B within C is the one
    // refused. That makes three figures, a count of ten for A and of one for B.
    EXPECT_EQ(allNumbers(m).size(), 3u);
    EXPECT_EQ(m.skipped, (std::vector<std::pair<std::string, std::int64_t>>{{cp932("自身の中に挿入されたブロック A"), 10},
                                                                           {cp932("自身の中に挿入されたブロック B"), 1}}));
}

// A few lines can ask for more than memory holds: blocks that each insert the next ten
// times, or a long line in a large grid. Such an insert is refused whole, quickly, and said;
// a smaller insert of the same blocks is drawn.
TEST(DxfFile, InsertsCannotAskForMoreThanMemoryHolds) {
    std::vector<std::string> nested = {"0", "SECTION", "2", "BLOCKS"};
    // Each block names the next one, which the file defines later, so inserts can only be resolved
    // once all blocks are known. Every level multiplies by ten: B6 holds 10 points of B7, and B0
    // holds 10 to the 7th, ten million.
    for (int b = 0; b < 7; ++b) {
        nested.insert(nested.end(), {"0", "BLOCK", "2", "B" + std::to_string(b), "10", "0", "20", "0"});
        for (int k = 0; k < 10; ++k)
            nested.insert(nested.end(), {"0", "INSERT", "2", "B" + std::to_string(b + 1), "10", std::to_string(k)});
        nested.insert(nested.end(), {"0", "ENDBLK"});
    }
    nested.insert(nested.end(), {"0", "BLOCK", "2", "B7", "0", "POINT", "10", "1", "20", "1", "0", "ENDBLK", "0", "ENDSEC",
                                 "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "2", "B6", "0", "INSERT", "2", "B0",
                                 "0", "ENDSEC", "0", "EOF"});
    std::vector<std::string> grid = {"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "L", "0", "LWPOLYLINE", "90", "1000"};
    for (int k = 0; k < 1000; ++k) grid.insert(grid.end(), {"10", std::to_string(k), "20", "0"});
    // The first grid has 10 x 10 = 100 copies of the line, 100,000 vertices, and is drawn. The
    // second has 200 x 100 = 20,000 copies, twenty million vertices, and is refused, though it has
    // far fewer figures than the ten million points of the other case.
    grid.insert(grid.end(), {"0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
                             "0", "INSERT", "2", "L", "70", "10", "71", "10", "44", "1", "45", "1",
                             "0", "INSERT", "2", "L", "70", "200", "71", "100", "44", "1", "45", "1",
                             "0", "ENDSEC", "0", "EOF"});
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::size_t kept;  // figures
        const char* refused;
    } cases[] = {
        {"ten million points through seven blocks", nested, 10, "図形が多すぎて展開しなかったブロック B0"},
        {"a long line in a grid of twenty thousand", grid, 100, "図形が多すぎて展開しなかったブロック L"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderModel m;
        std::string error;
        ASSERT_TRUE(outside::readDxf(dxfText(c.lines), m, &error)) << error;
        ASSERT_EQ(m.layers.size(), 1u);
        EXPECT_EQ(m.layers[0].data.size(), c.kept);
        EXPECT_EQ(m.skipped, (std::vector<std::pair<std::string, std::int64_t>>{{cp932(c.refused), 1}}));
    }
}

// The figures ogr2ogr reads, by layer: the plan numbers of each, in the file's order.
std::map<std::string, std::vector<std::vector<double>>> ogrByLayer(const fs::path& dxf) {
    // The step size is set to the 5 degrees the reader uses, since the comparison goes point by
    // point and curves cut otherwise would differ in count.
    const auto r = dorn::test::runCommand("OGR_ARC_STEPSIZE=5 ogr2ogr -f CSV -lco GEOMETRY=AS_WKT /vsistdout/ '" +
                                          dxf.string() + "' 2>/dev/null");
    EXPECT_EQ(r.status, 0);
    std::map<std::string, std::vector<std::vector<double>>> out;
    std::istringstream lines(r.out);
    std::string line;
    const std::regex number(R"(-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?)");
    while (std::getline(lines, line)) {
        if (line.size() < 2 || line[0] != '"') continue;
        const std::size_t close = line.find('"', 1);
        const std::string wkt = line.substr(1, close - 1);
        // After the closing quote come a comma and the layer name: in "LINESTRING (0 0,1 1)",E,...
        // close + 2 is the E, and the length runs to the next comma. This relies on the layer
        // being the first column after the geometry.
        const std::string layer = line.substr(close + 2, line.find(',', close + 2) - close - 2);
        // This is done before the layer is entered in the map, so a layer that holds nothing but
        // points has no key at all.
        if (wkt.starts_with("POINT")) continue;  // texts
        const std::size_t stride = wkt.substr(0, wkt.find('(')).find(" Z") != std::string::npos ? 3 : 2;
        std::vector<double> all;
        for (auto it = std::sregex_iterator(wkt.begin(), wkt.end(), number); it != std::sregex_iterator(); ++it)
            all.push_back(std::stod(it->str()));
        // A surface is one figure per face here, and a block's lines one figure each.
        std::vector<std::string> parts{wkt};
        // A surface is written with three brackets before its first face and two before each later
        // one. Going on from at + 2 leaves a single bracket of the opening three, which cannot
        // match again, so each face is cut out once.
        if (wkt.starts_with("POLYHEDRALSURFACE")) {
            parts.clear();
            for (std::size_t at = wkt.find("(("); at != std::string::npos; at = wkt.find("((", at + 2))
                parts.push_back(wkt.substr(at, wkt.find("))", at) - at));
        } else if (wkt.starts_with("MULTILINESTRING")) {
            parts.clear();
            // The first bracket encloses the whole geometry, so the search starts at the second,
            // the first line's own.
            for (std::size_t at = wkt.find('(', wkt.find('(') + 1); at != std::string::npos; at = wkt.find('(', at + 1))
                parts.push_back(wkt.substr(at, wkt.find(')', at) - at));
        }
        for (const std::string& part : parts) {
            std::vector<double> v, n;
            for (auto it = std::sregex_iterator(part.begin(), part.end(), number); it != std::sregex_iterator(); ++it)
                n.push_back(std::stod(it->str()));
            // The stride was read from the whole text, as a part cut out of it no longer carries
            // the Z tag.
            for (std::size_t k = 0; k + 1 < n.size(); k += stride) v.insert(v.end(), {n[k], n[k + 1]});
            out[layer].push_back(std::move(v));
        }
    }
    return out;
}

// Ellipses, splines, a trace, a polyface mesh, an array insert and a hatch with ellipse and
// spline edges come out where GDAL puts them, and an insert's visible attribute values as
// texts where the file puts them.
TEST(DxfFile, KindsBeyondLinesAgreeWithOgr) {
    dorn::test::TempDir dir;
    const fs::path dxf = dir / "kinds.dxf";
    const auto r = dorn::test::runCommand("/usr/bin/python3 '" + (dorn::test::dataDir() / "outside/make_kinds_dxf.py").string() +
                                          "' '" + dxf.string() + "' 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    const ReaderModel m = readFileModel(dxf);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(m.skipped.empty()) << m.skipped.front().first;
    auto ogr = ogrByLayer(dxf);
    // GDAL leaves out a spline given by fit points alone; it is the line through them.
    EXPECT_EQ(ogr.count("SP"), 0u);
    ogr["SP"] = {{0, 0, 10, 10, 20, 0, 30, 10}};
    // The loop runs over GDAL's layers and gathers our figures of all types under the same name,
    // so each layer must match in number, order and shape. A layer that only the reader has is not
    // looked at.
    for (const auto& [name, figures] : ogr) {
        SCOPED_TRACE(name);
        std::vector<std::vector<double>> ours;
        for (const auto& l : m.layers)
            if (utf8(l.name) == name)
                for (const auto& d : l.data) {
                    std::vector<ReaderPoint> points = d.points;
                    if (name == "E") std::reverse(points.begin(), points.end());  // GDAL runs them from the end back
                    std::vector<double> v;
                    for (const auto& p : points) v.insert(v.end(), {p.x, p.y});
                    ours.push_back(std::move(v));
                }
        expectNear(ours, figures, 1e-9);
    }
    const auto* texts = layerNamed(m, "A", 5);
    ASSERT_TRUE(texts);
    ASSERT_EQ(texts->texts.size(), 2u);  // the hidden value is not drawn
    EXPECT_EQ(texts->texts[0].text, "value 1");
    EXPECT_EQ(texts->texts[0].x, 201);
    EXPECT_EQ(texts->texts[0].y, 203);
    EXPECT_EQ(texts->texts[1].text, "second");
    EXPECT_NEAR(texts->texts[1].angle, 45, 1e-12);
}

// Where a block's uneven scale or a tilted frame does not keep a circle a circle in plan,
// it is the ellipse it becomes, as a closed line; an arc in space lands where GDAL puts it.
TEST(DxfFile, CirclesThatAreNoLongerCirclesInPlanAreEllipses) {
    dorn::test::TempDir dir;
    const fs::path dxf = dir / "circles.dxf";
    // Block C holds a circle about (5, 0) of radius 2 and a quarter arc, and is inserted three
    // ways: S scales x by 2 and y by 0.5, T has a tilted normal, U scales both by 3 and turns by
    // 30 degrees. V is a circle of its own whose normal lies along x, so that the plan sees it
    // edge on.
    dorn::test::writeFile(dxf, dxfText({
        "0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS",
        "0", "BLOCK", "8", "0", "2", "C", "10", "0", "20", "0", "30", "0",
        "0", "CIRCLE", "8", "0", "10", "5", "20", "0", "30", "2", "40", "2",
        "0", "ARC", "8", "0", "10", "0", "20", "0", "30", "1", "40", "1", "50", "0", "51", "90", "0", "ENDBLK", "0", "ENDSEC",
        "0", "SECTION", "2", "ENTITIES",
        "0", "INSERT", "8", "S", "2", "C", "10", "100", "20", "0", "41", "2", "42", "0.5",
        "0", "INSERT", "8", "T", "2", "C", "10", "10", "20", "20", "30", "3", "210", "0.3", "220", "-0.2", "230", "0.933",
        "0", "CIRCLE", "8", "V", "10", "1", "20", "2", "30", "3", "40", "4", "210", "1", "220", "0", "230", "0",
        "0", "INSERT", "8", "U", "2", "C", "10", "0", "20", "0", "41", "3", "42", "3", "50", "30",
        "0", "ENDSEC", "0", "EOF"}));
    const ReaderModel m = readFileModel(dxf);
    auto ogr = ogrByLayer(dxf);
    ogr.erase("U");  // GDAL makes a line of every circle
    for (const auto& [name, figures] : ogr) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(layerNamed(m, name, 4));
        const auto* lines = layerNamed(m, name, 2);
        ASSERT_TRUE(lines);
        std::vector<std::vector<double>> ours;
        for (const auto& d : lines->data) {
            std::vector<double> v;
            for (auto p = d.points.rbegin(); p != d.points.rend(); ++p) v.insert(v.end(), {p->x, p->y});
            ours.push_back(std::move(v));
        }
        expectNear(ours, figures, 1e-9);
    }
    // The centre goes to 100 + 2 x 5 = 110 and the half width of 4 beyond it gives 114, where
    // GDAL's ellipse begins. This pins the reference itself to a value worked out by hand.
    EXPECT_NEAR(ogr.at("S")[0][0], 114, 1e-12);  // 2 x 2 wide, 2 x 0.5 high
    const auto* kept = layerNamed(m, "U", 4);
    // Equal scales keep a circle a circle: the radius is 3 x 2 = 6, and the centre (5, 0) goes 15
    // out at 30 degrees, to x = 15 cos 30 and y = 15 x 0.5 = 7.5.
    ASSERT_TRUE(kept);
    EXPECT_NEAR(kept->data.at(0).radius, 6, 1e-12);
    EXPECT_NEAR(kept->data.at(0).centreX, 15 * std::cos(std::numbers::pi / 6), 1e-12);
    EXPECT_NEAR(kept->data.at(0).centreY, 7.5, 1e-12);
}

// MTEXT's codes are read for what they mean: breaks, spaces, tabs and escaped characters
// kept, formatting dropped; a CP932 character whose second byte is "\\" stays whole.
TEST(DxfFile, MTextCodesAreInterpreted) {
    // The raw strings are C++ literals, so a doubled backslash is one in the file. \P, \X and \N
    // each give a line break; a group's braces go and the text they enclose stays; a stack such as
    // \S3#4; is written 3/4, and the caret between two tolerances disappears. In CP932 the second
    // byte of 表, 能 and ソ is 5C, the backslash, so the codes must be read by characters and not by
    // bytes.
    const struct {
        const char* raw;   // UTF-8, written as CP932
        const char* text;  // UTF-8
    } cases[] = {
        {"test^Itext ab\\/c\\~d", "test text ab/c d"},
        {"一行目\\P二行目\\Xdim\\Ncolumn", "一行目\n二行目\ndim\ncolumn"},
        {"{\\fArial|b1|i0;bold} \\H2.5x;big \\C1;red \\W0.8;\\Q15;\\T1.1;\\A1;\\pxi-3;x", "bold big red x"},
        {"\\\\x \\{y\\} {z}", "\\x {y} z"},
        {"\\Lunder\\l \\Oover\\o \\Kstrike\\k", "under over strike"},
        {"\\S1/2; \\S3#4; \\S+0.1^ -0.2; a^ b", "1/2 3/4 +0.1-0.2 a^b"},
        {"表示\\P能力{ソ}", "表示\n能力ソ"},
        {"\\U+4E00\\P%%d", "一\n°"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        ReaderModel m;
        std::string error;
        ASSERT_TRUE(outside::readDxf(cp932(dxfText({"0", "SECTION", "2", "ENTITIES", "0", "MTEXT", "8", "T", "10", "1", "20",
                                                    "2", "1", c.raw, "0", "ENDSEC", "0", "EOF"})),
                                     m, &error))
            << error;
        const auto* texts = layerNamed(m, "T", 5);
        ASSERT_TRUE(texts);
        ASSERT_EQ(texts->texts.size(), 1u);
        EXPECT_EQ(utf8(texts->texts[0].text), c.text);
    }
}

// Angles and parameters far beyond one turn are read by their remainder, quickly.
TEST(DxfFile, AnglesBeyondOneTurnAreReadByTheirRemainder) {
    // Ten turns are 3600 degrees, so 3630 to 3720 is the arc from 30 to 120: 90 / 5 = 18 steps, 19
    // points. At 1e300 taking off 360 again and again would never end, because the double does not
    // change; the remainder has to be computed directly.
    const struct {
        const char* name;
        std::vector<std::string> entity;
        std::size_t points;  // 0: any, at most one turn's worth
    } cases[] = {
        {"an arc ten turns on", {"0", "ARC", "8", "A", "10", "0", "20", "0", "40", "1", "50", "3630", "51", "3720"}, 19},
        {"an arc at a huge angle", {"0", "ARC", "8", "A", "10", "0", "20", "0", "40", "1", "50", "1e300", "51", "0"}, 0},
        {"an ellipse of huge parameters",
         {"0", "ELLIPSE", "8", "A", "10", "0", "20", "0", "11", "2", "21", "0", "40", "0.5", "41", "-1e300", "42", "1e300"}, 0},
        {"a hatch arc at a huge angle",
         {"0", "HATCH", "8", "A", "91", "1", "92", "1", "93", "2", "72", "1", "10", "0", "20", "0", "11", "1", "21", "0",
          "72", "2", "10", "0", "20", "0", "40", "1", "50", "0", "51", "-1e300", "73", "0"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> l = {"0", "SECTION", "2", "ENTITIES"};
        l.insert(l.end(), c.entity.begin(), c.entity.end());
        l.insert(l.end(), {"0", "ENDSEC", "0", "EOF"});
        ReaderModel m;
        std::string error;
        ASSERT_TRUE(outside::readDxf(dxfText(l), m, &error)) << error;
        ASSERT_EQ(m.layers.size(), 1u);
        ASSERT_EQ(m.layers[0].data.size(), 1u);
        const std::size_t n = m.layers[0].data[0].points.size();
        if (c.points) {
            EXPECT_EQ(n, c.points);
        }
        // A full turn in 5-degree steps has 73 points; 80 leaves room for the few a hatch adds
        // with its straight edge.
        EXPECT_LE(n, 80u);
    }
}

TEST(DxfFile, AgreesWithOgrOnItsOwnDrawing) {
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "in.csv",
                          "WKT,Layer\n"
                          "\"POINT (-12345.678901 23456.789012)\",点\n"
                          "\"MULTILINESTRING ((0 0,10 0),(20.125 20,30 30,40 20))\",線\n"
                          "\"POLYGON ((0 0,100 0,100 100,0 100,0 0),(10 10,20 10,20 20,10 20,10 10))\",面\n"
                          "\"MULTIPOLYGON (((200 200,300 200,300 300,200 200)),((400 400,500 400,500 500,400 400)))\",面\n");
    const fs::path dxf = dir / "m.dxf";
    auto r = dorn::test::runCommand("ogr2ogr -f DXF '" + dxf.string() + "' '" + (dir / "in.csv").string() +
                                    "' -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO 2>/dev/null");
    ASSERT_EQ(r.status, 0);
    r = dorn::test::runCommand("ogr2ogr -f CSV -lco GEOMETRY=AS_WKT /vsistdout/ '" + dxf.string() + "' 2>/dev/null");
    ASSERT_EQ(r.status, 0);
    const auto expected = wktNumbers(r.out);
    // One point, two lines and three polygons: the multi-geometries are split into their parts,
    // while the polygon with a hole stays one figure with its rings one after the other.
    ASSERT_EQ(expected.size(), 6u);

    const ReaderModel m = readFileModel(dxf);
    std::vector<std::vector<double>> ours;
    for (const auto& l : m.layers)
        for (const auto& d : l.data) {
            std::vector<double> v;
            for (const auto& p : d.points) v.insert(v.end(), {p.x, p.y});
            ours.push_back(std::move(v));
        }
    ASSERT_EQ(ours.size(), expected.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(ours[i].size(), expected[i].size());
        for (std::size_t k = 0; k < ours[i].size(); ++k) EXPECT_NEAR(ours[i][k], expected[i][k], 1e-9);
    }
    ASSERT_TRUE(layerNamed(m, "点", 1));
    ASSERT_TRUE(layerNamed(m, "線", 2));
    ASSERT_TRUE(layerNamed(m, "面", 3));
    EXPECT_EQ(layerNamed(m, "面", 3)->data.size(), 3u);
}

using dorn::test::OgrText;
using dorn::test::ogrTexts;

std::vector<OgrText> ourTexts(const ReaderModel& m) {
    std::vector<OgrText> out;
    for (const auto& l : m.layers)
        for (const auto& t : l.texts) out.push_back({utf8(l.name), utf8(t.text), t.x, t.y, t.basePoint, t.angle});
    return out;
}

// Texts in the order of the file are the same as GDAL's, within 1 mm.
void expectTexts(const std::vector<OgrText>& ours, const std::vector<OgrText>& ogr) {
    ASSERT_EQ(ours.size(), ogr.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE("text " + std::to_string(i) + " " + ogr[i].text);
        EXPECT_EQ(ours[i].layer, ogr[i].layer);
        EXPECT_EQ(ours[i].text, ogr[i].text);
        EXPECT_NEAR(ours[i].x, ogr[i].x, 1e-3);
        EXPECT_NEAR(ours[i].y, ogr[i].y, 1e-3);
        EXPECT_EQ(ours[i].anchor, ogr[i].anchor);
        EXPECT_NEAR(ours[i].angle, ogr[i].angle, 1e-6);
    }
}

// One damaged group code loses what it falls in and no more, and is told; what follows
// EOF is no part of the drawing. Only a file with nothing readable is refused.
TEST(DxfFile, ADamagedFileGivesWhatItHolds) {
    dorn::test::TempDir dir;
    std::vector<std::string> lines = {"0", "SECTION", "2", "ENTITIES"};
    for (int k = 0; k < 3; ++k)
        lines.insert(lines.end(), {"0", "LINE", "8", "L", "10", std::to_string(k), "20", "0", "11", std::to_string(k), "21", "5"});
    const std::vector<std::string> tail = {"0", "ENDSEC", "0", "SECTION", "2", "OBJECTS", "0", "DICTIONARY", "5", "C",
                                           "35q", "x", "0", "ENDSEC", "0", "EOF"};
    std::vector<std::string> inObjects = lines;
    inObjects.insert(inObjects.end(), tail.begin(), tail.end());
    // A damaged code inside the second line: the first and the third are read.
    std::vector<std::string> inALine = lines;
    inALine[4 + 12 + 8] = "2O";
    inALine.insert(inALine.end(), {"0", "ENDSEC", "0", "EOF"});
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::size_t figures;
        const char* unread;  // UTF-8
    } cases[] = {
        {"a bad code in the objects", inObjects, 3,
         "読めなかったのは グループコードが数値でない 1 か所（最初は 51 行目）とそれを含む図形です。読み込めたのは 図形 3 個と文字 0 個です。"},
        {"a bad code in a line", inALine, 2,
         "読めなかったのは グループコードが数値でない 1 か所（最初は 25 行目）とそれを含む図形です。読み込めたのは 図形 2 個と文字 0 個です。"},
        {"text after EOF",
         {"0", "SECTION", "2", "ENTITIES", "0", "CIRCLE", "8", "C", "10", "1", "20", "2", "40", "3", "0", "ENDSEC", "0", "EOF",
          "some text", "more text", "x", "y"},
         1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dxf = dir / "damaged.dxf";
        dorn::test::writeFile(dxf, dxfText(c.lines));
        const ReaderModel m = readFileModel(dxf);
        EXPECT_EQ(utf8(m.unread), c.unread);
        EXPECT_TRUE(m.shortfall.empty());
        std::size_t figures = 0;
        for (const auto& l : m.layers) figures += l.data.size();
        EXPECT_EQ(figures, c.figures);
        if (figures == 3) expectNear(allNumbers(m), ogrPlanNumbers(dxf), 1e-12);
    }
    ReaderModel m;
    std::string error;
    EXPECT_FALSE(outside::readDxf(dxfText({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "1O", "1", "0", "ENDSEC", "0", "EOF"}), m, &error));
    EXPECT_EQ(error, "グループコードが数値でない行があり（最初は 7 行目）、読み込める図形がありません。");
}

// Hatch edges: a pie slice whose arc runs clockwise, two clockwise half circles making one
// circle, and elliptic edges whose angles are angles about the centre, not parameters.
TEST(DxfFile, HatchArcsAndEllipticEdgesRunAsStored) {
    dorn::test::TempDir dir;
    // The point at 60 degrees on a circle of radius 10; with its coordinates swapped it is the
    // point at 30 degrees.
    const double c60x = 5, c60y = 5 * std::sqrt(3.0);
    // Builds a HATCH with one boundary path of separate edges; edges is the count written under
    // code 93 and has to equal the number of edges in body, each of which starts with its code 72.
    auto hatch = [](const char* layer, const char* edges, std::vector<std::string> body) {
        std::vector<std::string> h = {"0", "HATCH", "8", layer, "10", "0", "20", "0", "30", "0", "2", "SOLID", "70", "1",
                                      "71", "0", "91", "1", "92", "0", "93", edges};
        h.insert(h.end(), body.begin(), body.end());
        h.insert(h.end(), {"97", "0", "75", "0", "76", "1", "98", "0"});
        return h;
    };
    std::vector<std::string> l = {"0", "SECTION", "2", "ENTITIES"};
    // A clockwise edge, code 73 set to 0, stores its angles mirrored: 300 to 330 runs from 60 down
    // to 30 degrees, which joins the line ending at (5, 8.66) to the one starting at (8.66, 5). In
    // ELLCW 315 to 360 likewise runs from 45 to 0. The ray at 45 degrees meets the ellipse of half
    // axes 10 and 5 where x = y, so x * x * 5 / 100 = 1 and x = 4.472; read as a parameter, 45
    // would give (7.07, 3.54).
    for (const auto& h : {
             hatch("PIE", "3", {"72", "1", "10", "0", "20", "0", "11", std::to_string(c60x), "21", std::to_string(c60y),
                                "72", "2", "10", "0", "20", "0", "40", "10", "50", "300", "51", "330", "73", "0",
                                "72", "1", "10", std::to_string(c60y), "20", std::to_string(c60x), "11", "0", "21", "0"}),
             // The same slice counter-clockwise, as most writers store it.
             hatch("PIECCW", "3", {"72", "1", "10", "0", "20", "0", "11", std::to_string(c60y), "21", std::to_string(c60x),
                                   "72", "2", "10", "0", "20", "0", "40", "10", "50", "30", "51", "60", "73", "1",
                                   "72", "1", "10", std::to_string(c60x), "20", std::to_string(c60y), "11", "0", "21", "0"}),
             hatch("HALF", "2", {"72", "2", "10", "0", "20", "0", "40", "5", "50", "90", "51", "270", "73", "0",
                                 "72", "2", "10", "0", "20", "0", "40", "5", "50", "270", "51", "90", "73", "0"}),
             hatch("ELL", "3", {"72", "1", "10", "0", "20", "0", "11", "10", "21", "0",
                                "72", "3", "10", "0", "20", "0", "11", "10", "21", "0", "40", "0.5", "50", "0", "51", "45", "73", "1",
                                "72", "1", "10", "4.47213595499958", "20", "4.47213595499958", "11", "0", "21", "0"}),
             hatch("ELLCW", "3", {"72", "1", "10", "0", "20", "0", "11", "4.47213595499958", "21", "4.47213595499958",
                                  "72", "3", "10", "0", "20", "0", "11", "10", "21", "0", "40", "0.5", "50", "315", "51", "360", "73", "0",
                                  "72", "1", "10", "10", "20", "0", "11", "0", "21", "0"}),
         })
        l.insert(l.end(), h.begin(), h.end());
    l.insert(l.end(), {"0", "ENDSEC", "0", "EOF"});
    const fs::path dxf = dir / "hatch.dxf";
    dorn::test::writeFile(dxf, dxfText(l));
    const ReaderModel m = readFileModel(dxf);
    const auto ogr = ogrByLayer(dxf);
    ASSERT_EQ(ogr.size(), 5u);
    for (const auto& [name, figures] : ogr) {
        SCOPED_TRACE(name);
        const auto* polygons = layerNamed(m, name, 3);
        ASSERT_TRUE(polygons);
        std::vector<std::vector<double>> ours;
        for (const auto& d : polygons->data) {
            std::vector<double> v;
            for (const auto& p : d.points) v.insert(v.end(), {p.x, p.y});
            ours.push_back(std::move(v));
        }
        // std::to_string writes six decimals, so the corners in the file are rounded and the
        // tolerance is wider than in the tests above.
        expectNear(ours, figures, 1e-3);
    }
    // The half circles make one circle of radius 5, the ellipse's edge ends on its 45 degrees.
    for (const auto& p : layerNamed(m, "HALF", 3)->data.at(0).points) EXPECT_NEAR(distance(p, 0, 0), 5, 1e-9);
    // Two half circles of 36 steps share the points where they meet: 36 + 36 + 1 = 73, with the
    // closing point equal to the first.
    EXPECT_EQ(layerNamed(m, "HALF", 3)->data.at(0).points.size(), 73u);
}

// Texts stand where CAD puts them and are anchored as aligned: TEXT by its horizontal and
// vertical alignment, aligned and fit halfway between their two points, MTEXT by its
// attachment point.
TEST(DxfFile, AlignedTextsAreAnchoredAsTheyAreAligned) {
    dorn::test::TempDir dir;
    std::vector<std::string> l = {"0", "SECTION", "2", "ENTITIES"};
    // Pairs of the horizontal code 72 and the vertical code 73. The texts stand 10 apart in the
    // order of this table, and the corrections to GDAL's list further down go by index, so a pair
    // put in between moves them: 3 and 5 have to stay the aligned and the fit text.
    const int aligned[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 1}, {1, 2}, {2, 3}, {0, 3}, {2, 1}};
    for (std::size_t i = 0; i < std::size(aligned); ++i) {
        const auto [h, v] = aligned[i];
        // The second point lies (6, 4) from the first, so halfway is (3, 2), the offset used for
        // the aligned and fit texts below.
        l.insert(l.end(), {"0", "TEXT", "8", "T", "10", std::to_string(i * 10), "20", "0", "40", "2", "1",
                           "h" + std::to_string(h) + "v" + std::to_string(v), "72", std::to_string(h), "11",
                           std::to_string(i * 10 + 6), "21", "4", "73", std::to_string(v)});
    }
    for (int a = 1; a <= 9; ++a)
        l.insert(l.end(), {"0", "MTEXT", "8", "M", "10", std::to_string(a * 10), "20", "50", "40", "2", "71",
                           std::to_string(a), "1", "a" + std::to_string(a)});
    l.insert(l.end(), {"0", "ENDSEC", "0", "EOF"});
    const fs::path dxf = dir / "align.dxf";
    dorn::test::writeFile(dxf, dxfText(l));
    auto ogr = ogrTexts(dxf);
    ASSERT_EQ(ogr.size(), std::size(aligned) + 9);
    // GDAL anchors aligned and fit texts left at their first point; they stand halfway
    // between their two, centred.
    for (const std::size_t i : {3, 5}) ogr[i].x = i * 10 + 3, ogr[i].y = 2, ogr[i].anchor = 5;
    // A left text on the baseline stands at its first point (GDAL gives its offset anyway).
    ogr[0].x = 0, ogr[0].y = 0;
    expectTexts(ourTexts(readFileModel(dxf)), ogr);
    // An anchor is three times the column, left to right from 0, plus the row, with top 0, middle
    // 1 and bottom 2: centre bottom is 1 x 3 + 2 = 5, right bottom 2 x 3 + 2 = 8. The two checks
    // show that GDAL's list really tells the alignments apart.
    EXPECT_EQ(ogr[1].anchor, 5);  // centre bottom
    EXPECT_EQ(ogr[2].anchor, 8);  // right bottom
}

// An array insert gives every cell its attribute values, moved with its copy.
TEST(DxfFile, EveryCellOfAGridInsertHasItsAttributes) {
    dorn::test::TempDir dir;
    const fs::path dxf = dir / "minsert.dxf";
    // The insert has 3 columns 10 apart and 2 rows 20 apart, turned by 30 degrees, so 6 cells. The
    // ATTRIB stands at (101, 201) in the drawing for the first cell; one column on it moves by 10
    // along 30 degrees, (8.66, 5), to (109.66, 206).
    dorn::test::writeFile(dxf, dxfText({
        "0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS",
        "0", "BLOCK", "8", "0", "2", "B", "70", "2", "10", "0", "20", "0", "0", "POINT", "8", "0", "10", "0", "20", "0",
        "0", "ATTDEF", "8", "0", "10", "1", "20", "1", "40", "1", "1", "d", "2", "TAG", "3", "p", "70", "0",
        "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
        "0", "INSERT", "8", "I", "66", "1", "2", "B", "10", "100", "20", "200", "70", "3", "71", "2", "44", "10", "45", "20",
        "50", "30", "0", "ATTRIB", "8", "I", "10", "101", "20", "201", "40", "1", "1", "val", "2", "TAG", "70", "0",
        "0", "SEQEND", "8", "I", "0", "ENDSEC", "0", "EOF"}));
    const ReaderModel m = readFileModel(dxf);
    const auto ogr = ogrTexts(dxf);
    EXPECT_EQ(ogr.size(), 6u);
    expectTexts(ourTexts(m), ogr);
    // GDAL gives each cell's point and then its text.
    std::vector<std::vector<double>> points;
    const auto figures = ogrPlanNumbers(dxf);
    for (std::size_t k = 0; k < figures.size(); k += 2) points.push_back(figures[k]);
    ASSERT_EQ(points.size(), 6u);
    expectNear(ourNumbers(m, 1), points, 1e-9);
}

// Text codes are read, and no label holds a control character: under- and overline
// switches dropped, escapes inside a stack, caret codes.
TEST(DxfFile, TextCodesLeaveNoCodesInTheLabel) {
    dorn::test::TempDir dir;
    const char* const mtexts[] = {"\\Sab\\/c\\~d%%p^ ef\\^ g.h\\#i;", "x^@y^Iz^Jw^M"};
    std::vector<std::string> l = {"0", "SECTION", "2", "ENTITIES",
                                  "0", "TEXT", "8", "T", "10", "0", "20", "0", "40", "1", "1", "%%uUnder%%u 45%%d"};
    for (const char* t : mtexts) l.insert(l.end(), {"0", "MTEXT", "8", "M", "10", "1", "20", "0", "40", "1", "71", "1", "1", t});
    l.insert(l.end(), {"0", "ENDSEC", "0", "EOF"});
    const fs::path dxf = dir / "codes.dxf";
    dorn::test::writeFile(dxf, dxfText(l));
    const auto ours = ourTexts(readFileModel(dxf));
    auto ogr = ogrTexts(dxf);
    ASSERT_EQ(ogr.size(), 3u);
    EXPECT_EQ(ogr[0].text, "Under 45°");
    EXPECT_EQ(ogr[1].text, "ab/c~d±ef^g.h#i");
    ogr[2].text = "xy z\nw";  // GDAL ends the text at the NUL
    expectTexts(ours, ogr);
    // The cast keeps bytes of 0x80 and above from being negative where char is signed; without it
    // each multi-byte character would count as a control character.
    for (const auto& t : ours)
        for (const char c : t.text) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << t.text;
}

// Texts are read in the code page the drawing states and kept in CP932, a letter CP932
// lacks as "?"; a drawing of the UTF-8 versions is UTF-8 whatever its code page says. GDAL
// reads the Windows code pages alike; it reads no DOS code page and takes $DWGCODEPAGE
// over the version.
TEST(DxfFile, TextsAreReadInTheCodePageTheDrawingStates) {
    // Each row's bytes are written as they are in the TEXT and the MTEXT. 한국 is two characters of
    // two bytes and becomes two question marks, so the replacement goes by character. Cyrillic
    // letters exist in CP932 and are kept. The last row states ANSI_1251 but carries UTF-8 with
    // AC1021, so there the version decides.
    const struct {
        const char* codePage;
        const char* version;
        std::string bytes;
        const char* text;  // UTF-8, as read here
        const char* ogr;   // what GDAL reads, where it reads the code page
    } cases[] = {
        {"ANSI_1251", "AC1015", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет", "Привет"},
        {"ANSI_936", "AC1015", "\xD6\xD0\xCE\xC4", "中文", "中文"},
        // a second byte that is a backslash, which text codes must not take for a code
        {"ANSI_950", "AC1015", "\xB3\x5C\xA5\x69", "許可", "許可"},
        {"ANSI_949", "AC1015", "\xC7\xD1\xB1\xB9", "??", "한국"},
        {"ANSI_1252", "AC1015", "caf\xE9", "caf?", "café"},
        {"ANSI_932", "AC1015", "\x93\x8C\x8B\x9E", "東京", "東京"},
        {"DOS866", "AC1015", "\x8F\xE0\xA8\xA2\xA5\xE2", "Привет", nullptr},
        {"DOS850", "AC1015", "caf\x82", "caf?", nullptr},
        {"ANSI_1251", "AC1021", "Привет", "Привет", nullptr},
    };
    dorn::test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.version);
        std::vector<std::string> l = {"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", c.version, "9", "$DWGCODEPAGE",
                                      "3", c.codePage, "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"};
        l.insert(l.end(), {"0", "TEXT", "8", "T", "10", "1", "20", "2", "40", "1", "1", c.bytes});
        l.insert(l.end(), {"0", "MTEXT", "8", "T", "10", "1", "20", "2", "40", "1", "71", "7", "1", c.bytes});
        l.insert(l.end(), {"0", "ENDSEC", "0", "EOF"});
        const fs::path dxf = dir / "page.dxf";
        dorn::test::writeFile(dxf, dxfText(l));
        const auto ours = ourTexts(readFileModel(dxf));
        ASSERT_EQ(ours.size(), 2u);
        for (const auto& t : ours) EXPECT_EQ(t.text, c.text);
        if (!c.ogr) continue;
        const auto ogr = ogrTexts(dxf);
        ASSERT_EQ(ogr.size(), 2u);
        for (const auto& t : ogr) EXPECT_EQ(t.text, c.ogr);
    }
}

// Solids whose corners coincide are the point or line they leave; attribute definitions
// in the drawing itself are texts, those of a block only its template.
TEST(DxfFile, CollapsedSolidsAndDrawingAttributeDefinitionsAreRead) {
    dorn::test::TempDir dir;
    std::vector<std::string> l = {"0", "SECTION", "2", "ENTITIES"};
    // Corners are in the file's crosswise order, so the outline takes the fourth before the third.
    // One place for all four is a point; (0, 0), (5, 0), (5, 0), (0, 0) is a line; then come a
    // triangle, a square, and a solid whose last three corners coincide, again a line.
    const double solids[][4][2] = {{{0, 0}, {0, 0}, {0, 0}, {0, 0}},
                                   {{0, 0}, {5, 0}, {0, 0}, {5, 0}},
                                   {{0, 0}, {5, 0}, {0, 5}, {0, 5}},
                                   {{0, 0}, {5, 0}, {0, 5}, {5, 5}},
                                   {{0, 0}, {5, 0}, {5, 0}, {5, 0}}};
    for (const auto& s : solids) {
        l.insert(l.end(), {"0", "SOLID", "8", "S"});
        for (int k = 0; k < 4; ++k)
            l.insert(l.end(), {std::to_string(10 + k), std::to_string(s[k][0]), std::to_string(20 + k), std::to_string(s[k][1])});
    }
    l.insert(l.end(), {"0", "ATTDEF", "8", "AD", "10", "3", "20", "4", "40", "1", "1", "default", "2", "TAG", "3", "Prompt",
                       "70", "0", "0", "ENDSEC", "0", "EOF"});
    const fs::path dxf = dir / "solids.dxf";
    dorn::test::writeFile(dxf, dxfText(l));
    const ReaderModel m = readFileModel(dxf);
    EXPECT_TRUE(m.skipped.empty());
    const auto ogr = ogrPlanNumbers(dxf);
    ASSERT_EQ(ogr.size(), 6u);  // the last the text
    expectNear(ourNumbers(m, 1), {ogr[0]}, 1e-12);
    expectNear(ourNumbers(m, 2), {ogr[1], ogr[4]}, 1e-12);
    expectNear(ourNumbers(m, 3), {ogr[2], ogr[3]}, 1e-12);
    expectTexts(ourTexts(m), ogrTexts(dxf));
}

// A spline whose file gives no knots is the curve of its control points on uniform knots
// clamped to its ends, as another writer evaluates it, not the line through its fit points.
TEST(DxfFile, ASplineWithoutKnotsIsACurve) {
    // The read is wrapped in a lambda called at once, so m can be const. Degree 3 stands under
    // code 71, no knots under 72, 5 control points under 73 and 4 fit points under 74, so the file
    // offers both sets and the reader has to choose the control points.
    const ReaderModel m = [] {
        ReaderModel model;
        std::string error;
        EXPECT_TRUE(outside::readDxf(dxfText({"0", "SECTION", "2", "ENTITIES", "0", "SPLINE", "8", "SP", "70", "8", "71", "3",
                                              "72", "0", "73", "5", "74", "4",
                                              "10", "0", "20", "0", "30", "0", "10", "3", "20", "6", "30", "0",
                                              "10", "8", "20", "-2", "30", "0", "10", "12", "20", "5", "30", "0",
                                              "10", "15", "20", "0", "30", "0",
                                              "11", "0", "21", "0", "31", "0", "11", "4", "21", "4", "31", "0",
                                              "11", "10", "21", "1", "31", "0", "11", "15", "21", "0", "31", "0",
                                              "0", "ENDSEC", "0", "EOF"}),
                                     model, &error))
            << error;
        return model;
    }();
    // Order 4 is degree 3 in ezdxf's terms, and 39 segments make 40 points, which the reader has
    // to match in number as well as in place.
    const auto r = dorn::test::runCommand(
        "/usr/bin/python3 -c 'from ezdxf.math import BSpline\n"
        "for p in BSpline([(0, 0), (3, 6), (8, -2), (12, 5), (15, 0)], order=4).approximate(39): print(p.x, p.y)' 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<double> expected;
    std::istringstream numbers(r.out);
    for (double v; numbers >> v;) expected.push_back(v);
    expectNear(ourNumbers(m, 2), {expected}, 1e-9);
}

// ---------------------------------------------------------------- the libraries

TEST(OutsideLibraries, CreatedByProgIdAndServeWhatTheyRead) {
    // registry has to stay in scope to the end of the test, as the libraries are registered
    // through it and the files lie in its directory.
    dorn::test::ScopedRegistry registry;
    ASSERT_EQ(registry.regsvr("libKelvraSm.so"), 0);
    ASSERT_EQ(registry.regsvr("libKelvraDXF.so"), 0);
    const fs::path sim = registry.dir() / "a.sim";
    dorn::test::writeFile(sim, cp932("G00,03,テスト現場,\r\nA01,1,K1,-1000.125,2000.5,10.25,\r\n"
                                     "A01,2,K2,-1000.125,2010.5,,\r\nA01,3,K3,-990.125,2010.5,11.0,\r\n"
                                     "D00,1,1-1,\r\nB01,1,K1,\r\nB01,2,K2,\r\nB01,3,K3,\r\nD99,\r\n"));
    // readerdump runs as a process of its own and prints what the object serves, so the whole way
    // from ProgID to the served values is checked through its output.
    const std::string tool = (dorn::test::binDir() / "readerdump").string();
    const auto r = dorn::test::runCommand(tool + " KelvraSm.KelvraCnvDm '" + sim.string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ReadFile: True\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("HeaderFile: \"G00,03,テスト現場,\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("layer 0 code=\"A01\" name=\"座標データ\" type=1 data=3 attributes=3 texts=0\n"), std::string::npos);
    EXPECT_NE(r.out.find("layer 1 code=\"D00\" name=\"画地データ\" type=3 data=1 attributes=2 texts=0\n"), std::string::npos);
    EXPECT_NE(r.out.find("    point 0: -1000.125 2000.5 10.25\n    value 0: \"1\"\n    value 1: \"K1\"\n"), std::string::npos);

    const fs::path bad = registry.dir() / "b.dxf";
    dorn::test::writeFile(bad, "0\r\nSECTION\r\n");
    const auto d = dorn::test::runCommand(tool + " KelvraDXF.KelvraCnvDXF '" + bad.string() + "'");
    EXPECT_NE(d.out.find("ReadFile: False\n"), std::string::npos) << d.out;
    EXPECT_NE(d.out.find("LayerCount: 0\n"), std::string::npos) << d.out;

    // Why a file was refused is served after the failed ReadFile, for the import to say.
    const fs::path binary = registry.dir() / "c.dxf";
    // The length 22 is given because the literal holds a NUL, at which a plain conversion to
    // std::string would stop: 18 letters and blanks, CR, LF, 1A and the NUL.
    dorn::test::writeFile(binary, std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "xyz");
    dorn::com::DispatchDriver dxf;
    ASSERT_TRUE(dorn::com::SUCCEEDED(dxf.create("KelvraDXF.KelvraCnvDXF")));
    // Init, OpenFile and ReadFile are called in this order. OpenFile succeeds even here, as the
    // content is judged only by ReadFile, and the reason can be asked for after that call.
    EXPECT_EQ(dxf.callAs<bool>("Init"), true);
    EXPECT_EQ(dxf.callAs<bool>("OpenFile", {dorn::com::Variant(binary.string())}), true);
    EXPECT_EQ(dxf.callAs<bool>("ReadFile"), false);
    EXPECT_EQ(dxf.callAs<std::string>("GetFileUnread"), std::string(outside::kBinaryDxfRefused));
}

TEST(OutsideLibraries, InitEmptiesAndEachObjectHasItsOwnReader) {
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "a.dxf", pairs({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "8", "A", "10", "1", "20",
                                                "2", "0", "ENDSEC", "0", "EOF"}));
    // The second converter has opened nothing when its count is checked: the 0 after the first
    // one's read shows that the model is not shared between objects.
    auto a = outside::makeDxfConverter();
    auto b = outside::makeDxfConverter();
    ASSERT_TRUE(a->Init());
    ASSERT_TRUE(a->OpenFile((dir / "a.dxf").string()));
    ASSERT_TRUE(a->ReadFile());
    ASSERT_TRUE(a->CloseFile());
    EXPECT_EQ(a->GetLayerCount(), 1);  // served after CloseFile
    EXPECT_EQ(b->GetLayerCount(), 0);
    EXPECT_FALSE(b->OpenFile((dir / "missing.dxf").string()));
    // A second Init drops what was read, so the layers of an earlier file do not remain in the
    // object.
    ASSERT_TRUE(a->Init());
    EXPECT_EQ(a->GetLayerCount(), 0);
}

}  // namespace
