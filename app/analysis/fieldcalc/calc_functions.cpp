// The functions of the field calculator's four lists, with the runtime's rules: Null in,
// Null out for most; Asc and Chr on code page 932;
// date arithmetic on serial numbers with month ends clamped.

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <map>
#include <string_view>

#include "app/analysis/fieldcalc/calc_expression.h"
#include "app/analysis/fieldcalc/calc_values.h"
#include "common/text/cp932.h"
#include "common/vb/random.h"
#include "common/vb/vb.h"

namespace dorn::fieldcalc {

namespace {

using Args = std::vector<CalcValue>;
using Fn = std::function<CalcValue(const Args&)>;

// Being noreturn, this can close an if chain or a value-returning function, so a bad interval in
// dateAdd or dateDiff needs no dummy result.
[[noreturn]] void invalid() { vb::raise(vb::InvalidCall); }

// Both bounds are inclusive. Each library function calls this first, because the code after it
// indexes the required arguments without looking at the size again.
void arity(const Args& a, std::size_t lo, std::size_t hi) {
    if (a.size() < lo || a.size() > hi) throw vb::Error(450, "引数の数が一致していません。または不正なプロパティを指定しています。");
}
// Looks at the first n arguments only, and stops early when fewer were given.
bool anyNull(const Args& a, std::size_t n) {
    for (std::size_t i = 0; i < n && i < a.size(); ++i)
        if (a[i].isNull()) return true;
    return false;
}
// Goes through ToNumber, so a Null that the caller has not already handled raises InvalidUseOfNull
// here. That is how Left("abc", Null) fails while Left(Null, 2) gives Null.
std::int32_t lng(const CalcValue& v) { return vb::CLng(ToNumber(v)); }
std::string str(const CalcValue& v) { return ToText(v); }
CalcValue num(double d) { return CalcValue::number(d); }
CalcValue txt(std::string s) { return CalcValue::string(std::move(s)); }

// ---- numbers ----
Fn math(double (*f)(double)) {
    // Wraps a plain double function as a library entry. The result is typed Double whatever the
    // argument's type was, so Abs of a Currency is no longer a Currency. f may raise by itself, as
    // the entries for log and sqr do.
    return [f](const Args& a) {
        arity(a, 1, 1);
        if (a[0].isNull()) return CalcValue::null();
        return num(vb::CheckedDouble(f(ToNumber(a[0]))));
    };
}

// ---- code page 932 ----
std::int32_t ascOf(const std::string& s) {
    // Only the first character counts. Empty text has none and is refused.
    const auto chars = vb::characters(s);
    if (chars.empty()) invalid();
    const auto bytes = text::utf8ToCp932(chars[0]);
    // A character that code page 932 cannot express counts as a question mark, 63, and raises no
    // error.
    if (!bytes || bytes->empty()) return '?';
    const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
    if (bytes->size() == 1) return b[0];
    // Two bytes make a code with the lead byte high, folded into the signed 16-bit range: あ is 82
    // A0 in hex, 33440, and comes back as -32096.
    const int code = b[0] * 256 + b[1];
    return code >= 0x8000 ? code - 0x10000 : code;
}

std::string chrOf(std::int32_t code) {
    // Takes the signed form that ascOf returns as well as the unsigned one: -32096 and 33440 both
    // end as 33440 and give あ.
    if (code < -32768 || code > 65535) invalid();
    if (code < 0) code += 0x10000;
    std::string bytes;
    // Codes up to 255 are a single byte; above that the high byte goes first, the order ascOf
    // reads them in.
    if (code <= 0xFF) bytes.push_back(static_cast<char>(code));
    else {
        bytes.push_back(static_cast<char>(code >> 8));
        bytes.push_back(static_cast<char>(code & 0xFF));
    }
    // Code 0 is a text of one NUL character, returned before the conversion is tried.
    if (code == 0) return std::string(1, '\0');
    auto s = text::cp932ToUtf8(bytes);
    if (!s) invalid();
    return *s;
}

// ---- dates ----
double dayPart(double serial) { return std::floor(serial); }
// m must be 1 to 12, as it indexes the table. Century years are leap only when 400 divides them:
// February has 28 days in 1900 and 29 in 2000.
int daysInMonth(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : d[m - 1];
}
// Midnight of the given day. Parts for which makeDate yields no date raise InvalidCall.
double serialOf(int y, int m, int d) {
    const auto date = vb::makeDate({y, m, d, 0, 0, 0});
    if (!date) invalid();
    return date->serial;
}
// Reads the optional first day of the week at position i: 1 is Sunday, 2 Monday, up to 7. Missing,
// Null and 0 all mean Sunday; anything else outside the range is refused.
int firstDay(const Args& a, std::size_t i) {
    if (a.size() <= i || a[i].isNull()) return 1;
    const int f = lng(a[i]);
    if (f < 0 || f > 7) invalid();
    return f == 0 ? 1 : f;
}
int weekdayOf(double serial, int fdow) { return vb::Weekday(vb::Date{serial}, fdow); }
// Rounds to the nearest second, because a time held as a fraction of a day is seldom exact in
// binary and could otherwise fall just short of an hour or minute boundary.
long long secondsOf(double serial) { return std::llround(serial * 86400.0); }

double addMonths(double serial, long long months) {
    const vb::DateParts p = vb::dateParts(vb::Date{serial});
    // Counts months from year 0 so that year and month carry in one step. For 31 January 2024 plus
    // 1 month the total is 24289, which splits into year 2024 and month 2; the day is then clamped
    // from 31 to 29.
    long long total = static_cast<long long>(p.year) * 12 + (p.month - 1) + months;
    const int y = static_cast<int>(total / 12), m = static_cast<int>(total % 12) + 1;
    // Has to come before daysInMonth: a negative total can leave m below 1, outside the table, but
    // its year is then below 100 and is refused here.
    if (y < 100 || y > 9999) invalid();
    // The time of day is set aside and added back, so moving by months changes the date alone.
    const double frac = serial - dayPart(serial);
    return serialOf(y, m, std::min(p.day, daysInMonth(y, m))) + frac;
}

std::string lowerInterval(const CalcValue& v) { return vb::LCase(str(v)); }

// 0 and a missing argument are the default, the week holding 1 January.
int firstWeek(const Args& a, std::size_t i) {
    const int f = a.size() > i && !a[i].isNull() ? lng(a[i]) : 1;
    if (f < 0 || f > 3) invalid();
    return f == 0 ? 1 : f;
}

CalcValue dateAdd(const Args& a) {
    arity(a, 3, 3);
    // The interval is not tested for Null: a Null one turns into empty text, matches no branch
    // below and raises InvalidCall.
    if (a[1].isNull() || a[2].isNull()) return CalcValue::null();
    const std::string iv = lowerInterval(a[0]);
    // The amount becomes a whole number before the unit is applied, so fractions of an interval
    // cannot be added.
    const long long n = lng(a[1]);
    const double s = ToDate(a[2]).serial;
    double r;
    // Years and quarters are 12 and 3 months and get the month-end clamping of addMonths. The
    // other units are fixed lengths in days: "y", "d" and "w" all add single days, and 36 of "h"
    // add 1.5.
    if (iv == "yyyy") r = addMonths(s, n * 12);
    else if (iv == "q") r = addMonths(s, n * 3);
    else if (iv == "m") r = addMonths(s, n);
    else if (iv == "y" || iv == "d" || iv == "w") r = s + static_cast<double>(n);
    else if (iv == "ww") r = s + 7.0 * static_cast<double>(n);
    else if (iv == "h") r = s + static_cast<double>(n) / 24.0;
    else if (iv == "n") r = s + static_cast<double>(n) / 1440.0;
    else if (iv == "s") r = s + static_cast<double>(n) / 86400.0;
    else invalid();
    // Adding days or shorter units bypasses the year check in addMonths, so the result is checked
    // here for every interval.
    const auto p = vb::dateParts(vb::Date{r});
    if (p.year < 100 || p.year > 9999) invalid();
    return CalcValue::date(vb::Date{r});
}

CalcValue dateDiff(const Args& a) {
    arity(a, 3, 5);
    if (a[1].isNull() || a[2].isNull()) return CalcValue::null();
    const std::string iv = lowerInterval(a[0]);
    const double s1 = ToDate(a[1]).serial, s2 = ToDate(a[2]).serial;
    const auto p1 = vb::dateParts(vb::Date{s1}), p2 = vb::dateParts(vb::Date{s2});
    // Years, quarters and months count calendar boundaries crossed, not elapsed time: from 31
    // December 2023 to 1 January 2024 each of the three gives 1. The sign is negative when the
    // second date is the earlier one.
    if (iv == "yyyy") return num(p2.year - p1.year);
    if (iv == "q") return num((p2.year * 4 + (p2.month - 1) / 3) - (p1.year * 4 + (p1.month - 1) / 3));
    if (iv == "m") return num((p2.year * 12 + p2.month) - (p1.year * 12 + p1.month));
    // Times are dropped first, so 23:00 to 01:00 the next day is one day.
    const double days = dayPart(s2) - dayPart(s1);
    if (iv == "y" || iv == "d") return num(days);
    // "w" counts full spans of seven days, cut toward zero: 13 days give 1 and -13 give -1.
    if (iv == "w") return num(std::trunc(days / 7));
    if (iv == "ww") {
        const int fdow = firstDay(a, 3);
        // "ww" moves each date back to the first day of its week and counts the weeks between
        // those. Saturday to the next day is 1 with weeks starting on Sunday, where "w" gives 0.
        const double w1 = dayPart(s1) - (weekdayOf(s1, fdow) - 1), w2 = dayPart(s2) - (weekdayOf(s2, fdow) - 1);
        return num((w2 - w1) / 7);
    }
    const long long t1 = secondsOf(s1), t2 = secondsOf(s2);
    // Division rounding down for negative counts too, where C++ would cut toward zero: -1 second
    // falls in hour -1, not hour 0. Hours and minutes thus count boundaries, so 10:59 to 11:01 is
    // 1 hour.
    auto fl = [](long long t, long long unit) { return t >= 0 ? t / unit : -((-t + unit - 1) / unit); };
    if (iv == "h") return num(static_cast<double>(fl(t2, 3600) - fl(t1, 3600)));
    if (iv == "n") return num(static_cast<double>(fl(t2, 60) - fl(t1, 60)));
    if (iv == "s") return num(static_cast<double>(t2 - t1));
    invalid();
}

CalcValue datePart(const Args& a) {
    arity(a, 2, 4);
    if (a[1].isNull()) return CalcValue::null();
    const std::string iv = lowerInterval(a[0]);
    const double s = ToDate(a[1]).serial;
    const auto p = vb::dateParts(vb::Date{s});
    if (iv == "yyyy") return num(p.year);
    // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2.
    if (iv == "q") return num((p.month - 1) / 3 + 1);
    if (iv == "m") return num(p.month);
    // Day of the year, counted from 1 January as 1, so 1 February is 32.
    if (iv == "y") return num(dayPart(s) - serialOf(p.year, 1, 1) + 1);
    if (iv == "d") return num(p.day);
    if (iv == "w") return num(weekdayOf(s, firstDay(a, 2)));
    if (iv == "ww") return num(vb::WeekOfYear(vb::Date{s}, firstDay(a, 2), firstWeek(a, 3)));
    if (iv == "h") return num(p.hour);
    if (iv == "n") return num(p.minute);
    if (iv == "s") return num(p.second);
    invalid();
}

CalcValue dateSerial(const Args& a) {
    arity(a, 3, 3);
    if (anyNull(a, 3)) return CalcValue::null();
    long long y = lng(a[0]), m = lng(a[1]);
    const long long d = lng(a[2]);
    // Short years are completed before the months carry: 0 to 29 become 2000 to 2029, and 30 to 99
    // become 1930 to 1999.
    if (y >= 0 && y < 30) y += 2000;
    else if (y >= 30 && y < 100) y += 1900;
    // Months outside 1 to 12 carry into the year, in both directions. Month 14 adds a year and
    // becomes 2; month 0 takes one off and becomes 12; month -11 takes one off and becomes 1. The
    // year must be adjusted first, while m still holds the value given.
    y += (m - 1 >= 0 ? (m - 1) / 12 : -((12 - m) / 12));
    m = ((m - 1) % 12 + 12) % 12 + 1;
    if (y < 100 || y > 9999) invalid();
    // The day is an offset from the first of the month and may run over either end: 2024, 2, 30 is
    // 1 March 2024, and day 0 is the last day of the month before.
    const double r = serialOf(static_cast<int>(y), static_cast<int>(m), 1) + static_cast<double>(d - 1);
    // The day offset can leave the year range that was checked above, so the year is tested once
    // more.
    const auto p = vb::dateParts(vb::Date{r});
    if (p.year < 100 || p.year > 9999) invalid();
    return CalcValue::date(vb::Date{r});
}

// Local time in whole seconds. A tm may carry second 60 for a leap second; it is held at 59
// because the result of makeDate is dereferenced without a test.
vb::Date now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return *vb::makeDate({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59)});
}

// The pointer to member picks which part of the date is returned, so one body serves day, month,
// year, hour, minute and second.
Fn datePiece(int vb::DateParts::*field) {
    return [field](const Args& a) {
        arity(a, 1, 1);
        if (a[0].isNull()) return CalcValue::null();
        return num(vb::dateParts(ToDate(a[0])).*field);
    };
}

// Sunday comes first, matching weekday number 1. Both arrays must keep the same order, since
// weekdayname uses one index for either.
const char* kWeekdayNames[] = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};
const char* kWeekdayShort[] = {"日", "月", "火", "水", "木", "金", "土"};

// Built on the first call and shared afterwards. Keys must be lower case, because both lookups
// lower the name before searching. Each entry checks its own argument count and decides what Null
// does: most return Null, while asc, chr, cdate, replace, strreverse and rnd raise
// InvalidUseOfNull.
const std::map<std::string, Fn>& library() {
    static const std::map<std::string, Fn> lib = {
        // numbers
        {"abs", math([](double x) { return std::fabs(x); })},
        {"atn", math([](double x) { return std::atan(x); })},
        {"cos", math([](double x) { return std::cos(x); })},
        {"exp", math([](double x) { return std::exp(x); })},
        {"fix", math(vb::Fix)},
        {"int", math(vb::Int)},
        {"log", math([](double x) {
             // Tested before the call, since std::log would return minus infinity or NaN rather
             // than fail.
             if (x <= 0) invalid();
             return std::log(x);
         })},
        {"rnd", [](const Args& a) {
             arity(a, 0, 1);
             // Both forms return a Single, so the value is written with 7 digits when turned into
             // text.
             if (a.empty()) return CalcValue::singleNumber(vb::Rnd());
             if (a[0].isNull()) vb::raise(vb::InvalidUseOfNull);
             return CalcValue::singleNumber(vb::RndOf(ToNumber(a[0])));
         }},
        {"round", [](const Args& a) {
             arity(a, 1, 2);
             if (a[0].isNull()) return CalcValue::null();
             // Missing digits mean 0, but a Null given for them raises in lng.
             const int digits = a.size() > 1 ? lng(a[1]) : 0;
             if (digits < 0) invalid();
             return num(vb::Round(ToNumber(a[0]), digits));
         }},
        {"sgn", math([](double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; })},
        {"sin", math([](double x) { return std::sin(x); })},
        {"sqr", math([](double x) {
             if (x < 0) invalid();
             return std::sqrt(x);
         })},
        {"tan", math([](double x) { return std::tan(x); })},
        // text
        {"asc", [](const Args& a) {
             arity(a, 1, 1);
             if (a[0].isNull()) vb::raise(vb::InvalidUseOfNull);
             return num(ascOf(str(a[0])));
         }},
        {"chr", [](const Args& a) {
             arity(a, 1, 1);
             if (a[0].isNull()) vb::raise(vb::InvalidUseOfNull);
             return txt(chrOf(lng(a[0])));
         }},
        {"format", [](const Args& a) {
             arity(a, 1, 4);
             // Without a usable pattern the value is simply written as text, so a Null value gives
             // "" here and not Null.
             if (a.size() < 2 || a[1].isNull()) return txt(str(a[0]));
             // A pattern can hold its own text for Null; when it has none the result is empty
             // text.
             if (a[0].isNull()) return txt(vb::FormatPattern(str(a[1])).null().value_or(""));
             const std::string pattern = str(a[1]);
             // Read before the kind is known, so an invalid first day or first week raises even
             // when a number or text is formatted.
             const int day = firstDay(a, 2), week = firstWeek(a, 3);
             switch (a[0].kind) {
             case CalcValue::Number: return txt(vb::Format(a[0].num, pattern, day, week));
             case CalcValue::Date: return txt(vb::Format(vb::Date{a[0].num}, pattern, day, week));
             // Only Text gets here, as Null was dealt with above. It is handed over as text, with
             // no attempt to read it as a number or date.
             default: return txt(vb::Format(std::string_view(a[0].text), pattern, day, week));
             }
         }},
        {"lcase", [](const Args& a) {
             arity(a, 1, 1);
             if (a[0].isNull()) return CalcValue::null();
             return txt(QString::fromStdString(str(a[0])).toLower().toStdString());
         }},
        {"ucase", [](const Args& a) {
             arity(a, 1, 1);
             if (a[0].isNull()) return CalcValue::null();
             return txt(QString::fromStdString(str(a[0])).toUpper().toStdString());
         }},
        {"left", [](const Args& a) {
             arity(a, 2, 2);
             if (a[0].isNull()) return CalcValue::null();
             const long long n = lng(a[1]);
             // Must precede the cast: a negative length turned into size_t would become a huge
             // one. The same holds for right, mid and space.
             if (n < 0) invalid();
             return txt(vb::Left(str(a[0]), static_cast<std::size_t>(n)));
         }},
        {"right", [](const Args& a) {
             arity(a, 2, 2);
             if (a[0].isNull()) return CalcValue::null();
             const long long n = lng(a[1]);
             if (n < 0) invalid();
             return txt(vb::Right(str(a[0]), static_cast<std::size_t>(n)));
         }},
        {"len", [](const Args& a) {
             arity(a, 1, 1);
             if (a[0].isNull()) return CalcValue::null();
             return num(static_cast<double>(vb::Len(str(a[0]))));
         }},
        {"mid", [](const Args& a) {
             arity(a, 2, 3);
             if (a[0].isNull()) return CalcValue::null();
             const long long start = lng(a[1]);
             // Positions count from 1, so 0 is refused as well as negative starts.
             if (start < 1) invalid();
             if (a.size() == 2) return txt(vb::Mid(str(a[0]), static_cast<std::size_t>(start)));
             const long long n = lng(a[2]);
             if (n < 0) invalid();
             return txt(vb::Mid(str(a[0]), static_cast<std::size_t>(start), static_cast<std::size_t>(n)));
         }},
        {"replace", [](const Args& a) {
             arity(a, 3, 6);
             if (anyNull(a, 3)) vb::raise(vb::InvalidUseOfNull);
             // Start counts from 1; a count of -1, the default, replaces every match.
             const long long start = a.size() > 3 ? lng(a[3]) : 1;
             const long long count = a.size() > 4 ? lng(a[4]) : -1;
             if (start < 1 || count < -1) invalid();
             // Only the value 1 ignores letter case; any other number compares exactly.
             const bool textCompare = a.size() > 5 && lng(a[5]) == 1;
             // What lies before start is dropped from the result, not just skipped:
             // Replace("abcabc", "a", "x", 4) gives "xbc".
             QString s = QString::fromStdString(vb::Mid(str(a[0]), static_cast<std::size_t>(start)));
             const QString find = QString::fromStdString(str(a[1])), repl = QString::fromStdString(str(a[2]));
             // Empty search text must leave here: it would match at every position without moving
             // p, and the loop below would never end.
             if (find.isEmpty() || count == 0) return txt(s.toStdString());
             QString out;
             long long done = 0;
             qsizetype p = 0;
             const auto cs = textCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
             for (;;) {
                 // A reached count is treated like "no more matches", which sends the rest of the
                 // text to the tail copy.
                 const qsizetype f = (count >= 0 && done >= count) ? -1 : s.indexOf(find, p, cs);
                 if (f < 0) break;
                 out += s.mid(p, f - p) + repl;
                 // The search goes on behind the match in the source, so inserted text is never
                 // searched again: replacing "aa" by "a" in "aaa" gives "aa".
                 p = f + find.size();
                 ++done;
             }
             out += s.mid(p);
             return txt(out.toStdString());
         }},
        {"space", [](const Args& a) {
             arity(a, 1, 1);
             if (a[0].isNull()) return CalcValue::null();
             const long long n = lng(a[0]);
             if (n < 0) invalid();
             return txt(std::string(static_cast<std::size_t>(n), ' '));
         }},
        {"strconv", [](const Args& a) {
             arity(a, 2, 3);
             if (a[0].isNull()) return CalcValue::null();
             return txt(vb::StrConv(str(a[0]), lng(a[1])));
         }},
        {"strreverse", [](const Args& a) {
             arity(a, 1, 1);
             if (a[0].isNull()) vb::raise(vb::InvalidUseOfNull);
             const std::string s = str(a[0]);
             auto chars = vb::characters(s);
             std::string out;
             // Reversal works on whole characters; reversing the bytes would break the multi-byte
             // UTF-8 sequences.
             for (auto it = chars.rbegin(); it != chars.rend(); ++it) out += *it;
             return txt(out);
         }},
        {"trim", [](const Args& a) {
             arity(a, 1, 1);
             if (a[0].isNull()) return CalcValue::null();
             return txt(vb::Trim(str(a[0])));
         }},
        // dates
        {"cdate", [](const Args& a) {
             arity(a, 1, 1);
             if (a[0].isNull()) vb::raise(vb::InvalidUseOfNull);
             return CalcValue::date(ToDate(a[0]));
         }},
        {"date", [](const Args& a) {
             arity(a, 0, 0);
             return CalcValue::date(vb::Date{dayPart(now().serial)});
         }},
        {"now", [](const Args& a) {
             arity(a, 0, 0);
             return CalcValue::date(now());
         }},
        {"time", [](const Args& a) {
             arity(a, 0, 0);
             const double s = now().serial;
             // Only the fraction of the serial is kept, a time on day zero.
             return CalcValue::date(vb::Date{s - dayPart(s)});
         }},
        {"dateadd", dateAdd},
        {"datediff", dateDiff},
        {"datepart", datePart},
        {"dateserial", dateSerial},
        {"datevalue", [](const Args& a) {
             arity(a, 1, 1);
             if (a[0].isNull()) return CalcValue::null();
             return CalcValue::date(vb::Date{dayPart(ToDate(a[0]).serial)});
         }},
        {"timevalue", [](const Args& a) {
             arity(a, 1, 1);
             if (a[0].isNull()) return CalcValue::null();
             const double s = ToDate(a[0]).serial;
             return CalcValue::date(vb::Date{s - dayPart(s)});
         }},
        {"timeserial", [](const Args& a) {
             arity(a, 3, 3);
             if (anyNull(a, 3)) return CalcValue::null();
             // Parts may exceed their usual range and carry over: 1, 90, 0 is 9000 seconds, which
             // is 2:30. The floating factors keep large arguments from overflowing an integer.
             const double secs = lng(a[0]) * 3600.0 + lng(a[1]) * 60.0 + lng(a[2]);
             return CalcValue::date(vb::Date{secs / 86400.0});
         }},
        {"day", datePiece(&vb::DateParts::day)},
        {"month", datePiece(&vb::DateParts::month)},
        {"year", datePiece(&vb::DateParts::year)},
        {"hour", datePiece(&vb::DateParts::hour)},
        {"minute", datePiece(&vb::DateParts::minute)},
        {"second", datePiece(&vb::DateParts::second)},
        {"isdate", [](const Args& a) {
             arity(a, 1, 1);
             // Numbers give 0 even though ToDate would accept them, and Null gives 0 instead of
             // raising.
             const bool d = a[0].kind == CalcValue::Date || (a[0].kind == CalcValue::Text && vb::IsDate(a[0].text));
             return num(d ? -1 : 0);
         }},
        {"weekday", [](const Args& a) {
             arity(a, 1, 2);
             if (a[0].isNull()) return CalcValue::null();
             return num(weekdayOf(ToDate(a[0]).serial, firstDay(a, 1)));
         }},
        {"weekdayname", [](const Args& a) {
             arity(a, 1, 3);
             const long long n = lng(a[0]);
             if (n < 1 || n > 7) invalid();
             const bool abbreviate = a.size() > 1 && IsTrue(a[1]);
             // Shifts the number from the chosen first day to the Sunday-based tables: with Monday
             // (2) first, day 1 gives index 1, Monday, and day 7 gives index 7 % 7 = 0, Sunday.
             const int idx = static_cast<int>((n - 1 + firstDay(a, 2) - 1) % 7);
             return txt(abbreviate ? kWeekdayShort[idx] : kWeekdayNames[idx]);
         }},
    };
    return lib;
}

}  // namespace

// True only for names in the table above. IIf and Nz are not among them.
bool IsFunctionName(std::string_view name) { return library().count(vb::LCase(name)) != 0; }

CalcValue CallFunction(std::string_view name, const std::vector<CalcValue>& args) {
    const auto& lib = library();
    const auto it = lib.find(vb::LCase(name));
    // The message quotes the name as it was passed in, not the lowered form used for the search.
    if (it == lib.end()) throw vb::Error(3061, "式に不明な名前 '" + std::string(name) + "' があります。");
    return it->second(args);
}

}  // namespace dorn::fieldcalc
