/*
 * Converts between serial day numbers, calendar parts and text, and derives weekdays, week numbers
 * and Japanese eras. For reading, small parsers advance a shared Cursor and fill a DateParts,
 * which makeDate checks and turns into a serial. For output, dateParts splits the serial again for
 * CStr, WeekOfYear and JapaneseEra. The era table serves both parsing and JapaneseEra, and both
 * depend on its newest-first order.
 */
#include "common/vb/dates.h"

#include <cmath>
#include <ctime>
#include <iterator>
#include <sys/stat.h>

#include "common/vb/error.h"

namespace dorn::vb {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, which puts the leap day last in
    // the counted year. For 2000-03-01, era is 5 and yoe, doy and doe are 0, giving 5 * 146097 -
    // 719468 = 11017.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    // Subtracting 146096 makes the division round down for negative days, so doe stays within
    // 0..146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March, so 10 and 11 are January and February; they belong to the next
    // calendar year, hence the added (m <= 2) below.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

constexpr long long epochOffset = 25569;  // 1970-01-01 as a serial

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}

// The Japanese eras, newest first: each from its first day to the day before the next's.
struct EraStart {
    int y, m, d;
    const char *name, *initial, *letter;
    int key() const { return y * 10000 + m * 100 + d; }
};
constexpr EraStart kEras[] = {{2019, 5, 1, "令和", "令", "R"},
                              {1989, 1, 8, "平成", "平", "H"},
                              {1926, 12, 25, "昭和", "昭", "S"},
                              {1912, 7, 30, "大正", "大", "T"},
                              {1868, 1, 1, "明治", "明", "M"}};

struct Cursor {
    std::string_view s;
    std::size_t i = 0;
    bool end() const { return i >= s.size(); }
    void blanks() {
        while (!end() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    // Moves only on a full match, so callers can try alternatives in turn from the same position.
    bool take(std::string_view t) {
        if (s.substr(i, t.size()) == t) {
            i += t.size();
            return true;
        }
        return false;
    }
    // Up to maxDigits decimal digits; -1 when none.
    int number(int maxDigits, int* count = nullptr) {
        // Digits beyond the cap stay unread: with maxDigits 2, "123" gives 12 and leaves the 3,
        // which the caller's next separator or end check then refuses.
        int v = 0, n = 0;
        while (!end() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
            v = v * 10 + (s[i++] - '0');
            ++n;
        }
        if (count) *count = n;
        return n ? v : -1;
    }
};

bool parseTime(Cursor& c, DateParts& p) {
    c.blanks();
    int meridiem = 0;  // 1 am, 2 pm
    if (c.take("午前")) meridiem = 1;
    else if (c.take("午後")) meridiem = 2;
    c.blanks();
    int h = c.number(2);
    // The colon is required, so an hour alone such as "13" is no time.
    if (h < 0 || !c.take(":")) return false;
    int m = c.number(2);
    if (m < 0) return false;
    int s = 0;
    if (c.take(":")) {
        s = c.number(2);
        if (s < 0) return false;
    }
    c.blanks();
    if (!meridiem) {
        if (c.take("AM") || c.take("am")) meridiem = 1;
        else if (c.take("PM") || c.take("pm")) meridiem = 2;
    }
    if (meridiem) {
        if (h < 1 || h > 12) return false;
        // The remainder turns 12 into 0 first: 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes
        // 13.
        h = (h % 12) + (meridiem == 2 ? 12 : 0);
    }
    if (h > 23 || m > 59 || s > 59) return false;
    p.hour = h;
    p.minute = m;
    p.second = s;
    return true;
}

// The month and day after a year: "年1月2日", "/1/2" or "-1-2".
bool monthAndDay(Cursor& c, DateParts& p) {
    if (c.take("年")) {
        const int m = c.number(2);
        if (m < 0 || !c.take("月")) return false;
        const int d = c.number(2);
        if (d < 0 || !c.take("日")) return false;
        p.month = m;
        p.day = d;
        return true;
    }
    const char sep = c.end() ? 0 : c.s[c.i];
    if (sep != '/' && sep != '-') return false;
    ++c.i;
    const int m = c.number(2);
    // The second separator must equal the first, so "2006/1-2" is refused.
    if (m < 0 || c.end() || c.s[c.i] != sep) return false;
    ++c.i;
    const int d = c.number(2);
    if (d < 0) return false;
    p.month = m;
    p.day = d;
    return true;
}

// An era by its name or its Latin initial (either case); -1 for none.
int takeEra(Cursor& c) {
    for (int e = 0; e < static_cast<int>(std::size(kEras)); ++e) {
        const char lower[] = {static_cast<char>(kEras[e].letter[0] - 'A' + 'a'), 0};
        if (c.take(kEras[e].name) || c.take(kEras[e].letter) || c.take(lower)) return e;
    }
    return -1;
}

bool parseDay(Cursor& c, DateParts& p, int currentYear) {
    if (const int era = takeEra(c); era >= 0) {
        // "平成31年4月30日", "令和元年5月1日", "H31/4/30": a day the era holds.
        const int year = c.take("元") ? (c.s.substr(c.i).starts_with("年") ? 1 : -1) : c.number(2);
        // 元 is year 1 and counts only when 年 follows; "R元/5/1" has year -1 and fails here.
        if (year < 1 || !monthAndDay(c, p)) return false;
        p.year = kEras[era].y + year - 1;
        const int key = p.year * 10000 + p.month * 100 + p.day;
        // Keys in yyyymmdd form compare in date order. "H31/4/30" gives 1989 + 31 - 1 = 2019 and
        // key 20190430, below 令和's 20190501, so it passes; "H31/5/1" does not. An impossible day
        // may still pass and is left to makeDate.
        return key >= kEras[era].key() && (era == 0 || key < kEras[era - 1].key());
    }
    int digits = 0;
    const int a = c.number(4, &digits);
    if (a < 0) return false;
    const std::size_t afterYear = c.i;
    if (monthAndDay(c, p)) {
        // The number of digits typed decides, not the value: "29" becomes 2029 and "30" becomes
        // 1930, but "0029" stays 29, which makeDate refuses.
        p.year = digits <= 2 ? a + (a < 30 ? 2000 : 1900) : a;
        return true;
    }
    // "1/2": the month and day of the current year; "2006/5" is no date.
    c.i = afterYear;
    const char sep = c.end() ? 0 : c.s[c.i];
    if (digits > 2 || (sep != '/' && sep != '-')) return false;
    ++c.i;
    const int b = c.number(2);
    if (b < 0) return false;
    p.year = currentYear;
    p.month = a;
    p.day = b;
    return true;
}

}  // namespace

std::optional<Date> makeDate(const DateParts& p) {
    // The month must be checked before the day, because daysInMonth indexes its table with it.
    if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12) return std::nullopt;
    if (p.day < 1 || p.day > daysInMonth(p.year, p.month)) return std::nullopt;
    if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59)
        return std::nullopt;
    double days = static_cast<double>(daysFromCivil(p.year, static_cast<unsigned>(p.month),
                                                    static_cast<unsigned>(p.day)) + epochOffset);
    double t = (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
    // Before the epoch the time still counts forward from midnight: -1.25 is 1899-12-29 06:00.
    return Date{days < 0 ? days - t : days + t};
}

DateParts dateParts(Date d) {
    // Truncating toward zero and taking the absolute fraction undoes makeDate's form for early
    // days: -1.25 gives day -1 and 0.25, which is 06:00.
    double whole = std::trunc(d.serial);
    double frac = std::fabs(d.serial - whole);
    // Most times have no exact binary fraction, so truncating instead of rounding could lose a
    // second.
    long long secs = std::llround(frac * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        whole += d.serial < 0 ? -1 : 1;
    }
    DateParts p;
    civilFromDays(static_cast<long long>(whole) - epochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    return p;
}

std::optional<Date> parseDate(std::string_view s, int currentYear) {
    Cursor c{s};
    c.blanks();
    DateParts p;
    std::size_t start = c.i;
    bool haveDay = parseDay(c, p, currentYear);
    // parseDay can fail after moving the cursor and setting fields: in "13:05" it reads 13 as a
    // possible year. The rewind lets parseTime start at the front, and without a day only the time
    // fields of p are used.
    if (!haveDay) c.i = start;
    bool haveTime = false;
    // After a day, a time is tried only behind a blank; whatever remains unread makes the end
    // check below fail.
    if (!haveDay || (!c.end() && (c.s[c.i] == ' ' || c.s[c.i] == '\t'))) {
        std::size_t before = c.i;
        DateParts t = p;
        if (parseTime(c, t)) {
            p = t;
            haveTime = true;
        } else {
            c.i = before;
        }
    }
    c.blanks();
    if (!c.end() || (!haveDay && !haveTime)) return std::nullopt;
    if (!haveDay) {
        // 1899-12-30 is serial 0, so a time alone becomes just its fraction of a day.
        auto t = makeDate({1899, 12, 30, p.hour, p.minute, p.second});
        return t;
    }
    return makeDate(p);
}

std::optional<Date> parseDate(std::string_view s) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return parseDate(s, tm.tm_year + 1900);
}

// The fixed year 2000 is a leap year, so "2/29" passes here whatever the clock says, while CDate
// reads it in the current year.
bool IsDate(std::string_view s) { return parseDate(s, 2000).has_value(); }

Date CDate(std::string_view s) {
    auto d = parseDate(s);
    if (!d) raise(TypeMismatch);
    return *d;
}

std::string CStr(Date d) {
    DateParts p = dateParts(d);
    char buf[32];
    bool hasTime = p.hour || p.minute || p.second;
    // Serial 0.5 prints as "12:00:00", but serial 0, having no time either, prints as
    // "1899/12/30".
    bool hasDay = std::trunc(d.serial) != 0;
    if (!hasDay && hasTime) {
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d", p.hour, p.minute, p.second);
    } else if (hasTime) {
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %d:%02d:%02d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second);
    } else {
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", p.year, p.month, p.day);
    }
    return buf;
}

int Weekday(Date d, int firstDay) {
    const long long day = static_cast<long long>(std::floor(d.serial));
    // Serial 1 was a Sunday, so this gives 0 for Sunday. For 2019-05-01, serial 43586, it is 3, a
    // Wednesday; with firstDay 2 the result is 3, the third day from Monday.
    const int sunday0 = static_cast<int>(((day - 1) % 7 + 7) % 7);
    return (sunday0 + 1 - firstDay + 7) % 7 + 1;
}

namespace {
double week1Start(int year, int firstDay, int firstWeek) {
    const double jan1 = makeDate({year, 1, 1})->serial;
    const int rel = Weekday(Date{jan1}, firstDay) - 1;
    // The week holding 1 January has 7 - rel days in the year, so rel up to 3 leaves the four days
    // needed; otherwise week 1 is the next week.
    if (firstWeek == 2) return rel <= 3 ? jan1 - rel : jan1 + (7 - rel);
    if (firstWeek == 3) return rel == 0 ? jan1 : jan1 + (7 - rel);
    return jan1 - rel;
}
}  // namespace

int WeekOfYear(Date d, int firstDay, int firstWeek) {
    const double day = std::floor(d.serial);
    int year = dateParts(d).year;
    double start = week1Start(year, firstDay, firstWeek);
    // The year limits keep week1Start within the years makeDate accepts, since it dereferences the
    // result unchecked. With firstDay 2 and firstWeek 2, week 1 of 2021 starts on 4 January, so
    // 2021-01-01 is counted from 2019-12-30 and falls in week 53.
    if (day < start && year > 100) start = week1Start(year - 1, firstDay, firstWeek);
    else if (firstWeek != 1 && year < 9999 && day >= week1Start(year + 1, firstDay, firstWeek)) return 1;
    return static_cast<int>((day - start) / 7) + 1;
}

Era JapaneseEra(Date d) {
    const DateParts p = dateParts(d);
    const int key = p.year * 10000 + p.month * 100 + p.day;
    // The first era already begun is the right one: 2019-04-30 passes over 令和 and gives 平成 2019 -
    // 1989 + 1 = 31.
    for (const EraStart& e : kEras)
        if (key >= e.key()) return {e.name, e.initial, e.letter, p.year - e.y + 1};
    return {"", "", "", p.year};
}

std::optional<Date> FileDateTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    return makeDate({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

}  // namespace dorn::vb
