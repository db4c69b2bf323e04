#pragma once
// Line stepping as the Windows platform does it: every pixel of the segment from (x1, y1)
// to (x2, y2) in order, the last one excluded, one step a pixel along the major axis.
//
// The pixel of step k lies k pixels along the major axis and round-half-down(k * minor /
// major) along the other; a caller may start at any step (firstStep) and stop before
// lastStep, and gets the pixels a full run would have given there.

#include <cstdint>
#include <cstdlib>

namespace dorn::mapcontrol {

template <class Visit>
void LineDDA(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, Visit&& visit,
             std::int64_t firstStep = 0, std::int64_t lastStep = INT64_MAX) {
    std::int64_t dx = x2 - x1, dy = y2 - y1;
    const std::int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    dx = std::llabs(dx);
    dy = std::llabs(dy);
    const bool xMajor = dx > dy;
    const std::int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    if (lastStep > major) lastStep = major;
    if (firstStep < 0) firstStep = 0;
    if (firstStep >= lastStep) return;
    // Minor offset m of step k: the smallest m with 2 * major * m >= 2 * k * minor - major;
    // err is the running form of that test.
    auto minorAt = [&](std::int64_t k) {
        const std::int64_t num = 2 * k * minor - major;
        return num <= 0 ? 0 : (num + 2 * major - 1) / (2 * major);
    };
    std::int64_t m = minorAt(firstStep);
    std::int64_t err = 2 * minor - major + 2 * firstStep * minor - 2 * major * m;
    for (std::int64_t k = firstStep; k < lastStep; ++k) {
        if (xMajor)
            visit(x1 + sx * k, y1 + sy * m);
        else
            visit(x1 + sx * m, y1 + sy * k);
        if (err > 0) {
            ++m;
            err -= 2 * major;
        }
        err += 2 * minor;
    }
}

}  // namespace dorn::mapcontrol
