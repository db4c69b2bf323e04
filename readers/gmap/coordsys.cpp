/*
 * Takes apart the words after a CoordSys keyword, either for the projection number alone or for
 * the whole clause. Both entry points consume "Earth" and "Projection" first and give nullopt if
 * either is missing. Parsing moves views over the caller's text, and only the unit is copied into
 * the result.
 */
#include "readers/gmap/coordsys.h"

#include <charconv>

#include "common/text/filename.h"
#include "readers/gmap/number_text.h"

namespace dorn::readers::gmap {

namespace {

// Advances text past the word it returns, so successive calls walk the clause. Only blanks and
// tabs separate, so "8, 104" yields "8," with its comma.
std::string_view nextWord(std::string_view& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    const std::string_view word = text.substr(i, j - i);
    text.remove_prefix(j);
    return word;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The number a field starts with; a clause such as "Bounds (...)" may follow the last one.
std::optional<double> fieldNumber(std::string_view field) {
    field = trimmed(field);
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(field.data(), field.data() + field.size(), v);
    if (r.ec != std::errc()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<int32_t> coordSysProjection(std::string_view rest) {
    if (!text::equalsNoCase(nextWord(rest), "Earth")) return std::nullopt;
    if (!text::equalsNoCase(nextWord(rest), "Projection")) return std::nullopt;
    return leadingInteger(nextWord(rest));
}

std::optional<EarthProjection> coordSysEarthProjection(std::string_view rest) {
    if (!text::equalsNoCase(nextWord(rest), "Earth")) return std::nullopt;
    if (!text::equalsNoCase(nextWord(rest), "Projection")) return std::nullopt;
    std::vector<std::string_view> fields;
    // The last field has no comma after it; an empty rest still gives one empty field, refused by
    // the size check below.
    while (true) {
        const std::size_t comma = rest.find(',');
        fields.push_back(trimmed(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (fields.size() < 2) return std::nullopt;
    const auto type = fieldNumber(fields[0]);
    const auto datum = fieldNumber(fields[1]);
    if (!type || !datum) return std::nullopt;
    EarthProjection p;
    p.type = static_cast<int32_t>(*type);
    p.datum = static_cast<int32_t>(*datum);
    std::size_t next = 2;
    // In "3, 999, 0, 1, 2, 3, "m", 10" next becomes 6, the index of the unit.
    if (p.datum == 999) next += 4;        // ellipsoid and three shifts
    else if (p.datum == 9999) next += 8;  // ellipsoid, seven parameters and the prime meridian
    // A clause ending within its datum fields also returns here, with type and datum set.
    if (p.type == 1 || next >= fields.size()) return p;
    std::string_view unit = fields[next++];
    // The size check keeps a lone quote from counting as both ends.
    if (unit.size() >= 2 && unit.front() == '"' && unit.back() == '"') unit = unit.substr(1, unit.size() - 2);
    p.unit = std::string(unit);
    for (; next < fields.size(); ++next) {
        const auto v = fieldNumber(fields[next]);
        // Stopping here, not skipping, keeps each parameter at its position in the list.
        if (!v) break;
        p.parameters.push_back(*v);
    }
    return p;
}

}  // namespace dorn::readers::gmap
