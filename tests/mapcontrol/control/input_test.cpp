// Mouse, wheel, keys and timers of the offscreen control: zoom steps, rectangle zoom,
// scrolling and panning, click and rectangle selection, double clicks and MouseMove.

#include <gtest/gtest.h>

#include <QCursor>

#include "tests/mapcontrol/control/input_fixture.h"

namespace dorn::mapcontrol {
namespace {

using com::Variant;
using testing::addEditableLayer;
using testing::click;
using testing::doubleClick;
using testing::drag;
using testing::EventLog;
using testing::eventsOf;
using testing::makeReadyControl;
using testing::move;
using testing::wheel;

// ---- wheel -------------------------------------------------------------------------------

TEST(Wheel, StepsByTheFactorsAndAlwaysByOne) {
    // Each row gives the Zoom before one wheel step, the wheel delta and the Zoom expected after
    // it. A positive delta multiplies by 0.8 and a negative one by 1.2, and the product is
    // truncated.
    struct Case {
        std::int32_t zoom;
        int delta;
        std::int32_t expected;
    };
    // 25000 shows the plain factors: 25000 x 0.8 = 20000 and 25000 x 1.2 = 30000. The small values
    // show what truncation needs: 4 x 1.2 would stay at 4 for good, so a step out adds at least
    // one, while a step in stops at 1. The last row expects 50000000 back from a step out, the
    // upper end of the range.
    const Case cases[] = {
        {25000, 120, 20000}, {25000, -120, 30000}, {3, 120, 2}, {1, 120, 1},  // trunc(0.8) = 0, clamped
        {4, -120, 5},                                                        // trunc(4.8) = 4: one more
        {5, 120, 4},                                                         // trunc(4.0) = 4
        {50000000, -120, 50000000},
    };
    for (const Case& k : cases) {
        auto c = makeReadyControl();
        // Zoom is written straight into the store before the log is attached, so the log holds
        // what the wheel step alone caused.
        c->store().view().Zoom = k.zoom;
        EventLog log(static_cast<com::IDispatch*>(c.get()));
        wheel(c.get(), {50, 50}, k.delta);
        EXPECT_EQ(c->get_Zoom(), k.expected) << k.zoom << " " << k.delta;
        // One event is expected in the rows where Zoom stays as it was too, such as 1 and
        // 50000000, so the event follows the step and not a change of value.
        EXPECT_EQ(eventsOf(log, DISPID_OnZoomChange), (testing::Events{{Variant(k.expected)}})) << k.zoom;
    }
}

// KvrWheelZoomMode takes a mode and a rate, and the two are judged separately: a rate out of range
// still lets the mode change, but a mode out of range drops the whole call.
TEST(Wheel, ModeAndRateSettings) {
    auto c = makeReadyControl();
    c->KvrWheelZoomMode(2, 1.2);  // rate outside 0.01..0.5: factors kept
    EXPECT_EQ(c->wheelZoomMode(), 2);
    EXPECT_DOUBLE_EQ(c->wheelGrowFactor(), 1.2);
    EXPECT_DOUBLE_EQ(c->wheelShrinkFactor(), 0.8);
    // A rate in range sets both factors around one: 0.25 gives 1 + 0.25 = 1.25 for growing and 1 -
    // 0.25 = 0.75 for shrinking.
    c->KvrWheelZoomMode(1, 0.25);
    EXPECT_DOUBLE_EQ(c->wheelGrowFactor(), 1.25);
    EXPECT_DOUBLE_EQ(c->wheelShrinkFactor(), 0.75);
    // The rate 0.1 would be accepted by itself, but mode 3 is refused, so mode 1 and the factors
    // made from 0.25 both stay.
    c->KvrWheelZoomMode(3, 0.1);
    EXPECT_EQ(c->wheelZoomMode(), 1);
    EXPECT_DOUBLE_EQ(c->wheelGrowFactor(), 1.25);

    // Mode 0 or MapDraw off: the wheel does nothing.
    c->KvrWheelZoomMode(0, 0);
    wheel(c.get(), {50, 50}, 120);
    EXPECT_EQ(c->get_Zoom(), 1000);
    // The wheel is switched on again first, so that MapDraw is the one reason left for the second
    // step to do nothing.
    c->KvrWheelZoomMode(1, 0);
    c->put_MapDraw(false);
    wheel(c.get(), {50, 50}, 120);
    EXPECT_EQ(c->get_Zoom(), 1000);
}

// The map point under a pixel is read before and after each step. In mode 2 the pointer's pixel
// must keep its map point, in mode 1 the pixel at the middle of the client.
TEST(Wheel, ModeTwoKeepsTheMapPointUnderThePointer) {
    auto c = makeReadyControl();
    c->KvrWheelZoomMode(2, 0);
    c->store().view().Zoom = 2500;
    // A pixel well away from the centre (100, 50), since at the centre both modes would give the
    // same view and the test could not tell them apart.
    const QPoint at(37, 81);
    const double x0 = c->KvrGetScreenPosX(at.x()), y0 = c->KvrGetScreenPosY(at.y());
    wheel(c.get(), at, 120);
    EXPECT_EQ(c->get_Zoom(), 2000);
    EXPECT_NEAR(c->KvrGetScreenPosX(at.x()), x0, 1e-9);
    EXPECT_NEAR(c->KvrGetScreenPosY(at.y()), y0, 1e-9);
    // The steps are no inverses of each other: 2500 x 0.8 = 2000, then 2000 x 1.2 = 2400. The map
    // point must hold over both, so it is compared with the values read before the first step.
    wheel(c.get(), at, -120);
    EXPECT_EQ(c->get_Zoom(), 2400);
    EXPECT_NEAR(c->KvrGetScreenPosX(at.x()), x0, 1e-9);
    EXPECT_NEAR(c->KvrGetScreenPosY(at.y()), y0, 1e-9);
    // Mode 1 keeps the centre instead.
    c->KvrWheelZoomMode(1, 0);
    const double cx = c->KvrGetScreenPosX(100), cy = c->KvrGetScreenPosY(50);
    wheel(c.get(), at, 120);
    EXPECT_NEAR(c->KvrGetScreenPosX(100), cx, 1e-6);
    EXPECT_NEAR(c->KvrGetScreenPosY(50), cy, 1e-6);
}

// ---- rectangle zoom ----------------------------------------------------------------------

TEST(RectZoom, CornersAreOrderedAndTinyResultsChangeNothing) {
    // Mode 10 zooms in to the dragged rectangle and mode 20 zooms out by the same ratio. The
    // origin's y grows downwards, so a rectangle whose top is at pixel 10 gives originY 10
    // although that pixel's map y is -10.
    struct Case {
        std::int32_t mode;
        QPoint from, to;
        std::int32_t zoom;  // expected, from Zoom 1000 on a 200 x 100 client
        double originX, originY;
    };
    // Zooming in takes the larger share so that the whole rectangle stays visible: 100/200 = 0.5
    // beats 30/100 = 0.3, hence 1000 x 0.5 = 500. Zooming out divides instead: 1000 / 0.5 = 2000.
    // The view is then 400 x 200 units about the centre (100, 50), which puts the origin at (100 -
    // 200, 50 - 100) = (-100, -50).
    const Case cases[] = {
        {10, {20, 10}, {120, 40}, 500, 20, 10},   // 100/200 and 30/100 of the view: the larger
        {10, {120, 40}, {20, 10}, 500, 20, 10},   // dragged the other way: same zoom
        {20, {50, 25}, {150, 75}, 2000, -100, -50},  // zoomed out about the rectangle's centre
    };
    for (const Case& k : cases) {
        auto c = makeReadyControl();
        c->KvrRectZoom(k.mode);
        EventLog log(static_cast<com::IDispatch*>(c.get()));
        drag(c.get(), k.from, k.to);
        EXPECT_EQ(c->get_Zoom(), k.zoom) << k.mode;
        // The mode serves one drag: it is back at 0 after the release, and a further rectangle
        // zoom needs KvrRectZoom again.
        EXPECT_EQ(c->rectZoomMode(), 0);
        EXPECT_NEAR(c->view().viewOriginX, k.originX, 1e-9) << k.mode;
        EXPECT_NEAR(c->view().viewOriginY, k.originY, 1e-9) << k.mode;
        // Zooming out raises the event twice for one drag and zooming in once. A host that counts
        // these events sees that difference, so it is held here.
        EXPECT_EQ(eventsOf(log, DISPID_OnZoomChange).size(), k.mode == 20 ? 2u : 1u);
    }

    // A rectangle worth less than a unit of Zoom leaves Zoom alone but resets the mode.
    auto c = makeReadyControl();
    // At Zoom 1 the rectangle's larger share is 10/200 = 0.05, so the new Zoom would be 0.05, less
    // than the smallest unit.
    c->store().view().Zoom = 1;
    c->KvrRectZoom(10);
    drag(c.get(), {10, 10}, {20, 12});
    EXPECT_EQ(c->get_Zoom(), 1);
    EXPECT_EQ(c->rectZoomMode(), 0);
}

// ---- scrolling and panning ---------------------------------------------------------------

struct ShownControl {
    com::ComPtr<CKelvra4Ctrl> c = makeReadyControl();
    // The pointer tests compare the system pointer with the control's place on the screen, so the
    // control has to be a real shown window and not just an offscreen picture.
    ShownControl() {
        c->show();
        // Waits for the window to be exposed, at most 100 rounds of up to 10 ms each. When the
        // rounds run out the constructor simply goes on.
        for (int i = 0; i < 100 && !(c->windowHandle() && c->windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Set once more after the window's first events have run, so that one pixel is one map
        // unit whatever those events did to the view.
        c->store().view().Zoom = 1000;
    }
    // Moves the system pointer and sends the control no event directly. The position is given in
    // client pixels and may lie outside the client, which is how the tests leave the control.
    void pointerAt(QPoint client) { QCursor::setPos(c->mapToGlobal(client)); }
};

// The timer ticks are called by hand, so each one moves the view by an amount that can be worked
// out, with no waiting. The distance grows with how far the pointer is from the middle of the
// client, divided by the scroll mode.
TEST(Scroll, RightButtonTimerScrollsTowardsThePointerUntilReleasedOrOutside) {
    ShownControl s;
    auto& c = s.c;
    c->put_ScrollMode(10);
    s.pointerAt({150, 50});
    QTest::mousePress(c.get(), Qt::RightButton, Qt::NoModifier, {150, 50});
    ASSERT_TRUE(c->timerRunning(1));
    EXPECT_EQ(c->cursor().hotSpot(), QPoint(16, 15));  // the arrow star
    c->OnTimer(1);
    // (2 x 150 - 200) / 20 pixels to the right, one map unit a pixel.
    EXPECT_NEAR(c->view().viewOriginX, 5.0, 1e-9);
    EXPECT_NEAR(c->view().viewOriginY, 0.0, 1e-9);
    // Only an event is sent here; the system pointer still stands at (150, 50). The tick must
    // therefore take its distance from the last mouse event: (2 x 90 - 100) / 20 = 4 down, and
    // another 5 to the right makes 10.
    move(c.get(), {150, 90}, Qt::RightButton);
    c->OnTimer(1);
    EXPECT_NEAR(c->view().viewOriginX, 10.0, 1e-9);
    EXPECT_NEAR(c->view().viewOriginY, 4.0, 1e-9);
    QTest::mouseRelease(c.get(), Qt::RightButton, Qt::NoModifier, {150, 90});
    EXPECT_FALSE(c->timerRunning(1));

    QTest::mousePress(c.get(), Qt::RightButton, Qt::NoModifier, {150, 50});
    // Now the system pointer leaves the 200 pixel wide client with no event sent, so the tick has
    // to look up the pointer itself to notice that it is outside.
    s.pointerAt({250, 50});
    c->OnTimer(1);
    EXPECT_FALSE(c->timerRunning(1));
    EXPECT_NEAR(c->view().viewOriginX, 10.0, 1e-9);  // the outside tick scrolls no more
    QTest::mouseRelease(c.get(), Qt::RightButton, Qt::NoModifier, {150, 50});

    // ScrollMode off: a right press only resets the drag state.
    c->put_ScrollMode(0);
    // The left press puts the drag state at 1, which gives the right press something to reset.
    QTest::mousePress(c.get(), Qt::LeftButton, Qt::NoModifier, {20, 20});
    EXPECT_EQ(c->dragState(), 1);
    QTest::mousePress(c.get(), Qt::RightButton, Qt::NoModifier, {150, 50});
    EXPECT_EQ(c->dragState(), 0);
    EXPECT_FALSE(c->timerRunning(1));
    // Both buttons are released so that no press is left open when the control goes away.
    QTest::mouseRelease(c.get(), Qt::RightButton, Qt::NoModifier, {150, 50});
    QTest::mouseRelease(c.get(), Qt::LeftButton, Qt::NoModifier, {20, 20});
}

// Unlike scrolling, panning moves the view by the distance the pointer has travelled since the
// tick before, so a pointer at rest leaves the view where it is.
TEST(Scroll, LeftButtonPanFollowsThePointerAndStopsOutside) {
    ShownControl s;
    auto& c = s.c;
    c->put_RunMode(10);
    s.pointerAt({100, 50});
    QTest::mousePress(c.get(), Qt::LeftButton, Qt::NoModifier, {100, 50});
    ASSERT_TRUE(c->timerRunning(11));
    EXPECT_EQ(c->cursor().shape(), Qt::BitmapCursor);  // the hand
    EXPECT_EQ(c->cursor().hotSpot(), QPoint(16, 14));
    c->OnTimer(11);  // the pointer has not moved
    EXPECT_EQ(c->view().viewOriginX, 0.0);
    s.pointerAt({90, 45});
    // The pointer went from (100, 50) to (90, 45). The map goes with it, so the origin moves the
    // opposite way, by +10 and +5. No mouse event was sent in between: the tick reads the system
    // pointer.
    c->OnTimer(11);
    EXPECT_NEAR(c->view().viewOriginX, 10.0, 1e-9);
    EXPECT_NEAR(c->view().viewOriginY, 5.0, 1e-9);
    s.pointerAt({300, 45});
    c->OnTimer(11);
    EXPECT_FALSE(c->timerRunning(11));  // stopped for good
    EXPECT_NEAR(c->view().viewOriginX, 10.0, 1e-9);
    // Coming back inside does not revive the timer that the outside tick stopped; it takes a new
    // press to start it.
    s.pointerAt({80, 45});
    QTest::mouseRelease(c.get(), Qt::LeftButton, Qt::NoModifier, {80, 45});
    // Pressing again restarts it.
    QTest::mousePress(c.get(), Qt::LeftButton, Qt::NoModifier, {80, 45});
    EXPECT_TRUE(c->timerRunning(11));
    QTest::mouseRelease(c.get(), Qt::LeftButton, Qt::NoModifier, {80, 45});
    EXPECT_FALSE(c->timerRunning(11));
    EXPECT_EQ(c->cursor().shape(), Qt::ArrowCursor);
}

TEST(Timers, DragRectangleIsDrawnDottedAndWipedByTheRelease) {
    auto c = makeReadyControl();
    // Draws the window picture first, so that the dark pixels counted later come from the drag
    // rectangle.
    c->KvrReDraw();
    // Counts the pixels of one row that are nearly black, both ends included. Row 30 from 30 to 80
    // has 51 pixels, so a solid edge would count 51 and a dotted one fewer.
    auto darkOnRow = [&](int y, int x0, int x1) {
        int n = 0;
        for (int x = x0; x <= x1; ++x) n += qGray(c->windowPicture().pixel(x, y)) < 64;
        return n;
    };
    QTest::mousePress(c.get(), Qt::LeftButton, Qt::NoModifier, {30, 30});
    move(c.get(), {80, 70}, Qt::LeftButton);
    // The state goes from 1 at the press to 2 once the mouse has moved, and timer 3 then draws the
    // rectangle on its ticks.
    EXPECT_EQ(c->dragState(), 2);
    ASSERT_TRUE(c->timerRunning(3));
    c->OnTimer(3);
    const int dots = darkOnRow(30, 30, 80);
    EXPECT_GT(dots, 10);
    EXPECT_LT(dots, 51);  // dotted, not solid
    EXPECT_GT(darkOnRow(70, 30, 80), 10);
    EXPECT_EQ(darkOnRow(50, 35, 75), 0);  // inside stays as it was
    QTest::mouseRelease(c.get(), Qt::LeftButton, Qt::NoModifier, {80, 70});
    EXPECT_FALSE(c->timerRunning(3));
    EXPECT_EQ(darkOnRow(30, 31, 79), 0);
}

TEST(Timers, HoverHintFiresOnceAfterARestWithScreenCoordinates) {
    ShownControl s;
    auto& c = s.c;
    addEditableLayer(*c, "pg", LTypePolygon);
    // A triangle with its first point repeated at the end. Pixel (70, 30) is the map point (70,
    // -30), which lies inside it, so the hint can name datum 6.
    const double x[] = {10, 90, 90, 10}, y[] = {-10, -10, -90, -10}, z[] = {0, 0, 0, 0};
    ASSERT_TRUE(c->KvrAddDatEx("pg", 1, 6, 0, x, y, z));
    c->KvrReDraw();
    EventLog log(static_cast<com::IDispatch*>(c.get()));
    s.pointerAt({70, 30});
    // Lets the events caused by moving the pointer run first, so that the move sent next is the
    // one that arms the hint.
    QCoreApplication::processEvents();
    move(c.get(), {70, 30});
    ASSERT_TRUE(c->timerRunning(2));
    c->OnTimer(2);  // no rest yet
    EXPECT_TRUE(eventsOf(log, DISPID_OnHintStart).empty());
    // Waits with the event loop running, so the control's own timer has to bring the event. The
    // comparison with a one-element list also proves that it came once.
    QTest::qWait(2300);
    const QPoint screen = c->mapToGlobal(QPoint(70, 30));
    EXPECT_EQ(eventsOf(log, DISPID_OnHintStart),
              (testing::Events{{Variant(6), Variant("pg"), Variant(1), Variant(screen.x()), Variant(screen.y())}}));
    EXPECT_FALSE(c->timerRunning(2));
    // A wheel step stops an armed hint.
    move(c.get(), {71, 30});
    ASSERT_TRUE(c->timerRunning(2));
    wheel(c.get(), {71, 30}, 120);
    EXPECT_FALSE(c->timerRunning(2));
}

// ---- overlay clicks ----------------------------------------------------------------------

TEST(OverlayClicks, RunModesFiftyAndFiftyOneReportObjectsPointsAndVertices) {
    // The stored line lies at pixel row 80 and the overlay line at row 20, so each click is near
    // one of them only. One control serves all rows, as the clicks change neither object.
    auto c = makeReadyControl();
    addEditableLayer(*c, "ln", LTypeLine);
    const double x[] = {20, 180}, y[] = {-80, -80}, z[] = {0, 0};
    ASSERT_TRUE(c->KvrAddDatEx("ln", 1, 9, 0, x, y, z));
    const int id = c->store().AddOverlayObject(LTypeLine, 1, 0, 0);
    c->store().AddOverlayPoint(id, 20, -20);
    c->store().AddOverlayPoint(id, 100, -20);
    c->store().SetOverlayActive(id, 1);
    c->KvrReDraw();
    EventLog log(static_cast<com::IDispatch*>(c.get()));
    using V = Variant;
    struct Case {
        std::int16_t mode;
        QPoint at;
        Qt::KeyboardModifiers mods;
        com::DISPID event;  // 0: none
        std::vector<V> args;
    };
    // Modifiers choose what is searched. A plain click in mode 51 hits the overlay point near (20,
    // 20) or else the line itself, while mode 50 stays silent on the line. With Shift the click
    // may be some pixels off and reports the nearest overlay point, (100, -20) for a click at (95,
    // 30). Shift with Ctrl reports the nearest point of the stored data, and Ctrl alone reports
    // nothing.
    const Case cases[] = {
        {51, {22, 21}, Qt::NoModifier, DISPID_OnOrgPointClick, {V(id), V(std::int16_t{0}), V(22), V(21)}},
        {51, {60, 21}, Qt::NoModifier, DISPID_OnOrgDataClick, {V(id), V(60), V(21)}},
        {50, {60, 21}, Qt::NoModifier, 0, {}},
        {50, {95, 30}, Qt::ShiftModifier, DISPID_OnOrgNearPtClick,
         {V(id), V(std::int16_t{1}), V(100.0), V(-20.0), V(95), V(30)}},
        {51, {170, 75}, Qt::ShiftModifier | Qt::ControlModifier, DISPID_OnNearPtClick,
         {V(9), V(std::int16_t{1}), V(1), V(180.0), V(-80.0), V(170), V(75)}},
        {51, {60, 21}, Qt::ControlModifier, 0, {}},
    };
    for (const Case& k : cases) {
        log.events.clear();
        c->put_RunMode(k.mode);
        QTest::mousePress(c.get(), Qt::LeftButton, k.mods, k.at);
        QTest::mouseRelease(c.get(), Qt::LeftButton, k.mods, k.at);
        if (k.event == 0) {
            // The whole log is checked and not one id, so an event of any other kind would fail
            // the row as well.
            EXPECT_TRUE(log.events.empty()) << k.mode << " " << k.at.x();
        } else {
            EXPECT_EQ(eventsOf(log, k.event), (testing::Events{k.args})) << k.mode << " " << k.at.x();
        }
    }
    // A point marked for moving follows the mouse.
    c->store().MoveOnOrgPnt(id, 1);
    // No button is held: the mark set in the store is enough for the point to follow the mouse.
    // Pixel (120, 40) becomes the map point (120, -40).
    move(c.get(), {120, 40});
    EXPECT_EQ(c->store().findOverlay(id)->points[1], (Point2{120, -40}));
}

// ---- clicks, double clicks and MouseMove -------------------------------------------------

TEST(Clicks, DataClicksWithSelectionOffAndDoubleClicks) {
    auto c = makeReadyControl();
    c->KvrSetDatSelMode(false);
    EventLog log(static_cast<com::IDispatch*>(c.get()));
    click(c.get(), {30, 40});
    // The map holds no data, so id, code and group come as 0, an empty text and 0, followed by the
    // client pixel.
    const auto clickArgs = std::vector<Variant>{Variant(0), Variant(""), Variant(0), Variant(30), Variant(40)};
    EXPECT_EQ(eventsOf(log, DISPID_OnDataClick), (testing::Events{clickArgs, clickArgs}));  // press and release

    // A double click swallows its release; with Shift it is ignored and the release counts.
    log.events.clear();
    doubleClick(c.get(), {30, 40});
    EXPECT_TRUE(eventsOf(log, DISPID_OnDataClick).empty());
    // The helper sends the double click and its release. With Shift the first brings nothing, so
    // the one event expected belongs to the release.
    doubleClick(c.get(), {30, 40}, Qt::ShiftModifier);
    const auto shifted = std::vector<Variant>{Variant(0), Variant(""), Variant(0), Variant(30), Variant(40)};
    EXPECT_EQ(eventsOf(log, DISPID_OnDataClick), (testing::Events{shifted}));
    EXPECT_TRUE(eventsOf(log, DISPID_OnDataDblClick).empty());
}

TEST(Clicks, MouseMoveReportsTheLeftButtonAloneAndNothingForTheRight) {
    auto c = makeReadyControl();
    c->put_RunMode(300);  // no drag feeds a rectangle here
    EventLog log(static_cast<com::IDispatch*>(c.get()));
    move(c.get(), {5, 6});
    move(c.get(), {7, 8}, Qt::LeftButton);
    move(c.get(), {9, 9}, Qt::LeftButton, Qt::ShiftModifier);
    move(c.get(), {9, 9}, Qt::LeftButton | Qt::RightButton);
    move(c.get(), {10, 10}, Qt::RightButton);
    EXPECT_FALSE(c->timerRunning(2));  // the hover hint is armed in normal mode only
    auto args = [](int b, int x, int y) {
        return std::vector<Variant>{Variant(std::int16_t(b)), Variant(std::int16_t(0)), Variant(x), Variant(y)};
    };
    // Five moves give four events. The button argument is 1 only while the left button is held
    // with no Shift and no other button; otherwise it is 0. The move with the right button alone
    // is not reported at all. The second argument stays 0 even with Shift.
    EXPECT_EQ(eventsOf(log, DISPID_MOUSEMOVE), (testing::Events{args(0, 5, 6), args(1, 7, 8), args(0, 9, 9), args(0, 9, 9)}));
}

}  // namespace
}  // namespace dorn::mapcontrol
