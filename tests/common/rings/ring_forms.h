#pragma once
// Polygons whose rings touch, share stretches of edges or cross, as files hold them, for the
// tests of every room that reads rings: each form turned by an angle and moved far from the
// origin, so that a vertex put on another ring's edge lies on it only to within rounding.

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace dorn::testing {

using XY = std::pair<double, double>;
using Rings = std::vector<std::vector<XY>>;  // each ring without its closing point

struct RingForm {
    const char* name;
    Rings rings;
    double area;              // of the region the rings fill even-odd
    std::vector<bool> holes;  // of each ring; empty: the rings cross
    bool crossesItself = false;  // a ring crosses itself, as the analysis tools tell
};

inline std::vector<RingForm> TouchingAndCrossingForms() {
    return {
        {"a triangle outside a square, touching its edge at a vertex",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 10}, {8, 14}, {2, 14}}}, 112, {false, false}},
        {"a hole touching its outer ring's edge at a vertex",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 0}, {7, 4}, {3, 4}}}, 92, {false, true}},
        {"a hole along a stretch of a slanted edge",
         {{{0, 0}, {10, 0}, {10, 6}, {6, 10}, {0, 10}}, {{9, 7}, {7, 9}, {7, 7}}}, 90, {false, true}},
        {"two holes sharing a chord, each with a vertex of its own on it",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
          {{2, 2}, {5, 2}, {5, 5}, {5, 8}, {2, 8}},
          {{5, 2}, {8, 2}, {8, 8}, {5, 8}, {5, 3.5}}},
         64,
         {false, true, true}},
        {"a diamond hole through the edges' middles, an island through the diamond's",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
          {{5, 0}, {10, 5}, {5, 10}, {0, 5}},
          {{2.5, 2.5}, {7.5, 2.5}, {7.5, 7.5}, {2.5, 7.5}}},
         75,
         {false, true, false}},
        {"a triangle hole with every vertex on a slanted outer triangle",
         {{{0, 0}, {12, 0}, {0, 12}}, {{9, 3}, {3, 9}, {6, 0}}}, 54, {false, true}},
        {"two holes crossing each other",
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}},
          {{20, 20}, {60, 20}, {60, 60}, {20, 60}},
          {{40, 40}, {80, 40}, {80, 80}, {40, 80}}},
         7600,
         {}},
        {"an island crossing its hole",
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}},
          {{20, 20}, {80, 20}, {80, 80}, {20, 80}},
          {{50, 30}, {90, 30}, {90, 70}, {50, 70}}},
         7200,
         {}},
        {"a hole crossing the outer ring",
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{80, 40}, {120, 40}, {120, 60}, {80, 60}}}, 10000, {}},
        {"a ring crossing itself", {{{0, 0}, {100, 100}, {100, 0}, {0, 100}}}, 5000, {}, true},
        {"a hole crossing itself",
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{20, 20}, {80, 80}, {80, 20}, {20, 80}}}, 8200, {}, true},
        {"a hole crossing its outer ring at a vertex of its own",
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{100, 50}, {120, 30}, {120, 70}, {80, 70}, {80, 30}}}, 10000,
         {}},
    };
}

// A form turned by angle about the origin, then moved by (x0, y0).
struct Placing {
    double angle, x0, y0;
};
inline const Placing kPlacings[] = {{0, 0, 0},          {0.7, 0, 0},           {std::numbers::pi / 6, 12.5, -7.25},
                             {0.7, 1.23e6, -3.46e6}, {1.3, 6.5e6, 2.7e6}, {std::numbers::pi / 6, -4.1e5, 8.8e6}};

inline Rings Placed(const Rings& rings, const Placing& p) {
    Rings out;
    const double c = std::cos(p.angle), s = std::sin(p.angle);
    for (const auto& r : rings) {
        auto& m = out.emplace_back();
        for (auto [u, v] : r) m.emplace_back(p.x0 + c * u - s * v, p.y0 + s * u + c * v);
    }
    return out;
}

}  // namespace dorn::testing
