#pragma once
// The shapefile import: one shapefile, or every "*.shp" of a folder, through the
// ShapefileReader class made by class id and called by dispatch id. At most three map
// layers in the group, one per kind (point, line, polygon), coded "SHP" and the first
// layer number plus the kind minus one; all files of a kind feed its layer, data ids
// running on across them.

#include <cstdint>
#include <string>
#include <vector>

#include "app/startup/modGlobal.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::dao {
class Database;
}

namespace dorn::modImport {

// layers is reset to one empty entry; the layers made replace it and follow it in the
// order met. False, after a message, for a missing file, a shape type that is not point,
// line or polygon (the type named), a reader that cannot be made or a failing store;
// false when the user aborts. A file of a folder that cannot be opened is skipped and
// named once the folder is done. A line record of several parts makes one figure a part,
// all under the record's id and its one row. Records without points or with a coordinate
// that is no finite number make no feature, nor do records the reader cannot read (their
// place or length in the ".shx" not matching the ".shp"); they are counted, file by file,
// with the records read, in one message at the end. A record whose ".dbf" row carries the
// deleted flag makes no feature either, and the rows so flagged are told. When attributes
// are asked for, a shapefile without its ".dbf" imports its figures and the missing file is
// named in a message at the end.
bool ImportShapefile(mapcontrol::IKelvra4& map, const std::string& path, bool attributes, dao::Database& db,
                     std::int32_t groupNo, std::int32_t firstLayerNo, std::vector<LayerEntry>& layers);

// Puts ImportShapefile into the dispatcher's table.
void RegisterShapefileImport();

}  // namespace dorn::modImport
