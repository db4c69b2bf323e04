/*
 * Builds the geo-reference text for a saved bitmap, derives the file name beside it and writes it
 * out.
 */
#include "app/mainwindow/modViewCopy.h"

#include <fstream>

#include "common/text/cp932.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn::modViewCopy {

std::string GeoReferenceLine(const std::string& fileTitle, const GeoReference& g) {
    std::string s = "0,";
    s += fileTitle;
    for (double v : {g.left, g.bottom, g.right, g.top}) s += "," + vb::CStr(v);
    s += ",0," + vb::CStrSingle(g.height) + "," + vb::CStrSingle(g.width) + ",0,1,1,500000";
    return s;
}

std::filesystem::path GeoReferencePath(const std::filesystem::path& bitmap) {
    std::string name = bitmap.filename().string();
    // The length test keeps a file named just ".bmp" from losing its whole name; "map.BMP" gives
    // "map_geo.csv".
    if (name.size() > 4 && vb::LCase(name.substr(name.size() - 4)) == ".bmp") name.resize(name.size() - 4);
    return bitmap.parent_path() / (name + "_geo.csv");
}

bool WriteGeoReference(const std::filesystem::path& csv, const std::string& fileTitle, const GeoReference& g) {
    // Converted before the file is opened, so a title the code page cannot hold leaves an existing
    // file untouched.
    const auto bytes = text::utf8ToCp932(GeoReferenceLine(fileTitle, g) + "\r\n");
    if (!bytes) return false;
    std::ofstream out(csv, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    // Closing flushes the buffer, so a late write error still shows in the result.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace dorn::modViewCopy
