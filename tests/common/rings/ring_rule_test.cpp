// The ring rule: how a polygon's point list is read as rings, and what its writer puts down.

#include "common/rings/polygon_rings.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <vector>

using namespace dorn::rings;

namespace {

// The checks here compare x and y only. Every point has z at 0, so a change to z alone would pass
// unnoticed.
struct Point3 {
    double x, y, z;
};
using Pts = std::vector<Point3>;
// A to D are the corners of a square of side 10. E, F and G form a triangle clear of it, so in the
// lists below they stand for a second part.
const Point3 A{0, 0, 0}, B{10, 0, 0}, C{10, 10, 0}, D{0, 10, 0}, E{20, 20, 0}, F{30, 20, 0}, G{30, 30, 0};

// One reading of a list's rings for every reader of them. Each case with the rings as
// [begin, end) and whether the list is taken for no polygon.
TEST(GeometryRings, PolygonRingsOf) {
    const Point3 H{2, 2, 0}, I{4, 2, 0}, J{4, 4, 0}, K{0, 5, 0}, L{2, 5, 0};
    struct Case {
        const char* name;
        Pts pts;
        // The end is one past the closing point: A B C D A is {0, 5}, indexes 0 to 4. The ranges
        // need not cover the list. In A B C D A A H I J H they are {0, 5} and {6, 10}, and index
        // 5, the second copy of the closing point, belongs to no ring.
        std::vector<std::pair<int, int>> rings;
        // True only for the list without any return, whose points are still expected as the one
        // ring {0, 4}. The empty list gives no rings and false.
        bool closesNowhere;
    } cases[] = {
        {"one ring", {A, B, C, D, A}, {{0, 5}}, false},
        {"two rings", {A, B, C, A, E, F, G, E}, {{0, 4}, {4, 8}}, false},
        {"the last hole drawn from the first vertex: rings in turn",
         {A, B, C, D, A, A, I, J, A}, {{0, 5}, {5, 9}}, false},
        {"a second part from the first part's first vertex",
         {A, B, C, A, A, E, F, A}, {{0, 4}, {4, 8}}, false},
        {"a keyhole: its bridge drawn twice, one ring",
         {A, B, C, D, K, L, H, I, J, L, K, A}, {{0, 12}}, false},
        {"a hole from the first vertex inside the walk: one ring",
         {A, B, C, D, A, H, I, J, A}, {{0, 9}}, false},
        {"a return after two moves does not close", {A, B, A, C, A}, {{0, 5}}, false},
        {"a repeated point is no move", {A, A, B, A}, {{0, 4}}, false},
        {"a repeat before the return", {A, B, B, A, C, D, A}, {{0, 7}}, false},
        {"an open tail is no ring", {A, B, C, A, E, F}, {{0, 4}}, false},
        {"a list that closes nowhere is one open ring", {A, B, C, D}, {{0, 4}}, true},
        {"a closing point written twice opens no ring", {A, B, C, D, A, A, H, I, J, H}, {{0, 5}, {6, 10}}, false},
        {"written three times, then a second part", {A, B, C, A, A, A, E, F, G, E}, {{0, 4}, {6, 10}}, false},
        {"a hole's closing point written twice", {A, B, C, D, A, H, I, J, H, H, E, F, G, E},
         {{0, 5}, {5, 9}, {10, 14}}, false},
        {"repeats of the last closing point end the list", {A, B, C, D, A, H, I, J, H, H, H},
         {{0, 5}, {5, 9}}, false},
        {"the last hole from the first vertex, its closing point twice",
         {A, B, C, D, A, H, I, J, H, A, K, L, A, A}, {{0, 5}, {5, 9}, {9, 13}}, false},
        {"a ring ending on a repeat, alone", {A, B, C, D, A, A}, {{0, 5}}, false},
        {"a keyhole whose closing point is written twice",
         {A, B, C, D, K, L, H, I, J, L, K, A, A}, {{0, 12}}, false},
        {"nothing", {}, {}, false},
    };
    for (const auto& c : cases) {
        // Starts with a pair no case expects, so a reader that added to the vector instead of
        // replacing its contents would fail, even on the empty list.
        std::vector<std::pair<int, int>> rings{{9, 9}};
        PolygonRingsOfPoints(c.pts, rings);
        EXPECT_EQ(rings, c.rings) << c.name;
        const Pts& p = c.pts;
        EXPECT_EQ(ClosesNowhere(static_cast<int>(p.size()),
                                [&p](int i, int j) { return p[i].x == p[j].x && p[i].y == p[j].y; }),
                  c.closesNowhere)
            << c.name;
    }
}

// Even-odd inside of a point against rings given point by point, each closed by the fill.
int EvenOdd(double px, double py, const std::vector<Pts>& rings) {
    // Flips at each edge crossed by the ray from the point towards greater x. All rings share the
    // one flag, so a hole turns the inside off again whichever way it is drawn.
    bool in = false;
    for (const Pts& r : rings)
        for (std::size_t i = 0, n = r.size(); i < n; ++i) {
            // The index wraps from the last point to the first, which closes an open ring. Where
            // the closing point is present, the wrap gives an edge of no length, which never
            // counts.
            const Point3 &a = r[i], &b = r[(i + 1) % n];
            // One end must lie above py and the other at or below it, so a vertex exactly at py is
            // not counted twice where the ring passes through it, and a level edge is skipped
            // before the division by b.y - a.y could be by zero. For (50, 50) in the square of
            // side 100, the right edge crosses at x = 100 and flips the flag, the left one at x =
            // 0 does not: inside.
            if ((a.y > py) != (b.y > py) && px < a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
        }
    return in ? 1 : 0;
}

// What the writer puts down reads back, ring for ring, as the simple loops it wrote, and
// fills the same places as the rings it was given.
TEST(GeometryRings, WrittenRingsReadBack) {
    const Pts square{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
    const Pts hole{{40, 40, 0}, {40, 60, 0}, {60, 60, 0}, {60, 40, 0}, {40, 40, 0}};
    // Starts at the square's own first vertex, (0, 0), so the written list has to keep the two
    // rings apart although they share that point.
    const Pts fromCorner{{0, 0, 0}, {10, 20, 0}, {20, 10, 0}, {0, 0, 0}};
    struct Case {
        const char* name;
        std::vector<Pts> rings;
        // Counts loops written, not rings given. The keyhole is one ring but gives 2, the outline
        // and the hole, as its bridge bounds nothing. The antenna's spike is dropped, leaving 1.
        std::size_t loops;  // how many rings the list reads back as
    } cases[] = {
        {"a square and a hole", {square, hole}, 2},
        {"rings left open", {{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, {{40, 40, 0}, {40, 60, 0}, {60, 60, 0}}}, 2},
        {"closing points written twice",
         {{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 0, 0}, {0, 0, 0}}, {{40, 40, 0}, {40, 60, 0}, {60, 60, 0}, {40, 40, 0}, {40, 40, 0}}},
         2},
        {"repeats inside a ring", {{{0, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 100, 0}, {100, 100, 0}, {0, 0, 0}}}, 1},
        {"a hole from the outer ring's first vertex", {square, fromCorner}, 2},
        {"a second part from the first part's first vertex, twice", {square, fromCorner, fromCorner}, 3},
        {"a ring touching itself at its first vertex, then a hole",
         {{{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {0, 0, 0}, {100, 0, 0}, {50, -40, 0}, {0, 0, 0}},
          {{40, 70, 0}, {45, 90, 0}, {55, 75, 0}, {40, 70, 0}}},
         3},
        {"a bow tie from its crossing vertex, then a square",
         {{{5, 5, 0}, {0, 0, 0}, {0, 10, 0}, {5, 5, 0}, {10, 10, 0}, {10, 0, 0}, {5, 5, 0}},
          {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 10, 0}, {20, 0, 0}}},
         3},
        {"a keyhole", {{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 50, 0}, {40, 50, 0}, {40, 40, 0},
                        {60, 40, 0}, {60, 60, 0}, {40, 60, 0}, {40, 50, 0}, {0, 50, 0}, {0, 0, 0}}},
         2},
        {"an antenna from a vertex", {{{0, 0, 0}, {10, 0, 0}, {15, -5, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}}, 1},
        {"rings that bound nothing", {{{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, {{5, 5, 0}}, {}, square}, 1},
        {"a triangle drawn twice", {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}}}, 2},
    };
    for (const auto& c : cases) {
        Pts list;
        for (const Pts& r : c.rings) AppendRing(list, std::span<const Point3>(r));
        std::vector<std::pair<int, int>> read;
        PolygonRingsOfPoints(list, read);
        if (list.empty()) read.clear();
        // An ASSERT ends the whole test, so the cases after a failing one do not run.
        ASSERT_EQ(read.size(), c.loops) << c.name;
        // The last ring must end where the list does, so no stray points trail behind it.
        EXPECT_EQ(read.empty() ? 0 : read.back().second, static_cast<int>(list.size())) << c.name;
        std::vector<Pts> back;
        for (auto [b, e] : read) {
            const Pts ring(list.begin() + b, list.begin() + e);
            // Three corners and the closing point are the least a loop can have. The check also
            // keeps front() and back() below off an empty ring.
            ASSERT_GE(ring.size(), 4u) << c.name;
            EXPECT_TRUE(ring.front().x == ring.back().x && ring.front().y == ring.back().y) << c.name;
            // Both indexes stop short of the closing point, which repeats the first by design.
            for (std::size_t i = 0; i + 1 < ring.size(); ++i)  // a simple loop: no point twice
                for (std::size_t j = i + 1; j + 1 < ring.size(); ++j)
                    EXPECT_FALSE(ring[i].x == ring[j].x && ring[i].y == ring[j].y) << c.name;
            // Stored without the closing point, since EvenOdd closes each ring itself.
            back.emplace_back(ring.begin(), ring.end() - 1);
        }
        int differing = 0;
        // Every vertex has whole coordinates, while the sampled heights run -49.63, -48.53 and so
        // on, never whole. No row therefore passes through a vertex or along a level edge, where
        // rounding could decide the answer. The range starts low enough to take in the loop
        // reaching down to y = -40.
        for (double y = -49.63; y < 110; y += 1.1)
            for (double x = -9.71; x < 110; x += 1.3) differing += EvenOdd(x, y, back) != EvenOdd(x, y, c.rings);
        EXPECT_EQ(differing, 0) << c.name;
        // The two-array form writes the same list.
        std::vector<double> xs, ys;
        for (const Pts& r : c.rings) {
            std::vector<double> rx, ry;
            for (const Point3& p : r) rx.push_back(p.x), ry.push_back(p.y);
            AppendRing(xs, ys, rx, ry);
        }
        // Sizes must agree first, as the loop below indexes both lists by the same i.
        ASSERT_EQ(xs.size(), list.size()) << c.name;
        for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_TRUE(xs[i] == list[i].x && ys[i] == list[i].y) << c.name;
    }
}

// A list written again ring by ring, each ring changed on the way: the list in, the change,
// the list out and whether it read as rings; an outline that closes nowhere is changed as it
// stands and left open, and a list of rings that bound nothing gives nothing.
TEST(GeometryRings, ChangeRings) {
    using Change = std::function<void(std::span<const Point3>, Pts&)>;
    const Change same = [](std::span<const Point3> r, Pts& into) { into.assign(r.begin(), r.end()); };
    const Change up = [](std::span<const Point3> r, Pts& into) {
        // Adds without clearing, so the expected list comes out only if the vector arrives empty
        // for each ring.
        for (const Point3& p : r) into.push_back({p.x, p.y + 1, p.z});
    };
    int calls = 0;
    const Change secondGoes = [&calls](std::span<const Point3> r, Pts& into) {
        // Leaves the vector untouched on the second call, which stands for a change that drops its
        // ring. Of three rings, the first and third are copied.
        if (calls++ != 1) into.assign(r.begin(), r.end());
    };
    // B to C's place: the ring passes C twice in a row, and then bounds nothing.
    const Change bOntoC = [&](std::span<const Point3> r, Pts& into) {
        // A B C A becomes A C C A, which has only two distinct points, so nothing is expected in
        // the output.
        for (const Point3& p : r) into.push_back(p.x == B.x && p.y == B.y ? C : p);
    };
    const Point3 H{2, 2, 0}, I{4, 2, 0}, J{4, 4, 0};
    struct Case {
        const char* name;
        Pts in;
        // A reference to one of the changes above, which must outlive the table.
        const Change& change;
        // The twice-passed case, A B C A D E A, comes out as two closed loops: A D E A, then B C A
        // B, begun at B and not at A.
        Pts out;
        // The expected return value: false only for the outline that closes nowhere, true for the
        // empty list and for rings that all vanish.
        bool asRings;
    } cases[] = {
        {"each ring changed", {A, B, C, D, A, H, I, J, H}, up,
         {{0, 1, 0}, {10, 1, 0}, {10, 11, 0}, {0, 11, 0}, {0, 1, 0}, {2, 3, 0}, {4, 3, 0}, {4, 5, 0}, {2, 3, 0}}, true},
        {"a ring the change empties goes", {A, B, C, D, A, H, I, J, H, E, F, G, E}, secondGoes,
         {A, B, C, D, A, E, F, G, E}, true},
        {"a closing point written twice, then a part", {A, B, C, D, A, A, E, F, G, E}, same,
         {A, B, C, D, A, E, F, G, E}, true},
        {"a ring passing a vertex twice goes down as its loops", {A, B, C, A, D, E, A}, same,
         {A, D, E, A, B, C, A, B}, true},
        {"a ring the change leaves bounding nothing", {A, B, C, A}, bOntoC, {}, true},
        {"an outline that closes nowhere, changed and left open", {A, B, C, D}, up,
         {{0, 1, 0}, {10, 1, 0}, {10, 11, 0}, {0, 11, 0}}, false},
        {"nothing", {}, same, {}, true},
    };
    for (const auto& c : cases) {
        // The counter outlives a case, so it goes back to zero for secondGoes to find the second
        // ring of its own list.
        calls = 0;
        // Holds a leftover point so that a ChangeRings that kept the old contents would fail the
        // size check.
        Pts out{E};
        EXPECT_EQ(ChangeRings(std::span<const Point3>(c.in), out, c.change), c.asRings) << c.name;
        ASSERT_EQ(out.size(), c.out.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_TRUE(out[i].x == c.out[i].x && out[i].y == c.out[i].y) << c.name << " at " << i;
    }
}

}  // namespace
