#pragma once
// The comma-separated companion header of a ".lem" mesh: where its 400 x 300 cells lie.

#include <filesystem>
#include <istream>
#include <optional>
#include <string_view>

namespace dorn::elevation {

// Line 13 gives the north edge latitude and line 7 the south edge, line 14 the west edge
// longitude and line 12 the east edge, each as the second field, in degrees, minutes and
// seconds run together (DDMMSS.sss, DDDMMSS.sss).
struct LemHeader {
    double originLat = 0;  // north edge
    double originLon = 0;  // west edge
    double stepLat = 0;    // one of 300 rows
    double stepLon = 0;    // one of 400 columns
};

std::optional<LemHeader> ReadMeshHeader(const std::filesystem::path& path);
std::optional<LemHeader> parseMeshHeader(std::istream& in);

// "DDMMSS.sss" (latitude, 2 degree digits) or "DDDMMSS.sss" (longitude, 3) in degrees;
// nullopt when the field is shorter than that layout or not numeric.
std::optional<double> parseDmsField(std::string_view field, int degreeDigits);

}  // namespace dorn::elevation
