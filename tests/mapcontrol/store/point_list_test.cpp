/*
 * Checks a point list that stores z values when some point needs one, the arena that packs the
 * blocks of several lists into one mapping, and the extras block a record owns. A table pairs each
 * edit of a list with the same edit of a plain vector, and one test runs the table twice: on lists
 * with blocks of their own and on lists filled through an arena already destroyed. Points laid out
 * as in a file enter through assignFromFile. The arena tests compare block addresses and ask the
 * kernel whether a page is still mapped, so they depend on the order in which lists and arenas
 * end.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "mapcontrol/store/store_types.h"

using namespace dorn::mapcontrol;

namespace {

// Points compared by their bits, so that -0.0 and 0.0 are told apart.
std::vector<std::uint64_t> bits(const std::vector<Point3>& v) {
    // Each point gives three words in x, y, z order, so a missing or extra point makes two results
    // differ as surely as a wrong coordinate.
    std::vector<std::uint64_t> b;
    for (const Point3& p : v)
        for (double d : {p.x, p.y, p.z}) b.push_back(std::bit_cast<std::uint64_t>(d));
    return b;
}

// One row of the edit table. Both containers already hold start when apply runs, so a row that
// replaces all points also shows whether old z values survive by mistake.
struct Edit {
    std::string name;
    std::vector<Point3> start;
    // The same change on the list and on a vector of points.
    std::function<void(PointList&, std::vector<Point3>&)> apply;
    bool z;  // a z is held afterwards
};

// The two lines share x and y and differ in z alone. The second mixes zero and nonzero z, so a z
// that slips to a neighbouring point shows up.
const std::vector<Point3> kLine = {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0}};
const std::vector<Point3> kLine3d = {{1, 2, 10}, {3, 4, 0}, {5, 6, -2.5}, {7, 8, 0}};

// Points as a file lays them out: x, y, z doubles one after another, one byte off alignment.
void assignFromFile(PointList& l, const std::vector<Point3>& points, PointArena* arena = nullptr) {
    // A vector's buffer is aligned for double, so starting one byte in guarantees a misaligned
    // source.
    std::vector<char> bytes(1 + points.size() * sizeof(Point3));
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (!points.empty()) std::memcpy(bytes.data() + 1, points.data(), points.size() * sizeof(Point3));
    // The buffer dies on return, so the list must have copied the points by then.
    l.assignXYZ(bytes.data() + 1, points.size(), arena);
}

// Whether the page holding p is still mapped.
bool mapped(const void* p) {
    // msync wants a page-aligned address, hence the rounding down: with 4096-byte pages, address
    // 10000 gives 8192. ENOMEM is its answer for an unmapped range; other errors count as mapped.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) / page * page);
    return ::msync(start, 1, MS_ASYNC) == 0 || errno != ENOMEM;
}

// In each row the vector is the model of the right answer. Two rows start with z values and must
// end without them: flat file points, and clear().
const Edit kEdits[] = {
    {"file points, flat, over a 3-D line", kLine3d, [](PointList& l, std::vector<Point3>& v) {
         assignFromFile(l, kLine);
         v = kLine;
     }, false},
    {"file points, 3-D", {}, [](PointList& l, std::vector<Point3>& v) {
         assignFromFile(l, kLine3d);
         v = kLine3d;
     }, true},
    {"file points with a z on the last alone", kLine, [](PointList& l, std::vector<Point3>& v) {
         // The single nonzero z is on the fifth point, so the reader has to look at the whole run
         // before calling it flat.
         v = {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0}, {9, 10, 0.5}};
         assignFromFile(l, v);
     }, true},
    {"file points with a negative zero z", {}, [](PointList& l, std::vector<Point3>& v) {
         // -0.0 == 0.0 is true, so a plain comparison with zero would take this line for flat and
         // lose the sign.
         v = {{1, 2, 0}, {3, 4, -0.0}};
         assignFromFile(l, v);
     }, true},
    {"no file points", kLine, [](PointList& l, std::vector<Point3>& v) {
         assignFromFile(l, {});
         v.clear();
     }, false},
    {"circle radius", {{100, 200, 0}}, [](PointList& l, std::vector<Point3>& v) {
         l.set(0, {100, 200, 12.5});
         v[0].z = 12.5;
     }, true},
    {"3-D line with a zero z in the middle", {}, [](PointList& l, std::vector<Point3>& v) {
         l.assign(kLine3d);
         v = kLine3d;
     }, true},
    {"flat line holds no z", {}, [](PointList& l, std::vector<Point3>& v) {
         for (const Point3& p : kLine) l.push_back(p);
         v = kLine;
     }, false},
    {"negative zero is a z", kLine, [](PointList& l, std::vector<Point3>& v) {
         l.setZ(1, -0.0);
         v[1].z = -0.0;
     }, true},
    {"z set in the middle of a flat line", kLine, [](PointList& l, std::vector<Point3>& v) {
         // The other three points must read back z as 0 once the list begins to hold z values.
         l.set(2, {50, 60, 7});
         v[2] = {50, 60, 7};
     }, true},
    {"insert with z in the middle of a flat line", kLine, [](PointList& l, std::vector<Point3>& v) {
         l.insert(l.begin() + 2, {9, 9, 3});
         v.insert(v.begin() + 2, {9, 9, 3});
     }, true},
    {"insert flat in the middle of a 3-D line", kLine3d, [](PointList& l, std::vector<Point3>& v) {
         // The new point needs a zero z in its own place: the z values become 10, 0, 0, -2.5, 0.
         l.insert(std::size_t{1}, {9, 9, 0});
         v.insert(v.begin() + 1, {9, 9, 0});
     }, true},
    {"insert a run in the middle", kLine3d, [](PointList& l, std::vector<Point3>& v) {
         const std::vector<Point3> run = {{20, 21, 0}, {22, 23, 4}};
         l.insert(l.begin() + 2, run.begin(), run.end());
         v.insert(v.begin() + 2, run.begin(), run.end());
     }, true},
    {"erase in the middle of a 3-D line", kLine3d, [](PointList& l, std::vector<Point3>& v) {
         l.erase(l.begin() + 1);
         v.erase(v.begin() + 1);
     }, true},
    {"erase a run in the middle", kLine3d, [](PointList& l, std::vector<Point3>& v) {
         l.erase(l.begin() + 1, l.begin() + 3);
         v.erase(v.begin() + 1, v.begin() + 3);
     }, true},
    {"resize out and in", kLine3d, [](PointList& l, std::vector<Point3>& v) {
         // Growing from 4 to 7 adds three zero points and cutting to 5 leaves one of them, whose z
         // must be 0.
         l.resize(7);
         v.resize(7);
         l.resize(5);
         v.resize(5);
     }, true},
    {"grown point by point past many blocks", {}, [](PointList& l, std::vector<Point3>& v) {
         for (int i = 0; i < 1000; ++i) {
             // The list is flat until i is 600. The 600 points before it must then gain zero z
             // values, and the 399 after it must store theirs.
             const Point3 p{i * 1.5, -i * 0.25, i == 600 ? 1.0 : 0.0};
             l.push_back(p);
             v.push_back(p);
         }
     }, true},
    {"copied, then the copy assigned back", kLine3d, [](PointList& l, std::vector<Point3>& v) {
         PointList c = l;
         // This removes the 10, but -2.5 on the third point remains, so z is still held after the
         // assignment back.
         c.set(0, {0, 0, 0});
         l = c;
         v[0] = {0, 0, 0};
     }, true},
    {"cleared", kLine3d, [](PointList& l, std::vector<Point3>& v) {
         l.clear();
         v.clear();
     }, false},
};

}  // namespace

TEST(PointList, EditsMatchAVectorOfPointsBitForBit) {
    // Every edit on a block of the list's own, and on one a file's reader took from an arena
    // that is gone before the edit.
    for (const bool fromArena : {false, true})
    for (const Edit& e : kEdits) {
        SCOPED_TRACE(e.name + (fromArena ? " (arena)" : ""));
        PointList l;
        if (fromArena) {
            // The arena ends with this scope while the list lives on, so the edit starts on a
            // block that must have outlasted its arena.
            PointArena arena;
            assignFromFile(l, e.start, &arena);
        } else {
            l = e.start;
        }
        std::vector<Point3> v = e.start;
        e.apply(l, v);
        EXPECT_EQ(l.size(), v.size());
        EXPECT_EQ(bits(l.toVector()), bits(v));
        for (std::size_t i = 0; i < v.size(); ++i) {
            EXPECT_EQ(l.x(i), v[i].x);
            EXPECT_EQ(l.y(i), v[i].y);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(l.z(i)), std::bit_cast<std::uint64_t>(v[i].z)) << i;
        }
        EXPECT_EQ(l.hasZ(), e.z);
        EXPECT_EQ(bits(PointSpan(l).toVector()), bits(v));
    }
}

TEST(PointList, AFlatFigureTakesSixteenBytesAPointAndOneHeader) {
    std::vector<Point3> flat(100);
    for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = {i * 1.0, i * 2.0, 0};
    const PointList l(flat);
    EXPECT_FALSE(l.hasZ());
    EXPECT_EQ(l.capacity(), 100u);
    // 100 flat points need 1600 bytes for x and y, which leaves 32 for everything else. One
    // nonzero z raises the need to 24 bytes for each point, 2400 in all.
    EXPECT_LE(l.heapBytes(), 100 * 16 + 32);
    std::vector<Point3> raised = flat;
    raised[50].z = 1;
    EXPECT_GE(PointList(raised).heapBytes(), 100 * 24);
    // Points from a file take as little.
    PointList fromFile;
    assignFromFile(fromFile, flat);
    EXPECT_FALSE(fromFile.hasZ());
    EXPECT_EQ(fromFile.capacity(), 100u);
    EXPECT_EQ(PointList().heapBytes(), 0u);
}

TEST(DatumRecordExtras, CopiesOwnTheirLabelMeshAndKeptPoints) {
    DatumRecord a;
    // Reading a record without extras must give empty values or null and not need a block.
    EXPECT_FALSE(a.hasExtras());
    EXPECT_EQ(a.keptRect(), IntRect{});
    EXPECT_TRUE(a.keptPoints().empty());
    EXPECT_EQ(a.label(), nullptr);
    EXPECT_EQ(a.mesh(), nullptr);

    a.points = kLine3d;
    a.emplaceLabel().text = "a";
    a.emplaceMesh().colors = {1, 2, 3, 4};
    a.keptPointsMutable() = kLine3d;
    a.setKeptRect({1, 2, 3, 4});

    DatumRecord b = a;
    EXPECT_NE(b.label(), a.label());
    EXPECT_NE(b.mesh(), a.mesh());
    // Every part of the copy is changed in turn; a part shared with the original would show in the
    // checks on a below.
    b.label()->text = "b";
    b.mesh()->colors[0] = 9;
    b.keptPointsMutable().set(1, {0, 0, 5});
    b.setKeptRect({5, 6, 7, 8});
    b.points.set(0, {0, 0, 0});
    EXPECT_EQ(a.label()->text, "a");
    EXPECT_EQ(a.mesh()->colors[0], 1u);
    EXPECT_EQ(bits(a.keptPoints().toVector()), bits(kLine3d));
    EXPECT_EQ(a.keptRect(), (IntRect{1, 2, 3, 4}));
    EXPECT_EQ(bits(a.points.toVector()), bits(kLine3d));

    // Assigned over a record that has its own, and moved.
    DatumRecord c;
    c.emplaceLabel().text = "c";
    c = a;
    EXPECT_EQ(c.label()->text, "a");
    EXPECT_NE(c.label(), a.label());
    DatumRecord d = std::move(c);
    EXPECT_EQ(d.label()->text, "a");
    EXPECT_EQ(bits(d.keptPoints().toVector()), bits(kLine3d));

    // The block goes once nothing is left in it.
    d.resetLabel();
    d.resetMesh();
    d.clearKeptPoints();
    // The kept rectangle alone still holds the block. Setting an empty one counts as keeping none,
    // and as the last part to go it releases the block.
    EXPECT_TRUE(d.hasExtras());
    d.setKeptRect({});
    EXPECT_FALSE(d.hasExtras());
}

TEST(DatumRecordExtras, ARecordReadFromAFileKeepsItsOwnRectangleWithoutAnExtraBlock) {
    DatumRecord r;
    r.rect = {10, 20, 30, 40};
    r.keepOwnRect();
    r.emplaceLabel();  // a label does not hide it
    EXPECT_EQ(r.keptRect(), r.rect);
    r.resetLabel();
    EXPECT_FALSE(r.hasExtras());
    EXPECT_EQ(DatumRecord(r).keptRect(), r.rect);
    // The frame change keeps one of its own.
    r.setKeptRect({1, 1, 2, 2});
    // Changing rect afterwards must not show through, since a rectangle set explicitly replaces
    // the link to the record's own.
    r.rect = {0, 0, 0, 0};
    EXPECT_EQ(r.keptRect(), (IntRect{1, 1, 2, 2}));
}

TEST(PointArena, FiguresShareAMappingThatGoesWithTheLastOfThem) {
    std::vector<PointList> lists(3);
    // The optional lets the test end the arena at a chosen moment, while the three lists still use
    // its mapping.
    std::optional<PointArena> arena(std::in_place);
    assignFromFile(lists[0], kLine, &*arena);
    assignFromFile(lists[1], kLine3d, &*arena);
    assignFromFile(lists[2], kLine, &*arena);
    arena.reset();
    // Side by side: a flat block is a word naming its mapping, a header and 16 bytes a point;
    // a 3-D one has its zs right behind its x and y.
    const auto at = [&](int i) { return reinterpret_cast<std::uintptr_t>(lists[i].xyData()); };
    // The step from one block's points to the next is its point data plus 16 bytes: 4 * 16 + 16 =
    // 80 after the flat line, 4 * 24 + 16 = 112 after the 3-D one.
    EXPECT_EQ(at(1), at(0) + kLine.size() * 16 + 16);
    EXPECT_EQ(at(2), at(1) + kLine3d.size() * 24 + 16);
    EXPECT_EQ(lists[0].heapBytes(), kLine.size() * 16 + 16);
    EXPECT_EQ(lists[1].heapBytes(), kLine3d.size() * 24 + 16);
    EXPECT_EQ(bits(lists[1].toVector()), bits(kLine3d));

    // Copies own their blocks; the blocks outlive the arena and move with their lists.
    const PointList copy = lists[1];
    std::vector<PointList> moved;
    for (PointList& l : lists) moved.push_back(std::move(l));
    // Destroying the moved-from lists must not release the blocks, which now belong to the lists
    // in moved.
    lists.clear();
    const void* inArena = moved[0].xyData();
    EXPECT_TRUE(mapped(inArena));
    moved[0].push_back({9, 9, 0});  // outgrows its block into one of its own
    EXPECT_EQ(moved[0].size(), kLine.size() + 1);
    EXPECT_EQ(moved[0].back(), (Point3{9, 9, 0}));
    moved[1].clear();
    // The three blocks go in three ways: by outgrowing, by clear() and by assignment. The last
    // goes on another thread, so the release may not depend on the thread that built the arena.
    std::thread([&] { moved[2] = PointList(); }).join();
    EXPECT_FALSE(mapped(inArena)) << "the last block that went took the small mapping with it";
    EXPECT_EQ(bits(copy.toVector()), bits(kLine3d));
}

TEST(PointArena, ALargeMappingServesTheNextArenaOnceItsBlocksHaveGone) {
    const std::vector<Point3> many(100000, Point3{1, 2, 0});  // 1.6 MB of x and y
    const void* first = nullptr;
    {
        PointArena arena;
        // Declared after the arena, so destroyed before it: here the arena is the last user of the
        // mapping, the reverse of the test above.
        PointList large;
        assignFromFile(large, many, &arena);
        first = large.xyData();
    }
    ASSERT_TRUE(mapped(first));
    PointArena next;
    PointList again;
    assignFromFile(again, kLine3d, &next);
    // The same address shows that the kept mapping is used again from its start. The 3-D points
    // must then replace what the large list left there.
    EXPECT_EQ(again.xyData(), first);
    EXPECT_EQ(bits(again.toVector()), bits(kLine3d));
}
