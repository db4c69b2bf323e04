#pragma once
// A ring's area, the one sum every room takes it by: the measures, the hole rule, the
// overlays' results and the analysis tools' slivers.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>

namespace dorn::rings {

// The signed area of a ring of n points, x(i) and y(i): positive counter-clockwise with x
// east and y north. The ring closes on itself, whether or not its last point repeats its
// first. Taken about the first point: at plane-rectangular coordinates the products of raw
// coordinates round by more than a sliver's area.
template <class X, class Y>
double RingArea(std::size_t n, X x, Y y) {
    if (n < 3) return 0;
    const double y0 = y(0);
    double s = 0;
    for (std::size_t i = 1; i + 1 < n; ++i) s += (y(i) - y0) * (x(i - 1) - x(i + 1));
    s += (y(n - 1) - y0) * (x(n - 2) - x(0));
    return s / 2;
}

inline double RingArea(std::span<const double> x, std::span<const double> y) {
    return RingArea(
        std::min(x.size(), y.size()), [x](std::size_t i) { return x[i]; }, [y](std::size_t i) { return y[i]; });
}

// The same of a list of points with x and y members.
template <class Points>
double RingAreaOfPoints(const Points& p) {
    return RingArea(
        std::size(p), [&p](std::size_t i) { return p[i].x; }, [&p](std::size_t i) { return p[i].y; });
}

}  // namespace dorn::rings
