/*
 * Connects the cutting tools to the two stores a figure lives in. The selection and the points
 * come from the map control, while the attribute row comes from the layer's A_<code> table, keyed
 * by [Group] and [DatID]. ReadRow leaves the two keys out of what it returns, so InsertRow can
 * store the same values under another id from FreeId. Nothing here opens a savepoint, so a caller
 * that writes several rows as one step has to hold its own.
 */
#include "app/analysis/cut/figures.h"

#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/sql_dialect.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::analysis {

namespace {
namespace G = modGlobal;
std::string tableOf(const std::string& code) { return dao::bracketName("A_" + code); }
}  // namespace

std::vector<FigureRef> SelectedFigures(mapcontrol::IKelvra4& map) { return modFigures::ActiveFigures(map); }

std::vector<FigureRef> SelectedPolygons(mapcontrol::IKelvra4& map) {
    std::vector<FigureRef> out;
    // The returned vector lives until the loop ends, so its elements can be moved out instead of
    // copied.
    for (FigureRef& f : SelectedFigures(map)) {
        const std::int32_t li = modFunc::FindLayerIndexByCode(f.code);
        // The li >= 1 test has to stay first, because it guards the index into Layers.
        if (li >= 1 && G::Layers[static_cast<std::size_t>(li)].Type == 3) out.push_back(std::move(f));
    }
    return out;
}

bool ReadPoints(mapcontrol::IKelvra4& map, const FigureRef& f, std::vector<double>& x, std::vector<double>& y) {
    std::int32_t type = 0, tag = 0, count = 0, active = 0;
    // The figure at its place, when the selection gave one: its id may name others.
    const bool placed = f.place >= 0;
    if (placed ? !map.KvrGetDatInfoAt(f.code, f.group, f.place, type, tag, count, active)
               : !map.KvrGetDatInfoEx(f.code, f.group, f.id, type, tag, count, active))
        return false;
    // Both vectors get their full length before the control fills them; a negative count is taken
    // as 0.
    x.assign(static_cast<std::size_t>(std::max(count, 0)), 0.0);
    y.assign(x.size(), 0.0);
    // A figure without points still counts as read, so callers must look at the size themselves,
    // as CutLine does for lines under two points.
    if (x.empty()) return true;
    return placed ? map.KvrGetDatPntAt(f.code, f.group, f.place, x, y, {}) : map.KvrGetDatPnt(f.code, f.group, f.id, x, y);
}

std::optional<std::vector<dao::Value>> ReadRow(dao::Database& db, const FigureRef& f) {
    auto rs = db.OpenRecordset("SELECT * FROM " + tableOf(f.code) + " WHERE [Group] = ? AND [DatID] = ?",
                               dao::RecordsetType::ForwardOnly, {dao::Value(f.group), dao::Value(f.id)});
    if (rs->Eof()) return std::nullopt;
    std::vector<dao::Value> values;
    // Starts at 2 to pass over the key columns, which must therefore be the first two of the
    // table.
    for (int k = 2; k < rs->FieldCount(); ++k) values.push_back(rs->Get(k));
    return values;
}

void InsertRow(dao::Database& db, const FigureRef& f, const std::vector<dao::Value>& values) {
    std::vector<dao::Value> params = {dao::Value(f.group), dao::Value(f.id)};
    if (values.empty()) {
        db.Execute("INSERT INTO " + tableOf(f.code) + " ([Group], [DatID]) VALUES (?, ?)", params);
        return;
    }
    // The INSERT names no columns, so the values must match the table's own column order and
    // count. Two values give the marks "?, ?, ?, ?" and four parameters, the keys first.
    std::string marks = "?, ?";
    for (const dao::Value& v : values) {
        marks += ", ?";
        params.push_back(v);
    }
    db.Execute("INSERT INTO " + tableOf(f.code) + " VALUES (" + marks + ")", params);
}

void DeleteRows(dao::Database& db, const FigureRef& f) {
    db.Execute("DELETE FROM " + tableOf(f.code) + " WHERE [Group] = ? AND [DatID] = ?",
               {dao::Value(f.group), dao::Value(f.id)});
}

std::int32_t FreeId(mapcontrol::IKelvra4& map, const std::string& code, std::int32_t group) {
    // Asking a missing group would show the control's error box.
    if (map.KvrGetLayDatCnt(code, group) <= 0) return 1;
    return std::max(map.KvrGetFreeDatID(code, group, 0), 1);
}

}  // namespace dorn::analysis
