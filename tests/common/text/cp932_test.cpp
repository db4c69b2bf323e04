/*
 * Checks conversion between CP932 bytes and UTF-8 in both directions, and the byte counts and cuts
 * built on it. The strict calls return no value on bad input and can report a byte offset, while
 * the lossy one substitutes U+FFFD. The kept form must lose nothing, so its tests compare raw
 * bytes after a round trip and check the displayed text separately. Lengths and cut limits count
 * CP932 bytes even when the argument is UTF-8.
 */
#include <gtest/gtest.h>

#include "common/text/cp932.h"

using namespace dorn::text;

namespace {

// Shift_JIS bytes of a JIS X 0208 row/cell (both 1-based).
std::string sjisOf(int row, int cell) {
    // Two rows share one lead byte: the odd row takes the low trail bytes, the even row those from
    // 0x9F up. Row 1 cell 33 gives j1 = 0x21 and j2 = 0x41, hence 0x81 0x60.
    int j1 = row + 0x20, j2 = cell + 0x20;
    // The larger base makes the lead byte jump from 0x9F to 0xE0, past the single-byte katakana.
    int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
    // In odd rows the offset grows by one from j2 = 0x60 so that no trail byte is 0x7F: 0x5F gives
    // 0x7E, 0x60 gives 0x80.
    int s2 = j2 + ((j1 & 1) ? (j2 < 0x60 ? 0x1F : 0x20) : 0x7E);
    return {static_cast<char>(s1), static_cast<char>(s2)};
}

}  // namespace

TEST(Cp932, EveryJisX0208CharacterRoundTrips) {
    int assigned = 0;
    for (int row = 1; row <= 84; ++row) {
        // Row 13 also holds duplicates such as 0x87 0x90, whose character encodes back as 0x81
        // 0xE0, so the byte comparison below would fail.
        if (row == 13) continue;  // NEC special characters, not JIS X 0208
        for (int cell = 1; cell <= 94; ++cell) {
            const std::string bytes = sjisOf(row, cell);
            auto utf8 = cp932ToUtf8(bytes);
            if (!utf8) continue;  // unassigned position
            ++assigned;
            auto back = utf8ToCp932(*utf8);
            ASSERT_TRUE(back) << row << "-" << cell;
            EXPECT_EQ(*back, bytes) << row << "-" << cell;
            EXPECT_EQ(cp932ByteLength(*utf8), 2u);
        }
    }
    // Undecoded positions are skipped above, so without this count a decoder that rejected
    // everything would pass.
    EXPECT_EQ(assigned, 6879);  // the characters JIS X 0208 assigns
}

TEST(Cp932, HalfWidthKatakanaAndFullWidthFormsAreKeptApart) {
    for (int b = 0xA1; b <= 0xDF; ++b) {
        const std::string bytes(1, static_cast<char>(b));
        auto utf8 = cp932ToUtf8(bytes);
        ASSERT_TRUE(utf8);
        const char32_t cp = 0xFF61 + (b - 0xA1);
        // Built by hand so that the expectation does not depend on the converter: 0xB1 maps to
        // U+FF71, which is EF BD B1.
        const std::string expected{static_cast<char>(0xE0 | (cp >> 12)),
                                   static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                                   static_cast<char>(0x80 | (cp & 0x3F))};
        EXPECT_EQ(*utf8, expected);
        EXPECT_EQ(utf8ToCp932(*utf8), bytes);
        EXPECT_EQ(cp932ByteLength(*utf8), 1u);
    }
    // Full-width Ａ and the full-width forms of the Windows fonts stay full-width.
    EXPECT_EQ(utf8ToCp932("Ａ"), std::string("\x82\x60"));
    EXPECT_EQ(utf8ToCp932("ｱ"), std::string("\xB1"));
    // Seven full-width characters of two bytes and one ASCII space: 7 * 2 + 1 = 15.
    EXPECT_EQ(utf8ToCp932("ＭＳ Ｐゴシック")->size(), 15u);
    EXPECT_EQ(cp932ToUtf8("\x81\x60"), "～");  // the CP932 wave dash mapping
}

TEST(Cp932, InvalidInputIsReportedWithItsOffset) {
    struct Case {
        std::string bytes;
        std::size_t offset;
    } cases[] = {
        {"ab\x81", 2},          // lead byte with no trail byte
        {"a\x81\x20z", 1},      // lead byte followed by a space
        {"\x82\xA0\xB1\xFF", 3},  // 0xFF is never a character
    };
    for (const auto& c : cases) {
        ConvertError err;
        EXPECT_FALSE(cp932ToUtf8(c.bytes, &err));
        EXPECT_EQ(err.offset, c.offset) << err.message;
        EXPECT_FALSE(err.message.empty());
    }
    // The literals are split because b is a hex digit and would otherwise join the escape before
    // it.
    EXPECT_EQ(cp932ToUtf8Lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

TEST(Cp932, TextWithoutCp932FormIsRefused) {
    ConvertError err;
    EXPECT_FALSE(utf8ToCp932("a😀", &err));
    EXPECT_EQ(err.offset, 1u);
    EXPECT_FALSE(cp932ByteLength("한국"));
    EXPECT_FALSE(utf8ToCp932("\xC3"));  // truncated UTF-8
}

TEST(Cp932, CutsNeverSplitADoubleByteCharacter) {
    struct Case {
        const char* utf8;
        std::size_t max;
        const char* expected;
    } cases[] = {
        {"あいう", 5, "あい"},
        {"あいう", 6, "あいう"},
        {"あいう", 1, ""},
        {"aあb", 2, "a"},
        {"ｱｲｳ", 2, "ｱｲ"},
        {"abc", 10, "abc"},
        {"", 3, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cutUtf8ToCp932Bytes(c.utf8, c.max), c.expected) << c.utf8 << " " << c.max;
        auto raw = *utf8ToCp932(c.utf8);
        // If the raw cut split a pair, strict decoding would return no value and the comparison
        // would fail.
        EXPECT_EQ(cp932ToUtf8(cutCp932(raw, c.max)), c.expected) << c.utf8 << " " << c.max;
    }
}

TEST(Cp932Kept, EveryByteSequenceComesBackAsItWas) {
    // Every single byte, every lead byte with every second byte, and a lead byte at the end.
    std::vector<std::string> inputs;
    for (int b = 1; b < 256; ++b) inputs.push_back(std::string(1, static_cast<char>(b)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isCp932LeadByte(static_cast<unsigned char>(lead))) continue;
        std::string row;
        for (int t = 1; t < 256; ++t) row += {static_cast<char>(lead), static_cast<char>(t)};
        inputs.push_back(row);
        inputs.push_back(std::string("x") + static_cast<char>(lead));
    }
    for (const std::string& raw : inputs) {
        const std::string k = cp932ToUtf8Kept(raw);
        const auto back = utf8ToCp932(k);
        ASSERT_TRUE(back) << testing::PrintToString(raw);
        EXPECT_EQ(*back, raw);
        EXPECT_EQ(cp932ByteLength(k), raw.size());
    }
}

TEST(Cp932Kept, DuplicatesStayApartAndShowAsTheirCharacters) {
    const struct {
        const char* what;
        std::string raw;
        const char* shown;
        bool plain;  // kept as ordinary UTF-8
    } cases[] = {
        {"JIS row 2", "\x81\xE0", "≒", true},
        {"NEC row 13 duplicate", "\x87\x90", "≒", false},
        {"IBM extension", "\xFA\x40", "ⅰ", true},
        {"NEC-selected IBM duplicate", "\xEE\xEF", "ⅰ", false},
        {"NEC-selected IBM kanji", "\xED\x40", "纊", false},
        {"NEC row 13 circled digit", "\x87\x40", "①", true},
        {"a byte that means nothing", "\x80", "\xEF\xBF\xBD", false},
        {"lead byte at the end", "a\x81", "a\xEF\xBF\xBD", false},
        {"ASCII", "abc", "abc", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string k = cp932ToUtf8Kept(c.raw);
        EXPECT_EQ(keptToDisplay(k), c.shown);
        // A duplicate must differ from the character it shows, or encoding it would give the other
        // code's bytes.
        EXPECT_EQ(k == c.shown, c.plain);
    }
    EXPECT_NE(cp932ToUtf8Kept("\x87\x90"), cp932ToUtf8Kept("\x81\xE0"));
    // A cut counts a kept byte or pair as the bytes it stands for.
    const std::string k = cp932ToUtf8Kept("ab\x87\x90\x80");
    // The input is five bytes long. A limit of 4 ends just after the pair; a limit of 3 falls
    // inside it, so the cut moves back to 2.
    EXPECT_EQ(cutUtf8ToCp932Bytes(k, 4), cp932ToUtf8Kept("ab\x87\x90"));
    EXPECT_EQ(cutUtf8ToCp932Bytes(k, 3), "ab");
}
