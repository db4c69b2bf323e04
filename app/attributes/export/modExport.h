#pragma once
// What the export dialogs and the two map dialogs do apart from their windows: the
// coordinate CSV of a layer, a layer written as a shapefile, the attribute values of a
// feature for it, and the reading of typed coordinates into the project's frame.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/geodesy/coord_transformer.h"

namespace dorn {
struct LayerEntry;
}
namespace dorn::dao {
class Database;
class Recordset;
}  // namespace dorn::dao
namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::modExport {

// Lets window events run now and then during a long export.
using Pump = std::function<void()>;

// ---- coordinate CSV ----

// A number as the CSV writes it: general form, 15 significant digits.
std::string CoordinateText(double v);
// A stored latitude/longitude coordinate in the packed degrees-minutes-seconds form
// (degrees x 10000 + minutes x 100 + seconds, seconds to four decimals).
double PackedLatitude(double storedY);
double PackedLongitude(double storedX);
// "code,group,id,x1,y1,..." with exactly the points given (the code quoted as every CSV
// field that needs it), packed in a latitude/longitude
// project (coordType 0). Text is UTF-8.
std::string CoordinateLine(const std::string& code, std::int32_t group, std::int32_t datId,
                           std::span<const double> x, std::span<const double> y, std::int16_t coordType);
// The coordinate CSV of the layer, CP932 with CR LF: "Code,Name,FileType", then a line for
// every figure of groups 0..ProjMaxGroupNo (all, or only the selected ones): an id that
// names several figures has a line for each. Written whole or not at all: an error throws
// and leaves the earlier file.
void WriteCoordinateCsv(mapcontrol::IKelvra4& map, const std::filesystem::path& path, const LayerEntry& layer,
                        bool selectedOnly, const Pump& pump = {});

// ---- shapefile ----

// The name the save dialog proposes: the part of the layer name after its last "." with
// ".shp" after it.
std::string ProposedShapeName(const std::string& layerName);
// The chosen path with ".shp" as its extension (added when it has another, or none).
std::string ShapefilePath(const std::string& chosen);
// The files an export replaces: the .shp and its .shx and .dbf companions.
void RemoveShapefile(const std::string& shpPath);

// The rows of A_<code>, read in one scan ordered by [Group], [DatID], served to a
// caller that asks group by group in ascending order.
class AttributeRows {
public:
    // Throws when the table cannot be opened.
    AttributeRows(dao::Database& db, const std::string& code);
    ~AttributeRows();
    // The attribute fields (the columns after the two keys).
    const std::vector<std::string>& fieldNames() const { return names_; }
    // One text a field from the feature's first row: Null and empty as " ", others cut to
    // 64 bytes of CP932 at a character boundary. A feature without a row gets one empty
    // text a field.
    std::vector<std::string> GetAttributeValues(std::int32_t group, std::int32_t datId);

private:
    void loadGroup(std::int32_t group);
    static std::string text(const dao::Recordset& rs, int field);
    dao::Database& db_;
    std::string code_;
    std::unique_ptr<dao::Recordset> rs_;
    std::vector<std::string> names_;
    int groupField_ = 0, datIdField_ = 1;
    std::int32_t loaded_ = -1;
    bool started_ = false;
    std::unordered_map<std::int32_t, std::vector<std::string>> rows_;
};

// Writes the layer (kind 1, 2 or 3) to the shapefile at shpPath: one text field of 64 a
// column of A_<code>, or "ID" (10 digits, the data id) without a table; features of groups
// 0..ProjMaxGroupNo, all or only the selected figures; latitude/longitude projects in
// degrees. One record a data id with its row once: its figures are a line's parts, a
// polygon's rings, and points of an id with several figures make the file a multipoint one.
// False, writing nothing, for another kind. Errors throw and leave the earlier files. A
// polygon whose rings cross goes out as the region they fill even-odd; note, when given,
// hears the sentence that tells of the figures among them that cross themselves, as the
// analysis tools tell it (empty when there were none).
bool ExportLayerShapefile(mapcontrol::IKelvra4& map, dao::Database* db, const LayerEntry& layer,
                          const std::string& shpPath, bool selectedOnly, const Pump& pump = {},
                          std::string* note = nullptr);

// ---- typed coordinates ----

// Packed DMS as typed: the value written with two (latitude) or three (longitude) whole
// digits and five decimals, its characters split into degrees, minutes and seconds.
double ParsePackedLatitude(double typed);
double ParsePackedLongitude(double typed);
// A typed point (coordType 0: packed latitude in x, longitude in y; 1..19: northing x and
// easting y of that plane zone) on the datum (0 Tokyo, 1 JGD2000) to the stored
// coordinates of the project's frame, shifted to the project's datum when they differ.
geodesy::GeoStatus TypedPointToStored(const geodesy::CoordTransformer& ct, int coordType, int datum, double x,
                                      double y, double& storedX, double& storedY);

}  // namespace dorn::modExport
