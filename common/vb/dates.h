#pragma once
// Dates as serial numbers: whole days since 1899-12-30, the fraction the time of day.
// Text is read in year-month-day order only, whatever the locale.

#include <optional>
#include <string>
#include <string_view>

namespace dorn::vb {

struct Date {
    double serial = 0;
    friend bool operator==(Date, Date) = default;
    friend auto operator<=>(Date, Date) = default;
};

struct DateParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};

// nullopt for a day or time that does not exist (2023-02-29, 24:00) or a year outside 100..9999.
std::optional<Date> makeDate(const DateParts& p);
DateParts dateParts(Date d);

// Reads "2006/1/2", "2006-01-02", "2006年1月2日", "06/1/2" (years 0-29 are 20xx, 30-99
// are 19xx), "1/2" (month and day of the given current year), era dates "平成18年1月2日",
// "令和元年5月1日", "H18/1/2" (令和 R, 平成 H, 昭和 S, 大正 T, 明治 M; a day the era holds),
// each optionally followed by a time, or a time alone: "13:05", "13:05:09", with
// "AM"/"PM" or "午前"/"午後".
std::optional<Date> parseDate(std::string_view s, int currentYear);
std::optional<Date> parseDate(std::string_view s);  // the current year from the clock
bool IsDate(std::string_view s);
// TypeMismatch (13) when the text is not a date.
Date CDate(std::string_view s);

// "2006/01/02", "2006/01/02 13:05:09", or "13:05:09" for a time alone.
std::string CStr(Date d);

// 1..7 counted from firstDay (1 Sunday .. 7 Saturday).
int Weekday(Date d, int firstDay = 1);
// The week of the year, weeks starting on firstDay; week 1 is the one holding 1 January
// (firstWeek 1), the first with four days of the year (2) or the first whole week (3).
// Days before week 1 belong to the previous year's last week. Under firstWeek 1 a year's
// own days stay in that year (31 December may be week 53 or 54); under 2 and 3 the days
// of the next year's week 1 are week 1.
int WeekOfYear(Date d, int firstDay = 1, int firstWeek = 1);

// The Japanese era of a day: its name ("令和"), first character, Latin initial, and the
// year within it. Before the first era the western year and no names.
struct Era {
    const char* name = "";
    const char* initial = "";
    const char* letter = "";
    int year = 0;
};
Era JapaneseEra(Date d);

// The local time of a file's modification, as the file listing shows it; nullopt when
// the file cannot be read.
std::optional<Date> FileDateTime(const std::string& path);

}  // namespace dorn::vb
