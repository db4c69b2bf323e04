#pragma once
// Polygons with holes drawn in one point list in the ways that read wrong as one ring: a hole
// drawn from a vertex of its outer ring, and a parcel whose last hole closes the list on the
// outer ring's first point. Each with its rings as shapely takes them.

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/rings/polygon_rings.h"
#include "tests/app/analysis/shapely.h"

namespace dorn::testing {

struct HoledList {
    const char* name;
    std::vector<double> x, y;  // the figure's point list as drawn
    std::vector<std::vector<std::pair<double, double>>> rings;  // the outer ring, then its holes
};

inline std::vector<HoledList> HoledLists() {
    using Rings = std::vector<std::vector<std::pair<double, double>>>;
    auto listOf = [](const Rings& rings, bool shareVertex) {
        HoledList l{"", {}, {}, rings};
        for (std::size_t k = 0; k < rings.size(); ++k)
            for (std::size_t i = k > 0 && shareVertex ? 1 : 0; i < rings[k].size(); ++i) {
                l.x.push_back(rings[k][i].first);
                l.y.push_back(rings[k][i].second);
            }
        return l;
    };
    std::vector<HoledList> out;
    const std::vector<std::pair<double, double>> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const std::vector<std::pair<double, double>> corner = {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}};
    out.push_back(listOf({square, corner}, true));
    out.back().name = "a corner hole drawn from the outer ring's first vertex, the vertex shared";
    out.push_back(listOf({square, corner}, false));
    out.back().name = "a corner hole drawn from the outer ring's first vertex, the vertex written again";
    out.push_back({"a corner hole drawn from another vertex, inside the outer ring's walk",
                   {0, 10, 10, 10, 6, 6, 10, 0, 0},
                   {0, 0, 10, 6, 6, 10, 10, 10, 0},
                   {square, {{10, 10}, {10, 6}, {6, 6}, {6, 10}, {10, 10}}}});
    // Six holes: one touching the outer ring along an edge, two touching each other at a
    // vertex, the last drawn from the outer ring's first vertex.
    out.push_back(listOf({{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
                          {{50, 40}, {50, 50}, {40, 40}, {50, 40}},
                          {{50, 90}, {40, 90}, {40, 100}, {50, 100}, {50, 90}},
                          {{10, 30}, {20, 30}, {20, 40}, {10, 30}},
                          {{40, 50}, {50, 50}, {50, 60}, {40, 50}},
                          {{60, 70}, {70, 60}, {70, 70}, {60, 70}},
                          {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}},
                         false));
    out.back().name = "six holes, some touching, the last from the outer ring's first vertex";
    // As other programs' files hold them: each ring's closing point written again.
    auto twice = [](HoledList l, const char* name) {
        HoledList t{name, {}, {}, l.rings};
        for (const auto& r : l.rings) {
            for (auto [x, y] : r) t.x.push_back(x), t.y.push_back(y);
            t.x.push_back(r.back().first), t.y.push_back(r.back().second);
        }
        return t;
    };
    out.push_back(twice(listOf({square, {{4, 4}, {4, 6}, {6, 6}, {6, 4}, {4, 4}}}, false),
                        "a hole after an outer ring whose closing point is written twice"));
    out.push_back(twice(out[3], "six holes, the last from the first vertex, every closing point written twice"));
    return out;
}

// Figures with antennas, stretches that go out to a point and come back on the same points,
// and with back-tracks, an edge walked back along itself to end on another point: under the
// even-odd fill an antenna's edges cancel, even where it crosses another antenna or the figure
// outside the figure, and an edge drawn twice across a notch's mouth leaves the notch open.
// Each with its area and its area right of x = 2.
struct AntennaList {
    const char* name;
    std::vector<double> x, y;
    double area, right;
};

inline std::vector<AntennaList> AntennaLists() {
    return {
        {"a 10 m square with two antennas that cross outside it",
         {0, 10, 10, 20, 10, 10, 20, 10, 10, 0, 0},
         {0, 0, 4, 6, 4, 6, 4, 6, 10, 10, 0},
         100, 80},
        {"an antenna across a notch",
         {0, 10, 10, 6, 2, 6, 6, 4, 4, 0, 0},
         {0, 0, 10, 10, 8, 10, 4, 4, 10, 10, 0},
         88, 68},
        // The top edge (10,10)-(2,10)-(6,10) draws (4,10)-(6,10) twice, over the notch 4..6 x 4..10.
        {"a notch under a back-tracked edge",
         {0, 10, 10, 2, 6, 6, 4, 4, 0, 0},
         {0, 0, 10, 10, 10, 4, 4, 10, 10, 0},
         88, 68},
        {"a U-shape whose opening a back-tracked edge draws twice",
         {0, 10, 10, 1, 7, 7, 3, 3, 0, 0},
         {0, 0, 10, 10, 10, 3, 3, 10, 10, 0},
         72, 52},
        // The hole 2..8 x 2..8 less its notch 4..6 x 2..6, under its bottom edge drawn back.
        {"a hole's notch under a back-tracked edge",
         {0, 10, 10, 0, 0, 2, 2, 8, 8, 3, 6, 6, 4, 4, 2},
         {0, 0, 10, 10, 0, 2, 8, 8, 2, 2, 2, 6, 6, 2, 2},
         72, 52},
    };
}

using RingPoints = std::vector<std::pair<double, double>>;

// Rings without their closing points, each from its lowest vertex, in the order of those;
// nullopt when one passes a point twice.
inline std::optional<std::vector<RingPoints>> LowestFirst(std::vector<RingPoints> rings) {
    for (RingPoints& r : rings) {
        std::vector<std::pair<double, double>> sorted = r;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return std::nullopt;
        std::rotate(r.begin(), std::min_element(r.begin(), r.end()), r.end());
    }
    std::sort(rings.begin(), rings.end());
    return rings;
}

// The rings a polygon's point list reads back as by the ring rule, each as the simple loop
// it should be, without its closing point and from its lowest vertex, in the order of those;
// nullopt when a ring does not close on its opening point, passes a point twice, or points
// are left after the last ring.
inline std::optional<std::vector<RingPoints>> RingsReadBack(const std::vector<double>& x, const std::vector<double>& y) {
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    const auto rings = rings::PolygonRingsOf(n, [&](int i, int j) { return x[i] == x[j] && y[i] == y[j]; });
    if (n == 0) return std::vector<RingPoints>{};
    if (rings.back().second != n) return std::nullopt;
    std::vector<RingPoints> out;
    for (auto [b, e] : rings) {
        if (e - b < 4 || x[b] != x[e - 1] || y[b] != y[e - 1]) return std::nullopt;
        RingPoints r;
        for (int i = b; i + 1 < e; ++i) r.emplace_back(x[i], y[i]);
        out.push_back(std::move(r));
    }
    return LowestFirst(std::move(out));
}

// A Python expression for the area the list covers: its outer ring less its holes.
inline std::string ShapelyRegion(const HoledList& l) {
    std::ostringstream s;
    s.precision(17);
    auto ring = [&](const std::vector<std::pair<double, double>>& r) {
        std::vector<double> x, y;
        for (auto [a, b] : r) x.push_back(a), y.push_back(b);
        return "Polygon(" + pyPoints(x, y) + ")";
    };
    s << ring(l.rings[0]) << ".difference(ops.unary_union([";
    for (std::size_t k = 1; k < l.rings.size(); ++k) s << (k > 1 ? ", " : "") << ring(l.rings[k]);
    s << "]))";
    return s.str();
}

}  // namespace dorn::testing
