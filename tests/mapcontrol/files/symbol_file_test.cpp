// The symbol data file.

#include "mapcontrol/files/symbol_file.h"

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

namespace dorn::mapcontrol::files {
namespace {

using dorn::test::TempDir;
using dorn::test::writeFile;

// The part of a stored symbol that the cases compare. The defaulted operator== lets whole tables
// be checked with one EXPECT_EQ on vectors.
struct Sym {
    std::int32_t number;
    int strokes;
    bool operator==(const Sym&) const = default;
};

// Walks by symbolCount and not by the size of the symbols array, because the array can be longer
// than the part in use: after a failed read the count is 0 while symbols[0] can still be reached.
std::vector<Sym> table(const CMapDataStore& s) {
    std::vector<Sym> out;
    for (int i = 0; i < s.symbolCount; ++i) out.push_back({s.symbols[i].number, s.symbols[i].segmentCount()});
    return out;
}

struct SymbolCase {
    const char* what;
    std::string bytes;
    std::vector<Sym> want;
};

class SymbolData : public ::testing::TestWithParam<SymbolCase> {};

// In "five_then_six" the three lines of 5 gather three strokes and the line of 6 closes them, so
// {5, 3} is stored. Nothing closes 6, so it is not counted and the parser returns 1.
TEST_P(SymbolData, StoresSymbolsClosedByALineOfAnotherNumber) {
    CMapDataStore s;
    s.Init();
    EXPECT_EQ(ParseSymbolData(s, GetParam().bytes), static_cast<int>(GetParam().want.size()));
    EXPECT_EQ(table(s), GetParam().want);
}

// In "end_mark" the literal is split after \x1a because a hex escape would otherwise take in the
// digit 7 that follows. Reading stops at that byte, so no line closes 6 and only 5 is stored. In
// "unclosed_last_line" the line of 7 has no CR LF and does not count as a line, which again leaves
// 6 open.
INSTANTIATE_TEST_SUITE_P(
    Cases, SymbolData,
    ::testing::Values(
        SymbolCase{"five_then_six", "5 0 0 10 10\r\n5 10 10 20 0\r\n5 1 1 2 2\r\n6 0 0 1 1\r\n", {{5, 3}}},
        SymbolCase{"all_one_number", "5 0 0 10 10\r\n5 10 10 20 0\r\n", {}},
        SymbolCase{"same_number_twice", "5 0 0 1 1\r\n6 0 0 1 1\r\n5 0 0 1 1\r\n5 0 0 2 2\r\n7 0 0 0 0\r\n",
                   {{5, 1}, {6, 1}, {5, 2}}},
        SymbolCase{"lf_only_is_one_line", "5 0 0 1 1\n6 0 0 1 1\n7 0 0 1 1\n", {}},
        SymbolCase{"end_mark", "5 0 0 1 1\r\n6 0 0 1 1\r\n\x1a" "7 0 0 1 1\r\n8 0 0 1 1\r\n", {{5, 1}}},
        SymbolCase{"unclosed_last_line", "5 0 0 1 1\r\n6 0 0 1 1\r\n7 0 0 1 1", {{5, 1}}},
        SymbolCase{"two_spaces", "5  0 0  1 1\r\n6 0 0 1 1\r\n", {{5, 1}}},
        // A tab joins two fields into one: the line has four fields and is no stroke.
        SymbolCase{"tab", "5 0 0 1 1\r\n5 0\t0 1 1\r\n6 0 0 1 1\r\n", {{5, 1}}},
        SymbolCase{"short_and_empty_lines", "5 0 0 1 1\r\n\r\n5 1 2\r\n6 0 0 1 1\r\n", {{5, 1}}},
        // -1 closes the symbol before it and opens the next one with its stroke.
        SymbolCase{"minus_one", "5 0 0 1 1\r\n-1 9 9 9 9\r\n7 0 0 1 1\r\n8 0 0 1 1\r\n", {{5, 1}, {7, 2}}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(SymbolData, StrokesKeepTheirCoordinatesAndOrder) {
    CMapDataStore s;
    s.Init();
    // A leading plus sign is read as part of the number, and fields after the fifth are ignored.
    // The line of 13 is there only to close 12.
    ASSERT_EQ(ParseSymbolData(s, "12 -100 200 +100 -200\r\n12 3 4 5 6 extra fields\r\n13 0 0 0 0\r\n"), 1);
    const SymbolEntry& e = s.symbols[0];
    EXPECT_EQ(e.number, 12);
    ASSERT_EQ(e.segmentCount(), 2);
    EXPECT_EQ(e.starts[0].x, -100);
    EXPECT_EQ(e.starts[0].y, 200);
    EXPECT_EQ(e.ends[0].x, 100);
    EXPECT_EQ(e.ends[0].y, -200);
    EXPECT_EQ(e.starts[1].x, 3);
    EXPECT_EQ(e.ends[1].y, 6);
}

TEST(SymbolData, TableAndStrokeLimitsHold) {
    std::string bytes;
    // Numbers 0 to 1001 and the run of 5000 are all closed by a later line, which would make 1003
    // symbols without the table limit.
    for (int i = 0; i < 1002; ++i) bytes += std::to_string(i) + " 0 0 1 1\r\n";
    for (int i = 0; i < 2100; ++i) bytes += "5000 0 0 1 1\r\n";
    bytes += "5001 0 0 1 1\r\n";
    CMapDataStore s;
    s.Init();
    EXPECT_EQ(ParseSymbolData(s, bytes), kMaxSymbols);
    EXPECT_EQ(s.symbols[999].number, 999);
    EXPECT_EQ(static_cast<int>(s.symbols.size()), kMaxSymbols);

    std::string big;
    for (int i = 0; i < 2100; ++i) big += "7 0 0 1 1\r\n";
    big += "8 0 0 1 1\r\n";
    // The second parse into the same store starts again at entry 0. Strokes over the limit are
    // dropped and do not open a second symbol, so the result is still 1.
    EXPECT_EQ(ParseSymbolData(s, big), 1);
    EXPECT_EQ(s.symbols[0].segmentCount(), kMaxSymbolStrokes);
}

TEST(SymbolFile, EachReadReplacesTheTableAndAMissingFileEmptiesIt) {
    TempDir dir;
    writeFile(dir / "sym.txt", "5 0 0 1 1\r\n6 0 0 1 1\r\n7 0 0 1 1\r\n");
    CMapDataStore s;
    s.Init();
    bool opened = false;
    EXPECT_EQ(ReadSymbolFile(s, dir / "sym.txt", &opened), 2);
    EXPECT_TRUE(opened);
    // The count alone cannot tell a missing file from one without closed symbols, as both give 0;
    // the opened flag can. The strokes must go too, or the old table would show through.
    EXPECT_EQ(ReadSymbolFile(s, dir / "missing.txt", &opened), 0);
    EXPECT_FALSE(opened);
    EXPECT_EQ(s.symbolCount, 0);
    EXPECT_TRUE(s.symbols[0].starts.empty());
}

}  // namespace
}  // namespace dorn::mapcontrol::files
