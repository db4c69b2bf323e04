/*
 * Tests two ways of reading numbers from text: leadingNumber and leadingInteger take the number a
 * text starts with and ignore the rest, giving 0 when there is none, while parseNumber wants the
 * whole text to be one finite number.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "readers/gmap/number_text.h"

using namespace dorn::readers::gmap;

TEST(NumberText, LeadingPrefixRule) {
    struct Case { const char* text; double value; int32_t integer; };
    // Integers drop the fraction and stop at the int32 limits, 99999999999 giving 2147483647. An
    // exponent without digits is left out, so 1e+ gives 1.
    const Case cases[] = {
        {"100.5", 100.5, 100},       {"  -12.75 rest", -12.75, -12}, {"+3", 3, 3},
        {"8,", 8, 8},                {"1e3x", 1000, 1000},          {"2.5E-1", 0.25, 0},
        {"1e", 1, 1},                {"1e+", 1, 1},                 {".5", 0.5, 0},
        {"7.", 7, 7},                {"abc", 0, 0},                 {"", 0, 0},
        {"-", 0, 0},                 {"-.", 0, 0},                  {"\t42", 42, 42},
        {"1 2", 1, 1},               {"99999999999", 99999999999.0, 2147483647},
        {"-99999999999", -99999999999.0, -2147483647 - 1},
        {"1e-400", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value);
        EXPECT_EQ(leadingInteger(c.text), c.integer);
    }
    EXPECT_TRUE(std::isinf(leadingNumber("1e400")));
    EXPECT_EQ(leadingInteger("1e400"), 2147483647);
}

TEST(NumberText, WholeTokenNumbers) {
    double v = 0;
    EXPECT_TRUE(parseNumber("-1.5e2", v));
    EXPECT_EQ(v, -150);
    for (const char* bad : {"", "1,", "x1", "1 ", "--1", "1e400", "."}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseNumber(bad, v));
    }
}
