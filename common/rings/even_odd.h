#pragma once
// The region closed loops bound even-odd, as the drawing, the hit tests and the overlays
// fill a polygon, and its area.
//
// Loops are given as one list of points, loop k from starts[k] to the next start (or the
// list's end); each closes on its first point, whether or not its last point repeats it.

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace dorn::rings {

// How near a line a point of these coordinates lies on it: a few units in the last place of
// the largest coordinate. A point computed to lie on another ring's edge lies on it only to
// within the rounding of its coordinates, and must read as on it.
double PlaceTolerance(std::span<const double> x, std::span<const double> y);

// The area of the region the loops fill even-odd: the points they go round an odd number
// of times, so a ring that crosses itself fills both its lobes. Exact but for rounding,
// whatever the loops do: they may cross, touch, or lie on each other to within rounding.
// crossed, when given, hears whether two edges were found to cross clearly: each passing
// from one side of the other to the other beyond the tolerance (PlaceTolerance).
double EvenOddArea(std::span<const double> x, std::span<const double> y, std::span<const int> starts,
                   bool* crossed = nullptr);

// Whether edges of the loops meet anywhere but at the vertex two neighbouring edges of a
// loop share: they cross, or one's end lies within tol of the other. Loops that do not meet
// lie each wholly inside or outside another. crossing, when given, hears whether two edges
// cross clearly (as EvenOddArea tells it), which is then looked for past the first touch.
bool LoopsMeet(std::span<const double> x, std::span<const double> y, std::span<const int> starts, double tol,
               bool* crossing = nullptr);

// The edges of the loops that come within tol of each other or cross, as LoopsMeet and
// EvenOddArea pair them, each edge told by the place of its first point in the list: every
// such two once, lower place first, and perhaps others whose boxes, widened by tol, overlap.
void NearEdgePairs(std::span<const double> x, std::span<const double> y, std::span<const int> starts, double tol,
                   std::vector<std::pair<std::size_t, std::size_t>>& pairs);

// The same of one ring of all the points.
double EvenOddArea(std::span<const double> x, std::span<const double> y);

// Whether (px, py) lies within tol of the edge from a to b.
inline bool NearEdge(double ax, double ay, double bx, double by, double px, double py, double tol) {
    const double ux = bx - ax, uy = by - ay, wx = px - ax, wy = py - ay;
    const double along = ux * wx + uy * wy, length2 = ux * ux + uy * uy;
    double dx = wx, dy = wy;
    if (along >= length2) {
        dx = px - bx, dy = py - by;
    } else if (along > 0) {
        const double t = along / length2;
        dx = wx - t * ux, dy = wy - t * uy;
    }
    return dx * dx + dy * dy <= tol * tol;
}

// A ring of n vertices, x[n] and y[n] its closing point (the first again), that turns one
// way at every vertex and goes round once: convex, so its edges cross nowhere. Told in one
// pass.
inline bool ConvexLoop(const double* x, const double* y, std::size_t n) {
    if (n < 3) return false;
    double cx = x[0], cy = y[0], ux = cx - x[n - 1], uy = cy - y[n - 1];
    // The last edge with a way along x: a ring that turns one way goes round as often as its
    // edges turn back along x, twice a round.
    double along = ux;
    for (std::size_t k = n - 1; along == 0 && k > 0; --k) along = x[k] - x[k - 1];
    double least = 0, most = 0;
    int xTurns = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        const double nx = x[i], ny = y[i], vx = nx - cx, vy = ny - cy;
        const double c = ux * vy - uy * vx;
        least = c < least ? c : least;
        most = c > most ? c : most;
        if (c == 0 && ux * vx + uy * vy <= 0) return false;  // turns straight back, or a point twice
        xTurns += along * vx < 0;
        if (vx != 0) along = vx;
        cx = nx, cy = ny, ux = vx, uy = vy;
    }
    return (least < 0) != (most > 0) && xTurns == 2;
}

}  // namespace dorn::rings
