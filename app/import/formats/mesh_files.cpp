/*
 * Turns elevation mesh files and grid-square value CSV files into one mesh layer of type 10. The
 * two entry points differ only in their read callback and in what they change in the layer record;
 * both run through importMeshes. That function picks the layer code, has each file read into
 * shared arrays, passes the accepted meshes to the map and gathers the refused files for one
 * message. Only then is the layer record added, applied and saved, and while a project is loading
 * that last part is left out.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

#include "app/import/formats/format_imports.h"
#include "app/import/formats/mesh_import.h"
#include "app/import/import_support.h"
#include "app/import/modImportCoord.h"
#include "app/layerprops/layers/layer_names.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/main_services.h"
#include "app/startup/modFunc.h"
#include "app/startup/layer_table.h"
#include "common/com/registry.h"
#include "common/com/unknown.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "readers/elevation/ombrel.h"

namespace dorn::modImport {

namespace G = modGlobal;
namespace fs = std::filesystem;

// The width of a mesh; with the row count of meshKind it gives the cells of one file, for "S10m"
// 400 * 300 = 120000. Both functions must know the same codes, or a format would have files but no
// width.
std::int32_t MeshCellsPerSide(const std::string& format) {
    if (format == "S1Km") return 80;
    if (format == "S250m") return 320;
    if (format == "S50M") return 200;
    if (format == "S10m" || format == "S5M") return 400;
    return 0;
}

namespace {

// A null pattern marks a code that is no elevation format; it must be tested before the row count
// is used.
struct MeshKindInfo {
    const char* pattern;
    std::int32_t rows;
};

// The files and rows of an elevation format code; no pattern for any other code.
MeshKindInfo meshKind(const std::string& format) {
    // The only formats here whose meshes are not square: 300 rows of 400 cells.
    if (format == "S5M" || format == "S10m") return {"*.lem", 300};
    if (format == "S50M") return {"*.mem", 200};
    if (format == "S250m") return {"*.sem", 320};
    if (format == "S1Km") return {"*.tem", 80};
    return {nullptr, 0};
}

// A single file is taken whatever its extension, as the pattern serves folders only. A path that
// is neither a folder nor a file gives an empty list, which importMeshes reports.
std::vector<fs::path> inputFiles(const std::string& path, const char* pattern) {
    if (IsFolderPath(path)) return pattern ? ListFolderFiles(path, pattern) : std::vector<fs::path>{};
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return {fs::path(path)};
    return {};
}

// The layer's name: the last path element without a mesh extension, unique among the
// names of the layer table ("5339", then "5339[2]", "5339[3]" ...).
std::string meshLayerName(const std::string& path, bool csv) {
    std::string name = LastPathElement(path);
    // Without this test the substr below would start before the text for a name of fewer than four
    // characters.
    if (name.size() >= 4) {
        std::string ext = name.substr(name.size() - 4);
        // The parameter is unsigned char because tolower is undefined for negative values, which
        // the bytes of a Japanese name can have as plain char. "5339.LEM" thus loses its extension
        // too.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".lem" || ext == ".mem" || ext == ".sem" || ext == ".tem" || (csv && ext == ".csv"))
            name.resize(name.size() - 4);
    }
    for (std::int32_t i = 0; i <= G::Layers.UBound(); ++i) {
        const LayerEntry& e = G::Layers[static_cast<std::size_t>(i)];
        if (e.Name.empty() || e.Code.empty()) continue;
        const std::size_t dot = e.Name.find('.');
        const std::string part0 = e.Name.substr(0, dot);
        std::string part1;
        // Takes the text between the first and second dot: "Mesh.5339.x" has them at 4 and 9, so 4
        // characters, "5339". Without a second dot the count becomes huge and substr takes the
        // rest.
        if (dot != std::string::npos) part1 = e.Name.substr(dot + 1, e.Name.find('.', dot + 1) - dot - 1);
        // Later entries are compared with the changed name: a table listing "Mesh.5339" and then
        // "Mesh.5339[2]" leads to "5339[3]".
        if (part0 == name || (dot != std::string::npos && part1 == name)) name = layerNames::BumpName(name);
    }
    return name;
}

// One mesh of the import in the working arrays, or nothing when the file was refused.
using MeshReader = std::function<bool(const fs::path& file, std::vector<double>& X, std::vector<double>& Y,
                                      std::vector<double>& Z, std::vector<std::uint8_t>& flags,
                                      std::int32_t& cols, std::int32_t& rows)>;

// The common path of both imports. read fills the arrays for one file or returns false to refuse
// it; finish may change the layer record just before it is added to the table.
bool importMeshes(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                  std::int32_t groupNo, std::int32_t layerNo, const std::vector<fs::path>& files, bool csv,
                  const MeshReader& read, const std::function<void(LayerEntry&)>& finish) {
    // A project being loaded already knows its layer number; otherwise the next free one of the
    // format is asked for.
    const std::int32_t number = G::IsProjectLoading ? layerNo : std::stoi(modFunc::GetNextLayerCode(format, 0));
    const std::string code = format + FourDigits(number);
    // The arrays are reused from file to file, so read has to replace their whole contents.
    std::vector<double> X, Y, Z;
    std::vector<std::uint8_t> flags;
    std::vector<std::string> refused;
    double firstX = 0, firstY = 0;
    int read_ = 0;
    // The window stays responsive through a folder of files. Each file adds to the control,
    // whose posted events go first in a pass, so timers see every second or third pass: the
    // shorter interval keeps their waits within 100 ms.
    ImportPump pump(std::chrono::milliseconds(25));
    for (const fs::path& file : files) {
        pump.FeatureDone();
        std::int32_t cols = 0, rows = 0;
        if (!read(file, X, Y, Z, flags, cols, rows)) {
            // A refused file does not stop the others; it is only noted for the message after the
            // loop.
            refused.push_back(file.string());
            continue;
        }
        // Unused cells come without a place; they stand on a used one, so that they count
        // in no extent. A mesh without a used cell has nothing to show.
        const auto used = std::find_if(flags.begin(), flags.end(), [](std::uint8_t f) { return f != 0; });
        if (used == flags.end()) {
            refused.push_back(file.string());
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(used - flags.begin());
        // With the flags 0, 0, 1 the first two cells take the place of the third. Their heights
        // and flags stay as they are, so they still count as unused.
        for (std::size_t i = 0; i < flags.size() && i < X.size() && i < Y.size(); ++i)
            if (flags[i] == 0) {
                X[i] = X[at];
                Y[i] = Y[at];
            }
        // Reached only with a usable mesh, so no layer appears in the map when every file is
        // refused. Each accepted file comes here with the same code.
        map.KvrAddLayer(code, groupNo, 10, 200);
        map.KvrAddMeshDat(code, groupNo, 1, cols, rows, X, Y, Z);
        map.KvrSetMeshUseFlag(code, groupNo, 1, flags);
        // Overwritten by each accepted file, so after the loop this is the first used cell of the
        // last mesh taken, and the map jumps there.
        firstX = X[at];
        firstY = Y[at];
        ++read_;
    }
    if (!refused.empty()) {
        std::string list;
        for (const std::string& f : refused) list += "\n" + f;
        ShowMessage("次のメッシュファイルは読み込めなかったため取り込みませんでした。" + list, ui::Exclamation, G::MainTitle);
    }
    // Nothing was taken either because no file was found, which is told here, or because all were
    // refused, which the message above has already said.
    if (read_ == 0) {
        if (refused.empty())
            ShowMessage("取り込むメッシュファイルがありません。\n" + path, ui::Exclamation, G::MainTitle);
        return false;
    }
    // Loading a project stops here, with the meshes in the map but no jump, no new layer record
    // and no save.
    if (G::IsProjectLoading) return true;
    map.KvrMapJumpToXY(firstX, firstY);

    LayerEntry e;
    e.Code = code;
    e.FileType = format;
    // The prefix is why meshLayerName also compares the part after the first dot.
    e.Name = "Mesh." + meshLayerName(path, csv);
    e.Type = 10;
    e.Draw = true;
    e.Color = 0xFFFFFF;
    e.Color2 = 0x008000;  // RGB(0, 128, 0)
    e.FillMode = true;
    e.Index = 200;
    e.MinScale = 1;
    e.MaxScale = vb::Currency::fromDouble(50'000'000);
    // These two limits are defaults: elevation meshes keep them, and the CSV import replaces them
    // with the range of its values.
    e.ZMin = 1;
    e.ZMax = 1888;
    // Called after all the defaults so that the caller's values win, and before the append so that
    // they reach the table.
    finish(e);
    const std::int32_t index = G::Layers.append(e);
    modBridge::ApplyLayerSettings(map, index, true);
    // Saved last, when the record is in the table and its settings have been applied.
    modFunc::SaveLayerTable(G::ProjFilePath);
    return true;
}

}  // namespace

bool ImportMeshFiles(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                     std::int32_t groupNo, std::int32_t layerNo) {
    return TrappedImport(map, [&]() -> bool {
        const MeshKindInfo kind = meshKind(format);
        const std::int32_t perRow = MeshCellsPerSide(format);
        // An unknown format ends here, before the reader object is created. Past this line perRow
        // is not 0, as MeshCellsPerSide knows the same codes.
        if (!kind.pattern) throw ImportRefusal("このフォーマットには対応していません。");
        com::ComPtr<com::IDispatch> obj;
        // A call that reports success but delivers no object counts as a failure too. 429 and 430
        // below are the Visual Basic error numbers for these two cases.
        if (com::FAILED(com::createObject(elevation::kOmbrelProgId, obj)) || !obj)
            throw vb::Error(429, "ActiveX コンポーネントはオブジェクトを作成できません。(Ombrel.Import)");
        auto reader = com::queryInterface<elevation::IImport>(obj.get(), elevation::IID_IImport);
        if (!reader) throw vb::Error(430, "クラスはオートメーションをサポートしていません。(Ombrel.Import)");
        // Set once before the first file, so all files of the call share the project's coordinate
        // settings.
        reader->SetCoordType(G::ProjCoordType, G::ImportDatumIsWorld, G::ProjDatum, (G::AppPath() / "TKY2JGD.par").string());
        const std::size_t length = static_cast<std::size_t>(perRow) * static_cast<std::size_t>(kind.rows);
        std::vector<std::int32_t> use;
        const bool lem = format == "S5M" || format == "S10m";
        auto read = [&](const fs::path& file, std::vector<double>& X, std::vector<double>& Y, std::vector<double>& Z,
                        std::vector<std::uint8_t>& flags, std::int32_t& cols, std::int32_t& rows) {
            const std::string name = file.string();
            // Cuts the last three characters and puts "csv" in their place: "a.lem" gets the
            // header file "a.csv". The other formats pass an empty name.
            const std::string header = lem ? name.substr(0, name.size() - 3) + "csv" : std::string();
            // Refilled for each file, so that nothing of the file before remains where the reader
            // writes no value.
            X.assign(length, 0.0);
            Y.assign(length, 0.0);
            Z.assign(length, 0.0);
            use.assign(length, 0);
            std::int32_t result = 0;
            reader->GetFile(name, header, X, Y, Z, use, &result);
            // Only -1, the Visual Basic True, is success; the 0 set above stands for a refusal if
            // the reader leaves the result alone.
            if (result != -1) return false;
            flags.resize(length);
            // The reader marks cells in 32-bit numbers and the map takes bytes, so any value other
            // than 0 becomes 1.
            for (std::size_t i = 0; i < length; ++i) flags[i] = use[i] != 0;
            cols = perRow;
            rows = kind.rows;
            return true;
        };
        return importMeshes(map, path, format, groupNo, layerNo, inputFiles(path, kind.pattern), false, read,
                            [](LayerEntry&) {});
    });
}

bool ImportMeshCsv(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                   std::int32_t groupNo, std::int32_t layerNo, Feedback& feedback) {
    return TrappedImport(map, [&]() -> bool {
        // One reader serves all files; it clears its results at the start of each read.
        mesh_import reader;
        reader.Progress = &feedback;
        double zMin = 0, zMax = 0;  // of the last file read
        std::vector<std::string> repeated;
        auto read = [&](const fs::path& file, std::vector<double>& X, std::vector<double>& Y, std::vector<double>& Z,
                        std::vector<std::uint8_t>& flags, std::int32_t& cols, std::int32_t& rows) {
            reader.GetOrgMeshCsv(file.string(), 1, true);
            reader.GetMesh(X, Y, Z);
            // The arrays tell whether the read worked, not the return value, since a mesh of a
            // single cell returns 0 just as a failure does.
            if (X.empty()) return false;
            cols = reader.MeshMaxCols();
            rows = reader.MeshMaxRows();
            zMin = reader.MeshMinValue();
            zMax = reader.MeshMaxValue();
            flags.resize(Z.size());
            // Cells that no line of the file names hold kNoValue and count as unused, and so does
            // a cell whose own value lies below this limit, such as -999999.
            for (std::size_t i = 0; i < Z.size(); ++i) flags[i] = Z[i] >= -999998;
            // A mesh without a used cell is refused: what it repeats goes untold.
            if (!reader.RepeatedCells().empty() && std::find(flags.begin(), flags.end(), 1) != flags.end())
                repeated.push_back(reader.RepeatedCells());
            return true;
        };
        const bool imported = importMeshes(map, path, format, groupNo, layerNo, inputFiles(path, "*.csv"), true, read,
                                           [&](LayerEntry& e) {
                                               e.Color2 = 200;  // RGB(200, 0, 0)
                                               e.ZMin = zMin;
                                               e.ZMax = zMax;
                                           });
        // Left out when nothing was imported, as no value was then taken over.
        if (imported && !repeated.empty()) {
            std::string list;
            for (const std::string& r : repeated) list += "\n" + r;
            ShowMessage("次のメッシュファイルには同じメッシュの値が複数の行にあるため、最後の行の値を取り込みました。" + list,
                        ui::Exclamation, G::MainTitle);
        }
        return imported;
    });
}

}  // namespace dorn::modImport
