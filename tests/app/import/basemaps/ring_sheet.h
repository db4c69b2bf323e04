#pragma once
// A river base map sheet whose water areas have two and three rings, drawn by arcs walked
// both ways: the arc and polygon files, and the rings each polygon bounds.

#include <algorithm>
#include <string>
#include <vector>

#include "common/rings/polygon_rings.h"

namespace dorn::testing::ring_sheet {

struct Pt {
    double x, y;
    auto operator<=>(const Pt&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Pt& p) { return o << "(" << p.x << ", " << p.y << ")"; }
using Ring = std::vector<Pt>;  // without its closing point

struct Arc {
    int id;
    std::vector<Pt> points;
};

// Outer O (0-400), hole H (100-300), island I in it (150-250), hole S (320-380) and hole T
// from O's corner (0, 0).
inline const std::vector<Arc> kArcs = {
    {12, {{0, 0}, {400, 0}, {400, 400}}},
    {13, {{0, 0}, {0, 400}, {400, 400}}},
    {20, {{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}}},
    {21, {{150, 150}, {250, 150}, {250, 250}}},
    {22, {{150, 150}, {150, 250}, {250, 250}}},
    {30, {{0, 0}, {100, 50}, {50, 100}, {0, 0}}},
    {40, {{320, 320}, {380, 320}, {380, 380}}},
    {41, {{380, 380}, {320, 380}, {320, 320}}},
};

inline const Ring kO = {{0, 0}, {400, 0}, {400, 400}, {0, 400}};
inline const Ring kH = {{100, 100}, {300, 100}, {300, 300}, {100, 300}};
inline const Ring kI = {{150, 150}, {250, 150}, {250, 250}, {150, 250}};
inline const Ring kS = {{320, 320}, {380, 320}, {380, 380}, {320, 380}};
inline const Ring kT = {{0, 0}, {100, 50}, {50, 100}};

struct Polygon {
    int id;
    const char* what;
    std::vector<int> refs;
    std::vector<Ring> rings;
    double area;  // the region the rings bound, even-odd
};

inline const std::vector<Polygon> kPolygons = {
    {1, "outer ring of two arcs, hole of one", {12, -13, 20}, {kO, kH}, 160000 - 40000},
    {2, "hole first, walked backwards, then the outer ring the other way", {-20, 13, -12}, {kH, kO}, 120000},
    {3, "outer ring, hole and the island in it", {12, -13, -20, 21, -22}, {kO, kH, kI}, 130000},
    {4, "two holes, the second of two arcs both forward", {-13, 12, 20, 40, 41}, {kO, kH, kS}, 116400},
    {5, "a hole drawn from the outer ring's last point", {12, -13, 30}, {kO, kT}, 160000 - 3750},
    {6, "the island ring alone, of two arcs", {21, -22}, {kI}, 10000},
};

// "FH,sheet,,lines,records,,,extent" and the body, CR LF line ends.
inline std::string vnr(int sheet, int lines, int records, const std::string& body) {
    return "FH," + std::to_string(sheet) + ",0," + std::to_string(lines) + "," + std::to_string(records) +
           ",0,0,0,0,10000,10000\r\n" + body;
}

inline std::string arcFile(int sheet) {
    std::string body;
    int lines = 1;
    for (const Arc& a : kArcs) {
        body += "WARC,0," + std::to_string(a.id) + "," + std::to_string(a.points.size()) + "\r\n";
        for (const Pt& p : a.points) body += std::to_string(p.x) + "," + std::to_string(p.y) + "\r\n";
        lines += 1 + static_cast<int>(a.points.size());
    }
    return vnr(sheet, lines, static_cast<int>(kArcs.size()), body);
}

inline std::string polygonFile(int sheet) {
    std::string body;
    int lines = 1;
    for (const Polygon& g : kPolygons) {
        body += "WATER," + std::to_string(g.id) + "," + std::to_string(g.refs.size()) + ",\r\n";
        for (int r : g.refs) body += std::to_string(r) + "\r\n";
        lines += 1 + static_cast<int>(g.refs.size());
    }
    return vnr(sheet, lines, static_cast<int>(kPolygons.size()), body);
}

// Each ring from its least point in the smaller of its two directions, the rings sorted:
// rings equal as outlines compare equal.
inline std::vector<Ring> canonical(std::vector<Ring> rings) {
    for (Ring& r : rings) {
        std::rotate(r.begin(), std::min_element(r.begin(), r.end()), r.end());
        Ring back(r.rbegin(), r.rend());
        std::rotate(back.begin(), back.end() - 1, back.end());
        r = std::min(r, back);
    }
    std::sort(rings.begin(), rings.end());
    return rings;
}

// The rings of a stored list as the ring rule reads them, without their closing points.
inline std::vector<Ring> ringsOf(const std::vector<Pt>& list) {
    std::vector<std::pair<int, int>> found;
    rings::PolygonRingsOfPoints(list, found);
    std::vector<Ring> rings;
    for (auto [b, e] : found) rings.emplace_back(list.begin() + b, list.begin() + e - 1);
    return rings;
}

}  // namespace dorn::testing::ring_sheet
