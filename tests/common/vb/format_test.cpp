#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <optional>
#include <random>
#include <vector>

#include "common/vb/dates.h"
#include "common/vb/format.h"
#include "common/vb/numbers.h"

using namespace dorn::vb;

TEST(VbFormat, NumberPatterns) {
    struct Case {
        double x;
        const char* pattern;
        const char* want;
    } cases[] = {
        {12, "0000", "0012"},
        {12345, "0000", "12345"},
        {0, "0000", "0000"},
        {25000, "0", "25000"},
        {2.5, "0", "3"},  // halves away from zero, unlike CInt
        {-2.5, "0", "-3"},
        {0.05, "0.0", "0.1"},
        {0.04, "0.0", "0.0"},
        {12345.678, "000000.000", "012345.678"},
        {-34567.89, "000000.000", "-034567.890"},
        {0.5, "#.0000", ".5000"},
        {12.34567, "#.0000", "12.3457"},
        {0, "#.0000", ".0000"},
        {35.1234564, "#.000000", "35.123456"},
        {999.5, "0.00000000", "999.50000000"},
        {1000000, "0.00000000", "1000000.00000000"},
        {9.99995, "00.0000", "10.0000"},
        {9, "00.0000", "09.0000"},
        {24.4441, "00.0000", "24.4441"},
        {7, "00", "07"},
        {7, "000", "007"},
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {1000.0, "0.000", "1000.000"},
        {0.0012345, "0.0000000", "0.0012345"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0, "#,##0", "0"},
        {-1234, "#,##0", "-1,234"},
        {1234567, "#,##0,", "1,235"},
        {0.256, "0.0%", "25.6%"},
        {5, "0;(0)", "5"},
        {-5, "0;(0)", "(5)"},
        {0, "0;(0);\"zero\"", "zero"},
        {5, "#########0.####;;", "5."},
        {-5.25, "#########0.####;;", "-5.25"},
        {0, "#########0.####;;", "0."},
        {1234.5, "0.00E+00", "1.23E+03"},
        {0.00012, "0.0E-00", "1.2E-04"},
        {99999, "0.0E+0", "1.0E+5"},
        {12345, "000-0000", "001-2345"},
        {3, "\"No.\"000", "No.003"},
        {0, "####0", "0"},
        {12345678, "####0", "12345678"},
        {1.5, "########0.00", "1.50"},
        {35.5, "######0.0000", "35.5000"},
        {3, "\\#0", "#3"},
        {0.1, "", "0.1"},
        {2, "Fixed", "2.00"},
        {1234.5, "Standard", "1,234.50"},
        {0.5, "Percent", "50.00%"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.x, c.pattern), c.want) << c.x << " " << c.pattern;
}

TEST(VbFormat, DatePatterns) {
    Date d = *makeDate({2006, 1, 2, 13, 5, 9});
    struct Case {
        const char* pattern;
        const char* want;
    } cases[] = {
        {"yyyy/mm/dd", "2006/01/02"}, {"yy/m/d", "06/1/2"},     {"hh:mm:ss", "13:05:09"},
        {"h:nn AM/PM", "1:05 PM"},    {"yyyy年m月d日", "2006年1月2日"}, {"hh\"時\"nn\"分\"", "13時05分"},
        {"", "2006/01/02 13:05:09"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(d, c.pattern), c.want) << c.pattern;
    // A number under a date pattern is a serial date, a date under a number pattern its serial.
    EXPECT_EQ(Format(38719.0, "yyyy/mm/dd"), "2006/01/02");
    EXPECT_EQ(Format(*makeDate({2006, 1, 2}), "0"), "38719");
}

// A name stands for its pattern in any letter case and is never read as letter codes.
TEST(VbFormat, NamedPatterns) {
    const Date d = *makeDate({2024, 1, 31, 15, 4, 5});
    const Date morning = *makeDate({2024, 1, 31, 9, 30, 0});
    struct DateCase {
        Date value;
        const char* pattern;
        const char* want;
    } dates[] = {
        {d, "Medium Date", "24-01-31"},      {d, "medium date", "24-01-31"}, {d, "Medium Time", "03:04 午後"},
        {morning, "Medium Time", "09:30 午前"}, {d, "Short Date", "2024/01/31"}, {d, "Long Date", "2024年1月31日"},
        {d, "Short Time", "15:04"},          {d, "LONG TIME", "15:04:05"},   {d, "General Date", "2024/01/31 15:04:05"},
    };
    for (const DateCase& c : dates) EXPECT_EQ(Format(c.value, c.pattern), c.want) << c.pattern;
    struct NumberCase {
        double x;
        const char* pattern;
        const char* want;
    } numbers[] = {
        {1234.5, "Currency", "¥1,235"}, {-1234.5, "currency", "-¥1,235"}, {0, "Currency", "¥0"},
        {2, "Yes/No", "Yes"},           {-1, "Yes/No", "Yes"},             {0, "Yes/No", "No"},
        {1, "True/False", "True"},      {0, "True/False", "False"},        {0.5, "On/Off", "On"},
        {0, "On/Off", "Off"},           {1234.5, "Standard", "1,234.50"},  {0.125, "percent", "12.50%"},
        {1234.5, "General Number", "1234.5"},
    };
    for (const NumberCase& c : numbers) EXPECT_EQ(Format(c.x, c.pattern), c.want) << c.x << " " << c.pattern;
    // A date text under a named date pattern, and a number under one.
    EXPECT_EQ(Format(std::string_view("2024/1/31 15:04"), "Medium Date"), "24-01-31");
    EXPECT_EQ(Format(45322.0, "Medium Date"), "24-01-31");
}

// Null takes the section a pattern keeps for it: a text pattern's second (as for empty
// text), a number pattern's fourth; without one it has no text.
TEST(VbFormat, NullSections) {
    struct Case {
        const char* pattern;
        std::optional<std::string> want;
    } cases[] = {
        {"@;(なし)", "(なし)"},
        {"@@@;\"-\"", "-"},
        {">@;空", "空"},
        {"0;-0;\"zero\";\"null\"", "null"},
        {"0.0;(0.0);;\"N/A\"", "N/A"},
        {"@", std::nullopt},
        {"0;-0;0", std::nullopt},
        {"yyyy/mm/dd", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatPattern(c.pattern).null(), c.want) << c.pattern;
    EXPECT_EQ(Format(std::string_view(""), "@;(なし)"), "(なし)");
}

TEST(VbFormat, TextValues) {
    EXPECT_EQ(Format(std::string_view("12.5"), "0.00"), "12.50");
    EXPECT_EQ(Format(std::string_view("2006/1/2"), "yyyy/mm/dd"), "2006/01/02");
    EXPECT_EQ(Format(std::string_view("道路"), "0.00"), "道路");
}

// The number Val reads from Format's text, worked out without the text: the same double to
// the last bit, on halves at the last kept digit, values next to powers of ten, and random
// values of every size the rounding meets.
TEST(VbFormat, FixedDigitsAsANumberReadAsTheText) {
    const char* patterns[] = {"0.0000000", "0", "0.00", "000.000"};
    std::vector<double> values = {0.5, 1.5, 2.5, -2.5, 0.05, 0.15, 0.25, 1.00000005, 1.00000015, 2.00000025,
                                  -1.00000005, 0.00000005, 0.000000049999, -0.00000004, 123456.00000005,
                                  9.99999995, 99999999.99999995, 0.0, -0.0, 1e-300, 999999999999999.0,
                                  12345678901234.5, 5e-8, 4.9999999e-8};
    for (int k = -9; k <= 14; ++k) {
        const double p = std::pow(10.0, k);
        for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), p * 0.5, p * 5, -p})
            values.push_back(v);
    }
    std::mt19937_64 random(2024);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> power(-10, 14);
    for (int i = 0; i < 10000; ++i) values.push_back(unit(random) * std::pow(10.0, power(random)));
    // Decimal texts as a table holds them: halves written to the digit.
    for (int i = 0; i < 2000; ++i) {
        const long long whole = static_cast<long long>(random() % 100000000);
        values.push_back(CDbl(std::to_string(whole) + "." + std::to_string(random() % 10000000) + "5"));
    }
    for (const char* pattern : patterns) {
        const FormatPattern format(pattern);
        int worked = 0;
        for (double v : values) {
            const auto n = format.number(v);
            if (!n) continue;
            ++worked;
            const double viaText = Val(Format(v, pattern));
            ASSERT_EQ(std::signbit(*n), std::signbit(viaText)) << pattern << " " << v;
            ASSERT_EQ(*n, viaText) << pattern << " " << std::setprecision(17) << v << " " << Format(v, pattern);
        }
        EXPECT_GT(worked, 12000) << pattern;
    }
    // Patterns it does not take are left to the text.
    for (const char* other : {"#,##0.00", "0.0%", "0.00E+00", "yyyy", "@", ""})
        EXPECT_FALSE(FormatPattern(other).number(1.5)) << other;
    EXPECT_FALSE(FormatPattern("0;(0)").number(-1.5));  // a section of its own for negatives
    EXPECT_EQ(FormatPattern("0;(0)").number(1.5), 2.0);
    EXPECT_FALSE(FormatPattern("0.00").number(1e15));
}
