#pragma once
// The import dispatcher: every import of a data file or folder into the open project goes
// through ImportByFormat, which picks the group and layer numbers, runs the procedure of
// the format code, registers the layers it made (or appends the kind's layer templates)
// and hands the drawing order to the map control.
//
// Procedures are found by name in a table that a procedure joins with
// RegisterImportProcedure, so that a new one plugs in without touching the dispatcher:
//
//   code                                   procedure
//   "河川基盤"                              ImportRiverBaseMap
//   "数値地図2500"                          ImportDigitalMap2500
//   "数値地図25000"                         ImportDigitalMap25000
//   "SDF"                                  ImportSdf
//   "DM", "HTF"                            ImportDmOrHtf
//   "SIMADM", "GXML"                       ImportGXmlOrSimaDm
//   "JPGIS" of "VER1" / "VER2"             ImportJpgisDom / ImportJpgisSax
//   "OrgMesh"                              ImportMeshCsv
//   "S5M", "S10m", "S50M", "S250m", "S1Km" ImportMeshFiles
//   "SXF"                                  ImportSxf
//   "SHP"                                  ImportShapefile
//   any other code                         ImportByConverter (registered here)
//
// A code whose procedure is not in the table answers "このフォーマットには対応していません。".
// Each import runs in a savepoint of the project database: when it fails its tables and
// rows are rolled back and its group is removed from the map control, so nothing of it is
// left to trip the next import.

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

namespace dorn::modImport {

// What a procedure is given. Which fields a procedure reads is its own affair; the
// dispatcher fills them all.
struct ImportRequest {
    mapcontrol::IKelvra4& map;
    std::string path;
    std::string format;
    bool attributes = false;       // ImportAttributes
    dao::Database* db = nullptr;   // ProjDb
    std::int32_t group = 0;
    std::int32_t number = 0;       // the first layer number (0 for the kinds that take none)
    std::int32_t code = 0;         // the caller's code argument (the mesh imports)
    std::string version;           // "VER1" or "VER2" for JPGIS
    std::vector<LayerEntry>& layers;  // the new-layer list the registration takes
    Feedback* feedback = nullptr;     // the caller's wait view; never null inside a procedure
};

// True when the import succeeded; a procedure traps and shows its own errors.
using ImportProcedure = std::function<bool(ImportRequest&)>;

// Puts a procedure into the table under its name (replacing one of that name); an empty
// function takes it out again.
void RegisterImportProcedure(const std::string& name, ImportProcedure procedure);
// The procedure name a format code selects ("" for "JPGIS" of another version).
std::string ImportProcedureName(const std::string& format, const std::string& jpgisVersion = {});

// Imports path as format into the project. group and code are used while a project is
// loading (IsProjectLoading); otherwise the next group number (TakeGroupNo, kept even when
// the import fails; none left: told, false) and the next layer number of the kind. True when the
// procedure succeeded, and for a JPGIS file of neither schema generation (refused with a
// message); false when it failed (a mesh import: when it read no file) or an error
// reached here.
// Progress and the file at hand go to the feedback; without one, nowhere.
bool ImportByFormat(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                    std::int32_t group, std::int32_t code, Feedback& feedback);
bool ImportByFormat(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                    std::int32_t group, std::int32_t code);

}  // namespace dorn::modImport
