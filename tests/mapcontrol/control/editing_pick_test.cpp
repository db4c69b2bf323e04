// Selection and edits that start with a click on drawn data: click cycling, rectangle
// selection, the pick of the editing modes and the vertex edits on the overlay copy.

#include <gtest/gtest.h>

#include <functional>

#include "common/ui/messagebox.h"
#include "tests/mapcontrol/control/input_fixture.h"
#include "tests/support/ring_readback.h"

namespace dorn::mapcontrol {
namespace {

using com::Variant;
using testing::addEditableLayer;
using testing::click;
using testing::doubleClick;
using testing::drag;
using testing::editorArgs;
using testing::EventLog;
using testing::Events;
using testing::eventsOf;
using testing::makeReadyControl;
using testing::move;
using testing::pointsOf;

// A datum of points given in pixels of the fixture's view, with z = 100 + i.
void addDatum(CKelvra4Ctrl& c, const std::string& code, int id, std::vector<QPoint> px, int lineTag = 0) {
    std::vector<double> x, y, z;
    double ox = 0, oy = 0;
    const int slot = c.store().FindGroupSlot(code, 1);
    ASSERT_GE(slot, 0);
    ox = c.store().group(slot).originX;
    oy = c.store().group(slot).originY;
    for (std::size_t i = 0; i < px.size(); ++i) {
        x.push_back(px[i].x() - ox);
        y.push_back(-px[i].y() - oy);
        z.push_back(100.0 + static_cast<double>(i));
    }
    ASSERT_TRUE(c.KvrAddDatEx(code, 1, id, lineTag, x, y, z));
}

Point3 at(QPoint p, double z) { return {double(p.x()), -double(p.y()), z}; }

std::vector<Variant> clickArgs(int id, const std::string& code, int x, int y) {
    return {Variant(id), Variant(code), Variant(1), Variant(x), Variant(y)};
}

// ---- selection in normal mode ------------------------------------------------------------

TEST(Selection, ShiftClicksCycleThroughStackedData) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "pg", LTypePolygon);
    for (int id : {1, 2, 3}) addDatum(*c, "pg", id, {{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}});
    c->KvrReDraw();
    EventLog log(static_cast<com::IDispatch*>(c.get()));
    const QPoint p(50, 50);
    click(c.get(), p);
    click(c.get(), p, Qt::ShiftModifier);
    click(c.get(), p, Qt::ShiftModifier);
    click(c.get(), p, Qt::ShiftModifier);
    click(c.get(), p);                      // a plain click starts again at the top
    click(c.get(), p, Qt::ShiftModifier);
    // The last datum of the group is drawn last, so it is the topmost.
    EXPECT_EQ(eventsOf(log, DISPID_OnDataClick),
              (Events{clickArgs(3, "pg", 50, 50), clickArgs(2, "pg", 50, 50), clickArgs(1, "pg", 50, 50),
                      clickArgs(3, "pg", 50, 50), clickArgs(3, "pg", 50, 50), clickArgs(2, "pg", 50, 50)}));
    EXPECT_EQ(c->KvrGetActDatCnt(), 1);

    // A click on nothing selects nothing and raises nothing.
    log.events.clear();
    click(c.get(), {150, 50});
    EXPECT_TRUE(eventsOf(log, DISPID_OnDataClick).empty());
    EXPECT_EQ(c->KvrGetActDatCnt(), 0);
}

TEST(Selection, DoubleClickReportsTheSelectedDatumOrShowsItInDebugMode) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "pg", LTypePolygon);
    addDatum(*c, "pg", 4, {{10, 10}, {90, 10}, {90, 90}, {10, 10}});
    c->KvrReDraw();
    EventLog log(static_cast<com::IDispatch*>(c.get()));
    click(c.get(), {40, 30});
    doubleClick(c.get(), {150, 80});  // no hit test at the double click
    EXPECT_EQ(eventsOf(log, DISPID_OnDataDblClick), (Events{clickArgs(4, "pg", 150, 80)}));
    ui::MessageBoxRecorder boxes;
    c->put_DebugMode(true);
    doubleClick(c.get(), {150, 80});
    EXPECT_EQ(eventsOf(log, DISPID_OnDataDblClick).size(), 1u);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "\n ID[4]--LayCode[pg] MeshNo[1]");
}

TEST(Selection, RectangleSelectsWhenOneSideReachesFivePixels) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "ln", LTypeLine);
    addDatum(*c, "ln", 1, {{52, 10}, {52, 90}});
    addDatum(*c, "ln", 2, {{120, 10}, {160, 20}});
    c->KvrReDraw();
    EventLog log(static_cast<com::IDispatch*>(c.get()));
    drag(c.get(), {50, 5}, {54, 95});  // 4 x 90
    EXPECT_EQ(c->KvrGetActDatCnt(), 1);
    std::string code;
    int grp = 0;
    EXPECT_EQ(c->store().GetFirstActiveDatum(code, grp), 1);
    // Ctrl held at the release adds to the selection; the drag may run either way.
    QTest::mousePress(c.get(), Qt::LeftButton, Qt::NoModifier, {170, 30});
    move(c.get(), {140, 20}, Qt::LeftButton);
    move(c.get(), {110, 5}, Qt::LeftButton);
    QTest::mouseRelease(c.get(), Qt::LeftButton, Qt::ControlModifier, {110, 5});
    EXPECT_EQ(c->KvrGetActDatCnt(), 2);
    EXPECT_TRUE(eventsOf(log, DISPID_OnDataClick).empty());  // a drag raises no click

    // 4 x 4 only wipes the rectangle: no selection, and no click either.
    c->KvrResetActiveAll();
    drag(c.get(), {50, 48}, {54, 52});
    EXPECT_EQ(c->KvrGetActDatCnt(), 0);
    EXPECT_TRUE(eventsOf(log, DISPID_OnDataClick).empty());
    EXPECT_FALSE(c->timerRunning(3));
}

// ---- picks of the editing modes ----------------------------------------------------------

struct LineEdit : ::testing::Test {
    com::ComPtr<CKelvra4Ctrl> c = makeReadyControl();
    std::unique_ptr<EventLog> log;
    const QPoint p0{20, 50}, p1{100, 50}, p2{180, 50};
    void SetUp() override {
        ASSERT_TRUE(c->KvrMakeLayer("ln", LTypeLine));
        // A group with an origin: what is written back is relative to it.
        ASSERT_TRUE(c->DigMemAlloc2("ln", 1, LTypeLine, "", 0, 7, -4));
        c->store().SetLayerDisplay("ln", 1);
        c->store().SetLayerActive("ln", 1);
        c->store().SetLayerEditFlag("ln", 1);
        c->put_LineTagMode(false);  // so that the tag 5 line is drawn
        addDatum(*c, "ln", 1, {p0, p1, p2}, 5);
        c->KvrReDraw();
        log = std::make_unique<EventLog>(static_cast<com::IDispatch*>(c.get()));
    }
};

TEST_F(LineEdit, VertexMoveGrabsDropsAndStoresKeepingEveryZ) {
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 200), 0);
    click(c.get(), {60, 50});  // on the line between vertices
    EXPECT_EQ(eventsOf(*log, DISPID_OnEditorStart), (Events{editorArgs("ln", 1, 1, 3, 200)}));
    EXPECT_EQ(c->editState().pickState, 1);
    DatumInfo info;
    ASSERT_TRUE(c->store().GetDatumInfoEx("ln", 1, 1, info));
    EXPECT_EQ(info.lineTag, -1);
    // Over a vertex of the copy the cursor is the cross, elsewhere the arrow.
    move(c.get(), p1 + QPoint(1, 1));
    EXPECT_EQ(c->cursor().shape(), Qt::CrossCursor);
    move(c.get(), {60, 70});
    EXPECT_EQ(c->cursor().shape(), Qt::ArrowCursor);
    click(c.get(), p1 + QPoint(2, 1));  // on the middle vertex's marker
    EXPECT_EQ(c->editState().pickState, 2);
    EXPECT_EQ(c->editState().vertexIndex, 1);
    move(c.get(), {110, 30});
    const OverlayRecord* copy = c->store().findOverlay(c->editState().overlayId);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->points[1], (Point2{110, -30}));
    click(c.get(), {110, 30});  // drops it
    EXPECT_EQ(c->editState().pickState, 1);
    EXPECT_TRUE(eventsOf(*log, DISPID_OnEditorEnd).empty());
    click(c.get(), {60, 90});  // away from every vertex: the edit ends
    EXPECT_EQ(eventsOf(*log, DISPID_OnEditorEnd), (Events{editorArgs("ln", 1, 1, 3, 200)}));
    EXPECT_EQ(pointsOf(*c, "ln", 1, 1), (std::vector{at(p0, 100), at({110, 30}, 101), at(p2, 102)}));
    ASSERT_TRUE(c->store().GetDatumInfoEx("ln", 1, 1, info));
    EXPECT_EQ(info.lineTag, 5);
    EXPECT_EQ(info.active, 0);
    EXPECT_EQ(c->get_RunMode(), 0);
    EXPECT_EQ(c->store().overlayCount(), 0);
}

TEST_F(LineEdit, DeleteKeyRemovesAGrabbedVertexFromTheCopy) {
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 200), 0);
    click(c.get(), {60, 50});
    click(c.get(), p1);
    QTest::keyClick(c.get(), Qt::Key_Delete);
    EXPECT_EQ(c->editState().pointCount, 2);
    EXPECT_EQ(c->editState().pickState, 1);
    click(c.get(), {60, 90});
    EXPECT_EQ(pointsOf(*c, "ln", 1, 1), (std::vector{at(p0, 100), at(p2, 102)}));
}

TEST_F(LineEdit, VertexAddInsertsAtTheRubberBandsSegmentAndCtrlFreezesIt) {
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 210), 0);
    click(c.get(), {60, 50});
    EXPECT_EQ(eventsOf(*log, DISPID_OnEditorStart), (Events{editorArgs("ln", 1, 1, 3, 200)}));
    move(c.get(), {70, 40});
    EXPECT_EQ(c->editState().insertIndex, 1);
    // The band is drawn into the window: dotted black between the segment's ends and the mouse.
    const QImage& win = c->windowPicture();
    bool dark = false;
    for (int x = 30; x < 65 && !dark; ++x)
        for (int y = 40; y < 50 && !dark; ++y) dark = qGray(win.pixel(x, y)) < 64;
    EXPECT_TRUE(dark);
    click(c.get(), {70, 40});
    EXPECT_EQ(c->editState().pointCount, 4);
    // With Ctrl the segment found last is kept although the mouse is nearer the other one.
    move(c.get(), {120, 45});
    const int kept = c->editState().insertIndex;
    EXPECT_EQ(kept, 3);  // between the old middle vertex and the end
    move(c.get(), {40, 60}, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(c->editState().insertIndex, kept);
    click(c.get(), {40, 60}, Qt::ControlModifier);
    doubleClick(c.get(), {40, 60}, Qt::ControlModifier);
    const auto ends = eventsOf(*log, DISPID_OnEditorEnd);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], editorArgs("ln", 1, 1, 5, 210));
    const auto pts = pointsOf(*c, "ln", 1, 1);
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts[0], at(p0, 100));
    EXPECT_EQ(pts[1], at({70, 40}, 0));
    EXPECT_EQ(pts.back(), at(p2, 102));
    EXPECT_EQ(pts[3], at({40, 60}, 0));
    EXPECT_EQ(c->get_RunMode(), 0);
}

TEST_F(LineEdit, VertexDeleteKeepsTwoPointsAndReportsWhetherItStored) {
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 220), 0);
    click(c.get(), {60, 50});
    click(c.get(), p1);
    EXPECT_EQ(c->editState().pointCount, 2);
    click(c.get(), p0);  // a line keeps two points
    EXPECT_EQ(c->editState().pointCount, 2);
    click(c.get(), {60, 90});
    EXPECT_EQ(eventsOf(*log, DISPID_OnEditorEnd), (Events{editorArgs("ln", 1, 1, 2, 220)}));
    EXPECT_EQ(pointsOf(*c, "ln", 1, 1), (std::vector{at(p0, 100), at(p2, 102)}));

    // Nothing deleted: nothing written, cnt 0 and editType 999.
    c->KvrReDraw();
    log->events.clear();
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 220), 0);
    click(c.get(), {60, 50});
    click(c.get(), p0);
    click(c.get(), {60, 90});
    EXPECT_EQ(eventsOf(*log, DISPID_OnEditorEnd), (Events{editorArgs("ln", 1, 1, 0, 999)}));
    EXPECT_EQ(pointsOf(*c, "ln", 1, 1).size(), 2u);
}

TEST_F(LineEdit, MoveCopyAndDeleteByPick) {
    // Copy, then Escape: only the copy goes.
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 260), 0);
    click(c.get(), {60, 50});
    EXPECT_EQ(eventsOf(*log, DISPID_OnEditorStart), (Events{editorArgs("ln", 1, 2, 3, 260)}));
    EXPECT_EQ(c->KvrGetLayDatCnt("ln", 1), 2);
    move(c.get(), {80, 70});
    QTest::keyClick(c.get(), Qt::Key_Escape);
    EXPECT_EQ(eventsOf(*log, DISPID_OnEditorEnd), (Events{editorArgs("ln", 1, 2, 0, 999)}));
    EXPECT_EQ(c->KvrGetLayDatCnt("ln", 1), 1);
    EXPECT_EQ(pointsOf(*c, "ln", 1, 1), (std::vector{at(p0, 100), at(p1, 101), at(p2, 102)}));
    DatumInfo info;
    ASSERT_TRUE(c->store().GetDatumInfoEx("ln", 1, 1, info));
    EXPECT_EQ(info.lineTag, 5);

    // Move: picked at (60, 50), stored at (70, 40).
    log->events.clear();
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 250), 0);
    click(c.get(), {60, 50});
    EXPECT_EQ(c->store().activePointType, 0);
    move(c.get(), {65, 45});
    click(c.get(), {70, 40});
    EXPECT_EQ(eventsOf(*log, DISPID_OnEditorEnd), (Events{editorArgs("ln", 1, 1, 3, 250)}));
    const QPoint d(10, -10);
    EXPECT_EQ(pointsOf(*c, "ln", 1, 1), (std::vector{at(p0 + d, 100), at(p1 + d, 101), at(p2 + d, 102)}));

    // Delete: one click.
    c->KvrReDraw();
    log->events.clear();
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 300), 0);
    click(c.get(), QPoint(60, 50) + d);
    EXPECT_EQ(eventsOf(*log, DISPID_OnEditorStart), (Events{editorArgs("ln", 1, 1, 3, 300)}));
    EXPECT_EQ(eventsOf(*log, DISPID_OnEditorEnd), (Events{editorArgs("ln", 1, 1, 0, 300)}));
    EXPECT_EQ(c->KvrGetLayDatCnt("ln", 1), 0);
    EXPECT_EQ(c->get_RunMode(), 0);
}

TEST_F(LineEdit, PickMissingEverythingStaysArmed) {
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 200), 0);
    click(c.get(), {60, 90});
    EXPECT_TRUE(eventsOf(*log, DISPID_OnEditorStart).empty());
    EXPECT_EQ(c->get_RunMode(), 200);
    EXPECT_EQ(c->editState().pickState, 0);
    // An inactive layer's data cannot be picked.
    c->store().SetLayerActive("ln", 0);
    click(c.get(), {60, 50});
    EXPECT_EQ(c->editState().pickState, 0);
}

// ---- two figures of one id ---------------------------------------------------------------

// The parts of one multi-part feature are figures of one id: every editing mode works on the
// figure picked, the second here, where a look-up by id would find the first.
struct TwoParts : ::testing::Test {
    const QPoint a0{20, 30}, a1{100, 30}, a2{180, 30};
    const QPoint b0{20, 70}, b1{100, 70}, b2{180, 70};
    com::ComPtr<CKelvra4Ctrl> c = makeReadyControl();
    std::unique_ptr<EventLog> log;
    void SetUp() override {
        addEditableLayer(*c, "ln", LTypeLine);
        addDatum(*c, "ln", 1, {a0, a1, a2});
        addDatum(*c, "ln", 1, {b0, b1, b2});
        c->KvrReDraw();
        log = std::make_unique<EventLog>(static_cast<com::IDispatch*>(c.get()));
    }
    // The (id, points) of the figure at the place.
    std::pair<int, std::vector<Point3>> figure(int place) const {
        std::vector<double> x, y, z;
        std::vector<Point3> pts;
        if (c->store().GetDatumPointsAt("ln", 1, place, x, y, &z))
            for (std::size_t i = 0; i < x.size(); ++i) pts.push_back({x[i], y[i], z[i]});
        return {c->store().GetDatumIdAt("ln", 1, place), pts};
    }
    std::vector<Point3> shifted(std::initializer_list<QPoint> px, QPoint d) const {
        std::vector<Point3> out;
        double z = 100;
        for (const QPoint& p : px) out.push_back(at(p + d, z++));
        return out;
    }
    const std::vector<Point3> a() const { return shifted({a0, a1, a2}, {}); }
    const std::vector<Point3> b() const { return shifted({b0, b1, b2}, {}); }
};

TEST_F(TwoParts, VertexMoveEditsThePickedFigure) {
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 200), 0);
    click(c.get(), {60, 70});
    EXPECT_EQ(eventsOf(*log, DISPID_OnEditorStart), (Events{editorArgs("ln", 1, 1, 3, 200)}));
    EXPECT_EQ(c->editState().place, 1);
    DatumInfo info;
    ASSERT_TRUE(c->store().GetDatumInfoAt("ln", 1, 1, info));
    EXPECT_EQ(info.lineTag, -1) << "the picked figure is hidden while its copy is edited";
    ASSERT_TRUE(c->store().GetDatumInfoAt("ln", 1, 0, info));
    EXPECT_EQ(info.lineTag, 0);
    click(c.get(), b1);
    move(c.get(), {110, 85});
    click(c.get(), {110, 85});
    click(c.get(), {60, 95});
    EXPECT_EQ(eventsOf(*log, DISPID_OnEditorEnd), (Events{editorArgs("ln", 1, 1, 3, 200)}));
    EXPECT_EQ(figure(0), std::make_pair(1, a()));
    EXPECT_EQ(figure(1), std::make_pair(1, std::vector{at(b0, 100), at({110, 85}, 101), at(b2, 102)}));
    ASSERT_TRUE(c->store().GetDatumInfoAt("ln", 1, 1, info));
    EXPECT_EQ(info.lineTag, 0);
}

TEST_F(TwoParts, VertexDeleteAndTheDeleteKeyTakeThePickedFigure) {
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 220), 0);
    click(c.get(), {60, 70});
    click(c.get(), b1);
    click(c.get(), {60, 95});
    EXPECT_EQ(figure(0), std::make_pair(1, a()));
    EXPECT_EQ(figure(1), std::make_pair(1, std::vector{at(b0, 100), at(b2, 102)}));
    // The Delete key with a figure loaded deletes that figure.
    c->KvrReDraw();
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 200), 0);
    click(c.get(), {60, 70});
    QTest::keyClick(c.get(), Qt::Key_Delete);
    EXPECT_EQ(c->KvrGetLayDatCnt("ln", 1), 1);
    EXPECT_EQ(figure(0), std::make_pair(1, a()));
}

TEST_F(TwoParts, MoveCopyAndDeleteTakeThePickedFigure) {
    const QPoint d(10, 10);
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 250), 0);
    click(c.get(), {60, 70});
    move(c.get(), QPoint(60, 70) + d / 2);
    click(c.get(), QPoint(60, 70) + d);
    EXPECT_EQ(figure(0), std::make_pair(1, a()));
    EXPECT_EQ(figure(1), std::make_pair(1, shifted({b0, b1, b2}, d)));

    // The copy is of the figure picked, under a new id; Escape takes back only the copy.
    c->KvrReDraw();
    log->events.clear();
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 260), 0);
    click(c.get(), QPoint(60, 70) + d);
    EXPECT_EQ(eventsOf(*log, DISPID_OnEditorStart), (Events{editorArgs("ln", 1, 2, 3, 260)}));
    EXPECT_EQ(c->editState().place, 2);
    move(c.get(), QPoint(60, 70));
    click(c.get(), QPoint(60, 70));
    ASSERT_EQ(c->KvrGetLayDatCnt("ln", 1), 3);
    EXPECT_EQ(figure(1), std::make_pair(1, shifted({b0, b1, b2}, d)));
    EXPECT_EQ(figure(2), std::make_pair(2, b()));
    c->KvrReDraw();
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 260), 0);
    click(c.get(), QPoint(60, 70) + d);
    EXPECT_EQ(c->KvrGetLayDatCnt("ln", 1), 4);
    QTest::keyClick(c.get(), Qt::Key_Escape);
    ASSERT_EQ(c->KvrGetLayDatCnt("ln", 1), 3);
    EXPECT_EQ(figure(1), std::make_pair(1, shifted({b0, b1, b2}, d)));
    DatumInfo info;
    ASSERT_TRUE(c->store().GetDatumInfoAt("ln", 1, 1, info));
    EXPECT_EQ(info.lineTag, 0);

    // Delete: the figure clicked goes, the other of its id stays.
    c->KvrReDraw();
    log->events.clear();
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 300), 0);
    click(c.get(), QPoint(60, 70) + d);
    EXPECT_EQ(eventsOf(*log, DISPID_OnEditorEnd), (Events{editorArgs("ln", 1, 1, 0, 300)}));
    ASSERT_EQ(c->KvrGetLayDatCnt("ln", 1), 2);
    EXPECT_EQ(figure(0), std::make_pair(1, a()));
    EXPECT_EQ(figure(1), std::make_pair(2, b()));
}

// ---- polygons and circles ----------------------------------------------------------------

TEST(PolygonEdit, TheClosingPointFollowsTheFirstVertex) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "pg", LTypePolygon);
    const QPoint a(20, 20), b(100, 20), cc(100, 80), d(20, 80);
    addDatum(*c, "pg", 1, {a, b, cc, d, a});
    c->KvrReDraw();
    // Move the first vertex.
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 200), 0);
    click(c.get(), {60, 50});
    click(c.get(), a);
    move(c.get(), {10, 10});
    click(c.get(), {10, 10});
    click(c.get(), {150, 50});
    // The closing point repeats the first vertex, its z too.
    auto pts = pointsOf(*c, "pg", 1, 1);
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts[0], at({10, 10}, 100));
    EXPECT_EQ(pts[4], at({10, 10}, 100));

    // Delete the first vertex: the closing point moves to the new first one.
    c->KvrReDraw();
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 220), 0);
    click(c.get(), {60, 50});
    click(c.get(), {10, 10});
    click(c.get(), {150, 50});
    pts = pointsOf(*c, "pg", 1, 1);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[0], at(b, 101));
    EXPECT_EQ(pts[3], at(b, 101));

    // Three corners and the closing point: nothing more is deleted.
    c->KvrReDraw();
    EventLog log(static_cast<com::IDispatch*>(c.get()));
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 220), 0);
    click(c.get(), {80, 50});
    click(c.get(), cc);
    EXPECT_EQ(c->editState().pointCount, 4);
    click(c.get(), {150, 50});
    EXPECT_EQ(eventsOf(log, DISPID_OnEditorEnd), (Events{editorArgs("pg", 1, 1, 0, 999)}));
}

// An outline that closes nowhere is a line to the measures and no polygon to the overlays:
// edited, it is stored as edited and still open, as it read before.
TEST(PolygonEdit, AnOutlineThatClosesNowhereStaysOpen) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "pg", LTypePolygon);
    const QPoint a(20, 20), b(100, 20), cc(100, 80), d(20, 80);
    addDatum(*c, "pg", 1, {a, b, cc, d});
    c->KvrReDraw();
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 200), 0);
    click(c.get(), {60, 50});
    click(c.get(), b);
    move(c.get(), {110, 10});
    click(c.get(), {110, 10});
    click(c.get(), {150, 95});
    EXPECT_EQ(pointsOf(*c, "pg", 1, 1), (std::vector<Point3>{at(a, 100), at({110, 10}, 101), at(cc, 102), at(d, 103)}));
}

// What the editor stores of a polygon, by the mouse, reads back by the ring rule as the
// rings drawn and edited: rings in (none for an add), the action, the rings read back.
TEST(PolygonEdit, WhatIsStoredReadsBackAsTheRingsEdited) {
    using Px = std::vector<QPoint>;
    const Px outer = {{10, 10}, {110, 10}, {110, 90}, {10, 90}};
    const Px triangle = {{30, 30}, {50, 30}, {40, 50}};
    const Px square = {{70, 30}, {90, 30}, {90, 60}, {70, 60}};
    using Act = std::function<void(CKelvra4Ctrl&)>;
    auto clicks = [](Px at) {
        return [at](CKelvra4Ctrl& c) {
            ASSERT_EQ(c.KvrDatEditor("pg", 1, 0, 100), 0);
            for (const QPoint& p : at) click(&c, p);
            doubleClick(&c, at.back());
        };
    };
    // The pick clicks inside the outer ring, off the holes; the edit ends with a click on
    // no vertex.
    auto vertexEdit = [](int mode, std::function<void(CKelvra4Ctrl&)> act) {
        return [mode, act](CKelvra4Ctrl& c) {
            ASSERT_EQ(c.KvrDatEditor("", 0, 0, mode), 0);
            click(&c, {20, 70});
            act(c);
            click(&c, {150, 95});
        };
    };
    auto dragVertex = [](QPoint from, QPoint to) {
        return [from, to](CKelvra4Ctrl& c) {
            click(&c, from);
            move(&c, to);
            click(&c, to);
        };
    };
    struct Case {
        const char* what;
        std::vector<Px> in;
        Act act;
        std::vector<Px> out;
    };
    const Case cases[] = {
        {"three clicks", {}, clicks({{20, 20}, {120, 20}, {70, 80}}), {{{20, 20}, {120, 20}, {70, 80}}}},
        {"clicks that end on the first corner", {}, clicks({{20, 20}, {120, 20}, {70, 80}, {20, 20}}),
         {{{20, 20}, {120, 20}, {70, 80}}}},
        {"clicks back through the first corner and on", {},
         clicks({{20, 20}, {80, 20}, {50, 60}, {20, 20}, {120, 80}, {150, 30}}),
         {{{20, 20}, {80, 20}, {50, 60}}, {{120, 80}, {150, 30}, {20, 20}}}},
        {"clicks on two places", {}, clicks({{20, 20}, {120, 20}, {20, 20}}), {}},
        {"the outer ring's first vertex moved", {outer, triangle, square},
         vertexEdit(200, dragVertex({10, 10}, {5, 5})),
         {{{5, 5}, {110, 10}, {110, 90}, {10, 90}}, triangle, square}},
        {"a hole's vertex moved onto its neighbour", {outer, triangle, square},
         vertexEdit(200, dragVertex({40, 50}, {50, 30})), {outer, square}},
        {"a corner of the outer ring deleted", {outer, triangle, square},
         vertexEdit(220, [](CKelvra4Ctrl& c) { click(&c, {110, 90}); }),
         {{{10, 10}, {110, 10}, {10, 90}}, triangle, square}},
        {"a corner of a triangular hole kept", {outer, triangle, square},
         vertexEdit(220, [](CKelvra4Ctrl& c) { click(&c, {40, 50}); }), {outer, triangle, square}},
        {"a vertex added to a hole", {outer, triangle, square},
         [](CKelvra4Ctrl& c) {
             ASSERT_EQ(c.KvrDatEditor("", 0, 0, 210), 0);
             click(&c, {20, 70});
             move(&c, {80, 25});
             click(&c, {80, 25});
             doubleClick(&c, {80, 25});
         },
         {outer, triangle, {{70, 30}, {80, 25}, {90, 30}, {90, 60}, {70, 60}}}},
        {"the figure moved", {outer, triangle, square},
         [](CKelvra4Ctrl& c) {
             ASSERT_EQ(c.KvrDatEditor("", 0, 0, 250), 0);
             click(&c, {20, 70});
             move(&c, {25, 72});
             click(&c, {25, 72});
         },
         {{{15, 12}, {115, 12}, {115, 92}, {15, 92}}, {{35, 32}, {55, 32}, {45, 52}}, {{75, 32}, {95, 32}, {95, 62}, {75, 62}}}},
    };
    auto mapRings = [](const std::vector<Px>& rings) {
        std::vector<dorn::testing::RingXY> out;
        for (const Px& r : rings) {
            dorn::testing::RingXY m;
            for (const QPoint& p : r) m.emplace_back(p.x(), -p.y());
            out.push_back(m);
        }
        return out;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto c = makeReadyControl();
        addEditableLayer(*c, "pg", LTypePolygon);
        if (!k.in.empty()) {
            Px list;
            for (Px r : k.in) {
                r.push_back(r.front());
                list.insert(list.end(), r.begin(), r.end());
            }
            addDatum(*c, "pg", 1, list);
            c->KvrReDraw();
        }
        k.act(*c);
        EXPECT_EQ(c->get_RunMode(), 0);
        EXPECT_EQ(c->KvrGetLayDatCnt("pg", 1), k.out.empty() ? 0 : 1);
        EXPECT_EQ(dorn::testing::Loops(dorn::testing::RingsReadBack(pointsOf(*c, "pg", 1, 1))),
                  dorn::testing::Loops(mapRings(k.out)));
    }
}

TEST(CircleEdit, MovingTheRimPointChangesTheRadius) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "ci", LTypeCircle);
    ASSERT_TRUE(c->KvrAddDat("ci", 1, 1, 0));
    ASSERT_TRUE(c->KvrAddDatPnt("ci", 1, 1, 80, -50, 20));
    c->KvrReDraw();
    EventLog log(static_cast<com::IDispatch*>(c.get()));
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 200), 0);
    click(c.get(), {85, 50});
    EXPECT_EQ(eventsOf(log, DISPID_OnEditorStart), (Events{editorArgs("ci", 1, 1, 2, 200)}));
    click(c.get(), {100, 50});  // the rim point (x0 + r, y0)
    move(c.get(), {110, 50});
    click(c.get(), {110, 50});
    click(c.get(), {150, 10});
    const auto pts = pointsOf(*c, "ci", 1, 1);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].x, 80);
    EXPECT_EQ(pts[0].y, -50);
    EXPECT_NEAR(pts[0].z, 30, 1e-9);
}

TEST(PointEdit, APickedPointFollowsTheMouseAndIsStoredByTheNextClick) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "pt", LTypePoint);
    ASSERT_TRUE(c->KvrAddDat("pt", 1, 3, 0));
    ASSERT_TRUE(c->KvrAddDatPnt("pt", 1, 3, 50, -50, 12.5));
    c->KvrReDraw();
    EventLog log(static_cast<com::IDispatch*>(c.get()));
    ASSERT_EQ(c->KvrDatEditor("", 0, 0, 200), 0);
    click(c.get(), {50, 50});
    EXPECT_EQ(c->editState().pickState, 2);
    move(c.get(), {70, 60});
    click(c.get(), {70, 60});
    EXPECT_EQ(eventsOf(log, DISPID_OnEditorEnd), (Events{editorArgs("pt", 1, 3, 1, 200)}));
    EXPECT_EQ(pointsOf(*c, "pt", 1, 3), (std::vector{Point3{70, -60, 12.5}}));
}

}  // namespace
}  // namespace dorn::mapcontrol
