#pragma once
// How a polygon's point list holds its rings, read by one rule wherever rings are read: the
// drawing, the hit tests, the measures, the shapefile writer and the overlays; and written by
// one rule (AppendRing) wherever a polygon's list is made, so that what was written reads back.
//
// The rings follow one another, each closed by repeating its opening point: a ring ends at
// the first point that returns to its opening point after at least three moves (a point that
// repeats the one before it is no move), and the next ring opens on the point after. A ring
// that opens on a repeat of the closing point before it is the ring drawn from that point
// when it closes there first; otherwise the repeat is a closing point written twice and the
// ring opens on the point after the repeats. Repeats of the last closing point that end the
// list end it. A list whose last point repeats its first but whose rings, so read, do not
// end exactly on its last point is one ring that passes its first point again: a keyhole (a
// hole joined to its outer ring by a bridge drawn twice) or a hole drawn from the first vertex
// inside the ring's walk. Points after the last ring that closes belong to no ring. A list
// that returns to its first point nowhere is one ring left open: a fill closes it, and the
// overlays take it for no polygon (ClosesNowhere).
//
// The writer puts each ring down as the simple loops it is made of: a ring that passes a
// vertex more than once is cut there into loops (which leaves every point inside the same
// number of times, so an even-odd fill is unchanged), loops of fewer than three moves bound
// nothing and are left out, no point repeats the one before, and a loop opens on a point other
// than the list's last one. So every loop it writes reads back as one ring.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

namespace dorn::rings {

// The rings of n points as [begin, end) pairs. same(i, j): points i and j are the same
// place. The form that fills a caller's list is for callers that read many shapes.
template <class Same>
void PolygonRingsOf(int n, Same same, std::vector<std::pair<int, int>>& rings) {
    rings.clear();
    if (n <= 0) return;
    int start = 0, moves = 0;
    // When the ring at start opened on a repeat of the closing point before it: the other
    // opening, the first point after the repeats, read beside it until one of them closes.
    bool onRepeat = false;
    int other = -1, otherMoves = 0;
    auto close = [&](int from, int at) {
        rings.emplace_back(from, at + 1);
        start = at + 1;
        moves = 0;
        other = -1;
        onRepeat = start < n && same(start, at);
    };
    for (int i = 1; i < n; ++i) {
        if (i == start || same(i, i - 1)) continue;
        ++moves;
        if (onRepeat) {
            if (other < 0) {
                other = i;
                otherMoves = 0;
            } else if (++otherMoves >= 3 && same(i, other)) {
                close(other, i);
                continue;
            }
        }
        if (moves >= 3 && same(i, start)) close(start, i);
    }
    if (rings.empty()) {
        rings.emplace_back(0, n);
        return;
    }
    const int end = rings.back().second;
    if (end == n || !same(0, n - 1)) return;
    for (int i = end; i < n; ++i)
        if (!same(i, end - 1)) {
            rings.assign(1, {0, n});
            return;
        }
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

namespace ring_writing {

// A hash of a place: -0 and 0 are one place.
inline std::uint64_t PlaceHash(double x, double y) {
    x += 0.0;
    y += 0.0;
    std::uint64_t a, b;
    std::memcpy(&a, &x, sizeof a);
    std::memcpy(&b, &y, sizeof b);
    std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

// The places of a run of points, each told from those before it by one look-up: a table
// that a new run takes over without clearing it, its slots marked with the run they hold.
class PlaceSet {
public:
    // Begins a run of up to n points.
    void begin(std::size_t n) {
        const std::size_t size = std::bit_ceil(std::max<std::size_t>(n * 2, 16));
        if (slots_.size() < size || ++run_ == 0) {
            slots_.assign(std::max(size, slots_.size()), 0);
            run_ = 1;
        }
        mask_ = size - 1;
    }
    // Adds point i of the run; false, adding nothing, when one before it is at its place.
    template <class X, class Y>
    bool add(int i, X x, Y y) {
        const double xi = x(i), yi = y(i);
        for (std::size_t s = PlaceHash(xi, yi) & mask_;; s = (s + 1) & mask_) {
            const std::uint64_t e = slots_[s];
            if (e >> 32 != run_) {
                slots_[s] = std::uint64_t{run_} << 32 | static_cast<std::uint32_t>(i);
                return true;
            }
            const int j = static_cast<int>(static_cast<std::uint32_t>(e));
            if (x(j) == xi && y(j) == yi) return false;
        }
    }

private:
    std::vector<std::uint64_t> slots_;
    std::uint32_t run_ = 0;
    std::size_t mask_ = 0;
};

// A sieve of places for short runs of points: each marks two bits of its place's hash in a
// word, and only a point that finds both of its bits marked already can be at the place of
// one before it.
class PlaceSieve {
public:
    // Marks the place; false when it may have been marked before.
    bool mark(double x, double y) {
        std::uint64_t a, b;
        std::memcpy(&a, &x, sizeof a);
        std::memcpy(&b, &y, sizeof b);
        // Doubled, so that the sign bits are lost: -0 and 0 are one place.
        const std::uint64_t h = (a * 2 + b * (2 * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
        const std::uint64_t bits = std::uint64_t{1} << (h >> 58) | std::uint64_t{1} << (h >> 52 & 63);
        const bool fresh = (marked_ & bits) != bits;
        marked_ |= bits;
        return fresh;
    }

private:
    std::uint64_t marked_ = 0;
};

// The number of points a sieve tells apart well enough.
inline constexpr int kSieved = 16;

// Whether n points, x(i) and y(i), are n places, told in one pass: a few through a sieve,
// each point it cannot clear compared with those before it; more through a table.
template <class X, class Y>
bool NoPlaceTwice(int n, X x, Y y) {
    if (n <= kSieved) {
        PlaceSieve sieve;
        for (int i = 0; i < n; ++i)
            if (!sieve.mark(x(i), y(i)))
                for (int j = 0; j < i; ++j)
                    if (x(j) == x(i) && y(j) == y(i)) return false;
        return true;
    }
    thread_local PlaceSet placesOf;
    PlaceSet& places = placesOf;
    places.begin(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        if (!places.add(i, x, y)) return false;
    return true;
}

// Whether a walk of m points, x(i) and y(i), none at the place of the one before it nor, but
// the first, at the first's, passes no place twice: the pairs left to tell apart compared
// when they are few, else NoPlaceTwice.
template <class X, class Y>
bool WalkIsSimple(int m, X x, Y y) {
    if (m > 8) return NoPlaceTwice(m, x, y);
    bool again = false;
    for (int i = 1; i + 2 < m; ++i) {
        const double xi = x(i), yi = y(i);
        for (int j = i + 2; j < m; ++j) again |= int(x(j) == xi) & int(y(j) == yi);
    }
    return !again;
}

// The vertices of a ring of m points, x(i) and y(i), given with or without its closing
// point, when it is a simple loop with no point repeating the one before, as every ring the
// writer wrote and every ring of an overlay's result is: told in a pass over its points and
// one that tells them apart. 0 for a ring of any other form.
template <class X, class Y>
int SimpleLoop(int m, X x, Y y) {
    int n = m;
    while (n > 1 && x(n - 1) == x(0) && y(n - 1) == y(0)) --n;
    if (n < 3) return 0;
    for (int i = 1; i < n; ++i)
        if ((x(i) == x(0) && y(i) == y(0)) || (x(i) == x(i - 1) && y(i) == y(i - 1))) return 0;
    return WalkIsSimple(n, x, y) ? n : 0;
}

// Whether a list of n points, x(i) and y(i), is in the writer's form, as every list the
// writer made is: rings one after another, each closed on its first point and a simple loop
// of three vertices or more with no point repeating the one before, the next opening off the
// closing point before it. The rule reads such a list as those rings, and each ring is its
// one loop. ring(from, end) hears of each ring, [from, end] with end its closing point, as it
// is told, and may refuse it. Told in a pass over the points and, ring by ring, one that
// tells a ring's points apart.
template <class X, class Y, class Ring>
bool InWrittenForm(std::size_t n, X x, Y y, Ring ring) {
    if (n < 4) return false;
    for (std::size_t from = 0; from < n;) {
        const double fx = x(from), fy = y(from);
        std::size_t i = from + 1;
        for (; i < n; ++i) {
            const double cx = x(i), cy = y(i);
            if (cx == fx) [[unlikely]] {
                if (cy == fy) break;
            }
            if (cx == x(i - 1)) {
                if (cy == y(i - 1)) break;
            }
        }
        if (i == n || x(i) != fx || y(i) != fy || i - from < 3) return false;
        const int m = static_cast<int>(i - from);
        if (!WalkIsSimple(
                m, [&](int k) { return x(from + static_cast<std::size_t>(k)); },
                [&](int k) { return y(from + static_cast<std::size_t>(k)); }) ||
            !ring(from, i))
            return false;
        from = i + 1;
        if (from < n && x(from) == fx && y(from) == fy) return false;
    }
    return true;
}

// The simple loops of a ring of m points, x(i) and y(i) its coordinates, whether or not it
// repeats its first point at its end: the indices of each loop's points, without its closing
// point, in order, loop k ending at ends[k]; the loop through the ring's first point first.
template <class X, class Y>
void LoopsOf(int m, X x, Y y, std::vector<int>& order, std::vector<int>& ends) {
    order.clear();
    ends.clear();
    auto same = [&](int i, int j) { return x(i) == x(j) && y(i) == y(j); };
    // Bound once: in a shared library every use of a thread_local costs a look-up.
    thread_local std::vector<int> walkOf, stackOf, tableOf, innerOf, innerEndsOf;
    std::vector<int>& walk = walkOf;
    std::vector<int>& stack = stackOf;
    std::vector<int>& table = tableOf;
    std::vector<int>& inner = innerOf;
    std::vector<int>& innerEnds = innerEndsOf;
    walk.clear();
    for (int i = 0; i < m; ++i)
        if (walk.empty() || !same(i, walk.back())) walk.push_back(i);
    while (walk.size() > 1 && same(walk.back(), walk.front())) walk.pop_back();
    if (walk.size() < 3) return;
    // Open addressing over the points on the stack: a slot holds a stack place plus one.
    const std::size_t size = std::bit_ceil(walk.size() * 2);
    table.assign(size, 0);
    const std::size_t mask = size - 1;
    auto hashOf = [&](int i) { return static_cast<std::size_t>(PlaceHash(x(i), y(i))) & mask; };
    auto find = [&](int i) -> std::size_t {
        std::size_t s = hashOf(i);
        while (table[s] != 0 && !same(stack[static_cast<std::size_t>(table[s] - 1)], i)) s = (s + 1) & mask;
        return s;
    };
    auto erase = [&](std::size_t s) {  // backward-shift deletion keeps the probe runs whole
        for (std::size_t j = (s + 1) & mask; table[j] != 0; j = (j + 1) & mask) {
            const std::size_t home = hashOf(stack[static_cast<std::size_t>(table[j] - 1)]);
            if (((j - home) & mask) >= ((j - s) & mask)) {
                table[s] = table[j];
                s = j;
            }
        }
        table[s] = 0;
    };
    stack.clear();
    inner.clear();
    innerEnds.clear();
    auto visit = [&](int i, bool last) {
        const std::size_t s = find(i);
        if (table[s] == 0) {
            stack.push_back(i);
            table[s] = static_cast<int>(stack.size());
            return;
        }
        const std::size_t at = static_cast<std::size_t>(table[s] - 1);
        if (stack.size() - at >= 3) {
            std::vector<int>& to = last ? order : inner;
            to.insert(to.end(), stack.begin() + static_cast<std::ptrdiff_t>(at), stack.end());
            (last ? ends : innerEnds).push_back(static_cast<int>(to.size()));
        }
        if (!last)  // the last loop empties the walk: nothing is looked up after it
            for (std::size_t k = stack.size(); k-- > at + 1;) erase(find(stack[k]));
        stack.resize(at + 1);
    };
    for (int i : walk) visit(i, false);
    visit(walk.front(), true);
    const int base = static_cast<int>(order.size());
    order.insert(order.end(), inner.begin(), inner.end());
    for (int e : innerEnds) ends.push_back(base + e);
}

}  // namespace ring_writing

// Appends a ring, given as m points through x(i) and y(i), to a list whose last point, if
// any, is at (lastX, lastY) (hasLast), calling put(i) for each ring point written in turn.
// Returns how many loops were written.
template <class X, class Y, class Put>
int WriteRing(int m, X x, Y y, bool hasLast, double lastX, double lastY, Put put) {
    // A ring already in the writer's form is written as it stands.
    if (const int n = ring_writing::SimpleLoop(m, x, y)) {
        const int open = hasLast && x(0) == lastX && y(0) == lastY ? 1 : 0;
        for (int k = open; k < n; ++k) put(k);
        for (int k = 0; k <= open; ++k) put(k);
        return 1;
    }
    thread_local std::vector<int> orderOf, endsOf;
    std::vector<int>& order = orderOf;
    std::vector<int>& ends = endsOf;
    ring_writing::LoopsOf(m, x, y, order, ends);
    int from = 0;
    for (int end : ends) {
        const int n = end - from;
        int open = 0;
        if (hasLast && x(order[from]) == lastX && y(order[from]) == lastY) open = 1;
        for (int k = 0; k <= n; ++k) put(order[from + (open + k) % n]);
        hasLast = true;
        lastX = x(order[from + open]);
        lastY = y(order[from + open]);
        from = end;
    }
    return static_cast<int>(ends.size());
}

// Appends a ring of points with x and y members to a list of the same points.
template <class P>
int AppendRing(std::vector<P>& list, std::span<const P> ring) {
    const bool hasLast = !list.empty();
    const double lx = hasLast ? list.back().x : 0, ly = hasLast ? list.back().y : 0;
    auto x = [&](int i) { return ring[static_cast<std::size_t>(i)].x; };
    auto y = [&](int i) { return ring[static_cast<std::size_t>(i)].y; };
    if (const int n = ring_writing::SimpleLoop(static_cast<int>(ring.size()), x, y)) {
        const std::ptrdiff_t open = hasLast && ring.front().x == lx && ring.front().y == ly ? 1 : 0;
        list.insert(list.end(), ring.begin() + open, ring.begin() + n);
        list.insert(list.end(), ring.begin(), ring.begin() + open + 1);
        return 1;
    }
    return WriteRing(static_cast<int>(ring.size()), x, y, hasLast, lx, ly,
                     [&](int i) { list.push_back(ring[static_cast<std::size_t>(i)]); });
}

// Appends a ring held as two coordinate arrays to a list held the same way.
inline int AppendRing(std::vector<double>& xs, std::vector<double>& ys, std::span<const double> rx,
                      std::span<const double> ry) {
    const bool hasLast = !xs.empty();
    const double lx = hasLast ? xs.back() : 0, ly = hasLast ? ys.back() : 0;
    return WriteRing(
        static_cast<int>(std::min(rx.size(), ry.size())), [&](int i) { return rx[static_cast<std::size_t>(i)]; },
        [&](int i) { return ry[static_cast<std::size_t>(i)]; }, hasLast, lx, ly, [&](int i) {
            xs.push_back(rx[static_cast<std::size_t>(i)]);
            ys.push_back(ry[static_cast<std::size_t>(i)]);
        });
}

// A polygon's list written again ring by ring, each ring changed on the way: every ring of
// list (points with x and y members, read by size(), [] and subspan) as the rule reads it,
// closing point included, goes to change(ring, into), which puts the ring's points, changed,
// into `into` (given empty; left empty, the ring goes), and what it puts is written by the
// writer, so that out (filled from empty) reads back as the changed rings. out is left empty
// when no ring bounds anything, for the caller to keep what that stands for.
//
// A list that closes nowhere is changed as its one ring and put into out as changed, still
// open; false tells it. The rule reads such a list as a line that a fill closes, which the
// measures and the overlays take for no polygon: closing it here would turn a copy, a
// thinning, an edit, an import or the overlays' cleaned reading of it into an area that
// what it came from is not, and so every stored list reads as it did.
template <class Points, class P, class Change>
bool ChangeRings(const Points& list, std::vector<P>& out, Change change) {
    const int n = static_cast<int>(std::size(list));
    auto same = [&list](int i, int j) {
        const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(j);
        return list[a].x == list[b].x && list[a].y == list[b].y;
    };
    thread_local std::vector<std::pair<int, int>> ringsOf;
    thread_local std::vector<P> changedOf;
    std::vector<std::pair<int, int>>& read = ringsOf;
    std::vector<P>& changed = changedOf;
    out.clear();
    PolygonRingsOf(n, same, read);
    if (ReadsOpen(n, read, same)) {
        change(list, out);
        return false;
    }
    for (auto [b, e] : read) {
        changed.clear();
        change(list.subspan(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b)), changed);
        AppendRing(out, std::span<const P>(changed));
    }
    return true;
}

// A polygon's list written again ring by ring as the rule reads it (ChangeRings, nothing
// changed); one whose rings bound nothing is left as it stands.
template <class P>
void RewriteRings(std::vector<P>& list) {
    std::vector<P> out;
    out.reserve(list.size());
    ChangeRings(std::span<const P>(list), out,
                [](const std::span<const P>& ring, std::vector<P>& into) { into.assign(ring.begin(), ring.end()); });
    if (!out.empty()) list.swap(out);
}

// Appends a polygon's rings in turn.
template <class P, class Rings>
int AppendPolygonRings(std::vector<P>& list, const Rings& rings) {
    int loops = 0;
    for (const auto& r : rings) loops += AppendRing(list, std::span<const P>(std::data(r), std::size(r)));
    return loops;
}

}  // namespace dorn::rings
