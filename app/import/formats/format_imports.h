#pragma once
// The imports of the formats whose readers serve whole files: G-XML and SIMA-DM, DM and
// HTF (kept to the layers the system database knows), the elevation meshes and the
// grid-square value CSV, and the layered text sets. Each joins the dispatcher by name
// through RegisterFormatProcedures.

#include <cstdint>
#include <string>
#include <vector>

#include "app/startup/feedback.h"
#include "app/startup/modGlobal.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::dao {
class Database;
}

namespace dorn::modImport {

// "GXML" or "SIMADM": one file, or every "*.xml" / "*.dm*" file of a folder (a path ending
// in "\" or "/"), read in name order. One layer per distinct (layer name, type) of the
// whole call (SIMA-DM: per layer code, name and type), coded format + four digits from
// codeOffset on; layers is reset to one empty entry, which the first code takes, and gets
// one record per code. Each file has a reader of its own. G-XML layers get their colour
// and patterns from the reader and, with attributes, a table and a row per feature; a
// G-XML file of a plane zone sets ImportCoordType, one of latitude and longitude keeps it.
// False, after a message, when a file is missing or its reader fails; false when the
// user aborts.
bool ImportGXmlOrSimaDm(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                        bool attributes, dao::Database& db, std::int32_t groupNo, std::int32_t codeOffset,
                        std::vector<LayerEntry>& layers);

// "DM" or "HTF": one file. Only layers whose derived code ("DM" + layer code + type;
// "HTF" + the first five characters of the code with blanks as "0") is a template of
// L_DM / L_HTF are imported; the codes left out are named with their feature counts in
// one message at the end. HTF positions are offsets in the grid square the file name
// begins with. Data ids count from 0 per layer and group.
bool ImportDmOrHtf(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                   std::int32_t groupNo);

// Whether L_<kind> of the system database has a row of that code and file type; false on
// any error (a missing table too).
bool IsLayerCodeInTable(dao::Database& sys, const std::string& code, const std::string& kind);

// Points per row of the mesh of an elevation format code, 0 for any other text (the codes
// compared exactly).
std::int32_t MeshCellsPerSide(const std::string& format);

// One elevation-mesh file, or every file of the format's kind in a folder, as mesh datums
// of one new mesh layer "Mesh.<name>" added to the layer table and saved. A file the
// reader refuses is skipped and named in one message. False when no file was read.
bool ImportMeshFiles(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                     std::int32_t groupNo, std::int32_t layerNo);

// The same for grid-square value CSV files ("*.csv" of a folder), read by mesh_import.
// The file at hand goes to the feedback.
bool ImportMeshCsv(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                   std::int32_t groupNo, std::int32_t layerNo, Feedback& feedback);
inline bool ImportMeshCsv(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                          std::int32_t groupNo, std::int32_t layerNo) {
    Feedback none;
    return ImportMeshCsv(map, path, format, groupNo, layerNo, none);
}

// One layered text set, or several joined by ",", into the group: one record per distinct
// layer code in records (from index 0), features in the set's zone. Records without points
// are skipped; features whose layer the set does not have are named in one message. False
// when a set cannot be opened, has no layers, or an error occurred.
bool ImportSdf(mapcontrol::IKelvra4& map, const std::string& path, std::int32_t groupNo,
               std::vector<LayerEntry>& records);

// Puts the procedures above into the dispatcher's table (once at program start).
void RegisterFormatProcedures();

}  // namespace dorn::modImport
