// The navigator on the real map control: the overview it draws, the frame of the main view,
// jumps from the picture and from typed coordinates.

#include <gtest/gtest.h>

#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "app/mainwindow/measures/frmNavi.h"
#include "app/mainwindow/measures/modMeasure.h"
#include "app/mainwindow/measures/modNavi.h"
#include "common/ui/messagebox.h"
#include "tests/app/measures/host_fixture.h"

namespace dorn {
namespace {

using modNavi::Mapping;
using modNavi::ViewGeometry;
using testing::ProjectState;
using testing::TestHost;

// Tests the navigator from its arithmetic up to its window. Mapping converts between overview
// picture and map and is checked alone first; the NaviScene tests then draw a known scene on a
// real map control, let the navigator make its overview, and compare pixels, frame and main view
// with what the mapping predicts. Drawing the overview takes the main view away for a moment, so
// several tests compare its centre and zoom before and after. The navigator is reached through
// modNavi and is unloaded before the host it works on goes away.
TEST(NaviMapping, CentresAndCutEdges) {
    // An overview of 2000 x 1000 in a square picture of 200 pixels.
    Mapping wide{0, 0, 2000, 1000, 200, 200, Mapping::fillScale(2000, 1000, 200, 200)};
    ViewGeometry v;
    v.x0 = 900, v.x1 = 1100, v.y0 = 550, v.y1 = 450, v.cx = 1000, v.cy = 500;
    QRectF f = wide.frame(v);
    EXPECT_DOUBLE_EQ(f.center().x(), 100);
    EXPECT_DOUBLE_EQ(f.center().y(), 100);
    // The view is 200 units wide in an overview of 2000, so it takes a tenth of the 200 pixels.
    EXPECT_DOUBLE_EQ(f.width(), 20);
    EXPECT_DOUBLE_EQ(f.height(), 10);  // the overview's ratio

    // This overview does not start at 0: its middle is 100 + 1000 / 2 = 600 and 200 + 2000 / 2 =
    // 1200. A view centred there must land in the middle of the 150 x 200 picture, which fails if
    // the origin is left out.
    Mapping tall{100, 200, 1000, 2000, 150, 200, Mapping::fillScale(1000, 2000, 150, 200)};
    v.cx = 600, v.cy = 1200, v.x0 = 550, v.x1 = 650, v.y0 = 1300, v.y1 = 1100;
    f = tall.frame(v);
    EXPECT_DOUBLE_EQ(f.center().x(), 75);
    EXPECT_DOUBLE_EQ(f.center().y(), 100);

    // A view larger than the picture is cut to it.
    v.x0 = -5000, v.x1 = 5000, v.y0 = 5000, v.y1 = -5000, v.cx = 0, v.cy = 0;
    f = wide.frame(v);
    // The cut leaves one pixel free on each side, so a 200 pixel picture gives edges at 1 and 199.
    EXPECT_DOUBLE_EQ(f.left(), 1);
    EXPECT_DOUBLE_EQ(f.top(), 1);
    EXPECT_DOUBLE_EQ(f.right(), 199);
    EXPECT_DOUBLE_EQ(f.bottom(), 199);

    // Picture and map are one mapping both ways, for any picture shape.
    for (const Mapping& m : {wide, tall, Mapping{-50, 10, 800, 300, 300, 120, 0.3}}) {
        // Tries the picture's origin, a point inside and the far corner. The third mapping takes a
        // scale given by hand, so the way back must hold for scales other than those from
        // fillScale.
        for (auto [x, y] : {std::pair{0.0, 0.0}, {17.5, 99.0}, {m.Sw, m.Sh}}) {
            double X = 0, Y = 0, px = 0, py = 0;
            m.toMap(x, y, X, Y);
            m.toPicture(X, Y, px, py);
            EXPECT_NEAR(px, x, 1e-9);
            EXPECT_NEAR(py, y, 1e-9);
        }
    }
}

// The latitude text comes first in the call but fills Y, and the longitude fills X. "354530.1234"
// reads as 35° 45' 30.1234".
TEST(NaviMapping, PackedDmsTexts) {
    double X = 0, Y = 0;
    ASSERT_TRUE(modNavi::PackedDmsToStored("354530.1234", "1394530.1234", X, Y));
    EXPECT_NEAR(Y / 120000, 35 + 45 / 60.0 + 30.1234 / 3600, 1e-12);
    EXPECT_NEAR(X / 80000 + 100, 139 + 45 / 60.0 + 30.1234 / 3600, 1e-12);
    // What the fields show comes back to the same point within the rounding of the seconds.
    const double lat = 35.123456789, lon = 139.987654321;
    ASSERT_TRUE(modNavi::PackedDmsToStored(modMeasure::FormatDms(lat), modMeasure::FormatDms(lon), X, Y));
    EXPECT_NEAR(Y / 120000, lat, 0.00005 / 3600);
    EXPECT_NEAR(X / 80000 + 100, lon, 0.00005 / 3600);
    // The refused texts are a latitude without seconds, a longitude with too few digits and a
    // latitude with a letter in it.
    for (auto [la, lo] : {std::pair{"3545", "1394530"}, {"354530", "13945"}, {"35x530", "1394530"}})
        EXPECT_FALSE(modNavi::PackedDmsToStored(la, lo, X, Y)) << la << " " << lo;
}

// Map data of w x h units: a green outline of the whole and blue crosses at known points.
struct NaviScene : ProjectState {
    // Held by pointer so that a test can build several scenes in a row, each with a new host and
    // counters that start afresh.
    std::unique_ptr<TestHost> host;
    std::vector<std::pair<double, double>> markers;

    // Makes a new host of the given view size, draws the scene and leaves the main view at a known
    // place. The ASSERTs inside end only this function, not the test that called it.
    void build(int viewW, int viewH, double w, double h) {
        host.reset();  // the stand-in before goes first: services nest
        host = std::make_unique<TestHost>(viewW, viewH);
        mapcontrol::CKelvra4Ctrl& c = *host->ctrl;
        ASSERT_TRUE(c.KvrAddLayer("frame", 1, mapcontrol::LTypeLine, 0));
        c.KvrSetLayColor("frame", 0x00FF00);
        ASSERT_TRUE(c.KvrAddLayer("mark", 1, mapcontrol::LTypeLine, 0));
        // The colour has blue in its high byte: 0xFF0000 is drawn as the qRgb(0, 0, 255) that
        // blueNear looks for.
        c.KvrSetLayColor("mark", 0xFF0000);
        const std::vector<double> fx = {0, w, w, 0, 0}, fy = {0, 0, h, h, 0}, fz(5, 0.0);
        ASSERT_TRUE(c.KvrAddDatEx("frame", 1, 1, 0, fx, fy, fz));
        markers = {{w * 0.2, h * 0.3}, {w * 0.8, h * 0.3}, {w * 0.5, h * 0.5}, {w * 0.3, h * 0.7}, {w * 0.75, h * 0.65}};
        // An arm is a fiftieth of the longer side, 40 units in a scene of 2000, so crosses keep
        // their proportion to the scene.
        const double arm = std::max(w, h) / 50;
        std::int32_t id = 1;
        for (auto [mx, my] : markers) {
            const std::vector<double> hx = {mx - arm, mx + arm}, hy = {my, my}, vx = {mx, mx},
                                      vy = {my - arm, my + arm}, z = {0, 0};
            // A cross is two lines, each with its own id, so the five markers use ids 1 to 10.
            ASSERT_TRUE(c.KvrAddDatEx("mark", 1, id++, 0, hx, hy, z));
            ASSERT_TRUE(c.KvrAddDatEx("mark", 1, id++, 0, vx, vy, z));
        }
        // The view is put off the middle on purpose, at 800 of 2000 for example. A navigator that
        // came back from the overview to the centre of the map would be noticed.
        c.KvrMapJumpToXY(w * 0.4, h * 0.6);
        c.put_Zoom(700);
        c.KvrReDraw();
    }
    // The navigator goes first because it works on the host, and the host goes before the base
    // fixture is taken down.
    void TearDown() override {
        modNavi::UnloadNavigator();
        host.reset();
        ProjectState::TearDown();
    }
};

// The mean position of the blue pixels around a point of the picture.
bool blueNear(const QImage& img, double px, double py, double& mx, double& my) {
    // Averages the pure blue pixels in a square reaching 12 pixels each way. The arms of a cross
    // are equally long, so the mean falls on its centre.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = static_cast<int>(py) - 12; y <= static_cast<int>(py) + 12; ++y)
        for (int x = static_cast<int>(px) - 12; x <= static_cast<int>(px) + 12; ++x)
            if (img.rect().contains(x, y) && img.pixel(x, y) == qRgb(0, 0, 255)) {
                sx += x;
                sy += y;
                ++n;
            }
    // Fewer than four pixels count as no marker, and mx and my are then left as they were.
    if (n < 4) return false;
    mx = sx / n;
    my = sy / n;
    return true;
}

// Uses wide and tall views with pictures of other shapes, because a mix-up of width and height or
// of the two scales would not show in a matching shape.
TEST_F(NaviScene, OverviewPointsLieWhereTheMappingPutsThem) {
    struct Case {
        int viewW, viewH;
        double w, h;
        int picW, picH;  // 0: the navigator's own picture
    } cases[] = {
        {400, 200, 2000, 1000, 0, 0},   {200, 400, 1000, 2000, 0, 0},   {400, 200, 2000, 1000, 300, 120},
        {400, 200, 2000, 1000, 120, 300}, {200, 400, 1000, 2000, 300, 120}, {200, 400, 1000, 2000, 120, 300},
        {300, 280, 1500, 1400, 260, 90},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "view " << k.viewW << "x" << k.viewH << " picture " << k.picW << "x"
                                          << k.picH);
        build(k.viewW, k.viewH, k.w, k.h);
        mapcontrol::CKelvra4Ctrl& c = *host->ctrl;
        // Taken before the navigator exists, as making the overview moves the main view.
        const ViewGeometry before = modNavi::MainViewGeometry(c, k.viewW, k.viewH);
        frmNavi& navi = modNavi::Navigator(*host);
        // Resized before the update, so that the overview is drawn for this picture size.
        if (k.picW) navi.Pic_Navi->resize(k.picW, k.picH);
        modNavi::UpdateNavigatorFrame(*host);

        // The main view is back where it was.
        EXPECT_EQ(c.get_Zoom(), 700);
        const ViewGeometry after = modNavi::MainViewGeometry(c, k.viewW, k.viewH);
        EXPECT_NEAR(after.cx, before.cx, 1.0);
        EXPECT_NEAR(after.cy, before.cy, 1.0);
        EXPECT_TRUE(c.get_MapDraw());
        // The host is new for each case, so this shows that the overview was drawn once in all,
        // although the navigator was both created and updated.
        EXPECT_EQ(host->fullViews, 1);
        EXPECT_EQ(host->setMaps, 2);
        EXPECT_TRUE(navi.isVisible());

        const Mapping m = navi.mapping();
        ASSERT_TRUE(m.valid());
        int seen = 0;
        for (auto [mx, my] : markers) {
            double px = 0, py = 0, bx = 0, by = 0;
            m.toPicture(mx, my, px, py);
            // A picture of another shape may cut markers off. Those within 3 pixels of the edge
            // are skipped too, since part of the cross could be missing and shift the mean.
            if (px < 3 || py < 3 || px > m.Sw - 3 || py > m.Sh - 3) continue;  // cut off by the picture
            ++seen;
            ASSERT_TRUE(blueNear(navi.Pic_Canvas, px, py, bx, by)) << mx << "," << my << " at " << px << "," << py;
            EXPECT_NEAR(bx, px, 1.0) << mx << "," << my;
            EXPECT_NEAR(by, py, 1.0) << mx << "," << my;
        }
        // Guards against a case that passes because nearly every marker was skipped.
        EXPECT_GE(seen, 2);
        // The red frame sits on the main view's centre.
        double pcx = 0, pcy = 0;
        m.toPicture(after.cx, after.cy, pcx, pcy);
        EXPECT_NEAR(navi.lastFrame().center().x(), pcx, 0.5);
        EXPECT_NEAR(navi.lastFrame().center().y(), pcy, 0.5);
        // Looks at the drawn picture itself, on the left edge of the frame at the height of its
        // centre, and not only at the rectangle the navigator reports.
        EXPECT_EQ(navi.Pic_Navi->image.pixel(static_cast<int>(navi.lastFrame().left()), static_cast<int>(pcy)),
                  qRgb(255, 0, 0));
        // Must come before the next build(), which drops the host this navigator uses.
        modNavi::UnloadNavigator();
    }
}

// The third argument of JumpToOverviewPoint tells a release (true) from a drag in progress
// (false). Both move the view to the point the mapping gives, and the count of setMaps tells them
// apart.
TEST_F(NaviScene, ClicksAndDragsMoveTheMainView) {
    build(400, 200, 2000, 1000);
    mapcontrol::CKelvra4Ctrl& c = *host->ctrl;
    modNavi::UpdateNavigatorFrame(*host);
    frmNavi& navi = modNavi::Navigator(*host);
    const Mapping m = navi.mapping();
    // The overview has already raised the count, so the checks below compare with this value.
    const int maps = host->setMaps;

    // A drag moves the view; rasters are reloaded only on release.
    double X = 0, Y = 0;
    navi.JumpToOverviewPoint(60, 80, false);
    m.toMap(60, 80, X, Y);
    ViewGeometry v = modNavi::MainViewGeometry(c, 400, 200);
    EXPECT_NEAR(v.cx, X, 1.0);
    EXPECT_NEAR(v.cy, Y, 1.0);
    EXPECT_EQ(host->setMaps, maps);
    navi.JumpToOverviewPoint(130, 110, true);
    m.toMap(130, 110, X, Y);
    v = modNavi::MainViewGeometry(c, 400, 200);
    EXPECT_NEAR(v.cx, X, 1.0);
    EXPECT_NEAR(v.cy, Y, 1.0);
    EXPECT_EQ(host->setMaps, maps + 1);
    // The boxes show four decimals.
    EXPECT_NEAR(navi.imX->text().toDouble(), v.cx, 5e-5);
    EXPECT_NEAR(navi.imY->text().toDouble(), v.cy, 5e-5);
}

// The timer is queued first and fires inside the jump to (40, 40), so the jump to (150, 120) runs
// nested in it. When the outer call goes on, it must not put its older position back.
TEST_F(NaviScene, OnlyTheLatestPositionMovesTheView) {
    build(400, 200, 2000, 1000);
    mapcontrol::CKelvra4Ctrl& c = *host->ctrl;
    modNavi::UpdateNavigatorFrame(*host);
    frmNavi& navi = modNavi::Navigator(*host);
    // A newer position arrives while the first jump lets events through.
    QTimer::singleShot(0, &navi, [&navi] { navi.JumpToOverviewPoint(150, 120, false); });
    navi.JumpToOverviewPoint(40, 40, false);
    double X = 0, Y = 0;
    navi.mapping().toMap(150, 120, X, Y);
    const ViewGeometry v = modNavi::MainViewGeometry(c, 400, 200);
    EXPECT_NEAR(v.cx, X, 1.0);
    EXPECT_NEAR(v.cy, Y, 1.0);
}

// The view is moved between the first overview and the refresh. The refresh must then return to
// the moved position, not to the one remembered from the first drawing.
TEST_F(NaviScene, RefreshRestoresTheViewWhateverTheRasterMode) {
    for (bool rasterMode : {false, true}) {
        SCOPED_TRACE(rasterMode);
        build(400, 200, 2000, 1000);
        host->rasterDrawMode = rasterMode;
        mapcontrol::CKelvra4Ctrl& c = *host->ctrl;
        const ViewGeometry before = modNavi::MainViewGeometry(c, 400, 200);
        modNavi::UpdateNavigatorFrame(*host);
        frmNavi& navi = modNavi::Navigator(*host);
        c.KvrMapJumpToXY(1700, 800);
        const ViewGeometry moved = modNavi::MainViewGeometry(c, 400, 200);
        navi.cmdRefl->click();
        // One full view for the first overview and one for the refresh.
        EXPECT_EQ(host->fullViews, 2);
        EXPECT_EQ(c.get_Zoom(), 700);
        const ViewGeometry after = modNavi::MainViewGeometry(c, 400, 200);
        EXPECT_NEAR(after.cx, moved.cx, 1.0);
        EXPECT_NEAR(after.cy, moved.cy, 1.0);
        // Makes sure the jump really moved the view; without it the checks above could pass on a
        // view that never left its place.
        EXPECT_GT(std::abs(after.cx - before.cx), 100);
        // The whole map is in the overview: the green outline's corners are inside it.
        const Mapping m = navi.mapping();
        // Two opposite corners are enough to show that the whole outline fits. One pixel of slack
        // is allowed for rounding.
        for (auto [X, Y] : {std::pair{0.0, 0.0}, {2000.0, 1000.0}}) {
            double px = 0, py = 0;
            m.toPicture(X, Y, px, py);
            EXPECT_GE(px, -1);
            EXPECT_LE(px, m.Sw + 1);
            EXPECT_GE(py, -1);
            EXPECT_LE(py, m.Sh + 1);
        }
        modNavi::UnloadNavigator();
    }
}

// Goes through the panel in the order a user would: open it, jump to typed coordinates, type
// something that is no number, close the window.
TEST_F(NaviScene, PanelAndTypedCoordinates) {
    build(400, 200, 2000, 1000);
    mapcontrol::CKelvra4Ctrl& c = *host->ctrl;
    modNavi::UpdateNavigatorFrame(*host);
    frmNavi& navi = modNavi::Navigator(*host);
    // Opens closed to the picture and the two buttons.
    EXPECT_FALSE(navi.panelOpen());
    EXPECT_EQ(host->pictures, std::vector<QString>{"On"});
    // Closed means that the window is too short to reach the bottom of Frame1; opening it makes
    // the window taller.
    EXPECT_LT(navi.height(), navi.Frame1->geometry().bottom());
    navi.cmdHide->click();
    EXPECT_TRUE(navi.panelOpen());
    EXPECT_EQ(host->pictures.back(), "Off");
    EXPECT_GT(navi.height(), navi.Frame1->geometry().bottom());

    // The base for both jumps: the good one must add exactly one map set and the refused one none.
    const int maps = host->setMaps;
    navi.imX->setText("1500");
    navi.imY->setText("300.5");
    navi.cmdJump->click();
    ViewGeometry v = modNavi::MainViewGeometry(c, 400, 200);
    EXPECT_NEAR(v.cx, 1500, 1.0);
    EXPECT_NEAR(v.cy, 300.5, 1.0);
    EXPECT_EQ(host->setMaps, maps + 1);

    // Created only now, so it holds nothing but the box raised by the text that is no number.
    ui::MessageBoxRecorder boxes;
    navi.imX->setText("abc");
    navi.cmdJump->click();
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(host->setMaps, maps + 1);

    // Closing releases the toolbar button and the menu check.
    navi.close();
    EXPECT_EQ(host->naviClosed, 1);
    // The closed navigator is deleted through a posted event. No event loop runs here to deliver
    // it, so it is sent by hand before asking whether the navigator is still loaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(modNavi::NavigatorLoaded());
}

TEST_F(NaviScene, LatLonFieldsHoldPackedTexts) {
    modGlobal::ProjCoordType = 0;
    build(400, 200, 2000, 1000);
    mapcontrol::CKelvra4Ctrl& c = *host->ctrl;
    // Stored 35.5 N, 139.75 E sits far outside the scene: move the area bounds out to it.
    const double X = 39.75 * 80000, Y = 35.5 * 120000;
    // The vertical bounds are in negated Y, so north is the smaller number: the top becomes
    // -4,260,000 - 10,000 = -4,270,000. Without the wider area the jump to the stored point would
    // fall outside the bounds.
    c.put_AreaLeft(-10000);
    c.put_AreaRight(X + 10000);
    c.put_AreaTop(-Y - 10000);
    c.put_AreaBottom(10000);
    frmNavi& navi = modNavi::Navigator(*host);
    EXPECT_EQ(navi.Label1_0->text(), "緯度");
    EXPECT_EQ(navi.Label1_1->text(), "経度");
    // In this mode imX takes the latitude and imY the longitude, as their labels say, although
    // latitude is the map's Y.
    navi.imX->setText("353000.0000");
    navi.imY->setText("1394500.0000");
    navi.cmdJump->click();
    const ViewGeometry v = modNavi::MainViewGeometry(c, 400, 200);
    EXPECT_NEAR(v.cx, X, 1.0);
    EXPECT_NEAR(v.cy, Y, 1.0);
    // Writes the fields again from the current view. Only the part down to whole seconds is
    // compared, since the view's centre may be slightly off: one unit of Y is 3600 / 120000 = 0.03
    // seconds.
    navi.DrawRedLine();
    EXPECT_EQ(navi.imX->text().left(6), "353000");
    EXPECT_EQ(navi.imY->text().left(7), "1394500");
}

}  // namespace
}  // namespace dorn
