// The converter import against a real map control and project database: MIF and the
// control-point lists through KelvraGmap made by ProgID, SIMA, DXF and GAU through a
// scripted reader registered under their ProgIDs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include "app/import/converter_caller.h"
#include "app/import/modImport.h"
#include "app/import/modImportConverter.h"
#include "app/import/outside/dxf_file.h"
#include "common/text/cp932.h"
#include "tests/app/import/import_fixture.h"
#include "tests/app/import/outside/ogr_texts.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;

namespace {

const char* const kMifHead =
    "Version 300\nCharset \"WindowsJapanese\"\nDelimiter \",\"\n"
    "CoordSys NonEarth Units \"m\" Bounds (-100000, -100000) (100000, 100000)\n"
    "Columns 2\n  名称 Char(20)\n  番号 Integer\nData\n";
// Three points and two regions, the first closed, the second not.
const char* const kMifBody =
    "Point 100 200\nRegion 1\n  4\n0 0\n10 0\n10 10\n0 0\nPoint 110 210\nPoint 120 220\nRegion 1\n  3\n0 0\n5 0\n5 5\n";
const char* const kMid = "\"駅\",1\n\"池\",2\n\"橋\",3\n\"塔\",4\n\"湖\",5\n";

std::string cp932(const std::string& s) { return text::utf8ToCp932(s).value(); }

// A drawing's group codes and values, a line each.
std::string dxfLines(std::initializer_list<const char*> l) {
    std::string text;
    for (const char* line : l) text.append(line).append("\n");
    return text;
}

class ConverterImport : public ImportFixture {
protected:
    std::vector<LayerEntry> layers;

    std::filesystem::path mif(const std::string& name, const std::string& body = kMifBody, const std::string& mid = kMid) {
        write(name + ".mid", cp932(mid));
        return write(name + ".mif", cp932(kMifHead + body));
    }
    bool converter(const std::filesystem::path& path, const std::string& format, std::int32_t group, std::int32_t number) {
        return I::ImportByConverter(map, path.string(), format, true, db(), group, number, layers);
    }
    std::vector<std::pair<std::string, std::int16_t>> made() const {
        std::vector<std::pair<std::string, std::int16_t>> m;
        for (const auto& e : layers) m.emplace_back(e.Code, e.Type);
        return m;
    }
    std::vector<double> xs(const std::string& code, int group, int id) {
        std::int32_t type = 0, tag = 0, count = 0, active = 0;
        if (!map.KvrGetDatInfoEx(code, group, id, type, tag, count, active)) return {};
        std::vector<double> x(static_cast<std::size_t>(count)), y(x.size());
        map.KvrGetDatPnt(code, group, id, x, y);
        std::vector<double> xy;
        for (std::size_t k = 0; k < x.size(); ++k) xy.insert(xy.end(), {x[k], y[k]});
        return xy;
    }
    // What the sqlite3 shell reads from the project database once the project is committed.
    std::string sql(const std::string& query) {
        G::DbWorkspace->CommitTrans();
        G::DbWorkspace->BeginTrans();
        return firstLine("sqlite3 '" + dir.filePath("p.mdb").toStdString() + "' \"" + query + "\" 2>&1");
    }
    std::string script(const std::string& name, const std::string& content) { return write(name, content).string(); }
};

}  // namespace

TEST_F(ConverterImport, MifPointsAndRegionsBecomeTwoLayers) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    ASSERT_TRUE(converter(mif("a"), "MIF", 1, 12)) << ::testing::PrintToString(shown());
    EXPECT_EQ(made(), (std::vector<std::pair<std::string, std::int16_t>>{{"MIF0012", 1}, {"MIF0014", 3}}));
    EXPECT_EQ(layers[0].Index, 200);
    EXPECT_EQ(layers[1].Index, 201);
    EXPECT_EQ(map.KvrGetLayDatCnt("MIF0012", 1), 3);
    EXPECT_EQ(map.KvrGetLayDatCnt("MIF0014", 1), 2);
    EXPECT_EQ(xs("MIF0012", 1, 1), (std::vector<double>{100, 200}));
    EXPECT_EQ(xs("MIF0012", 1, 3), (std::vector<double>{120, 220}));
    // The closed ring is passed as it is, the open one closed by one point.
    EXPECT_EQ(xs("MIF0014", 1, 1), (std::vector<double>{0, 0, 10, 0, 10, 10, 0, 0}));
    EXPECT_EQ(xs("MIF0014", 1, 2), (std::vector<double>{0, 0, 5, 0, 5, 5, 0, 0}));
    EXPECT_EQ(sql("SELECT count(*) FROM A_MIF0012"), "3");
    EXPECT_EQ(sql("SELECT group_concat([Group] || ':' || DatID || ':' || 名称 || ':' || 番号, ' ') FROM A_MIF0012"),
              "1:1:駅:1 1:2:橋:3 1:3:塔:4");
    EXPECT_EQ(sql("SELECT count(*) FROM A_MIF0014"), "2");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(map.get_MapDraw());
    EXPECT_EQ(G::ImportLayerCounters[0], 2);
}

// Rectangles come from the reader as two opposite corners; the map gets their outlines.
TEST_F(ConverterImport, AGroupTakesExactlyTheRoomOfItsLayersFigures) {
    // Five lines, so that a block grown by doubling would show unused room.
    std::string lines = "layer 2\n";
    for (int k = 0; k < 5; ++k) lines += "data " + std::to_string(k) + " 0; " + std::to_string(k) + " 1\n";
    ASSERT_TRUE(converter(script("five.scr", lines), "DXF", 1, 1)) << ::testing::PrintToString(shown());
    const auto& store = ctrl->store();
    const auto& data = store.group(store.FindGroupSlot("DXF0002", 1)).data;
    EXPECT_EQ(data.size(), 5u);
    EXPECT_EQ(data.capacity(), 5u);
}

TEST_F(ConverterImport, MifRectanglesBecomeTheirOutlines) {
    ASSERT_TRUE(converter(mif("r", "Rect 0 0 4 3\nRoundrect 10 20 14 23 0.5\nRegion 1\n  2\n0 0\n1 1\n", "\"枠\",1\n\"角\",2\n\"線\",3\n"),
                          "MIF", 1, 1))
        << ::testing::PrintToString(shown());
    EXPECT_EQ(made(), (std::vector<std::pair<std::string, std::int16_t>>{{"MIF0003", 3}}));
    EXPECT_EQ(xs("MIF0003", 1, 1), (std::vector<double>{0, 0, 4, 0, 4, 3, 0, 3, 0, 0}));
    EXPECT_EQ(xs("MIF0003", 1, 2), (std::vector<double>{10, 20, 14, 20, 14, 23, 10, 23, 10, 20}));
    // A region of two points stays what the file says.
    EXPECT_EQ(xs("MIF0003", 1, 3), (std::vector<double>{0, 0, 1, 1, 0, 0}));
}

TEST_F(ConverterImport, AFolderOfControlPointListsGoesIntoOneLayer) {
    G::ProjCoordType = 0;
    G::ImportCoordType = 0;
    for (int f = 0; f < 2; ++f) {
        std::string txt;
        for (int i = 0; i < 10; ++i) {
            const int n = f * 10 + i;
            txt += "A01," + std::to_string(n) + ",点" + std::to_string(n) + "," + std::to_string(35 + n * 0.01) + "," +
                   std::to_string(139 + n * 0.01) + ",,,," + std::to_string(n) + ".5,40\n";
        }
        write("dnk/" + std::string(f ? "B.TXT" : "a.txt"), cp932(txt));
    }
    write("dnk/readme.doc", "not a list");
    ASSERT_TRUE(converter(data / "dnk/", "DNK", 1, 1)) << ::testing::PrintToString(shown());
    EXPECT_EQ(made(), (std::vector<std::pair<std::string, std::int16_t>>{{"DNK0001", 1}}));
    EXPECT_EQ(map.KvrGetLayDatCnt("DNK0001", 1), 20);
    // Files in name order, ids running on across them.
    const auto p20 = xs("DNK0001", 1, 20);
    ASSERT_EQ(p20.size(), 2u);
    EXPECT_NEAR(p20[0], (139.19 - 100) * 80000, 1e-6);
    EXPECT_NEAR(p20[1], 35.19 * 120000, 1e-6);
    auto rs = db().OpenRecordset("SELECT [DatID], [点番号], [点名称], [標高] FROM [A_DNK0001] ORDER BY [DatID]");
    int rows = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++rows) {
        EXPECT_EQ(rs->Get(0).toInt(), rows + 1);
        EXPECT_EQ(rs->Get(2).toString(), "点" + std::to_string(rows));
    }
    EXPECT_EQ(rows, 20);
}

TEST_F(ConverterImport, AListWithoutItsElevenFieldsGetsNoTable) {
    G::ProjCoordType = G::ImportCoordType = 0;
    const auto path = write("s.txt", cp932("Z03,基準点\nS01,1,点1,35.1,139.1,,,9,12.5,3\n"));
    ASSERT_TRUE(converter(path, "DNK", 1, 1)) << ::testing::PrintToString(shown());
    EXPECT_EQ(map.KvrGetLayDatCnt("DNK0001", 1), 1);
    EXPECT_FALSE(db().TableExists("A_DNK0001"));
    // The same list read as DNS has the five fields of its kind.
    layers.clear();
    ASSERT_TRUE(converter(path, "DNS", 2, 1));
    EXPECT_TRUE(db().TableExists("A_DNS0001"));
}

TEST_F(ConverterImport, OutsideConvertersByKind) {
    struct Case {
        const char* format;
        std::string script;
        std::vector<double> first;        // points of feature 1 of the first layer
        std::vector<std::string> columns;  // of the first layer's table; empty: none
    };
    const Case cases[] = {
        {"SIMA", "header A01,x,現場A\nlayer 1\nnames 点名,種別\ndata 100 200 | P1,基準\nlayer 2\nnames 点名,種別\ndata 1 2; 3 4 | L1,道\n",
         {200, 100}, {"Group", "DatID", "現場名", "点名", "種別"}},
        {"DXF", "layer 2\nnames a\ndata 100 200; 300 400 | x\n", {100, 200, 300, 400}, {}},
        {"GAU", "layer 1\ndata 100000 200000\nlayer 4\ncircle 1000 2000 500\n", {100, 200}, {}},
    };
    int group = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        layers.clear();
        ++group;
        ASSERT_TRUE(converter(script(std::string(c.format) + ".scr", c.script), c.format, group, 1))
            << ::testing::PrintToString(shown());
        const std::string code = std::string(c.format) + "0001";
        const std::string first = layers[0].Code;
        EXPECT_EQ(xs(first, group, 1), c.first);
        if (c.columns.empty()) {
            EXPECT_FALSE(db().TableExists("A_" + first));
        } else {
            std::vector<std::string> cols;
            for (const auto& f : db().GetTableDef("A_" + first).Fields) cols.push_back(f.Name);
            EXPECT_EQ(cols, c.columns);
        }
    }
    // SIMA: the site name of the header is every row's first value.
    auto rs = db().OpenRecordset("SELECT [現場名], [点名] FROM [A_SIMA0002]");
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Get(0).toString(), "現場A");
    EXPECT_EQ(rs->Get(1).toString(), "L1");
    // GAU: circle centres and radii in thousandths alike.
    EXPECT_EQ(xs("GAU0004", 3, 1), (std::vector<double>{1, 2}));
    std::vector<double> x(1), y(1), z(1);
    ASSERT_TRUE(map.KvrGetDatPntEx("GAU0004", 3, 1, x, y, z));
    EXPECT_DOUBLE_EQ(z[0], 0.5);
}

TEST_F(ConverterImport, TextsBecomeLabelledFeaturesWithoutRows) {
    const auto path = script("t.scr", "layer 5\ntext 5 6 地名1\ntext 7 8 地名2\n");
    ASSERT_TRUE(converter(path, "SIMA", 1, 1));
    EXPECT_EQ(made(), (std::vector<std::pair<std::string, std::int16_t>>{{"SIMA0005", 5}}));
    const DatumRecord* d = datum("SIMA0005", 1, 2);
    ASSERT_TRUE(d && d->label());
    EXPECT_EQ(d->label()->text, "地名2");
    EXPECT_EQ(xs("SIMA0005", 1, 2), (std::vector<double>{8, 7}));
    EXPECT_FALSE(db().TableExists("A_SIMA0005"));
}

TEST_F(ConverterImport, AbortDuringTheFifthFeatureKeepsFive) {
    std::string s = "layer 1\nnames n\n";
    for (int i = 0; i < 9; ++i) s += "data " + std::to_string(i) + " 1 | v\n";
    const auto path = script("many.scr", s);
    I::FeatureObserver = [](std::int64_t n) {
        if (n == 5) G::ImportAbortRequested = true;
    };
    EXPECT_FALSE(converter(path, "SIMA", 1, 1));
    EXPECT_EQ(map.KvrGetLayDatCnt("SIMA0001", 1), 5);
    EXPECT_TRUE(std::filesystem::exists(path + ".term")) << "Term is called on abort";
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ConverterImport, FailuresAreReportedNotEmptySuccesses) {
    struct Case {
        const char* what;
        std::string path;
        const char* format;
        const char* message;  // part of the box's text
    };
    const Case cases[] = {
        {"a missing file", (data / "nothing.mif").string(), "MIF", "ファイルが見つかりません"},
        {"a reader that cannot read it", script("bad.scr", "layer 1\ndata 1 1\nfail read\n"), "DXF", "読み込めません"},
        {"a GAU folder", (data / "").string(), "GAU", "フォルダ"},
        {"a code of no converter", script("x.scr", ""), "XYZ", "このフォーマットには対応していません。"},
        {"a layer type beyond text", script("t9.scr", "layer 9\ndata 1 1\n"), "SIMA", "レイヤ種別"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        EXPECT_FALSE(converter(c.path, c.format, 1, 1));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find(c.message), std::string::npos) << boxes.boxes()[0].text;
        EXPECT_TRUE(map.get_MapDraw());
    }
    // Columns the database refuses (names that differ only in case): the table's own error
    // box, and no second one.
    boxes.clear();
    write("clash.mid", "\"a\",\"b\"\n");
    const auto clashing = write("clash.mif", "Version 300\nDelimiter \",\"\nColumns 2\n  AB Char(5)\n  ab Char(5)\nData\nPoint 1 1\n");
    EXPECT_FALSE(converter(clashing, "MIF", 1, 1));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    // An Init that fails is no success either.
    ::setenv("DORN_SCRIPTED_FAIL_INIT", "1", 1);
    boxes.clear();
    EXPECT_FALSE(converter(script("ok.scr", "layer 1\ndata 1 1\n"), "SIMA", 2, 1));
    ::unsetenv("DORN_SCRIPTED_FAIL_INIT");
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(map.KvrGetLayDatCnt("SIMA0001", 2), 0);
}

TEST_F(ConverterImport, TokyoPlaneDataIntoAJgdProjectIsShiftedByTheGrid) {
    if (!gridTransformer()) GTEST_SKIP() << "TKY2JGD.par is not in the shared data";
    G::ImportDatumIsWorld = 0;
    const auto path = script("tokyo.scr", "layer 1\ndata -50000 -100000\ndata 12000 -30000\n");
    // Without the grid: refused with the message, nothing imported.
    EXPECT_FALSE(converter(path, "SIMA", 1, 1));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("TKY2JGD.par"), std::string::npos);
    EXPECT_EQ(map.KvrGetLayDatCnt("SIMA0001", 1), 0);
    // With it, every point equals ShiftPlane of the real grid.
    std::filesystem::create_symlink(test::sharedDataDir() / "TKY2JGD.par", appDir / "TKY2JGD.par");
    ASSERT_TRUE(converter(path, "SIMA", 2, 1)) << ::testing::PrintToString(shown());
    const double in[][2] = {{-50000, -100000}, {12000, -30000}};
    for (int id = 1; id <= 2; ++id) {
        double n = 0, e = 0;
        ASSERT_EQ(gridTransformer()->ShiftPlane(in[id - 1][0], in[id - 1][1], 9, n, e), geodesy::GeoStatus::Ok);
        const auto p = xs("SIMA0001", 2, id);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_NEAR(p[0], e, 1e-6);
        EXPECT_NEAR(p[1], n, 1e-6);
        EXPECT_GT(std::abs(p[0] - in[id - 1][1]), 100) << "moved by the shift";
    }
}

// The SIMA reader the program ships, registered in place of the scripted one.
TEST_F(ConverterImport, ARealSimaFileThroughTheShippedReader) {
    ASSERT_EQ(registry.regsvr("libKelvraSm.so"), 0);
    const auto path = write("site.sim", cp932("G00,01,現場X,\nZ00,座標データ\nA00,\n"
                                              "A01,1,P1,-50000.000,-100000.000,10.5,\nA01,2,P2,-50010.000,-100020.000,,\nA99\n"));
    ASSERT_TRUE(converter(path, "SIMA", 1, 1)) << ::testing::PrintToString(shown());
    EXPECT_EQ(made(), (std::vector<std::pair<std::string, std::int16_t>>{{"SIMA0001", 1}}));
    EXPECT_EQ(xs("SIMA0001", 1, 2), (std::vector<double>{-100020, -50010}));
    auto rs = db().OpenRecordset("SELECT * FROM [A_SIMA0001] ORDER BY [DatID]");
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->FieldName(2), "現場名");
    EXPECT_EQ(rs->Get(2).toString(), "現場X");
    EXPECT_EQ(rs->Get("点名").toString(), "P1");
    EXPECT_EQ(rs->Get("標高").toString(), "10.5");
}

TEST_F(ConverterImport, ASimaFileThatStopsShortIsImportedAsFarAsItGoesAndSaysSo) {
    ASSERT_EQ(registry.regsvr("libKelvraSm.so"), 0);
    const auto path = write("cut.sim", cp932("G00,01,現場X,\nA00,\nA01,1,P1,-50000.000,-100000.000,10.5,\n"
                                             "A01,2,P2,-50010.000,-100020.000,,\nA01,3,P3,-50"));
    ASSERT_TRUE(converter(path, "SIMA", 1, 1)) << ::testing::PrintToString(shown());
    EXPECT_EQ(map.KvrGetLayDatCnt("SIMA0001", 1), 2);
    EXPECT_EQ(shown(), (std::vector<std::string>{modImport::ShortfallMessage(path.string(), "座標 2 点、画地 0 件")}));
    // A whole file says nothing.
    boxes.clear();
    const auto whole = write("whole.sim", cp932("G00,01,現場X,\nA00,\nA01,1,P1,-50000.000,-100000.000,10.5,\nA99\n"));
    ASSERT_TRUE(converter(whole, "SIMA", 2, 2));
    EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
}

// Where the file itself tells that a record was not read or that it was cut inside an
// object, what was read is imported and the user is told with the path and what was read.
TEST_F(ConverterImport, RecordsLostInAFileAreToldWithWhatWasRead) {
    ASSERT_EQ(registry.regsvr("libKelvraSm.so"), 0);
    const struct {
        const char* what;
        const char* name;
        const char* format;
        std::string text;
        const char* code;
        int features;
        std::string message;  // after the path
    } cases[] = {
        {"a SIMA coordinate that does not parse", "bad.sim", "SIMA",
         cp932("G00,01,現場X,\nA00,\nA01,1,P1,-50000.000,-100000.000,,\nA01,2,P2,-500x0.000,-100020.000,,\n"
               "A01,3,P3,-50020.000,-100040.000,,\nA99\n"),
         "SIMA0001", 2, "\n読めなかったのは 座標が数値でない座標レコード 1 件 です。読み込めたのは 座標 2 点、画地 0 件です。"},
        {"a MIF cut inside an object", "cut.mif", "MIF",
         "Version 300\nData\nPoint 1 1\nPoint 2 2\nPline 3\n0 0\n1 1\n", "MIF0001", 2, ""},
        {"a MIF number that does not parse", "bad.mif", "MIF",
         "Version 300\nData\nPoint 1 1\nLine 0 0 10 1%0\nPoint 2 2\n", "MIF0001", 2,
         "\n読めなかったのは 図形 1 件 です。読み込めたのは 図形 2 件です。"},
    };
    int group = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const auto path = write(c.name, c.text);
        ASSERT_TRUE(converter(path, c.format, group, 1)) << ::testing::PrintToString(shown());
        EXPECT_EQ(map.KvrGetLayDatCnt(c.code, group), c.features);
        const std::string expected = c.message.empty()
                                         ? modImport::ShortfallMessage(path.string(), "図形 2 件")
                                         : "ファイルの一部を読み込めませんでした。\n" + path.string() + c.message;
        EXPECT_EQ(shown(), std::vector<std::string>{expected});
        ++group;
    }
}

// The reader reads each object again from the file as the map asks for it: a file another
// program changes meanwhile loses the objects that no longer read as they did, and says so.
// The file is larger than what the reader reads ahead, so the change is met.
TEST_F(ConverterImport, AMifChangedWhileItIsImportedIsTold) {
    const int points = 40000, broken = 10;
    std::string body, mid;
    for (int i = 0; i < points; ++i) {
        body += "Point 10000 " + std::to_string(20000 + i % 1000) + "\n";
        mid += "\"駅\"," + std::to_string(i) + "\n";
    }
    const auto path = mif("moving", body, mid);
    std::string changed = cp932(kMifHead + body);
    for (int k = 0; k < broken; ++k) changed[changed.rfind("Point 10000", changed.size() - 1 - k * 18) + 7] = 'x';
    I::FeatureObserver = [&](std::int64_t n) {
        if (n == 1) write("moving.mif", changed);
    };
    ASSERT_TRUE(converter(path, "MIF", 1, 12));
    I::FeatureObserver = nullptr;
    EXPECT_EQ(map.KvrGetLayDatCnt("MIF0012", 1), points - broken);
    EXPECT_EQ(shown(), std::vector<std::string>{I::UnreadMessage(path.string(),
                                                                  "読めなかったのは 読み込んだ後でファイルが変わったレイヤ " +
                                                                      std::to_string(broken) + " 件 です。")});
}

// A MIF and MID that stop apart are imported as far as their objects and rows pair up, and
// the box says what was kept and what was left; a pair of which nothing pairs up is refused
// without a word of what was read.
TEST_F(ConverterImport, AMifPairThatStopsApartIsImportedAsFarAsItPairs) {
    const std::string mif = "Version 300\nDelimiter \",\"\nColumns 1\n  ID Integer\nData\nPoint 1 1\nPoint 2 2\nPoint 3 3\n";
    const struct {
        const char* mid;
        int features;
        std::string message;  // after the path
    } cases[] = {
        {"1\n2\n", 2, "\n読み込めたのは 図形 2 件 です。\n読めなかったのは 属性の行がない図形 1 件 です。"},
        {"1\n2\n3\n4\n", 3, "\n読み込めたのは 図形 3 件 です。\n読めなかったのは 図形のない属性 1 行 です。"},
        {"", 0, "\n読めなかったのは 属性の行がない図形 3 件 です。"},
    };
    int group = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mid);
        boxes.clear();
        write("cut.mid", c.mid);
        const auto path = write("cut.mif", mif);
        EXPECT_EQ(converter(path, "MIF", group, 1), c.features > 0);
        EXPECT_EQ(map.KvrGetLayDatCnt("MIF0001", group), c.features);
        const std::string head = c.features > 0 ? "ファイルが途中で終わっています。\n" : "ファイルを読み込めません。\n";
        EXPECT_EQ(shown(), (std::vector<std::string>{head + path.string() + c.message}));
        ++group;
    }
}

TEST_F(ConverterImport, ADxfDrawingThroughTheShippedReaderKeepsOgrsPositions) {
    if (firstLine("command -v ogr2ogr").empty()) GTEST_SKIP() << "ogr2ogr is not installed";
    ASSERT_EQ(registry.regsvr("libKelvraDXF.so"), 0);
    const auto csv = write("in.csv",
                           "WKT,Layer\n\"POINT (-12345.678901 23456.789012)\",点\n"
                           "\"MULTILINESTRING ((0 0,10 0),(20.125 20,30 30,40 20))\",線\n"
                           "\"POLYGON ((0 0,100 0,100 100,0 100,0 0),(10 10,20 10,20 20,10 20,10 10))\",面\n");
    const auto dxf = data / "d.dxf";
    std::string command = "ogr2ogr -f DXF '";
    command.append(dxf.string()).append("' '").append(csv.string());
    command.append("' -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO 2>/dev/null");
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(converter(dxf, "DXF", 1, 1)) << ::testing::PrintToString(shown());
    EXPECT_EQ(made(), (std::vector<std::pair<std::string, std::int16_t>>{{"DXF0001", 1}, {"DXF0002", 2}, {"DXF0003", 3}}));
    EXPECT_EQ(xs("DXF0001", 1, 1), (std::vector<double>{-12345.678901, 23456.789012}));
    EXPECT_EQ(xs("DXF0002", 1, 2), (std::vector<double>{20.125, 20, 30, 30, 40, 20}));
    // The hole follows the outer ring in the one feature, each ring closed.
    EXPECT_EQ(xs("DXF0003", 1, 1),
              (std::vector<double>{0, 0, 100, 0, 100, 100, 0, 100, 0, 0, 10, 10, 20, 10, 20, 20, 10, 20, 10, 10}));
    EXPECT_FALSE(db().TableExists("A_DXF0001"));  // a drawing carries no attributes
}

// What a drawing's import could not take is said in the end: the kinds the reader does not
// take with their counts, and how much a file that stops short held; an empty section
// before the end costs nothing.
TEST_F(ConverterImport, ADxfDrawingSaysWhatItLeftOut) {
    ASSERT_EQ(registry.regsvr("libKelvraDXF.so"), 0);
    const std::string head = dxfLines({"0", "SECTION", "2", "ENTITIES"});
    const std::string line = dxfLines({"0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "1"});
    const std::string hatch = dxfLines({"0", "HATCH", "8", "0", "10", "0", "20", "0", "30", "0", "2", "SOLID", "70", "1",
                                        "71", "0", "91", "1", "92", "2", "72", "0", "73", "1", "93", "3", "10", "0", "20", "0",
                                        "10", "4", "20", "0", "10", "4", "20", "3", "97", "0"});
    const std::string others = dxfLines({"0", "MLINE", "8", "0", "0", "HELIX", "8", "0", "0", "MLINE", "8", "0"});
    const std::string face = dxfLines({"0", "3DFACE", "8", "0", "10", "0", "20", "0", "11", "5", "21", "0", "12", "5", "22",
                                       "5", "13", "5", "23", "5"});
    const std::string end = dxfLines({"0", "ENDSEC", "0", "EOF"});
    const std::string leftOut = "次のデータは取り込めないため取り込みませんでした。\n";
    const std::string kinds = "\nMLINE 2 件\nHELIX 1 件";
    const std::string cut = "ファイルが途中で終わっています。\n";
    const struct {
        const char* name;
        std::string content;
        const char* layer;
        std::vector<std::string> said;  // with <path> for the file's path
    } cases[] = {
        {"kinds left out", head + others + face + line + end, "DXF0003", {leftOut + "<path>" + kinds}},
        {"an empty section before the end", head + hatch + hatch + dxfLines({"0", "ENDSEC", "0", "SECTION", "0", "EOF"}),
         "DXF0003", {}},
        {"cut short", head + line, "DXF0002", {cut + "<path>\n読み込めたのは 図形 1 個と文字 0 個 です。"}},
        {"cut short with kinds left out", head + line + others, "DXF0002",
         {cut + "<path>\n読み込めたのは 図形 1 個と文字 0 個 です。\n\n" + leftOut + "<path>" + kinds}},
    };
    int group = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        layers.clear();
        const auto dxf = write("left" + std::to_string(group) + ".dxf", c.content);
        ASSERT_TRUE(converter(dxf, "DXF", group, 1)) << ::testing::PrintToString(shown());
        EXPECT_GE(map.KvrGetLayDatCnt(c.layer, group), 1);
        std::vector<std::string> said;
        for (std::string s : c.said) {
            for (std::size_t at; (at = s.find("<path>")) != std::string::npos;) s.replace(at, 6, dxf.string());
            said.push_back(s);
        }
        EXPECT_EQ(shown(), said);
        ++group;
    }
}

// A drawing the reader refuses is refused with the reader's reason.
TEST_F(ConverterImport, ABinaryDxfIsRefusedSayingSo) {
    ASSERT_EQ(registry.regsvr("libKelvraDXF.so"), 0);
    const auto dxf = write("binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\x00\x08SECTION\0");
    EXPECT_FALSE(converter(dxf, "DXF", 1, 1));
    EXPECT_EQ(shown(), std::vector<std::string>{"ファイルを読み込めません。\n" + dxf.string() + "\n" +
                                                import::outside::kBinaryDxfRefused});
}

// A drawing's texts stand on the map where and as CAD anchors and turns them: centred,
// right aligned, an MTEXT by its attachment point.
TEST_F(ConverterImport, DxfTextsAreAnchoredAndTurnedAsDrawn) {
    if (firstLine("command -v ogrinfo").empty()) GTEST_SKIP() << "ogrinfo is not installed";
    ASSERT_EQ(registry.regsvr("libKelvraDXF.so"), 0);
    const auto dxf = write("texts.dxf", dxfLines({
        "0", "SECTION", "2", "ENTITIES",
        "0", "TEXT", "8", "T", "10", "10", "20", "20", "40", "2", "1", "centre", "50", "30", "72", "1", "11", "15", "21", "25",
        "0", "TEXT", "8", "T", "10", "0", "20", "0", "40", "2", "1", "right", "72", "2", "11", "6", "21", "4", "73", "2",
        "0", "MTEXT", "8", "T", "10", "5", "20", "6", "40", "2", "71", "3", "50", "45", "1", "attached",
        "0", "ENDSEC", "0", "EOF"}));
    const auto ogr = test::ogrTexts(dxf);
    ASSERT_EQ(ogr.size(), 3u);
    ASSERT_TRUE(converter(dxf, "DXF", 1, 1)) << ::testing::PrintToString(shown());
    EXPECT_EQ(made(), (std::vector<std::pair<std::string, std::int16_t>>{{"DXF0005", 5}}));
    // The anchors the map's labels are drawn by, as GDAL reads them: centre bottom, right
    // middle, right top.
    EXPECT_EQ(ogr[0].anchor, 5);
    EXPECT_EQ(ogr[1].anchor, 7);
    EXPECT_EQ(ogr[2].anchor, 6);
    for (std::int32_t id = 1; id <= 3; ++id) {
        const test::OgrText& o = ogr[static_cast<std::size_t>(id - 1)];
        SCOPED_TRACE(o.text);
        const DatumRecord* d = datum("DXF0005", 1, id);
        ASSERT_TRUE(d && d->label());
        EXPECT_EQ(d->label()->text, o.text);
        EXPECT_EQ(d->label()->pos, o.anchor);
        EXPECT_NEAR(d->label()->angle, o.angle, 1e-9);
        const auto at = xs("DXF0005", 1, id);
        ASSERT_EQ(at.size(), 2u);
        EXPECT_NEAR(at[0], o.x, 1e-9);
        EXPECT_NEAR(at[1], o.y, 1e-9);
        // The rest of the label's style is as the label was made.
        EXPECT_EQ(d->label()->size, CDatumTextLabel{}.size);
        EXPECT_EQ(d->label()->backColor, CDatumTextLabel{}.backColor);
    }
}
