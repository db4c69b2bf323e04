#pragma once
// The view copied out: the geo-reference file written beside a saved view bitmap, one line
// that tells another program where the picture lies in map coordinates.

#include <filesystem>
#include <string>

namespace dorn::modViewCopy {

// The picture's edges in map coordinates and its size in pixels.
struct GeoReference {
    double left = 0, bottom = 0, right = 0, top = 0;
    float height = 0, width = 0;
};

// "0,<title>,left,bottom,right,top,0,height,width,0,1,1,500000": doubles in their shortest
// form of up to 15 significant digits, the sizes as singles (7), a point as decimal mark.
std::string GeoReferenceLine(const std::string& fileTitle, const GeoReference& g);

// The companion of a bitmap: "<name>_geo.csv" in the bitmap's folder, name being the file
// name without ".bmp" (any case); a name without that extension keeps all of it.
std::filesystem::path GeoReferencePath(const std::filesystem::path& bitmap);

// Writes the line with CR LF in the system code page, replacing a file of that name. False
// when the file cannot be written or the title has no form in the code page.
bool WriteGeoReference(const std::filesystem::path& csv, const std::string& fileTitle, const GeoReference& g);

}  // namespace dorn::modViewCopy
