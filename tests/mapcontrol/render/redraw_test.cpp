// Redraw paths: full redraw, recompose, scroll repaint, margins, drawing into a caller's device.

#include "render_fixture.h"

#include "tests/support/test_paths.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <gtest/gtest.h>

namespace dorn::mapcontrol::test {
namespace {

// Polygons and lines spread over a larger area than the view, away from negative pixels.
void busyMap(Scene& s) {
    // Data y is negated because the view counts downwards: with the origin at (0, 0) and one unit
    // a pixel, a point stored at -y lands on row y.
    s.layer("PG", LTypePolygon, 2);
    s.L("PG").color = 0x40C040;
    s.L("PG").color2 = 0x000000;
    s.L("PG").outlineMode = 0;
    s.L("PG").fillMode = 0;
    s.L("PG").polygonType = 1;
    for (int i = 0; i < 12; ++i) {
        const double x = 5 + i * 33, y = 10 + (i % 4) * 50;
        // The first point is repeated to close the ring. The last polygon starts at x = 5 + 11 *
        // 33 = 368, so the shapes reach well past a 200-pixel client and a scroll has new ground
        // to paint.
        s.datum("PG", {{x, -y}, {x + 28, -y}, {x + 20, -(y + 40)}, {x, -y}});
    }
    s.layer("LN", LTypeLine, 1);
    s.L("LN").color = 0x0000C0;
    s.L("LN").lineSize = 2;
    for (int i = 0; i < 8; ++i) s.datum("LN", {{2, -(3.0 + i * 27)}, {390, -(20.0 + i * 31)}, {200, -(5.0 + i * 9)}});
    int o = s.store.AddOverlayObject(LTypePolygon, 0, 0xA000A0, 1);
    for (auto [x, y] : {std::pair{150.0, 60.0}, {260.0, 70.0}, {220.0, 160.0}, {150.0, 60.0}})
        s.store.AddOverlayPoint(o, x, -y);
}

TEST(ScrollRepaint, MatchesFullRedrawOfTheMovedView) {
    // Whole-pixel moves towards the map's top-left, along one axis and along both.
    struct Move { double dx, dy; };
    for (Move m : {Move{-37, 0}, Move{0, -21}, Move{-15, -40}, Move{24, 16}}) {
        Scene s;
        busyMap(s);
        s.frame.viewOriginX = 120;
        s.frame.viewOriginY = 90;
        const QSize client(200, 150);
        // The full draw must come first: it sorts the layers and fills the buffers at the old
        // origin, and ScrollRedraw builds on that picture.
        s.draw(client);
        QImage window(client, QImage::Format_RGB32);
        window.fill(Qt::white);
        QPainter p(&window);
        const auto r = s.frame.ScrollBy(m.dx, m.dy, client.width(), client.height(), s.store.view().Zoom);
        ASSERT_TRUE(r.moved);
        s.buffers.ScrollRedraw(p, client, r.oldX, r.oldY);
        p.end();
        // The reference is a second scene drawn in full at the final origin. That origin is read
        // after the scroll calls because they may snap it to a whole pixel.
        Scene f;
        busyMap(f);
        f.frame.viewOriginX = s.frame.viewOriginX;
        f.frame.viewOriginY = s.frame.viewOriginY;
        const QImage full = f.draw(client);
        int diff = 0;
        for (int y = 0; y < client.height(); ++y)
            for (int x = 0; x < client.width(); ++x) {
                diff += window.pixel(x, y) != full.pixel(x, y);
            }
        // Wide lines that the old edge cut are rasterised a little differently from whole
        // ones: a few of their edge pixels may differ, nothing else.
        EXPECT_LE(diff, 10) << m.dx << "," << m.dy;
    }
}

TEST(ScrollRepaint, CarriesTheSubPixelPartIntoTheOrigin) {
    Scene s;
    busyMap(s);
    s.frame.pixelMetric = 3779;
    s.store.view().Zoom = 7558;  // two map units a pixel
    s.frame.viewOriginX = 100;
    s.draw();
    QImage window(200, 150, QImage::Format_RGB32);
    QPainter p(&window);
    const auto r = s.frame.ScrollBy(-3, 0, 200, 150, 7558);  // 1.5 pixels
    // Taken alone, the move of -3 would put the origin at 97. One whole pixel is two units, so it
    // ends at 100 - 2 = 98 with no offset left over.
    s.buffers.ScrollRedraw(p, QSize(200, 150), r.oldX, r.oldY);
    // The buffer moved by a whole pixel: the origin is put where that pixel says.
    EXPECT_DOUBLE_EQ(s.frame.viewOriginX, 98.0);
    EXPECT_EQ(s.frame.scrollOffsetX, 0.0);
}

TEST(Redraw, MapDrawZeroAndUnmadeBuffersLeaveTheWindowAlone) {
    Scene s;
    busyMap(s);
    QImage window(200, 150, QImage::Format_RGB32);
    window.fill(Qt::blue);
    s.buffers.display.MapDraw = 0;
    {
        // Each painter has its own block so that it has ended before the next one opens on the
        // same image; Qt allows one active painter per device.
        QPainter p(&window);
        s.buffers.Redraw(p, window.size(), 0);
        s.buffers.ScrollRedraw(p, window.size(), 0, 0);
    }
    CMapDataStore store;
    ViewFrame frame;
    CMapDrawer drawer(store);
    // CreateBackBuffers is not called for these buffers, so Redraw has no picture to show and must
    // leave the blue as it is.
    MapBuffers fresh(store, frame, drawer);
    {
        QPainter p(&window);
        fresh.Redraw(p, window.size(), 1);
    }
    for (QPoint at : {QPoint(0, 0), QPoint(50, 50), QPoint(199, 149)}) EXPECT_EQ(window.pixel(at), qRgb(0, 0, 255));
}

TEST(Redraw, RecomposeKeepsTheLayerBufferAndRedrawsOverlays) {
    Scene s;
    busyMap(s);
    s.draw();
    // A deep copy, so that later painting into the buffer cannot change the snapshot.
    const QImage layers = s.buffers.layerBuffer().copy();
    s.store.DeleteOverlayObject(s.store.GetOverlayIdAt(0));
    s.store.DeleteLayerGroups("PG");  // not drawn until a rebuild
    QImage window(200, 150, QImage::Format_RGB32);
    QPainter p(&window);
    // Type 1 composes from the kept layer buffer. Had the layers been drawn again, the deleted
    // polygons would be missing and the first comparison would fail; the second holds because the
    // only overlay object is gone.
    s.buffers.Redraw(p, window.size(), 1);
    EXPECT_EQ(s.buffers.layerBuffer(), layers);
    EXPECT_EQ(s.buffers.compositeBuffer().copy(0, 0, 200, 150), layers.copy(0, 0, 200, 150));
}

TEST(Margins, FrameAloneOrGreyMarginsWithTicks) {
    Scene s;
    s.store.view().Zoom = 10000;
    s.frame.viewOriginX = 250;
    s.buffers.display.ScaleBarMode = 0;
    QImage a = s.draw(QSize(200, 150));
    EXPECT_EQ(a.pixel(0, 50), qRgb(0, 0, 0));
    EXPECT_EQ(a.pixel(50, 0), qRgb(0, 0, 0));
    EXPECT_EQ(a.pixel(199, 50), qRgb(255, 255, 255));
    EXPECT_EQ(a.pixel(50, 149), qRgb(255, 255, 255));
    s.buffers.display.ScaleBarMode = 3;
    // The first multiple of 200 past the origin is 400, and (400 - 250) * 0.3779 gives the 56.685
    // below.
    QImage b = s.draw(QSize(200, 150));
    // Step 200 map units = 75.58 px; origin 250: first tick at 56.685, drawn at 57.
    EXPECT_EQ(b.pixel(57, 150 - 15), qRgb(255, 255, 255));
    // Grey on both sides shows that the tick is a single pixel wide.
    EXPECT_EQ(b.pixel(56, 150 - 15), qRgb(128, 128, 128));
    EXPECT_EQ(b.pixel(58, 150 - 15), qRgb(128, 128, 128));
    EXPECT_EQ(b.pixel(57, 150 - 5), qRgb(128, 128, 128));  // ticks stop 11 px inside the edge
    EXPECT_EQ(b.pixel(190, 20), qRgb(128, 128, 128));
}

TEST(Margins, LabelsAndCullingMargin) {
    struct L { int mode; double v; bool bottom; const char* text; };
    // Metres drop the sign, and mode 3 has no text. In mode 2 the bottom flag chooses E, otherwise
    // N with the sign of v reversed: 120000 * 35.5 + 1 is 35.5 degrees plus 0.03 seconds, shown as
    // 30'00". The degree mark is the half-width U+FF9F, and toStdString returns UTF-8, so the
    // literals must be UTF-8 too.
    for (L c : {L{1, 400, true, "400m"}, L{1, 0, true, "0m"}, L{1, -600.0, false, "600m"}, L{3, 400, true, ""},
                L{2, 800, true, "E100ﾟ00'36\""}, L{2, -2001, true, "E99ﾟ58'30\""},
                L{2, -120000 * 35.5 - 1, false, "N35ﾟ30'00\""}})
        EXPECT_EQ(marginLabel(c.mode, c.v, c.bottom).toStdString(), c.text) << c.v;
    // The margin does not rise steadily with the size: 3000 gives 3000, 5000 only 2500, and 8000
    // gives 8000 again.
    for (auto [size, margin] : {std::pair{2000, 2000}, {5000, 2500}, {8000, 8000}, {12000, 5000}, {3000, 3000}})
        EXPECT_EQ(MapBuffers::cullMargin(size), margin) << size;
}

TEST(UserDc, ImageAtTheViewCentreEqualsTheWindowPicture) {
    Scene s(QSize(1100, 600));
    busyMap(s);
    const QSize client(1000, 500);
    s.draw(client);
    QImage user(client, QImage::Format_RGB32);
    // Red is not a colour of the map, so a pixel that type 0 left unpainted would break the
    // comparison.
    user.fill(Qt::red);
    QPainter p(&user);
    const DeviceMetric screen{3779, 96};
    // The centre is half the client, 1000 / 2 and 500 / 2, at one unit a pixel. This puts the
    // top-left corner at (0, 0), as in the window picture.
    s.buffers.DrawToUserDC(p, IntRect{0, 0, 1000, 500}, 500, 250, 3779, 0, &screen);
    p.end();
    EXPECT_EQ(user, s.buffers.compositeBuffer().copy(0, 0, 1000, 500));
}

TEST(UserDc, TypeOneDrawsOverTheCallersPicture) {
    Scene s;
    busyMap(s);
    s.draw();
    QImage user(200, 150, QImage::Format_RGB32);
    user.fill(Qt::yellow);
    QPainter p(&user);
    const DeviceMetric screen{3779, 96};
    s.buffers.DrawToUserDC(p, IntRect{0, 0, 200, 150}, 100, 75, 3779, 1, &screen);
    p.end();
    // No shape of the map reaches this pixel, so the caller's yellow must still be there.
    EXPECT_EQ(user.pixel(1, 148), qRgb(255, 255, 0));
    EXPECT_NE(user, QImage(200, 150, QImage::Format_RGB32));
}

TEST(UserDc, PdfPageAt600DpiCoversTheGroundOfItsMetric) {
    Scene s;
    busyMap(s);
    s.draw();
    // Declared before the writer, so the directory object outlives it.
    dorn::test::TempDir dir;
    QPdfWriter pdf(QString::fromStdString((dir / "page.pdf").string()));
    pdf.setResolution(600);
    // Without margins width() spans the full 210 mm of the page, which the metric below relies on.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&pdf);
    const DeviceMetric m = deviceMetricOf(pdf);
    // The page is 595 points wide: 4,958 pixels over 210 mm.
    EXPECT_EQ(m.dpi, 600);
    EXPECT_NEAR(m.pixelMetric, 23619, 20);
    EXPECT_EQ(m.pixelMetric, pdf.width() * 1000 / pdf.widthMM());
    s.buffers.DrawToUserDC(p, IntRect{0, 0, pdf.width(), 2000}, 200, 100, 25000, 0);
    // 0.210 m at 1:25,000 is 5250 units. The tolerance takes up the page's rounding to whole
    // points and pixels.
    EXPECT_NEAR(s.buffers.cullWindow.right - s.buffers.cullWindow.left, 5250, 4);
    // A device of 4,960 pixels over 210 mm: 23,619 a metre, 5,250 map units at 1:25,000.
    const DeviceMetric exact{4960 * 1000 / 210, 600};
    EXPECT_EQ(exact.pixelMetric, 23619);
    s.buffers.DrawToUserDC(p, IntRect{0, 0, 4960, 2000}, 200, 100, 25000, 0, &exact);
    p.end();
    EXPECT_EQ(s.buffers.cullWindow.right - s.buffers.cullWindow.left, 5250);
    // The window's own scale and metric come back.
    EXPECT_EQ(s.store.view().Zoom, 3779);
    EXPECT_EQ(s.frame.pixelMetric, 3779);
    EXPECT_EQ(s.store.view().pixelsPerMetre, 3779);
    EXPECT_EQ(s.store.view().dpiRatio, 1.0);
    // Checked after p.end(), because the PDF is completed only when painting ends.
    EXPECT_GT(std::filesystem::file_size(dir / "page.pdf"), 1000u);
}

TEST(UserDc, DeviceWithoutPhysicalWidthFallsBackToItsDpi) {
    QImage img(100, 100, QImage::Format_RGB32);
    img.setDotsPerMeterX(0);
    const DeviceMetric m = deviceMetricOf(img);
    EXPECT_GT(m.pixelMetric, 0);
}

}  // namespace
}  // namespace dorn::mapcontrol::test
