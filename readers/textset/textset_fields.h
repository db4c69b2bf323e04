#pragma once
// Line and field reading shared by every file of a text set. Text stays CP932 bytes.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dorn::readers::textset {

// Splits a whole file into lines at "\n", dropping a trailing "\r"; a final line feed
// starts no further line.
std::vector<std::string_view> splitLines(std::string_view content);

// The same lines one at a time, for files too large to index first.
class LineReader {
public:
    explicit LineReader(std::string_view content) : rest_(content) {}
    bool next(std::string_view& line);

private:
    std::string_view rest_;
};

// The comma-separated fields of a line, by position: an empty field stays in its place
// as an empty view, so a blank value never moves the fields after it.
class Fields {
public:
    explicit Fields(std::string_view line);
    // 1-based, as the layouts count them; a field the line lacks is empty.
    std::string_view operator[](std::size_t n) const;
    bool has(std::size_t n) const { return n >= 1 && n <= count_; }
    std::size_t size() const { return count_; }
    // True when no field holds anything ("", ",,,").
    bool blank() const { return blank_; }

private:
    // Lines of the set have a dozen fields; more go to the heap.
    static constexpr std::size_t kInline = 16;
    std::array<std::string_view, kInline> inline_;
    std::vector<std::string_view> more_;
    std::size_t count_ = 0;
    bool blank_ = true;
};

// Leading integer of a field (spaces, sign, digits); 0 without digits, saturated at the
// 32-bit range.
int32_t leadingInt(std::string_view field);
// Leading decimal number of a field; 0 when it does not start with one.
double leadingDouble(std::string_view field);

// True when a field starts with an ASCII digit, as a number of a body line does.
inline bool startsWithDigit(std::string_view field) {
    return !field.empty() && field[0] >= '0' && field[0] <= '9';
}

// Byte offsets at which the CP932 characters of text start.
std::vector<std::size_t> cp932CharStarts(std::string_view text);
// The offset of the byte after the last path separator ("\" or "/") that is not the
// trail byte of a double-byte character; 0 when there is none.
std::size_t lastComponentStart(std::string_view cp932Path);

}  // namespace dorn::readers::textset
