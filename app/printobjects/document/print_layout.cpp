/*
 * Works out the page area inside the margins, tells templates from layouts, and moves the layer
 * and raster switches between the running map, a LayoutVisibility and the rows of T_印刷レイヤ. Both
 * functions that build a LayoutVisibility size it from the project's global Layers and
 * RasterSettings, so these must be loaded first and the indexes of all of them match.
 * WriteVisibility only inserts: the old rows of a number have to go first through
 * DeleteLayoutRows, or the older row of a code would win at the next read.
 */
#include "app/printobjects/document/print_layout.h"

#include <string_view>
#include <unordered_map>

#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/vb/strings.h"

namespace dorn::printobjects {
namespace G = modGlobal;

namespace {

// The key T_印刷レイヤ.Code compares by: its column ignores ASCII case.
std::string codeKey(std::string_view code) { return vb::LCase(code); }

}  // namespace

// An inch is 1440 twips or 25.4 mm, so a margin of 10 mm is about 567 twips. On a page 11906 twips
// wide, 10 mm on both sides leaves about 10772.
PageArea PrintableArea(const PrintLayout& layout, double pageWidth, double pageHeight) {
    const double twipsPerMm = 1440.0 / 25.4;
    PageArea a{layout.MLeft * twipsPerMm, layout.MTop * twipsPerMm,
               pageWidth - (layout.MLeft + layout.MRight) * twipsPerMm,
               pageHeight - (layout.MTop + layout.MBottom) * twipsPerMm};
    // Margins of 150 and 100 mm on that page would give a width of about -2267, so the whole page
    // is used. A negative left or top margin ends here too.
    if (a.Left < 0 || a.Top < 0 || a.Width <= 0 || a.Height <= 0) a = {0, 0, pageWidth, pageHeight};
    return a;
}

bool IsTemplateRow(const dao::Value& x, const dao::Value& y) {
    if (x.IsNull() || y.IsNull()) return true;
    return x.toDouble() == -1 || y.toDouble() == -1;
}

LayoutVisibility VisibilityOfMap() {
    LayoutVisibility v;
    v.Layers.resize(G::Layers.UBound());
    v.Rasters.resize(G::RasterSettings.UBound());
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
        const LayerEntry& e = G::Layers[static_cast<std::size_t>(i)];
        // A layer without a code keeps the default entry, so later layers stay at their own index;
        // WriteVisibility skips such an entry.
        if (!e.Code.empty()) v.Layers[static_cast<std::size_t>(i)] = {e.Code, e.Draw};
    }
    for (std::int32_t i = 1; i <= G::RasterSettings.UBound(); ++i) {
        const RasterSettingEntry& r = G::RasterSettings[static_cast<std::size_t>(i)];
        v.Rasters[static_cast<std::size_t>(i)] = {r.Name, r.Show != 0};
    }
    return v;
}

LayoutVisibility ReadVisibility(dao::Database& db, std::int32_t no) {
    LayoutVisibility v;
    v.Layers.resize(G::Layers.UBound());
    v.Rasters.resize(G::RasterSettings.UBound());
    // One read of the layout's rows; the first row of each code wins, layer rows and
    // raster rows apart so a raster named like a layer code takes no layer's switch.
    std::unordered_map<std::string, bool> layerRows, rasterRows;
    auto rs = db.OpenRecordset("SELECT [Code], [Draw], [Raster] FROM [T_印刷レイヤ] WHERE [No]=?",
                               dao::RecordsetType::ForwardOnly, {no});
    for (; !rs->Eof(); rs->MoveNext()) {
        const dao::Value code = rs->Get(0);
        if (code.IsNull()) continue;
        auto& rows = rs->Get(2).toBool() ? rasterRows : layerRows;
        // emplace leaves a key that is already there alone, which is how the first row wins: "A01"
        // drawn, then "a01" not drawn, share one key and stay drawn.
        rows.emplace(codeKey(code.toString()), rs->Get(1).toBool());
    }
    rs->Close();
    for (std::int32_t i = 1; i <= G::RasterSettings.UBound(); ++i) {
        const std::string& name = G::RasterSettings[static_cast<std::size_t>(i)].Name;
        const auto it = rasterRows.find(codeKey(name));
        // The entries follow the project's list, not the rows, so a stored name the project no
        // longer has is dropped.
        v.Rasters[static_cast<std::size_t>(i)] = {name, it != rasterRows.end() && it->second};
    }
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
        const std::string& code = G::Layers[static_cast<std::size_t>(i)].Code;
        if (code.empty()) continue;
        const auto it = layerRows.find(codeKey(code));
        v.Layers[static_cast<std::size_t>(i)] = {code, it != layerRows.end() && it->second};
    }
    return v;
}

void WriteVisibility(dao::Database& db, std::int32_t no, const LayoutVisibility& v) {
    for (const VisibilityEntry& e : v.Layers) {
        if (e.Code.empty()) continue;
        // Raster is left out for a layer; ReadVisibility takes an empty Raster as a layer row.
        db.Execute("INSERT INTO [T_印刷レイヤ] ([No], [Code], [Draw]) VALUES (?, ?, ?)", {no, e.Code, e.Draw});
    }
    for (const VisibilityEntry& e : v.Rasters)
        db.Execute("INSERT INTO [T_印刷レイヤ] ([No], [Code], [Draw], [Raster]) VALUES (?, ?, ?, ?)",
                   {no, e.Code, e.Draw, true});
}

// No transaction is opened here: if a delete fails, the tables before it stay emptied unless the
// caller rolls back. The page table itself matches the prefix, and each matching table needs a No
// column.
void DeleteLayoutRows(dao::Database& db, std::int32_t no) {
    for (const dao::TableDef& t : db.TableDefs()) {
        // One of the two bits in the mask is enough to pass a table over.
        if (t.Attributes & 0x80000002) continue;
        // The first four characters, "T_印刷".
        if (vb::Left(t.Name, 4) != "T_印刷") continue;
        db.Execute("DELETE * FROM " + dao::bracketName(t.Name) + " WHERE [No]=?", {no});
    }
}

}  // namespace dorn::printobjects
