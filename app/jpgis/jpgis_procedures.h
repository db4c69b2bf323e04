#pragma once
// The import of JPGIS files: the first generation through its document-tree reader, the
// second through the streaming reader, both turned into at most three map layers (points,
// lines, polygons) by one layer building, with attribute tables and a row per feature.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/startup/feedback.h"
#include "app/startup/modGlobal.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::dao {
class Database;
}
namespace dorn::jpgis {
class JpgisReader;
}

namespace dorn::modImport {

class ImportPump;

// "VER1" files (and any version but "VER2" given here) through the document tree. False
// when the user stopped the read or the building, or the file could not be read (the
// user is told, and the reason is logged in ImportErr.log).
bool ImportJpgisDom(mapcontrol::IKelvra4& map, const std::string& path, bool attrs, dao::Database& db,
                    std::int32_t groupNo, std::int32_t firstLayerNo, std::vector<LayerEntry>& layers,
                    const std::string& version, Feedback& feedback);

// "VER2" files through the streaming reader. A file that is not well-formed shows the
// error box; a read the user stopped is abandoned; both give false and no layer.
bool ImportJpgisSax(mapcontrol::IKelvra4& map, const std::string& path, bool attrs, dao::Database& db,
                    std::int32_t groupNo, std::int32_t firstLayerNo, std::vector<LayerEntry>& layers,
                    const std::string& version, Feedback& feedback);

// The layer building over a reader that holds the file: layers, features in project
// coordinates and attribute rows; the new layers are appended to layers after its entry
// 0. False when the user stopped it. sourcePath names the layers of a dataset without a
// name. Outside a project's loading, a reader holding no figure is refused with
// ImportRefusal ("<sourcePath>には取り込める図形がありません。").
bool BuildJpgisLayers(mapcontrol::IKelvra4& map, const jpgis::JpgisReader& reader, const std::string& sourcePath,
                      bool attrs, dao::Database& db, std::int32_t groupNo, std::int32_t firstLayerNo,
                      std::vector<LayerEntry>& layers, ImportPump& pump, Feedback& feedback);
inline bool BuildJpgisLayers(mapcontrol::IKelvra4& map, const jpgis::JpgisReader& reader, const std::string& sourcePath,
                             bool attrs, dao::Database& db, std::int32_t groupNo, std::int32_t firstLayerNo,
                             std::vector<LayerEntry>& layers, ImportPump& pump) {
    Feedback none;
    return BuildJpgisLayers(map, reader, sourcePath, attrs, db, groupNo, firstLayerNo, layers, pump, none);
}

// Puts both procedures into the dispatcher's table (once at program start).
void RegisterJpgisProcedures();

// Called with the reader's progress value while a file is read (tests press the wait
// window's abort button from here; empty otherwise).
inline std::function<void(long)> JpgisReadObserver;

}  // namespace dorn::modImport
