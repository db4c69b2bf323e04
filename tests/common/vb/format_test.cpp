#include <gtest/gtest.h>

#include "common/vb/dates.h"
#include "common/vb/format.h"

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

TEST(VbFormat, TextValues) {
    EXPECT_EQ(Format(std::string_view("12.5"), "0.00"), "12.50");
    EXPECT_EQ(Format(std::string_view("2006/1/2"), "yyyy/mm/dd"), "2006/01/02");
    EXPECT_EQ(Format(std::string_view("道路"), "0.00"), "道路");
}
