#pragma once
// How one point list holds the rings of a polygon, shared by the drawing, the hit tests and
// the shapefile writer so that all of them see the same rings.

#include <utility>
#include <vector>

namespace dorn::mapcontrol {

// Rings of n points, as [begin, end) pairs: one ring when the first and the last agree;
// otherwise a ring closes where a point repeats its opening point after at least three
// points; a list that closes nowhere is one ring that the fill closes.
// same(i, j): points i and j are the same (pixel, or place).
// The first form fills a caller's list, for callers that split many shapes.
template <class Same>
void RingsOf(int n, Same same, std::vector<std::pair<int, int>>& rings) {
    rings.clear();
    if (n <= 0) return;
    if (same(0, n - 1)) {
        rings.emplace_back(0, n);
        return;
    }
    int start = 0;
    for (int i = 1; i < n; ++i) {
        if (i - start >= 3 && same(i, start)) {
            rings.emplace_back(start, i + 1);
            start = i + 1;
            ++i;
        }
    }
    if (rings.empty()) rings.emplace_back(0, n);
}

template <class Same>
std::vector<std::pair<int, int>> RingsOf(int n, Same same) {
    std::vector<std::pair<int, int>> rings;
    RingsOf(n, same, rings);
    return rings;
}

}  // namespace dorn::mapcontrol
