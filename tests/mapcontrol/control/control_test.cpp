// The control object: lifecycle, properties, persistence, events and view navigation.

#include <gtest/gtest.h>

#include <cmath>

#include <QPainter>
#include <QCoreApplication>
#include <QEventLoop>
#include <QWindow>

#include "common/com/handles.h"
#include "tests/mapcontrol/control/control_fixture.h"

namespace dorn::mapcontrol {
namespace {

using com::Variant;
using testing::call;
using testing::EventLog;
using testing::get;
using testing::makeControl;
using testing::put;

TEST(ControlLifecycle, TermBeforeInitDoesNothingAndInitSetsDefaults) {
    auto c = makeControl();
    // Fills the store directly, without KvrInit, so the control itself still counts as not
    // initialised.
    c->store().Init();
    ASSERT_TRUE(c->store().MakeLayer("kept", LTypeLine));
    c->KvrTerm();  // never initialised: the store is not touched
    // The state is -1 before KvrInit, 0 after it while nothing is painted, and 2 once the first
    // paint has made the buffers.
    EXPECT_EQ(c->backBufferState(), -1);
    EXPECT_GE(c->store().FindLayer("kept"), 0);

    // Settings that survive initialisation.
    c->put_RunMode(200);
    c->put_ScrollMode(10);
    c->KvrWheelZoomMode(2, 0.3);
    c->KvrSetDatSelMode(false);
    c->KvrDspRastMode(false);
    // This and the next two values are moved off their defaults to show that KvrInit puts them
    // back, unlike the modes set above.
    c->put_ActiveColor(0x123456);
    c->put_Zoom(5000);
    c->put_AreaLeft(7);

    EXPECT_TRUE(c->KvrInit());
    EXPECT_EQ(c->backBufferState(), 0);  // not shown: no paint yet
    EXPECT_EQ(c->get_Zoom(), 10000);
    EXPECT_EQ(c->get_AreaLeft(), -10000.0);
    EXPECT_EQ(c->get_AreaTop(), -10000.0);
    EXPECT_EQ(c->get_AreaRight(), 20000.0);
    EXPECT_EQ(c->get_AreaBottom(), 20000.0);
    EXPECT_EQ(c->get_ActiveColor(), 255u);
    EXPECT_TRUE(c->get_ExecRun());
    EXPECT_TRUE(c->get_MapDraw());
    EXPECT_TRUE(c->get_LineTagMode());
    EXPECT_FALSE(c->get_DebugMode());
    EXPECT_EQ(c->get_ScaleX(), 1.0);
    EXPECT_EQ(c->get_Rotate(), 0.0);
    // The layer that outlived KvrTerm is gone now, because KvrInit empties the store.
    EXPECT_EQ(c->store().FindLayer("kept"), -1);

    EXPECT_EQ(c->get_RunMode(), 200);
    EXPECT_EQ(c->get_ScrollMode(), 10);
    EXPECT_EQ(c->wheelZoomMode(), 2);
    // The rate of 0.3 is kept as the factor 1 + 0.3.
    EXPECT_DOUBLE_EQ(c->wheelGrowFactor(), 1.3);
    EXPECT_FALSE(c->KvrGetDatSelMode());
    EXPECT_EQ(c->rasterOverMap(), 0);
}

TEST(ControlLifecycle, TermThenInitLeavesAnEmptyMap) {
    auto c = makeControl();
    c->KvrInit();
    ASSERT_TRUE(c->KvrAddLayer("road", 1, LTypeLine, 0));
    ASSERT_TRUE(c->KvrAddDat("road", 1, 10, 0));
    // Overlay objects have a count of their own, so the store gets one as well to show that both
    // kinds are cleared.
    ASSERT_GE(c->store().AddOverlayObject(LTypeLine, 0, 0, 0), 0);
    // Off the default, so the 10000 read further down shows that the view was reset too.
    c->put_Zoom(777);
    c->KvrTerm();
    EXPECT_EQ(c->KvrGetLayDatCnt("road", 1), 0);
    EXPECT_TRUE(c->KvrInit());
    EXPECT_EQ(c->store().FindLayer("road"), -1);
    EXPECT_EQ(c->store().groupCount(), 0);
    EXPECT_EQ(c->store().overlayCount(), 0);
    EXPECT_EQ(c->get_Zoom(), 10000);

    // VNRInit takes a code that means nothing.
    Variant r;
    // Even a string is accepted as the argument: the call succeeds, returns true and leaves the
    // default zoom.
    ASSERT_EQ(call(c.get(), 29, {Variant("not a number")}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(true));
    EXPECT_EQ(c->get_Zoom(), 10000);
}

TEST(ControlLifecycle, BuffersAppearWithTheFirstPaint) {
    auto c = makeControl();
    // Without buffers there is nothing to draw on, and the answer is 0 both before and after
    // KvrInit.
    EXPECT_EQ(c->get_GetDC(), 0);
    c->KvrInit();
    EXPECT_EQ(c->get_GetDC(), 0);
    // KvrMakeLayer needs the buffers, whereas KvrAddLayer, used in other tests here, works
    // straight after KvrInit.
    EXPECT_FALSE(c->KvrMakeLayer("a", LTypePoint));  // before the first paint
    c->paintOffscreen();
    EXPECT_EQ(c->backBufferState(), 2);
    EXPECT_EQ(c->bufferDcState(), 0);
    EXPECT_GE(c->layerBuffer().width(), 200);
    const std::int32_t dc = c->get_GetDC();
    ASSERT_NE(dc, 0);
    QPainter* p = com::painterFromHandle(dc);
    ASSERT_NE(p, nullptr);
    // The handle leads to a painter on the layer buffer, so a caller who draws with it draws into
    // that buffer and not on the window.
    EXPECT_EQ(p->device(), &c->layerBuffer());
    EXPECT_TRUE(c->KvrMakeLayer("a", LTypePoint));

    // A shown control paints itself, through Refresh as well.
    auto shown = makeControl();
    shown->show();
    // The window system decides when a window is exposed, so events are processed for up to 100
    // rounds until it is.
    for (int i = 0; i < 100 && !(shown->windowHandle() && shown->windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    shown->KvrInit();
    // On an exposed window KvrInit brings about the first paint itself; a control that is not
    // shown stays at 0.
    EXPECT_EQ(shown->backBufferState(), 2);
    EXPECT_TRUE(shown->KvrMakeLayer("b", LTypeLine));

    // The buffers grow with the window.
    c->resize(c->layerBuffer().width() + 50, 100);
    // The new width was taken from the buffer and not from the window. The buffer may be wider
    // than the window, and a smaller step might not have forced it to grow.
    c->KvrReDraw();
    EXPECT_GE(c->layerBuffer().width(), c->width());
    EXPECT_EQ(c->backBufferState(), 2);
}

TEST(ControlProperties, PutsAndReadsByDispatchId) {
    auto c = makeControl();
    c->KvrInit();
    c->setModifiedFlag(false);
    // 12 of the 24: the rest are plain stores covered by the lifecycle test.
    EXPECT_EQ(put(c.get(), 22, Variant(true)), com::S_OK);
    EXPECT_EQ(get(c.get(), 23), Variant(true));  // StrVisible is DigStrVisible
    EXPECT_EQ(c->store().digStrVisible, 1);
    EXPECT_EQ(put(c.get(), 23, Variant(false)), com::S_OK);
    EXPECT_EQ(get(c.get(), 22), Variant(false));
    EXPECT_EQ(put(c.get(), 20, Variant(std::int32_t{5})), com::S_OK);  // any true value
    EXPECT_EQ(get(c.get(), 20), Variant(true));
    // The 5 is reduced to 1 and not stored as it came.
    EXPECT_EQ(c->store().orgStrVisible, 1);
    EXPECT_TRUE(c->modified());

    c->setModifiedFlag(false);
    // This put and the next report success but change nothing, so both 9s read back as 0.
    EXPECT_EQ(put(c.get(), 11, Variant(std::int32_t{9})), com::S_OK);
    EXPECT_EQ(put(c.get(), 12, Variant(std::int32_t{9})), com::S_OK);
    EXPECT_EQ(get(c.get(), 11), Variant(std::int32_t{0}));
    EXPECT_EQ(get(c.get(), 12), Variant(std::int32_t{0}));
    EXPECT_FALSE(c->modified());  // MemHandle and MemCnt do not even mark

    // Here the put is refused with an error, unlike the two above, which are ignored in silence.
    EXPECT_EQ(put(c.get(), 13, Variant(std::int32_t{1})), com::CTL_E_SETNOTSUPPORTED);
    // The -2 comes back as it was: this property holds a 16-bit number and is not reduced to true
    // or false.
    EXPECT_EQ(put(c.get(), 10, Variant(std::int16_t{-2})), com::S_OK);
    EXPECT_EQ(get(c.get(), 10), Variant(std::int16_t{-2}));
    EXPECT_EQ(put(c.get(), 14, Variant(std::int32_t{0xFF00})), com::S_OK);
    EXPECT_EQ(c->store().activeColor, 0xFF00u);
    // 40000 is above the 16-bit limit of 32767, and the put returns an error instead of storing a
    // cut-off value.
    EXPECT_EQ(put(c.get(), 3, Variant(std::int32_t{40000})), com::DISP_E_OVERFLOW);  // RunMode is 16-bit
}

TEST(ControlProperties, OnlyZoomPersists) {
    auto c = makeControl();
    c->KvrInit();
    c->put_Zoom(25000);
    c->put_ActiveColor(0xFF);
    c->put_AreaLeft(3);
    CKelvra4Ctrl::PropExchange saved;
    // The exchange object collects the values here; below it is switched to loading and hands them
    // to another control.
    c->DoPropExchange(saved);
    EXPECT_EQ(saved.values.count("Zoom"), 1u);
    EXPECT_EQ(saved.values.size(), 2u);  // the version and Zoom

    auto d = makeControl();
    saved.loading = true;
    // This control has not run KvrInit, so what the exchange does not carry keeps the value it was
    // constructed with. The AreaLeft of 3 was not saved and does not arrive.
    d->DoPropExchange(saved);
    EXPECT_EQ(d->get_Zoom(), 25000);
    EXPECT_EQ(d->get_AreaLeft(), -10000.0);  // defaults: constructed values
    // Loading from an exchange without a Zoom sets the default, so the 25000 loaded before does
    // not stay.
    CKelvra4Ctrl::PropExchange none{true, {}};
    d->DoPropExchange(none);
    EXPECT_EQ(d->get_Zoom(), 10000);
}

TEST(ControlEvents, ZoomPutRaisesOnZoomChangeInsideThePut) {
    auto c = makeControl();
    c->KvrInit();
    std::vector<std::int32_t> zoomSeen;
    // The callback reads the zoom while the event is being delivered, that is, before the put
    // returns.
    EventLog log(static_cast<com::IDispatch*>(c.get()), [&] { zoomSeen.push_back(c->get_Zoom()); });
    struct Case {
        std::int32_t put, expected;
    };
    // Zoom is held between 1 and 50,000,000, and the event carries the limited value. 1234 comes
    // twice because a put raises the event even when the value stays the same.
    for (Case k : {Case{0, 1}, Case{-5, 1}, Case{60000000, 50000000}, Case{1234, 1234}, Case{1234, 1234}}) {
        log.events.clear();
        zoomSeen.clear();
        ASSERT_EQ(put(c.get(), 8, Variant(k.put)), com::S_OK);
        ASSERT_EQ(log.events.size(), 1u) << k.put;
        EXPECT_EQ(log.events[0].id, DISPID_OnZoomChange);
        EXPECT_EQ(log.events[0].args[0], Variant(k.expected));
        EXPECT_EQ(zoomSeen, std::vector<std::int32_t>{k.expected});  // already in force
        EXPECT_EQ(get(c.get(), 8), Variant(k.expected));
    }

    com::ComPtr<com::IConnectionPoint> point;
    ASSERT_EQ(static_cast<com::IConnectionPointContainer*>(c.get())->FindConnectionPoint(DIID__DKelvra4Events,
                                                                                        point.put()),
              com::S_OK);
    // The connection point turns event ids into names, for the control's own events as well as for
    // the standard mouse event.
    EXPECT_EQ(point->GetEventName(DISPID_OnEditorStart), "OnEditorStart");
    EXPECT_EQ(point->GetEventName(DISPID_MOUSEMOVE), "MouseMove");
    EXPECT_EQ(point->GetEventName(DISPID_OnDataCmd), "OnDataCmd");
}

TEST(ControlView, ZoomKeepsTheCentreAndNeverDividesByZero) {
    auto c = makeControl(200, 100);
    c->KvrInit();
    // At the default zoom of 10000 one pixel is 10 units. Pixel (100, 50) is the middle of the 200
    // x 100 window and so must show the point jumped to.
    c->KvrMapJumpToXY(5000, -3000);
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosX(100), 5000.0);
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosY(50), -3000.0);
    // The view shrinks from 2000 to 200 units in width, so its left edge has to move from 4000 to
    // 4900 for the centre to stay at 5000.
    c->put_Zoom(1000);
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosX(100), 5000.0);
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosY(50), -3000.0);
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosX(101) - c->KvrGetScreenPosX(100), 1.0);  // 1 unit a pixel

    // A control that never painted still has a metric from its screen.
    auto fresh = com::makeObject<CKelvra4Ctrl>();
    // No metric is set and nothing is painted here. Computing the origin with a metric of 0 would
    // not give a finite number.
    fresh->resize(100, 100);
    fresh->put_Zoom(500);
    EXPECT_TRUE(std::isfinite(fresh->view().viewOriginX));
    EXPECT_GT(fresh->view().pixelMetric, 0);
}

TEST(ControlView, JumpCentresInsideTheAreaAndClamps) {
    auto c = makeControl(200, 100);
    c->KvrInit();
    c->put_Zoom(1000);
    c->KvrMapJumpToXY(1000, -2000);
    // At 1 unit a pixel half the window is 100 x 50 units, so x is 1000 - 100 = 900. The internal
    // y has the opposite sign: -2000 becomes 2000, and 2000 - 50 = 1950.
    EXPECT_DOUBLE_EQ(c->view().viewOriginX, 900.0);
    EXPECT_DOUBLE_EQ(c->view().viewOriginY, 1950.0);
    // Outside the area: the origin stays, then is only clamped.
    c->KvrMapJumpToXY(30000, 0);
    // 30000 is beyond the default right edge of 20000, and the view from 900 to 1100 lies within
    // the area, so the clamp has nothing to do.
    EXPECT_DOUBLE_EQ(c->view().viewOriginX, 900.0);
    EXPECT_DOUBLE_EQ(c->view().viewOriginY, 1950.0);
    c->put_AreaRight(1000);  // view now reaches past the right edge
    c->KvrMapJumpToXY(30000, 0);
    // The view may not reach past 1000, so with its width of 200 units it starts at 800.
    EXPECT_DOUBLE_EQ(c->view().viewOriginX, 800.0);
    // A view wider than the area lies on its left edge.
    c->put_AreaLeft(900);
    // The area is now 100 units wide and the view 200. Centring on 950 would start the view at
    // 850, and the clamp moves it to 900.
    c->KvrMapJumpToXY(950, -2000);
    EXPECT_DOUBLE_EQ(c->view().viewOriginX, 900.0);

    // With a rotation the point is turned into the internal frame first.
    auto r = makeControl(200, 100);
    r->KvrInit();
    r->put_Zoom(1000);
    r->put_Rotate(90);
    double x = 1000, y = 2000;
    // The y already has its sign changed here: the rotation is applied to internal coordinates,
    // and half the window is taken off afterwards.
    CMapDataStore::RotateByDegrees(&x, &y, 90);
    r->KvrMapJumpToXY(1000, -2000);
    EXPECT_DOUBLE_EQ(r->view().viewOriginX, x - 100);
    EXPECT_DOUBLE_EQ(r->view().viewOriginY, y - 50);
}

TEST(ControlView, ScreenConversions) {
    auto c = makeControl(200, 100);
    c->KvrInit();
    c->put_Zoom(2000);  // 2 units a pixel
    c->KvrMapJumpToXY(1000, -2000);
    // Pixel 0 lies on the origin itself, and the y is negated on its way out because map y runs
    // upward and the internal y downward.
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosY(0), -c->view().viewOriginY);
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosX(0), c->view().viewOriginX);
    // The Ex forms count from the coordinate given and not from the view: 100 + 10 pixels x 2
    // units = 120.
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosXEx(10, 100.0), 120.0);
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosYEx(10, 100.0), 120.0);  // no change of sign
    Variant r;
    // Through Invoke the arguments stand in the same order as in a direct call, pixel first.
    ASSERT_EQ(call(c.get(), 108, {Variant(std::int32_t{10}), Variant(100.0)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(120.0));
}

TEST(ControlView, FitShowsAllDataAndRaisesTheZoom) {
    auto c = makeControl(200, 100);
    c->KvrInit();
    EventLog log(static_cast<com::IDispatch*>(c.get()));
    c->KvrDspFit();  // no data: nothing changes
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(c->get_Zoom(), 10000);

    ASSERT_TRUE(c->KvrAddLayer("a", 1, LTypeLine, 0));
    // x runs from 0 to 400 and y from -100 to 100, so the centre to expect is (200, 0).
    const double xs[] = {0, 400}, ys[] = {-100, 100}, zs[] = {0, 0};
    ASSERT_TRUE(c->KvrAddDatEx("a", 1, 1, 0, xs, ys, zs));
    c->KvrDspFit();
    double cx, cy;
    // The expected zoom is asked from the store, so the test checks that the control passes its
    // window size and applies the result, not the formula itself.
    const int expected = c->store().FitExtent(200, 100, 0, 0, cx, cy);
    EXPECT_EQ(c->get_Zoom(), expected);
    // The log was empty up to here, so the one event belongs to the fit.
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].args[0], Variant(std::int32_t(expected)));
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosX(100), 200.0);
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosY(50), 0.0);

    c->KvrDspFit2(0);
    EXPECT_EQ(c->get_Zoom(), expected);
    c->KvrDspFit2(80);  // margins are at most 50 percent
    // A margin of 80 has to give the same zoom as the limit of 50.
    EXPECT_EQ(c->get_Zoom(), c->store().FitExtent(200, 100, 1, 50, cx, cy));
    // A margin leaves fewer pixels for the data, so one pixel has to cover more units and the zoom
    // value rises.
    EXPECT_GT(c->get_Zoom(), expected);
}

// With the rulers on, the fit puts the data into the strip they leave free, centred there.
TEST(ControlView, FitKeepsTheDataOutOfTheRulers) {
    for (const bool rotated : {false, true}) {
        SCOPED_TRACE(rotated ? "rotated" : "upright");
        auto c = makeControl(220, 120);
        c->KvrInit();
        if (rotated) c->put_Rotate(30);
        ASSERT_TRUE(c->KvrAddLayer("a", 1, LTypeLine, 0));
        const double xs[] = {0, 400}, ys[] = {-100, 100}, zs[] = {0, 0};
        ASSERT_TRUE(c->KvrAddDatEx("a", 1, 1, 0, xs, ys, zs));
        c->put_ScaleBarMode(1);
        c->KvrDspFit();
        double cx, cy;
        // The rulers take 20 pixels from each side length of the 220 x 120 window, which leaves
        // 200 x 100 for the fit.
        EXPECT_EQ(c->get_Zoom(), c->store().FitExtent(200, 100, 0, 0, cx, cy));
        // With a rotation only the zoom is checked; the positions below are worked out for the
        // upright view.
        if (rotated) continue;
        // The data's centre at the centre of the 200 x 100 pixels left of and above the rulers.
        EXPECT_DOUBLE_EQ(c->KvrGetScreenPosX(100), 200.0);
        EXPECT_DOUBLE_EQ(c->KvrGetScreenPosY(50), 0.0);
        // Without the rulers, the whole client area.
        c->put_ScaleBarMode(0);
        c->KvrDspFit();
        EXPECT_EQ(c->get_Zoom(), c->store().FitExtent(220, 120, 0, 0, cx, cy));
        // The whole window counts again, so the data's centre belongs at its middle, pixel (110,
        // 60).
        EXPECT_DOUBLE_EQ(c->KvrGetScreenPosX(110), 200.0);
        EXPECT_DOUBLE_EQ(c->KvrGetScreenPosY(60), 0.0);
    }
}

TEST(ControlView, JumpToDataScrollAndWheelSettings) {
    auto c = makeControl(200, 100);
    c->KvrInit();
    c->put_Zoom(1000);
    ASSERT_TRUE(c->KvrAddLayer("a", 1, LTypePoint, 0));
    const double xs[] = {100, 300}, ys[] = {-100, -300}, zs[] = {0, 0};
    // Datum 7 spans x 100 to 300 and y -100 to -300, so a jump to it has to centre on (200, -200).
    ASSERT_TRUE(c->KvrAddDatEx("a", 1, 7, 0, xs, ys, zs));
    // Active data count where the last drawing pass saw them.
    c->KvrSetLayDspMode("a", true);
    c->KvrSetLayActMode("a", true);
    // No drawing pass has run in this test, so the mark it would leave is set by hand for the
    // count below.
    c->store().groupMutable(c->store().FindGroupSlot("a", 1)).inView = 1;
    const double ox = c->view().viewOriginX;
    Variant r;
    // Id 55 takes the datum number before the layer and its number, while id 184 below takes it
    // after them. An unknown datum gives 0 and no error.
    ASSERT_EQ(call(c.get(), 55, {Variant(std::int32_t{99}), Variant("a"), Variant(std::int32_t{1}), Variant(true)}, &r),
              com::S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{0}));
    EXPECT_EQ(c->view().viewOriginX, ox);  // no such datum
    ASSERT_EQ(call(c.get(), 184, {Variant("a"), Variant(std::int32_t{1}), Variant(std::int32_t{7}), Variant(true)}),
              com::S_OK);
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosX(100), 200.0);
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosY(50), -200.0);
    EXPECT_EQ(c->KvrGetActDatCnt(), 1);

    // Scrolling by a map offset: y upward.
    c->KvrScrl(10, 20);
    // The offset is added in map units: 200 + 10 = 210 for x and -200 + 20 = -180 for y.
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosX(100), 210.0);
    EXPECT_DOUBLE_EQ(c->KvrGetScreenPosY(50), -180.0);

    struct Wheel {
        std::int32_t mode;
        double rate;
        std::int32_t wantMode;
        double grow, shrink;
    };
    // One control serves for all cases, so the settings carry over. The last two cases end in mode
    // 0 and still show the 1.25 and 0.75 of the third; even a rate that is not a number leaves
    // them alone.
    auto w = makeControl();
    // Mode 3 is out of range and becomes 1, and -1 becomes 0. The rate 0.3 with mode 3 ends at 1.2
    // and 0.8, although mode 2 takes 0.3 in the lifecycle test; 0.6 with mode 2 ends at 1.2 and
    // 0.8 as well.
    for (Wheel k : {Wheel{3, 0.3, 1, 1.2, 0.8}, Wheel{2, 0.6, 2, 1.2, 0.8}, Wheel{1, 0.25, 1, 1.25, 0.75},
                    Wheel{0, std::nan(""), 0, 1.25, 0.75}, Wheel{-1, 0.1, 0, 1.25, 0.75}}) {
        ASSERT_EQ(call(w.get(), 205, {Variant(k.mode), Variant(k.rate)}), com::S_OK);
        EXPECT_EQ(w->wheelZoomMode(), k.wantMode) << k.mode;
        EXPECT_DOUBLE_EQ(w->wheelGrowFactor(), k.grow) << k.mode;
        EXPECT_DOUBLE_EQ(w->wheelShrinkFactor(), k.shrink) << k.mode;
    }
}

}  // namespace
}  // namespace dorn::mapcontrol
