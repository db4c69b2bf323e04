#pragma once
// The coordinate system and datum a data file states about itself: a MIF's CoordSys
// clause, a shapefile's .prj, a G-XML's spatial reference. The load options question and
// the import dialog start from them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dorn::modImport {

struct StatedSystem {
    // The import's coordinate code: 0 latitude/longitude, 1..19 plane rectangular zone,
    // 20..25 UTM zones 51..56.
    std::optional<std::int16_t> coordCode;
    // 0 the Tokyo datum, 1 the world datum (JGD2000, JGD2011, WGS 84).
    std::optional<std::int16_t> datum;
    // The import takes what is stated from the file whatever the user chooses (G-XML):
    // there is nothing to ask of it.
    bool fixed = false;
};

// Nothing stated for kinds other than "MIF", "SHP" and "GXML", for a file without a
// statement, or for a system that is none of those the import knows. A G-XML file without
// a spatial reference is read on the Tokyo datum: that datum is what it states.
StatedSystem StatedSystemOfFile(const std::string& path, const std::string& kind);

// The words after "CoordSys".
StatedSystem StatedSystemOfCoordSys(std::string_view afterKeyword);
// A WKT text as .prj files hold it.
StatedSystem StatedSystemOfWkt(std::string_view wkt);

}  // namespace dorn::modImport
