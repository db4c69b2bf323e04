/*
 * Cuts the bytes of a text-set file into lines, lines into fields, and fields into numbers. Lines
 * and fields are views into the caller's buffer, which must outlive them. The number readers
 * report no errors: a field that does not start with a number gives 0. The CP932 helpers walk from
 * the start of the text, because a trail byte can have the same value as "\" and cannot be told
 * apart on its own.
 */
#include "readers/textset/textset_fields.h"

#include <charconv>
#include <limits>

#include "common/text/cp932.h"

namespace dorn::readers::textset {

bool LineReader::next(std::string_view& line) {
    // Nothing left means the end, so "a\n" is one line, while "a\n\nb" is three with an empty one
    // between.
    if (rest_.empty()) return false;
    const std::size_t end = rest_.find('\n');
    if (end == std::string_view::npos) {
        line = rest_;
        rest_ = {};
    } else {
        line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

std::vector<std::string_view> splitLines(std::string_view content) {
    std::vector<std::string_view> lines;
    LineReader reader(content);
    for (std::string_view line; reader.next(line);) lines.push_back(line);
    return lines;
}

Fields::Fields(std::string_view line) {
    std::size_t start = 0;
    // Runs at least once: an empty line has one empty field and is blank, and "a,,b" has three
    // fields.
    for (;;) {
        const std::size_t comma = line.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
        const std::string_view field = line.substr(start, end - start);
        if (!field.empty()) blank_ = false;
        if (count_ < kInline)
            inline_[count_] = field;
        else
            more_.push_back(field);
        ++count_;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

std::string_view Fields::operator[](std::size_t n) const {
    if (!has(n)) return {};
    // With 16 fields inline, field 17 is more_[0]. The test above also stops n = 0 before the
    // subtraction.
    return n <= kInline ? inline_[n - 1] : more_[n - 1 - kInline];
}

namespace {

std::string_view skipSpace(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t leadingInt(std::string_view field) {
    std::string_view s = skipSpace(field);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int64_t value = 0;
    for (char c : s) {
        if (!isDigit(c)) break;
        value = value * 10 + (c - '0');
        // Stops before the 64-bit value can overflow. The limit is one above the largest int32_t
        // so that "-2147483648" is still read exactly.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) break;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

double leadingDouble(std::string_view field) {
    std::string_view s = skipSpace(field);
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts no "+".
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Decimal text only: no "inf", "nan" or a second sign.
    if (s.empty() || !(isDigit(s[0]) || (s[0] == '.' && s.size() > 1 && isDigit(s[1])))) return 0;
    double value = 0;
    // Reading stops at the first character that does not fit, so "12.5m" gives 12.5.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow is not a coordinate; underflow is as good as 0.
        return 0;
    }
    if (r.ec != std::errc{}) return 0;
    return negative ? -value : value;
}

std::vector<std::size_t> cp932CharStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        // A lead byte at the very end counts as one character, which keeps the index within the
        // text.
        i += (text::isCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    }
    return starts;
}

std::size_t lastComponentStart(std::string_view cp932Path) {
    std::size_t after = 0;
    for (std::size_t i = 0; i < cp932Path.size();) {
        const char c = cp932Path[i];
        if (c == '\\' || c == '/') {
            after = i + 1;
            ++i;
        } else {
            // Steps over both bytes at once: "表" is 0x95 0x5C, and its second byte must not be
            // taken for a separator.
            i += (text::isCp932LeadByte(static_cast<unsigned char>(c)) && i + 1 < cp932Path.size()) ? 2 : 1;
        }
    }
    return after;
}

}  // namespace dorn::readers::textset
