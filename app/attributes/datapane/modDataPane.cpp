/*
 * Holds the pane's logic that needs no window of its own: what its boxes list, how grid rows
 * become feature ids, link values or sort keys, and how features are selected, jumped to and
 * zoomed to. The lists come from the global layer, link and selection tables, which count from 1.
 * A row usually goes through RowFeature first, and the resulting id then goes to the map
 * functions. For a zoom, ExtendExtentByFeature gathers an Extent over one or more features and
 * ZoomForExtent turns it into a zoom value.
 */
#include "app/attributes/datapane/modDataPane.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "app/startup/feedback.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/figure_places.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modDataPane {
namespace G = modGlobal;

PaneLists BuildPaneLists() {
    PaneLists out;
    const bool filter = G::SelectionFilterOn;
    std::unordered_set<std::string> selectedCodes, selectedTables;
    // The sets are filled and consulted only while the filter is on; with it off, an empty
    // selection does not empty the lists.
    if (filter) {
        for (const auto& s : G::SelectionLayerList) selectedCodes.insert(s.Code);
        for (const auto& s : G::SelectionLinkList) selectedTables.insert(s.Table);
    }
    const std::int32_t last = G::Layers.UBound();
    for (std::int32_t i = 1; i <= last; ++i) {
        const LayerEntry& l = G::Layers[std::size_t(i)];
        if (l.Code.empty() || !l.HasAttrTable) continue;
        if (filter && !selectedCodes.count(l.Code)) continue;
        // The two lists grow together, so a position in the box also finds the layer's index.
        out.layerIndexes.push_back(i);
        out.layerNames.push_back(l.Name);
    }
    // The first definition of each code, as FindLinkDefinition finds it.
    std::unordered_map<std::string, std::int32_t> linkOf;
    // Walking down lets a lower entry overwrite a higher one: for a code defined at 2 and 5, 5 is
    // stored first and 2 remains.
    for (std::int32_t k = G::LinkDefinitions.UBound(); k >= 1; --k)
        linkOf[G::LinkDefinitions[std::size_t(k)].Code] = k;
    // Links are listed in the order of their layers, not of their definitions. A layer needs no
    // attribute table of its own to appear here.
    for (std::int32_t i = 1; i <= last; ++i) {
        const LayerEntry& l = G::Layers[std::size_t(i)];
        if (l.Code.empty()) continue;
        const auto it = linkOf.find(l.Code);
        if (it == linkOf.end()) continue;
        const LinkDefinition& def = G::LinkDefinitions[std::size_t(it->second)];
        if (def.Table.empty()) continue;
        if (filter && !selectedTables.count(def.Table)) continue;
        out.linkNames.push_back(def.Name);
    }
    return out;
}

// With items A, B, C, a previous choice of B gives 1 and an unlisted one gives 0. An empty list
// gives -1, on which the pane empties its grid. Of equal names the first is taken.
int ChoiceAfterRebuild(const std::vector<std::string>& items, const std::string& previous) {
    if (items.empty()) return -1;
    const auto it = std::find(items.begin(), items.end(), previous);
    return it == items.end() ? 0 : int(it - items.begin());
}

std::string InfoText(int currentRow, int rowCount, int blockRow1, int blockRow2) {
    std::string text = std::to_string(currentRow) + " / " + std::to_string(rowCount) + "件 ";
    // Both ends count: row 3 of 20 with block 3 to 5 gives "3 / 20件 ( 3件選択中 ) ". A block of one
    // row adds nothing.
    const int n = blockRow2 - blockRow1 + 1;
    if (n > 1) text += "( " + std::to_string(n) + "件選択中 ) ";
    return text;
}

// Columns 1, 2 and 3 hold code, group and id. A row outside the grid, text that is not a number,
// or a number CLng cannot convert gives no feature, so callers need no checks of their own.
std::optional<FeatureId> RowFeature(const ui::Grid& grid, int row) {
    if (row < 1 || row > grid.maxRows()) return std::nullopt;
    const auto group = vb::parseNumber(grid.text(2, row).toStdString());
    const auto datId = vb::parseNumber(grid.text(3, row).toStdString());
    if (!group || !datId) return std::nullopt;
    try {
        return FeatureId{grid.text(1, row).toStdString(), vb::CLng(*group), vb::CLng(*datId)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<std::string> LinkRowValues(const ui::Grid& grid, int row) {
    // Slot 0 stays empty so that values[c] is column c.
    std::vector<std::string> values(1);
    for (int c = 1; c <= grid.maxCols(); ++c) values.push_back(grid.text(c, row).toStdString());
    return values;
}

std::vector<ui::SortKey> SortKeys(const ui::Grid& grid, bool ascending) {
    int first = 0, last = 0;
    const int rows = grid.maxRows();
    for (int c = 1; c <= grid.maxCols(); ++c) {
        bool counted = false;
        for (int r = 1; r <= rows && !counted; ++r) counted = grid.isCellSelected(c, r);
        if (!counted) continue;
        if (!first) first = c;
        last = c;
    }
    std::vector<ui::SortKey> keys;
    // A lone active cell is no selected block: its column is the key.
    if (!first && grid.activeCol() >= 1 && grid.activeRow() >= 1) first = last = grid.activeCol();
    // Every column between the first and last selected one becomes a key, left to right, even one
    // without a selected cell: selecting in 2 and 4 gives 2, 3, 4.
    if (first)
        for (int c = first; c <= last; ++c) keys.push_back({c, ascending});
    return keys;
}

void Extent::add(double x, double y) {
    // The first point sets all four sides; otherwise the fields' starting values would count as a
    // point.
    if (!set) {
        maxX = minX = x;
        maxY = minY = y;
        set = true;
        return;
    }
    maxX = std::max(maxX, x);
    minX = std::min(minX, x);
    maxY = std::max(maxY, y);
    minY = std::min(minY, y);
}

void ExtendExtentByFeature(mapcontrol::IKelvra4& map, const FeatureId& f, Extent& extent, Feedback* wait) {
    const std::int32_t layer = modFunc::FindLayerIndexByCode(f.code);
    // An unknown code gives a negative index and is still read below, since only a known point
    // layer is left out.
    if (layer >= 0 && G::Layers[std::size_t(layer)].Type == 1) return;  // points give no extent
    std::vector<double> x, y;
    std::vector<std::size_t> starts;
    // A feature that cannot be read leaves the extent as it was, so the others in a block still
    // count.
    if (!mapcontrol::ReadFeature(map, f.code, f.group, f.datId, x, y, starts)) return;
    if (wait) wait->pump();
    for (std::size_t i = 0; i < x.size(); ++i) extent.add(x[i], y[i]);
}

void SelectFeature(mapcontrol::IKelvra4& map, const FeatureId& f) {
    std::vector<std::int32_t> places;
    // One id can stand at several places in the map's data, and each of them is made active.
    // Nothing is cleared here; that is up to the caller.
    map.KvrGetDatPlaces(f.code, f.group, f.datId, places);
    for (const std::int32_t p : places) map.KvrSetActDatAt(f.code, f.group, p, true);
}

void JumpToFeature(mapcontrol::IKelvra4& map, const FeatureId& f) {
    map.KvrResetActiveAll();
    std::vector<std::int32_t> places;
    map.KvrGetDatPlaces(f.code, f.group, f.datId, places);
    mapcontrol::JumpToFigures(map, f.code, f.group, places, true);
}

std::optional<std::int32_t> ZoomForExtent(mapcontrol::IKelvra4& map, const Extent& e, QSize view) {
    if (!e.set) return std::nullopt;
    const double height = e.maxY - e.minY;
    const double width = e.maxX - e.minX;
    // A feature without width or height, such as a straight horizontal line, gives no ratio to
    // divide by, so the zoom stays.
    if (height == 0 || width == 0) return std::nullopt;
    const double y0 = map.KvrGetScreenPosY(0);
    const double x0 = map.KvrGetScreenPosX(0);
    const double y1 = map.KvrGetScreenPosY(view.height());
    const double x1 = map.KvrGetScreenPosX(view.width());
    const double heightRatio = std::fabs((y1 - y0) / height);
    const double widthRatio = std::fabs((x1 - x0) / width);
    // The tighter direction decides. With a view of 1000 by 800 and an extent 100 wide and 200
    // high, the ratios are 10 and 4, so 4 is used and a zoom of 10000 becomes 10000 / 4 * 1.5 =
    // 3750. The factor 1.5 leaves a margin around the feature.
    const double ratio = std::min(heightRatio, widthRatio);
    // Written as a negated comparison so that a ratio that is not a number is turned away along
    // with zero.
    if (!(ratio > 0)) return std::nullopt;
    try {
        return vb::CLng(map.get_Zoom() / ratio * 1.5);
    } catch (const std::exception&) {
        return std::nullopt;  // beyond the zoom's range: left as it is
    }
}

}  // namespace dorn::modDataPane
