// The JPGIS imports against a real map control and project database: the layer building
// over records set by the test, and whole files through the dispatcher.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "app/jpgis/jpgis_procedures.h"
#include "app/import/modImport.h"
#include "app/jpgis/jpgis_records.h"
#include "common/dao/sql_dialect.h"
#include "common/vb/random.h"
#include "common/vb/strings.h"
#include "tests/app/import/import_fixture.h"
#include "tests/app/jpgis/jpgis_test_support.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;
using Strings = std::vector<std::string>;

namespace {

// Records as a reader would hold them after reading a file.
struct SetReader : jpgis::JpgisReader {
    // Leave this uncalled to test a dataset without a name, in which case the layers are named
    // after the file in the path handed to build.
    void name(std::string n) { layerName_ = std::move(n); }
    // The defaults, one empty name with one empty value, stand for a record without attributes:
    // such a record leads to neither a table nor a row.
    void point(double lon, double lat, Strings names = {""}, Strings values = {""}) {
        jpgis::JpgisPoint& p = points_.emplace_back();
        p.X = lon;
        p.Y = lat;
        p.AtrNames = std::move(names);
        p.AtrValues = std::move(values);
    }
    // Appends to whichever list it is given, so lines and polygons share one way of being filled.
    // Coordinates are in degrees, longitude and latitude in parallel vectors that must have the
    // same length.
    void shape(jpgis::ShapeList& list, std::vector<double> lon, std::vector<double> lat, Strings names,
               Strings values) {
        jpgis::JpgisShape& s = list.emplace_back();
        s.X = std::move(lon);
        s.Y = std::move(lat);
        s.AtrNames = std::move(names);
        s.AtrValues = std::move(values);
    }
    void line(Strings names = {""}, Strings values = {""}) { shape(lines_, {139.0, 139.1}, {35.0, 35.1}, names, values); }
    // A triangle given by its three corners, without repeating the first one at the end.
    void polygon(Strings names = {""}, Strings values = {""}) {
        shape(polygons_, {139.0, 139.1, 139.1}, {35.0, 35.0, 35.1}, names, values);
    }
};

// Layer-building tests fill a SetReader and call build, which collects its results in layers;
// whole-file tests go through ImportByFormat and find theirs in G::Layers. Both put figures into
// map and attributes into db(). SetUp and TearDown clear the global read observer on either side,
// so a lambda set by one test cannot run in the next, even when an assertion ends the test early.
class JpgisImport : public ImportFixture {
protected:
    // Starts with one blank entry so that slot 0 stays unused and imported layers count from 1,
    // the numbering codes() relies on.
    std::vector<LayerEntry> layers{LayerEntry{}};
    I::ImportPump pump;

    void SetUp() override {
        ImportFixture::SetUp();
        // Has to follow the base SetUp, which creates appDir: copy_file throws when the target
        // directory does not exist.
        std::filesystem::copy_file(std::filesystem::path(DORN_BIN_DIR) / "dornsys.mdb", appDir / "dornsys.mdb");
        I::RegisterJpgisProcedures();
        I::JpgisReadObserver = nullptr;
    }
    void TearDown() override {
        I::JpgisReadObserver = nullptr;
        ImportFixture::TearDown();
    }

    // Always imports into group 1. The argument first is the number the layer codes start from:
    // with the default 4 and a dataset that matches no template, the first layer becomes JP10004.
    bool build(const SetReader& r, bool attrs = true, std::int32_t first = 4, const std::string& path = "/d/file.xml") {
        return I::BuildJpgisLayers(map, r, path, attrs, db(), 1, first, layers, pump);
    }
    std::vector<std::string> codes() const {
        std::vector<std::string> c;
        for (std::size_t i = 1; i < layers.size(); ++i) c.push_back(layers[i].Code);
        return c;
    }
    // What the sqlite3 shell reads from the project database once the project is committed.
    std::string sql(const std::string& query, bool all = false) {
        // The shell is a separate process and sees only committed data, so the open transaction is
        // committed first. A new one is begun at once, because later code, including the next call
        // of sql, expects a transaction to be open.
        G::DbWorkspace->CommitTrans();
        G::DbWorkspace->BeginTrans();
        // The query sits inside double quotes on the command line, so it must not contain double
        // quotes, dollar signs or backquotes; text literals use single quotes. With stderr joined
        // to stdout, an SQL error becomes the returned text and shows up in the failed comparison.
        const std::string cmd = "sqlite3 '" + dir.filePath("p.mdb").toStdString() + "' \"" + query + "\" 2>&1";
        return all ? jpgis::test::commandOutput(cmd) + "\n" : firstLine(cmd);
    }
    bool haveSqlite() { return !firstLine("command -v sqlite3").empty(); }
    // Returns the coordinates interleaved, so two points give x0, y0, x1, y1. A datum that does
    // not exist gives an empty vector, which callers tell apart by its size.
    std::vector<double> xy(const std::string& code, int group, int id) {
        std::int32_t type = 0, tag = 0, count = 0, active = 0;
        if (!map.KvrGetDatInfoEx(code, group, id, type, tag, count, active)) return {};
        std::vector<double> x(static_cast<std::size_t>(count)), y(x.size());
        map.KvrGetDatPnt(code, group, id, x, y);
        std::vector<double> out;
        for (std::size_t k = 0; k < x.size(); ++k) out.insert(out.end(), {x[k], y[k]});
        return out;
    }
};

}  // namespace

TEST_F(JpgisImport, PointsAndPolygonsOfAPlainNameTakeNumberedCodes) {
    SetReader r;
    r.name("Spring");
    // Five points against two polygons, so that swapped layers would show in the counts below.
    for (int i = 0; i < 5; ++i) r.point(139.25, 35.5);
    r.polygon();
    r.polygon();
    ASSERT_TRUE(build(r));
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_TRUE(layers[0].Code.empty());
    // Codes are numbered by the layers made, in the order points then polygons: with no line
    // records, the polygons take 5, directly after the points' 4.
    EXPECT_EQ(codes(), (Strings{"JP10004", "JP10005"}));
    EXPECT_EQ(layers[1].Name, "Spring.ポイント");
    EXPECT_EQ(layers[2].Name, "Spring.ポリゴン");
    EXPECT_EQ(layers[1].Type, 1);
    EXPECT_EQ(layers[2].Type, 3);
    EXPECT_TRUE(layers[1].IsActive);
    EXPECT_FALSE(layers[2].IsActive);
    EXPECT_TRUE(layers[1].Draw && layers[2].Draw);
    EXPECT_EQ(map.KvrGetLayDatCnt("JP10004", 1), 5);
    EXPECT_EQ(map.KvrGetLayDatCnt("JP10005", 1), 2);
    EXPECT_FALSE(layers[1].HasAttrTable) << "records without attributes make no table";
}

TEST_F(JpgisImport, ASingleLayerIsNamedByTheDataset) {
    SetReader r;
    r.name("Spring");
    r.line();
    ASSERT_TRUE(build(r));
    EXPECT_EQ(codes(), Strings{"JP10004"});
    // With just one kind of figure present the name gets no kind suffix, unlike the two-layer case
    // above.
    EXPECT_EQ(layers[1].Name, "Spring");
    EXPECT_EQ(map.KvrGetLayDatCnt("JP10004", 1), 1) << "the probe of the only record leaves it to be imported";
}

TEST_F(JpgisImport, ADatasetWithoutNameTakesTheFilesName) {
    SetReader r;
    r.point(139.25, 35.5);
    r.line();
    // The name expected below is the last part of this path without its extension:
    // /data/river-2024.xml gives river-2024.
    ASSERT_TRUE(build(r, true, 1, "/data/river-2024.xml"));
    EXPECT_EQ(codes(), (Strings{"JP10001", "JP10002"}));
    EXPECT_EQ(layers[1].Name, "river-2024.ポイント");
}

TEST_F(JpgisImport, ATemplateCodeGoesToItsKindOnlyAndItsRowsGoByPosition) {
    if (!haveSqlite()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    // The template ElevPt is a point layer.
    SetReader r;
    r.name("ElevPt");
    r.point(139.25, 35.5, {"a", "b"}, {"1", "2"});
    // The names are swapped in the second record of each kind, which is what separates matching by
    // position from matching by name.
    r.point(139.3, 35.6, {"b", "a"}, {"3", "4"});
    r.line({"a", "b"}, {"5", "6"});
    r.line({"b", "a"}, {"7", "8"});
    ASSERT_TRUE(build(r));
    // The point layer takes the template's own code yet still uses up number 4, so the line layer
    // gets 5.
    EXPECT_EQ(codes(), (Strings{"ElevPt", "JP10005"})) << "points and lines never share a layer";
    EXPECT_EQ(layers[1].Name, "ElevPt.ポイント");
    // The record with names b, a and values 3, 4 is stored as a=3, b=4, giving 34; the names in
    // the record play no part.
    EXPECT_EQ(sql("SELECT group_concat(a || b, ' ') FROM A_ElevPt"), "12 34") << "by position";
    // Here the record with names b, a and values 7, 8 is stored as b=7, a=8, so a followed by b
    // reads 87.
    EXPECT_EQ(sql("SELECT group_concat(a || b, ' ') FROM A_JP10005"), "56 87") << "by name";
}

TEST_F(JpgisImport, ATemplateCodeNoLayerTookKeepsTheKindInTheName) {
    SetReader r;
    r.name("ElevPt");
    r.line();
    ASSERT_TRUE(build(r));
    EXPECT_EQ(codes(), Strings{"JP10004"});
    EXPECT_EQ(layers[1].Name, "ElevPt.ライン") << "the templates must not stand in for this layer";
}

TEST_F(JpgisImport, AttributeTablesGrowByNewNamesAndASingleAttributeIsWritten) {
    if (!haveSqlite()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    SetReader r;
    r.name("Spring");
    r.point(139.25, 35.5, {"name"}, {"泉"});
    r.point(139.25, 35.5, {"name", "depth.m"}, {"井", "3"});
    r.point(139.25, 35.5);
    // The same name twice in one record: the values share one column, joined by a comma, as a,b.
    r.point(139.25, 35.5, {"name", "name"}, {"a", "b"});
    ASSERT_TRUE(build(r));
    EXPECT_TRUE(layers[1].HasAttrTable);
    // The column for depth.m is called depthm, without the dot. It comes in with the second
    // record, so the first row, written with a name only, reads as null there and prints as a
    // dash.
    EXPECT_EQ(sql("SELECT group_concat(name || '/' || ifnull(depthm, '-'), ' ') FROM A_JP10004"), "泉/- 井/3 a,b/-")
        << "a record without attributes writes no row";
    // The two attribute columns name and depthm, plus two that each attribute table has in front
    // of them.
    EXPECT_EQ(sql("SELECT count(*) FROM pragma_table_info('A_JP10004')"), "4");
}

TEST_F(JpgisImport, WithoutAttributesNoTablesAndNoRows) {
    SetReader r;
    r.name("Spring");
    r.point(139.25, 35.5, {"name", "kind"}, {"a", "1"});
    r.line({"name"}, {"b"});
    ASSERT_TRUE(build(r, false));
    EXPECT_FALSE(db().TableExists("A_JP10004"));
    EXPECT_FALSE(db().TableExists("A_JP10005"));
    EXPECT_EQ(map.KvrGetLayDatCnt("JP10004", 1), 1);
    EXPECT_EQ(map.KvrGetLayDatCnt("JP10005", 1), 1);
}

TEST_F(JpgisImport, AbortAfterTheTenthPoint) {
    SetReader r;
    r.name("Spring");
    for (int i = 0; i < 30; ++i) r.point(139.25, 35.5);
    r.line();
    // The stop is requested during the callback for the tenth feature, which is itself kept: ten
    // points are in the map, and the line layer is never begun, so only one code is listed. The
    // fixture's TearDown clears both the observer and the flag.
    I::FeatureObserver = [](std::int64_t done) {
        if (done == 10) G::ImportAbortRequested = true;
    };
    EXPECT_FALSE(build(r));
    EXPECT_EQ(map.KvrGetLayDatCnt("JP10004", 1), 10);
    EXPECT_EQ(codes(), Strings{"JP10004"});
}

TEST_F(JpgisImport, PositionsInAZoneNineProjectAgreeWithProj) {
    if (firstLine("command -v cs2cs").empty()) GTEST_SKIP() << "PROJ's cs2cs is not installed";
    SetReader r;
    r.name("Spring");
    // The second position is the origin of the projection, so both expected values there are
    // practically zero; the others lie to its south-west and north-east.
    const double lon[] = {139.25, 139.8333333333333, 140.5}, lat[] = {35.5, 36.0, 36.75};
    for (int i = 0; i < 3; ++i) r.point(lon[i], lat[i]);
    ASSERT_TRUE(build(r));
    for (int i = 0; i < 3; ++i) {
        char cmd[256];
        std::snprintf(cmd, sizeof cmd,
                      "echo '%.10f %.10f' | cs2cs -f %%.6f +proj=longlat +ellps=GRS80 +to +proj=tmerc +lat_0=36 "
                      "+lon_0=139.8333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80",
                      lon[i], lat[i]);
        // The projection tool prints easting before northing, the same order in which xy returns a
        // point. The tolerance of 0.001 is one millimetre.
        double e = 0, n = 0;
        ASSERT_EQ(std::sscanf(firstLine(cmd).c_str(), "%lf %lf", &e, &n), 2);
        const auto p = xy("JP10004", 1, i + 1);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_NEAR(p[0], e, 0.001) << i;
        EXPECT_NEAR(p[1], n, 0.001) << i;
    }
}

TEST_F(JpgisImport, TheSameDatasetInBothGenerationsImportsAlike) {
    if (!haveSqlite()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    const auto same = test::dataDir() / "jpgis" / "same";
    // Turns an import into one text: the layer rows, then for each code with an attribute table
    // its SQL dump and the coordinates of its figures, to six decimals. Comparing two such texts
    // compares everything in them at once.
    auto dump = [&](int group) {
        std::string out = sql("SELECT * FROM [T_レイヤ] ORDER BY No", true);
        for (const std::string code : {"JP10001", "JP10002", "JP10003", "JP10004", "JP10005", "JP10006"}) {
            if (!db().TableExists("A_" + code)) continue;
            out += sql(".dump A_" + code, true);
            for (int id = 1; id <= map.KvrGetLayDatCnt(code, group); ++id) {
                out.append(code).append("/").append(std::to_string(id)).append(":");
                for (double v : xy(code, group, id)) out.append(" ").append(std::to_string(v));
                out += "\n";
            }
        }
        return out;
    };
    // Both imports are preceded by the same seed, since the layer rows are compared as text and a
    // randomly drawn value would have to agree too.
    vb::Randomize(7);
    ASSERT_TRUE(I::ImportByFormat(map, (same / "gen1" / "spring.xml").string(), "JPGIS", 0, 0)) << ::testing::PrintToString(shown());
    const std::string first = dump(G::ProjMaxGroupNo);
    // Guards the final comparison: two dumps without any rows would also be equal.
    EXPECT_NE(first.find("INSERT INTO"), std::string::npos) << first;

    // The project as it was before, for the second generation.
    map.KvrDelGrpDat(G::ProjMaxGroupNo);
    // The codes come from G::Layers, so tables and map layers must be removed before that list is
    // reset. Slot 0 is skipped as it holds no imported layer.
    for (int i = 1; i <= G::Layers.UBound(); ++i) {
        if (db().TableExists("A_" + G::Layers[i].Code)) db().Execute("DROP TABLE [A_" + G::Layers[i].Code + "]");
        map.KvrDelLayDat(G::Layers[i].Code);
    }
    db().Execute("DELETE FROM [T_レイヤ]");
    G::Layers.reset();
    // Sends the second import to the same group number and codes as the first; otherwise the dumps
    // would differ for that reason alone.
    G::ProjMaxGroupNo = 0;
    vb::Randomize(7);
    ASSERT_TRUE(I::ImportByFormat(map, (same / "gen2" / "spring.xml").string(), "JPGIS", 0, 0)) << ::testing::PrintToString(shown());
    EXPECT_EQ(dump(G::ProjMaxGroupNo), first);
}

TEST_F(JpgisImport, FilesThatFailOrStop) {
    const auto gen2 = test::readFile(test::dataDir() / "jpgis" / "same" / "gen2" / "spring.xml");
    // Truncated: the error box, false, and nothing of the file in the map.
    const auto truncated = write("t/spring.xml", gen2.substr(0, gen2.size() * 2 / 3));
    EXPECT_FALSE(I::ImportByFormat(map, truncated.string(), "JPGIS", 0, 0));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("spring.xml"), std::string::npos) << shown()[0];
    EXPECT_EQ(map.KvrGetLayDatCnt("JP10001", G::ProjMaxGroupNo), 0);
    EXPECT_EQ(G::Layers.UBound(), 0);
    EXPECT_EQ(map.KvrGetLayCount(), 0) << "no empty layer of the failed file stays in the map";

    // Stopped while parsing: false, at most one feature.
    std::string many = gen2.substr(0, gen2.find("<Spring"));
    // Cuts out the first feature alone, from its opening tag up to the start of f2. Repeated 3000
    // times behind the original head, it makes a file long enough to be stopped halfway; the
    // closing tags are added by hand.
    const std::string one = gen2.substr(gen2.find("<Spring"), gen2.find("<Spring id=\"f2\"") - gen2.find("<Spring"));
    for (int i = 0; i < 3000; ++i) many += one;
    many += "</dataset></GI>\n";
    const auto big = write("b/spring.xml", many);
    I::JpgisReadObserver = [](long value) {
        if (value > 300) G::ImportAbortRequested = true;
    };
    EXPECT_FALSE(I::ImportByFormat(map, big.string(), "JPGIS", 0, 0));
    EXPECT_LE(map.KvrGetLayDatCnt("JP10001", G::ProjMaxGroupNo), 1);
    // The boxes are not cleared within this test, so the count is cumulative: the one box is still
    // that of the truncated file. The unreadable file makes it two, the refused one three.
    EXPECT_EQ(shown().size(), 1u) << "a stop is no error";
    // The request is global and would otherwise still be set when the imports below start.
    G::ImportAbortRequested = false;
    I::JpgisReadObserver = nullptr;

    // A first-generation file that cannot be read: the user is told, the log says why.
    const auto bad = write("c/bad.xml", "<?xml version='1.0'?>\n<GI xmlns:a='x/standardSchemas'><dataset>"
                                        "<GM_Curve id='c'/></dataset></GI>");
    EXPECT_FALSE(I::ImportByFormat(map, bad.string(), "JPGIS", 0, 0));
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_NE(shown()[1].find("no point array"), std::string::npos) << shown()[1];
    EXPECT_NE(test::readFile(appDir / "ImportErr.log").find("JPGIS Import Err : " + bad.string()), std::string::npos);

    // Neither generation: refused with the message, and that is no failure.
    const auto other = write("d/other.xml", "<?xml version='1.0'?>\n<GI><dataset/></GI>\n");
    EXPECT_TRUE(I::ImportByFormat(map, other.string(), "JPGIS", 0, 0));
    ASSERT_EQ(shown().size(), 3u);
    EXPECT_EQ(shown()[2], "このフォーマットには対応していません。");
}

// Files whose features carry no figure the readers take: no layer, no template in their
// place, and the user told, whichever reader reads them.
TEST_F(JpgisImport, AFileWithNothingToImportAddsNoLayer) {
    const auto gen2 = write("n2/survey.xml",
                            "<?xml version='1.0' encoding='UTF-8'?>\n"
                            "<GI xmlns:jps='http://example.org/jpgis/standardSchemas2.1'><dataset>"
                            "<Survey id='s1'><fid>1</fid><name>測量</name><date>2020-01-01</date></Survey>"
                            "</dataset></GI>\n");
    const auto gen1 = write("n1/survey.xml",
                            "<?xml version='1.0' encoding='UTF-8'?>\n"
                            "<GI xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                            "xsi:schemaLocation='http://example.org/jpgis/standardSchemas survey.xsd'>"
                            "<dataset><Survey id='s1'><Survey.name>測量</Survey.name></Survey></dataset></GI>\n");
    const struct {
        const char* road;
        std::filesystem::path path;
        std::function<bool()> run;
    } cases[] = {
        {"second generation, SAX", gen2, [&] { return I::ImportByFormat(map, gen2.string(), "JPGIS", 0, 0); }},
        {"second generation, document tree", gen2,
         [&] {
             Feedback none;
             return I::ImportJpgisDom(map, gen2.string(), true, db(), 1, 1, layers, "VER2", none);
         }},
        {"first generation", gen1, [&] { return I::ImportByFormat(map, gen1.string(), "JPGIS", 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        // Each case expects exactly one message, so those of the case before must go first.
        boxes.clear();
        EXPECT_FALSE(c.run());
        EXPECT_EQ(shown(), Strings{c.path.string() + "には取り込める図形がありません。"});
        EXPECT_EQ(G::Layers.UBound(), 0);
        EXPECT_EQ(map.KvrGetLayCount(), 0);
    }
}

TEST_F(JpgisImport, OneLongValueIsKeptWholeAndTheRestImported) {
    // The sample's second spot has a name of 400 characters, more than a text column holds.
    ASSERT_TRUE(I::ImportByFormat(map, jpgis::test::gen2Sample().string(), "JPGIS", 0, 0)) << ::testing::PrintToString(shown());
    EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
    std::string longest;
    std::string code;
    for (int i = 1; i <= G::Layers.UBound(); ++i) {
        const std::string table = "A_" + G::Layers[i].Code;
        if (!db().TableExists(table)) continue;
        const auto def = db().GetTableDef(table);
        auto rs = db().OpenRecordset("SELECT * FROM " + dao::bracketName(table), dao::RecordsetType::Snapshot);
        for (; !rs->Eof(); rs->MoveNext())
            for (int f = 2; f < rs->FieldCount(); ++f) {
                const std::string v = rs->Get(f).toString();
                // Lengths are compared in characters, not bytes. Only a strictly longer value
                // replaces the one held, and code remembers its layer for the feature count at the
                // end.
                if (vb::Len(v) > vb::Len(longest)) {
                    longest = v;
                    code = G::Layers[i].Code;
                }
            }
        // The table keeps its indexes.
        EXPECT_EQ(def.Indexes.size(), 3u) << table;
    }
    EXPECT_EQ(vb::Len(longest), 400u);
    // Here size and substr both count bytes, so the prefix is cut at a character boundary although
    // each of its characters takes several bytes.
    EXPECT_EQ(longest.substr(0, std::string("長い説明").size()), "長い説明");
    EXPECT_GE(map.KvrGetLayDatCnt(code, G::ProjMaxGroupNo), 2) << "the other features are there too";
}
