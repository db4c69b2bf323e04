#pragma once
// Code page 932 (Shift_JIS with the Windows extensions) at the file edges.
// Inside the program text is UTF-8; files and fixed-width fields keep CP932 bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dorn::text {

struct ConvertError {
    std::size_t offset = 0;   // byte offset of the first byte that could not be converted
    std::string message;
};

// Strict conversions: any byte sequence that has no mapping fails, nothing is dropped.
std::optional<std::string> cp932ToUtf8(std::string_view cp932, ConvertError* error = nullptr);
std::optional<std::string> utf8ToCp932(std::string_view utf8, ConvertError* error = nullptr);

// For display of damaged data only: unmappable bytes become U+FFFD, one per bad byte.
std::string cp932ToUtf8Lossy(std::string_view cp932);

// True for the first byte of a double-byte CP932 character.
constexpr bool isCp932LeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Number of bytes the UTF-8 text takes in CP932; nullopt when it has no CP932 form.
std::optional<std::size_t> cp932ByteLength(std::string_view utf8);

// The longest prefix of raw CP932 bytes of at most maxBytes that does not split a
// double-byte character.
std::string_view cutCp932(std::string_view cp932, std::size_t maxBytes);

// UTF-8 text cut so that its CP932 form takes at most maxBytes; characters with no
// CP932 form count as two bytes.
std::string cutUtf8ToCp932Bytes(std::string_view utf8, std::size_t maxBytes);

}  // namespace dorn::text
