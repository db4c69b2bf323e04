#pragma once
// What the cutting tools read and write of a figure: the selection as the control reports
// it, a figure's points, and its attribute row copied as stored.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/mainwindow/modFigures.h"
#include "common/dao/dao.h"

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::analysis {

// A figure by layer code, group, data id and place in its group, as the main window's figure
// commands name it.
using FigureRef = modFigures::Figure;
// The same figure: by place when both have one (an id may name several figures), else by id.
inline bool SameFigure(const FigureRef& a, const FigureRef& b) {
    return a.code == b.code && a.group == b.group && a.id == b.id && (a.place < 0 || b.place < 0 || a.place == b.place);
}

// The active figures in the control's order, with their places.
std::vector<FigureRef> SelectedFigures(mapcontrol::IKelvra4& map);
// Those of them whose layer is a polygon layer of the layer table.
std::vector<FigureRef> SelectedPolygons(mapcontrol::IKelvra4& map);

// The figure's points in map coordinates (the figure at its place when it has one, else the
// first of its id); false when the control does not hold it.
bool ReadPoints(mapcontrol::IKelvra4& map, const FigureRef& f, std::vector<double>& x, std::vector<double>& y);

// The figure's attribute values after [Group] and [DatID], as stored (Null kept); nullopt
// when A_<code> has no row for it. The first row when there are several.
std::optional<std::vector<dao::Value>> ReadRow(dao::Database& db, const FigureRef& f);
// A row of A_<code> for the figure with those values after the keys; none gives the keys
// alone.
void InsertRow(dao::Database& db, const FigureRef& f, const std::vector<dao::Value>& values);
void DeleteRows(dao::Database& db, const FigureRef& f);

// The first id that a figure added to the group may take: one more than the largest, 1 for
// a group that holds nothing or does not exist yet.
std::int32_t FreeId(mapcontrol::IKelvra4& map, const std::string& code, std::int32_t group);

}  // namespace dorn::analysis
