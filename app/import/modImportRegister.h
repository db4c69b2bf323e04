#pragma once
// Registration of the layers an import made: each new-layer record with a code is appended
// to the layer table under a name built from the imported file's base name, pushed into
// the map control, and the layer table is saved. The map is redrawn once per call.

#include <cstdint>
#include <string>
#include <vector>

#include "app/startup/modGlobal.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modImport {

// The layers of the converter import ("SIMA", "DXF", "GAU", "DNK", "DNS", "MIF"), the
// shapefile import ("SHP"), the SXF import ("SXF") and the elevation meshes: named
// "<base>.Point" ... by kind, "Shape.<base>..." for shapefiles, the record's own name for
// SXF; random colours from the program's random source.
void RegisterImportedLayers(mapcontrol::IKelvra4& map, std::vector<LayerEntry>& layers, const std::string& path,
                            const std::string& kind);

// The layers of the G-XML, SIMA-DM, JPGIS and text-set imports: named "<base>.<record
// name>" ("JPGIS.<base>.<record name>" for JPGIS), "_" and the new index in three digits
// when that name is taken.
void RegisterDmXmlLayers(mapcontrol::IKelvra4& map, std::vector<LayerEntry>& layers, const std::string& path,
                         const std::string& kind);

}  // namespace dorn::modImport
