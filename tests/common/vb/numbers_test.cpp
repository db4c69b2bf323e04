/*
 * Checks the number conversions, the rounding, the Currency type and the number texts, mostly
 * through tables of inputs and wanted results. Failures are part of the contract: a value out of
 * range or a text that is no number must throw an Error with a particular number, which errorOf
 * turns into a plain int for comparison. Halves go to the even neighbour in the conversions, in
 * Round and in Currency, and many rows sit exactly on such a half or at the end of a range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "common/vb/error.h"
#include "common/vb/numbers.h"

using namespace dorn::vb;

namespace {

// Runs f and returns the number of the Error it throws, or 0 if it returns normally. An exception
// of another type is not caught here and fails the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

TEST(VbNumbers, IntegerConversionsRoundHalfToEvenAndOverflow) {
    struct Case {
        double x;
        int cint;  // 0 in err means no error
        int cintErr;
    } cases[] = {
        {0.5, 0, 0},       {1.5, 2, 0},       {2.5, 2, 0},        {-0.5, 0, 0},
        {-1.5, -2, 0},     {2.4999, 2, 0},    {32767.4, 32767, 0}, {-32768.5, -32768, 0},
        {32767.5, 0, Overflow}, {-32769, 0, Overflow}, {std::nan(""), 0, Overflow},
    };
    for (const Case& c : cases) {
        if (c.cintErr) {
            EXPECT_EQ(errorOf([&] { CInt(c.x); }), c.cintErr) << c.x;
        } else {
            EXPECT_EQ(CInt(c.x), c.cint) << c.x;
        }
    }
    // The half is settled before the range is tested: 2147483646.5 goes down to the even
    // 2147483646 and -2147483648.5 to the lowest Long, while 2147483647.5 goes up to 2147483648
    // and overflows.
    EXPECT_EQ(CLng(2147483646.5), 2147483646);
    EXPECT_EQ(CLng(-2147483648.5), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(errorOf([] { CLng(2147483647.5); }), Overflow);
    EXPECT_EQ(errorOf([] { toInteger(32768); }), Overflow);
    EXPECT_EQ(toInteger(-32768), -32768);
    EXPECT_EQ(errorOf([] { toLong(2147483648LL); }), Overflow);
    // Int goes down to the next whole number and Fix drops the fraction, so they differ only for
    // negative values with a fraction.
    EXPECT_EQ(Int(-2.5), -3);
    EXPECT_EQ(Fix(-2.5), -2);
    EXPECT_EQ(Int(2.5), 2);
}

// A half is judged on the decimal digits shown, then goes to the even digit: 2.665 keeps 2.66,
// while 99.995 has an odd 9 as its last kept digit and carries up to 100.
TEST(VbNumbers, RoundWorksOnTheDecimalForm) {
    struct Case {
        double x;
        int digits;
        double want;
    } cases[] = {
        {2.675, 2, 2.68},  // 2.67499999... as a double, 2.675 as shown
        {2.665, 2, 2.66},   {0.125, 2, 0.12},  {1.005, 2, 1.0},     {-2.5, 0, -2},
        {12345.6789, 3, 12345.679}, {0.0004, 3, 0}, {0.0006, 3, 0.001}, {99.995, 2, 100},
        {123, 2, 123},
    };
    for (const Case& c : cases) EXPECT_EQ(Round(c.x, c.digits), c.want) << c.x << " " << c.digits;
    EXPECT_EQ(errorOf([] { Round(1, -1); }), InvalidCall);
}

TEST(VbNumbers, CurrencyKeepsFourDecimals) {
    // A tick is one ten-thousandth. 1.00005 is 10000.5 ticks and goes to the even 10000; 1.00015
    // is 10001.5 and goes to 10002.
    EXPECT_EQ(Currency::fromDouble(1.00005).ticks(), 10000);  // half to even
    EXPECT_EQ(Currency::fromDouble(1.00015).ticks(), 10002);
    EXPECT_EQ(Currency::fromDouble(-0.0001).ticks(), -1);
    EXPECT_EQ(Currency::fromDouble(1000000).ticks(), 10000000000LL);
    EXPECT_EQ(Currency::fromDouble(12.5).str(), "12.5");
    EXPECT_EQ(Currency::fromDouble(-0.0001).str(), "-0.0001");
    EXPECT_EQ(Currency::fromDouble(3).str(), "3");
    EXPECT_EQ(Currency::fromDouble(922337203685477.0).str(), "922337203685477");
    // 1e15 would need 1e19 ticks, more than a signed 64-bit integer holds (about 9.22e18).
    EXPECT_EQ(errorOf([] { Currency::fromDouble(1e15); }), Overflow);
    EXPECT_EQ(Currency::fromDouble(0.1).toDouble(), 0.1);
    EXPECT_EQ(Currency::fromDouble(-0.00004).ticks(), 0);
}

// Up to either end of the range, where fifteen digits no longer reach the fourth decimal;
// the sum, difference, negation and product stop with Overflow where the range does.
TEST(VbNumbers, CurrencyToTheEndsOfItsRange) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max(), bottom = std::numeric_limits<std::int64_t>::min();
    // Doubles of this size lie 0.125 apart, so .25, .5 and .625 are exact here and .625 is the
    // first one past the upper end.
    EXPECT_EQ(Currency::fromDouble(922337203685477.25).ticks(), 9223372036854772500);
    EXPECT_EQ(Currency::fromDouble(922337203685477.5).ticks(), 9223372036854775000);
    EXPECT_EQ(Currency::fromDouble(-922337203685477.5).ticks(), -9223372036854775000);
    EXPECT_EQ(Currency::fromDouble(123456789012.3456).str(), "123456789012.3456");
    EXPECT_EQ(errorOf([] { Currency::fromDouble(922337203685477.625); }), Overflow);
    EXPECT_EQ(errorOf([] { Currency::fromDouble(-922337203685477.625); }), Overflow);
    EXPECT_EQ(errorOf([] { Currency::fromDouble(std::nan("")); }), Overflow);
    // No Double lies in the last 0.08 of either end: the nearest one inside stands for it.
    EXPECT_EQ(Currency::fromTicks(top).toDouble(), 922337203685477.5);
    EXPECT_EQ(Currency::fromTicks(bottom).toDouble(), -922337203685477.5);
    EXPECT_EQ(Currency::fromTicks(top).str(), "922337203685477.5807");
    EXPECT_EQ(Currency::fromTicks(bottom).str(), "-922337203685477.5808");

    const Currency one = Currency::fromTicks(1);
    EXPECT_EQ((Currency::fromTicks(top - 1) + one).ticks(), top);
    EXPECT_EQ((Currency::fromTicks(bottom + 1) - one).ticks(), bottom);
    EXPECT_EQ(errorOf([&] { Currency::fromTicks(top) + one; }), Overflow);
    EXPECT_EQ(errorOf([&] { Currency::fromTicks(bottom) - one; }), Overflow);
    // The range has one more value below zero than above, so the lowest value has no negation,
    // while negating the highest lands one tick above the lowest.
    EXPECT_EQ(errorOf([] { -Currency::fromTicks(bottom); }), Overflow);
    EXPECT_EQ((-Currency::fromTicks(top)).ticks(), bottom + 1);
    struct Product {
        double a, b;
        std::int64_t ticks;
    } products[] = {
        {1.2345, 1.5, 18518},        // 1.85175: half to even
        {-1.2345, 1.5, -18518},
        {0.0001, 0.5, 0},            // 0.00005
        {0.0003, 0.5, 2},            // 0.00015
        {10000000, 10000000, 100000000000000LL * 10000},  // beyond 64 bits on the way
    };
    // Two tick counts multiplied carry the factor 10000 twice, so one has to be divided out and
    // the remainder rounded: 12345 * 15000 / 10000 = 18517.5, which becomes 18518. In the last row
    // the raw product is 1e22, though the result of 1e18 ticks fits.
    for (const Product& p : products)
        EXPECT_EQ((Currency::fromDouble(p.a) * Currency::fromDouble(p.b)).ticks(), p.ticks) << p.a << " * " << p.b;
    EXPECT_EQ(errorOf([] { Currency::fromDouble(900000000000000) * Currency::fromDouble(2); }), Overflow);
    EXPECT_EQ(errorOf([] { Currency::fromDouble(-900000000000000) - Currency::fromDouble(900000000000000); }), Overflow);
}

// CStr gives at most fifteen significant digits, so 1e15, which needs sixteen, turns to exponent
// form; negative zero loses its sign.
TEST(VbNumbers, NumberText) {
    struct Case {
        double x;
        const char* cstr;
    } cases[] = {
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-3.25, "-3.25"},
        {100, "100"},
        {0, "0"},
        {-0.0, "0"},
        {12345.678, "12345.678"},
        {std::numeric_limits<double>::infinity(), "1.#INF"},
        {-std::numeric_limits<double>::infinity(), "-1.#INF"},
    };
    for (const Case& c : cases) EXPECT_EQ(CStr(c.x), c.cstr) << c.x;
    // Only the '#' is required of a NaN's text, so its exact spelling and sign stay open.
    EXPECT_NE(CStr(std::nan("")).find('#'), std::string::npos);
    // Str keeps a blank where a minus sign would stand, which CStr does not.
    EXPECT_EQ(Str(5), " 5");
    EXPECT_EQ(Str(-5), "-5");
    EXPECT_EQ(CStrSingle(0.1f), "0.1");
    EXPECT_EQ(CStrSingle(1.0f / 3), "0.3333333");
    EXPECT_EQ(CStr(-42LL), "-42");
}

// Val reads as far as the text makes a number and never fails: blanks inside are skipped, a comma
// ends the number, and an exponent without digits is dropped, so "1e+" is 1. Four hex digits are
// read as a signed 16-bit value, hence -1 for &HFFFF but 65536 for &H10000.
TEST(VbNumbers, Val) {
    struct Case {
        const char* text;
        double want;
    } cases[] = {
        {"  12.5abc", 12.5}, {"1 2 3", 123},   {"- 4", -4},       {"+3", 3},       {".5", 0.5},
        {"-1.5e3x", -1500},  {"1d2", 100},     {"1e", 1},         {"1e+", 1},      {"1,000", 1},
        {"abc", 0},          {"", 0},          {"&HFF", 255},     {"&HFFFF", -1},  {"&H10000", 65536},
        {"&O17", 15},        {"&O9", 0},       {"12.3.4", 12.3},  {"\t7\r\n", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(Val(c.text), c.want) << c.text;
}

// Unlike Val, these need the whole text to be a number: "12a" is refused, and "1,000" is 1000
// rather than 1. Parentheses or a trailing minus make the value negative.
TEST(VbNumbers, IsNumericAndCDbl) {
    struct Case {
        const char* text;
        bool numeric;
        double value;
    } cases[] = {
        {"12", true, 12},     {" 3.5 ", true, 3.5}, {"-1", true, -1},   {"1,000", true, 1000},
        {"1e5", true, 1e5},   {".5", true, 0.5},    {"5.", true, 5},    {"(3)", true, -3},
        {"3-", true, -3},     {"&H1F", true, 31},   {"1D3", true, 1000}, {"+0", true, 0},
        {"", false, 0},       {" ", false, 0},      {"abc", false, 0},  {"1.2.3", false, 0},
        {"1e", false, 0},     {"12a", false, 0},    {"--1", false, 0},  {",1", false, 0},
        {"&HG", false, 0},    {"1e999", false, 0},  {"-", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumeric(c.text), c.numeric) << c.text;
        if (c.numeric) {
            EXPECT_EQ(CDbl(c.text), c.value) << c.text;
        } else {
            // CDbl must refuse exactly what IsNumeric denies, and with TypeMismatch even for
            // "1e999", which is too large for a Double.
            EXPECT_EQ(errorOf([&] { CDbl(c.text); }), TypeMismatch) << c.text;
        }
    }
}

TEST(VbNumbers, ErrorsCarryTheirStandardTexts) {
    Error e(Overflow);
    EXPECT_EQ(e.number(), 6);
    EXPECT_EQ(e.description(), "オーバーフローしました。");
    EXPECT_EQ(Error(TypeMismatch).description(), "型が一致しません。");
    // A text passed in takes the place of the standard one for that number.
    EXPECT_EQ(Error(3078, "テーブルがありません。").description(), "テーブルがありません。");
}
