/*
 * Turns fixed-column text into numbers without throwing: bad input gives an empty view, false or
 * 0. Callers test a field with isNumericField before they read it with leadingInt, because
 * leadingInt alone cannot tell a bad field from a zero. scaledDecimal builds decimal text from an
 * integer so that the parser does the rounding. The functions share no state.
 */
#include "readers/dm/dm_fields.h"

#include <charconv>
#include <limits>

namespace dorn::readers::dm {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view field(std::string_view line, std::size_t start, std::size_t width) {
    if (start >= line.size()) return {};
    return line.substr(start, width);
}

bool isNumericField(std::string_view line, std::size_t start, std::size_t width) {
    // A field cut short by the line end fails here, so it is never read as a smaller number.
    if (width == 0 || start + width > line.size()) return false;
    char prev = ' ';
    for (std::size_t i = start; i < start + width; ++i) {
        char c = line[i];
        if (c == '-') {
            // prev starts as a space, so a leading minus passes. 12-3 fails, while 12 34 passes
            // and leadingInt then reads 12.
            if (prev != ' ') return false;
        } else if (c != ' ' && !isDigit(c)) {
            return false;
        }
        prev = c;
    }
    return true;
}

int32_t leadingInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    constexpr int64_t limit = std::numeric_limits<int32_t>::max();
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Past the limit, value returns to 2147483648 after each digit and so cannot overflow.
        // Negated it is the int32 minimum; positive it is clipped to 2147483647.
        if (value > limit) value = limit + 1;  // saturate, keeps the sign right below
    }
    if (negative) value = -value;
    if (value > limit) value = limit;
    if (value < -limit - 1) value = -limit - 1;
    return static_cast<int32_t>(value);
}

double leadingReal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::size_t begin = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
        // The exponent counts only with a digit behind it; 5e+ reads as 5.
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    double value = 0;
    std::string_view number = text.substr(begin, i - begin);
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        auto e = number.find_first_of("eE");
        // Too small and too large share one error code, so the exponent's sign decides: 1e-400
        // gives 0 and 1e400 infinity.
        bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        value = 0;
    }
    return negative ? -value : value;
}

double scaledDecimal(int64_t units, int decimals) {
    if (decimals <= 0) return static_cast<double>(units);
    // The longest int64 takes 20 characters, e- two and the largest int ten, which just fills 32.
    // Units 1545 with 2 decimals become 1545e-2 and read back as 15.45.
    char text[32];
    auto [end, ec] = std::to_chars(text, text + 24, units);
    *end++ = 'e';
    *end++ = '-';
    end = std::to_chars(end, text + sizeof text, decimals).ptr;
    double value = 0;
    std::from_chars(text, end, value);
    return value;
}

}  // namespace dorn::readers::dm
