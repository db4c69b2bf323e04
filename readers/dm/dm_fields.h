#pragma once
// Fixed-column fields of DM records. Columns count raw CP932 bytes from 0; a read holds
// no line end, so a field that reaches past the read is one that would have held it.

#include <cstdint>
#include <string_view>

namespace dorn::readers::dm {

// The bytes of columns [start, start + width) that lie inside the line.
std::string_view field(std::string_view line, std::size_t start, std::size_t width);

// Digits, spaces, and minus signs that stand first or follow a space; the whole field
// must lie inside the line. A blank field is numeric.
bool isNumericField(std::string_view line, std::size_t start, std::size_t width);

// Leading-prefix reading: blanks skipped, an optional sign and digits (and for reals a
// decimal point and an exponent); stops at the first character that cannot continue the
// number; no number reads as 0.
int32_t leadingInt(std::string_view text);
double leadingReal(std::string_view text);

// units x 10^-decimals as the nearest double, as the decimal text would read: never a
// quotient and a sum, which lose the last bit of many coordinates.
double scaledDecimal(int64_t units, int decimals);

// The integer value of a field when it is numeric, else fallback.
inline int32_t numericInt(std::string_view line, std::size_t start, std::size_t width,
                          int32_t fallback = 0) {
    return isNumericField(line, start, width) ? leadingInt(field(line, start, width)) : fallback;
}

}  // namespace dorn::readers::dm
