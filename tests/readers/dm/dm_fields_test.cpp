/*
 * Checks the low-level steps of reading DM one by one: the rule for numeric columns, number
 * prefixes, cutting raw bytes into reads and turning JIS pairs into Shift_JIS. Most cases are
 * tables of input and result; chunked feeding is checked against feeding in one piece, and the
 * pair arithmetic against iconv.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iconv.h>
#include <string>
#include <vector>

#include "readers/dm/dm_fields.h"
#include "readers/dm/dm_lines.h"
#include "readers/dm/jis0208.h"

namespace dorn::readers::dm {
namespace {

// A field must lie wholly inside its line and be wider than zero: start 2 with width 3 ends at 5,
// past the four bytes of 1234. Spaces may stand among digits, but a plus sign, a decimal point or
// a tab fails the field.
TEST(DmFields, NumericFieldRule) {
    struct Case {
        const char* line;
        std::size_t start, width;
        bool numeric;
    } cases[] = {
        {"  123", 0, 5, true},    {"     ", 0, 5, true},    // blank reads as 0
        {" -123", 0, 5, true},    {"-1234", 0, 5, true},    // minus first or after a space
        {"12-34", 0, 5, false},   {"--123", 0, 5, false},   {" 1.23", 0, 5, false},
        {" +123", 0, 5, false},   {"12 34", 0, 5, true},    {"abc", 0, 3, false},
        {"1234", 2, 3, false},    // reaches past the line: would hold the line end
        {"1234", 4, 3, false},    {"123", 0, 0, false},     {"\t12", 0, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNumericField(c.line, c.start, c.width), c.numeric)
            << '"' << c.line << "\" " << c.start << "+" << c.width;
}

// The longest start that reads as a number counts and the rest is ignored; without one the result
// is 0. Integers stop at the 32-bit limits, while reals run to infinity. An exponent without
// digits is left out, so 1e is 1.
TEST(DmFields, LeadingPrefixNumbers) {
    struct IntCase {
        const char* text;
        int32_t value;
    } ints[] = {{"  42", 42}, {"-17x", -17}, {"+5", 5}, {"", 0}, {"x1", 0}, {"12 34", 12},
                {"- 5", 0},   {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const auto& c : ints) EXPECT_EQ(leadingInt(c.text), c.value) << c.text;

    struct RealCase {
        const char* text;
        double value;
    } reals[] = {{" 12.5", 12.5}, {"-0.25a", -0.25}, {".5", 0.5},   {"3.", 3.0},
                 {"1e3", 1000},   {"1e", 1},         {"2E-2x", 0.02}, {"abc", 0},
                 {"-", 0},        {"  +7", 7},       {"1e-999", 0}};
    for (const auto& c : reals) EXPECT_DOUBLE_EQ(leadingReal(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isinf(leadingReal("1e999")));
}

std::vector<std::string> reads(std::string_view data) {
    std::vector<std::string> out;
    // The true marks the end of the data, so an unfinished last line is handed out too and no byte
    // may be left over.
    std::size_t used = splitReads(data, true, [&](std::string_view r) { out.emplace_back(r); });
    EXPECT_EQ(used, data.size());
    return out;
}

// A line end right behind 85 bytes belongs to that read and gives no empty one after it. One byte
// more makes a second read: 86 bytes give 85 and 1, 200 give 85, 85 and 30.
TEST(DmLines, ReadsAreCutAt85Bytes) {
    std::string s84(84, 'a'), s85(85, 'b'), s86(86, 'c'), s200(200, 'd');
    struct Case {
        std::string data;
        std::vector<std::string> reads;
    } cases[] = {
        {"ab\ncd\n", {"ab", "cd"}},
        {"ab\r\ncd", {"ab", "cd"}},
        {"\n\n", {"", ""}},
        {"a\rb\n", {"a\rb"}},
        {s84 + "\r\n", {s84}},
        {s85 + "\r\n" + "x", {s85, "x"}},
        {s85, {s85}},
        {s85 + "\r", {s85}},
        {s86 + "\n", {s86.substr(0, 85), "c"}},
        {s86 + "\r\n", {s86.substr(0, 85), "c"}},
        {s200, {s200.substr(0, 85), s200.substr(85, 85), s200.substr(170)}},
    };
    for (const auto& c : cases) EXPECT_EQ(reads(c.data), c.reads) << c.data.size();
}

TEST(DmLines, ChunkedFeedingGivesTheSameReads) {
    std::string data;
    // Lengths from 0 to 189 with both LF and CRLF ends, so that chunk ends also fall between CR
    // and LF and around the cut at 85.
    for (int i = 0; i < 50; ++i) data += std::string(i * 7 % 190, char('a' + i % 26)) + (i % 3 ? "\r\n" : "\n");
    std::vector<std::string> whole = reads(data);
    for (std::size_t chunk : {1u, 2u, 85u, 86u, 87u, 100u}) {
        std::vector<std::string> got;
        std::string buffer;
        for (std::size_t pos = 0; pos < data.size(); pos += chunk) {
            buffer += data.substr(pos, chunk);
            bool final = pos + chunk >= data.size();
            std::size_t used = splitReads(buffer, final, [&](std::string_view r) { got.emplace_back(r); });
            // Bytes that splitReads could not use yet stay in front of the next chunk.
            buffer.erase(0, used);
        }
        EXPECT_TRUE(buffer.empty());
        EXPECT_EQ(got, whole) << "chunk " << chunk;
    }
}

// The converter's pair arithmetic against the system's table of JIS X 0208 in EUC-JP and
// Shift_JIS, over the whole code space.
TEST(Jis0208, EveryPairMatchesTheSystemTable) {
    iconv_t cd = iconv_open("SHIFT_JIS", "EUC-JP");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int checked = 0;
    for (int row = 0x21; row <= 0x7E; ++row) {
        for (int cell = 0x21; cell <= 0x7E; ++cell) {
            // Setting the high bit of both JIS bytes gives their EUC-JP form.
            char in[2] = {char(row | 0x80), char(cell | 0x80)};
            char out[8];
            char* src = in;
            char* dst = out;
            std::size_t srcLeft = 2, dstLeft = sizeof out;
            // Resets the converter so that a pair it refused cannot affect the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != 0) continue;  // unassigned cell
            std::string expected(out, dst);
            std::string jis{char(row), char(cell)};
            ASSERT_EQ(jisToShiftJis(jis), expected) << std::hex << row << " " << cell;
            ++checked;
        }
    }
    iconv_close(cd);
    // Without this floor the test would pass even if iconv refused all 94 by 94 pairs.
    EXPECT_GT(checked, 6800);
}

TEST(Jis0208, EdgesOfTheCodeSpace) {
    EXPECT_EQ(jisToShiftJis("\x5E\x21"), "\x9F\x9F");  // last row of the low lead range
    // The lead byte jumps from 0x9F to 0xE0 here, over the range Shift_JIS leaves to single-byte
    // characters.
    EXPECT_EQ(jisToShiftJis("\x5F\x21"), "\xE0\x40");
    EXPECT_EQ(jisToShiftJis("\x7E\x7E"), "\xEF\xFC");
    EXPECT_EQ(jisToShiftJis("\x30\x21\x24"), "\x88\x9F\x24");  // lone last byte kept
    EXPECT_EQ(jisToShiftJis("  \x30\x21"), "  \x88\x9F");      // padding pairs kept
    EXPECT_EQ(jisToShiftJis("\x80\xFF"), "\x80\xFF");
}

}  // namespace
}  // namespace dorn::readers::dm
