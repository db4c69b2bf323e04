#pragma once
// Which of a polygon's rings are holes, decided by one rule wherever it is asked (the measures
// and the shapefile export): a ring is a hole when it lies inside an odd number of the others,
// as a shapefile's rings are read, whichever way it is wound.
//
// The rings are those of the ring rule (PolygonRingsOf), each taken as the simple loops the
// writer puts it down as (ring_writing::LoopsOf): a ring that touches itself is its loops, a
// keyhole its outer ring and its hole, and what bounds nothing (an antenna, a bridge) is no
// loop. Loops that do not cross lie each wholly inside or outside another, which is read pair
// by pair at a point of one that lies clearly off the other, a point within the rounding of
// its coordinates of an edge counting as on it; so a hole drawn from a vertex of its outer
// ring, along one of its edges, or sharing an edge with another hole still reads as inside
// it, on turned data and far from the origin too. Loops that cross (Crossed) bound the
// region they fill even-odd, as every other room reads them, which no nesting tells.

#include <span>
#include <utility>
#include <vector>

#include "common/rings/polygon_rings.h"

namespace dorn::rings {

class PolygonLoops {
public:
    // Forgets the loops read so far.
    void Clear();
    // Adds the loops of one point list of min(x.size(), y.size()) points. False when the list
    // closes nowhere (ReadsOpen): its one ring is then added closed, as a fill closes it.
    bool Add(std::span<const double> x, std::span<const double> y);
    // Decides which of the loops added since Clear are holes, and whether they cross.
    void Nest();
    // Clear, Add and Nest of one list; the result of Add.
    bool Read(std::span<const double> x, std::span<const double> y);

    int Count() const { return static_cast<int>(starts_.size()); }
    // Loop k's points in their order, closed: its last point repeats its first.
    std::span<const double> X(int k) const { return span(xs_, k); }
    std::span<const double> Y(int k) const { return span(ys_, k); }
    // Every loop's points one after another, loop k from Starts()[k]: a shapefile's parts.
    std::span<const double> AllX() const { return xs_; }
    std::span<const double> AllY() const { return ys_; }
    std::span<const int> Starts() const { return starts_; }
    // Signed area, positive counter-clockwise with x east and y north.
    double Area(int k) const { return area_[static_cast<std::size_t>(k)]; }
    bool Hole(int k) const { return holes_[static_cast<std::size_t>(k)] != 0; }
    // The loops cross, between vertices or at one: the region they fill even-odd is not
    // their outer loops less their holes. Told after Nest, when first asked.
    bool Crossed();
    // The area of the region the loops fill even-odd; with loops that do not cross, the
    // outer loops' areas less the holes'.
    double EvenOddArea() const;
    // The outer loops' areas less the holes': that region's, with loops that do not cross.
    double NestedArea() const;
    // The loop's perimeter.
    double Length(int k) const;
    // Turns loop k the other way round, from the same opening point.
    void Turn(int k);

private:
    struct Box {
        double x0, y0, x1, y1;
    };
    std::size_t begin(int k) const { return static_cast<std::size_t>(starts_[static_cast<std::size_t>(k)]); }
    std::size_t end(int k) const { return k + 1 < Count() ? begin(k + 1) : xs_.size(); }
    std::span<const double> span(const std::vector<double>& v, int k) const {
        return std::span<const double>(v).subspan(begin(k), end(k) - begin(k));
    }
    bool addWritten(std::span<const double> x, std::span<const double> y);
    void addRing(std::span<const double> x, std::span<const double> y);
    void closeLoop(std::size_t first);
    int inside(int j, double px, double py, double tol) const;
    bool insideOf(int k, int j, double tol) const;
    int apartInside(int k, int j) const;
    bool simple(int k);

    std::vector<double> xs_, ys_, area_;
    std::vector<int> starts_;
    std::vector<Box> boxes_;
    std::vector<unsigned char> holes_;
    int crossed_ = -1;  // not told yet
    bool plain_ = true;  // every two loops told apart by Nest without a sweep
    std::vector<signed char> simple_;  // of each loop, -1 not told yet
    double tol_ = 0;
    std::vector<std::pair<int, int>> rings_;
    std::vector<int> order_, loopEnds_;
};

// A polygon's area, the one every room measures it by: that of the region its rings
// (PolygonRingsOf) fill even-odd, which for rings that do not cross is each outer loop's
// area less each hole's (PolygonLoops); a list that closes nowhere, as a line's does, has
// none.
double PolygonArea(std::span<const double> x, std::span<const double> y);

}  // namespace dorn::rings
