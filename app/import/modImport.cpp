/*
 * Runs the import of one file or folder as a unit that either completes or is taken back. The
 * longer ImportByFormat settles the group and layer numbers, fills an ImportRequest, maps the
 * format code to a procedure name and calls what the table holds under it. The procedure reports
 * its new layers through the shared layers vector, which the registration step then reads. The
 * savepoint must be open before the procedure runs and be released after registration, because
 * undo relies on it to take tables and rows back.
 */
#include "app/import/modImport.h"

#include <exception>
#include <map>
#include <optional>

#include "app/import/import_support.h"
#include "app/import/modImportConverter.h"
#include "app/import/modImportRegister.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/main_services.h"
#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/layer_templates.h"
#include "app/startup/layer_table.h"
#include "common/dao/dao.h"
#include "common/ui/messagebox.h"

namespace dorn::modImport {

namespace G = modGlobal;

namespace {

const char* const kUnsupported = "このフォーマットには対応していません。";

// The table is a function-local static, built on the first call, so a registration made from
// another unit's static initialiser already finds it constructed.
std::map<std::string, ImportProcedure>& procedures() {
    static std::map<std::string, ImportProcedure> table = {
        {"ImportByConverter",
         [](ImportRequest& r) {
             // The dispatcher passes ProjDb.get(), which may be null, and the converter takes a
             // reference, so this test must come before the dereference.
             if (!r.db) throw ImportRefusal("プロジェクトが開かれていません。");
             return ImportByConverter(r.map, r.path, r.format, r.attributes, *r.db, r.group, r.number, r.layers);
         }},
    };
    return table;
}

// The codes are matched with their case: "S10m" is a mesh, while "S10M" is not and would go on to
// the converter.
bool isMesh(const std::string& f) {
    return f == "OrgMesh" || f == "S5M" || f == "S10m" || f == "S50M" || f == "S250m" || f == "S1Km";
}
bool isTemplateKind(const std::string& f) {
    return f == "河川基盤" || f == "数値地図2500" || f == "数値地図25000" || f == "DM" || f == "HTF";
}
// The kinds that number their own new layers.
bool takesLayerNumber(const std::string& f) { return !isTemplateKind(f) && f != "SDF" && !isMesh(f); }

std::string withoutTrailingSeparator(const std::string& path) {
    return IsFolderPath(path) ? modFunc::DropLastChar(path) : path;
}

// The folder that holds the first of a list of text-set folders; a single folder itself.
std::string sdfSource(const std::string& path) {
    const std::size_t comma = path.find(',');
    if (comma == std::string::npos) return path;
    const std::string first = withoutTrailingSeparator(path.substr(0, comma));
    const std::string folder = modFile::GetDirPart(first);
    return folder.empty() ? folder : folder.substr(0, folder.size() - 1);
}

// Entry 0 of G::Layers is passed over. An empty onlyCode means no filter, so a caller that wants a
// single layer must not pass an empty code.
void buildLabels(mapcontrol::IKelvra4& map, const std::string& onlyCode = {}) {
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
        const LayerEntry& e = G::Layers[static_cast<std::size_t>(i)];
        if (e.AtrLabNo <= 0 || e.Code.empty()) continue;
        if (!onlyCode.empty() && e.Code != onlyCode) continue;
        const std::string code = e.Code;
        modBridge::BuildLabelLayer(map, code, e.AtrLabNo);
    }
}

void applyDrawingOrder(mapcontrol::IKelvra4& map) {
    for (const LayerEntry& e : G::Layers)
        if (!e.Code.empty()) map.KvrSetLayIndex(e.Code, e.Index);
    map.KvrSortLayer();
}

}  // namespace

void RegisterImportProcedure(const std::string& name, ImportProcedure procedure) {
    if (procedure)
        procedures()[name] = std::move(procedure);
    else
        procedures().erase(name);
}

std::string ImportProcedureName(const std::string& f, const std::string& jpgisVersion) {
    if (f == "河川基盤") return "ImportRiverBaseMap";
    if (f == "数値地図2500") return "ImportDigitalMap2500";
    if (f == "数値地図25000") return "ImportDigitalMap25000";
    if (f == "SDF") return "ImportSdf";
    if (f == "DM" || f == "HTF") return "ImportDmOrHtf";
    if (f == "SIMADM" || f == "GXML") return "ImportGXmlOrSimaDm";
    if (f == "JPGIS") return jpgisVersion == "VER1" ? "ImportJpgisDom" : jpgisVersion == "VER2" ? "ImportJpgisSax" : "";
    // OrgMesh has to be tested before isMesh, which accepts it too and would send it to
    // ImportMeshFiles.
    if (f == "OrgMesh") return "ImportMeshCsv";
    if (isMesh(f)) return "ImportMeshFiles";
    if (f == "SXF") return "ImportSxf";
    if (f == "SHP") return "ImportShapefile";
    return "ImportByConverter";
}

bool ImportByFormat(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                    std::int32_t group, std::int32_t code) {
    Feedback none;
    return ImportByFormat(map, path, format, group, code, none);
}

bool ImportByFormat(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                    std::int32_t group, std::int32_t code, Feedback& feedback) {
    // Starts as the caller's group and is replaced by the number taken below; undo captures it by
    // reference and so clears the group in use at that time.
    std::int32_t groupNo = group;
    std::optional<dao::Savepoint> savepoint;
    // The layers the map held before: a failed import leaves no layer of its own behind,
    // or a map without any feature would be saved with empty layers.
    const std::int32_t layersBefore = map.KvrGetLayCount();
    const auto undo = [&] {
        savepoint.reset();  // rolls the import's tables and rows back
        map.KvrDelGrpDat(groupNo);
        map.KvrDelLayFrom(layersBefore);
    };
    // Declared outside the try block, so it is still alive while the catch clause undoes the
    // import.
    DrawingKept kept(map);
    try {
        const bool loading = G::IsProjectLoading;
        if (!loading) {
            const auto taken = G::TakeGroupNo();
            if (!taken) {
                ShowMessage(G::kGroupNumbersUsedUp, ui::Exclamation, G::MainTitle);
                return false;
            }
            groupNo = *taken;
        }
        std::int32_t number = 0;
        // While loading, the caller's code is the number. Otherwise the next layer code is parsed
        // as an integer, and std::stoi throws into the catch clause if it is not numeric.
        if (takesLayerNumber(format)) number = loading ? code : std::stoi(modFunc::GetNextLayerCode(format, 0));

        std::vector<LayerEntry> layers(1);
        ImportRequest request{map, path, format, G::ImportAttributes, G::ProjDb.get(), groupNo, number, code, {}, layers, &feedback};
        // The version has to be known before the lookup, since it chooses between the two JPGIS
        // procedures.
        if (format == "JPGIS") {
            request.version = modFile::DetectJpgisVersion(path);
            if (request.version != "VER1" && request.version != "VER2") {
                ShowMessage(kUnsupported, ui::OkOnly, G::MainTitle);
                applyDrawingOrder(map);
                return true;
            }
        }
        const auto found = procedures().find(ImportProcedureName(format, request.version));
        if (found == procedures().end() || !found->second) {
            ShowMessage(kUnsupported, ui::OkOnly, G::MainTitle);
            undo();
            return false;
        }
        if (G::ProjDb) savepoint.emplace(*G::ProjDb);
        std::optional<dao::PageSpill> spill;
        if (G::ProjDb) spill.emplace(*G::ProjDb);
        const bool ok = found->second(request);
        if (isMesh(format)) {
            // The mesh procedures report their own failures; what they added stays. They
            // fail only when no file was read.
            if (savepoint) savepoint->Release();
            applyDrawingOrder(map);
            return ok;
        }
        if (!ok) {
            undo();
            return false;
        }
        // Its result is not used, so it can stop the import only by throwing, which ends in undo.
        // It stands before registration so that a refused import does not reach the layer table.
        if (!loading && takesLayerNumber(format) && format != "JPGIS") RefuseEmptyImport(map, layers, groupNo, path);

        if (!loading) {
            const std::string source = withoutTrailingSeparator(path);
            if (isTemplateKind(format)) {
                // The layer table is saved only if templates were loaded, but the labels are built
                // either way.
                if (modFunc::LoadLayerTemplates(format, "")) modFunc::SaveLayerTable(G::ProjFilePath);
                if (format == "河川基盤" || format == "数値地図2500") buildLabels(map);
            } else if (format == "SDF") {
                RegisterDmXmlLayers(map, layers, sdfSource(path), "SDF");
            } else if (format == "SIMADM" || format == "GXML" || (format == "JPGIS" && request.version == "VER1")) {
                RegisterDmXmlLayers(map, layers, source, format);
            } else if (format == "JPGIS") {
                // Entry 1, not entry 0, carries the name that selects the templates; if none load,
                // the layers are registered directly from the list.
                const std::string name = layers.size() > 1 ? layers[1].Name : std::string();
                if (modFunc::LoadLayerTemplates("JPGIS", name))
                    modFunc::SaveLayerTable(G::ProjFilePath);
                else
                    RegisterDmXmlLayers(map, layers, source, "JPGIS");
            } else {
                RegisterImportedLayers(map, layers, source, format);
            }
        }
        // Runs while a project loads too. buildLabels compares the name with layer codes, and the
        // test for an empty name matters because an empty one would lift that filter.
        if (format == "JPGIS" && request.version == "VER2" && layers.size() > 1 && !layers[1].Name.empty())
            buildLabels(map, layers[1].Name);
        // A savepoint destroyed unreleased rolls back, so the release belongs on the success path,
        // after registration.
        if (savepoint) savepoint->Release();
        applyDrawingOrder(map);
        return true;
    } catch (const std::exception& e) {
        ReportImportError(e);
        undo();
        return false;
    }
}

}  // namespace dorn::modImport
