// The line-type data file.

#include "mapcontrol/files/line_type_file.h"

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <set>

namespace dorn::mapcontrol::files {
namespace {

using dorn::test::TempDir;
using dorn::test::writeFile;

// Returns the record numbers in table order. The buffer has one slot per record and starts at -7,
// so a slot that GetLineTypeNumbers leaves unwritten shows up as -7 in a comparison and not as a
// believable 0.
std::vector<std::int32_t> numbers(const CMapDataStore& s) {
    std::vector<std::int32_t> out(s.lineTypes.size(), -7);
    s.GetLineTypeNumbers(out);
    return out;
}

TEST(LineTypeFile, FixtureOfEachKindReadsInFileOrderWithItsFields) {
    CMapDataStore s;
    s.Init();
    ASSERT_EQ(ReadLineTypeFile(s, dorn::test::dataDir() / "linetypes" / "each_kind.dat"), 9);
    // In this fixture each number is ten times the kind plus one, so record i has kind i, and a
    // record read out of order breaks both this list and the one of kinds below.
    EXPECT_EQ(numbers(s), (std::vector<std::int32_t>{1, 11, 21, 31, 41, 51, 61, 71, 81}));
    std::vector<std::int32_t> kinds;
    for (const auto& r : s.lineTypes) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    const auto& a = s.lineTypes[1];
    EXPECT_EQ(a.name, "user dash");
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.lengths, (std::vector<std::int32_t>{8, 3, 2}));
    const auto& e = s.lineTypes[2];
    EXPECT_EQ(e.shapes, std::vector<std::int32_t>{5});
    EXPECT_EQ(e.lengths, std::vector<std::int32_t>{10});
    EXPECT_EQ(e.place, 3);
    EXPECT_EQ(e.count, 1);
    const auto& b = s.lineTypes[3];
    EXPECT_EQ(b.lengths, std::vector<std::int32_t>{8});
    EXPECT_EQ(b.count, 1);
    EXPECT_EQ(b.tickLength, 5);
    EXPECT_EQ(b.tickAngle, 90.0);
    EXPECT_EQ(b.side, 0);
    EXPECT_EQ(b.baseLine, 1);
    const auto& c = s.lineTypes[4];
    EXPECT_EQ(c.lengths, (std::vector<std::int32_t>{12, 4}));
    EXPECT_EQ(c.tickLength, 4);
    EXPECT_EQ(c.tickAngle, 60.0);
    EXPECT_EQ(c.side, 3);
    EXPECT_EQ(c.place, 0);
    const auto& d = s.lineTypes[5];
    EXPECT_EQ(d.side, 1);
    EXPECT_EQ(d.place, 3);
    const auto& f = s.lineTypes[6];
    EXPECT_EQ(f.shapes, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(f.lengths, (std::vector<std::int32_t>{8, 8}));
    const auto& g = s.lineTypes[7];
    EXPECT_EQ(g.shapes, std::vector<std::int32_t>{7});
    EXPECT_EQ(g.lengths, std::vector<std::int32_t>{10});
    EXPECT_EQ(g.side, 3);
    // The count stays 0 here although the record holds one shape and one length. Code that walks
    // the parts of this kind must therefore go by the vectors' sizes and not by count.
    EXPECT_EQ(g.count, 0);
    const auto& h = s.lineTypes[8];
    EXPECT_EQ(h.shapes, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(h.lengths, (std::vector<std::int32_t>{8, 8}));
    EXPECT_EQ(h.side, 2);
}

TEST(LineTypeFile, ShippedFileIsAllRecordsWithJapaneseNames) {
    CMapDataStore s;
    s.Init();
    const auto path = std::filesystem::path(DORN_TEST_DATA) / ".." / ".." / "data" / "line.dat";
    const std::string bytes = dorn::test::readFile(path);
    // Counts the lines that should become records, apart from the parser, so that a shipped line
    // the parser refuses makes the two numbers differ.
    int candidates = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t end = bytes.find('\n', pos);
        const std::string line = bytes.substr(pos, end - pos);
        // A blank line ending in CR LF still holds its CR here, so its size is 1. Asking for more
        // than one byte skips it as well as a truly empty line; a leading apostrophe marks a
        // comment.
        if (line.size() > 1 && line[0] != '\'') ++candidates;
        // Without a final line end, find gives npos and end + 1 would wrap round to 0 and start
        // over, so the position is set to the end of the file instead.
        pos = end == std::string::npos ? bytes.size() : end + 1;
    }
    EXPECT_EQ(ReadLineTypeFile(s, path), candidates);
    std::set<std::int32_t> kinds;
    for (const auto& r : s.lineTypes) kinds.insert(r.kind);
    EXPECT_EQ(kinds.size(), 9u);
    EXPECT_EQ(s.lineTypes[0].name, "実線");
}

// One line and what parsing it must give. The number and name are compared just for accepted
// lines; refused rows carry 0 and an empty name as fillers.
struct LineCase {
    const char* line;
    bool accepted;
    std::int32_t number;
    const char* name;
};

class LineTypeLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTypeLine, AcceptsOnlyTheKindsFieldCount) {
    const LineCase& c = GetParam();
    const auto r = ParseLineTypeLine(c.line);
    // This has to be an ASSERT: it ends the test on a mismatch, and the return below ends it for a
    // line rightly refused, so r is not read when empty.
    ASSERT_EQ(r.has_value(), c.accepted) << c.line;
    if (!r) return;
    EXPECT_EQ(r->number, c.number);
    EXPECT_EQ(r->name, c.name);
}

// The count in the fourth field decides how many fields must follow. USERA with count 3 needs 4 +
// 3 = 7 fields, so one length fewer or more is refused. USERC with count 2 needs two lengths and
// three closing fields, 4 + 2 + 3 = 9. A count of 0 is valid, a negative one is not, even when as
// many values follow as its size without the sign. Numbers are read leniently, +12abc as 12 and x
// as 0, while blanks around a name are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineTypeLine,
    ::testing::Values(LineCase{"SYS,3,dash dot", true, 3, "dash dot"},
                      LineCase{"SYS,3,dash dot,1", false, 0, ""},
                      LineCase{"SYSTEM,4,more letters after the keyword", true, 4, "more letters after the keyword"},
                      LineCase{"USERA,7,n3,3,1,2,3", true, 7, "n3"},
                      LineCase{"USERA,7,n3,3,1,2", false, 0, ""},
                      LineCase{"USERA,7,n3,3,1,2,3,4", false, 0, ""},
                      LineCase{"USERA,7,,n3,3,1,2,3", true, 7, "n3"},  // a run of commas is one separator
                      LineCase{",USERA,7,n3,3,1,2,3,", false, 0, ""},   // the line must open with the keyword
                      LineCase{"USERA,7,n0,0", true, 7, "n0"},
                      LineCase{"USERA,7,neg,-1", false, 0, ""},
                      LineCase{"USERA,7,neg,-2,1,2", false, 0, ""},
                      LineCase{"usera,7,lower,1,5", false, 0, ""},
                      LineCase{" USERA,7,blank,1,5", false, 0, ""},
                      LineCase{"USERA,  +12abc, spaced name ,1,5", true, 12, " spaced name "},
                      LineCase{"USERA,x,no digits,1,5", true, 0, "no digits"},
                      LineCase{"USERC,4,c,2,10,4,3,45.5,0", true, 4, "c"},
                      LineCase{"USERC,4,c,2,10,4,3,45.5", false, 0, ""},
                      LineCase{"USERD,5,d,1,10,3,90,1,2", true, 5, "d"},
                      LineCase{"USERH,8,h,2,1,2,6,6,0", true, 8, "h"},
                      LineCase{"USERH,8,h,2,1,2,6,6", false, 0, ""},
                      LineCase{"USERF,6,f,1,1,8", true, 6, "f"},
                      LineCase{"USERG,7,g,9,8", false, 0, ""},
                      LineCase{"USERA,7,n,2147483647,1", false, 0, ""}));

TEST(LineTypeLine, TickAngleReadsAsCDoesWhateverTheLocale) {
    // The leading blank is skipped and reading stops at the first letter, so the field gives
    // -22.5. A field without digits, as in the next line, gives 0.0 and the line is still
    // accepted.
    const auto r = ParseLineTypeLine("USERB,1,b,6,5, -22.5deg,1,0");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tickAngle, -22.5);
    EXPECT_EQ(ParseLineTypeLine("USERB,1,b,6,5,x,1,0")->tickAngle, 0.0);
}

TEST(LineTypeLine, NamesAreCutAtFiftyOneBytesOnACharacterBoundary) {
    const std::string exact(51, 'n');
    EXPECT_EQ(ParseLineTypeLine("SYS,1," + exact)->name, exact);
    EXPECT_EQ(ParseLineTypeLine("SYS,1," + exact + "x")->name, exact);
    // 25 double-byte characters and one more: the 26th would pass the 51st byte.
    std::string sjis;
    for (int i = 0; i < 26; ++i) sjis += "\x88\x9f";  // 亜
    std::string want;
    for (int i = 0; i < 25; ++i) want += "亜";
    // One byte for x and 25 pairs of two make exactly 51. The same name takes 1 + 75 = 76 bytes in
    // UTF-8, so the limit applies to the bytes of the line and not to the converted name.
    EXPECT_EQ(ParseLineTypeLine("SYS,1,x" + sjis)->name, "x" + want);
    // A name slightly too long is cut, but a line this long is refused altogether.
    EXPECT_FALSE(ParseLineTypeLine("SYS,1," + std::string(2100, 'n')));
}

TEST(LineTypeFile, TableIsReplacedAndEmptiedByEachRead) {
    TempDir dir;
    CMapDataStore s;
    s.Init();
    writeFile(dir / "a.dat", "SYS,1,a\r\nSYS,1,same number\nUSERA,2,b,2,4,4");  // last line has no line end
    EXPECT_EQ(ReadLineTypeFile(s, dir / "a.dat"), 3);
    EXPECT_EQ(numbers(s), (std::vector<std::int32_t>{1, 1, 2}));
    // The result is a position in the table, not a line number: both records 0 and 1 have number
    // 1, and the search gives 1. A number not in the table gives -1.
    EXPECT_EQ(s.FindLineType(1), 1);  // the later record with a number is the one drawn
    EXPECT_EQ(s.FindLineType(3), -1);

    writeFile(dir / "comments.dat", "' nothing\r\n\r\n'\n\n");
    EXPECT_EQ(ReadLineTypeFile(s, dir / "comments.dat"), 0);
    EXPECT_TRUE(s.lineTypes.empty());

    // Fills the table again so that the missing file has something to empty. Its result is 0, the
    // same as for a file holding just comments, so the return value can't tell the two apart.
    EXPECT_EQ(ReadLineTypeFile(s, dir / "a.dat"), 3);
    EXPECT_EQ(ReadLineTypeFile(s, dir / "missing.dat"), 0);
    EXPECT_TRUE(s.lineTypes.empty());
    std::vector<std::int32_t> out{-7, -7};
    // With an empty table nothing is written, and the caller's buffer keeps its old values.
    EXPECT_EQ(s.GetLineTypeNumbers(out), 0);
    EXPECT_EQ(out, (std::vector<std::int32_t>{-7, -7}));
}

}  // namespace
}  // namespace dorn::mapcontrol::files
