#pragma once
// Dates as serial numbers: whole days since 1899-12-30, the fraction the time of day.
// Text is read in year-month-day order only, with no era names, whatever the locale.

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
// are 19xx), "1/2" (month and day of the given current year), each optionally followed
// by a time, or a time alone: "13:05", "13:05:09", with "AM"/"PM" or "午前"/"午後".
std::optional<Date> parseDate(std::string_view s, int currentYear);
std::optional<Date> parseDate(std::string_view s);  // the current year from the clock
bool IsDate(std::string_view s);
// TypeMismatch (13) when the text is not a date.
Date CDate(std::string_view s);

// "2006/01/02", "2006/01/02 13:05:09", or "13:05:09" for a time alone.
std::string CStr(Date d);

// The local time of a file's modification, as the file listing shows it; nullopt when
// the file cannot be read.
std::optional<Date> FileDateTime(const std::string& path);

}  // namespace dorn::vb
