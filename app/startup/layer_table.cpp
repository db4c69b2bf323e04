// The layer table T_レイヤ of the project database and the array Layers it fills.
#include <exception>
#include <memory>
#include <unordered_set>

#include "app/startup/layer_row.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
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
    l.Name = row.text("Name", std::nullopt);
    l.Code = row.text("Code", std::nullopt);
    l.Type = row.integer("Type", std::nullopt);
    l.Draw = row.flag("Draw", std::nullopt);
    l.FileType = row.text("FileType", std::nullopt);
    l.Color = row.color("ColorR", "ColorG", "ColorB", false);
    l.PgnColor = row.color("PgnColorR", "PgnColorG", "PgnColorB", true);
    l.Style = row.integer("Style", std::nullopt);
    l.PgnStyle = row.integer("PgnStyle", std::nullopt);
    l.Width = row.integer("Width", std::nullopt);
    l.FillMode = !row.flag("FillMode", std::nullopt);
    l.PgnMode = !row.flag("PgnMode", std::nullopt);
    l.FontName = row.text("FontName", "");
    l.FontSize = row.integer("FontSize", 9);
    l.FontPos = row.integer("FontPos", 0);
    l.FontStyle = row.longInt("FontStyle", 4);
    l.AtrLabNo = row.longInt("AtrLabNo", 0);
    l.FontUline = row.integer("FontUline", std::nullopt);
    l.FontStrike = row.integer("FontStrike", std::nullopt);
    l.Index = row.longInt("Index", 100);
    l.BMPPath = row.text("BMPPath", "");
    l.BMPAPath = row.text("BMPAPath", "");
    l.MinScale = row.longInt("MinScale", 1);
    l.MaxScale = row.currency("MaxScale", vb::Currency::fromTicks(1000000 * vb::Currency::scale));
    l.IsActive = row.flag("IsActive", std::nullopt);
    l.IsEdit = row.flag("IsEdit", std::nullopt);
    l.BMPPos = row.integer("BMPPos", 0);
    l.HasAttrTable = isAttributeTable(tables, l.Code);
    l.FontColor = row.color("FontColorR", "FontColorG", "FontColorB", true);
    l.Color2 = row.color("ColorR2", "ColorG2", "ColorB2", true);

    // Older tables lack these columns; nothing read here is ever an error of the load.
    auto optional = [](auto read) {
        try {
            read();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    if (!optional([&] { l.BMPUseScale = row.flag("BMPUseScale", std::nullopt); })) {
        l.BMPUseScale = false;
        l.BMPMinScale = 1;
        l.BMPMaxScale = 1;
    }
    optional([&] { l.BMPMinScale = row.real("BMPMinScale", std::nullopt); });
    optional([&] { l.BMPMaxScale = row.real("BMPMaxScale", std::nullopt); });
    optional([&] { l.IsLabelOnly = row.flag("IsLabelOnly", std::nullopt); });
    optional([&] { l.IsSubLayer = row.flag("IsSubLayer", std::nullopt); });
    optional([&] { l.ZMax = row.real("ZMax", 1.0); });
    optional([&] { l.ZMin = row.real("ZMin", 1.0); });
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

bool SaveLayerTable(const std::string& projectFile) {
    if (projectFile == (modGlobal::AppPath() / "dorn.ini").string()) return false;
    try {
        if (!modGlobal::ProjDb) throw dao::Error(dao::err::DatabaseClosed, "データベースが開かれていません。");
        dao::Database& db = *modGlobal::ProjDb;
        if (auto failed = failedLoad().lock(); failed && failed == modGlobal::ProjDb) {
            ui::MsgBox("レイヤ情報を読み込めなかったため、レイヤ情報は保存されません。", ui::Critical,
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
            const auto c = layer_row::split(l.Color);
            rs->Set("ColorR", c.r);
            rs->Set("ColorG", c.g);
            rs->Set("ColorB", c.b);
            const auto p = layer_row::split(l.PgnColor);
            rs->Set("PgnColorR", p.r);
            rs->Set("PgnColorG", p.g);
            rs->Set("PgnColorB", p.b);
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
            const auto f = layer_row::split(l.FontColor);
            rs->Set("FontColorR", f.r);
            rs->Set("FontColorG", f.g);
            rs->Set("FontColorB", f.b);
            const auto c2 = layer_row::split(l.Color2);
            rs->Set("ColorR2", c2.r);
            rs->Set("ColorG2", c2.g);
            rs->Set("ColorB2", c2.b);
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
