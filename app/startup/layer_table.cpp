// The layer table T_レイヤ of the project database and the array Layers it fills.
#include "app/startup/layer_table.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <unordered_set>

#include "app/startup/layer_row.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/main_services.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"

namespace dorn::modFunc {
namespace {

// The project database whose layer table could not be read whole: Layers then holds only
// part of it, so a save would shorten the stored table. Another database (a project
// opened or created since) is not affected.
std::weak_ptr<dao::Database>& failedLoad() {
    static std::weak_ptr<dao::Database> db;
    return db;
}

// The local tables named A_<code> of the database, names as stored. Attached tables are
// left out: their fields cannot be renamed, so they are no attribute tables.
std::unordered_set<std::string> attributeTableNames(dao::Database& db) {
    std::unordered_set<std::string> names;
    auto rs = db.OpenRecordset("SELECT [name] FROM [sqlite_schema] WHERE [type]='table'",
                               dao::RecordsetType::ForwardOnly);
    for (; !rs->Eof(); rs->MoveNext()) {
        std::string name = rs->Get(0).toString();
        if (name.starts_with("A_")) names.insert(std::move(name));
    }
    return names;
}

bool isAttributeTable(const std::unordered_set<std::string>& names, std::string_view code) {
    return names.contains("A_" + std::string(code));
}

void readLayer(const layer_row::Reader& row, LayerEntry& l, const std::unordered_set<std::string>& tables) {
    layer_row::LayerColumns rules;
    rules.fontSize = 9;
    rules.fontPos = 0;
    rules.fontStyle = 4;
    rules.index = 100;
    rules.minScale = 1;
    rules.maxScale = vb::Currency::fromTicks(1000000 * vb::Currency::scale);
    layer_row::readColumns(row, l, rules);
    l.HasAttrTable = isAttributeTable(tables, l.Code);
    l.Color2 = row.color("ColorR2", "ColorG2", "ColorB2", true);
    // Older tables lack these columns; nothing read here is ever an error of the load.
    layer_row::readOptionalColumns(row, l, 1, 1);
}

}  // namespace

bool CheckAttributeTable(std::string_view code) {
    try {
        if (!modGlobal::ProjDb) return false;
        // Table names compare exactly here, letter case included.
        auto rs = modGlobal::ProjDb->OpenRecordset(
            "SELECT [name] FROM [sqlite_schema] WHERE [type]='table' AND [name]=?", dao::RecordsetType::ForwardOnly,
            {dao::Value("A_" + std::string(code))});
        return !rs->Eof();
    } catch (const std::exception&) {
        return false;
    }
}

bool LoadLayerTable() {
    auto& layers = modGlobal::Layers;
    layers.reset();
    std::int32_t slot = 0;
    try {
        if (!modGlobal::ProjDb) throw dao::Error(dao::err::DatabaseClosed, "データベースが開かれていません。");
        dao::Database& db = *modGlobal::ProjDb;
        const auto tables = attributeTableNames(db);
        auto rs = db.OpenRecordset("SELECT * FROM [T_レイヤ] ORDER BY [No]", dao::RecordsetType::ForwardOnly);
        const layer_row::Reader row(*rs);
        for (; !rs->Eof(); rs->MoveNext()) {
            const std::int32_t n = row.longInt("No", std::nullopt);
            // Rows come in ascending No; a number below 1 has no slot of its own.
            if (n < 1) vb::raise(vb::SubscriptOutOfRange);
            if (n > layers.UBound()) layers.resize(n);
            slot = n;
            layers[n] = LayerEntry{};
            readLayer(row, layers[n], tables);
            slot = 0;
        }
    } catch (const std::exception& e) {
        // The row that failed is not half kept; the rows before it stay, and the table
        // is protected from a save of this partial array.
        if (slot > 0) layers[slot] = LayerEntry{};
        failedLoad() = modGlobal::ProjDb;
        ShowErrorMessage(e);
        return false;
    }
    failedLoad().reset();
    return true;
}

namespace {

// The template settings file names no project: the current file path holds it until a
// project is opened or created.
bool isTemplateSettingsFile(const std::string& path) {
    const auto templ = modGlobal::AppPath() / "dorn.ini";
    if (path == templ.string()) return true;
    std::error_code ec;
    return !path.empty() && std::filesystem::weakly_canonical(path, ec) == std::filesystem::weakly_canonical(templ, ec);
}

}  // namespace

bool SaveLayerTable(const std::string& projectFile) {
    if (isTemplateSettingsFile(projectFile)) return false;
    try {
        if (!modGlobal::ProjDb) throw dao::Error(dao::err::DatabaseClosed, "データベースが開かれていません。");
        dao::Database& db = *modGlobal::ProjDb;
        if (auto failed = failedLoad().lock(); failed && failed == modGlobal::ProjDb) {
            ShowMessage("レイヤ情報を読み込めなかったため、レイヤ情報は保存されません。", ui::Critical,
                       modGlobal::MainTitle);
            return false;
        }
        // All rows go or none: a failure part way leaves the stored table as it was.
        dao::Savepoint savepoint(db);
        db.Execute("DELETE * FROM [T_レイヤ]");
        auto rs = db.OpenRecordset("SELECT * FROM [T_レイヤ]", dao::RecordsetType::Dynaset);
        const auto has = [&](std::string_view c) { return rs->HasField(c); };
        const char* optionalColumns[] = {"BMPUseScale", "BMPMinScale", "BMPMaxScale", "IsLabelOnly",
                                         "IsSubLayer",  "ZMax",        "ZMin"};
        bool present[7];
        for (int i = 0; i < 7; ++i) present[i] = has(optionalColumns[i]);

        auto setColor = [&](const char* r, const char* g, const char* b, std::int32_t color) {
            const auto c = layer_row::split(color);
            rs->Set(r, c.r);
            rs->Set(g, c.g);
            rs->Set(b, c.b);
        };
        std::int32_t n = 1;
        const auto& layers = modGlobal::Layers;
        for (std::int32_t i = 1; i <= layers.UBound(); ++i) {
            const LayerEntry& l = layers[i];
            if (l.Code.empty()) continue;
            rs->AddNew();
            rs->Set("No", n++);
            rs->Set("Name", l.Name);
            rs->Set("Code", l.Code);
            rs->Set("Type", l.Type);
            rs->Set("Draw", l.Draw);
            rs->Set("FileType", l.FileType);
            setColor("ColorR", "ColorG", "ColorB", l.Color);
            setColor("PgnColorR", "PgnColorG", "PgnColorB", l.PgnColor);
            rs->Set("Style", l.Style);
            rs->Set("PgnStyle", l.PgnStyle);
            rs->Set("Width", l.Width);
            rs->Set("FillMode", !l.FillMode);
            rs->Set("PgnMode", !l.PgnMode);
            rs->Set("FontStyle", l.FontStyle);
            rs->Set("AtrLabNo", l.AtrLabNo);
            rs->Set("FontName", l.FontName);
            rs->Set("FontSize", l.FontSize);
            rs->Set("FontPos", l.FontPos);
            rs->Set("FontUline", l.FontUline);
            rs->Set("FontStrike", l.FontStrike);
            rs->Set("Index", l.Index);
            rs->Set("BMPPath", l.BMPPath);
            rs->Set("BMPPos", l.BMPPos);
            rs->Set("BMPAPath", l.BMPAPath);
            rs->Set("MinScale", l.MinScale);
            rs->Set("MaxScale", l.MaxScale.toDouble());
            rs->Set("IsActive", l.IsActive);
            rs->Set("IsEdit", l.IsEdit);
            setColor("FontColorR", "FontColorG", "FontColorB", l.FontColor);
            setColor("ColorR2", "ColorG2", "ColorB2", l.Color2);
            const dao::Value optionalValues[] = {l.BMPUseScale, l.BMPMinScale, l.BMPMaxScale, l.IsLabelOnly,
                                                 l.IsSubLayer,  l.ZMax,        l.ZMin};
            for (int k = 0; k < 7; ++k) {
                if (!present[k]) continue;
                try {
                    rs->Set(optionalColumns[k], optionalValues[k]);
                } catch (const std::exception&) {
                    // A value the column refuses is left out of the row.
                }
            }
            rs->Update();
        }
        rs->Close();
        savepoint.Release();
        return true;
    } catch (const std::exception& e) {
        ShowErrorMessage(e);
        return false;
    }
}

}  // namespace dorn::modFunc
