/*
 * Pins down small text helpers: comma fields, line splitting, lenient number reading and path
 * splitting that knows CP932 characters. Malformed input yields an empty field or a zero, not an
 * error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/textset/textset_fields.h"

using namespace dorn::readers::textset;

TEST(TextSetFields, EmptyFieldsKeepTheirPlace) {
    const Fields f("a,,c,");
    // Fields count from 1, and the comma at the end opens a fourth, empty one. Index 0 and an
    // index past the end read as empty.
    EXPECT_EQ(f.size(), 4u);
    EXPECT_EQ(f[1], "a");
    EXPECT_EQ(f[2], "");
    EXPECT_EQ(f[3], "c");
    EXPECT_EQ(f[4], "");
    EXPECT_FALSE(f.has(5));
    EXPECT_EQ(f[5], "");
    EXPECT_EQ(f[0], "");
    EXPECT_FALSE(f.blank());
    EXPECT_TRUE(Fields(",,").blank());
    EXPECT_TRUE(Fields("").blank());
}

TEST(TextSetFields, LinesEndAtLineFeeds) {
    EXPECT_EQ(splitLines("a\r\nb\n\nc"), (std::vector<std::string_view>{"a", "b", "", "c"}));
    EXPECT_EQ(splitLines("a\n"), (std::vector<std::string_view>{"a"}));
    EXPECT_TRUE(splitLines("").empty());
}

TEST(TextSetFields, Numbers) {
    struct Case { std::string text; int32_t i; double d; };
    const std::vector<Case> cases = {
        {"12", 12, 12},
        {" -3.75", -3, -3.75},
        {"+4e2x", 4, 400},
        {"7abc", 7, 7},
        {".5", 0, 0.5},
        {"", 0, 0},
        {"-", 0, 0},
        {"abc", 0, 0},
        {"inf", 0, 0},
        {"nan", 0, 0},
        {"1e999", 1, 0},
        {"99999999999", 2147483647, 99999999999.0},
        {"-99999999999", -2147483647 - 1, -99999999999.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The two readers stop at different places: +4e2x is 4 as an integer but 400 as a double.
        // Integers clamp at the int32 limits, while a double out of range gives 0.
        EXPECT_EQ(leadingInt(c.text), c.i);
        EXPECT_EQ(leadingDouble(c.text), c.d);
    }
}

TEST(TextSetFields, PathComponentsSkipTrailBytes) {
    // "表" is 0x95 0x5C in CP932: its second byte is no separator.
    const std::string hyo = "\x95\x5C";
    EXPECT_EQ(lastComponentStart(hyo + ".pnt"), 0u);
    EXPECT_EQ(lastComponentStart("dir\\" + hyo + ".pnt"), 4u);
    EXPECT_EQ(lastComponentStart("a/b\\c"), 4u);
    // A path ending in a separator has an empty last component, which starts at the path's length.
    EXPECT_EQ(lastComponentStart("x\\"), 2u);
    EXPECT_EQ(cp932CharStarts(hyo + "a"), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(cp932CharStarts("\x95"), (std::vector<std::size_t>{0}));  // cut lead byte
}
