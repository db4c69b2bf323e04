#pragma once
// What the attribute data pane shows and does, apart from its window: the layers and
// links it offers, its information text, the feature of a grid row, the sort keys of a
// selection and the zoom to the extent of features.

#include <QSize>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/startup/feedback.h"
#include "common/ui/grid.h"

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::modDataPane {

// The entries of the two boxes: layer names with their index in Layers, link names.
struct PaneLists {
    std::vector<std::string> layerNames;
    std::vector<std::int32_t> layerIndexes;  // parallel to layerNames
    std::vector<std::string> linkNames;
};

// Layers with a code and an attribute table, in table order; links of those layers'
// definitions that name a table. With the selection filter on, only layers with a
// selected feature and links whose table has a selected row.
PaneLists BuildPaneLists();

// The item to choose after a rebuild: the first equal to the previous text, else 0; -1
// for an empty list.
int ChoiceAfterRebuild(const std::vector<std::string>& items, const std::string& previous);

// "12 / 340件 " and, for a block of more than one row, "( 5件選択中 ) " after it.
std::string InfoText(int currentRow, int rowCount, int blockRow1, int blockRow2);

struct FeatureId {
    std::string code;
    std::int32_t group = 0;
    std::int32_t datId = 0;
};
// The feature of a row of the attribute grid (hidden columns 1-3); nullopt when the row
// does not exist or its numbers do not read as 32-bit integers.
std::optional<FeatureId> RowFeature(const ui::Grid& grid, int row);
// The texts of a row's columns 1..n at values[1..n]; values[0] stays empty.
std::vector<std::string> LinkRowValues(const ui::Grid& grid, int row);

// One key a column, from the first to the last column with a selected cell; with no block
// selected, the active cell's column.
std::vector<ui::SortKey> SortKeys(const ui::Grid& grid, bool ascending);

// A rectangle in map coordinates that knows whether a point has widened it.
struct Extent {
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    bool set = false;
    void add(double x, double y);
    double centreX() const { return (maxX + minX) / 2; }
    double centreY() const { return (maxY + minY) / 2; }
};

// Widens the extent by every point of the feature's figures. Features of point layers and features
// without points leave it as it was; so does a feature the map does not hold.
void ExtendExtentByFeature(mapcontrol::IKelvra4& map, const FeatureId& feature, Extent& extent,
                           Feedback* wait = nullptr);

// Selects every figure of the feature (the parts of one id), as a row stands for them all.
void SelectFeature(mapcontrol::IKelvra4& map, const FeatureId& feature);
// Clears the selection, selects every figure of the feature and centres the view on the
// mean of their points.
void JumpToFeature(mapcontrol::IKelvra4& map, const FeatureId& feature);

// The zoom at which the extent fills two thirds of the view (viewPixels wide and high) in
// its tighter direction; nullopt when the extent is unset or flat in either direction.
std::optional<std::int32_t> ZoomForExtent(mapcontrol::IKelvra4& map, const Extent& extent, QSize viewPixels);

}  // namespace dorn::modDataPane
