/*
 * Runs the two JPGIS import procedures, one through the document-tree readers and one through the
 * streaming reader, and turns what they read into map layers and attribute tables. Both first fill
 * a reader with records, then hand it to BuildJpgisLayers, which makes one layer for each geometry
 * kind that has records, converts the coordinates, draws each feature and inserts its attribute
 * row under the same id. A read that fails or is stopped never reaches the build, so no layer
 * comes from a partly read file. RegisterJpgisProcedures makes both procedures available by name.
 */
#include "app/jpgis/jpgis_procedures.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_set>

#include "app/attributes/modAttribute.h"
#include "app/import/attribute_rows.h"
#include "app/import/import_support.h"
#include "app/import/modImport.h"
#include "app/import/modImportCoord.h"
#include "app/jpgis/jpgis_import.h"
#include "app/jpgis/jpgis_import2.h"
#include "app/jpgis/jpgis_import2_sax.h"
#include "app/startup/attribute_table.h"
#include "app/startup/modFunc.h"
#include "app/startup/layer_templates.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"

namespace dorn::modImport {

namespace G = modGlobal;

namespace {

// The reader's progress into the import's feedback: the message, the bar, window messages
// (the view paces them), and the import's abort flag.
class ReadProgress : public jpgis::JpgisProgress {
public:
    explicit ReadProgress(Feedback& feedback) : feedback_(feedback) {}
    void setMessage(const std::string& text) override { feedback_.setMessage(text); }
    void setRange(long maximum) override {
        // The streaming reader passes -1 when the lines could not be counted, which becomes 0
        // here; a count beyond 32 bits is cut to the largest int.
        maximum_ = static_cast<int>(std::clamp<long>(maximum, 0, INT32_MAX));
        feedback_.setRange(0, maximum_);
        feedback_.setProgress(0);
    }
    void setValue(long value) override {
        // The observer gets the value even when it lies outside the range and the bar leaves it
        // out.
        if (JpgisReadObserver) JpgisReadObserver(value);
        if (value >= 0 && value <= maximum_) feedback_.setProgress(static_cast<int>(value));
    }
    void pump() override { feedback_.pump(); }
    bool abortRequested() override { return G::ImportAbortRequested; }

private:
    Feedback& feedback_;
    int maximum_ = 0;
};

// One geometry kind. The table below is indexed by the same 0, 1, 2 that readRecord and countOf
// take for points, lines and polygons, so its order must match theirs, and type is that index plus
// 1.
struct Kind {
    std::int16_t type;
    const char* suffix;
    const char* message;
};
constexpr Kind kKinds[] = {
    {1, ".ポイント", "只今、描画中です。（点）しばらくお待ちください．．．"},
    {2, ".ライン", "只今、描画中です。（線）しばらくお待ちください．．．"},
    {3, ".ポリゴン", "只今、描画中です。（ポリゴン）しばらくお待ちください．．．"},
};

// The layer kind of the JPGIS template of that code, when there is one.
std::optional<std::int16_t> templateType(const std::string& code) {
    if (code.empty() || !modFunc::LayerTemplateExists("JPGIS", code)) return std::nullopt;
    SystemDbScope sys;
    if (!sys.open()) return std::nullopt;
    // The code comes from the file's element name and is bound as a parameter, so its characters
    // cannot alter the statement.
    auto rs = sys.db->OpenRecordset("SELECT [Type] FROM " + dao::bracketName("L_基盤地図情報") + " WHERE [Code]=?",
                                 dao::RecordsetType::ForwardOnly, {dao::Value(code)});
    if (rs->Eof()) return std::nullopt;
    return static_cast<std::int16_t>(rs->Get("Type").toInt());
}

bool hasNames(const std::vector<std::string>& names) {
    // A list of empty names counts as no attributes: such a record gets no row and makes no table.
    return std::any_of(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); });
}

void readRecord(const jpgis::JpgisReader& r, int kind, long i, std::vector<double>& X, std::vector<double>& Y,
                std::vector<std::string>& values, std::vector<std::string>& names) {
    if (kind == 0) {
        // The point is written through references to X[0] and Y[0], so the elements have to exist
        // first, whatever size the last record left.
        X.resize(1);
        Y.resize(1);
        r.GetPoint(i, X[0], Y[0], values, names);
    } else if (kind == 1) {
        r.GetLine(i, X, Y, values, names);
    } else {
        r.GetPolygon(i, X, Y, values, names);
    }
}

long countOf(const jpgis::JpgisReader& r, int kind) {
    return kind == 0 ? r.PointCount() : kind == 1 ? r.LineCount() : r.PolygonCount();
}

}  // namespace

bool BuildJpgisLayers(mapcontrol::IKelvra4& map, const jpgis::JpgisReader& reader, const std::string& sourcePath,
                      bool attrs, dao::Database& db, std::int32_t groupNo, std::int32_t firstLayerNo,
                      std::vector<LayerEntry>& layers, ImportPump& pump, Feedback& feedback) {
    // A dataset without a name takes the file's, so that its layers can be registered.
    std::string n = reader.LayerName();
    // The stem of map01.xml is map01. It serves for display names only: the template is looked up
    // by the reader's own name, so a file name cannot pick a template code.
    if (n.empty()) n = std::filesystem::path(sourcePath).stem().string();
    // A name that is a template code gives that code to the template's kind only: the
    // other kinds get numbers of their own and never share its layer.
    const std::optional<std::int16_t> template_ = templateType(reader.LayerName());
    bool templateCodeTaken = false;

    std::int32_t layerNo = firstLayerNo;
    int made = 0;
    std::vector<double> X, Y, Z;
    std::vector<std::string> values, names;
    for (int k = 0; k < 3; ++k) {
        const long count = countOf(reader, k);
        if (count <= 0) continue;
        const Kind& kind = kKinds[k];
        ++made;
        LayerEntry e;
        const bool isTemplate = template_ && *template_ == kind.type;
        templateCodeTaken = templateCodeTaken || isTemplate;
        // The number moves on even when the template's code is used. With firstLayerNo 12, a
        // template for points and a file of points and polygons, the points take the template code
        // and the polygons get the code built from 13.
        e.Code = isTemplate ? reader.LayerName() : "JP1" + FourDigits(layerNo);
        ++layerNo;
        e.Name = n + kind.suffix;
        e.Type = kind.type;
        e.Draw = true;
        e.IsActive = k == 0;
        e.Index = 200;
        layers.push_back(e);
        // e was copied into the list, so later changes such as HasAttrTable must go through this
        // index to reach the real entry.
        const std::size_t entry = layers.size() - 1;
        const std::string code = e.Code;
        map.KvrAddLayer(code, groupNo, kind.type, 200);

        // The table is made from the first record that has attributes; a layer without
        // a template keeps its column set, so that a new column is added only for a name
        // not seen before.
        bool table = false;
        std::unordered_set<std::string> columns;
        // A table made here takes its indexes back when the layer's rows are in.
        std::optional<IndexesDeferred> deferred;
        // Declared after deferred and so destroyed before it: the inserter is gone when the
        // indexes come back.
        AttributeRowByNameInsert byName(db, code);
        auto makeTable = [&](std::vector<std::string> probeNames) {
            std::vector<std::string> cleaned = probeNames;
            // A table that already exists is used as it stands and keeps its indexes; only a
            // failed creation with no table behind it ends the import.
            const bool made = modFunc::CreateAttributeTable(db, code, cleaned);
            if (!made && !db.TableExists("A_" + code))
                throw std::runtime_error("属性テーブルを作成できません。(A_" + code + ")");
            if (made) deferred.emplace(db, code);
            layers[entry].HasAttrTable = true;
            table = true;
            for (std::string& name : probeNames) {
                // Dots are dropped as in the insert loop below, so a.b is remembered as ab and
                // does not look new there. The names as the creation call left them are remembered
                // as well.
                std::erase(name, '.');
                columns.insert(name);
            }
            for (const std::string& name : cleaned) columns.insert(name);
        };
        if (attrs) {
            X.assign(1, 0);
            Y.assign(1, 0);
            readRecord(reader, k, 0, X, Y, values, names);
            if (hasNames(names)) makeTable(names);
        }

        feedback.setMessage(kind.message);
        feedback.setRange(0, static_cast<int>(std::min<long>(count, INT32_MAX)));
        feedback.setProgress(0);
        feedback.pump(true);

        // A free id is asked for once and then counted up for each record, with or without
        // attributes, so drawing and row share one id.
        std::int32_t id = map.KvrGetFreeDatID(code, groupNo, 0);
        for (long i = 0; i < count; ++i) {
            if ((i & 0xff) == 0) feedback.setProgress(static_cast<int>(i));
            readRecord(reader, k, i, X, Y, values, names);
            for (std::size_t j = 0; j < X.size(); ++j) {
                ConvertLatLonToProject(Y[j], X[j], X[j], Y[j]);
                pump.Tick();
            }
            if (k == 2) WritePolygonAsRead(X, Y);
            // Sized after the polygon step, so that Z matches X whatever length that step leaves.
            Z.assign(X.size(), 0.0);
            map.KvrAddDatEx(code, groupNo, id, 0, X, Y, Z);
            if (attrs && hasNames(names)) {
                if (!table) makeTable(names);
                if (isTemplate) {
                    // Only the values are passed, without names, so their order has to suit the
                    // template's columns.
                    modAttribute::InsertAttributeRow(db, code, groupNo, id, values);
                } else {
                    bool fresh = false;
                    // The loop runs through every name even once a fresh one is found, because the
                    // insert below needs all of them without dots. With columns a and b, the names
                    // a and c.d make cd fresh.
                    for (std::string& name : names) {
                        std::erase(name, '.');
                        fresh = fresh || (!name.empty() && !columns.count(name));
                    }
                    if (fresh) {
                        // The inserter is reset before the table gains columns. The new names are
                        // then remembered, so later records that have them go straight to the
                        // insert.
                        byName.Reset();
                        if (!modFunc::AddMissingAttributeFields(db, code, names))
                            throw std::runtime_error("属性テーブルに項目を追加できません。(A_" + code + ")");
                        columns.insert(names.begin(), names.end());
                    }
                    byName.Insert(groupNo, id, values, names);
                }
            }
            ++id;
            if (pump.FeatureDone()) return false;
        }
    }
    // A single layer carries the dataset's name alone, which the registration looks its
    // templates up by; not when the name is a template code its layer did not take, lest
    // the templates stand in for a layer they do not hold.
    if (made == 1 && (templateCodeTaken || !template_)) layers[1].Name = n;
    // Else the registration would stand the dataset's templates in for the layers it lacks.
    if (!G::IsProjectLoading) RefuseEmptyImport(map, layers, groupNo, sourcePath);
    return true;
}

bool ImportJpgisDom(mapcontrol::IKelvra4& map, const std::string& path, bool attrs, dao::Database& db,
                    std::int32_t groupNo, std::int32_t firstLayerNo, std::vector<LayerEntry>& layers,
                    const std::string& version, Feedback& feedback) {
    // Stands outside the try and so lasts until the error has been reported, while DrawingOff
    // inside it is already undone when the catch runs.
    DrawingKept kept(map);
    try {
        InitDatumConverter();
        // Entry 0 is an empty placeholder. BuildJpgisLayers relies on it when it renames a single
        // layer as layers[1].
        layers.assign(1, LayerEntry{});
        feedback.showProgress(true);
        // Declared before the reader, which keeps a pointer to it, so that it outlives the reader.
        ReadProgress progress(feedback);
        std::unique_ptr<jpgis::JpgisReader> reader;
        bool ok = false;
        const auto log = jpgis::importErrorLogPath(G::AppPath());
        // Generic because Progress and FileOpen are reached through the concrete class; afterwards
        // the reader is held by its base, which is all the build needs.
        auto open = [&](auto r) {
            r->Progress = &progress;
            r->setLogFile(log);
            ok = r->FileOpen(path, attrs);
            reader = std::move(r);
        };
        // Only the exact text VER1 picks the first-generation reader; any other version, an empty
        // one included, goes to the second.
        if (version == "VER1")
            open(std::make_unique<jpgis::jpgis_import>());
        else
            open(std::make_unique<jpgis::jpgis_import2>());
        if (!ok) {
            // A stop by the user ends quietly. Otherwise the last log entry, when there is one,
            // gives the reason shown.
            if (G::ImportAbortRequested) return false;
            const auto& entries = reader->logEntries();
            throw ImportRefusal("ファイルを読み込めません。\n" + path + (entries.empty() ? "" : "\n" + entries.back()) +
                                "\n(" + log.string() + ")");
        }
        DrawingOff off(map);
        ImportPump pump;
        return BuildJpgisLayers(map, *reader, path, attrs, db, groupNo, firstLayerNo, layers, pump, feedback);
    } catch (const std::exception& e) {
        ReportImportError(e);
        return false;
    }
}

// The version is ignored; it is taken so that both procedures fit the one wrapper used for
// registration.
bool ImportJpgisSax(mapcontrol::IKelvra4& map, const std::string& path, bool attrs, dao::Database& db,
                    std::int32_t groupNo, std::int32_t firstLayerNo, std::vector<LayerEntry>& layers,
                    const std::string&, Feedback& feedback) {
    jpgis::jpgis_import2_sax handler;
    jpgis::jpgis_import2_sax_err errors;
    handler.ErrorHandler = &errors;
    DrawingKept kept(map);
    try {
        InitDatumConverter();
        layers.assign(1, LayerEntry{});
        feedback.showProgress(true);
        ReadProgress progress(feedback);
        const auto log = jpgis::importErrorLogPath(G::AppPath());
        handler.setLogFile(log);
        handler.Progress = &progress;
        handler.SourcePath = path;
        handler.ReadStopped = false;
        xml::ParseError failure;
        const bool parsed = xml::parseFile(path, handler, &failure);
        // A stopped read is abandoned, not imported as if it were whole.
        if (handler.ReadStopped) return false;
        // Thrown before the build, so records gathered ahead of the broken place are dropped with
        // the handler.
        if (!parsed)
            throw std::runtime_error(path + ": " + failure.message + " (" + std::to_string(failure.line) + " 行, " +
                                     std::to_string(failure.column) + " 桁)");
        DrawingOff off(map);
        ImportPump pump;
        return BuildJpgisLayers(map, handler, path, attrs, db, groupNo, firstLayerNo, layers, pump, feedback);
    } catch (const std::exception& e) {
        ReportImportError(e);
        return false;
    }
}

void RegisterJpgisProcedures() {
    auto call = [](auto procedure) {
        // The procedure is captured by value because the returned function outlives this call.
        return [procedure](ImportRequest& r) {
            // Tested before db is dereferenced. This refusal arises outside the procedures' own
            // try, so it goes to whoever runs the import and not to ReportImportError here.
            if (!r.db) throw ImportRefusal("プロジェクトが開かれていません。");
            return procedure(r.map, r.path, r.attributes, *r.db, r.group, r.number, r.layers, r.version, *r.feedback);
        };
    };
    RegisterImportProcedure("ImportJpgisDom", call(&ImportJpgisDom));
    RegisterImportProcedure("ImportJpgisSax", call(&ImportJpgisSax));
}

}  // namespace dorn::modImport
