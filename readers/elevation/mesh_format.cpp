/*
 * Holds the row layout of each mesh format and turns fixed-width text into numbers. A reader picks
 * a kind from the file name, fetches its layout, then counts and cuts a row's value fields by it.
 * Nothing is kept between calls, and text without digits reads as 0 instead of failing.
 */
#include "readers/elevation/mesh_format.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace dorn::elevation {

namespace {

// Entries stand in the order of the MeshKind values, since meshFormat indexes with kind - 1. For
// Sem, 9 + 320 * 5 = 1609 characters and the terminator give the limit 1610.
constexpr MeshFormat kFormats[4] = {
    {MeshKind::Tem, 1011, 80, 80, 9, true},
    {MeshKind::Sem, 1610, 320, 320, 9, true},
    {MeshKind::Mem, 1010, 200, 200, 9, false},
    {MeshKind::Lem, 2011, 300, 400, 10, false},
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

const MeshFormat& meshFormat(MeshKind kind) { return kFormats[static_cast<int>(kind) - 1]; }

std::optional<MeshKind> meshKindOfName(std::string_view fileName) {
    std::string lower(fileName);
    // ASCII only: UTF-8 multibyte sequences never contain ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    static constexpr std::pair<const char*, MeshKind> kinds[] = {
        {".tem", MeshKind::Tem}, {".sem", MeshKind::Sem}, {".mem", MeshKind::Mem}, {".lem", MeshKind::Lem}};
    for (const auto& [ext, kind] : kinds)
        if (lower.find(ext) != std::string::npos) return kind;
    return std::nullopt;
}

long fieldInteger(std::string_view f) {
    std::size_t i = 0;
    while (i < f.size() && isBlank(f[i])) ++i;
    bool negative = false;
    if (i < f.size() && (f[i] == '-' || f[i] == '+')) negative = f[i++] == '-';
    long v = 0;
    for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) v = v * 10 + (f[i] - '0');
    return negative ? -v : v;
}

namespace {

// The leading decimal number of a field (sign, digits, fraction) as text, blanks skipped.
std::string_view leadingDecimal(std::string_view f) {
    std::size_t i = 0;
    while (i < f.size() && isBlank(f[i])) ++i;
    const std::size_t start = i;
    if (i < f.size() && (f[i] == '-' || f[i] == '+')) ++i;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
    if (i < f.size() && f[i] == '.')
        for (++i; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) {
        }
    return f.substr(start, i - start);
}

// The nearest double to the decimal text times 10^exponent: the text read as it stands,
// never summed digit by digit nor multiplied afterwards.
double readDecimal(std::string_view number, int exponent) {
    // std::from_chars takes a leading minus but rejects a plus.
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    if (number.find_first_of("0123456789") == std::string_view::npos) return 0;
    std::string text(number);
    // With exponent -1, "123" becomes "123e-1" and is rounded once, to 12.3.
    if (exponent != 0) {
        text += 'e';
        text += std::to_string(exponent);
    }
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

}  // namespace

std::optional<double> parseMeshValue(std::string_view f) {
    // Compared before any parsing, because the mark would otherwise read as the height -999.9.
    if (f == "-9999") return std::nullopt;
    return readDecimal(leadingDecimal(f), -1);
}

double parseDecimal(std::string_view f) { return readDecimal(leadingDecimal(f), 0); }

std::size_t valueCount(const MeshFormat& f, std::string_view row) {
    // Keeps the unsigned subtraction below from wrapping on a short row.
    if (row.size() <= f.firstValue) return 0;
    // Rounds up so that a cut last field still counts: with firstValue 9, a row of 21 characters
    // gives (21 - 9 + 4) / 5 = 3 fields, the last two characters wide.
    const std::size_t n = (row.size() - f.firstValue + kValueWidth - 1) / kValueWidth;
    return std::min(n, static_cast<std::size_t>(f.width));
}

}  // namespace dorn::elevation
