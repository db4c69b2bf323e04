/*
 * Turns numbers, dates and texts into text under a pattern chosen at run time. A FormatPattern
 * first swaps a named pattern for its codes, settles whether it is a text, date or number pattern,
 * and keeps the split or compiled sections in Compiled, which stays constant afterwards. Its call
 * operators choose a section by the value's kind and sign and pass it to formatText,
 * formatDatePart or formatNumber; the last one rounds a decimal digit string and lays the digits
 * into placeholders. number() reaches the same numeric result by integer arithmetic, so rounding
 * and sign rules have to stay equal in both paths. The Format overloads build a pattern for a
 * single value.
 */
#include "common/vb/format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <optional>
#include <vector>

#include "common/vb/decimal.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn::vb {
namespace {

// Splits at ";" outside quotes and escapes.
std::vector<std::string> sections(std::string_view p) {
    // The result has at least one element, even for an empty pattern, so callers read [0] without
    // a check. A trailing ";" adds an empty section: "0;" gives "0" and "".
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') quoted = !quoted;
        // Quotes and backslashes stay in the section because compile, formatText and
        // formatDatePart parse them again. Copying the escaped character here keeps it from
        // splitting the pattern or opening a quote.
        if (!quoted && c == '\\' && i + 1 < p.size()) {
            out.back() += c;
            out.back() += p[++i];
            continue;
        }
        if (!quoted && c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// One element of a number section: a digit placeholder, the point, or literal text.
struct Item {
    enum Kind { Zero, Hash, Point, Literal } kind;
    std::string text;
};

// The result of compile for one section, read by formatNumber. The scaling counts change the value
// before rounding; the item lists only decide where the finished digits go.
struct NumberPattern {
    std::vector<Item> intPart, fracPart;  // split at the first point
    bool hasPoint = false;
    bool grouping = false;
    int scaleThousands = 0;
    int percent = 0;
    bool scientific = false;
    bool expPlus = false;
    int expDigits = 0;
    std::string expLetter;
    std::vector<Item> expTail;  // literals after the exponent digits
    int intSlots = 0, fracSlots = 0;
    bool onlyZeros = false;  // "0", "00.000" and the like: digits padded, nothing else
};

// Literals take no slot, so "00-00" has four slots in five items. fillInteger and fillFraction
// count positions in slots, not in items.
int countDigits(const std::vector<Item>& v) {
    int n = 0;
    for (const Item& it : v) n += it.kind == Item::Zero || it.kind == Item::Hash;
    return n;
}

NumberPattern compile(std::string_view s) {
    NumberPattern np;
    // New items join the list cur points at: intPart first, fracPart after the point, expTail
    // after the exponent sign. Literal text therefore keeps its place among the digits around it.
    std::vector<Item>* cur = &np.intPart;
    auto literal = [&](std::string t) {
        if (!cur->empty() && cur->back().kind == Item::Literal) cur->back().text += t;
        else cur->push_back({Item::Literal, std::move(t)});
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            std::size_t e = s.find('"', i + 1);
            // An unclosed quote takes the rest of the section as text. Either way i ends on the
            // last character used, and the loop's ++i moves past it.
            if (e == std::string_view::npos) e = s.size();
            literal(std::string(s.substr(i + 1, e - i - 1)));
            i = e;
        } else if (c == '\\' && i + 1 < s.size()) {
            literal(std::string(1, s[++i]));
        } else if (c == '0' || c == '#') {
            if (np.scientific) {
                // After the exponent sign a placeholder only raises the minimum exponent width:
                // "E+00" writes 4 as "E+04", while 123 keeps its three digits.
                ++np.expDigits;
            } else {
                cur->push_back({c == '0' ? Item::Zero : Item::Hash, {}});
            }
        } else if (c == '.' && !np.hasPoint && !np.scientific) {
            // Only the first point splits the section; a later one reaches the last branch and
            // becomes literal text.
            np.hasPoint = true;
            cur = &np.fracPart;
        } else if (c == ',' && !np.hasPoint && !np.scientific) {
            // Commas straight before the point or the end of the digits scale by 1000;
            // a comma between digit placeholders turns grouping on.
            std::size_t j = i;
            while (j < s.size() && s[j] == ',') ++j;
            bool digitAfter = j < s.size() && (s[j] == '0' || s[j] == '#');
            bool digitBefore = false;
            // With no digit placeholder before them the commas are dropped. "#,##0" turns grouping
            // on; "0,," adds 2 to scaleThousands, so 5000000 shows as "5".
            for (const Item& it : *cur) digitBefore |= it.kind == Item::Zero || it.kind == Item::Hash;
            if (digitAfter && digitBefore) np.grouping = true;
            else if (digitBefore) np.scaleThousands += static_cast<int>(j - i);
            // The whole run of commas is used up here, so that each one is not counted again by
            // the next pass.
            i = j - 1;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') &&
                   !np.scientific) {
            // The letter counts as an exponent only with "+" or "-" behind it; otherwise it is
            // literal text. With "-" in the pattern a sign is shown for negative exponents alone.
            np.scientific = true;
            np.expPlus = s[i + 1] == '+';
            np.expLetter = std::string(1, c);
            ++i;
            cur = &np.expTail;
        } else {
            // The sign both scales the value and stays in the text: 0.125 under "0.00%" gives
            // "12.50%". A quoted or escaped "%" takes an earlier branch and is text without
            // scaling.
            if (c == '%') ++np.percent;
            literal(std::string(1, c));
        }
    }
    np.intSlots = countDigits(np.intPart);
    np.fracSlots = countDigits(np.fracPart);
    // all_of is true for an empty list, so "0" without a fraction passes. For the same reason
    // intPart is tested for being non-empty below, and ".00" does not pass.
    auto zeros = [](const std::vector<Item>& v) {
        return std::all_of(v.begin(), v.end(), [](const Item& it) { return it.kind == Item::Zero; });
    };
    np.onlyZeros = !np.grouping && np.scaleThousands == 0 && np.percent == 0 && !np.scientific &&
                   !np.intPart.empty() && zeros(np.intPart) && zeros(np.fracPart);
    return np;
}

// Puts a comma wherever a multiple of three digits is left to write: "1234567" has six left after
// "1" and three after "4", giving "1,234,567".
std::string group(const std::string& digits) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[static_cast<std::size_t>(i)];
        int left = n - i - 1;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out;
}

// Places the integer digits into the placeholders right to left; extra digits go in
// front of the first placeholder, "#" shows nothing where no digit is left.
std::string fillInteger(const std::vector<Item>& items, const std::string& digitsIn, bool grouping) {
    int slots = countDigits(items);
    std::string digits = digitsIn;
    // Leading zeros are not digits of the number; "0" placeholders put them back.
    std::size_t nz = digits.find_first_not_of('0');
    digits = nz == std::string::npos ? "" : digits.substr(nz);
    // Padding reaches from the first "0" to the last slot, whatever stands between. In "#0#" one
    // slot comes before the "0", so zeros is 3 - 1 = 2 and the value 5 shows as "05".
    int zeros = 0;
    {
        int seen = 0;
        for (const Item& it : items) {
            if (it.kind == Item::Zero) { zeros = slots - seen; break; }
            if (it.kind == Item::Hash) ++seen;
        }
    }
    while (static_cast<int>(digits.size()) < zeros) digits.insert(digits.begin(), '0');
    if (grouping) {
        // The grouped digits all go in at the first placeholder and later placeholders add
        // nothing. Literals standing between placeholders therefore come out after the whole
        // number.
        std::string out;
        bool placed = false;
        for (const Item& it : items) {
            if (it.kind == Item::Literal) out += it.text;
            else if (!placed) {
                out += group(digits);
                placed = true;
            }
        }
        return out;
    }
    std::string out;
    int remaining = static_cast<int>(digits.size());
    int slotIndex = 0;
    for (const Item& it : items) {
        if (it.kind == Item::Literal) {
            out += it.text;
            continue;
        }
        int fromRight = slots - slotIndex;  // this slot's position counted from the right, 1-based
        // Digits beyond the slots are written ahead of the first one. 12345 under "00-00" has five
        // digits for four slots: "1" goes out first, then "23", the literal and "45", giving
        // "123-45".
        if (slotIndex == 0 && remaining > fromRight) {
            out += digits.substr(0, static_cast<std::size_t>(remaining - fromRight));
            remaining = fromRight;
        }
        // A slot further left than the remaining digits writes nothing, but literals around it
        // still appear: 5 under "##-##" gives "-5". Indexing from the right end of digits stays
        // valid after the surplus has been written.
        if (remaining >= fromRight) {
            out += digits[digits.size() - static_cast<std::size_t>(fromRight)];
            --remaining;
        }
        ++slotIndex;
    }
    return out;
}

// Takes digits that are already rounded to the slot count and only decides how many to show. Zeros
// are dropped back to the last "0" placeholder: "500" under "0##" keeps one digit, since lastZero
// is 0 and shown stops at 1.
std::string fillFraction(const std::vector<Item>& items, std::string digits) {
    int slots = countDigits(items);
    while (static_cast<int>(digits.size()) < slots) digits += '0';
    // Trailing zeros under "#" are dropped.
    int lastZero = -1, idx = 0;
    for (const Item& it : items) {
        if (it.kind == Item::Zero) lastZero = idx;
        if (it.kind == Item::Zero || it.kind == Item::Hash) ++idx;
    }
    int shown = slots;
    while (shown > lastZero + 1 && digits[static_cast<std::size_t>(shown - 1)] == '0') --shown;
    std::string out;
    idx = 0;
    for (const Item& it : items) {
        if (it.kind == Item::Literal) out += it.text;
        else {
            if (idx < shown) out += digits[static_cast<std::size_t>(idx)];
            ++idx;
        }
    }
    return out;
}

// Writes the magnitude of value through one section. The caller passes showMinus as false when the
// section was chosen for the sign or is the Null section, since that section then supplies its own
// sign: "0;(0)" turns -5 into "(5)".
std::string formatNumber(double value, const NumberPattern& np, bool showMinus) {
    if (!std::isfinite(value)) return CStr(value);
    double v = std::fabs(value);
    // Scaling comes before toDecimal, so the decimal digits and the rounding are those of the
    // scaled value.
    for (int i = 0; i < np.percent; ++i) v *= 100;
    for (int i = 0; i < np.scaleThousands; ++i) v /= 1000;
    const int fracSlots = np.fracSlots;
    std::string intDigits, fracDigits, expText;
    // In a Decimal the value is 0.DIGITS times ten to the power of point: 12.5 is "125" with point
    // 2. The digits carry no trailing zeros.
    detail::Decimal d = detail::toDecimal(v);
    d.negative = false;
    if (np.scientific) {
        int intSlots = std::max(1, np.intSlots);
        int exp = 0;
        if (!d.digits.empty()) {
            // The point is moved so that exactly intSlots digits stand before it, and exp makes up
            // the difference. 12345 under "0.00E+00" has point 5, so exp is 4, and rounding leaves
            // "1.23E+04". Zero has no digits and keeps exponent 0.
            exp = d.point - intSlots;
            d.point = intSlots;
            detail::roundDecimal(d, fracSlots, false);
            if (d.point > intSlots) {  // 9.99 rounded up to 10.0
                ++exp;
                d.point = intSlots;
            }
        }
        std::string e = std::to_string(std::abs(exp));
        while (static_cast<int>(e.size()) < np.expDigits) e.insert(e.begin(), '0');
        expText = np.expLetter + (exp < 0 ? "-" : (np.expPlus ? "+" : "")) + e;
    } else {
        detail::roundDecimal(d, fracSlots, false);
    }
    const int n = static_cast<int>(d.digits.size());
    // Digits dropped as trailing zeros are put back here: "12" with point 5 becomes "12000". For a
    // value below 1 intDigits stays empty and the "0" placeholders supply any zero shown.
    if (d.point > 0) {
        intDigits.assign(d.digits, 0, static_cast<std::size_t>(std::min(d.point, n)));
        if (d.point > n) intDigits.append(static_cast<std::size_t>(d.point - n), '0');
    }
    fracDigits.reserve(static_cast<std::size_t>(fracSlots));
    for (int i = 0; i < fracSlots; ++i) {
        // For small values k starts below zero and yields leading zeros. 0.05 is "5" with point
        // -1, so i = 0 gives k = -1 and "0", and i = 1 gives k = 0 and "5".
        int k = d.point + i;
        fracDigits += (k >= 0 && k < n) ? d.digits[static_cast<std::size_t>(k)] : '0';
    }
    // The shortcut must give the same text as the general path below, including the minus before a
    // value that rounds to zero and the point of a pattern such as "0.".
    if (np.onlyZeros) {
        // What fillInteger and fillFraction give for placeholders that are all "0".
        std::string out;
        const std::size_t first = intDigits.find_first_not_of('0');
        const std::string_view digits =
            first == std::string::npos ? std::string_view() : std::string_view(intDigits).substr(first);
        out.reserve(static_cast<std::size_t>(std::max(np.intSlots, static_cast<int>(digits.size())) + fracSlots + 2));
        if (showMinus && value < 0) out += '-';
        if (static_cast<int>(digits.size()) < np.intSlots)
            out.append(static_cast<std::size_t>(np.intSlots) - digits.size(), '0');
        out += digits;
        if (np.hasPoint) {
            out += '.';
            out += fracDigits;
        }
        return out;
    }
    std::string out = fillInteger(np.intPart, intDigits, np.grouping);
    // The point is written whenever the pattern has one, even if no fraction digit follows: 5
    // under "0.##" gives "5.".
    if (np.hasPoint) {
        out += '.';
        out += fillFraction(np.fracPart, fracDigits);
    }
    if (np.scientific) {
        out += expText;
        for (const Item& it : np.expTail) out += it.text;
    }
    // The minus goes ahead of leading literals too, so -5 under "$0" becomes "-$5". It depends on
    // the original value, not on the rounded digits.
    if (showMinus && value < 0) out.insert(out.begin(), '-');
    return out;
}

const char* const kDayEnglish[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kDayJapanese[] = {"日", "月", "火", "水", "木", "金", "土"};
const char* const kMonthEnglish[] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// Reads the section from left to right, taking the longest code that fits at each position. Codes
// are matched in either letter case, and characters that form no code are copied.
std::string formatDatePart(Date value, std::string_view s, int firstDay, int firstWeek) {
    DateParts p = dateParts(value);
    std::string out;
    char buf[32];
    auto two = [&](int v) { std::snprintf(buf, sizeof buf, "%02d", v); out += buf; };
    auto num = [&](int v) { out += std::to_string(v); };
    // True while an hour code was the last code seen, with only separators or literal text since.
    // It lets "m" after it mean minutes.
    bool lastWasHour = false;
    bool ampm = false;
    auto at = [&](std::size_t i, std::string_view w) { return s.substr(i, w.size()) == w; };
    // The marker usually comes after the hour, so the section is searched for one before the hour
    // is worked out.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (at(i, "AM/PM") || at(i, "am/pm") || at(i, "A/P") || at(i, "a/p") || at(i, "AMPM")) ampm = true;
    // With a marker, hours 0 and 12 both show as 12 and 13 shows as 1. The marker branches below
    // test p.hour instead, because this value no longer tells morning from afternoon.
    int hour = ampm ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
    // Counted from Sunday as 0 whatever firstDay is, because the name tables start with Sunday.
    const int sunday0 = Weekday(value, 1) - 1;
    for (std::size_t i = 0; i < s.size();) {
        auto run = [&](char c) {
            std::size_t j = i;
            while (j < s.size() && (s[j] == c || s[j] == c - 'a' + 'A')) ++j;
            return j - i;
        };
        char c = s[i];
        char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        // This branch and the escape and marker branches continue past the update of lastWasHour
        // at the end of the loop. Quoted text between an hour and "m" therefore leaves "m" as
        // minutes.
        if (c == '"') {
            std::size_t e = s.find('"', i + 1);
            if (e == std::string_view::npos) e = s.size();
            out += s.substr(i + 1, e - i - 1);
            i = e + 1;
            continue;
        }
        if (c == '\\' && i + 1 < s.size()) {
            out += s[i + 1];
            i += 2;
            continue;
        }
        // The markers have to be tested before the letter codes, or their "m" would be read as a
        // month or minute.
        if (at(i, "AM/PM") || at(i, "am/pm")) {
            bool upper = s[i] == 'A';
            out += p.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
            continue;
        }
        if (at(i, "A/P") || at(i, "a/p")) {
            bool upper = s[i] == 'A';
            out += p.hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
            i += 3;
            continue;
        }
        if (at(i, "AMPM")) {
            out += p.hour < 12 ? "午前" : "午後";
            i += 4;
            continue;
        }
        // Runs longer than the longest code of a letter start the code again.
        auto take = [&](std::size_t longest) {
            const std::size_t n = std::min(run(lc), longest);
            i += n;
            return n;
        };
        bool hourNow = false;
        if (lc == 'y') {
            const std::size_t n = run('y');
            // There is no three-letter year code, so the length is cut to 4, 2 or 1 and the rest
            // is read again. "yyy" gives the two-digit year and then the day of the year, which is
            // 1 on January 1.
            const std::size_t k = n >= 4 ? 4 : n >= 2 ? 2 : 1;
            i += k;
            if (k == 4) { std::snprintf(buf, sizeof buf, "%04d", p.year); out += buf; }
            else if (k == 2) two(p.year % 100);
            else num(static_cast<int>(std::floor(value.serial) - makeDate({p.year, 1, 1})->serial) + 1);
        } else if (lc == 'm') {
            const std::size_t n = take(4);
            if (n >= 3) {
                const std::string name = kMonthEnglish[p.month - 1];
                out += n == 3 ? name.substr(0, 3) : name;
            } else {
                // "m" after an hour, or before seconds, is minutes.
                std::size_t k = i;
                while (k < s.size() && (s[k] == ':' || s[k] == ' ')) ++k;
                // In "yyyy/mm/dd hh:mm" the first "mm" is followed by "/" and is the month; the
                // second follows "hh" and ":" and is minutes. In "mm:ss" the look ahead past ":"
                // finds the "s". Three or more letters are a month name in either place.
                bool minutes = lastWasHour || (k < s.size() && (s[k] == 's' || s[k] == 'S'));
                int v = minutes ? p.minute : p.month;
                if (n >= 2) two(v);
                else num(v);
            }
        } else if (lc == 'd') {
            const std::size_t n = take(6);
            if (n == 1) num(p.day);
            else if (n == 2) two(p.day);
            else if (n == 3) out += std::string(kDayEnglish[sunday0]).substr(0, 3);
            else if (n == 4) out += kDayEnglish[sunday0];
            else if (n == 5) { std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", p.year, p.month, p.day); out += buf; }
            else { std::snprintf(buf, sizeof buf, "%d年%d月%d日", p.year, p.month, p.day); out += buf; }
        } else if (lc == 'a' && run('a') >= 3) {
            // One or two "a" do not reach this branch and are copied as text; four add the suffix
            // to the single-character day name.
            const std::size_t n = take(4);
            out += kDayJapanese[sunday0];
            if (n == 4) out += "曜日";
        } else if (lc == 'w') {
            // One "w" gives the day's number within the week and two give the week's number in the
            // year; both depend on firstDay, and the week also on firstWeek.
            if (take(2) == 2) num(WeekOfYear(value, firstDay, firstWeek));
            else num(Weekday(value, firstDay));
        } else if (lc == 'q') {
            take(1);
            // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2.
            num((p.month - 1) / 3 + 1);
        } else if (lc == 'g') {
            const std::size_t n = take(3);
            const Era e = JapaneseEra(value);
            out += n == 1 ? e.letter : n == 2 ? e.initial : e.name;
        } else if (lc == 'e') {
            const std::size_t n = take(2);
            const Era e = JapaneseEra(value);
            if (n == 2) two(e.year);
            else num(e.year);
        } else if (lc == 'c') {
            take(1);
            out += CStr(value);
        } else if (lc == 't' && run('t') >= 5) {
            // Fewer than five "t" are copied as text. The time uses p.hour, so a marker elsewhere
            // in the pattern does not change it to twelve hours.
            take(5);
            std::snprintf(buf, sizeof buf, "%d:%02d:%02d", p.hour, p.minute, p.second);
            out += buf;
        } else if (lc == 'h') {
            if (take(2) == 2) two(hour);
            else num(hour);
            hourNow = true;
        } else if (lc == 'n') {
            if (take(2) == 2) two(p.minute);
            else num(p.minute);
        } else if (lc == 's') {
            if (take(2) == 2) two(p.second);
            else num(p.second);
        } else {
            out += c;
            // A colon or blank hands the hour state on, so "h:m" and "h m" give minutes. After
            // another plain character, as in "h/m", the state is lost and "m" is the month.
            if (c == ':' || c == ' ') hourNow = lastWasHour;
            ++i;
        }
        lastWasHour = hourNow;
    }
    return out;
}

// Text patterns: "@" a character or a blank, "&" a character or nothing, "<" and ">"
// letter case, "!" filling from the left; up to two sections (text; empty text).
// Whether the pattern holds a code that `is` takes, outside quotes and escapes, and no digit
// placeholder ("0", "#"), which would make it a number pattern.
template <class Code>
bool holdsCode(std::string_view p, Code is) {
    bool quoted = false, held = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\\') { ++i; continue; }
        if (c == '0' || c == '#') return false;
        if (is(c)) held = true;
    }
    return held;
}

bool isTextPattern(std::string_view p) {
    return holdsCode(p, [](char c) { return c == '@' || c == '&' || c == '<' || c == '>' || c == '!'; });
}

// ASCII and full-width Latin letters.
std::string changeCase(std::string_view s, bool upper) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (upper && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
        else if (!upper && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
        else if (c == 0xEF && i + 2 < out.size()) {
            // U+FF21..FF3A is EF BC A1..BA, U+FF41..FF5A is EF BD 81..9A.
            unsigned char b1 = static_cast<unsigned char>(out[i + 1]), b2 = static_cast<unsigned char>(out[i + 2]);
            if (upper && b1 == 0xBD && b2 >= 0x81 && b2 <= 0x9A) out[i + 1] = '\xBC', out[i + 2] = static_cast<char>(b2 + 0x20);
            else if (!upper && b1 == 0xBC && b2 >= 0xA1 && b2 <= 0xBA) out[i + 1] = '\xBD', out[i + 2] = static_cast<char>(b2 - 0x20);
            // Steps over the rest of the three-byte character whether or not it was changed.
            i += 2;
        }
    }
    return out;
}

// Parses the section into pieces first, because filling from the right needs the number of
// placeholders before the first character is placed. A case sign or "!" acts on the whole section
// wherever it stands, and the later of "<" and ">" wins.
std::string formatText(std::string_view value, std::string_view section) {
    struct Piece {
        char placeholder;  // '@', '&' or 0 for literal text
        std::string text;
    };
    std::vector<Piece> pieces;
    int letterCase = 0;  // 1 upper, -1 lower
    bool fromLeft = false;
    for (std::size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '"') {
            std::size_t e = section.find('"', i + 1);
            if (e == std::string_view::npos) e = section.size();
            pieces.push_back({0, std::string(section.substr(i + 1, e - i - 1))});
            i = e;
        } else if (c == '\\' && i + 1 < section.size()) {
            pieces.push_back({0, std::string(1, section[++i])});
        } else if (c == '@' || c == '&') {
            pieces.push_back({c, {}});
        } else if (c == '<') {
            letterCase = -1;
        } else if (c == '>') {
            letterCase = 1;
        } else if (c == '!') {
            fromLeft = true;
        } else {
            pieces.push_back({0, std::string(1, c)});
        }
    }
    // chars holds views, so the text they point into is kept in a local variable until the output
    // is built.
    const std::string cased = letterCase ? changeCase(value, letterCase > 0) : std::string(value);
    const std::vector<std::string_view> chars = characters(cased);
    std::size_t slots = 0;
    for (const Piece& p : pieces) slots += p.placeholder != 0;
    std::string out;
    // Without placeholders the value follows the literals whole, so ">" alone gives the value in
    // upper case.
    if (slots == 0) {
        for (const Piece& p : pieces) out += p.text;
        return out + cased;
    }
    // Characters beyond the placeholders stay, before the first (filling from the right)
    // or after the last (from the left).
    const std::size_t extra = chars.size() > slots ? chars.size() - slots : 0;
    const std::size_t missing = slots > chars.size() ? slots - chars.size() : 0;
    std::size_t next = 0, slot = 0;
    for (const Piece& p : pieces) {
        if (!p.placeholder) {
            out += p.text;
            continue;
        }
        if (!fromLeft && slot == 0)
            for (; next < extra; ++next) out += chars[next];
        // Filling from the right leaves the first slots empty and from the left the last ones.
        // "ab" gives "  ab" under "@@@@", "ab  " under "!@@@@" and "ab" under "&&&&".
        const bool empty = fromLeft ? next >= chars.size() : slot < missing;
        if (empty) {
            if (p.placeholder == '@') out += ' ';
        } else {
            out += chars[next++];
        }
        ++slot;
        if (fromLeft && slot == slots)
            for (; next < chars.size(); ++next) out += chars[next];
    }
    return out;
}

}  // namespace

// The codes found are the letters formatDatePart acts on, in either case. A new letter code there
// needs an entry here as well, or a pattern of that letter alone would be compiled as a number
// pattern.
bool isDatePattern(std::string_view p) {
    return holdsCode(p, [](char c) {
        const char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 'n' || lc == 's' || lc == 'w' || lc == 'q' ||
               lc == 'g' || lc == 'e' || lc == 'c' || lc == 't' || lc == 'a';
    });
}

// The named patterns, in any letter case, stand for number and date patterns in the Japanese
// system's forms; a name is never read as letter codes.
std::string_view namedPattern(std::string_view p) {
    static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
        {"general date", "c"},
        {"long date", "yyyy\"年\"m\"月\"d\"日\""},
        {"medium date", "yy-mm-dd"},
        {"short date", "yyyy/mm/dd"},
        {"long time", "h:nn:ss"},
        {"medium time", "hh:nn AMPM"},
        {"short time", "hh:nn"},
        {"general number", "General Number"},
        {"currency", "\"\xC2\xA5\"#,##0;-\"\xC2\xA5\"#,##0"},  // the yen sign; no decimals
        {"fixed", "0.00"},
        {"standard", "#,##0.00"},
        {"percent", "0.00%"},
        {"scientific", "0.00E+00"},
        {"yes/no", "\"Yes\";\"Yes\";\"No\""},
        {"true/false", "\"True\";\"True\";\"False\""},
        {"on/off", "\"On\";\"On\";\"Off\""},
    };
    // The longest name has 14 characters, so longer patterns skip the lower-case copy and the
    // search. A longer name added to the table needs a higher limit.
    if (p.size() > 14) return p;
    const std::string lower = LCase(p);
    for (const auto& [name, pattern] : kNamed)
        if (lower == name) return pattern;
    return p;
}

// The settled form of a pattern. textSections is filled for text patterns, dateSection for date
// patterns and the NumberPatterns for number patterns; the rest keep their defaults, which is why
// the flags are tested before the sections are used.
struct FormatPattern::Compiled {
    bool empty = false;    // no pattern: CStr
    bool text = false;     // a text pattern, for the value's text
    std::vector<std::string> textSections;
    int firstDay = 1, firstWeek = 1;
    bool general = false;  // "General Number": CStr of a number
    bool date = false;     // isDatePattern of the pattern as given
    bool numberAsDate = false;  // a number is formatted as a date
    std::string dateSection;
    NumberPattern positive;
    std::optional<NumberPattern> negative, zero, null;
};

FormatPattern::FormatPattern(std::string_view patternIn, int firstDay, int firstWeek) {
    auto c = std::make_unique<Compiled>();
    c->firstDay = firstDay;
    c->firstWeek = firstWeek;
    c->empty = patternIn.empty();
    // Names are replaced before any test, as the tests look at the codes. The "Yes/No" form is all
    // quoted text, so it is neither a text nor a date pattern and is compiled as three number
    // sections.
    const std::string_view pattern = namedPattern(patternIn);
    c->general = pattern == "General Number";
    c->text = isTextPattern(pattern);
    if (c->text) c->textSections = sections(pattern);
    c->date = !c->text && isDatePattern(pattern);
    // A date pattern uses its first section only.
    if (c->date) c->dateSection = sections(pattern)[0];
    c->numberAsDate = c->date;
    const std::string_view number = pattern;
    if (!c->empty && !c->general && !c->numberAsDate && !c->text) {
        const std::vector<std::string> secs = sections(number);
        c->positive = compile(secs[0]);
        // An empty section counts as absent and the value falls back to the positive one. Under
        // "0;;\"none\"" the value -5 gives "-5", while 0 gives "none".
        if (secs.size() >= 2 && !secs[1].empty()) c->negative = compile(secs[1]);
        if (secs.size() >= 3 && !secs[2].empty()) c->zero = compile(secs[2]);
        if (secs.size() >= 4 && !secs[3].empty()) c->null = compile(secs[3]);
    }
    c_ = std::move(c);
}

// The destructor and moves are defined here because unique_ptr needs the complete Compiled to
// delete it. A moved-from pattern holds none, and the other methods dereference c_, so it may only
// be destroyed or assigned to.
FormatPattern::~FormatPattern() = default;
FormatPattern::FormatPattern(FormatPattern&&) noexcept = default;
FormatPattern& FormatPattern::operator=(FormatPattern&&) noexcept = default;

bool FormatPattern::isDate() const { return c_->date; }
bool FormatPattern::isText() const { return c_->text; }

// Call this only when isText() is true: for other patterns textSections is empty and has no first
// element. Empty text uses the second section if there is one, even an empty one.
std::string FormatPattern::text(std::string_view value) const {
    const auto& secs = c_->textSections;
    if (value.empty() && secs.size() > 1) return formatText(value, secs[1]);
    return formatText(value, secs[0]);
}

// A number pattern's fourth section is filled with 0, so its placeholders show zero digits and its
// literals appear as usual.
std::optional<std::string> FormatPattern::null() const {
    if (c_->text && c_->textSections.size() > 1) return formatText({}, c_->textSections[1]);
    if (c_->null) return formatNumber(0, *c_->null, false);
    return std::nullopt;
}

std::string FormatPattern::operator()(double value) const {
    // general has to be tested before numberAsDate: the words "General Number" hold date letters
    // such as "e" and no digit placeholder, so that flag is set too.
    if (c_->empty || c_->general) return CStr(value);
    if (c_->text) return text(CStr(value));
    if (c_->numberAsDate) return (*this)(Date{value});
    // The sign and zero tests use the value before rounding. -0.001 takes the negative section and
    // 0.001 the positive one, even if both show only zeros.
    if (value < 0 && c_->negative) return formatNumber(value, *c_->negative, false);
    if (value == 0 && c_->zero) return formatNumber(value, *c_->zero, false);
    return formatNumber(value, c_->positive, true);
}

namespace {

// Ends at 1e22, the largest power of ten a double holds exactly. With an exact numerator as well,
// one division gives the double nearest to the decimal value.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The result fits 64 bits up to k = 19; number() asks for 1 to 15.
std::uint64_t pow10u(int k) {
    std::uint64_t p = 1;
    while (k-- > 0) p *= 10;
    return p;
}

// 5^k for k <= 27, the largest that fits 64 bits.
constexpr auto kPow5 = [] {
    std::array<std::uint64_t, 28> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
    return p;
}();

// The 15 significant digits of a positive finite x as toDecimal gives them: x is
// M * 10^-k with 10^14 <= M < 10^15, M rounded half to even from the exact binary value.
// False when k falls outside 0..27 or x is subnormal.
bool fifteenDigits(double x, std::uint64_t& M, int& k) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    if (biased == 0) return false;
    const std::uint64_t mant = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int e = biased - 1075;  // x = mant * 2^e exactly
    // floor(log10(2^(e + 52))), at most one below floor(log10(x)); the loop corrects it.
    int e10 = ((e + 52) * 78913) >> 18;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The scale that puts x * 10^k between 10^14 and 10^15 if e10 is right. For x = 12 the
        // first guess is 0, so k = 14 gives 1.2 * 10^15, which is too large; the next pass has k =
        // 13 and 1.2 * 10^14.
        k = 14 - e10;
        if (k < 0 || k > 27) return false;
        // Only the fives of 10^k are multiplied in; its twos go into the shift s. mant is below
        // 2^53 and 5^27 below 2^63, so the product fits in 128 bits.
        const unsigned __int128 n = static_cast<unsigned __int128>(mant) * kPow5[static_cast<std::size_t>(k)];
        const int s = e + k;  // x * 10^k = n * 2^s
        unsigned __int128 q;
        if (s >= 0) {
            if (s > 60) return false;
            q = n << s;
        } else {
            const int sh = -s;
            if (sh >= 127) q = 0;
            else {
                // The bits shifted out are compared with half a unit, so nothing is lost before
                // the rounding decision.
                q = n >> sh;
                const unsigned __int128 rem = n - (q << sh), half = static_cast<unsigned __int128>(1) << (sh - 1);
                if (rem > half || (rem == half && (q & 1))) ++q;
            }
        }
        constexpr std::uint64_t lo = 100000000000000ULL, hi = 1000000000000000ULL;
        if (q == hi) {  // 999...9.5 rounded up: one digit more before the point
            M = lo;
            k -= 1;
            return k >= 0;
        }
        if (q < lo) { --e10; continue; }
        if (q > hi) { ++e10; continue; }
        M = static_cast<std::uint64_t>(q);
        return true;
    }
    return false;
}

}  // namespace

// Follows the path of formatNumber for the positive section, so it gives up whenever another
// section, a literal or scaling could shape the text.
std::optional<double> FormatPattern::number(double value) const {
    const Compiled& c = *c_;
    if (c.empty || c.general || c.numberAsDate || c.text || !c.positive.onlyZeros || !std::isfinite(value))
        return std::nullopt;
    if ((value < 0 && c.negative) || (value == 0 && c.zero)) return std::nullopt;
    const int frac = c.positive.fracSlots;
    // Keeps the indexes into kPow10 within the table, here and for k below.
    if (frac > 22) return std::nullopt;
    // The text shows "-" before any value below 0, even one that rounds to nothing.
    const double sign = value < 0 ? -1.0 : 1.0;
    const double x = std::fabs(value);
    if (x == 0) return 0.0;
    if (x >= 1e15) return std::nullopt;
    std::uint64_t M = 0;
    int k = 0;
    if (!fifteenDigits(x, M, k)) return std::nullopt;
    // Halves away from zero on those digits, as the text rounds them.
    if (k <= frac) return sign * (static_cast<double>(M) / kPow10[k]);
    const int drop = k - frac;
    // M is below 10^15, so dropping 16 or more digits leaves less than a tenth of a unit.
    // Multiplying by sign keeps -0.0 for a negative value.
    if (drop > 15) return sign * 0.0;
    const std::uint64_t p = pow10u(drop);
    // For 2.675 under "0.00", M is 267500000000000 and k is 14, so 12 digits are dropped. q is
    // 267, and twice the remainder equals p, so it becomes 268 and the result 2.68.
    std::uint64_t q = M / p;
    if ((M % p) * 2 >= p) ++q;
    return sign * (static_cast<double>(q) / kPow10[frac]);
}

std::string FormatPattern::operator()(Date value) const {
    if (c_->empty) return CStr(value);
    if (c_->text) return text(CStr(value));
    // This cannot loop: the double operator hands over to this one only when the pattern is a date
    // pattern, and this one hands back only when it is not.
    if (!c_->date) return (*this)(value.serial);
    return formatDatePart(value, c_->dateSection, c_->firstDay, c_->firstWeek);
}

std::string Format(double value, std::string_view pattern, int firstDay, int firstWeek) {
    return FormatPattern(pattern, firstDay, firstWeek)(value);
}

std::string Format(Date value, std::string_view pattern, int firstDay, int firstWeek) {
    return FormatPattern(pattern, firstDay, firstWeek)(value);
}

// A number is tried before a date, so "12" under a date pattern is taken as the date with serial
// 12. A text pattern skips both readings and gets the characters as they were given.
std::string Format(std::string_view value, std::string_view pattern, int firstDay, int firstWeek) {
    const FormatPattern format(pattern, firstDay, firstWeek);
    if (format.isText()) return format.text(value);
    if (auto n = parseNumber(value)) return format(*n);
    if (auto d = parseDate(value)) return format(*d);
    return std::string(value);
}

}  // namespace dorn::vb
