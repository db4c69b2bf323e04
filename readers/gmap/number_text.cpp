/*
 * Reads decimal numbers out of text, independent of the locale. numberPrefixLength decides how far
 * the number reaches and convert turns just that stretch into a double. leadingNumber accepts
 * whatever follows the number, while parseNumber demands that nothing does.
 */
#include "readers/gmap/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace dorn::readers::gmap {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the number prefix of text (which starts at the sign or first digit); 0 when
// the text holds no digit before whatever ends it.
std::size_t numberPrefixLength(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Counts digits on both sides of the point, so "5." and ".5" are numbers but "." and "-" are
    // not.
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) { ++i; ++digits; }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) { ++i; ++digits; }
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // Looks ahead with j and moves i only once an exponent digit is found: "12e+3" gives 5,
        // "12e+" gives 2.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

double convert(std::string_view number) {
    bool negative = false;
    // The sign is taken off here because from_chars does not accept a leading "+".
    if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
        negative = number[0] == '-';
        number.remove_prefix(1);
    }
    double value = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow and underflow: tell them apart.
        bool nonzero = false;
        for (char c : number) {
            // Exponent digits say nothing about whether the value is zero.
            if (c == 'e' || c == 'E') break;
            if (c >= '1' && c <= '9') { nonzero = true; break; }
        }
        const std::size_t e = number.find_first_of("eE");
        // The exponent's sign decides: 1e-400 becomes 0, 1e400 becomes infinity.
        const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = (!nonzero || tiny) ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        value = 0;
    }
    (void)ptr;
    return negative ? -value : value;
}

}  // namespace

double leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    text.remove_prefix(i);
    const std::size_t n = numberPrefixLength(text);
    return n == 0 ? 0.0 : convert(text.substr(0, n));
}

int32_t truncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    // The limits are tested before the cast, which is undefined for a double outside the range.
    // Infinity from convert also ends here, so "1e400" reads as 2147483647.
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t leadingInteger(std::string_view text) { return truncateToInt32(leadingNumber(text)); }

bool parseNumber(std::string_view token, double& value) {
    const std::size_t n = numberPrefixLength(token);
    if (n == 0 || n != token.size()) return false;
    value = convert(token);
    // On overflow value has already been set to infinity when false is returned; a token that is
    // no number leaves it untouched.
    return std::isfinite(value);
}

}  // namespace dorn::readers::gmap
