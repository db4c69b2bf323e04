// The river base map import: a hand-made sheet through the real reader into a project,
// and the import's edge cases through the scripted reader.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/import/modImport.h"
#include "app/import/modImportCoord.h"
#include "app/mainwindow/measures/modMeasure.h"
#include "tests/app/analysis/shapely.h"
#include "tests/app/import/basemaps/ring_sheet.h"
#include "tests/app/import/basemaps/basemap_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;
namespace fs = std::filesystem;

namespace {

class RiverBaseMap : public BaseMapFixture {
protected:
    XY mesh(double east, double north) {
        XY p{};
        I::ConvertMeshPosition(533945, east, north, p.x, p.y);
        return p;
    }
    std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Plane zone IX (JGD2000) of a latitude and longitude by PROJ, or nullopt without cs2cs.
std::optional<XY> projZone9(double lat, double lon) {
    if (firstLine("command -v cs2cs").empty()) return std::nullopt;
    char cmd[200];
    std::snprintf(cmd, sizeof cmd, "echo '%.12f %.12f' | cs2cs -f %%.6f EPSG:6668 EPSG:6677", lat, lon);
    std::istringstream out(firstLine(cmd));
    double northing = 0, easting = 0;
    if (!(out >> northing >> easting)) return std::nullopt;
    return XY{easting, northing};
}

}  // namespace

TEST_F(RiverBaseMap, AHandMadeSheetThroughTheRealReaderIntoAProject) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    ASSERT_EQ(registry.regsvr(KIBAN_READER), 0);
    const std::string sheet = (fs::path(DORN_TEST_DATA) / "river" / "533945" / "").string();
    ASSERT_TRUE(I::ImportByFormat(map, sheet, "河川基盤", 0, 0)) << ::testing::PrintToString(shown());

    // The attribute file's layout is unknown: the reader refuses it and the import says so.
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("k-kirogu.atr"), std::string::npos) << shown()[0];
    EXPECT_FALSE(db().TableExists("A_KB0004K"));

    // The kind's templates, and nothing else, in the layer table.
    EXPECT_EQ(sql("SELECT group_concat(Code, ',') FROM (SELECT Code FROM T_レイヤ ORDER BY No)"),
              "KB0001,KB0002,KB0003,KB0004K,KB0004R,KB0005K,KB0005R");
    EXPECT_EQ(sql("SELECT group_concat(DISTINCT FileType) FROM T_レイヤ"), "河川基盤");

    // Features under the codes of T_DAT with the file's ids; line tags stay 0.
    EXPECT_EQ(map.KvrGetLayDatCnt("KB0001", 1), 1);
    EXPECT_EQ(map.KvrGetLayDatCnt("KB0002", 1), 2);
    EXPECT_EQ(map.KvrGetLayDatCnt("KB0003", 1), 1);
    EXPECT_EQ(map.KvrGetLayDatCnt("KB0004K", 1), 8);
    const Feature river = feature("KB0001", 1, 1);
    EXPECT_EQ(river.type, 2);
    EXPECT_EQ(river.tag, 0);
    ASSERT_EQ(river.points.size(), 8u);
    EXPECT_EQ(river.points[1], mesh(1500, 5500));
    EXPECT_EQ(feature("KB0002", 1, 12).points[0], mesh(0, 4100));
    // Files of no layer of the kind (a note, the water area's own arcs) add nothing.
    for (const char* code : {"MEMO", "WARC", "RVCL", "KPOST"}) EXPECT_EQ(displayIndex(code), -1) << code;

    // The water area: north bank forward, east edge, south bank backwards, west edge, closed.
    std::vector<XY> ring;
    for (auto [e, n] : {std::pair{0, 5400}, {1500, 5900}, {3000, 5700}, {4500, 5100}, {6000, 5200}, {7500, 5800},
                        {9000, 5700}, {10000, 5400}, {10000, 4600}, {9000, 4900}, {7500, 5000}, {6000, 4400},
                        {4500, 4300}, {3000, 4900}, {1500, 5100}, {0, 4600}, {0, 5400}})
        ring.push_back(mesh(e, n));
    const Feature water = feature("KB0003", 1, 1);
    EXPECT_EQ(water.type, 3);
    EXPECT_EQ(water.points, ring);

    // The grid square's corners: JIS X 0410 gives 533945 its south-west corner at
    // 35°40'N 139°37'30"E and its north-east one 5' and 7'30" further; PROJ projects them.
    const struct {
        int id;
        double lat, lon;
    } corners[] = {{1, 53 / 1.5 + 4 / 12.0, 139 + 5 / 8.0}, {8, 53 / 1.5 + 5 / 12.0, 139 + 6 / 8.0}};
    for (const auto& c : corners) {
        const auto expected = projZone9(c.lat, c.lon);
        if (!expected) GTEST_SKIP() << "cs2cs is not installed";
        const Feature post = feature("KB0004K", 1, c.id);
        ASSERT_EQ(post.points.size(), 1u);
        EXPECT_NEAR(post.points[0].x, expected->x, 0.001) << c.id;
        EXPECT_NEAR(post.points[0].y, expected->y, 0.001) << c.id;
    }

    // The next sheet has the water area's polygons but not their arcs: they are skipped.
    const std::string next = (fs::path(DORN_TEST_DATA) / "river" / "533946" / "").string();
    ASSERT_TRUE(I::ImportByFormat(map, next, "河川基盤", 0, 0)) << ::testing::PrintToString(shown());
    EXPECT_EQ(shown().size(), 1u) << "no message for a polygon file without its arcs";
    EXPECT_EQ(map.KvrGetLayDatCnt("KB0001", 2), 1);
    EXPECT_EQ(map.KvrGetLayDatCnt("KB0003", 2), 0);
    EXPECT_EQ(sql("SELECT count(*) FROM T_レイヤ"), "7") << "the templates are appended once";
    EXPECT_EQ(G::ImportCoordType, 0);
}

// Water areas of two and three rings through the real reader: each stored region, and its
// measure, is the region its arcs bound, as shapely reads both.
TEST_F(RiverBaseMap, WaterAreasOfSeveralRingsAreStoredAsTheRegionsTheirArcsBound) {
    namespace rs = ring_sheet;
    ASSERT_EQ(registry.regsvr(KIBAN_READER), 0);
    write("533945/k-suiiki.arc", rs::arcFile(533945));
    write("533945/k-suiiki.pgn", rs::polygonFile(533945));
    ASSERT_TRUE(I::ImportRiverBaseMap(map, (data / "533945").string(), false, db(), "河川基盤", 1))
        << ::testing::PrintToString(shown());

    // The even-odd region of rings, each as two coordinate lists.
    const auto region = [](const std::vector<rs::Ring>& rings) {
        std::string polygons;
        for (const rs::Ring& r : rings) {
            std::vector<double> x, y;
            for (const rs::Pt& p : r) {
                x.push_back(p.x);
                y.push_back(p.y);
            }
            polygons += "Polygon(" + pyPoints(x, y) + "), ";
        }
        return "reduce(lambda a, b: a.symmetric_difference(b), [" + polygons + "])";
    };
    std::string script;
    std::vector<double> measured;
    for (const rs::Polygon& g : rs::kPolygons) {
        const Feature f = feature("KB0003", 1, g.id);
        ASSERT_EQ(f.type, 3) << g.what;
        std::vector<rs::Pt> list;
        for (const XY& p : f.points) list.push_back({p.x, p.y});
        const std::vector<rs::Ring> stored = rs::ringsOf(list);
        EXPECT_EQ(stored.size(), g.rings.size()) << g.what;
        std::vector<rs::Ring> source = g.rings;
        for (rs::Ring& r : source)
            for (rs::Pt& p : r) {
                const XY m = mesh(p.x, p.y);
                p = {m.x, m.y};
            }
        script += "s = " + region(source) + "\nd = " + region(stored) + "\n" +
                  "print(repr(s.area), repr(s.symmetric_difference(d).area))\n";
        measured.push_back(modMeasure::GetFeatureArea(map, "KB0003", 1, g.id));
    }
    const auto out = runShapely(script);
    if (!out) GTEST_SKIP() << "python3 with shapely is not installed";
    ASSERT_EQ(out->size(), rs::kPolygons.size());
    for (std::size_t k = 0; k < out->size(); ++k) {
        std::istringstream line((*out)[k]);
        double area = 0, apart = -1;
        line >> area >> apart;
        const char* what = rs::kPolygons[k].what;
        EXPECT_GT(area, 0) << what;
        EXPECT_LE(apart, area * 1e-9) << what;
        EXPECT_NEAR(measured[k], area, area * 1e-9) << what;
    }
}

TEST_F(RiverBaseMap, ScriptedSheetLayersAttributesAndUnreadFiles) {
    addDatRows({{"河川基盤", "a-first.arc", "KBT", nullptr, nullptr},
                {"河川基盤", "b-second.arc", "KBT", nullptr, nullptr},
                {"河川基盤", "lost.pgn", "KBL", "lost.arc", nullptr},
                {"河川基盤", "broken.pnt", "KBB", nullptr, nullptr}});
    const fs::path f = data / "533945";
    write("533945/k-kasen.arc", "layer 2 X\ndata id=11 tag=4 0 0; 10000 0\n");
    write("533945/a-first.arc", "layer 2 X\n");
    write("533945/b-second.arc", "layer 2 X\ndata id=5 0 0; 1 1\n");
    write("533945/k-suiiki.arc", "layer 2 Y\ndata id=1 0 0; 1 1\n");
    write("533945/K-SUIIKI.PGN", "layer 3 X\ndata id=1 0 0; 100 0; 100 100\ndata id=2\n");
    write("533945/lost.pgn", "layer 3 X\ndata id=1 0 0; 1 0; 1 1\n");
    write("533945/broken.pnt", "fail read\n");
    write("533945/k-kirogu.pnt", "layer 1 X\ndata id=1 5000 5000\ndata id=2 0 0\n");
    write("533945/k-kirogu.atr", "layer 0 KB0004\nnames a,b,c,d\ndata id=1 | 一号,0.0,2001,余り\ndata id=2 | 二号\n");
    write("533945/R-Kirogu.atr", "layer 0 KB0004\nnames a,b\ndata id=1 | 右一号,0.5\n");
    write("533945/k-other.atr", "layer 0 KB0001\nnames a,b,c\ndata id=11 | 多摩川,A1,1-2\n");
    write("533945/nofields.atr", "layer 0 NONE\nnames a\ndata id=1 | x\n");
    G::ImportLayerCounters[3] = 10;

    ASSERT_TRUE(I::ImportRiverBaseMap(map, f.string(), true, db(), "河川基盤", 1)) << ::testing::PrintToString(shown());
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("broken.pnt"), std::string::npos) << shown()[0];
    EXPECT_EQ(G::ImportCoordType, 0);

    // Layers come from T_DAT; the first file of KBT has no data and leaves the layer to the
    // second, while every file with a code takes a display index.
    EXPECT_EQ(displayIndex("KB0004K"), 10);
    EXPECT_EQ(displayIndex("KBT"), 12);
    EXPECT_EQ(displayIndex("KB0001"), 13);
    EXPECT_EQ(displayIndex("KB0003"), 14);
    EXPECT_EQ(G::ImportLayerCounters[3], 15);
    EXPECT_EQ(map.KvrGetLayDatCnt("KBT", 1), 1);
    EXPECT_EQ(displayIndex("KBL"), -1);
    EXPECT_EQ(displayIndex("Y"), -1);
    EXPECT_FALSE(fs::exists(f / "lost.pgn.term")) << "a polygon file without its arc file is not read";
    EXPECT_EQ(slurp(f / "K-SUIIKI.PGN.arcfile"), (f / "k-suiiki.arc").string());

    const Feature kasen = feature("KB0001", 1, 11);
    EXPECT_EQ(kasen.tag, 0);
    EXPECT_EQ(kasen.points, (std::vector<XY>{mesh(0, 0), mesh(10000, 0)}));
    EXPECT_EQ(feature("KB0003", 1, 1).points, (std::vector<XY>{mesh(0, 0), mesh(100, 0), mesh(100, 100), mesh(0, 0)}));
    EXPECT_EQ(feature("KB0003", 1, 2).type, -1) << "a record without points adds nothing";
    EXPECT_EQ(feature("KB0004K", 1, 1).points, (std::vector<XY>{mesh(5000, 5000)}));

    // Attribute files: "K" and "R" codes, values cut or padded to the fields of T_DAT.
    EXPECT_EQ(columns("KB0004K"), (std::vector<std::string>{"距離標名", "距離", "設置年"}));
    EXPECT_EQ(rows("KB0004K", 1), (std::vector<std::string>{"1|一号|0.0|2001", "2|二号||"}));
    EXPECT_EQ(rows("KB0004R", 1), (std::vector<std::string>{"1|右一号|0.5|"}));
    EXPECT_EQ(rows("KB0001", 1), (std::vector<std::string>{"11|多摩川|A1|1-2"}));
    EXPECT_FALSE(db().TableExists("A_NONE"));

    // Again into the same group: that group's rows are replaced; another group's stay.
    ASSERT_TRUE(I::ImportRiverBaseMap(map, f.string(), true, db(), "河川基盤", 2));
    write("533945/k-kirogu.atr", "layer 0 KB0004\nnames a\ndata id=1 | 新一号\n");
    ASSERT_TRUE(I::ImportRiverBaseMap(map, f.string(), true, db(), "河川基盤", 1));
    EXPECT_EQ(rows("KB0004K", 1), (std::vector<std::string>{"1|新一号||"}));
    EXPECT_EQ(rows("KB0004K", 2), (std::vector<std::string>{"1|一号|0.0|2001", "2|二号||"}));
}

TEST_F(RiverBaseMap, AbortFailuresAndTheFolderName) {
    write("533945/k-kirogu.pnt", "layer 1 X\ndata id=1 1 1\ndata id=2 2 2\ndata id=3 3 3\n");
    I::FeatureObserver = [](std::int64_t n) {
        if (n == 2) G::ImportAbortRequested = true;
    };
    EXPECT_FALSE(I::ImportRiverBaseMap(map, (data / "533945").string(), true, db(), "河川基盤", 1));
    EXPECT_TRUE(fs::exists(data / "533945" / "k-kirogu.pnt.term")) << "Term on abort";
    EXPECT_EQ(map.KvrGetLayDatCnt("KB0004K", 1), 2);
    EXPECT_TRUE(shown().empty());
    I::FeatureObserver = nullptr;
    G::ImportAbortRequested = false;

    // A folder name that is no grid-square code is an error; so is a reader that is not there.
    write("sheet/k-kirogu.pnt", "layer 1 X\n");
    EXPECT_FALSE(I::ImportRiverBaseMap(map, (data / "sheet" / "").string(), true, db(), "河川基盤", 1));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("(13)"), std::string::npos) << shown()[0];
    ASSERT_EQ(registry.regsvr(SCRIPTED_READER, "-u"), 0);
    EXPECT_FALSE(I::ImportRiverBaseMap(map, (data / "533945").string(), true, db(), "河川基盤", 1));
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_NE(shown()[1].find("KelvraKiban.KelvraCnvKiban"), std::string::npos) << shown()[1];

    // Without a system database nothing is read.
    fs::remove(appDir / "dornsys.mdb");
    EXPECT_FALSE(I::ImportRiverBaseMap(map, (data / "533945").string(), true, db(), "河川基盤", 3));
    EXPECT_EQ(shown().size(), 3u);
}
