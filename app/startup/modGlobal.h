#pragma once
// The state of the one open project and of the running program, shared by every form
// and module. Touched on the user-interface thread only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/startup/table.h"
#include "common/vb/numbers.h"

namespace dorn::dao {
class Database;
class Workspace;
}  // namespace dorn::dao
namespace dorn::geodesy {
class CoordTransformer;
}

namespace dorn {

// One layer of the project: a row of the layer table. Colours are 0x00BBGGRR.
struct LayerEntry {
    std::string Code;  // empty: a free slot
    std::string FileType;
    std::string Name;
    std::int16_t Type = 0;
    bool Draw = false;
    std::int32_t Color = 0;
    std::int16_t Style = 0;
    std::int16_t PgnStyle = 0;
    std::int32_t PgnColor = 0;
    std::int16_t Width = 0;
    bool PgnMode = false;   // held negated against the stored column
    bool FillMode = false;  // held negated against the stored column
    std::string FontName;
    std::int32_t FontStyle = 0;
    std::int16_t FontSize = 0;
    std::int16_t FontPos = 0;  // anchor 0-8, or kOwnTextAnchor
    std::int16_t FontUline = 0;
    std::int16_t FontStrike = 0;
    std::int32_t Index = 0;
    bool IsSubLayer = false;
    std::string BMPPath;
    std::string BMPAPath;
    bool BMPUseScale = false;
    double BMPMinScale = 0;
    double BMPMaxScale = 0;
    std::int16_t BMPPos = 0;
    std::int32_t MinScale = 0;
    vb::Currency MaxScale;
    bool IsActive = false;
    bool IsEdit = false;
    bool HasAttrTable = false;  // worked out at load, never stored
    std::int32_t AtrLabNo = 0;
    std::int32_t FontColor = 0;
    bool IsLabelOnly = false;
    std::int32_t Color2 = 0;
    double ZMin = 0;
    double ZMax = 0;

    bool operator==(const LayerEntry&) const = default;
};

// A text layer's FontPos under which each label keeps the anchor and angle it was made
// with (a drawing's texts); the layer's other font settings still apply to all.
inline constexpr std::int16_t kOwnTextAnchor = -1;
// What a label layer is anchored by when its layer's FontPos is kOwnTextAnchor: its
// labels are made by the program, with no anchor of their own.
inline constexpr std::int16_t kLabelAnchorForOwn = 2;

// A layer linked to an external table (one link section of the project file).
struct LinkDefinition {
    std::string Code;
    std::string Name;
    dorn::Table<std::string> CategoryName;
    std::string Table;
    std::string File;
    std::string IsEdit;  // the stored text
    dorn::Table<std::string> AtrKey;  // attribute-table field of each key pair
    dorn::Table<std::string> LnkKey;  // linked-table field, parallel to AtrKey
};

struct RasterSettingEntry {
    std::int16_t Show = 0;  // non-zero: switched on
    std::string Name;
    std::int32_t MinScale = 0;
    vb::Currency MaxScale;
};

struct SelectedFeature {
    std::string Code;
    std::int32_t Group = 0;
    std::int32_t DatID = 0;
};

struct SelectedLinkRow {
    std::string Table;
    std::string Key;
};

namespace modGlobal {

// Project identity, files and titles.
inline std::string ProjName;
inline std::string ProjFilePath;
inline std::string DbPath;
inline std::string MapFilePath;
inline std::string IconPath;
inline std::string DataClickExe;
inline std::string MainTitle;
inline std::string NewDocumentTitle;
inline std::string SheetTitle;
inline std::int16_t SheetOpenType = 0;
inline bool IsUnnamedProject = false;

// Coordinates and view.
inline std::int16_t ProjCoordType = 0;
inline std::int16_t ProjDatum = 0;
inline std::int32_t ProjMinScale = 0;  // 0: no bound
inline std::int32_t ProjMaxScale = 0;  // 0: no bound
inline std::int32_t ProjMaxGroupNo = 0;  // 0..kMaxGroupNo: a project file beyond is not opened
// The highest group number a project hands out. Every walk over a layer's groups runs up
// to the counter, so it stays far below the end of its type.
inline constexpr std::int32_t kMaxGroupNo = 1'000'000;
inline bool RasterDrawMode = false;
inline Table<RasterSettingEntry> RasterSettings;

// Databases.
inline std::shared_ptr<dao::Workspace> DbWorkspace;
inline std::shared_ptr<dao::Database> ProjDb;
inline std::shared_ptr<dao::Database> SystemDb;

// Tables.
inline Table<LayerEntry> Layers;
inline Table<LinkDefinition> LinkDefinitions;
inline Table<std::string> LinkNames;
inline Table<std::string> LinkTables;
inline Table<std::string> AttrLayerIndexes;
inline std::vector<std::int32_t> LineTypeCodes;
inline std::vector<std::string> LineTypeNames;
inline std::vector<std::string> VerticalFontNames;  // 0-based
inline std::vector<std::string> ScreenFontNames;    // 0-based, the families without "@"

// Condition selection.
inline Table<SelectedFeature> SelectionLayerList;
inline Table<SelectedLinkRow> SelectionLinkList;
inline bool SelectionFilterOn = false;

// The project file's scale and pointer-position flags, kept only to be written back.
inline bool ScaleFlag = false;
inline bool XYCurFlag = false;

// Program flags and folders.
inline bool IsModified = false;
inline bool IsProjectLoading = false;
inline bool AbortRequested = false;
inline bool ImportAbortRequested = false;
inline std::string BmpDir;
inline std::string PrintImgDir;
inline std::int32_t ClickAppProcessId = 0;

// Import and coordinate conversion.
inline std::int16_t ImportCoordType = 0;
inline std::int16_t ImportDatumIsWorld = 0;
inline bool ImportAttributes = false;
// One running count of new layers per import procedure, never reset while the program
// runs: 0 converter, 1 G-XML and SIMA-DM, 2 DM and HTF, 3 river base map, 4 Digital Map
// 2500, 5 Digital Map 25000, 6 shapefile. A new layer's display index is the count plus
// the procedure's base (200 for 0, 1 and 6; 501 for 2; 0 for 3 to 5).
inline std::array<std::int16_t, 7> ImportLayerCounters{};
inline std::shared_ptr<geodesy::CoordTransformer> CoordTransformerObj;
inline bool ShiftGridLoaded = false;
inline std::shared_ptr<geodesy::CoordTransformer> EditCoordTransformer;
inline bool EditShiftGridLoaded = false;

// The program folder: the executable's folder unless set (tests set it).
std::filesystem::path AppPath();
void SetAppPath(const std::filesystem::path& dir);

// A raster entry is drawn only when switched on and the zoom lies in its range
// (both ends inclusive).
bool RasterVisibleAt(const RasterSettingEntry& entry, double zoom);
// The main map's zoom bounds, both inclusive; 0 on either side imposes nothing.
bool ZoomInsideProjectBounds(double zoom);

// The next group number for new data (ProjMaxGroupNo + 1), taken; nullopt, with nothing
// taken, once kMaxGroupNo has been handed out (the caller tells kGroupNumbersUsedUp).
std::optional<std::int32_t> TakeGroupNo();
inline constexpr const char* kGroupNumbersUsedUp =
    "グループ番号が上限に達したため、このプロジェクトにはデータを追加できません。";

}  // namespace modGlobal
}  // namespace dorn
