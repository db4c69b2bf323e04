#pragma once
// The area closed rings fill even-odd, taken the slow way as a check: the plane cut into
// strips across y at every vertex and every place two edges meet, each strip measured at
// its middle height by the runs an upright walk along it is inside.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace dorn::testing {

// Each ring without its closing point.
inline double EvenOddAreaByStrips(const std::vector<std::vector<std::pair<double, double>>>& rings) {
    struct Seg {
        double ax, ay, bx, by;
    };
    std::vector<Seg> segs;
    for (const auto& r : rings)
        for (std::size_t i = 0; i < r.size(); ++i) {
            const auto [ax, ay] = r[i];
            const auto [bx, by] = r[(i + 1) % r.size()];
            if (ay != by) segs.push_back({ax, ay, bx, by});
        }
    std::vector<double> cuts;
    for (const Seg& s : segs) cuts.push_back(s.ay), cuts.push_back(s.by);
    for (std::size_t i = 0; i < segs.size(); ++i)
        for (std::size_t j = i + 1; j < segs.size(); ++j) {
            const Seg &p = segs[i], &q = segs[j];
            const double d = (p.bx - p.ax) * (q.by - q.ay) - (p.by - p.ay) * (q.bx - q.ax);
            if (d == 0) continue;
            const double t = ((q.ax - p.ax) * (q.by - q.ay) - (q.ay - p.ay) * (q.bx - q.ax)) / d;
            const double u = ((q.ax - p.ax) * (p.by - p.ay) - (q.ay - p.ay) * (p.bx - p.ax)) / d;
            if (t > 0 && t < 1 && u > 0 && u < 1) cuts.push_back(p.ay + t * (p.by - p.ay));
        }
    std::sort(cuts.begin(), cuts.end());
    double area = 0;
    std::vector<double> xs;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const double y = (cuts[k] + cuts[k + 1]) / 2;
        xs.clear();
        for (const Seg& s : segs)
            if ((s.ay > y) != (s.by > y)) xs.push_back(s.ax + (y - s.ay) * (s.bx - s.ax) / (s.by - s.ay));
        std::sort(xs.begin(), xs.end());
        double inside = 0;
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) inside += xs[i + 1] - xs[i];
        area += inside * (cuts[k + 1] - cuts[k]);
    }
    return area;
}

}  // namespace dorn::testing
