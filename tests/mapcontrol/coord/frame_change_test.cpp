/*
 * Checks that CFrameChange can move a whole map store from mesh-local units to plane metres and
 * back. Converting rewrites origins, extents, rectangles, labels and points in place, while the
 * records also keep their mesh values. Restoring brings unchanged data back from those kept values
 * and sends data edited or added in between through the inverse projection, which is only close.
 * In the plane frame x is the easting and y the northing, the reverse of the converter's X and Y,
 * so the expected values below appear swapped. The later tests do the same switch through
 * ChgGeoFrame, which also moves the view.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mapcontrol/store/coord_converter.h"
#include "mapcontrol/store/coord_frame_change.h"
#include "mapcontrol/store/map_data_store.h"

using namespace dorn::mapcontrol;

namespace {

// Mesh-local position of a grid-square corner near Tokyo (533945).
constexpr double kX0 = 3170000, kY0 = 4280000;
// Origin of the group that holds its values relative to it.
constexpr double kOx = 3172500.25, kOy = 4281250.5;

// Every coordinate the frame change touches, as bit patterns.
std::vector<std::uint64_t> snapshot(const CMapDataStore& s) {
    // Bit patterns are stricter than comparing doubles: they tell -0.0 from 0.0, and a NaN equals
    // itself.
    std::vector<std::uint64_t> v;
    auto put = [&v](double d) { v.push_back(std::bit_cast<std::uint64_t>(d)); };
    // Walks the groups in index order until a negative group number marks the end. Two snapshots
    // can be compared only while that order stays the same.
    for (int i = 0; s.indexPair(i).group >= 0; ++i) {
        const GroupRecord& g = s.group(s.indexPair(i).group);
        for (double d : {g.originX, g.originY, g.minX, g.minY, g.maxX, g.maxY}) put(d);
        for (const DatumRecord& d : g.data) {
            for (std::int32_t r : {d.rect.left, d.rect.top, d.rect.right, d.rect.bottom})
                v.push_back(static_cast<std::uint32_t>(r));
            if (d.label()) {
                put(d.label()->x);
                put(d.label()->y);
                put(d.label()->z);
            }
            // The count goes in ahead of the points, so points that slipped from one datum to the
            // next would show up as a difference.
            v.push_back(d.points.size());
            for (const Point3& p : d.points) {
                put(p.x);
                put(p.y);
                put(p.z);
            }
        }
    }
    return v;
}

// A line layer with a group at (0, 0) and one with an origin holding the same line, a point
// layer, and a datum without points.
void fill(CMapDataStore& s) {
    // A failed ASSERT leaves only this function, which is why it returns void. The fatal failure
    // is still recorded during SetUp, and the test body is then skipped.
    s.Init();
    ASSERT_TRUE(s.AllocGroup("road", 1, LTypeLine, "", 1, 0, 0));
    ASSERT_TRUE(s.AllocGroup("rail", 7, LTypeLine, "", 2, kOx, kOy));
    ASSERT_TRUE(s.AllocGroup("spot", 2, LTypePoint, "", 3, 0, 0));
    // The line crosses several squares, and its fourth point lies exactly on the corner between
    // two of them, where a wrong choice of square would show.
    const std::vector<double> ax = {kX0 + 1234.5, kX0 + 5678.25, kX0 + 9999.75, kX0 + 10000, kX0 + 23456.125};
    const std::vector<double> ay = {kY0 + 4321.5, kY0 + 8765.75, kY0 + 12.5, kY0 + 10000, kY0 + 17777.5};
    const std::vector<double> z = {1.5, -2.0, 3.25, 0, 7};
    std::vector<double> rx, ry;
    for (std::size_t i = 0; i < ax.size(); ++i) {
        // All the values are multiples of 1/8, so the subtraction is exact and both groups really
        // hold the same line.
        rx.push_back(ax[i] - kOx);
        ry.push_back(ay[i] - kOy);
    }
    ASSERT_TRUE(s.AddDatum("road", 1, 10, 0));
    ASSERT_TRUE(s.AddDatumEx("road", 1, 10, ax, ay, z));
    ASSERT_TRUE(s.SetDatumText("road", 1, 10, kX0 + 3000.5, kY0 + 4000.5, "label"));
    // The label's z is set apart from its position. It has to pass through the change of frame
    // untouched, as it is no plane coordinate.
    s.findDatumMutable("road", 1, 10)->label()->z = 45.0;
    ASSERT_TRUE(s.AddDatum("road", 1, 11, 0));  // no points
    ASSERT_TRUE(s.AddDatum("rail", 7, 10, 0));
    ASSERT_TRUE(s.AddDatumEx("rail", 7, 10, rx, ry, z));
    ASSERT_TRUE(s.SetDatumText("rail", 7, 10, kX0 + 3000.5 - kOx, kY0 + 4000.5 - kOy, "label"));
    ASSERT_TRUE(s.AddDatum("spot", 2, 1, 0));
    ASSERT_TRUE(s.AddDatumPoint("spot", 2, 1, kX0 + 80000.5, kY0 - 40000.25, 9));
}

// Each test gets its own filled store. The store has to be declared before frame, because members
// are built in that order and frame is constructed from it.
struct FrameChangeTest : testing::Test {
    void SetUp() override {
        // The corner cache outlives a single test, so it is emptied to keep results independent of
        // the order in which tests run.
        CCoordConverter::ResetCornerCache();
        fill(store);
    }
    CMapDataStore store;
    CFrameChange frame{store};
    CCoordConverter conv;
};

}  // namespace

TEST_F(FrameChangeTest, PlaneFrameHoldsAbsolutePositionsAndTheSwitchBackRestoresEveryBit) {
    const auto before = snapshot(store);
    ASSERT_TRUE(frame.ConvertToPlaneFrame(9));
    EXPECT_EQ(frame.frameMode(), 1);
    EXPECT_EQ(frame.frameZone(), 9);

    const GroupRecord& road = store.group(store.FindGroupSlot("road", 1));
    const GroupRecord& rail = store.group(store.FindGroupSlot("rail", 7));
    // An origin of (0, 0) means that the group holds absolute positions, so it must stay zero.
    // Projecting it like a real origin would shift the whole group.
    EXPECT_EQ(road.originX, 0.0);
    EXPECT_EQ(road.originY, 0.0);
    double X, Y;
    conv.MeshLocalToPlane(kOx, kOy, 9, X, Y);
    // Compared exactly, since an origin is expected to go through the same interpolation as any
    // mesh position, only with the axes swapped.
    EXPECT_EQ(rail.originX, Y);
    EXPECT_EQ(rail.originY, X);

    // The same line, held relative to an origin or not, lies at the same plane positions.
    const DatumRecord& a = road.data[0];
    const DatumRecord& b = rail.data[0];
    ASSERT_EQ(a.pointCount(), b.pointCount());
    for (int i = 0; i < a.pointCount(); ++i) {
        // Points held relative to an origin are rounded once more when it is subtracted, so the
        // sums agree closely but not to the bit.
        EXPECT_NEAR(rail.originX + b.points[i].x, a.points[i].x, 1e-6) << i;
        EXPECT_NEAR(rail.originY + b.points[i].y, a.points[i].y, 1e-6) << i;
        EXPECT_EQ(b.points[i].z, a.points[i].z);
    }
    EXPECT_NEAR(rail.originX + b.label()->x, a.label()->x, 1e-6);
    EXPECT_NEAR(rail.originY + b.label()->y, a.label()->y, 1e-6);
    EXPECT_EQ(a.label()->z, 45.0);
    // A group's extents are relative to its origin too, so the origin has to be added before they
    // can be compared with absolute ones.
    EXPECT_NEAR(rail.originX + rail.minX, road.minX, 1e-6);
    EXPECT_NEAR(rail.originY + rail.maxY, road.maxY, 1e-6);
    // Plane coordinates of Tokyo in zone 9: some km west and south of the origin.
    EXPECT_LT(a.points[0].x, 0.0);
    EXPECT_GT(a.points[0].x, -20000.0);
    EXPECT_LT(a.points[0].y, 0.0);
    EXPECT_GT(a.points[0].y, -40000.0);

    // Integer rectangles are rounded half up; the "no points" marker stays.
    conv.MeshLocalToPlane(a.keptRect().left, a.keptRect().top, 9, X, Y);
    EXPECT_EQ(a.rect.left, static_cast<std::int32_t>(std::trunc(Y + 0.5)));
    EXPECT_EQ(a.rect.top, static_cast<std::int32_t>(std::trunc(X + 0.5)));
    EXPECT_EQ(road.data[1].rect, kEmptyDatumRect);

    ASSERT_TRUE(frame.RestoreMeshFrame());
    EXPECT_EQ(frame.frameMode(), 0);
    EXPECT_EQ(frame.frameZone(), 0);
    // Running the projection backwards would leave rounding errors. Equal bits show that the mesh
    // values came from the kept copies.
    EXPECT_EQ(snapshot(store), before);

    // A second round in another zone works from fresh copies.
    ASSERT_TRUE(frame.ConvertToPlaneFrame(8));
    ASSERT_TRUE(frame.RestoreMeshFrame());
    EXPECT_EQ(snapshot(store), before);
}

TEST_F(FrameChangeTest, ACopyMadeInThePlaneFrameAndRecordsThatMovedComeBackExactly) {
    const PointList road = store.findDatum("road", 1, 10)->points;
    const PointList rail = store.findDatum("rail", 7, 10)->points;
    ASSERT_TRUE(frame.ConvertToPlaneFrame(9));
    // Both copies are made while the records hold plane values. They have to take the kept mesh
    // values along, or they would return only approximately and fail the exact comparison below.
    ASSERT_TRUE(store.DuplicateDatum("road", 1, 10, 12));
    EXPECT_EQ(store.CopyDatum("rail", 7, 10, "rail", 7), 11);
    // Enough records behind them that the groups' blocks move.
    for (int id = 100; id < 3000; ++id) {
        ASSERT_TRUE(store.AddDatum("road", 1, id, 0));
        ASSERT_TRUE(store.AddDatum("rail", 7, id, 0));
    }
    ASSERT_TRUE(frame.RestoreMeshFrame());
    for (int id : {10, 12}) EXPECT_EQ(store.findDatum("road", 1, id)->points, road) << id;
    for (int id : {10, 11}) EXPECT_EQ(store.findDatum("rail", 7, id)->points, rail) << id;
}

TEST_F(FrameChangeTest, DataChangedInThePlaneFrameGoBackThroughTheInverse) {
    ASSERT_TRUE(frame.ConvertToPlaneFrame(9));
    // Plane positions (easting, northing) of known mesh positions, relative to an origin.
    auto plane = [&](double x, double y, double ox, double oy) {
        double X, Y;
        conv.MeshLocalToPlane(x, y, 9, X, Y);
        return Point2{Y - ox, X - oy};
    };
    // Read after the conversion, because new rail points must be relative to the origin in plane
    // metres and not to the mesh origin.
    const double railOx = store.group(store.FindGroupSlot("rail", 7)).originX;
    const double railOy = store.group(store.FindGroupSlot("rail", 7)).originY;
    const Point3 keptRoad1 = store.findDatum("road", 1, 10)->keptPoints()[1];
    const Point3 keptRoad3 = store.findDatum("road", 1, 10)->keptPoints()[3];

    // Edit one point, drop the last two (fewer points than kept), add a datum, a point to a
    // datum that had none, a label, and a whole group with an origin.
    const Point2 e = plane(kX0 + 4000, kY0 + 6000, 0, 0);
    ASSERT_TRUE(store.EditDatumPoint("road", 1, 10, 2, e.x, e.y, 3.25));
    // Deletes from the end. Removing index 3 first would move the last point down to 3 and leave
    // no point at index 4.
    ASSERT_TRUE(store.DeleteDatumPoint("road", 1, 10, 4));
    ASSERT_TRUE(store.DeleteDatumPoint("road", 1, 10, 3));
    ASSERT_TRUE(store.AddDatum("rail", 7, 20, 0));
    const Point2 n0 = plane(kX0 + 500, kY0 + 700, railOx, railOy);
    const Point2 n1 = plane(kX0 + 15000, kY0 + 2500, railOx, railOy);
    ASSERT_TRUE(store.AddDatumEx("rail", 7, 20, std::vector<double>{n0.x, n1.x}, std::vector<double>{n0.y, n1.y},
                                 std::vector<double>{0, 0}));
    const Point2 p = plane(kX0 + 100, kY0 + 200, 0, 0);
    ASSERT_TRUE(store.AddDatumPoint("road", 1, 11, p.x, p.y, 0));
    const Point2 l = plane(kX0 + 7000, kY0 + 3000, railOx, railOy);
    ASSERT_TRUE(store.SetDatumText("rail", 7, 20, l.x, l.y, "new"));
    const Point2 go = plane(kX0 + 30000, kY0 + 30000, 0, 0);
    // This group is created with a plane origin and has no mesh origin to go back to, so the
    // origin itself has to pass through the inverse.
    ASSERT_TRUE(store.AllocGroup("rail", 8, LTypeLine, "", 2, go.x, go.y));
    ASSERT_TRUE(store.AddDatum("rail", 8, 1, 0));
    const Point2 gp = plane(kX0 + 31000, kY0 + 32000, go.x, go.y);
    ASSERT_TRUE(store.AddDatumPoint("rail", 8, 1, gp.x, gp.y, 0));

    ASSERT_TRUE(frame.RestoreMeshFrame());
    // Inside a square the interpolation and the exact inverse differ by up to about 2 m.
    constexpr double tol = 3.0;
    const DatumRecord* road = store.findDatum("road", 1, 10);
    ASSERT_EQ(road->pointCount(), 3);
    // Restoring decides point by point: the edit of point 2 and the two deletions do not cost
    // points 0 and 1 their exact values.
    EXPECT_EQ(road->points[0].x, kX0 + 1234.5);  // untouched points come back exactly
    EXPECT_EQ(road->points[1], keptRoad1);
    EXPECT_NEAR(road->points[2].x, kX0 + 4000, tol);
    EXPECT_NEAR(road->points[2].y, kY0 + 6000, tol);
    EXPECT_NE(keptRoad3.x, 0.0);

    const DatumRecord* added = store.findDatum("rail", 7, 20);
    // The group is back at its mesh origin, so the new points must now be relative to kOx and kOy.
    EXPECT_NEAR(kOx + added->points[0].x, kX0 + 500, tol);
    EXPECT_NEAR(kOy + added->points[0].y, kY0 + 700, tol);
    EXPECT_NEAR(kOx + added->points[1].x, kX0 + 15000, tol);
    EXPECT_NEAR(kOy + added->points[1].y, kY0 + 2500, tol);
    EXPECT_NEAR(kOx + added->label()->x, kX0 + 7000, tol);
    EXPECT_NEAR(kOy + added->label()->y, kY0 + 3000, tol);
    const DatumRecord* filled = store.findDatum("road", 1, 11);
    EXPECT_NEAR(filled->points[0].x, kX0 + 100, tol);
    EXPECT_NEAR(filled->points[0].y, kY0 + 200, tol);

    const GroupRecord& g8 = store.group(store.FindGroupSlot("rail", 8));
    EXPECT_NEAR(g8.originX, kX0 + 30000, tol);
    EXPECT_NEAR(g8.originY, kY0 + 30000, tol);
    // Origin and point each come back through the inverse, so it is their sum, the absolute
    // position, that has to lie near the target.
    EXPECT_NEAR(g8.originX + g8.data[0].points[0].x, kX0 + 31000, tol);
    EXPECT_NEAR(g8.originY + g8.data[0].points[0].y, kY0 + 32000, tol);
    // The group's origin and the spot layer were not touched in the plane frame.
    EXPECT_EQ(store.group(store.FindGroupSlot("rail", 7)).originX, kOx);
    EXPECT_EQ(store.findDatum("spot", 2, 1)->points[0].y, kY0 - 40000.25);
}

TEST_F(FrameChangeTest, BadModesAndZonesAreRefusedAndChangeNothing) {
    const auto before = snapshot(store);
    ViewFrame view;
    view.pixelMetric = 3779;
    view.viewOriginX = kX0;
    // The view's Y origin is the negated mesh y, as screen rows count downwards while y counts
    // north.
    view.viewOriginY = -kY0;
    double cx = 1, cy = 1;
    // Modes other than 0 and 1 are refused, and so are zones outside 1 to 19. {0, 9} fails for
    // another reason: the store is already in the mesh frame, so there is nothing to go back to.
    struct Case {
        int mode, zone;
    } cases[] = {{2, 9}, {-1, 9}, {0, 9}, {1, 0}, {1, 20}, {1, -3}};
    for (const auto& k : cases) {
        EXPECT_FALSE(frame.ChgGeoFrame(k.mode, k.zone, view, 800, 600, cx, cy)) << k.mode << " " << k.zone;
        EXPECT_EQ(frame.frameMode(), 0);
        EXPECT_EQ(frame.frameZone(), 0);
    }
    EXPECT_FALSE(frame.ConvertToPlaneFrame(0));
    EXPECT_FALSE(frame.ConvertToPlaneFrame(20));
    EXPECT_FALSE(frame.RestoreMeshFrame());
    // A refused call has to leave the data and the view as they were, so that the caller can carry
    // on in the old frame.
    EXPECT_EQ(snapshot(store), before);
    EXPECT_EQ(view.viewOriginX, kX0);
    EXPECT_EQ(view.viewOriginY, -kY0);
}

TEST_F(FrameChangeTest, ASecondSwitchToThePlaneFrameIsIgnored) {
    ViewFrame view;
    view.pixelMetric = 3779;
    view.viewOriginX = kX0;
    view.viewOriginY = -kY0;
    double cx, cy;
    ASSERT_TRUE(frame.ChgGeoFrame(1, 9, view, 800, 600, cx, cy));
    const auto plane9 = snapshot(store);
    const double ox = view.viewOriginX;
    // Converting again would take plane metres for mesh units. The same zone is refused as well as
    // another one; changing zones means going back to the mesh frame first.
    EXPECT_FALSE(frame.ChgGeoFrame(1, 9, view, 800, 600, cx, cy));
    EXPECT_FALSE(frame.ChgGeoFrame(1, 8, view, 800, 600, cx, cy));
    EXPECT_FALSE(frame.ConvertToPlaneFrame(8));
    EXPECT_EQ(frame.frameZone(), 9);
    EXPECT_EQ(snapshot(store), plane9);
    EXPECT_EQ(view.viewOriginX, ox);
}

TEST_F(FrameChangeTest, TheViewKeepsShowingTheSamePlace) {
    ViewFrame view;
    view.pixelMetric = 3779;
    view.viewOriginX = kX0 + 1000;
    view.viewOriginY = -(kY0 + 9000);
    const std::int32_t zoom = store.view().Zoom;
    // Mesh position of the middle of an 800 x 600 screen at the store's current zoom, taken before
    // the switch changes the view's origin.
    const double meshCx = view.GetScreenPosX(400, zoom), meshCy = view.GetScreenPosY(300, zoom);
    // The centre's exact plane position, from its latitude and longitude.
    double X, Y;
    // Turns mesh units into degrees by y / 120,000 and 100 + x / 80,000, then projects them
    // directly. The expected centre thus does not rest on the interpolation under test.
    conv.GeographicToPlane(meshCy / 120000 / 180 * CCoordConverter::kPi,
                           (100 + meshCx / 80000) / 180 * CCoordConverter::kPi, 9, X, Y);
    double oX, oY;
    conv.GeographicToPlane((kY0 + 9000) / 120000 / 180 * CCoordConverter::kPi,
                           (100 + (kX0 + 1000) / 80000) / 180 * CCoordConverter::kPi, 9, oX, oY);
    double cx, cy;
    ASSERT_TRUE(frame.ChgGeoFrame(1, 9, view, 801, 601, cx, cy));  // halves truncate to 400, 300
    EXPECT_NEAR(cx, Y, 2.5);
    EXPECT_NEAR(cy, X, 2.5);
    EXPECT_NEAR(view.viewOriginX, oY, 2.5);
    // The origin keeps its sign rule in the plane frame: Y is the negated northing.
    EXPECT_NEAR(view.viewOriginY, -oX, 2.5);

    // Going back needs no zone, so 0 is accepted here although it is refused for mode 1.
    ASSERT_TRUE(frame.ChgGeoFrame(0, 0, view, 801, 601, cx, cy));
    // The view is expected to return only within the tolerance, not bit for bit like the unchanged
    // data in the store, so repeated switching may shift it slightly.
    EXPECT_NEAR(view.viewOriginX, kX0 + 1000, 3.0);
    EXPECT_NEAR(view.viewOriginY, -(kY0 + 9000), 3.0);
    EXPECT_NEAR(cx, meshCx, 3.0);
    EXPECT_NEAR(cy, meshCy, 3.0);
}
