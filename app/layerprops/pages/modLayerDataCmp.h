#pragma once
// Vertex thinning of one layer: an angle pass drops the middle of three vertices when the
// direction hardly turns, a scale pass drops a vertex that falls into the grid cell of the
// vertex tested before it. The marking is a pure function of a figure's points; the
// layer run reads each figure once from the control and removes its marks in one call.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mapcontrol/store/point_list.h"

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::modLayerDataCmp {

// The direction of (dx, dy) in degrees, -180 < result <= 180; 0 for the zero vector.
double DirectionAngle(double dy, double dx);

// Two vertices closer than this on both axes are one point (a ring closes there).
inline constexpr double kSamePoint = 0.001;
// The angle pass runs only above this limit.
inline constexpr double kMinAngle = 0.09;

struct ThinningOptions {
    double angleLimit = 3.0;  // degrees; the pass is skipped at kMinAngle or below
    double tolerance = 0.0;   // grid cell size in map units; the pass is skipped unless > 0
};

// One flag per vertex of a line, non-zero for a vertex to drop. The last vertex is never
// dropped, and no ring (a run from its first vertex to the one that repeats it) keeps fewer
// than three vertices; closed says that a trailing run without its repeat is a ring too.
std::vector<std::uint8_t> MarkVertices(std::span<const double> x, std::span<const double> y,
                                       const ThinningOptions& options, bool closed = false);

// A polygon's list thinned ring by ring (rings::ChangeRings): each ring as the ring rule reads
// it thinned by itself (its opening and closing points kept, three corners at least) and
// written again by the ring writer, so that a ring left with fewer than three moves goes and
// the rings after it stay rings. A list that closes nowhere is one outline, thinned as a ring
// and left open. Empty when no ring is left. z may be empty (every z 0).
std::vector<mapcontrol::Point3> ThinPolygon(std::span<const double> x, std::span<const double> y,
                                            std::span<const double> z, const ThinningOptions& options);

// The cell size of one screen pixel at the target scale: the map units one pixel covers
// now, times target / zoom. nullopt when the view cannot tell (no width, no zoom).
std::optional<double> PixelTolerance(double leftX, double rightX, std::int32_t widthPixels, std::int32_t zoom,
                                     std::int32_t targetScale);

struct ThinningTotals {
    std::int64_t before = 0;  // vertices of every figure before the run
    std::int64_t after = 0;   // and after it
};

// Thins every figure of the layer in groups 0 to maxGroup; a polygon by ThinPolygon.
ThinningTotals ThinLayer(mapcontrol::IKelvra4& map, const std::string& code, std::int32_t maxGroup,
                         const ThinningOptions& options);

// The report of a run: "元データ：<before>点 -> 最適化後：<after>点".
std::string ReportText(const ThinningTotals& totals);

}  // namespace dorn::modLayerDataCmp
