#include "common/vb/format.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "common/vb/decimal.h"
#include "common/vb/numbers.h"

namespace dorn::vb {
namespace {

// Splits at ";" outside quotes and escapes.
std::vector<std::string> sections(std::string_view p) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') quoted = !quoted;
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

int countDigits(const std::vector<Item>& v) {
    int n = 0;
    for (const Item& it : v) n += it.kind == Item::Zero || it.kind == Item::Hash;
    return n;
}

NumberPattern compile(std::string_view s) {
    NumberPattern np;
    std::vector<Item>* cur = &np.intPart;
    auto literal = [&](std::string t) {
        if (!cur->empty() && cur->back().kind == Item::Literal) cur->back().text += t;
        else cur->push_back({Item::Literal, std::move(t)});
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            std::size_t e = s.find('"', i + 1);
            if (e == std::string_view::npos) e = s.size();
            literal(std::string(s.substr(i + 1, e - i - 1)));
            i = e;
        } else if (c == '\\' && i + 1 < s.size()) {
            literal(std::string(1, s[++i]));
        } else if (c == '0' || c == '#') {
            if (np.scientific) {
                ++np.expDigits;
            } else {
                cur->push_back({c == '0' ? Item::Zero : Item::Hash, {}});
            }
        } else if (c == '.' && !np.hasPoint && !np.scientific) {
            np.hasPoint = true;
            cur = &np.fracPart;
        } else if (c == ',' && !np.hasPoint && !np.scientific) {
            // Commas straight before the point or the end of the digits scale by 1000;
            // a comma between digit placeholders turns grouping on.
            std::size_t j = i;
            while (j < s.size() && s[j] == ',') ++j;
            bool digitAfter = j < s.size() && (s[j] == '0' || s[j] == '#');
            bool digitBefore = false;
            for (const Item& it : *cur) digitBefore |= it.kind == Item::Zero || it.kind == Item::Hash;
            if (digitAfter && digitBefore) np.grouping = true;
            else if (digitBefore) np.scaleThousands += static_cast<int>(j - i);
            i = j - 1;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') &&
                   !np.scientific) {
            np.scientific = true;
            np.expPlus = s[i + 1] == '+';
            np.expLetter = std::string(1, c);
            ++i;
            cur = &np.expTail;
        } else {
            if (c == '%') ++np.percent;
            literal(std::string(1, c));
        }
    }
    np.intSlots = countDigits(np.intPart);
    np.fracSlots = countDigits(np.fracPart);
    auto zeros = [](const std::vector<Item>& v) {
        return std::all_of(v.begin(), v.end(), [](const Item& it) { return it.kind == Item::Zero; });
    };
    np.onlyZeros = !np.grouping && np.scaleThousands == 0 && np.percent == 0 && !np.scientific &&
                   !np.intPart.empty() && zeros(np.intPart) && zeros(np.fracPart);
    return np;
}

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
        if (slotIndex == 0 && remaining > fromRight) {
            out += digits.substr(0, static_cast<std::size_t>(remaining - fromRight));
            remaining = fromRight;
        }
        if (remaining >= fromRight) {
            out += digits[digits.size() - static_cast<std::size_t>(fromRight)];
            --remaining;
        }
        ++slotIndex;
    }
    return out;
}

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

std::string formatNumber(double value, const NumberPattern& np, bool showMinus) {
    if (!std::isfinite(value)) return CStr(value);
    double v = std::fabs(value);
    for (int i = 0; i < np.percent; ++i) v *= 100;
    for (int i = 0; i < np.scaleThousands; ++i) v /= 1000;
    const int fracSlots = np.fracSlots;
    std::string intDigits, fracDigits, expText;
    detail::Decimal d = detail::toDecimal(v);
    d.negative = false;
    if (np.scientific) {
        int intSlots = std::max(1, np.intSlots);
        int exp = 0;
        if (!d.digits.empty()) {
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
    if (d.point > 0) {
        intDigits.assign(d.digits, 0, static_cast<std::size_t>(std::min(d.point, n)));
        if (d.point > n) intDigits.append(static_cast<std::size_t>(d.point - n), '0');
    }
    fracDigits.reserve(static_cast<std::size_t>(fracSlots));
    for (int i = 0; i < fracSlots; ++i) {
        int k = d.point + i;
        fracDigits += (k >= 0 && k < n) ? d.digits[static_cast<std::size_t>(k)] : '0';
    }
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
    if (np.hasPoint) {
        out += '.';
        out += fillFraction(np.fracPart, fracDigits);
    }
    if (np.scientific) {
        out += expText;
        for (const Item& it : np.expTail) out += it.text;
    }
    if (showMinus && value < 0) out.insert(out.begin(), '-');
    return out;
}

std::string formatDatePart(Date value, std::string_view s) {
    DateParts p = dateParts(value);
    std::string out;
    char buf[16];
    auto two = [&](int v) { std::snprintf(buf, sizeof buf, "%02d", v); out += buf; };
    bool lastWasHour = false;
    bool ampm = false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s.substr(i, 5) == "AM/PM" || s.substr(i, 5) == "am/pm") ampm = true;
    int hour = ampm ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
    for (std::size_t i = 0; i < s.size();) {
        auto run = [&](char c) {
            std::size_t j = i;
            while (j < s.size() && (s[j] == c || s[j] == c - 'a' + 'A')) ++j;
            return j - i;
        };
        char c = s[i];
        char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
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
        if (s.substr(i, 5) == "AM/PM" || s.substr(i, 5) == "am/pm") {
            bool upper = s[i] == 'A';
            out += p.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
            continue;
        }
        if (lc == 'y') {
            std::size_t n = run('y');
            if (n >= 3) { std::snprintf(buf, sizeof buf, "%04d", p.year); out += buf; }
            else two(p.year % 100);
            i += n;
            lastWasHour = false;
        } else if (lc == 'm') {
            std::size_t n = run('m');
            // "m" after an hour, or before seconds, is minutes.
            std::size_t k = i + n;
            while (k < s.size() && (s[k] == ':' || s[k] == ' ')) ++k;
            bool minutes = lastWasHour || (k < s.size() && (s[k] == 's' || s[k] == 'S'));
            int v = minutes ? p.minute : p.month;
            if (n >= 2) two(v);
            else out += std::to_string(v);
            i += n;
            lastWasHour = false;
        } else if (lc == 'd') {
            std::size_t n = run('d');
            if (n >= 2) two(p.day);
            else out += std::to_string(p.day);
            i += n;
            lastWasHour = false;
        } else if (lc == 'h') {
            std::size_t n = run('h');
            if (n >= 2) two(hour);
            else out += std::to_string(hour);
            i += n;
            lastWasHour = true;
        } else if (lc == 'n') {
            std::size_t n = run('n');
            if (n >= 2) two(p.minute);
            else out += std::to_string(p.minute);
            i += n;
            lastWasHour = false;
        } else if (lc == 's') {
            std::size_t n = run('s');
            if (n >= 2) two(p.second);
            else out += std::to_string(p.second);
            i += n;
            lastWasHour = false;
        } else {
            out += c;
            if (c != ':' && c != ' ') lastWasHour = false;
            ++i;
        }
    }
    return out;
}

}  // namespace

bool isDatePattern(std::string_view p) {
    bool quoted = false, datePart = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\\') { ++i; continue; }
        if (c == '0' || c == '#') return false;
        char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 'n' || lc == 's') datePart = true;
    }
    return datePart;
}

// The named patterns stand for number patterns.
std::string_view namedPattern(std::string_view p) {
    if (p == "Fixed") return "0.00";
    if (p == "Standard") return "#,##0.00";
    if (p == "Percent") return "0.00%";
    if (p == "Scientific") return "0.00E+00";
    return p;
}

struct FormatPattern::Compiled {
    bool empty = false;    // no pattern: CStr
    bool general = false;  // "General Number": CStr of a number
    bool date = false;     // isDatePattern of the pattern as given
    bool numberAsDate = false;  // a number is formatted as a date
    std::string dateSection;
    NumberPattern positive;
    std::optional<NumberPattern> negative, zero;
};

FormatPattern::FormatPattern(std::string_view pattern) {
    auto c = std::make_unique<Compiled>();
    c->empty = pattern.empty();
    c->general = pattern == "General Number";
    c->date = isDatePattern(pattern);
    if (c->date) c->dateSection = sections(pattern)[0];
    const std::string_view number = namedPattern(pattern);
    c->numberAsDate = isDatePattern(number);
    if (!c->empty && !c->general && !c->numberAsDate) {
        const std::vector<std::string> secs = sections(number);
        c->positive = compile(secs[0]);
        if (secs.size() >= 2 && !secs[1].empty()) c->negative = compile(secs[1]);
        if (secs.size() >= 3 && !secs[2].empty()) c->zero = compile(secs[2]);
    }
    c_ = std::move(c);
}

FormatPattern::~FormatPattern() = default;
FormatPattern::FormatPattern(FormatPattern&&) noexcept = default;
FormatPattern& FormatPattern::operator=(FormatPattern&&) noexcept = default;

bool FormatPattern::isDate() const { return c_->date; }

std::string FormatPattern::operator()(double value) const {
    if (c_->empty || c_->general) return CStr(value);
    if (c_->numberAsDate) return (*this)(Date{value});
    if (value < 0 && c_->negative) return formatNumber(value, *c_->negative, false);
    if (value == 0 && c_->zero) return formatNumber(value, *c_->zero, false);
    return formatNumber(value, c_->positive, true);
}

std::string FormatPattern::operator()(Date value) const {
    if (c_->empty) return CStr(value);
    if (!c_->date) return (*this)(value.serial);
    return formatDatePart(value, c_->dateSection);
}

std::string Format(double value, std::string_view pattern) { return FormatPattern(pattern)(value); }

std::string Format(Date value, std::string_view pattern) { return FormatPattern(pattern)(value); }

std::string Format(std::string_view value, std::string_view pattern) {
    if (auto n = parseNumber(value)) return Format(*n, pattern);
    if (auto d = parseDate(value)) return Format(*d, pattern);
    return std::string(value);
}

}  // namespace dorn::vb
