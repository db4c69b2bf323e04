#pragma once
// The legend made from the project's own styling: the list of layers and sub-layer
// classes the user picks from, and the legend built from the picked rows. Plain data and
// free functions, so all of it runs without the dialog.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/layerprops/sublayers/modSubLayerData.h"

namespace dorn {
struct LayerEntry;
namespace modLayerTree {
class LayerTree;
}
namespace printobjects {
class clsLegend;
}
namespace ui {
class PageDocument;
}
}  // namespace dorn

namespace dorn::modMakeLegend {

// One row of the list.
struct LegendSourceEntry {
    std::int16_t IsSubLayer = 0;  // 0 a layer row, -1 a class row
    std::string Code;
    std::int32_t Index = 0;  // the class; 0 for a layer row
    std::string Text;        // what the list shows: the layer's whole name or the class name
    bool operator==(const LegendSourceEntry&) const = default;
};

struct SourceOptions {
    bool shownOnly = true;  // only what the main map shows
    bool layers = true;
    bool classes = false;
};

using ClassStyles = std::unordered_map<std::string, std::vector<modSubLayerData::SubLayerClass>>;

// Whether the layer tree shows class `index` of the layer: its class node (the layer's key
// + "." + the class number) reads on.
bool IsClassShownInLayerTree(const modLayerTree::LayerTree& tree, const LayerEntry& layer, std::int32_t index);

// The rows for the options, in layer-table order, each layer's classes after it in Index
// order. Only point, line and polygon layers are listed. Without a tree no class counts as
// shown.
std::vector<LegendSourceEntry> FillLegendSourceList(const SourceOptions& options, const ClassStyles& classes,
                                                    const modLayerTree::LayerTree* tree);

// The builder's height for n rows from the page's text heights of "ア" at 10 and 11 points
// in "ＭＳ Ｐゴシック" (the page keeps that font).
std::int32_t LegendHeight(ui::PageDocument& page, std::int32_t rows);

// The legend of the chosen rows: titled "凡 例", 4000 twips wide, framed, one item per
// row (a class whose style row is gone adds none). A layer row's text drops the dotted
// group path; a class keeps its name whole. A point styled 99 becomes a picture item from
// the bitmap folder. Raises vb::Error when a row's layer is no longer in the layer table.
std::unique_ptr<printobjects::clsLegend> BuildLegend(const std::vector<LegendSourceEntry>& chosen,
                                                     const ClassStyles& classes, ui::PageDocument& page);

}  // namespace dorn::modMakeLegend
