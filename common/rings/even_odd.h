#pragma once
// The region closed loops bound even-odd, as the drawing, the hit tests and the overlays
// fill a polygon, and its area.
//
// Loops are given as one list of points, loop k from starts[k] to the next start (or the
// list's end); each closes on its first point, whether or not its last point repeats it.

#include <span>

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
// lie each wholly inside or outside another.
bool LoopsMeet(std::span<const double> x, std::span<const double> y, std::span<const int> starts, double tol);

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

// A ring of n vertices (x(i), y(i), its closing point left out) that turns one way at every
// vertex and goes round once: convex, so its edges cross nowhere. Told in one pass.
template <class X, class Y>
bool ConvexOnce(int n, X x, Y y) {
    if (n < 3) return false;
    int turn = 0, xTurns = 0, yTurns = 0, lastDx = 0, lastDy = 0, firstDx = 0, firstDy = 0;
    for (int i = 0; i < n; ++i) {
        const int p = i == 0 ? n - 1 : i - 1, q = i + 1 == n ? 0 : i + 1;
        const double ux = x(i) - x(p), uy = y(i) - y(p), vx = x(q) - x(i), vy = y(q) - y(i);
        const double c = ux * vy - uy * vx;
        if (c == 0) {
            if (ux * vx + uy * vy <= 0) return false;  // turns straight back, or a point twice
        } else if (const int s = c > 0 ? 1 : -1; turn == 0) {
            turn = s;
        } else if (s != turn) {
            return false;
        }
        // Each edge's way along x and along y: a convex ring turns back twice in each.
        const int dx = (vx > 0) - (vx < 0), dy = (vy > 0) - (vy < 0);
        if (dx != 0) {
            if (lastDx != 0 && dx != lastDx) ++xTurns;
            if (firstDx == 0) firstDx = dx;
            lastDx = dx;
        }
        if (dy != 0) {
            if (lastDy != 0 && dy != lastDy) ++yTurns;
            if (firstDy == 0) firstDy = dy;
            lastDy = dy;
        }
    }
    xTurns += firstDx != lastDx;
    yTurns += firstDy != lastDy;
    return turn != 0 && xTurns == 2 && yTurns == 2;
}

}  // namespace dorn::rings
