#pragma once
// Numbers as the program's scripts treated them: banker's rounding in the integer
// conversions, 16-bit Integer and 32-bit Long with overflow errors, Currency with four
// decimals, and number text that never depends on the user's locale.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/vb/error.h"

namespace dorn::vb {

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double x);
// Round(x, digits): halves to even at the given decimal place, on the decimal form of x.
double Round(double x, int digits = 0);

// CInt / CLng: rounded half to even; Overflow (6) outside the type's range or for NaN.
std::int16_t CInt(double x);
std::int32_t CLng(double x);
// Checked narrowing of an integer result, as Integer and Long arithmetic overflowed.
std::int16_t toInteger(long long x);
std::int32_t toLong(long long x);

// A Double result of arithmetic or of a numeric function: Overflow (6) when it came out
// infinite or undefined, where the scripts stopped rather than go on with 1.#INF.
inline double CheckedDouble(double r) {
    if (!std::isfinite(r)) [[unlikely]]
        raise(Overflow);
    return r;
}

// Int rounds down, Fix toward zero.
double Int(double x);
double Fix(double x);

// A fixed-point number of ten-thousandths, from -922337203685477.5808 to 922337203685477.5807.
class Currency {
public:
    static constexpr std::int64_t scale = 10000;
    constexpr Currency() = default;
    static constexpr Currency fromTicks(std::int64_t t) { Currency c; c.ticks_ = t; return c; }
    // Rounded half to even at the fourth decimal; Overflow outside the range.
    static Currency fromDouble(double x);
    std::int64_t ticks() const { return ticks_; }
    // The nearest Double; in the last 0.08 at either end of the range, where no Double lies
    // inside it, the last one that does, so that fromDouble takes back whatever this gives.
    double toDouble() const {
        constexpr double top = 922337203685477.5;
        const double d = static_cast<double>(ticks_) / scale;
        return d > top ? top : d < -top ? -top : d;
    }
    // Arithmetic as the scripts did it on Currency: exact in ten-thousandths, a product
    // rounded half to even, Overflow (6) for a result outside the range.
    friend Currency operator+(Currency a, Currency b);
    friend Currency operator-(Currency a, Currency b);
    friend Currency operator*(Currency a, Currency b);
    Currency operator-() const;
    // Up to four decimals, trailing zeros dropped: "12.5", "-0.0001", "3".
    std::string str() const;
    friend bool operator==(Currency, Currency) = default;
    friend auto operator<=>(Currency, Currency) = default;

private:
    std::int64_t ticks_ = 0;
};

// CStr / Str of a Double (15 significant digits) and of a Single (7): "0.1", "1E+15",
// "1E-05", "-3.25"; infinities and NaN give "1.#INF", "-1.#INF", "-1.#IND" / "1.#QNAN".
// Str puts a space before a number that is not negative.
std::string CStr(double x);
std::string CStrSingle(float x);
std::string Str(double x);
std::string CStr(long long x);

// Val: the leading number of a text. Blanks (space, tab, line feed, carriage return)
// are skipped anywhere; "&H" and "&O" prefixes read hexadecimal and octal; reading stops
// at the first character that cannot continue the number; no number gives 0.
double Val(std::string_view s);

// The locale-free reading of a whole text as a number, as IsNumeric and CDbl accept it:
// blanks around, a sign before or after (or parentheses), digits with "," grouping, one
// ".", an exponent with E or D, or "&H"/"&O". nullopt when the text is not such a number.
std::optional<double> parseNumber(std::string_view s);
bool IsNumeric(std::string_view s);
// CDbl of a text: TypeMismatch (13) when it is not numeric.
double CDbl(std::string_view s);

}  // namespace dorn::vb
