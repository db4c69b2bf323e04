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
// utf8ToCp932 also gives back the bytes that cp932ToUtf8Kept keeps as plane-16 code points.
std::optional<std::string> cp932ToUtf8(std::string_view cp932, ConvertError* error = nullptr);
std::optional<std::string> utf8ToCp932(std::string_view utf8, ConvertError* error = nullptr);

// CP932 text read from a file in a form that gives its bytes back through utf8ToCp932.
// Characters whose bytes are their canonical CP932 form become plain UTF-8. What would not
// come back the same (the NEC and IBM duplicate codes, whose characters encode to the other
// duplicate, and bytes that decode to nothing) is kept as a code point of plane 16:
// U+100000 + lead * 256 + trail for a pair, U+10FF00 + byte for a single byte. Two texts
// compare equal exactly when their bytes do.
std::string cp932ToUtf8Kept(std::string_view cp932);
// For drawing and for callers: the kept code points become the characters their bytes mean,
// U+FFFD where they mean none. Plain UTF-8 comes back unchanged.
std::string keptToDisplay(std::string_view kept);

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
