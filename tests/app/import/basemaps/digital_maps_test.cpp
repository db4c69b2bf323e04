// The Digital Map 2500 and 25000 imports through scripted readers registered under their
// ProgIDs: no reader of these formats is part of Dorn.

#include <gtest/gtest.h>

#include "app/import/modImport.h"
#include "tests/app/import/basemaps/basemap_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;
namespace fs = std::filesystem;

namespace {

using DigitalMap = BaseMapFixture;

}  // namespace

// Runs the two Digital Map folder imports, directly and through the dispatcher, over small text
// scripts that a registered reader plays back. A script names layers with type and code, then data
// with ids, tags, points and, after a bar, attribute values; "fail read" makes the file fail. The
// reader leaves marker files beside the script, such as .term and .arcfile, which show which calls
// reached it. Checks then read the map, the project tables, the display indexes and the messages.
// The import settings are globals, so each test sets those it depends on before the call.
TEST_F(DigitalMap, Map2500ThemeFoldersLayersTagsAndAttributes) {
    addDatRows({{"数値地図2500", "a3500.atr", "A3500", nullptr, "名称,種別,余分"}});
    // Zone IX from the folder name; theme folders in any case, MIZU and TATEMONO missing.
    write("09ld345/gyousei/adm.arc", "datum 0\nlayer 2 SD250003\ndata id=7 tag=5 -1000 2000; -1100 2100\nlayer 2\ndata 0 0; 1 1\n");
    // Two values are given but the row read back is 7|1234: the second has no column in this layer
    // and is dropped.
    write("09ld345/gyousei/adm.atr", "layer 0 SD250003\nnames a,b\ndata id=7 | 1234,余り\n");
    write("09ld345/Road/rdcl.arc", "datum 0\nlayer 2 SD250001\ndata id=3 tag=2 10 20; 30 40\n");
    write("09ld345/Road/p.PNT", "datum 0\nlayer 1 SD250009\ndata id=1 tag=9 5 6\n");
    // An arc file without data of its own; the polygon file beside it needs it, and
    // bld.pgn.arcfile shows later that the reader was given an arc file.
    write("09ld345/Road/bld.arc", "datum 0\nlayer 2\n");
    write("09ld345/Road/bld.pgn", "datum 0\nlayer 3 SD250002\ndata id=4 0 0; 0 10; 10 10\n");
    write("09ld345/Road/nopair.pgn", "datum 0\nlayer 3 SD250008\ndata id=1 0 0; 1 1; 2 0\n");
    // One unreadable file costs one message naming it; the other files are still imported and the
    // call returns true.
    write("09ld345/Road/broken.arc", "fail read\n");
    // Eleven values for A3500, where the two field names 名称 and 種別 repeat as five numbered pairs:
    // ten are stored and the eleventh is dropped. The script's own names 1 to 11 do not become
    // columns.
    write("09ld345/Road/attr.atr",
          "layer 0 A3500\nnames 1,2,3,4,5,6,7,8,9,10,11\ndata id=1 | a1,b1,a2,b2,a3,b3,a4,b4,a5,b5,余り\n"
          "layer 0 NOFIELDS\nnames a\ndata id=1 | x\nlayer 0 SD250002\ndata id=4\n");
    write("09ld345/kijunten/readme.txt", "not a map file");
    // Set to a value other than the zone, so the 9 found afterwards must come from the 09 of the
    // folder name.
    G::ImportCoordType = 0;
    // The counter gives the next display index: four layers take 3 to 6 and leave it at 7.
    G::ImportLayerCounters[4] = 3;

    const std::string folder = (data / "09ld345").string();
    ASSERT_TRUE(I::ImportDigitalMap2500(map, folder, true, db(), "数値地図2500", 1)) << ::testing::PrintToString(shown());
    EXPECT_EQ(G::ImportCoordType, 9);
    EXPECT_EQ(G::ImportDatumIsWorld, 1);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("Road/broken.arc"), std::string::npos) << shown()[0];

    // Northing first from the reader; the project is zone IX too, so copied as they are.
    const Feature adm = feature("SD250003", 1, 7);
    EXPECT_EQ(adm.type, 2);
    EXPECT_EQ(adm.tag, 5);
    // The script's -1000 2000 is northing then easting and is stored as x 2000, y -1000.
    EXPECT_EQ(adm.points, (std::vector<XY>{{2000, -1000}, {2100, -1100}}));
    EXPECT_EQ(feature("SD250001", 1, 3).tag, 2);
    const Feature point = feature("SD250009", 1, 1);
    EXPECT_EQ(point.tag, 0) << "only lines carry the reader's line type";
    EXPECT_EQ(point.points, (std::vector<XY>{{6, 5}}));
    const Feature bld = feature("SD250002", 1, 4);
    EXPECT_EQ(bld.tag, 0);
    // Three points come in and four are stored: axes are swapped, so 0 10 becomes (10, 0), and the
    // first point is repeated to close the ring.
    EXPECT_EQ(bld.points, (std::vector<XY>{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
    EXPECT_EQ(displayIndex("SD250008"), -1) << "a polygon file without an arc file in T_DAT is skipped";
    EXPECT_TRUE(fs::exists(data / "09ld345/Road/bld.pgn.arcfile"));
    // Display indexes: gyousei's layer, then ROAD's point, line and polygon layers.
    EXPECT_EQ(displayIndex("SD250003"), 3);
    EXPECT_EQ(displayIndex("SD250009"), 4);
    EXPECT_EQ(displayIndex("SD250001"), 5);
    EXPECT_EQ(displayIndex("SD250002"), 6);
    EXPECT_EQ(G::ImportLayerCounters[4], 7);

    EXPECT_EQ(rows("SD250003", 1), (std::vector<std::string>{"7|1234"}));
    EXPECT_EQ(columns("A3500"), (std::vector<std::string>{"名称(1)", "種別(1)", "名称(2)", "種別(2)", "名称(3)", "種別(3)",
                                                          "名称(4)", "種別(4)", "名称(5)", "種別(5)"}));
    EXPECT_EQ(rows("A3500", 1), (std::vector<std::string>{"1|a1|b1|a2|b2|a3|b3|a4|b4|a5|b5"}));
    EXPECT_FALSE(db().TableExists("A_NOFIELDS"));
    EXPECT_EQ(rows("SD250002", 1), std::vector<std::string>{}) << "a datum without attributes writes no row";

    // A re-import into the same group replaces that group's rows.
    write("09ld345/gyousei/adm.atr", "layer 0 SD250003\nnames a\ndata id=7 | 5678\n");
    ASSERT_TRUE(I::ImportDigitalMap2500(map, folder, true, db(), "数値地図2500", 1));
    EXPECT_EQ(rows("SD250003", 1), (std::vector<std::string>{"7|5678"}));
}

TEST_F(DigitalMap, Map2500RefusesAFolderWithoutAZone) {
    // Two digits that name no zone, and a name without digits.
    write("00ld345/ROAD/rdcl.arc", "layer 2 SD250001\ndata id=3 10 20; 30 40\n");
    write("ab/ROAD/rdcl.arc", "layer 2 SD250001\ndata id=3 10 20; 30 40\n");
    for (const char* name : {"00ld345", "ab"}) {
        // The empty last part adds a trailing separator, so the zone has to be read from the
        // folder name in front of it.
        EXPECT_FALSE(I::ImportDigitalMap2500(map, (data / name / "").string(), true, db(), "数値地図2500", 1)) << name;
        // No .term marker means the reader was not run to its end on this file: the refusal comes
        // before the reading, and without a message.
        EXPECT_FALSE(fs::exists(data / name / "ROAD/rdcl.arc.term")) << name;
    }
    EXPECT_TRUE(shown().empty());
}

TEST_F(DigitalMap, Map25000LayersTextsAndAttributes) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    G::ProjCoordType = 0;  // positions as the scaled latitude and longitude
    // Covers a datum with points, one with attributes only, a polygon, a text, a layer with
    // nothing in it, a layer without a code, and a code full of SQL punctuation.
    write("53394/a.sal",
          "layer 2 SD2K0001\nnames 名称,種別\ndata id=21 tag=3 139.5 35.25; 139.75 35.5 | 国道,1\ndata id=22 | 無\n"
          "layer 3 SD2K0004\ndata id=5 139 35; 139.5 35; 139.5 35.5\n"
          "layer 5 SD2K0003\ntext id=31 139.25 35.75 新宿\n"
          "layer 1 EMPTY\n"
          "layer 1\ndata 139 35\n"
          "layer 1 Q\"]1;--\nnames 名\ndata id=1 139 35 | v\n");
    // Fails between two good files, so the text from c.sal shows that the import goes on after it.
    write("53394/b.SAL", "fail read\n");
    write("53394/c.sal", "layer 5 SD2K0003\ntext id=32 139 35 渋谷\n");
    G::ImportLayerCounters[5] = 0;

    const std::string folder = (data / "53394").string();
    ASSERT_TRUE(I::ImportDigitalMap25000(map, folder, true, db(), "数値地図25000", 1)) << ::testing::PrintToString(shown());
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("b.SAL"), std::string::npos) << shown()[0];

    // Expected position for a longitude and latitude: 139.5, 35.25 gives x = 39.5 * 80000 =
    // 3160000 and y = 35.25 * 120000 = 4230000.
    const auto ll = [](double lon, double lat) { return XY{(lon - 100) * 80000, lat * 120000}; };
    const Feature road = feature("SD2K0001", 1, 21);
    EXPECT_EQ(road.tag, 3);
    EXPECT_EQ(road.points, (std::vector<XY>{ll(139.5, 35.25), ll(139.75, 35.5)}));
    EXPECT_EQ(feature("SD2K0001", 1, 22).type, -1) << "a datum without points adds no feature";
    const Feature area = feature("SD2K0004", 1, 5);
    EXPECT_EQ(area.tag, 0);
    // Three points plus the closing one.
    EXPECT_EQ(area.points.size(), 4u);
    EXPECT_EQ(area.points.back(), area.points.front());
    // Texts of both files: point features with their label, under the reader's ids.
    EXPECT_EQ(feature("SD2K0003", 1, 31).points, (std::vector<XY>{ll(139.25, 35.75)}));
    EXPECT_EQ(feature("SD2K0003", 1, 32).points, (std::vector<XY>{ll(139, 35)}));
    EXPECT_EQ(displayIndex("EMPTY"), -1) << "a layer with neither data nor texts is not made";
    EXPECT_EQ(G::ImportLayerCounters[5], 6);

    // Datum 22 has a value but no points; it gets no row either, so only 21 is listed.
    EXPECT_EQ(rows("SD2K0001", 1), (std::vector<std::string>{"21|国道|1"}));
    EXPECT_FALSE(db().TableExists("A_SD2K0003")) << "texts get no attribute table";
    EXPECT_TRUE(db().TableExists("A_SD2K0004"));
    EXPECT_EQ(rows("SD2K0004", 1), std::vector<std::string>{"5"}) << "key fields only";

    // A re-import into the same group replaces that group's rows.
    ASSERT_TRUE(I::ImportDigitalMap25000(map, folder, true, db(), "数値地図25000", 1));
    // The helper commits the project first, because the shell is another process and sees only
    // committed rows. A count of 2 would mean that the old row was kept.
    EXPECT_EQ(sql("SELECT count(*) FROM A_SD2K0001"), "1");
    // A code with quotes and brackets names its own table and nothing else.
    EXPECT_EQ(rows("Q\"]1;--", 1), (std::vector<std::string>{"1|v"}));
}

TEST_F(DigitalMap, AnAbortTermsTheReaderAndFails) {
    // Three data here and three texts in the other script, so a stop at the second leaves one that
    // must not arrive.
    write("09ld345/ROAD/rdcl.arc", "layer 2 SD250001\ndata id=1 0 0; 1 1\ndata id=2 0 0; 2 2\ndata id=3 0 0; 3 3\n");
    write("53394/a.sal", "layer 5 SD2K0003\ntext id=1 139 35 一\ntext id=2 139 35 二\ntext id=3 139 35 三\n");
    const struct {
        // Both procedures have the same signature, so one pointer type serves the two cases.
        decltype(&I::ImportDigitalMap2500) procedure;
        const char *folder, *file, *code;
    } cases[] = {{&I::ImportDigitalMap2500, "09ld345", "09ld345/ROAD/rdcl.arc", "SD250001"},
                 {&I::ImportDigitalMap25000, "53394", "53394/a.sal", "SD2K0003"}};
    // Called with the running number of features; asking for the abort at 2 keeps two and leaves
    // out the third.
    I::FeatureObserver = [](std::int64_t n) {
        if (n == 2) G::ImportAbortRequested = true;
    };
    for (const auto& c : cases) {
        // The previous case leaves the request set, and it would carry over into the next import.
        G::ImportAbortRequested = false;
        EXPECT_FALSE(c.procedure(map, (data / c.folder).string(), true, db(), "", 1)) << c.folder;
        // An aborted import must still call Term on its reader, which leaves this marker.
        EXPECT_TRUE(fs::exists(data / (std::string(c.file) + ".term"))) << c.folder;
        EXPECT_EQ(map.KvrGetLayDatCnt(c.code, 1), 2) << c.folder;
    }
    EXPECT_TRUE(shown().empty());
    // The observer is global; left in place, it would abort a later test at its second feature.
    I::FeatureObserver = nullptr;
    G::ImportAbortRequested = false;
}

TEST_F(DigitalMap, TheDispatcherRunsThemByNameAndAppendsTheTemplates) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    write("09ld345/ROAD/rdcl.arc", "layer 2 SD250001\ndata id=1 10 20; 30 40\n");
    write("53394/a.sal", "layer 2 SD2K0001\ndata id=1 139.5 35.25; 139.75 35.5\n");
    const struct {
        const char *kind, *folder, *progId, *code;
    } kinds[] = {{"数値地図2500", "09ld345", I::kDigitalMap2500ProgId, "SD250001"},
                 {"数値地図25000", "53394", I::kDigitalMap25000ProgId, "SD2K0001"}};
    // Each dispatched import takes the next group, 1 and then 2; the failing runs below are
    // checked at 3 and 4, where no data may lie.
    int group = 0;
    for (const auto& k : kinds) {
        ASSERT_TRUE(I::ImportByFormat(map, (data / k.folder / "").string(), k.kind, 0, 0))
            << k.kind << ::testing::PrintToString(shown());
        EXPECT_EQ(map.KvrGetLayDatCnt(k.code, ++group), 1) << k.kind;
    }
    // Each import brought one layer, yet three codes per kind are listed: the templates of a kind
    // are added whole, in the order of No.
    EXPECT_EQ(sql("SELECT group_concat(Code, ',') FROM (SELECT Code FROM T_レイヤ ORDER BY No)"),
              "SD250001,SD250002,SD250003,SD2K0001,SD2K0002,SD2K0003");

    // Without a reader under its ProgID the failed creation is reported and nothing stays.
    ASSERT_EQ(registry.regsvr(SCRIPTED_READER, "-u"), 0);
    for (const auto& k : kinds) {
        EXPECT_FALSE(I::ImportByFormat(map, (data / k.folder / "").string(), k.kind, 0, 0)) << k.kind;
        // Stops here on an empty list, since back() on it would be undefined.
        ASSERT_FALSE(shown().empty());
        EXPECT_NE(shown().back().find("ActiveX コンポーネントはオブジェクトを作成できません。"), std::string::npos)
            << shown().back();
        EXPECT_NE(shown().back().find(k.progId), std::string::npos) << shown().back();
        EXPECT_EQ(map.KvrGetLayDatCnt(k.code, ++group), 0) << k.kind;
    }
    // One message for each failed creation; the two successful imports added none.
    EXPECT_EQ(shown().size(), 2u);

    // The import dialog offers only the kind Dorn can read.
    dao::Workspace ws;
    dao::OpenOptions o;
    // Keeps this connection to the system database out of the workspace's transactions.
    o.joinWorkspaceTransactions = false;
    auto sys = ws.OpenDatabase(appDir / "dornsys.mdb", o);
    // Asks for four kinds by name; only the river base map may come back.
    auto rs = sys->OpenRecordset("SELECT [Item] FROM [T_取込種類] WHERE [Item] IN (?, ?, ?, ?)", dao::RecordsetType::Snapshot,
                                 {std::string("河川基盤"), std::string("数値地図2500"), std::string("数値地図25000"),
                                  std::string("SXF")});
    std::vector<std::string> offered;
    for (; !rs->Eof(); rs->MoveNext()) offered.push_back(rs->Get(0).toString());
    EXPECT_EQ(offered, std::vector<std::string>{"河川基盤"});
    // Lets go of the recordset before the database it reads from is closed.
    rs.reset();
    sys->Close();
}
