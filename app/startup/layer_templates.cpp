// The layer templates of the system database: the fixed layers of a data kind, appended
// to Layers the first time a project takes data of that kind.
#include "app/startup/layer_templates.h"

#include <exception>
#include <memory>

#include "app/startup/layer_row.h"
#include "app/startup/modDB.h"
#include "app/startup/modFunc.h"
#include "app/startup/layer_table.h"
#include "app/startup/modGlobal.h"
#include "common/dao/sql_dialect.h"

namespace dorn::modFunc {
namespace {

// The template table of a kind; empty for a kind without templates. Compared exactly.
std::string templateTable(std::string_view kind) {
    static const std::pair<std::string_view, std::string_view> tables[] = {
        {"DM", "L_DM"},   {"河川基盤", "L_河川基盤"}, {"数値地図2500", "L_数値地図2500"},
        {"数値地図25000", "L_数値地図25000"}, {"HTF", "L_HTF"}, {"EDIT", "L_EDIT"},
        {"JPGIS", "L_基盤地図情報"}};
    for (const auto& [k, t] : tables)
        if (k == kind) return std::string(t);
    return {};
}

// A handle on the system database for one call, closed on every way out.
struct SystemDbHandle {
    std::shared_ptr<dao::Database> db;
    ~SystemDbHandle() { modDB::CloseDb(db); }
};

bool holdsCode(dao::Database& db, const std::string& table, std::string_view code) {
    auto rs = db.OpenRecordset("SELECT [Code] FROM " + dao::bracketName(table) + " WHERE [Code]=?",
                               dao::RecordsetType::ForwardOnly, {dao::Value(code)});
    return !rs->Eof();
}

void readTemplate(const layer_row::Reader& row, LayerEntry& l) {
    layer_row::LayerColumns rules;
    rules.colorNullGivesZero = true;
    // Templates have no label colour of their own: the second colour serves both.
    rules.fontColor[0] = "ColorR2";
    rules.fontColor[1] = "ColorG2";
    rules.fontColor[2] = "ColorB2";
    layer_row::readColumns(row, l, rules);
    l.HasAttrTable = CheckAttributeTable(l.Code);
    l.Color2 = l.FontColor;
    layer_row::readOptionalColumns(row, l, l.MinScale, l.MaxScale.toDouble());
}

}  // namespace

bool LoadLayerTemplates(std::string_view kind, std::string_view code) {
    auto& layers = modGlobal::Layers;
    try {
        bool present = false;
        for (std::int32_t i = 1; i <= layers.UBound(); ++i) {
            if (layers[i].FileType != kind || layers[i].Code.empty()) continue;
            layers[i].HasAttrTable = CheckAttributeTable(layers[i].Code);
            present = true;
        }
        if (present) return false;
        const std::string table = templateTable(kind);
        if (table.empty()) return false;

        SystemDbHandle sys;
        if (!modDB::OpenDb(modDB::SystemDbPath(), sys.db, modDB::ConnectString())) return false;
        if (!code.empty() && !holdsCode(*sys.db, table, code)) return false;

        auto rs = sys.db->OpenRecordset("SELECT * FROM " + dao::bracketName(table) + " ORDER BY [No]",
                                        dao::RecordsetType::ForwardOnly);
        const layer_row::Reader row(*rs);
        for (; !rs->Eof(); rs->MoveNext()) {
            // The entry is appended first: a failing row keeps what was read of it.
            const std::int32_t n = layers.append(LayerEntry{});
            readTemplate(row, layers[n]);
        }
        return true;
    } catch (const std::exception& e) {
        ShowErrorMessage(e);
        return false;
    }
}

bool LayerTemplateExists(std::string_view kind, std::string_view code) {
    try {
        const std::string table = templateTable(kind);
        if (table.empty()) return false;
        SystemDbHandle sys;
        if (!modDB::OpenDb(modDB::SystemDbPath(), sys.db, modDB::ConnectString())) return false;
        return code.empty() || holdsCode(*sys.db, table, code);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace dorn::modFunc
