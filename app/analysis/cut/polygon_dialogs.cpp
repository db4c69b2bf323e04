/*
 * Flattens the map's selected polygons into four parallel lists and rebuilds figure references
 * from such lists. One index ties a figure's code, group, id and place together, so the lists must
 * stay in step between the two calls.
 */
#include "app/analysis/cut/polygon_dialogs.h"

namespace dorn::analysis {

void StoreSelectedPolygons(mapcontrol::IKelvra4& map, std::vector<std::string>& codes,
                           std::vector<std::int32_t>& groups, std::vector<std::int32_t>& ids,
                           std::vector<std::int32_t>& places) {
    codes.clear();
    groups.clear();
    ids.clear();
    places.clear();
    for (FigureRef& f : SelectedPolygons(map)) {
        codes.push_back(std::move(f.code));
        groups.push_back(f.group);
        ids.push_back(f.id);
        places.push_back(f.place);
    }
}

std::vector<FigureRef> StoredFigures(const std::vector<std::string>& codes, const std::vector<std::int32_t>& groups,
                                     const std::vector<std::int32_t>& ids, const std::vector<std::int32_t>& places) {
    std::vector<FigureRef> out;
    // A short places list loses no figure: 3 codes with 2 places give the third one place -1.
    for (std::size_t k = 0; k < codes.size() && k < groups.size() && k < ids.size(); ++k)
        out.push_back({codes[k], groups[k], ids[k], k < places.size() ? places[k] : -1});
    return out;
}

}  // namespace dorn::analysis
