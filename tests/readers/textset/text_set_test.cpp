/*
 * Reads whole sets from disk and checks the layers, records and points that result. An index file
 * supplies the zone number and the member files, each member kept becomes a layer and adds its
 * records, and a separate layer table supplies names and colours. Most tests write a small set
 * into a temporary folder, open it by its path without extension and look at the outcome. One
 * TextSet can be opened repeatedly: layers and records are replaced, while the zone number may
 * outlast an open.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "common/text/cp932.h"
#include "readers/textset/text_set.h"
#include "tests/support/test_paths.h"

using namespace dorn::readers::textset;
using dorn::test::TempDir;

namespace {

// Compared exactly, without tolerance, so the inputs are numbers whose sums with the origin have
// no rounding error.
struct Pt {
    double x, y;
    bool operator==(const Pt&) const = default;
};

// A record holds only its count and the way to its coordinates; x and y are kept in separate runs
// and paired here by position. The index must be below dataCount, as nothing checks it.
std::vector<Pt> pointsOf(const TextSet& set, std::size_t i) {
    const auto& rec = set.records()[i];
    std::vector<Pt> out;
    for (std::size_t k = 0; k < rec.pointCount; ++k) out.push_back({set.x(rec)[k], set.y(rec)[k]});
    return out;
}

// The literals here are UTF-8 while the set hands out text in CP932, so expected strings are
// converted before comparing.
std::string cp932(const std::string& utf8) { return dorn::text::utf8ToCp932(utf8).value(); }

std::string lines(const std::vector<std::string>& ls) {
    std::string s;
    for (const auto& l : ls) s += l + "\r\n";
    return s;
}

// An index with ten header lines (line 7 given) and the member lines after them.
std::string indexFile(const std::string& line7, const std::vector<std::string>& members) {
    // The zone number is read from the seventh line, and member names start at the eleventh. The
    // other header lines are filler.
    std::vector<std::string> ls = {"h1", "h2", "h3", "h4", "h5", "h6", line7, "h8", "h9", "h10"};
    ls.insert(ls.end(), members.begin(), members.end());
    return lines(ls);
}

// Writes files (name -> content) into dir, making folders as needed.
void writeSet(const TempDir& dir, const std::map<std::string, std::string>& files) {
    for (const auto& [name, content] : files) {
        const auto p = dir.path() / name;
        // Member names such as SUB/Inner/PTS.PNT need their folders before the file can be
        // written.
        std::filesystem::create_directories(p.parent_path());
        dorn::test::writeFile(p, content);
    }
}

}  // namespace

TEST(TextSet, ReadsTheSampleSet) {
    TextSet set;
    ASSERT_EQ(set.open((dorn::test::dataDir() / "textset/sample/sample").string()), 0);
    EXPECT_EQ(set.zoneNo(), 9);

    // Colours hold the first component in the low byte: 1, 2, 3 becomes 0x030201.
    struct L { std::string code, name; int16_t type; int32_t line, fill; };
    const std::vector<L> layers = {
        {"roads", "道路", 2, 255, 255 * 65536},
        {"roads", "道路", 3, 255, 255 * 65536},
        {"wells", "井戸", 1, 0x008000, 0x030201},
        {"marks", "", 1, 0x020100, 0},  // 256 keeps only its low 8 bits
        {"trees", "", 4, 0, 0},
        {"names", "注記", 5, 0x090909, 0x090909},
        {"表", "表示点", 1, 0x010101, 0x020202},  // "表" ends in the byte of "\"
    };
    // Fatal on a mismatch, since the loop below indexes the layers by the expected count.
    ASSERT_EQ(set.layerCount(), layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& got = set.layers()[i];
        EXPECT_EQ(got.code, cp932(layers[i].code));
        EXPECT_EQ(got.name, cp932(layers[i].name));
        EXPECT_EQ(got.type, layers[i].type);
        EXPECT_EQ(got.lineColor, layers[i].line);
        EXPECT_EQ(got.fillColor, layers[i].fill);
    }

    // The points are the final coordinates, with the origin from the member file's header already
    // added.
    struct R { std::string code; int32_t id; int16_t type; int32_t tag; std::vector<Pt> pts; std::string str; };
    const std::vector<R> records = {
        {"R1", 12, 2, 1, {{1001, 2001}, {1002, 2002}, {1003, 2003}}, ""},
        {"R2", 13, 2, 1, {{1004, 2004}, {1005, 2005}}, ""},
        {"R3", 14, 2, 0, {{1006, 2006}}, ""},
        // 12 in file order, then 13 last point first; the origin is the polygon file's.
        {"P1", 100, 3, 0, {{501, 601}, {502, 602}, {503, 603}, {505, 605}, {504, 604}}, ""},
        // P2 refers only to a missing line and is left out.
        {"P3", 102, 3, 0, {{506, 606}}, ""},
        {"W1", 1, 1, 0, {{15, 26}}, ""},
        {"W2", 0, 1, 0, {{17, 28}}, ""},  // empty DatID keeps X and Y in their fields
        {"M1", 5, 1, 0, {{30, 40}}, ""},
        {"T1", 1, 4, 0, {{101, 101}}, ""},
        {"T2", 2, 4, 0, {{102, 102}}, ""},
        {"S1", 1, 5, 0, {{11, 12}}, "駅前"},
        {"K1", 1, 1, 0, {{1, 2}}, ""},
    };
    ASSERT_EQ(set.dataCount(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(records[i].code);
        const auto& got = set.records()[i];
        EXPECT_EQ(set.code(got), records[i].code);
        EXPECT_EQ(got.datId, records[i].id);
        EXPECT_EQ(got.type, records[i].type);
        EXPECT_EQ(got.lineTag, records[i].tag);
        EXPECT_EQ(pointsOf(set, i), records[i].pts);
        EXPECT_EQ(set.str(got), cp932(records[i].str));
    }

    double r[2] = {-1, -1};
    // Null pointers leave out the coordinates, so the radius can be fetched alone.
    EXPECT_EQ(set.copyPoints(8, nullptr, nullptr, r, 1), 1);
    EXPECT_EQ(r[0], 2.5);
    EXPECT_EQ(set.copyPoints(9, nullptr, nullptr, r, 1), 1);
    EXPECT_EQ(r[0], 7);
    // Only two of the line's three points fit, and the return value is the number copied. r[0]
    // still held 7, so the 0 below must have been written.
    EXPECT_EQ(set.copyPoints(0, nullptr, nullptr, r, 2), 2);
    EXPECT_EQ(r[0], 0);  // no radius for lines
}

TEST(TextSet, ZoneNumberFromTheSeventhLine) {
    struct Case { std::vector<std::string> header; int16_t expected; };
    const std::vector<Case> cases = {
        {{"1", "2", "3", "4", "5", "6"}, 5},          // no seventh line: the previous zone stays
        {{"1", "2", "3", "4", "5", "6", "9"}, 0},     // no comma
        {{"1", "2", "3", "4", "5", "6", " 12x,a,b"}, 12},
        {{"1", "2", "3", "4", "5", "6", ",3"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.size() > 6 ? c.header[6] : "six lines");
        TempDir dir;
        // The first set gives zone 5, so a zone that stays can be told from one reset to 0. The
        // empty layer table is needed too: without one, open returns -1.
        writeSet(dir, {{"first.txt", indexFile("5,x", {})}, {"other.txt", lines(c.header)},
                       {"layer.txt", ""}});
        TextSet set;
        EXPECT_EQ(set.zoneNo(), 0);
        ASSERT_EQ(set.open((dir / "first").string()), 0);
        ASSERT_EQ(set.zoneNo(), 5);
        ASSERT_EQ(set.open((dir / "other").string()), 0);
        // The number is read leniently up to the first comma: 12x gives 12 and an empty field
        // gives 0, but a line with no comma at all gives 0 even when it holds a 9.
        EXPECT_EQ(set.zoneNo(), c.expected);
    }
}

TEST(TextSet, IndexLinesWithoutExtensionAreSkipped) {
    TempDir dir;
    // Three of the five names make no layer: in the first the dot belongs to the folder, the
    // second is nothing but an extension, and the fourth is empty.
    writeSet(dir, {{"set.txt", indexFile("1,", {"sub.d\\noext", ".pnt", "a.b", "", "x.pnt"})},
                   {"x.pnt", lines({"H", "A,1,,1,1"})},
                   {"layer.txt", ""}});
    TextSet set;
    ASSERT_EQ(set.open((dir / "set").string()), 0);
    ASSERT_EQ(set.layerCount(), 2u);
    // "a.b": too short for a three-letter extension; its kind is none of ours.
    EXPECT_EQ(set.layers()[0].code, "");
    EXPECT_EQ(set.layers()[0].type, TypeUnknown);
    EXPECT_EQ(set.layers()[1].code, "x");
    EXPECT_EQ(set.dataCount(), 1u);
}

TEST(TextSet, FailuresKeepWhatWasRead) {
    TempDir dir;
    // Each member fails in its own way or not at all: one is good, one does not exist, one is a
    // polygon without its line file, and one has an unknown kind.
    writeSet(dir, {{"set.txt", indexFile("2,", {"pts.pnt", "gone.pnt", "lonely.pgn", "pts.xyz"})},
                   {"pts.pnt", lines({"H,,,,,,,0,0", "A,1,,3,4"})},
                   {"lonely.pgn", lines({"H", "P,1", "1"})},
                   {"pts.xyz", lines({"H", "A,1,,3,4"})}});
    TextSet set;
    // Without an index there is nothing to read, so no layer appears.
    EXPECT_EQ(set.open((dir / "missing").string()), -1);
    EXPECT_EQ(set.layerCount(), 0u);

    // No layer table: a failure, although layers and records were read.
    EXPECT_EQ(set.open((dir / "set").string()), -1);
    // All four members count as layers, even the one whose file is missing.
    ASSERT_EQ(set.layerCount(), 4u);
    EXPECT_EQ(set.layers()[3].type, TypeUnknown);
    ASSERT_EQ(set.dataCount(), 1u);  // gone.pnt and the polygon without its lines add none
    EXPECT_EQ(set.code(set.records()[0]), "A");
    EXPECT_EQ(set.zoneNo(), 2);

    // Adding the table to the same folder turns the next open into a success, and its upper-case
    // name is found as well.
    writeSet(dir, {{"LAYER.TXT", "pts,Points\r\n"}});
    EXPECT_EQ(set.open((dir / "set").string()), 0);
    EXPECT_EQ(set.layers()[0].name, "Points");
    EXPECT_EQ(set.dataCount(), 1u);  // a second open replaces, never appends
}

TEST(TextSet, LayerTableRules) {
    TempDir dir;
    // Fields 4 to 6 of a row are the line colour and fields 10 to 12 the fill colour. Row B does
    // not match layer b, and the row that would match comes after the line of empty fields and is
    // not read.
    writeSet(dir, {{"set.txt", indexFile("1,", {"a.pnt", "b.pnt", "A2.pnt"})},
                   {"layer.txt", lines({"a,first", "A2,x,y,-1,300,7", "a,second,,1,2,3,,,,4,5,6",
                                        "B,upper", ",,,", "b,after the blank line"})}});
    TextSet set;
    ASSERT_EQ(set.open((dir / "set").string()), 0);
    EXPECT_EQ(set.layers()[0].name, "second");  // the last matching row wins
    EXPECT_EQ(set.layers()[0].lineColor, 0x030201);
    EXPECT_EQ(set.layers()[0].fillColor, 0x060504);
    EXPECT_EQ(set.layers()[1].name, "");  // codes match with case; the blank line ends the table
    // Each component keeps its low 8 bits: -1 becomes FF, 300 becomes 2C (300 - 256 = 44), and 7
    // stays.
    EXPECT_EQ(set.layers()[2].lineColor, 0x07'2C'FF);
}

TEST(TextSet, MemberFileRules) {
    TempDir dir;
    const std::string longText(400, 'z');
    // Fields 8 and 9 of the first line are the origin, here 0.5 and -1. Row A at 2,3 therefore
    // lands at 2.5,2, and row B is dropped because it has no fifth field.
    writeSet(dir, {{"set.txt", indexFile("1,", {"P.PNT", "l.arc"})},
                   {"layer.txt", ""},
                   // lines lacking their coordinate fields give no record
                   {"P.PNT", "H,,,,,,,0.5,-1\n\nA,1,,2,3\nB,2,,4\nC,3,,1e2,." + longText + "\n"},
                   {"l.arc", lines({"H,,,,,,,0,0",
                                    "9,9",  // a point before any header belongs to no line
                                    "N,1,113", "1,1",
                                    "N,2,1130000", "2,2",
                                    "N,3,006", "3,3",
                                    "E,4,6",  // no points: left out
                                    "N,5," + longText, "5,5", ""})}});
    TextSet set;
    ASSERT_EQ(set.open((dir / "set").string()), 0);
    // Two records come from the point file (A and C) and four from the line file (1, 2, 3 and 5).
    ASSERT_EQ(set.dataCount(), 6u);
    EXPECT_EQ(pointsOf(set, 0), (std::vector<Pt>{{2.5, 2}}));
    // 1e2 reads as 100 and the text after the dot as 0, giving 100 + 0.5 and 0 - 1.
    EXPECT_EQ(pointsOf(set, 1), (std::vector<Pt>{{100.5, -1}}));  // ".zzz" is no number
    // Expected for the third fields 113, 1130000 and 006 in that order; only the last sets the
    // tag.
    const std::vector<int32_t> tags = {0, 0, 1};
    for (std::size_t i = 0; i < tags.size(); ++i) {
        EXPECT_EQ(set.records()[2 + i].datId, static_cast<int32_t>(i + 1));
        EXPECT_EQ(set.records()[2 + i].lineTag, tags[i]) << i;
    }
    EXPECT_EQ(set.records()[5].datId, 5);
    EXPECT_EQ(pointsOf(set, 5), (std::vector<Pt>{{5, 5}}));  // a long line is read whole
}

TEST(TextSet, MemberPathsIgnoreCaseAndBackslashes) {
    TempDir dir;
    // Index, folders, member and layer table are each spelled differently from how they are asked
    // for, so every path part has to be matched without regard to case.
    writeSet(dir, {{"Set.TXT", indexFile("1,", {"sub\\inner\\pts.pnt"})},
                   {"SUB/Inner/PTS.PNT", lines({"H", "A,1,,1,1"})},
                   {"Layer.Txt", ""}});
    TextSet set;
    ASSERT_EQ(set.open((dir / "set").string()), 0);
    ASSERT_EQ(set.layerCount(), 1u);
    // The code keeps the spelling used in the index, not that of the file on disk.
    EXPECT_EQ(set.layers()[0].code, "pts");
    EXPECT_EQ(set.dataCount(), 1u);
}

TEST(TextSet, CopyPointsChecksBounds) {
    TextSet set;
    ASSERT_EQ(set.open((dorn::test::dataDir() / "textset/sample/sample").string()), 0);
    // One place more than the polygon's five points, so that a write past the end of the record
    // would show.
    double x[6], y[6];
    std::fill(std::begin(x), std::end(x), -7.0);
    std::fill(std::begin(y), std::end(y), -7.0);
    EXPECT_EQ(set.copyPoints(3, x, y, nullptr, 2), 2);  // a polygon of 5 points into 2
    EXPECT_EQ(x[1], 502);
    // With room for two, the third place must keep its marker.
    EXPECT_EQ(x[2], -7.0);
    EXPECT_EQ(set.copyPoints(3, x, y, nullptr, 6), 5);
    EXPECT_EQ(y[4], 604);
    EXPECT_EQ(x[5], -7.0);
    // The count itself is the first index out of range; it gives -1, which can't be mistaken for a
    // number of points.
    EXPECT_EQ(set.copyPoints(set.dataCount(), x, y, nullptr, 6), -1);
}
