#pragma once
// How a polygon's point list holds its rings, read by one rule wherever rings are read: the
// drawing, the hit tests, the measures, the shapefile writer and the overlays.
//
// The rings follow one another, each closed by repeating its opening point: a ring ends at
// the first point that returns to its opening point after at least three moves (a point that
// repeats the one before it is no move), and the next ring opens on the point after. A list
// whose last point repeats its first but whose rings, so read, do not end exactly on its last
// point is one ring that passes its first point again: a keyhole (a hole joined to its outer
// ring by a bridge drawn twice) or a hole drawn from the first vertex inside the ring's walk.
// Points after the last ring that closes belong to no ring. A list that returns to its first
// point nowhere is one ring left open: a fill closes it, and the overlays take it for no
// polygon (ClosesNowhere).

#include <iterator>
#include <utility>
#include <vector>

namespace dorn::mapcontrol {

// The rings of n points as [begin, end) pairs. same(i, j): points i and j are the same
// place. The form that fills a caller's list is for callers that read many shapes.
template <class Same>
void PolygonRingsOf(int n, Same same, std::vector<std::pair<int, int>>& rings) {
    rings.clear();
    if (n <= 0) return;
    int start = 0, moves = 0;
    for (int i = 1; i < n; ++i) {
        if (i == start || same(i, i - 1)) continue;
        if (++moves >= 3 && same(i, start)) {
            rings.emplace_back(start, i + 1);
            start = i + 1;
            moves = 0;
        }
    }
    if (rings.empty() || (rings.back().second != n && same(0, n - 1))) rings.assign(1, {0, n});
}

template <class Same>
std::vector<std::pair<int, int>> PolygonRingsOf(int n, Same same) {
    std::vector<std::pair<int, int>> rings;
    PolygonRingsOf(n, same, rings);
    return rings;
}

// The rings read from n points are the one open ring of a list that closes nowhere; every
// other ring of that reading ends on its opening point.
template <class Same>
bool ReadsOpen(int n, const std::vector<std::pair<int, int>>& rings, Same same) {
    return n > 1 && rings.size() == 1 && rings.front().second == n && !same(0, n - 1);
}

// The list is the one open ring of that reading.
template <class Same>
bool ClosesNowhere(int n, Same same) {
    thread_local std::vector<std::pair<int, int>> rings;
    PolygonRingsOf(n, same, rings);
    return ReadsOpen(n, rings, same);
}

// The same reading of a list of points with x and y members.
template <class Points>
void PolygonRingsOfPoints(const Points& p, std::vector<std::pair<int, int>>& rings) {
    PolygonRingsOf(static_cast<int>(std::size(p)), [&p](int i, int j) { return p[i].x == p[j].x && p[i].y == p[j].y; },
                   rings);
}

}  // namespace dorn::mapcontrol
