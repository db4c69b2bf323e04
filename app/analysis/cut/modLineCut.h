#pragma once
// Cutting one line figure into consecutive pieces of given lengths, each added to the line's
// layer and group as a new line with a copy of the line's attribute row. Lengths are in map
// units along the line, the sum of its straight segments.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/analysis/cut/figures.h"
#include "app/analysis/cut/redraw_pacer.h"

namespace dorn {
class Feedback;
}

namespace dorn::analysis::modLineCut {

// Direction of a segment in radians, in (-pi, pi]; 0 for a segment of no length.
double GetLineAngle(double dy, double dx);

// The lengths the grid's cells give, top down: the first empty cell ends the list, a cell
// that is not a number ("." the decimal point) is passed over.
std::vector<double> ReadLengths(const std::vector<std::string>& cells);

// "" when the lengths can be cut; else why not: none at all, a negative one, or nothing
// but zeros.
std::string CheckLengths(std::span<const double> lengths);

struct Piece {
    std::vector<double> x, y;
};

// The walk: the lengths laid end to end from the first vertex, one piece each. A cut that
// falls on a vertex ends its piece with that vertex twice; the walk stops at the last vertex,
// leaving later lengths unused; the line beyond the last cut belongs to no piece. Needs two
// points at least.
std::vector<Piece> CutWalk(std::span<const double> x, std::span<const double> y, std::span<const double> lengths);

// The one selected line of an editable line layer, or the message why there is none.
struct SelectedLineCheck {
    std::optional<FigureRef> line;
    std::int32_t layerIndex = 0;
    std::string message;
};
SelectedLineCheck SelectedLine(mapcontrol::IKelvra4& map);

struct CutResult {
    // Why nothing was made (a line of fewer than two points); empty after a cut.
    std::string refusal;
    std::vector<std::int32_t> pieceIds;
    int redraws = 0;
};

// Cuts the line of Layers[layerIndex] into the lengths (already checked). Each piece is made
// whole before the next, its row written when it is made, the map redrawn now and then as
// the pieces grow. The project is marked changed. An error removes every piece and row of
// the run and reaches the caller.
CutResult CutLine(mapcontrol::IKelvra4& map, dao::Database* db, std::int32_t layerIndex, const FigureRef& line,
                  std::span<const double> lengths, Feedback& feedback, RedrawPacer::Clock clock = {});

}  // namespace dorn::analysis::modLineCut
