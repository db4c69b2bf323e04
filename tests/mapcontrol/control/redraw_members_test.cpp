// The control's window image through its own back buffers, and the members that draw into a
// caller's painter, switch the coordinate frame, read the older text files and buffer polygons.

#include <gtest/gtest.h>

#include <QPainter>

#include "common/com/handles.h"
#include "common/ui/messagebox.h"
#include "tests/mapcontrol/control/control_fixture.h"
#include "tests/support/test_paths.h"

namespace dorn::mapcontrol {
namespace {

using com::SafeArray;
using com::Variant;
using testing::call;
using testing::makeControl;

const QRgb kWhite = qRgb(255, 255, 255);

// 200 x 100 window, 1 pixel a map unit, the window's top-left corner at map (0, 0), one red
// horizontal line from (20, -50) to (180, -50) across the middle.
com::ComPtr<CKelvra4Ctrl> controlWithLine() {
    auto c = makeControl(200, 100);
    c->KvrInit();
    c->paintOffscreen();
    c->put_Zoom(1000);
    EXPECT_TRUE(c->KvrAddLayer("l", 1, LTypeLine, 0));
    c->KvrSetLayDspMode("l", true);
    c->KvrSetLayColor("l", 0x0000FF);
    const double xs[] = {20, 180}, ys[] = {-50, -50}, zs[] = {0, 0};
    EXPECT_TRUE(c->KvrAddDatEx("l", 1, 1, 0, xs, ys, zs));
    c->KvrMapJumpToXY(100, -50);
    return c;
}

int countColour(const QImage& img, QRgb colour, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += img.pixel(x, y) == colour;
    return n;
}

TEST(ControlRedraw, TheWindowShowsTheLayersDrawnIntoItsBuffers) {
    auto c = controlWithLine();
    const QImage& w = c->windowPicture();
    ASSERT_GE(w.width(), 200);
    EXPECT_EQ(c->backBufferState(), 2);
    EXPECT_EQ(w.pixel(100, 50), qRgb(255, 0, 0));
    EXPECT_EQ(w.pixel(100, 20), kWhite);
    EXPECT_EQ(w.pixel(0, 50), qRgb(0, 0, 0));  // the frame
    EXPECT_EQ(c->layerBuffer().pixel(100, 50), qRgb(255, 0, 0));
    EXPECT_GE(c->get_GetDC(), 1);
    EXPECT_EQ(com::painterFromHandle(c->get_GetDC())->device(), &c->layerBuffer());

    // MapDraw 0 leaves the window as it is, whatever changes.
    const QImage before = w.copy(0, 0, 200, 100);
    c->put_MapDraw(false);
    c->KvrSetLayDspMode("l", false);
    c->KvrReDraw();
    c->paintOffscreen();
    EXPECT_EQ(c->windowPicture().copy(0, 0, 200, 100), before);
    c->put_MapDraw(true);
    c->KvrReDraw();
    EXPECT_EQ(countColour(c->windowPicture(), qRgb(255, 0, 0), QRect(0, 0, 200, 100)), 0);
}

TEST(ControlRedraw, AScrollRepaintShowsWhatAFullRedrawShows) {
    auto c = controlWithLine();
    for (const auto& [dx, dy] : std::vector<std::pair<double, double>>{{30, 0}, {0, -12}, {-17.5, 9.25}}) {
        SCOPED_TRACE(dx);
        c->KvrScrl(dx, dy);
        const QImage scrolled = c->windowPicture().copy(0, 0, 200, 100);
        c->KvrReDraw();
        EXPECT_EQ(scrolled, c->windowPicture().copy(0, 0, 200, 100));
    }
    // VNRScrl answers 1 even when the area refuses the scroll.
    c->put_AreaRight(10);
    c->put_AreaBottom(10);
    Variant r;
    ASSERT_EQ(call(c.get(), 28, {Variant(1.0), Variant(1.0)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{1}));
}

TEST(ControlUserDc, ArgumentOrderOfTheTwoMembers) {
    auto c = controlWithLine();
    struct Case {
        com::DISPID id;
        std::vector<Variant> tail;
        QSize whiteArea;
    };
    const std::vector<Case> cases = {
        // UserDcDraw takes (top, left, bottom, right) in their order as left, top, right, bottom.
        {66, {Variant(std::int32_t{0})}, QSize(110, 220)},
        {124, {Variant(std::int32_t{0})}, QSize(110, 220)},
        // UserDcDrawEx takes them as their names say.
        {67, {Variant(100.0), Variant(-50.0), Variant(std::int32_t{1000}), Variant(std::int32_t{0})}, QSize(220, 110)},
        {125, {Variant(100.0), Variant(-50.0), Variant(std::int32_t{1000}), Variant(std::int32_t{0})}, QSize(220, 110)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.id);
        QImage img(300, 300, QImage::Format_RGB32);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            com::PainterHandle h(&p);
            std::vector<Variant> args = {Variant(h.id()), Variant(std::int32_t{10}), Variant(std::int32_t{20}),
                                         Variant(std::int32_t{110}), Variant(std::int32_t{220})};
            args.insert(args.end(), k.tail.begin(), k.tail.end());
            ASSERT_EQ(call(c.get(), k.id, args), com::S_OK);
        }
        EXPECT_NE(img.pixel(k.whiteArea.width() - 1, k.whiteArea.height() - 1), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(k.whiteArea.width(), 0), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(0, k.whiteArea.height()), qRgb(0, 0, 0));
    }
    // An unknown handle draws nothing and fails nothing.
    ASSERT_EQ(call(c.get(), 124, {Variant(std::int32_t{987654}), Variant(std::int32_t{0}), Variant(std::int32_t{0}),
                                  Variant(std::int32_t{10}), Variant(std::int32_t{10}), Variant(std::int32_t{0})}),
              com::S_OK);
}

TEST(ControlUserDc, TheViewCentreAtTheViewZoomGivesTheWindowPicture) {
    auto c = controlWithLine();
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        // The injected metric is the window's; the painter's own device would tell its dpi's.
        const DeviceMetric m{1000, 96};
        c->drawToUserDC(p, IntRect{0, 0, 200, 100}, c->view().viewOriginX + 100, c->view().viewOriginY + 50, 1000,
                        0, &m);
    }
    const QRect inner(1, 1, 198, 98);
    EXPECT_EQ(img.copy(inner), c->windowPicture().copy(inner));
    EXPECT_EQ(c->get_Zoom(), 1000);
    EXPECT_EQ(c->view().pixelMetric, 1000);
}

TEST(ControlFrame, PlaneFrameAndBackRestoreTheDataAndKeepTheViewPlace) {
    auto c = makeControl(200, 100);
    c->KvrInit();
    c->paintOffscreen();
    ASSERT_TRUE(c->KvrAddLayer("p", 1, LTypePoint, 0));
    // Mesh frame: (longitude - 100) * 80000, latitude * 120000.
    const double xs[] = {39.7 * 80000}, ys[] = {35.6 * 120000}, zs[] = {5};
    ASSERT_TRUE(c->KvrAddDatEx("p", 1, 1, 0, xs, ys, zs));
    c->put_AreaLeft(-1e9);
    c->put_AreaTop(-1e9);
    c->put_AreaRight(1e9);
    c->put_AreaBottom(1e9);
    c->KvrMapJumpToXY(xs[0], ys[0]);
    ASSERT_EQ(call(c.get(), 198, {Variant(std::int32_t{1}), Variant(std::int32_t{9})}), com::S_OK);
    std::vector<double> px(1), py(1);
    ASSERT_TRUE(c->KvrGetDatPnt("p", 1, 1, px, py));
    EXPECT_NE(px[0], xs[0]);
    // The view centre follows the data into the plane frame.
    EXPECT_NEAR(c->KvrGetScreenPosX(100), px[0], 1.0);
    EXPECT_NEAR(c->KvrGetScreenPosY(50), py[0], 1.0);
    // A second switch to the plane frame, with another zone, is ignored.
    ASSERT_EQ(call(c.get(), 119, {Variant(std::int32_t{1}), Variant(std::int32_t{10})}), com::S_OK);
    std::vector<double> qx(1), qy(1);
    ASSERT_TRUE(c->KvrGetDatPnt("p", 1, 1, qx, qy));
    EXPECT_EQ(qx[0], px[0]);
    ASSERT_EQ(call(c.get(), 119, {Variant(std::int32_t{0}), Variant(std::int32_t{0})}), com::S_OK);
    ASSERT_TRUE(c->KvrGetDatPnt("p", 1, 1, qx, qy));
    EXPECT_EQ(qx[0], xs[0]);
    EXPECT_EQ(qy[0], ys[0]);
    // Back in the mesh frame the centre is taken from the converted origin, and a mesh unit is
    // not a metre: the view lands within its own half width (1,000 units here) of the point.
    EXPECT_NEAR(c->KvrGetScreenPosX(100), xs[0], 1000.0);
    EXPECT_NEAR(c->KvrGetScreenPosY(50), ys[0], 1000.0);
}

TEST(ControlFiles, OlderTextFilesByDispatchWithTheirFormatBox) {
    dorn::test::TempDir dir;
    const auto good = dir / "a.pnt";
    dorn::test::writeFile(good, "FH,533945,x,2,1,0,0,1.5,2.5,100.25,200.75\r\nP1,7,100.5,-20.25\r\n");
    const auto bad = dir / "b.arc";
    dorn::test::writeFile(bad, "FH,1,x,3,1,0,0,1.5,2.5,100.25,200.75\r\nL,0,1,1\r\n5\r\n");
    auto c = makeControl();
    c->KvrInit();
    ui::MessageBoxRecorder boxes;
    Variant r;
    ASSERT_EQ(call(c.get(), 63, {Variant(good.string())}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(true));
    EXPECT_GE(c->store().FindGroupSlot("P1", 533945), 0);
    ASSERT_EQ(call(c.get(), 97, {Variant(bad.string()), Variant("")}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(false));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "DATA FORMAT ERROR");
    ASSERT_EQ(call(c.get(), 51, {Variant((dir / "none").string()), Variant(std::int16_t{0})}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(false));
    ASSERT_EQ(call(c.get(), 63, {Variant(std::string(2100, 'a'))}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(false));
}

TEST(ControlBuffering, ResultIdsComeBackAsLongArraysAndNoResultKeepsTheCallersArrays) {
    auto c = makeControl();
    c->KvrInit();
    for (const char* code : {"A", "B", "C"}) ASSERT_TRUE(c->KvrAddLayer(code, 1, LTypePolygon, 0));
    auto square = [&](const char* code, int id, double x0, double y0) {
        const double xs[] = {x0, x0 + 10, x0 + 10, x0, x0}, ys[] = {y0, y0, y0 + 10, y0 + 10, y0}, zs[5] = {};
        ASSERT_TRUE(c->KvrAddDatEx(code, 1, id, 0, xs, ys, zs));
    };
    square("A", 1, 0, 0);
    square("B", 2, 5, 5);
    square("B", 3, 100, 100);

    const Variant kept(SafeArray::from(std::vector<std::int32_t>{42}));
    Variant a = kept, b = kept, cc = kept;
    Variant r;
    auto intersect = [&] {
        const Variant g(std::int32_t{1});
        return call(c.get(), 212,
                    {Variant(std::int32_t{0}), Variant("A"), g, Variant("B"), g, Variant("C"), g, Variant::ref(a),
                     Variant::ref(b), Variant::ref(cc)},
                    &r);
    };
    ASSERT_EQ(intersect(), com::S_OK);
    ASSERT_EQ(r, Variant(std::int32_t{1}));
    ASSERT_TRUE(a.isArray());
    EXPECT_EQ(a, Variant(SafeArray::from(std::vector<std::int32_t>{1})));
    EXPECT_EQ(b, Variant(SafeArray::from(std::vector<std::int32_t>{2})));
    ASSERT_EQ(cc.array().size(), 1u);
    std::vector<double> px(10), py(10);
    EXPECT_TRUE(c->KvrGetDatPnt("C", 1, cc.array()[0].i4(), px, py));

    // No overlap: 0, and the caller's arrays keep what they held.
    c->KvrDelDat("B", 1, 2);
    a = kept, b = kept, cc = kept;
    ASSERT_EQ(intersect(), com::S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{0}));
    EXPECT_EQ(a, kept);
    EXPECT_EQ(cc, kept);

    // The union of the selected polygons of shown, active layers the last drawing saw.
    square("A", 4, 5, 0);
    c->KvrSetLayDspMode("A", true);
    c->KvrSetLayActMode("A", true);
    c->paintOffscreen();
    c->KvrDspFit();
    ASSERT_TRUE(c->KvrSetActDat("A", 1, 1));
    ASSERT_TRUE(c->KvrSetActDat("A", 1, 4));
    Variant u = kept;
    ASSERT_EQ(call(c.get(), 213, {Variant(std::int32_t{1}), Variant("C"), Variant(std::int32_t{1}), Variant::ref(u)}, &r),
              com::S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{1}));
    ASSERT_TRUE(u.isArray());
    EXPECT_NE(u, kept);
}

}  // namespace
}  // namespace dorn::mapcontrol
