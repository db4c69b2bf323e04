/*
 * Writes the geometry and attribute files side by side in one pass over the records, so that shape
 * i and table row i always describe the same record.
 */
#pragma once
// Shapefiles for the tests, written through shapelib.

#include <shapefil.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/text/cp932.h"

namespace dorn::testing {

struct ShapePart {
    std::vector<double> xy;  // x0 y0 x1 y1 ...
};
struct ShapeRecord {
    std::vector<ShapePart> parts;  // none: a null shape
    std::vector<std::string> values;
};

// A shapefile of one type with text fields, in CP932.
inline std::filesystem::path writeShapefile(const std::filesystem::path& p, int type,
                                            const std::vector<std::string>& fields,
                                            const std::vector<ShapeRecord>& records) {
    std::filesystem::create_directories(p.parent_path());
    SHPHandle h = SHPCreate(p.c_str(), type);
    DBFHandle d = DBFCreateEx(p.c_str(), "CP932");
    // The width counts CP932 bytes, so 40 holds twenty double-byte characters; the order of adding
    // fixes the index used for values below.
    for (const auto& f : fields) DBFAddField(d, text::utf8ToCp932(f).value().c_str(), FTString, 40, 0);
    int i = 0;
    for (const ShapeRecord& r : records) {
        std::vector<double> x, y;
        std::vector<int> starts;
        for (const ShapePart& part : r.parts) {
            // Counted in points, not doubles: parts of 3 and 4 points start at 0 and 3.
            starts.push_back(static_cast<int>(x.size()));
            // An odd trailing number is dropped, and an empty part adds no points.
            for (std::size_t k = 0; k + 1 < part.xy.size(); k += 2) {
                x.push_back(part.xy[k]);
                y.push_back(part.xy[k + 1]);
            }
        }
        SHPObject* o = r.parts.empty()
                           ? SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr)
                           : SHPCreateObject(type, -1, static_cast<int>(starts.size()), starts.data(), nullptr,
                                             static_cast<int>(x.size()), x.data(), y.data(), nullptr, nullptr);
        // -1 appends, which keeps the shape index equal to i.
        SHPWriteObject(h, -1, o);
        SHPDestroyObject(o);
        // Missing values become empty text; values beyond the fields are ignored.
        for (std::size_t f = 0; f < fields.size(); ++f)
            DBFWriteStringAttribute(d, i, static_cast<int>(f),
                                    text::utf8ToCp932(f < r.values.size() ? r.values[f] : "").value().c_str());
        ++i;
    }
    // Closing flushes the headers with their final counts, so readers must wait for it.
    SHPClose(h);
    DBFClose(d);
    return p;
}

}  // namespace dorn::testing
