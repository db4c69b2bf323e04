#pragma once
// Internal: the 15-significant-digit decimal form of a Double on which rounding and
// formatting work, so that a number rounds as the text it shows.

#include <string>
#include <string_view>

namespace dorn::vb::detail {

struct Decimal {
    bool negative = false;
    std::string digits;  // significant digits, no leading or trailing zeros; empty for 0
    int point = 0;       // digits before the decimal point (may be <= 0 or > digits.size())
};

Decimal toDecimal(double x, int significant = 15);
// Keeps fracDigits decimals; halves go to even or away from zero.
void roundDecimal(Decimal& d, int fracDigits, bool halfEven);
double toDouble(const Decimal& d);
// The locale-free reading of a plain decimal text (optional sign, digits, ".", exponent).
double parseDouble(std::string_view s);

}  // namespace dorn::vb::detail
