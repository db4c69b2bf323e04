#pragma once
// The two polygon tools whose geometry the map control's overlay does not do: the figures of
// a layer less the area of given polygons, and a multi-ring figure split into one figure per
// polygon. Figures are read as the control fills them; every new figure lands in group 0 of
// the layer it is made in. Rows are written first, in one savepoint, and the map changed
// after them, so a failure leaves both as they were.

#include <cstdint>
#include <string>
#include <vector>

#include "app/analysis/cut/figures.h"
#include "app/analysis/geos/geos_wrap.h"

namespace dorn {
class Feedback;
}

namespace dorn::analysis::modPolygonCut {

struct DifferenceResult {
    int replaced = 0;  // figures that lost area and left pieces
    int removed = 0;   // figures wholly covered, gone without pieces
    std::vector<std::int32_t> newIds;
    bool canceled = false;
    geos::SelfCrossings crossings;  // cutters and cut figures that cross themselves
    geos::OpenFigures open;         // cutters, and figures near the cut, that never close
    bool changed() const { return replaced + removed > 0; }
};

// Every figure of Layers[targetIndex], in any group and not itself one of the cutters, that
// shares area with the cutters' union is replaced by its pieces outside that union, each
// with a copy of its row; one wholly covered just goes with its row. The cutters stay.
// Pieces and holes of less than geos::kSliverArea are rounding noise: a figure covered but
// for them is wholly covered. A point list that never closes is no polygon: as a cutter it
// cuts nothing, as a target it stays.
DifferenceResult DifferencePolygons(mapcontrol::IKelvra4& map, dao::Database* db, std::int32_t targetIndex,
                                    const std::vector<FigureRef>& cutters, Feedback& feedback);

struct SplitResult {
    std::vector<std::int32_t> newIds;
    int deleted = 0;  // source figures removed with their rows
    geos::SelfCrossings crossings;  // figures split that cross themselves
    geos::OpenFigures open;         // figures that never close, neither split nor deleted
};

// The result message: the closing text, and after it the figures that crossed themselves and
// those left because they never close.
std::string ResultMessage(const std::string& closing, const geos::SelfCrossings& crossings,
                          const geos::OpenFigures& open = {});

// Each polygon of each figure (an outer ring with its holes; an island inside a hole is a
// polygon of its own) becomes a figure of Layers[targetIndex], in the order of the rings
// that bound them, with a row of the values (when the layer has a table). With
// deleteSources, the figures of editable layers go afterwards, as the main window deletes
// figures: with their label figures, rows, registered files and unshared linked rows. The label
// layer of the target is rebuilt.
SplitResult SplitPolygons(mapcontrol::IKelvra4& map, dao::Database* db, std::int32_t targetIndex,
                          const std::vector<FigureRef>& figures, const std::vector<std::string>& values,
                          bool deleteSources, Feedback& feedback);

}  // namespace dorn::analysis::modPolygonCut
