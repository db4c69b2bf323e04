/*
 * Fills the store's line-type table from comma-separated text. The bytes are cut into lines, a
 * line's leading keyword gives its kind, and the kind decides how many fields there must be and
 * which member each one fills. Number fields are read leniently, so a malformed number becomes its
 * leading digits or 0, while a wrong field count drops the whole line. The table is emptied before
 * reading starts, so records of an earlier file do not mix with the new ones.
 */
#include "mapcontrol/files/line_type_file.h"

#include "common/text/cp932.h"
#include "mapcontrol/files/file_io.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace dorn::mapcontrol::files {

namespace {

// Spelled out because isspace depends on the C locale and is undefined for negative char values,
// such as a CP932 lead byte where char is signed.
bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// As a C library integer conversion reads a field: white space, sign, digits; the rest is
// ignored and a field without digits is 0. Saturates at the 32-bit bounds.
std::int32_t cInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isCSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::int64_t v = 0;
    // Once v is past the 32-bit range further digits are consumed but not added, so v stays far
    // inside 64 bits. "99999999999" stops at 9999999999 and is clamped to 2147483647 below.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (v <= std::numeric_limits<std::int32_t>::max()) v = v * 10 + (s[i] - '0');
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// The same for a decimal floating-point field, whatever the user's locale.
double cDouble(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isCSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // from_chars takes a minus sign of its own, so without this test "+-5" would be read as -5
    // instead of 0.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) return 0.0;
    double v = 0.0;
    const auto r = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc()) return 0.0;
    return negative ? -v : v;
}

// An empty field takes no place: "A,,5" gives two fields. Searching by bytes is sound in CP932,
// whose trail bytes start at 0x40, above the comma. The views point into line.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> f;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t end = line.find(',', pos);
        if (end == std::string_view::npos) end = line.size();
        if (end > pos) f.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return f;
}

// The caller must have checked that f holds from + n fields.
std::vector<std::int32_t> ints(const std::vector<std::string_view>& f, std::size_t from, std::size_t n) {
    std::vector<std::int32_t> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(cInt(f[from + i]));
    return out;
}

struct Keyword {
    std::string_view text;
    LineTypeKind kind;
};
constexpr Keyword kKeywords[] = {{"SYS", kLineSys},     {"USERA", kLineUserA}, {"USERB", kLineUserB},
                                 {"USERC", kLineUserC}, {"USERD", kLineUserD}, {"USERE", kLineUserE},
                                 {"USERF", kLineUserF}, {"USERG", kLineUserG}, {"USERH", kLineUserH}};

}  // namespace

std::optional<LineTypeRecord> ParseLineTypeLine(std::string_view line) {
    if (line.size() > kMaxLineTypeLineBytes) return std::nullopt;
    const Keyword* key = nullptr;
    // Compared with the line's first bytes, case included, so "usera" or a leading blank or comma
    // makes the line no record, and f[0] below is the keyword field.
    for (const Keyword& k : kKeywords)
        if (line.substr(0, k.text.size()) == k.text) {
            key = &k;
            break;
        }
    if (!key) return std::nullopt;
    const std::vector<std::string_view> f = splitFields(line);
    const std::int64_t nf = static_cast<std::int64_t>(f.size());
    if (nf < 3) return std::nullopt;
    LineTypeRecord r;
    r.number = cInt(f[1]);
    r.name = text::cp932ToUtf8Lossy(text::cutCp932(f[2], kMaxLineTypeNameBytes));
    // The list length n, where the kind has one; the fields must then number exactly as
    // the kind says, so a negative n or one that disagrees with the fields rejects the line.
    const std::int64_t n = nf >= 4 ? cInt(f[3]) : -1;
    // A negative n becomes 0, so the cast cannot give a huge count; the kinds that use un reject a
    // negative n first.
    const auto un = static_cast<std::size_t>(n < 0 ? 0 : n);
    switch (key->kind) {
    case kLineSys:
        if (nf != 3) return std::nullopt;
        break;
    case kLineUserA:
        // Checked before ints runs, which keeps its reads inside f and its reserve within what the
        // line really holds. With n = 3 the line must have 7 fields.
        if (n < 0 || nf != n + 4) return std::nullopt;
        r.count = static_cast<std::int32_t>(n);
        r.lengths = ints(f, 4, un);
        break;
    case kLineUserE:
        // f[3] is the shape here and not a list length, so n plays no part.
        if (nf != 6) return std::nullopt;
        r.shapes = {cInt(f[3])};
        r.lengths = {cInt(f[4])};
        r.place = cInt(f[5]);
        r.count = 1;
        break;
    case kLineUserB:
        if (nf != 8) return std::nullopt;
        r.lengths = {cInt(f[3])};
        r.count = 1;
        r.tickLength = cInt(f[4]);
        r.tickAngle = cDouble(f[5]);
        r.side = cInt(f[6]);
        r.baseLine = cInt(f[7]);
        break;
    case kLineUserC:
    case kLineUserD: {
        // Four fields stand before the list and three after it, with place as a fourth for USERD:
        // n = 2 needs 9 fields for USERC and 10 for USERD.
        const std::int64_t total = n + (key->kind == kLineUserC ? 7 : 8);
        if (n < 0 || nf != total) return std::nullopt;
        r.count = static_cast<std::int32_t>(n);
        r.lengths = ints(f, 4, un);
        r.tickLength = cInt(f[4 + un]);
        r.tickAngle = cDouble(f[5 + un]);
        r.side = cInt(f[6 + un]);
        if (key->kind == kLineUserD) r.place = cInt(f[7 + un]);
        break;
    }
    case kLineUserF:
    case kLineUserH: {
        // In 64 bits 2 * n cannot overflow. All shapes come before all lengths: with n = 2 the
        // shapes are f[4] and f[5], the lengths f[6] and f[7], and USERH has its side in f[8].
        const std::int64_t total = 2 * n + (key->kind == kLineUserF ? 4 : 5);
        if (n < 0 || nf != total) return std::nullopt;
        r.count = static_cast<std::int32_t>(n);
        r.shapes = ints(f, 4, un);
        r.lengths = ints(f, 4 + un, un);
        if (key->kind == kLineUserH) r.side = cInt(f[4 + 2 * un]);
        break;
    }
    case kLineUserG:
        // One shape and one interval; count stays 0 for this kind.
        if (nf != 6) return std::nullopt;
        r.shapes = {cInt(f[3])};
        r.lengths = {cInt(f[4])};
        r.side = cInt(f[5]);
        break;
    }
    r.kind = key->kind;
    return r;
}

int ParseLineTypeData(CMapDataStore& store, std::string_view bytes) {
    store.FreeLineTypes();
    std::size_t pos = 0;
    try {
        while (pos < bytes.size()) {
            std::size_t end = bytes.find('\n', pos);
            if (end == std::string_view::npos) end = bytes.size();
            std::string_view line = bytes.substr(pos, end - pos);
            pos = end + 1;
            // The CR has to go first, so that a blank line ending in CR LF counts as empty below.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.empty() || line.front() == '\'') continue;
            // Numbers are not compared, so two records with the same number both stay, in file
            // order.
            if (auto r = ParseLineTypeLine(line)) store.lineTypes.push_back(std::move(*r));
        }
    } catch (const std::bad_alloc&) {
        return 0;  // the records read so far stay
    }
    return static_cast<int>(store.lineTypes.size());
}

int ReadLineTypeFile(CMapDataStore& store, const std::filesystem::path& path) {
    // Emptied here too, since a failed read returns before ParseLineTypeData would do it.
    store.FreeLineTypes();
    std::string bytes;
    if (detail::readFile(detail::existingSpelling(path), bytes) != detail::ReadStatus::Ok) return 0;
    return ParseLineTypeData(store, bytes);
}

}  // namespace dorn::mapcontrol::files
