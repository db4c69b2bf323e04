#include "common/vb/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/vb/decimal.h"
#include "common/vb/error.h"

namespace dorn::vb {

double roundHalfEven(double x) {
    if (!std::isfinite(x)) return x;
    return std::nearbyint(x);  // the default floating-point rounding mode is half to even
}

// Halves go to the even digit of the decimal form. 2.675 at two places is "2675" with a 5 after
// the odd 7, so it gives 2.68, though the binary value lies slightly below the half; 2.665 gives
// 2.66.
double Round(double x, int digits) {
    if (!std::isfinite(x)) return x;
    if (digits < 0) raise(InvalidCall);
    detail::Decimal d = detail::toDecimal(x);
    detail::roundDecimal(d, digits, true);
    return detail::toDouble(d);
}

namespace detail {

// Zero and non-finite values both come back without digits, so callers that must tell them apart
// test isfinite first. The sign is kept for zero too.
Decimal toDecimal(double x, int significant) {
    Decimal d;
    d.negative = std::signbit(x);
    if (x == 0 || !std::isfinite(x)) return d;
    // d[.ddd]e[+-]dd, read where it was written.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, significant - 1);
    const char* e = std::find(buf, r.ptr, 'e');
    const char* q = e + 1;
    const bool negativeExp = *q == '-';
    if (*q == '+' || *q == '-') ++q;
    int exp = 0;
    for (; q < r.ptr; ++q) exp = exp * 10 + (*q - '0');
    d.digits.reserve(static_cast<std::size_t>(significant));
    for (const char* c = buf; c < e; ++c)
        if (*c != '.') d.digits += *c;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Scientific form has one digit before the point, hence the + 1. 1234.5 is written with
    // exponent 3 and becomes "12345" with point 4, that is 0.12345 * 10^4.
    d.point = (negativeExp ? -exp : exp) + 1;
    return d;
}

void roundDecimal(Decimal& d, int fracDigits, bool halfEven) {
    // May be zero or negative for small values. Below zero, the first dropped position holds a 0
    // ahead of the digits, so the value rounds to nothing.
    int keep = d.point + fracDigits;  // digits that stay
    if (keep >= static_cast<int>(d.digits.size())) return;
    bool up;
    if (keep < 0) {
        up = false;
    } else {
        char first = d.digits[static_cast<std::size_t>(keep)];
        bool rest = d.digits.find_first_not_of('0', static_cast<std::size_t>(keep) + 1) != std::string::npos;
        if (first > '5' || (first == '5' && rest)) up = true;
        else if (first < '5') up = false;
        else up = !halfEven || (keep > 0 && (d.digits[static_cast<std::size_t>(keep) - 1] - '0') % 2 == 1);
    }
    d.digits.resize(static_cast<std::size_t>(keep < 0 ? 0 : keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') d.digits[static_cast<std::size_t>(i--)] = '0';
        // The carry ran past the first digit. 0.999 at two places turns "99" into "00", gets a "1"
        // in front and point 1, and is 1 once the zeros are stripped. The same step handles keep
        // at 0, where no digit was left.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Zero has one form, no digits and point 0, so callers can index from point without a stale
    // exponent.
    if (d.digits.empty()) d.point = 0;
}

double toDouble(const Decimal& d) {
    if (d.digits.empty()) return d.negative ? -0.0 : 0.0;
    std::string s = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.point);
    return parseDouble(s);
}

// Reads the longest number at the start and returns 0 if there is none; callers check the syntax
// themselves. from_chars does not accept a leading "+", so it is skipped first.
double parseDouble(std::string_view s) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    double v = 0;
    auto r = std::from_chars(b, e, v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small underflows to zero; too large is infinite.
        bool tiny = s.find("e-") != std::string_view::npos || s.find("E-") != std::string_view::npos;
        bool neg = *b == '-';
        v = tiny ? (neg ? -0.0 : 0.0) : (neg ? -HUGE_VAL : HUGE_VAL);
    }
    return v;
}

}  // namespace detail

// Rounding comes before the range test: 32767.4 fits, while 32767.5 rounds to 32768 and raises
// Overflow. The negated condition also catches NaN, for which each comparison is false.
std::int16_t CInt(double x) {
    double r = roundHalfEven(x);
    if (!(r >= -32768.0 && r <= 32767.0)) raise(Overflow);
    return static_cast<std::int16_t>(r);
}

// Uses the same order and the same NaN handling as CInt, with the 32-bit limits.
std::int32_t CLng(double x) {
    double r = roundHalfEven(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) raise(Overflow);
    return static_cast<std::int32_t>(r);
}

std::int16_t toInteger(long long x) {
    if (x < -32768 || x > 32767) raise(Overflow);
    return static_cast<std::int16_t>(x);
}

std::int32_t toLong(long long x) {
    if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max())
        raise(Overflow);
    return static_cast<std::int32_t>(x);
}

// The two differ for negative values: Int(-2.5) is -3 and Fix(-2.5) is -2.
double Int(double x) { return std::floor(x); }
double Fix(double x) { return std::trunc(x); }

Currency Currency::fromDouble(double x) {
    // Written as a negation so that NaN is refused too. The limit lies above what the 64-bit ticks
    // can hold, so the exact range test below is still needed.
    if (!(std::fabs(x) < 1e15)) raise(Overflow);
    __int128 t = 0;
    if (std::fabs(x) < 1e11) {
        // From the fifteen digits the number shows, so that it rounds as its text does.
        detail::Decimal d = detail::toDecimal(x);
        detail::roundDecimal(d, 4, true);
        // Reads the digits up to the fourth decimal as one integer, with zeros where the string
        // has ended. 12.5 is "125" with point 2, so six positions give 125000 ticks.
        for (int i = 0; i < d.point + 4; ++i)
            t = t * 10 + (i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)] - '0' : 0);
        if (d.negative) t = -t;
    } else {
        // Fifteen digits end before the fourth decimal here: the Double itself is rounded.
        // Its fraction has few bits left at this size, so ten thousand of it is exact.
        const double whole = std::trunc(x);
        t = static_cast<__int128>(whole) * scale + static_cast<__int128>(std::nearbyint((x - whole) * scale));
    }
    if (t > std::numeric_limits<std::int64_t>::max() || t < std::numeric_limits<std::int64_t>::min()) raise(Overflow);
    return fromTicks(static_cast<std::int64_t>(t));
}

namespace {
Currency checkedTicks(__int128 t) {
    if (t > std::numeric_limits<std::int64_t>::max() || t < std::numeric_limits<std::int64_t>::min()) raise(Overflow);
    return Currency::fromTicks(static_cast<std::int64_t>(t));
}
}  // namespace

Currency operator+(Currency a, Currency b) { return checkedTicks(static_cast<__int128>(a.ticks_) + b.ticks_); }
Currency operator-(Currency a, Currency b) { return checkedTicks(static_cast<__int128>(a.ticks_) - b.ticks_); }
// Widening before the negation lets the smallest tick value, which has no positive counterpart,
// raise Overflow.
Currency Currency::operator-() const { return checkedTicks(-static_cast<__int128>(ticks_)); }

Currency operator*(Currency a, Currency b) {
    const __int128 p = static_cast<__int128>(a.ticks_) * b.ticks_;
    // The product of two tick counts carries the scale twice, so one factor is divided out, with
    // halves going to the even tick. 1.5 * 0.0001 is 15000 / 10000: q is 1 with an exact half
    // left, and becomes 2.
    __int128 q = p / Currency::scale;
    const __int128 r = p % Currency::scale, twice = 2 * (r < 0 ? -r : r);
    // The direction comes from p because q may be 0 and then has no sign: -0.6 * 0.0001 has q = 0
    // and has to become -1.
    if (twice > Currency::scale || (twice == Currency::scale && q % 2 != 0)) q += p < 0 ? -1 : 1;
    return checkedTicks(q);
}

std::string Currency::str() const {
    // The magnitude is taken in unsigned arithmetic, where negating the smallest 64-bit value is
    // well defined.
    std::uint64_t mag = ticks_ < 0 ? 0 - static_cast<std::uint64_t>(ticks_) : static_cast<std::uint64_t>(ticks_);
    std::string s = std::to_string(mag / scale);
    std::uint64_t frac = mag % scale;
    if (frac) {
        char f[8];
        // The leading zeros are part of the value: 500 ticks are "0500", which is shortened to
        // ".05". frac is not zero here, so the stripping stops at a digit.
        std::snprintf(f, sizeof f, "%04llu", static_cast<unsigned long long>(frac));
        std::string fs(f);
        while (fs.back() == '0') fs.pop_back();
        s += "." + fs;
    }
    return ticks_ < 0 ? "-" + s : s;
}

namespace {

// NaN is tested first, since comparing it with 0 would not tell its sign.
std::string nonFinite(double x) {
    if (std::isnan(x)) return std::signbit(x) ? "-1.#IND" : "1.#QNAN";
    return x < 0 ? "-1.#INF" : "1.#INF";
}

// %G with the given precision, an upper-case exponent of at least two digits.
std::string general(double x, int precision) {
    if (!std::isfinite(x)) return nonFinite(x);
    // Zero returns early so that -0.0 shows no minus.
    if (x == 0) return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, precision);
    std::string s(buf, r.ptr);
    std::size_t e = s.find('e');
    if (e != std::string::npos) s[e] = 'E';
    return s;
}

}  // namespace

std::string CStr(double x) { return general(x, 15); }
std::string CStrSingle(float x) { return general(static_cast<double>(x), 7); }
// Keeps a place for the sign: 5 becomes " 5" and -5 stays "-5".
std::string Str(double x) {
    std::string s = CStr(x);
    return (s[0] == '-') ? s : " " + s;
}
std::string CStr(long long x) { return std::to_string(x); }

namespace {

bool isBlankVal(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Hexadecimal or octal digits after "&H"/"&O": a value that fits 16 bits is read as an
// Integer (so &HFFFF is -1), else as a Long.
std::optional<double> radixValue(std::string_view digits, int radix) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        if (d >= radix) return std::nullopt;
        v = v * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        // Tested after each digit, so v cannot outgrow its 64 bits however long the text is.
        if (v > 0xFFFFFFFFull) raise(Overflow);
    }
    if (v <= 0xFFFF) return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
    return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

}  // namespace

// Reads the number a text begins with and ignores what follows; a text that begins with none gives
// 0. Since blanks are removed first, "1 2 3" reads as 123.
double Val(std::string_view s) {
    // Blanks anywhere are skipped; most texts have none and are read where they are.
    std::string stripped;
    std::string_view t = s;
    if (std::any_of(s.begin(), s.end(), isBlankVal)) {
        for (char c : s)
            if (!isBlankVal(c)) stripped += c;
        t = stripped;
    }
    if (t.size() >= 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h' || t[1] == 'O' || t[1] == 'o')) {
        int radix = (t[1] == 'H' || t[1] == 'h') ? 16 : 8;
        std::size_t i = 2;
        // Stops at the first character outside the radix, so "&O78" reads as 7. radixValue then
        // returns nullopt only when no digit follows the prefix.
        while (i < t.size() && std::string_view("0123456789abcdefABCDEF").find(t[i]) != std::string_view::npos &&
               (radix == 16 || (t[i] >= '0' && t[i] <= '7')))
            ++i;
        auto v = radixValue(std::string_view(t).substr(2, i - 2), radix);
        return v ? *v : 0.0;
    }
    // The number is the leading sign, digits and point, and an exponent with digits after
    // "e" or "d"; it is read where it stands unless the exponent is written with "d".
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    bool digits = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        ++i;
        digits = true;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ++i;
            digits = true;
        }
    }
    if (!digits) return 0.0;
    std::size_t end = i;
    bool dExponent = false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        const std::size_t firstDigit = j;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
        // An exponent letter without digits is left out of the number, so "12e" reads as 12.
        if (j > firstDigit) {
            end = j;
            dExponent = t[i] == 'd' || t[i] == 'D';
        }
    }
    double v;
    if (dExponent) {
        std::string num(t.substr(0, end));
        // from_chars knows only "e" as the exponent letter, so a copy is changed; i still points
        // at the letter.
        num[i] = 'e';
        v = detail::parseDouble(num);
    } else {
        v = detail::parseDouble(t.substr(0, end));
    }
    if (std::isinf(v)) raise(Overflow);
    return v;
}

// Checks the whole text and copies an unsigned form without commas into num for parseDouble.
// Unlike Val, it refuses any remainder: "12abc" gives nullopt.
std::optional<double> parseNumber(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    if (s.empty()) return std::nullopt;
    if (s.size() >= 2 && s[0] == '&') {
        char k = s[1];
        if (k == 'H' || k == 'h') return radixValue(s.substr(2), 16);
        if (k == 'O' || k == 'o') return radixValue(s.substr(2), 8);
        return std::nullopt;
    }
    bool neg = false;
    // Only one way of marking the sign is taken: "(5)" and "5-" both give -5, but in "(-5)" the
    // inner minus is not a digit and the text is refused.
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        neg = true;
        s = s.substr(1, s.size() - 2);
    } else if (s.front() == '+' || s.front() == '-') {
        neg = s.front() == '-';
        s.remove_prefix(1);
    } else if (s.back() == '+' || s.back() == '-') {
        neg = s.back() == '-';
        s.remove_suffix(1);
    }
    std::string num;
    std::size_t i = 0;
    bool digits = false;
    // Commas are skipped wherever they follow a digit, without checking groups of three: "1,2,3"
    // reads as 123, while ",5" is refused.
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || (s[i] == ',' && digits))) {
        if (s[i] != ',') { num += s[i]; digits = true; }
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        num += s[i++];
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') { num += s[i++]; digits = true; }
    }
    if (!digits) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        num += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
        bool expDigits = false;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') { num += s[i++]; expDigits = true; }
        if (!expDigits) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    double v = detail::parseDouble(num);
    // A value too large for a double counts as not a number here, where Val raises Overflow.
    if (std::isinf(v)) return std::nullopt;
    return neg ? -v : v;
}

bool IsNumeric(std::string_view s) { return parseNumber(s).has_value(); }

// The strict form of parseNumber: a text that is not a number raises TypeMismatch instead of
// giving 0 as Val does.
double CDbl(std::string_view s) {
    auto v = parseNumber(s);
    if (!v) raise(TypeMismatch);
    return *v;
}

}  // namespace dorn::vb
