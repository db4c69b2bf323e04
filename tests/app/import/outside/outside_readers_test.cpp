// The outside SIMA and DXF readers: the parsers on hand-written and tool-written files,
// and the libraries created by ProgID as the import creates them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>

#include "app/import/outside/converters.h"
#include "app/import/outside/dxf_file.h"
#include "app/import/outside/sima_file.h"
#include "common/text/cp932.h"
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
    std::vector<std::size_t> rings;  // vertex counts of the lots served
    const char* unread = "";         // what the user is told was not read
};

TEST(SimaFile, RecordsBecomePointsAndClosedLots) {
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
    const std::string whole = "G00,03,現場,\r\nA00,\r\nA01,1,K1,0,0,\r\nA01,2,K2,0,1,\r\nA01,3,K3,1,1,\r\nA99,\r\n"
                              "D00,1,1-1,\r\nB01,1,K1,\r\nB01,2,K2,\r\nB01,3,K3,\r\nD99,\r\n";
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
    ASSERT_TRUE(outside::readSima(cp932("G00,03,テスト現場,\r\nA01, 12 ,境界１,-1234.567, 8901.234 ,5.5,\r\n"), m, nullptr));
    EXPECT_EQ(utf8(m.header), "G00,03,テスト現場,");
    const auto& d = m.layers[0].data.at(0);
    EXPECT_DOUBLE_EQ(d.points[0].x, -1234.567);  // X, the northing
    EXPECT_DOUBLE_EQ(d.points[0].y, 8901.234);
    EXPECT_DOUBLE_EQ(d.points[0].z, 5.5);
    ASSERT_EQ(d.attributes.size(), 3u);
    EXPECT_EQ(d.attributes[0], "12");
    EXPECT_EQ(utf8(d.attributes[1]), "境界１");
    EXPECT_EQ(d.attributes[2], "5.5");
    EXPECT_EQ(utf8(m.layers[0].attributeNames[0]), "点番号");
}

// ---------------------------------------------------------------- DXF

std::string pairs(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s.append(l).append("\r\n");
    return s;
}

TEST(DxfFile, RefusesWhatItCannotReadWhole) {
    const std::string good = pairs({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "8", "A", "10", "1", "20", "2", "0",
                                    "ENDSEC", "0", "EOF"});
    struct {
        const char* name;
        std::string content;
        bool ok;
    } cases[] = {
        {"whole", good, true},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "xyz", false},
        {"cut before EOF", good.substr(0, good.find("EOF")), false},
        {"cut inside the entities", good.substr(0, good.find("ENDSEC")), false},
        {"a group code that is no number", pairs({"0", "SECTION", "x", "ENTITIES", "0", "EOF"}), false},
        {"a code without its value", pairs({"0", "SECTION", "2"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderModel m;
        std::string error;
        EXPECT_EQ(outside::readDxf(c.content, m, &error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
}

double distance(const ReaderPoint& p, double x, double y) { return std::hypot(p.x - x, p.y - y); }

const dorn::readers::ReaderLayer* layerNamed(const ReaderModel& m, const std::string& name, int type) {
    for (const auto& l : m.layers)
        if (utf8(l.name) == name && l.type == type) return &l;
    return nullptr;
}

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
    ASSERT_EQ(rp.size(), 2u + 36u);
    EXPECT_EQ(distance(rp[1], 10, 0), 0);
    EXPECT_EQ(distance(rp.back(), 10, 10), 0);
    for (std::size_t i = 1; i < rp.size(); ++i) {
        EXPECT_NEAR(distance(rp[i], 10, 5), 5, 1e-9);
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
    EXPECT_EQ(utf8(texts->texts[1].text), "一行目 二行目");

    // OUTER at (1000, 2000) twice the size holds INNER at (10, 0) turned 90 degrees; INNER's
    // base is (1, 1). Its line on layer "0" takes the layer of the outermost insert.
    const auto* symbol = layerNamed(m, "記号", 2);
    ASSERT_TRUE(symbol);
    const auto& sp = symbol->data.at(0).points;
    ASSERT_EQ(sp.size(), 2u);
    EXPECT_NEAR(distance(sp[0], 1020, 2000), 0, 1e-9);
    EXPECT_NEAR(distance(sp[1], 1020, 2002), 0, 1e-9);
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

// ---------------------------------------------------------------- the libraries

TEST(OutsideLibraries, CreatedByProgIdAndServeWhatTheyRead) {
    dorn::test::ScopedRegistry registry;
    ASSERT_EQ(registry.regsvr("libKelvraSm.so"), 0);
    ASSERT_EQ(registry.regsvr("libKelvraDXF.so"), 0);
    const fs::path sim = registry.dir() / "a.sim";
    dorn::test::writeFile(sim, cp932("G00,03,テスト現場,\r\nA01,1,K1,-1000.125,2000.5,10.25,\r\n"
                                     "A01,2,K2,-1000.125,2010.5,,\r\nA01,3,K3,-990.125,2010.5,11.0,\r\n"
                                     "D00,1,1-1,\r\nB01,1,K1,\r\nB01,2,K2,\r\nB01,3,K3,\r\nD99,\r\n"));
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
}

TEST(OutsideLibraries, InitEmptiesAndEachObjectHasItsOwnReader) {
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "a.dxf", pairs({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "8", "A", "10", "1", "20",
                                                "2", "0", "ENDSEC", "0", "EOF"}));
    auto a = outside::makeDxfConverter();
    auto b = outside::makeDxfConverter();
    ASSERT_TRUE(a->Init());
    ASSERT_TRUE(a->OpenFile((dir / "a.dxf").string()));
    ASSERT_TRUE(a->ReadFile());
    ASSERT_TRUE(a->CloseFile());
    EXPECT_EQ(a->GetLayerCount(), 1);  // served after CloseFile
    EXPECT_EQ(b->GetLayerCount(), 0);
    EXPECT_FALSE(b->OpenFile((dir / "missing.dxf").string()));
    ASSERT_TRUE(a->Init());
    EXPECT_EQ(a->GetLayerCount(), 0);
}

}  // namespace
