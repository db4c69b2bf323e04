#pragma once
// What the two polygon dialogs share: the selected polygons they keep, the list of layers
// that may receive figures, and the wait window over the run.

#include <cstdint>
#include <string>
#include <vector>

#include "app/analysis/cut/figures.h"

class QComboBox;

namespace dorn::analysis {

// The selected polygons into the three lists, in the control's order.
void StoreSelectedPolygons(mapcontrol::IKelvra4& map, std::vector<std::string>& codes,
                           std::vector<std::int32_t>& groups, std::vector<std::int32_t>& ids);
std::vector<FigureRef> StoredFigures(const std::vector<std::string>& codes, const std::vector<std::int32_t>& groups,
                                     const std::vector<std::int32_t>& ids);

// The editable polygon layers by name, each item keeping its Layers index as its data
// (names need not be unique); the item of preferCode current when listed, else the first.
// Gives the current item, -1 for an empty list. Raises no change signal.
int FillTargetLayers(QComboBox& box, const std::string& preferCode);
// The Layers index of the current item; 0 for none.
std::int32_t ChosenLayer(const QComboBox& box);

}  // namespace dorn::analysis
