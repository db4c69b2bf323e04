#pragma once
// The selected polygons that the two polygon dialogs keep, in the form's four lists: an id
// may name several figures (the parts of one feature), so each is kept with its place.

#include <cstdint>
#include <string>
#include <vector>

#include "app/analysis/cut/figures.h"

namespace dorn::analysis {

// The selected polygons into the four lists, in the control's order.
void StoreSelectedPolygons(mapcontrol::IKelvra4& map, std::vector<std::string>& codes,
                           std::vector<std::int32_t>& groups, std::vector<std::int32_t>& ids,
                           std::vector<std::int32_t>& places);
std::vector<FigureRef> StoredFigures(const std::vector<std::string>& codes, const std::vector<std::int32_t>& groups,
                                     const std::vector<std::int32_t>& ids, const std::vector<std::int32_t>& places);

}  // namespace dorn::analysis
