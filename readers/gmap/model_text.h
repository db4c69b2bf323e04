#pragma once
// Text into the reader model, which holds CP932.

#include <string>
#include <string_view>

namespace dorn::readers::gmap {

// UTF-8 to CP932; characters without a CP932 form become "?".
std::string toModelText(std::string_view utf8);

// True when the bytes are well-formed UTF-8 and hold at least one non-ASCII character:
// text that a CP932 reading would garble.
bool isNonAsciiUtf8(std::string_view bytes);

}  // namespace dorn::readers::gmap
