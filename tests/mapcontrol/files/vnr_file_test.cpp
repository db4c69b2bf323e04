// The older text map files.

#include "mapcontrol/files/vnr_file.h"

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include "common/rings/polygon_rings.h"
#include "tests/app/import/basemaps/ring_sheet.h"

namespace dorn::mapcontrol::files {
namespace {

using dorn::test::TempDir;
using dorn::test::writeFile;

// Records each message in place of a message box: first the text, which begins with the file's
// path, then the caption. The handler keeps a pointer to this object, so the object must stay
// where it is for as long as the handler may be called.
struct Boxes {
    std::vector<std::pair<std::string, std::string>> shown;
    VnrMessageHandler handler() {
        return [this](const std::string& t, const std::string& c) { shown.emplace_back(t, c); };
    }
};

// "FH,sheet,,lines,records,,,minx,miny,maxx,maxy" and the body, CR LF line ends.
std::string vnr(int sheet, int lines, int records, const std::string& body) {
    // The line count includes the header itself: two point records make 3, and one line record
    // with three points makes 1 + 1 + 3 = 5. The four bounds are fixed, and the tests look for
    // them again in the group's minX and maxY.
    return "FH," + std::to_string(sheet) + ",x," + std::to_string(lines) + "," + std::to_string(records) +
           ",0,0,1.5,2.5,100.25,200.75\r\n" + body;
}

// Gives every test its own folder, store and message list, so counts of groups, layers and
// messages start afresh in each test.
class VnrTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.Init();
        InstallVnrReader(store, boxes.handler());
    }
    // Returns the full path because the reader picks the kind of file by its ending and the error
    // text starts with the path.
    std::string put(const std::string& name, const std::string& bytes) {
        writeFile(dir / name, bytes);
        return (dir / name).string();
    }
    // Gives null when the sheet has no such group, so a test can assert that a failed or skipped
    // file left none. Tests that read a further file look the group up again before using it.
    const GroupRecord* groupOf(const std::string& code, int sheet) {
        const int slot = store.FindGroupSlot(code, sheet);
        return slot < 0 ? nullptr : &store.group(slot);
    }
    TempDir dir;
    CMapDataStore store;
    Boxes boxes;
};

TEST_F(VnrTest, PointsLinesAndTheGroupTheyMake) {
    ASSERT_TRUE(VNRDatFileRead(store, put("a.pnt", vnr(533945, 3, 2, "P1,7,100.5,-20.25\r\nP1,8,-3.25,12.05,4\r\n"))));
    const GroupRecord* g = groupOf("P1", 533945);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->dataCount(), 2);
    EXPECT_EQ(g->declaredPoints, 2) << "a point file has one line per record";
    EXPECT_EQ(g->minX, 1.5);
    EXPECT_EQ(g->maxY, 200.75);
    std::int32_t ox = 0, oy = 0;
    // The expected origin comes from the store's own function, so this checks that the reader
    // agrees with it, not what the numbers are.
    CMapDataStore::MeshOffsetXY(0, 533945, &ox, &oy);
    EXPECT_EQ(g->originX, ox);
    EXPECT_EQ(g->originY, oy);
    EXPECT_EQ(g->data[0].datID, 7);
    EXPECT_EQ(g->data[0].points, (std::vector<Point3>{{100.5, -20.25, 0}}));
    // The rectangle holds whole numbers cut toward zero: 100.5 gives 100 and -20.25 gives -20,
    // where rounding down would give -21.
    EXPECT_EQ(g->data[0].rect, (IntRect{100, -20, 100, -20}));
    EXPECT_EQ(g->data[1].points, (std::vector<Point3>{{-3.25, 12.05, 4}}));
    EXPECT_EQ(store.layer(store.FindLayer("P1")).type, LTypePoint);

    // The ending is matched in capitals too. A line record's header holds code, line tag, datum id
    // and point count, and a point without a third field gets height 0.
    ASSERT_TRUE(VNRDatFileRead(store, put("b.ARC", vnr(1, 5, 1, "L1,5,12,3\r\n0,0\r\n10,0,1\r\n10,10\r\n"))));
    g = groupOf("L1", 1);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->dataCount(), 1);
    EXPECT_EQ(g->data[0].lineTag, 5);
    EXPECT_EQ(g->data[0].datID, 12);
    EXPECT_EQ(g->data[0].points, (std::vector<Point3>{{0, 0, 0}, {10, 0, 1}, {10, 10, 0}}));
    EXPECT_EQ(store.layer(store.FindLayer("L1")).type, LTypeLine);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(VnrTest, LastRecordNamesTheLayerAndFiveFieldsGiveTheLastTwo) {
    // Both records go into one group under the last code, B, so data[0] is the datum read under A.
    // Of its five fields 1,2,3,4,5 only 4 and 5 are kept, as x and y.
    ASSERT_TRUE(VNRDatFileRead(store, put("c.arc", vnr(1, 4, 2, "A,0,1,1\r\n1,2,3,4,5\r\nB,0,2,0\r\n"))));
    EXPECT_FALSE(groupOf("A", 1));
    const GroupRecord* g = groupOf("B", 1);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->data[0].points, (std::vector<Point3>{{4, 5, 0}}));
}

TEST_F(VnrTest, FormatErrorsAndSilentFailures) {
    // A message is due only when the data contradicts itself; a bad header, an unknown ending or
    // data that runs out fails without one. In the first case 10 lines less the header and 3
    // record headers leave 6 points, but the records claim 3 + 2 + 2 = 7.
    const struct {
        const char* what;
        const char* name;
        std::string bytes;
        bool message;
    } cases[] = {
        {"seventh point where six are declared", "d.arc",
         vnr(1, 10, 3, "L,0,1,3\r\n0,0\r\n1,1\r\n2,2\r\nL,0,2,2\r\n3,3\r\n4,4\r\nL,0,3,2\r\n5,5\r\n6,6\r\n"), true},
        {"a coordinate line of one field", "e.arc", vnr(1, 3, 1, "L,0,1,1\r\n5\r\n"), true},
        {"a coordinate line of four fields", "f.arc", vnr(1, 3, 1, "L,0,1,1\r\n1,2,3,4\r\n"), true},
        {"a field longer than 63 bytes", "g.arc", vnr(1, 3, 1, "L,0,1,1\r\n" + std::string(70, '1') + ",2\r\n"), true},
        {"a code longer than 50 bytes", "h.pnt", vnr(1, 2, 1, std::string(51, 'C') + ",1,2,3\r\n"), true},
        {"header not FH", "i.pnt", "XH,1,,2,1\r\nP,1,2,3\r\n", false},
        {"header without CR LF", "j.pnt", "FH,1,,2,1\nP,1,2,3\n", false},
        {"header cut by the end-of-file mark", "k.pnt", "FH,1,,2\x1a,1\r\nP,1,2,3\r\n", false},
        {"data ends inside a record header", "l.arc", vnr(1, 4, 2, "L,0,1,1\r\n1,1\r\nL,0,2"), false},
        {"more records declared than there are", "m.pnt", vnr(1, 2000000002, 2000000000, "P,1,1,1\r\n"), false},
        {"more points declared than the file holds", "m2.arc", vnr(1, 2000000000, 1, "L,0,1,2000000000\r\n1,1\r\n"),
         false},
        {"points cut by the end-of-file mark", "n.arc", vnr(1, 5, 1, "L,0,1,3\r\n1,1\r\n\x1a" "2,2\r\n3,3\r\n"), false},
        {"no record at all", "o.pnt", vnr(1, 1, 0, ""), false},
        {"unknown ending", "p.txt", vnr(1, 2, 1, "P,1,1,1\r\n"), false},
        {"missing file", "q.pnt", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        std::string path = (dir / c.name).string();
        // The missing file is the one case not written, so its path points at nothing.
        if (std::string(c.what) != "missing file") path = put(c.name, c.bytes);
        // All cases share one store, so the counts are taken before each read and compared after
        // it.
        const int groups = store.groupCount();
        const int layers = store.layerCount();
        EXPECT_FALSE(VNRDatFileRead(store, path));
        EXPECT_EQ(store.groupCount(), groups) << "no group is left behind";
        EXPECT_EQ(store.layerCount(), layers) << "no layer is made";
        // This has to be an ASSERT, since the lines below read shown[0].
        ASSERT_EQ(boxes.shown.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes.shown[0].first, path + "のデータに矛盾が有ります。");
            EXPECT_EQ(boxes.shown[0].second, "DATA FORMAT ERROR");
        }
    }
}

// A fuzz find: its header and record claim two thousand million points in 185 bytes.
TEST_F(VnrTest, CountsBeyondTheFileAskForNoMemory) {
    const std::string input = dorn::test::readFile(
        dorn::test::dataDir() / "../../fuzz/corpus/files_vnr_fuzz/crash-cf55dedcf0b0d6160c55b09de73606152bf179c5");
    // Pins the input's size, so that a lost or changed corpus file fails here and not as a
    // puzzling parse result.
    ASSERT_EQ(input.size(), 185u);
    VnrSheet sheet;
    // The fuzz target's first byte picks the kind: 1 is a line file.
    ASSERT_EQ(input[0], 1);
    EXPECT_EQ(ParseVnrSheet("arc", std::string_view(input).substr(1), nullptr, sheet), VnrStatus::Silent)
        << "the data ends inside the points, and nothing was sized by the claim";
}

TEST_F(VnrTest, PolygonsAreAssembledFromArcs) {
    // Arc 12 runs A(0,0) -> B(10,0) -> C(10,10); arc 13 runs A -> D(0,10) -> C.
    ASSERT_TRUE(VNRDatFileRead(store, put("s.arc", vnr(7, 9, 2,
                                                      "LN,0,12,3\r\n0,0\r\n10,0\r\n10,10\r\n"
                                                      "LN,0,13,3\r\n0,0\r\n0,10\r\n10,10\r\n"))));
    // The arcs must already be in the store when the polygons are read. In PG 1, arc 12 gives A,
    // B, C and -13 runs arc 13 backwards as C, D, A. The shared C is stored once, which leaves the
    // five points of a closed ring. PG 3 has no count and takes the 1 of the record before it.
    ASSERT_TRUE(VNRDatFileRead(store, put("s.pgn", vnr(7, 8, 3,
                                                      "PG,1,2,\r\n12\r\n-13\r\n"
                                                      "PG,2,1,\r\n99\r\n"
                                                      "PG,3\r\n12\r\n"))));  // no comma: the count before
    const GroupRecord* g = groupOf("PG", 7);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->dataCount(), 3);
    EXPECT_EQ(g->data[0].points,
              (std::vector<Point3>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}));
    EXPECT_EQ(g->data[0].rect, (IntRect{0, 0, 10, 10}));
    EXPECT_TRUE(g->data[1].points.empty()) << "a reference to no arc adds nothing";
    // A single open arc stays open: the reader does not add the first point again at the end.
    EXPECT_EQ(g->data[2].points, (std::vector<Point3>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));

    // Arcs that meet at a vertex the ring passes twice: stored as its two loops, which the
    // ring rule reads back as two rings.
    ASSERT_TRUE(VNRDatFileRead(store, put("e.arc", vnr(8, 11, 2,
                                                      "LE,0,20,4\r\n5,5\r\n0,0\r\n0,10\r\n5,5\r\n"
                                                      "LE,0,21,4\r\n5,5\r\n10,10\r\n10,0\r\n5,5\r\n"))));
    ASSERT_TRUE(VNRDatFileRead(store, put("e.pgn", vnr(8, 4, 1, "PE,1,2,\r\n20\r\n21\r\n"))));
    const GroupRecord* e = groupOf("PE", 8);
    ASSERT_TRUE(e);
    // The first four points are the loop of arc 21, from (5, 5) back to (5, 5). The last four are
    // the loop of arc 20, turned to begin and end at (0, 0).
    EXPECT_EQ(e->data[0].points, (std::vector<Point3>{{5, 5, 0}, {10, 10, 0}, {10, 0, 0}, {5, 5, 0},
                                                      {0, 0, 0}, {0, 10, 0}, {5, 5, 0}, {0, 0, 0}}));
    std::vector<std::pair<int, int>> rings;
    rings::PolygonRingsOfPoints(e->data[0].points, rings);
    // Each pair is a start and an end one past the last point, so {0, 4} and {4, 8} cover all
    // eight points.
    EXPECT_EQ(rings, (std::vector<std::pair<int, int>>{{0, 4}, {4, 8}}));

    // A named arc layer that has no group of this sheet fails the file.
    const int groups = store.groupCount();
    // Sheet 7 does have an arc 12, in layer LN, so it is the layer name that makes this read fail.
    // The next read names LN and succeeds, with -12 giving the arc's points from C back to A.
    EXPECT_FALSE(VNRDatFileReadEx(store, put("t.pgn", vnr(7, 3, 1, "PH,1,1,\r\n12\r\n")), "NOPE"));
    EXPECT_EQ(store.groupCount(), groups);
    ASSERT_TRUE(VNRDatFileReadEx(store, put("u.pgn", vnr(7, 3, 1, "PH,1,1,\r\n-12\r\n")), "LN"));
    EXPECT_EQ(groupOf("PH", 7)->data[0].points,
              (std::vector<Point3>{{10, 10, 0}, {10, 0, 0}, {0, 0, 0}}));
}

// The map control's own read of a sheet whose polygons have two and three rings: each
// stored list reads back by the ring rule as the rings its arcs bound.
TEST_F(VnrTest, PolygonsOfSeveralRingsReadBackAsTheRingsTheirArcsBound) {
    namespace rs = dorn::testing::ring_sheet;
    ASSERT_TRUE(VNRDatFileRead(store, put("w.arc", rs::arcFile(9))));
    ASSERT_TRUE(VNRDatFileRead(store, put("w.pgn", rs::polygonFile(9))));
    const GroupRecord* g = groupOf("WATER", 9);
    ASSERT_TRUE(g);
    // Must hold before the loop, which uses the same index for the expected polygons and the
    // stored data.
    ASSERT_EQ(g->dataCount(), static_cast<int>(rs::kPolygons.size()));
    for (std::size_t k = 0; k < rs::kPolygons.size(); ++k) {
        std::vector<rs::Pt> list;
        for (const Point3& p : g->data[k].points) list.push_back({p.x, p.y});
        // Both sides pass through the same canonical form, so the check is on the rings and not on
        // the raw order of the stored list.
        EXPECT_EQ(rs::canonical(rs::ringsOf(list)), rs::canonical(rs::kPolygons[k].rings)) << rs::kPolygons[k].what;
    }
}

// One arc of 20001 points is accepted as a polygon. The same arc run forwards and then backwards
// comes to about twice that and is refused.
TEST_F(VnrTest, PolygonOverThePointLimitFails) {
    std::string arc = "LN,0,1,20001\r\n";
    for (int i = 0; i < 20001; ++i) arc += std::to_string(i) + ",0\r\n";
    ASSERT_TRUE(VNRDatFileRead(store, put("big.arc", vnr(3, 20003, 1, arc))));
    EXPECT_TRUE(VNRDatFileRead(store, put("one.pgn", vnr(3, 3, 1, "PG,1,1,\r\n1\r\n"))));
    EXPECT_FALSE(VNRDatFileRead(store, put("two.pgn", vnr(3, 4, 1, "PG,1,2,\r\n1\r\n-1\r\n"))));
    // The count covers all three reads, so the one message belongs to the refused polygon and the
    // two good files raised none.
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(VnrTest, FolderReadByPrefixLinesFirst) {
    // Written before its arc file, and it refers to arc 1 from there, so the read works only if
    // line files are taken before polygon files whatever the order on disk.
    writeFile(dir / "k-1.pgn", vnr(5, 3, 1, "PG,1,1,\r\n1\r\n"));
    writeFile(dir / "k-1.ARC", vnr(5, 4, 1, "LN,0,1,2\r\n0,0\r\n5,5\r\n"));
    writeFile(dir / "K-2.pnt", vnr(5, 2, 1, "PT,1,1,1\r\n"));
    writeFile(dir / "r-3.pnt", vnr(5, 2, 1, "RT,1,1,1\r\n"));
    writeFile(dir / "k-4.txt", "nothing");
    // Type 1 selects the names that begin with k, in either case, so K-2.pnt is read and r-3.pnt
    // is not. The k-4.txt file has the prefix but not a map ending, and it is passed over without
    // failing the folder.
    ASSERT_TRUE(VNRDatDirRead(store, dir.path(), 1));
    EXPECT_TRUE(groupOf("LN", 5));
    EXPECT_TRUE(groupOf("PT", 5));
    EXPECT_FALSE(groupOf("RT", 5));
    const GroupRecord* pg = groupOf("PG", 5);
    ASSERT_TRUE(pg);
    EXPECT_EQ(pg->data[0].points.size(), 2u) << "the polygon found the arc read before it";
    EXPECT_EQ(store.layer(store.FindLayer("PG")).index, 9999);
    // Sorted: the polygon layer, highest display index, is drawn first.
    EXPECT_EQ(store.indexPair(0).layer, store.FindLayer("PG"));

    TempDir other;
    writeFile(other / "a.txt", "x");
    // A folder without any map file counts as a failure, though nothing in it was malformed.
    EXPECT_FALSE(VNRDatDirRead(store, other.path(), 0));
    writeFile(other / "only.pnt", vnr(6, 2, 1, "OT,1,1,1\r\n"));
    EXPECT_TRUE(VNRDatDirRead(store, other.path(), 7)) << "an unknown type means no prefix";
    EXPECT_TRUE(groupOf("OT", 6));
}

}  // namespace
}  // namespace dorn::mapcontrol::files
