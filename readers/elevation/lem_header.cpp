/*
 * Reads the four edges of a mesh from its text header and derives the origin and steps from them.
 * ReadMeshHeader finds and loads the file and passes its bytes to parseMeshHeader, which picks
 * four fixed lines and converts the second comma-separated field of each with parseDmsField. A
 * missing file, line or digit gives nullopt, so no partial header is returned.
 */
#include "readers/elevation/lem_header.h"

#include <fstream>
#include <sstream>
#include <string>

#include "common/text/filename.h"
#include "readers/common/data_file.h"
#include "readers/elevation/mesh_format.h"

namespace dorn::elevation {

namespace {

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The second comma-separated field, without blanks or quotes around it.
std::string_view secondField(std::string_view line) {
    const std::size_t a = line.find(',');
    if (a == std::string_view::npos) return {};
    std::string_view f = line.substr(a + 1);
    f = f.substr(0, f.find(','));
    while (!f.empty() && (f.front() == ' ' || f.front() == '"' || f.front() == '\t')) f.remove_prefix(1);
    while (!f.empty() && (f.back() == ' ' || f.back() == '"' || f.back() == '\r' || f.back() == '\t'))
        f.remove_suffix(1);
    return f;
}

}  // namespace

std::optional<double> parseDmsField(std::string_view f, int degreeDigits) {
    const std::size_t d = static_cast<std::size_t>(degreeDigits);
    if (f.size() < d + 2 + 6) return std::nullopt;
    const std::string_view deg = f.substr(0, d), min = f.substr(d, 2), sec = f.substr(d + 2, 6);
    if (!allDigits(deg) || !allDigits(min) || !allDigits(sec.substr(0, 2))) return std::nullopt;
    const double seconds = parseDecimal(sec);
    // With two degree digits, 352030.000 splits into 35, 20 and 30.000 and gives about 35.341667.
    // The factors are 1/60 and 1/3600; dividing instead could change the last bit.
    return static_cast<double>(fieldInteger(deg)) +
           static_cast<double>(fieldInteger(min)) * 0.016666666666666666 +
           seconds * 0.0002777777777777778;
}

std::optional<LemHeader> ReadMeshHeader(const std::filesystem::path& path) {
    const auto found = text::resolveNoCase(path);
    if (!found) return std::nullopt;
    auto bytes = readers::loadDataFile(*found, nullptr);
    if (!bytes) return std::nullopt;
    readers::DataBytesStream in(*bytes);
    return parseMeshHeader(in);
}

std::optional<LemHeader> parseMeshHeader(std::istream& in) {
    std::string lines[15];
    std::string line;
    // Index 0 stays unused so that indexes match line numbers. A shorter file leaves empty lines,
    // which parseDmsField rejects.
    for (int i = 1; i <= 14 && std::getline(in, line); ++i) lines[i] = line.substr(0, 254);
    const auto south = parseDmsField(secondField(lines[7]), 2);
    const auto east = parseDmsField(secondField(lines[12]), 3);
    const auto north = parseDmsField(secondField(lines[13]), 2);
    const auto west = parseDmsField(secondField(lines[14]), 3);
    if (!south || !east || !north || !west) return std::nullopt;
    LemHeader h;
    h.originLat = *north;
    h.originLon = *west;
    // The factors are 1/400 and 1/300: a width of 1 degree gives a stepLon of 0.0025.
    h.stepLon = (*east - *west) * 0.0025;
    h.stepLat = (*north - *south) * 0.0033333333333333335;
    return h;
}

}  // namespace dorn::elevation
