#pragma once
// Text into the reader model, which holds CP932.

#include <optional>
#include <string>
#include <string_view>

namespace dorn::readers::gmap {

// UTF-8 to CP932; characters without a CP932 form become "?".
std::string toModelText(std::string_view utf8);

// True when the bytes are well-formed UTF-8 and hold at least one non-ASCII character:
// text that a CP932 reading would garble.
bool isNonAsciiUtf8(std::string_view bytes);

// The iconv name of the code page a MIF "Charset" names, for the single- and double-byte
// sets other than Japanese; null for "WindowsJapanese", "UTF-8", "Neutral" and names not
// known, which are read as they are.
const char* mifCharsetCodePage(std::string_view charset);
// Bytes of the code page (an iconv name) to UTF-8, bytes the code page does not hold as
// "?"; nothing when no converter reads the code page.
std::optional<std::string> codePageToUtf8(std::string_view bytes, std::string_view codePage);
// Bytes of the code page to CP932; characters without a CP932 form, and bytes the code
// page does not hold, become "?".
std::string codePageToModelText(std::string_view bytes, const char* codePage);

}  // namespace dorn::readers::gmap
