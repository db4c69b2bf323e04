// Overlay objects.

#include "mapcontrol/store/map_data_store.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dorn::mapcontrol;

namespace {

// The id must exist, because the result of findOverlay is used without a check. Returns a copy of
// the points, for comparison with a list.
std::vector<Point2> pointsOf(const CMapDataStore& s, int id) { return s.findOverlay(id)->points; }

TEST(StoreOverlays, IdsStayUniqueAfterDeletion) {
    CMapDataStore s;
    s.Init();
    EXPECT_EQ(s.AddOverlayObject(LTypeLine, 1, 0xFF, 1), 1);
    EXPECT_EQ(s.AddOverlayObject(LTypePolygon, 2, 0xFF00, 0), 2);
    EXPECT_EQ(s.AddOverlayObject(LTypePoint, 3, 0xFF0000, 2), 3);
    // Leaves ids 2 and 3. An id taken from the number of objects plus one would now be 3 and
    // clash, so the next object must get 4.
    ASSERT_EQ(s.DeleteOverlayObject(1), 0);
    // Takes a position in the list, not an id, and gives -1 outside it.
    EXPECT_EQ(s.GetOverlayIdAt(0), 2);
    EXPECT_EQ(s.GetOverlayIdAt(1), 3);
    EXPECT_EQ(s.GetOverlayIdAt(2), -1);
    EXPECT_EQ(s.GetOverlayIdAt(-1), -1);
    // A new object never shares the id of one that is still there.
    EXPECT_EQ(s.AddOverlayObject(LTypeLine, 4, 0, 0), 4);
    OverlayInfo info;
    EXPECT_EQ(s.GetOverlayObject(3, info), 0);
    EXPECT_EQ(info.type, LTypePoint);
    EXPECT_EQ(info.fillMode, 0);  // only fill 1 fills
    EXPECT_EQ(s.GetOverlayObject(4, info), 0);
    EXPECT_EQ(info.line, 4);
    EXPECT_EQ(s.GetOverlayObject(1, info), -1);
    EXPECT_EQ(s.GetOverlayObject(0, info), -1);
    EXPECT_EQ(s.DeleteOverlayObject(1), -1);
    // Ids of deleted objects at the end can come back; they are not in use any more.
    ASSERT_EQ(s.DeleteOverlayObject(4), 0);
    EXPECT_EQ(s.AddOverlayObject(LTypeLine, 0, 0, 0), 4);
}

TEST(StoreOverlays, EditAndActive) {
    CMapDataStore s;
    s.Init();
    const int id = s.AddOverlayObject(LTypeLine, 1, 1, 0);
    // Editing returns 1 on success and 0 for an unknown id, whereas the get, move and delete calls
    // return 0 on success and -1 on failure.
    EXPECT_EQ(s.EditOverlayObject(id, LTypePolygon, 5, 7, 1), 1);
    EXPECT_EQ(s.EditOverlayObject(id + 1, LTypePolygon, 5, 7, 1), 0);
    OverlayInfo info;
    s.GetOverlayObject(id, info);
    EXPECT_EQ(info.type, LTypePolygon);
    EXPECT_EQ(info.color, 7u);
    EXPECT_EQ(info.fillMode, 1);
    // Only 1 switches an object on; 2 counts as off. An unknown id also reads as 0, so the two
    // cannot be told apart.
    s.SetOverlayActive(id, 2);
    EXPECT_EQ(s.GetOverlayActive(id), 0);
    s.SetOverlayActive(id, 1);
    EXPECT_EQ(s.GetOverlayActive(id), 1);
    EXPECT_EQ(s.GetOverlayActive(99), 0);
}

TEST(StoreOverlays, PointObjectHoldsOnePoint) {
    CMapDataStore s;
    s.Init();
    const int id = s.AddOverlayObject(LTypePoint, 0, 0, 0);
    EXPECT_EQ(s.AddOverlayPoint(id, 1, 1), 1);
    EXPECT_EQ(s.AddOverlayPoint(id, 2, 2), -1);
    // Insertion is held to the same limit of one point as appending.
    EXPECT_EQ(s.InsertOverlayPoint(id, 0, 2, 2), -1);
    EXPECT_EQ(s.AddOverlayPoint(99, 2, 2), -1);
}

TEST(StoreOverlays, PolygonRingStaysClosed) {
    CMapDataStore s;
    s.Init();
    const Point2 A{0, 0}, B{10, 0}, C{10, 10}, P{-5, -5};
    // The closing point is added by hand, so each ring starts as A, B, C, A with four stored
    // points.
    auto ring = [&] {
        const int id = s.AddOverlayObject(LTypePolygon, 0, 0, 0);
        for (const Point2& p : {A, B, C, A}) s.AddOverlayPoint(id, p.x, p.y);
        return id;
    };
    const int e = ring();
    // Moving the first point must move the closing one with it, or the ring would open.
    EXPECT_EQ(s.EditOverlayPoint(e, 0, P.x, P.y), 0);
    EXPECT_EQ(pointsOf(s, e), (std::vector<Point2>{P, B, C, P}));
    const int d = ring();
    // Removing A leaves B as the first point, and the closing point is changed from A to B. The
    // result is the number of points left, including the closing one.
    EXPECT_EQ(s.DeleteOverlayPoint(d, 0), 3);
    EXPECT_EQ(pointsOf(s, d), (std::vector<Point2>{B, C, B}));
    // Position 3 is one past the three points left. Editing reports that as -2 and an unknown
    // object as -1, while deleting gives -1 for the bad position.
    EXPECT_EQ(s.EditOverlayPoint(d, 3, 1, 1), -2);
    EXPECT_EQ(s.EditOverlayPoint(99, 0, 1, 1), -1);
    EXPECT_EQ(s.DeleteOverlayPoint(d, 3), -1);
    EXPECT_EQ(pointsOf(s, d), (std::vector<Point2>{B, C, B}));
    // A line keeps its other points as they are.
    const int l = s.AddOverlayObject(LTypeLine, 0, 0, 0);
    // This line also ends where it starts, but the type decides and not the coordinates, so
    // editing its first point leaves the last alone.
    for (const Point2& p : {A, B, A}) s.AddOverlayPoint(l, p.x, p.y);
    s.EditOverlayPoint(l, 0, P.x, P.y);
    EXPECT_EQ(pointsOf(s, l), (std::vector<Point2>{P, B, A}));
}

TEST(StoreOverlays, InsertDeleteMoveAndText) {
    CMapDataStore s;
    s.Init();
    const int id = s.AddOverlayObject(LTypeLine, 0, 0, 0);
    // Inserting at a position equal to the number of points appends, which also works on an empty
    // object; anything beyond is refused. The result is the new number of points.
    EXPECT_EQ(s.InsertOverlayPoint(id, 0, 1, 1), 1);
    EXPECT_EQ(s.InsertOverlayPoint(id, 1, 3, 3), 2);
    EXPECT_EQ(s.InsertOverlayPoint(id, 1, 2, 2), 3);
    EXPECT_EQ(s.InsertOverlayPoint(id, 5, 2, 2), -1);
    EXPECT_EQ(pointsOf(s, id), (std::vector<Point2>{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(s.MoveOverlayObject(id, 10, -1), 0);
    EXPECT_EQ(pointsOf(s, id), (std::vector<Point2>{{11, 0}, {12, 1}, {13, 2}}));
    EXPECT_EQ(s.MoveOverlayObject(42, 1, 1), -1);
    // Points can be removed down to none, after which position 0 is out of range too.
    for (int left : {2, 1, 0}) EXPECT_EQ(s.DeleteOverlayPoint(id, 0), left);
    EXPECT_EQ(s.DeleteOverlayPoint(id, 0), -1);

    EXPECT_EQ(s.SetOverlayText(id, "文字", 1, 2, 12, 0xFF, 1), 1);
    // An empty text is refused before anything is stored, so the earlier text, position and size
    // survive.
    EXPECT_EQ(s.SetOverlayText(id, "", 5, 5, 5, 5, 5), 0);
    const OverlayRecord* o = s.findOverlay(id);
    EXPECT_EQ(o->text, "文字");
    EXPECT_EQ(o->textX, 1);
    EXPECT_EQ(o->textSize, 12);
    EXPECT_EQ(s.SetOverlayText(77, "x", 0, 0, 0, 0, 0), 0);
}

TEST(StoreOverlays, MovingPointAndTopObject) {
    CMapDataStore s;
    s.Init();
    // No overlay exists here, yet both numbers are stored as given: the call records them without
    // looking the object up.
    s.MoveOnOrgPnt(3, 4);
    EXPECT_EQ(s.movingOverlayId, 3);
    EXPECT_EQ(s.movingPointIndex, 4);
    EXPECT_EQ(s.movingPointOn, 1);
    s.MoveOffOrgPnt();
    EXPECT_EQ(s.movingPointOn, 0);
    s.SetOrgStrVisible(2);
    EXPECT_EQ(s.orgStrVisible, 0);
    s.SetOrgStrVisible(1);
    EXPECT_EQ(s.orgStrVisible, 1);
}

}  // namespace
