#pragma once
// A polygon's point list made from the rings a file draws, by the ring rule's writer
// (common/rings/polygon_rings.h): each ring goes down as the simple loops it is made of,
// so that the map reads back every ring the file drew, whatever points the file repeats.
// A polygon none of whose rings bounds anything (a ring of two points, a line walked there
// and back) is kept as the file gives it, each ring closed: the figure stays, with its row,
// bounding nothing.
//
// Rings are given in turn, then finish(); the list is filled from empty.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "common/rings/polygon_rings.h"

namespace dorn::readers {

// Points with x and y members.
template <class P>
class PolygonPoints {
public:
    explicit PolygonPoints(std::vector<P>& out) : out_(out) { out_.clear(); }
    void ring(std::span<const P> r) {
        rings::AppendRing(out_, r);
        if (!out_.empty() || r.empty()) return;
        given_.insert(given_.end(), r.begin(), r.end());
        if (r.back().x != r.front().x || r.back().y != r.front().y) given_.push_back(r.front());
    }
    void finish() {
        if (out_.empty()) out_.swap(given_);
        given_.clear();
    }

private:
    std::vector<P>& out_;
    std::vector<P> given_;  // only while no loop has been written
};

// Two coordinate arrays.
class PolygonArrays {
public:
    PolygonArrays(std::vector<double>& x, std::vector<double>& y) : x_(x), y_(y) {
        x_.clear();
        y_.clear();
    }
    void ring(std::span<const double> rx, std::span<const double> ry) {
        rings::AppendRing(x_, y_, rx, ry);
        const std::size_t n = std::min(rx.size(), ry.size());
        if (!x_.empty() || n == 0) return;
        gx_.insert(gx_.end(), rx.begin(), rx.begin() + static_cast<std::ptrdiff_t>(n));
        gy_.insert(gy_.end(), ry.begin(), ry.begin() + static_cast<std::ptrdiff_t>(n));
        if (rx[n - 1] != rx[0] || ry[n - 1] != ry[0]) {
            gx_.push_back(rx[0]);
            gy_.push_back(ry[0]);
        }
    }
    void finish() {
        if (x_.empty()) {
            x_.swap(gx_);
            y_.swap(gy_);
        }
        gx_.clear();
        gy_.clear();
    }

private:
    std::vector<double>& x_;
    std::vector<double>& y_;
    std::vector<double> gx_, gy_;
};

}  // namespace dorn::readers
