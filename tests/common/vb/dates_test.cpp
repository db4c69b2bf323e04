/*
 * Checks the date functions in a round: calendar fields to a serial number and back, text to a
 * date, and a date to text. A serial counts days from 30 December 1899, with the time of day as
 * its fraction. The tests lean on each other's functions, so what parseDate accepts is taken apart
 * by dateParts and compared field by field, and IsDate must give the same verdict as parseDate.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/vb/dates.h"
#include "common/vb/error.h"

using namespace dorn::vb;

TEST(VbDates, SerialNumbers) {
    EXPECT_EQ(makeDate({1899, 12, 30})->serial, 0);
    EXPECT_EQ(makeDate({1900, 1, 1})->serial, 2);
    EXPECT_EQ(makeDate({2006, 1, 2})->serial, 38719);
    EXPECT_NEAR(makeDate({2006, 1, 2, 13, 5, 9})->serial, 38719.5452430555, 1e-9);
    EXPECT_FALSE(makeDate({2006, 2, 29}));
    EXPECT_TRUE(makeDate({2000, 2, 29}));
    EXPECT_FALSE(makeDate({1900, 2, 29}));
    // The literal is cut just below 13:05:09, about 47108.999995 seconds into the day, so
    // dateParts has to round; cutting off the fraction would give second 8.
    DateParts p = dateParts(Date{38719.5452430555});
    EXPECT_EQ(std::make_tuple(p.year, p.month, p.day, p.hour, p.minute, p.second),
              std::make_tuple(2006, 1, 2, 13, 5, 9));
    // Below zero the fraction still counts forward from midnight: -1 is 29 December and .25 is
    // 06:00, where a plain floor would give 18:00 on the 28th.
    p = dateParts(Date{-1.25});
    EXPECT_EQ(std::make_tuple(p.year, p.month, p.day, p.hour), std::make_tuple(1899, 12, 29, 6));
}

TEST(VbDates, ReadingText) {
    struct Case {
        const char* text;
        bool date;
        int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
    } cases[] = {
        {"2006/1/2", true, 2006, 1, 2, 0, 0, 0},
        {"2006-01-02", true, 2006, 1, 2, 0, 0, 0},
        {"2006年1月2日", true, 2006, 1, 2, 0, 0, 0},
        {"06/1/2", true, 2006, 1, 2, 0, 0, 0},
        {"99/12/31", true, 1999, 12, 31, 0, 0, 0},
        {"1/2", true, 2024, 1, 2, 0, 0, 0},
        {" 2006/1/2 13:05 ", true, 2006, 1, 2, 13, 5, 0},
        {"13:05:09", true, 1899, 12, 30, 13, 5, 9},
        {"午後1:05", true, 1899, 12, 30, 13, 5, 0},
        {"12:30 AM", true, 1899, 12, 30, 0, 30, 0},
        {"2000/2/29", true, 2000, 2, 29, 0, 0, 0},
        {"2006/2/29", false},
        {"2006/13/1", false},
        {"12.5", false},
        {"12", false},
        {"abc", false},
        {"", false},
        {"25:00", false},
        {"2006/5", false},
        {"2006/1/2x", false},
        {"13:00 PM", false},
        // Era dates, by name or Latin initial: a day the era holds, from its first day.
        {"平成31年4月30日", true, 2019, 4, 30, 0, 0, 0},
        {"令和元年5月1日", true, 2019, 5, 1, 0, 0, 0},
        {"R1/5/1", true, 2019, 5, 1, 0, 0, 0},
        {"h31-4-30 13:05", true, 2019, 4, 30, 13, 5, 0},
        {"S64/1/7", true, 1989, 1, 7, 0, 0, 0},
        {"大正元年7月30日", true, 1912, 7, 30, 0, 0, 0},
        {"M45/7/29", true, 1912, 7, 29, 0, 0, 0},
        {"明治1年1月1日", true, 1868, 1, 1, 0, 0, 0},
        {"平成31年5月1日", false},
        {"昭和64年1月8日", false},
        {"T1/7/29", false},
        {"H0/1/1", false},
        {"平成31年4月", false},
        {"H31/4", false},
        {"令和元/5/1", false},
    };
    for (const Case& c : cases) {
        // The second argument is the year for a text without one, so "1/2" becomes 2 January 2024.
        auto d = parseDate(c.text, 2024);
        EXPECT_EQ(d.has_value(), c.date) << c.text;
        EXPECT_EQ(IsDate(c.text), c.date) << c.text;
        if (!d || !c.date) continue;
        DateParts p = dateParts(*d);
        EXPECT_EQ(std::make_tuple(p.year, p.month, p.day, p.hour, p.minute, p.second),
                  std::make_tuple(c.y, c.m, c.d, c.h, c.n, c.s))
            << c.text;
    }
    EXPECT_THROW(CDate("abc"), Error);
    EXPECT_EQ(CDate("平成31年4月30日"), *makeDate({2019, 4, 30}));
}

TEST(VbDates, DateText) {
    EXPECT_EQ(CStr(*makeDate({2006, 1, 2})), "2006/01/02");
    EXPECT_EQ(CStr(*makeDate({2006, 1, 2, 13, 5, 9})), "2006/01/02 13:05:09");
    // A serial with no whole days prints as the time alone, its hour unpadded.
    EXPECT_EQ(CStr(*parseDate("9:05:01", 2024)), "9:05:01");
}
