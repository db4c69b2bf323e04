// Spatial relations and the selection by them.

#include "mapcontrol/store/geometry/predicates.h"
#include "mapcontrol/store/map_data_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace dorn::mapcontrol;

namespace {

using Pts = std::vector<Point3>;

// A closed ring: the first corner is repeated at the end, as in the other polygons of the matrix.
const Pts kSquare{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};

// The relation matrix: query kind x datum kind on small fixtures, all eight operators in
// the order Equals, Disjoint, Intersects, Touches, Crosses, Within, Contains, Overlaps.
TEST(GeometryPredicates, RelationMatrix) {
    // Kinds 1, 2 and 3 are point, line and polygon. The operator number indexes expect directly,
    // so its order must follow the operator codes. In each row Disjoint and Intersects are
    // opposites, and Within and Contains are both 1 just where Equals is.
    struct Case {
        const char* name;
        int qKind;
        Pts q;
        int dKind;
        Pts d;
        int expect[8];
    } cases[] = {
        {"point = point", 1, {{5, 5, 0}}, 1, {{5, 5, 0}}, {1, 0, 1, 0, 0, 1, 1, 0}},
        {"point, other point", 1, {{5, 5, 0}}, 1, {{6, 5, 0}}, {0, 1, 0, 0, 0, 0, 0, 0}},
        // A line contains its end points here (no boundary of lines as in DE-9IM).
        {"point on a line's end", 1, {{0, 0, 0}}, 2, {{0, 0, 0}, {10, 0, 0}}, {0, 0, 1, 1, 0, 1, 0, 0}},
        {"point inside a line", 1, {{5, 0, 0}}, 2, {{0, 0, 0}, {10, 0, 0}}, {0, 0, 1, 0, 0, 1, 0, 0}},
        {"point off a line", 1, {{5, 1, 0}}, 2, {{0, 0, 0}, {10, 0, 0}}, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"point on a polygon vertex", 1, {{0, 0, 0}}, 3, kSquare, {0, 0, 1, 1, 0, 0, 0, 0}},
        {"point inside a polygon", 1, {{5, 5, 0}}, 3, kSquare, {0, 0, 1, 0, 0, 1, 0, 0}},
        {"point outside a polygon", 1, {{15, 5, 0}}, 3, kSquare, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"line through a point", 2, {{0, 0, 0}, {10, 0, 0}}, 1, {{4, 0, 0}}, {0, 0, 1, 0, 1, 0, 1, 0}},
        {"crossing lines", 2, {{0, 0, 0}, {10, 10, 0}}, 2, {{0, 10, 0}, {10, 0, 0}}, {0, 0, 1, 0, 1, 0, 0, 0}},
        {"lines sharing an end", 2, {{0, 0, 0}, {5, 5, 0}}, 2, {{5, 5, 0}, {10, 0, 0}}, {0, 0, 1, 1, 0, 0, 0, 0}},
        {"disjoint lines", 2, {{0, 0, 0}, {5, 5, 0}}, 2, {{6, 0, 0}, {10, 0, 0}}, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"collinear overlapping lines", 2, {{0, 0, 0}, {6, 0, 0}}, 2, {{4, 0, 0}, {10, 0, 0}}, {0, 0, 1, 0, 0, 0, 0, 1}},
        {"line part of a line", 2, {{2, 0, 0}, {6, 0, 0}}, 2, {{0, 0, 0}, {10, 0, 0}}, {0, 0, 1, 0, 0, 1, 0, 0}},
        {"line across a polygon", 2, {{-5, 5, 0}, {5, 5, 0}}, 3, kSquare, {0, 0, 1, 0, 1, 0, 0, 1}},
        {"line inside a polygon", 2, {{2, 2, 0}, {8, 8, 0}}, 3, kSquare, {0, 0, 1, 0, 0, 1, 0, 0}},
        {"line touching a polygon from outside", 2, {{10, 5, 0}, {15, 5, 0}}, 3, kSquare, {0, 0, 1, 1, 0, 0, 0, 0}},
        {"line far from a polygon", 2, {{20, 5, 0}, {25, 5, 0}}, 3, kSquare, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"polygon with a point inside", 3, kSquare, 1, {{5, 5, 0}}, {0, 0, 1, 0, 1, 0, 1, 0}},
        {"polygon with a line inside", 3, kSquare, 2, {{2, 2, 0}, {8, 8, 0}}, {0, 0, 1, 0, 1, 0, 1, 0}},
        {"identical squares", 3, kSquare, 3, kSquare, {1, 0, 1, 0, 0, 1, 1, 0}},
        {"squares sharing an edge", 3, kSquare, 3, {{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, 0, 0}},
         {0, 0, 1, 1, 0, 0, 0, 0}},
        {"squares overlapping at a corner", 3, kSquare, 3, {{5, 5, 0}, {15, 5, 0}, {15, 15, 0}, {5, 15, 0}, {5, 5, 0}},
         {0, 0, 1, 0, 1, 0, 0, 1}},
        // Crosses of two areas holds here when one contains the other.
        {"square containing a square", 3, kSquare, 3, {{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 8, 0}, {2, 2, 0}},
         {0, 0, 1, 0, 1, 0, 1, 0}},
        {"disjoint squares", 3, kSquare, 3, {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 10, 0}, {20, 0, 0}},
         {0, 1, 0, 0, 0, 0, 0, 0}},
    };
    // Names for failure messages, in the same order as the expect columns. The row "line across a
    // polygon" has ones at 2, 4 and 7, which reads as Intersects, Crosses and Overlaps.
    const char* ops[] = {"Equals", "Disjoint", "Intersects", "Touches", "Crosses", "Within", "Contains", "Overlaps"};
    for (const auto& c : cases) {
        // The order of the two shapes matters. A point in a polygon is Within and does not cross,
        // while the polygon against that point gives both Contains and Crosses.
        const Shape q(c.q, c.qKind), d(c.d, c.dKind);
        for (int op = 0; op < 8; ++op) EXPECT_EQ(EvaluateRelation(op, q, d), c.expect[op]) << c.name << ": " << ops[op];
        // Codes outside 0 to 7 answer 0 for each pair, even for the shapes that are equal.
        EXPECT_EQ(EvaluateRelation(8, q, d), 0);
        EXPECT_EQ(EvaluateRelation(-1, q, d), 0);
    }
}

TEST(GeometryPredicates, LineEqualsAndTouchEdgeCases) {
    // The same points in reverse order are the same line, so direction must not affect equality.
    const Pts forward{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, backward{{10, 10, 0}, {10, 0, 0}, {0, 0, 0}};
    EXPECT_EQ(RelEquals(Shape(forward, 2), Shape(backward, 2)), 1);
    // A closed query line skips the end test: the same ring started elsewhere equals it.
    const Pts ringA{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}, ringB{{10, 0, 0}, {10, 10, 0}, {0, 0, 0}, {10, 0, 0}};
    EXPECT_EQ(RelEquals(Shape(ringA, 2), Shape(ringB, 2)), 1);
    const Pts open{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0.5}}, openOther{{10, 0, 0}, {10, 10, 0}, {0, 0, 0}, {5, 0, 0}};
    // This query line is open, from (10, 0) to (5, 0). It runs along the ring but leaves out the
    // stretch between x 5 and 10, so the two are not equal.
    EXPECT_EQ(RelEquals(Shape(openOther, 2), Shape(ringA, 2)), 0);
    (void)open;
    // A point never touches a closed line, but touches a line's end.
    const Pts pt{{0, 0, 0}};
    // The point is the ring's first and last point, yet a closed line has no end to touch. The
    // same point is a true end of the open line checked next.
    EXPECT_EQ(RelTouches(Shape(pt, 1), Shape(ringA, 2)), 0);
    EXPECT_EQ(RelTouches(Shape(pt, 1), Shape(forward, 2)), 1);
    // With the arguments swapped the answer for the closed line stays 0.
    EXPECT_EQ(RelTouches(Shape(ringA, 2), Shape(pt, 1)), 0);
}

TEST(GeometryPredicates, ParallelSegmentsApartDoNotOverlap) {
    // Parallel, overlapping in x, but on lines 5 units apart.
    const Pts a{{0, 0, 0}, {10, 0, 0}}, b{{5, 5, 0}, {15, 5, 0}};
    EXPECT_FALSE(ParallelOverlap(a[0], a[1], b[0], b[1]));
    // The relation built on the segment test has to reject the pair too, not just the segment test
    // itself.
    EXPECT_EQ(RelOverlaps(Shape(a, 2), Shape(b, 2)), 0);
    // The end of a line on another line, its last segment parallel to a far segment of it.
    const Pts l{{-5, 0, 0}, {0, 0, 0}}, u{{0, -5, 0}, {0, 5, 0}, {-10, 5, 0}};
    EXPECT_EQ(RelTouches(Shape(l, 2), Shape(u, 2)), 1);
    // Both lie on y = 0 and share the stretch from x 2 to 4.
    EXPECT_TRUE(ParallelOverlap({2, 0, 0}, {6, 0, 0}, {0, 0, 0}, {4, 0, 0}));
    // The directions are (2, 1) and (4, 2), whose cross product is 2 * 2 - 1 * 4 = 0, so neither
    // length nor position matters.
    EXPECT_TRUE(SegmentsParallel({0, 0, 0}, {2, 1, 0}, {5, 5, 0}, {9, 7, 0}));
    // The result tells contacts apart: 2 where the segments meet end to end at (10, 0), 1 where an
    // end of one lies inside the other at (5, 0), and 0 where it stops one unit short.
    EXPECT_EQ(SegmentContact({0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 0}), 2);
    EXPECT_EQ(SegmentContact({0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {5, 5, 0}), 1);
    EXPECT_EQ(SegmentContact({0, 0, 0}, {10, 0, 0}, {5, 1, 0}, {5, 5, 0}), 0);
}

TEST(GeometryPredicates, ChordOfAPolygon) {
    const Shape square(kSquare, 3);
    // All three lines have both ends on corners of the square, so the ends alone cannot decide.
    // The diagonal passes through the inside and is contained; the other two run along the bottom
    // and top edges and are not.
    const Pts chord{{0, 0, 0}, {10, 10, 0}}, alongEdge{{0, 0, 0}, {10, 0, 0}}, outsideCorner{{0, 10, 0}, {10, 10, 0}};
    EXPECT_EQ(RelContains(square, Shape(chord, 2)), 1);
    EXPECT_EQ(RelContains(square, Shape(alongEdge, 2)), 0);
    EXPECT_EQ(RelContains(square, Shape(outsideCorner, 2)), 0);
}

TEST(GeometryPredicates, DegenerateShapesNeitherCrashNorLoop) {
    // A single point, a segment of no length, a line that doubles back over a repeated point, and
    // a ring that crosses itself at (5, 0).
    const Pts shapes[] = {{{1, 1, 0}}, {{1, 1, 0}, {1, 1, 0}}, {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {0, 0, 0}},
                          {{0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {5, -5, 0}, {0, 0, 0}}};
    for (const Pts& a : shapes)
        for (const Pts& b : shapes)
            for (int qk = 1; qk <= 3; ++qk)
                for (int dk = 1; dk <= 3; ++dk)
                    for (int op = 0; op < 8; ++op) {
                        // Each shape is used as each kind, so a polygon may consist of one point
                        // here. The check asks just for a 0 or 1 that arrives, not for a
                        // particular relation.
                        const int r = EvaluateRelation(op, Shape(a, qk), Shape(b, dk));
                        EXPECT_TRUE(r == 0 || r == 1);
                    }
}

// ---- selection in the store ----

struct SelectionFixture {
    std::unique_ptr<CMapDataStore> s = std::make_unique<CMapDataStore>();
    // Passed to each query; the pan test changes its origin and scroll offset.
    ViewFrame frame;
    SelectionFixture() {
        s->Init();
        s->view().pixelsPerMetre = 4000;
        frame.pixelMetric = 4000;
        EXPECT_TRUE(s->AllocGroup("PG", 1, LTypePolygon, "", 1, 100, 0));  // origin (100, 0)
        EXPECT_TRUE(s->AllocGroup("LN", 1, LTypeLine, "", 2, 0, 0));
        EXPECT_TRUE(s->AllocGroup("CI", 1, LTypeCircle, "", 3, 0, 0));
        // Squares at map x 100..110 (relative 0..10) and 120..130.
        for (int id : {1, 2}) {
            EXPECT_TRUE(s->AddDatum("PG", 1, id, 0));
            // Points are relative to the group's origin at x 100, so an x0 of 20 puts the second
            // square at map x 120.
            const double x0 = id == 1 ? 0 : 20;
            for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})
                EXPECT_TRUE(s->AddDatumPoint("PG", 1, id, x0 + x, y, 0));
        }
        EXPECT_TRUE(s->AddDatum("LN", 1, 7, 0));
        // This group's origin is (0, 0), so these are map coordinates: the line enters the first
        // square through its left edge at x 100 and ends at its middle.
        EXPECT_TRUE(s->AddDatumPoint("LN", 1, 7, 95, 5, 0));
        EXPECT_TRUE(s->AddDatumPoint("LN", 1, 7, 105, 5, 0));
        EXPECT_TRUE(s->AddDatum("CI", 1, 9, 0));
        // Placed at the middle of the first square, where a query that reaches the line's end
        // would also reach it if circles took part.
        EXPECT_TRUE(s->AddDatumPoint("CI", 1, 9, 105, 5, 3));
        // Must come after the data are added, because it flags the records that exist at that
        // moment.
        markDrawn();
    }
    // Nothing is drawn in these tests, so the flags that a query looks at are set by hand. Without
    // drawn, a datum is passed over.
    void markDrawn() {
        for (int g = 0; g < s->groupCount(); ++g) {
            GroupRecord& gr = s->groupMutable(g);
            gr.inView = 1;
            for (auto& d : gr.data) d.drawn = 1, d.inView = 1;
        }
    }
    // Dereferences the result of the lookup, so the code and id must name a datum the constructor
    // added.
    int active(const char* code, int id) { return s->findDatum(code, 1, id)->active; }
};

TEST(GeometrySelection, TestAreaSelectsMatchesOnly) {
    SelectionFixture f;
    // In map coordinates, well inside the first square. It matches just if the group's origin is
    // added to the stored corners, which run from 0 to 10.
    const std::vector<Point2> query{{102, 2}, {108, 2}, {108, 8}, {102, 8}, {102, 2}};
    // The relation reads from the query to the datum: the query area is within the square, not the
    // square within the area.
    EXPECT_EQ(f.s->TestArea(query, KvrWithin, f.frame), 1);
    EXPECT_EQ(f.active("PG", 1), 1);
    EXPECT_EQ(f.active("PG", 2), 0);
    EXPECT_EQ(f.active("LN", 7), 0);
    EXPECT_EQ(f.active("CI", 9), 0);  // circles never match
    // Two data match here and the result is still 1, so it is not a count of matches. The line
    // matches because its part from x 102 to 105 lies in the query.
    EXPECT_EQ(f.s->TestArea(query, KvrIntersects, f.frame), 1);
    EXPECT_EQ(f.active("PG", 1), 1);
    EXPECT_EQ(f.active("LN", 7), 1);
    // Disjoint marks the far square and clears the earlier selection first.
    EXPECT_EQ(f.s->TestArea(query, KvrDisjoint, f.frame), 1);
    EXPECT_EQ(f.active("PG", 1), 0);
    EXPECT_EQ(f.active("PG", 2), 1);
    EXPECT_EQ(f.active("LN", 7), 0);
}

TEST(GeometrySelection, OnlyDrawnShownActiveData) {
    SelectionFixture f;
    // Large enough to enclose all the data, so what stays unselected was kept out by a flag or by
    // its kind, not by its position.
    const std::vector<Point2> query{{90, -10}, {140, -10}, {140, 20}, {90, 20}, {90, -10}};
    f.s->findDatumMutable("PG", 1, 2)->drawn = 0;  // outside the last drawn window
    ASSERT_TRUE(f.s->SetActiveDatum("LN", 1, 7));
    ASSERT_TRUE(f.s->SetLayerActive("LN", 0));  // keeps its selection, never matches
    // Contains asks for data lying inside the query, the reverse of Within. Both squares do, and
    // the drawn flag alone separates them.
    EXPECT_EQ(f.s->TestArea(query, KvrContains, f.frame), 1);
    EXPECT_EQ(f.active("PG", 1), 1);
    EXPECT_EQ(f.active("PG", 2), 0);
    EXPECT_EQ(f.active("LN", 7), 1);
    // A hidden layer is cleared but not matched.
    ASSERT_TRUE(f.s->SetLayerDisplay("PG", 0));
    // The result is 1 although no datum matches now: it tells that the query ran.
    EXPECT_EQ(f.s->TestArea(query, KvrContains, f.frame), 1);
    EXPECT_EQ(f.active("PG", 1), 0);
    // Too few query points: nothing happens.
    ASSERT_TRUE(f.s->SetLayerDisplay("PG", 1));
    ASSERT_TRUE(f.s->SetActiveDatum("PG", 1, 1));
    // Two points are too few for an area, and one is too few for a line. Disjoint is used because
    // these points lie far from the data, so a query that did run would change the selection.
    const std::vector<Point2> two{{0, 0}, {1, 1}};
    EXPECT_EQ(f.s->TestArea(two, KvrDisjoint, f.frame), 0);
    EXPECT_EQ(f.s->TestLine(std::span<const Point2>(two).first(1), KvrDisjoint, f.frame), 0);
    EXPECT_EQ(f.active("PG", 1), 1);
}

TEST(GeometrySelection, PointQueries) {
    SelectionFixture f;
    // A point can neither cross nor overlap, even here, where it lies inside the square and on the
    // end of the line. The query still runs and returns 1.
    for (int op : {KvrCrosses, KvrOverlaps}) {
        EXPECT_EQ(f.s->TestPoint(105, 5, op, f.frame), 1);
        EXPECT_EQ(f.active("PG", 1), 0);
        EXPECT_EQ(f.active("LN", 7), 0);
    }
    // Starts on the left edge of the first square, leaves it at x 110 and passes right through the
    // second. It shares x 100 to 105 with the stored line, which is an overlap and not a crossing.
    EXPECT_EQ(f.s->TestLine(std::vector<Point2>{{100, 5}, {140, 5}}, KvrCrosses, f.frame), 1);
    EXPECT_EQ(f.active("PG", 1), 1);
    EXPECT_EQ(f.active("PG", 2), 1);
    EXPECT_EQ(f.active("LN", 7), 0);  // shares a stretch, does not cross
    EXPECT_EQ(f.s->TestLine(std::vector<Point2>{{100, 5}, {140, 5}}, KvrOverlaps, f.frame), 1);
    EXPECT_EQ(f.active("LN", 7), 1);
    // A vertex of the first square, as the view shows it after a pan and a rotation.
    f.frame.viewOriginX = 37.5;
    f.frame.viewOriginY = -12.25;
    f.frame.scrollOffsetX = 0.5;
    f.s->view().Rotate = 30;
    // The query point is still given in map coordinates. Pan and rotation must act alike on it and
    // on the data, or (110, 10) would come off the corner and the touch would be lost.
    EXPECT_EQ(f.s->TestPoint(110, 10, KvrTouches, f.frame), 1);
    EXPECT_EQ(f.active("PG", 1), 1);
    EXPECT_EQ(f.active("PG", 2), 0);
    EXPECT_EQ(f.active("LN", 7), 0);
    f.s->FreeAll();
    // A store with its data freed can still be queried: finding nothing is not the failure that
    // too few points are.
    EXPECT_EQ(f.s->TestPoint(105, 5, KvrIntersects, f.frame), 1);
}

}  // namespace
