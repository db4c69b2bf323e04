#pragma once
// Numbers written as text in the exchange formats.

#include <cstdint>
#include <string_view>

namespace dorn::readers::gmap {

// The number at the start of the text: leading blanks skipped, an optional sign, digits,
// a decimal point and an exponent; reading stops at the first character that cannot
// continue the number. No number reads as 0.
double leadingNumber(std::string_view text);

// The integer part of leadingNumber, truncated toward zero and held within 32 bits.
int32_t leadingInteger(std::string_view text);

// True when the whole token is one number (no blanks, nothing after it).
bool parseNumber(std::string_view token, double& value);

// A double cut toward zero into 32 bits; NaN gives 0.
int32_t truncateToInt32(double value);

}  // namespace dorn::readers::gmap
