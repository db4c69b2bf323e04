#pragma once
// Polygons with holes drawn in one point list in the ways that read wrong as one ring: a hole
// drawn from a vertex of its outer ring, and a parcel whose last hole closes the list on the
// outer ring's first point. Each with its rings as shapely takes them.

#include <sstream>
#include <string>
#include <utility>
#include <vector>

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
    return out;
}

// Figures with antennas, stretches that go out to a point and come back on the same points:
// under the even-odd fill an antenna's edges cancel, even where it crosses another antenna or
// the figure outside the figure. Each with its area and its area left of x = 2.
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
    };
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
