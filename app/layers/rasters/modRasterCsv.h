#pragma once
// The two CSV files that register rasters: the management CSV of a digital map CD
// (KANRI*.CSV, four header layouts) and the raster list that a user writes. Both are CP932
// text split at every "," without quotes or trimming. These functions read lines into
// images; storing them is modRaster's.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dorn::modRasterCsv {

// Field positions of one management CSV layout (degrees, minutes and seconds start there).
struct MapCsvLayout {
    int number = 0;  // 1..4
    int lat1, lon1, lat2, lon2;
    int px1, py1, px2, py2;
};

// The layout of a header line, by its field count and field 1: 65 fields with
// "本図・分図ﾌﾗｸﾞ", 73 or 60 with "図名(漢字)", 133 with anything.
std::optional<MapCsvLayout> MapCsvLayoutOf(const std::string& headerLine);

// One image of a registration file. Map corners are latitude/longitude in degrees for a
// management CSV and for a list in a latitude/longitude project, else map coordinates.
struct CsvImage {
    std::string path;
    double a1 = 0, b1 = 0, a2 = 0, b2 = 0;  // lat1, lon1, lat2, lon2 or X1, Y1, X2, Y2
    std::optional<std::array<double, 4>> pixels;
};

// Fields of a line split at every ",".
std::vector<std::string> SplitFields(const std::string& line);

// A data line of the management CSV: the image is <csv folder><first four characters of
// the sheet code>/<sheet code>.TIF (looked up without regard to case). Raises vb::Error for
// a line too short for the layout or a field that is not a number.
CsvImage ReadMapCsvLine(const std::string& line, const MapCsvLayout& layout, const std::string& csvDir);

// A line of a raster list: image relative to the list's folder, four corners, pixel
// points from fields 7..10 when the line has more than seven fields. Raises vb::Error for
// fewer than five fields, pixel fields past the end or a field that is not a number.
CsvImage ReadListLine(const std::string& line, const std::string& listDir);

// The lines of a CP932 text file decoded to UTF-8, CR LF or LF ended; a last line without
// its end is kept. Raises vb::Error (53) when the file cannot be read.
std::vector<std::string> ReadCsvLines(const std::string& path);

}  // namespace dorn::modRasterCsv
