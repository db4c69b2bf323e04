// The still picture of the view: the canvas's persistent image after DrawMapViewToDC.

#include <gtest/gtest.h>

#include <QApplication>

#include "app/mainwindow/canvas.h"
#include "app/mainwindow/frmMain.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/app/mainwindow/program_folder.h"
#include "tests/app/mainwindow/window_fixture.h"

namespace dorn::mainwindow {
namespace {

using test::ProgramFolder;

struct CanvasWindow : test::Window {
    mapcontrol::CKelvra4Ctrl& c() { return *w.control(); }
    // A red polygon over the view's left part, from pixel column 10 to the middle.
    void addPolygon() {
        auto& k = c();
        const int wd = k.width(), ht = k.height();
        const double l = k.KvrGetScreenPosX(10), r = k.KvrGetScreenPosX(wd / 2);
        const double t = k.KvrGetScreenPosY(10), b = k.KvrGetScreenPosY(ht - 10);
        ASSERT_TRUE(k.KvrAddLayer("P", 0, mapcontrol::LTypePolygon, 0));
        k.KvrSetLayColor("P", 0x000000FF);
        k.KvrSetLayColor2("P", 0x000000FF);
        const double xs[] = {l, r, r, l, l}, ys[] = {t, t, b, b, t}, zs[] = {0, 0, 0, 0, 0};
        ASSERT_TRUE(k.KvrAddDatEx("P", 0, 1, 0, xs, ys, zs));
        k.KvrReDraw();
        k.paintOffscreen();
    }
};

TEST(Canvas, TheStillPictureIsTheViewTheUserSees) {
    ProgramFolder dir;
    CanvasWindow win;
    win.addPolygon();
    auto& k = win.c();
    const auto zoom = k.get_Zoom();
    const double left = k.KvrGetScreenPosX(0), top = k.KvrGetScreenPosY(0);
    PictureBox& canvas = *win.w.picCanvas();
    ASSERT_EQ(canvas.size(), k.size());
    win.w.DrawMapViewToDC();
    const QImage& still = canvas.Image();
    ASSERT_GE(still.width(), k.width());
    // Inside the control's one-pixel frame the picture equals what the window shows.
    const QRect inner(1, 1, k.width() - 2, k.height() - 2);
    EXPECT_EQ(still.copy(inner), k.windowPicture().copy(inner));
    EXPECT_NE(still.pixel(k.width() / 4, k.height() / 2), qRgb(255, 255, 255));
    EXPECT_EQ(still.pixel(k.width() * 3 / 4, k.height() / 2), qRgb(255, 255, 255));
    // The view itself is untouched.
    EXPECT_EQ(k.get_Zoom(), zoom);
    EXPECT_DOUBLE_EQ(k.KvrGetScreenPosX(0), left);
    EXPECT_DOUBLE_EQ(k.KvrGetScreenPosY(0), top);
    EXPECT_TRUE(k.isVisible());
    // A second call clears before it draws: the same picture.
    const QImage first = still.copy();
    win.w.DrawMapViewToDC();
    EXPECT_EQ(canvas.Image(), first);
    // Cleared, the canvas holds nothing of the view.
    canvas.Cls();
    EXPECT_TRUE(canvas.IsCleared());
}

TEST(Canvas, AnEmptyMapIsWhiteAndAMapThatDoesNotDrawLeavesTheCanvasCleared) {
    ProgramFolder dir;
    CanvasWindow win;
    auto& k = win.c();
    PictureBox& canvas = *win.w.picCanvas();
    win.w.DrawMapViewToDC();
    EXPECT_FALSE(canvas.IsCleared());
    EXPECT_EQ(canvas.Image().pixel(k.width() / 2, k.height() / 2), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.Image().pixel(k.width() - 1, k.height() - 1), qRgb(255, 255, 255));
    k.put_MapDraw(false);
    win.w.DrawMapViewToDC();
    EXPECT_TRUE(canvas.IsCleared());
}

TEST(Canvas, TheSizesAreReadOnEveryCallAndTheHiddenMapShowsThePicture) {
    ProgramFolder dir;
    CanvasWindow win;
    auto& k = win.c();
    PictureBox& canvas = *win.w.picCanvas();
    win.w.resize(win.w.width() + 120, win.w.height() + 60);
    QApplication::processEvents();
    ASSERT_EQ(canvas.size(), k.size());
    win.w.DrawMapViewToDC();
    EXPECT_EQ(canvas.Image().pixel(k.width() - 1, k.height() - 1), qRgb(255, 255, 255));
    // With the control hidden the canvas paints its picture in the map's place.
    k.hide();
    const QImage shown = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(k.width() / 2, k.height() / 2), qRgb(255, 255, 255));
    k.show();
}

TEST(Canvas, TheThumbnailOfASaveIsTheStillPictureAndLeavesTheCanvasCleared) {
    ProgramFolder dir;
    CanvasWindow win;
    win.addPolygon();
    auto& k = win.c();
    const QImage thumb = win.w.DrawMapView();
    EXPECT_EQ(thumb.size(), k.size());
    EXPECT_NE(thumb.pixel(k.width() / 4, k.height() / 2), qRgb(255, 255, 255));
    EXPECT_TRUE(win.w.picCanvas()->IsCleared());
}

}  // namespace
}  // namespace dorn::mainwindow
