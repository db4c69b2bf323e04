// Range print: the outline while the options are asked for, the fit of the rectangle below
// the title band, and the page itself, written as PDF and read back with poppler's tools.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "app/mainwindow/canvas.h"
#include "app/print/rangeprint/range_print.h"
#include "common/com/dispatch.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/store/store_types.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/common/ui/output_child.h"
#include "tests/support/pdf_probes.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_services.h"

namespace dorn::mainwindow {
namespace {

// Ten twips a canvas pixel (a 144 dpi screen), so the rectangles below are whole pixels.
constexpr double kTwipsPerPixel = 10;

// The real control offscreen; the canvas picture is a fixture: blue, with the dragged
// rectangle's pixels red, so a page that takes the wrong part of it shows blue.
class TestPrintHost : public RangePrintHost {
public:
    TestPrintHost() : ctrl(com::makeObject<mapcontrol::CKelvra4Ctrl>()) {
        services.setMap(ctrl.get());
        ctrl->setPixelMetric(1000);
        ctrl->resize(600, 400);
        ctrl->KvrInit();
        ctrl->paintOffscreen();
        ctrl->put_Zoom(1000);
    }

    RangePrintChoice ShowRangePrintOptions() override {
        ++dialogs;
        if (whileOpen) whileOpen();
        return choice;
    }
    QImage DrawMapViewToDC() override {
        ++snapshots;
        return canvas;
    }
    double twipsPerPixelX() override { return kTwipsPerPixel; }
    double twipsPerPixelY() override { return kTwipsPerPixel; }
    std::unique_ptr<QPrinter> OpenPrinter() override {
        ++printers;
        if (!pdfPath) return nullptr;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(*pdfPath);
        p->setPageSize(QPageSize(QPageSize::A4));
        p->setPageMargins(margins, QPageLayout::Point);
        return p;
    }
    void setBusyPointer(bool busy) override { pointer.push_back(busy); }

    // The canvas with the source rectangle (in twips) painted red.
    void paintCanvas(const QRectF& twips) {
        canvas = QImage(600, 400, QImage::Format_RGB32);
        canvas.fill(Qt::blue);
        QPainter p(&canvas);
        p.fillRect(QRectF(twips.x() / kTwipsPerPixel, twips.y() / kTwipsPerPixel, twips.width() / kTwipsPerPixel,
                          twips.height() / kTwipsPerPixel),
                   Qt::red);
    }

    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl;
    // The map the services serve is this control.
    test::TestServices services;
    RangePrintChoice choice;
    std::function<void()> whileOpen;
    std::optional<QString> pdfPath;
    // 600 twips left and 800 top; the printable area of A4 is then 11,000 x 15,000 twips.
    QMarginsF margins{30, 40, 595.2756 - 30 - 550, 841.8898 - 40 - 750};
    QImage canvas;
    int dialogs = 0, snapshots = 0, printers = 0;
    std::vector<bool> pointer;
};

// A drag from (x1, y1) to (x2, y2) twips on the control; map corners one map unit a twip.
RangeDrag drag(float x1, float y1, float x2, float y2) {
    RangeDrag d;
    d.RangeX1 = x1, d.RangeY1 = y1, d.RangeX2 = x2, d.RangeY2 = y2;
    d.RangeMapX1 = x1, d.RangeMapY1 = -y1, d.RangeMapX2 = x2, d.RangeMapY2 = -y2;
    return d;
}

// The page at 144 dpi: two pixels a point, one pixel ten twips.
QImage rasterise(const QString& pdf, const QString& dir) { return test::rasterisePdf(pdf, dir, 144); }

TEST(FitRangeToPage, PrintsAtScreenSizeOrShrinksEvenlyToTheFreeArea) {
    struct Case {
        const char* name;
        double dx, dy, W, H;
        int c;
        double s;
    };
    // Printable area 11,000 x 15,000: below the band 11,000 x 14,250 (q = 1.2955).
    const Case cases[] = {
        {"fits", 3000, 2000, 11000, 15000, 0, 1},
        {"fits exactly", 11000, 14250, 11000, 15000, 0, 1},
        {"too high", 5000, 28500, 11000, 15000, 1, 0.5},
        {"twice as wide, a tenth high", 22000, 1500, 11000, 15000, 2, 0.5},
        {"both, tall and taller than the area", 20000, 40000, 11000, 15000, 3, 14250.0 / 40000},
        {"both, tall but less than the area", 24000, 28500, 11000, 15000, 3, 11000.0 / 24000},
        {"both, wide", 30000, 20000, 11000, 15000, 3, 11000.0 / 30000},
        {"both, wide on a landscape page, taller than the area", 30000, 24000, 15000, 11000, 3, 10450.0 / 24000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const RangeFit f = FitRangeToPage(k.dx, k.dy, k.W, k.H);
        EXPECT_EQ(f.c, k.c);
        EXPECT_NEAR(f.s, k.s, 1e-9);
        const double w = k.dx * f.s, h = k.dy * f.s;
        const double Pw = k.W, Ph = std::nearbyint(k.H * 0.95);
        EXPECT_LE(w, Pw + 1e-6);
        EXPECT_LE(h, Ph + 1e-6);
        // A shrunk rectangle touches the right edge or the bottom of the free area.
        if (k.c > 0) {
            EXPECT_NEAR(std::max(w / Pw, h / Ph), 1.0, 1e-9);
        }
    }
    // Ph is rounded to a whole twip, halves to even: 0.95 x 15,010 = 14,259.5 -> 14,260.
    EXPECT_EQ(FitRangeToPage(1000, 14260, 11000, 15010).c, 0);
    EXPECT_EQ(FitRangeToPage(1000, 14261, 11000, 15010).c, 1);
}

TEST(PrintRange, AClickWithoutADragDoesNothing) {
    TestPrintHost host;
    const double x[] = {0, 10}, y[] = {0, 10}, z[] = {0, 0};
    host.ctrl->KvrAddLayer("DUMMY", 0, mapcontrol::LTypeLine, 0);
    host.ctrl->KvrAddDatEx("DUMMY", 0, 1, 0, x, y, z);
    for (RangeDrag d : {drag(100, 100, 100, 900), drag(100, 100, 900, 100)}) {
        PrintRange(host, d);
        EXPECT_EQ(host.dialogs, 0);
        EXPECT_EQ(host.ctrl->KvrGetLayDatCnt("DUMMY", 0), 1);
    }
}

TEST(PrintRange, OutlinesTheRectangleOnlyWhileTheOptionsAreAsked) {
    TestPrintHost host;
    // What the measuring modes left in the work layer.
    const double x[] = {0, 10, 20}, y[] = {0, 10, 0}, z[] = {0, 0, 0};
    for (int id : {1, 2}) {
        host.ctrl->KvrAddLayer("DUMMY", 0, mapcontrol::LTypeLine, 0);
        host.ctrl->KvrAddDatEx("DUMMY", 0, id, 0, x, y, z);
    }
    int seen = 0;
    host.whileOpen = [&] {
        mapcontrol::CKelvra4Ctrl& c = *host.ctrl;
        ASSERT_EQ(c.KvrGetLayDatCnt("DUMMY", 0), 1);
        std::int32_t type = 0, tag = 0, count = 0, active = 0;
        ASSERT_TRUE(c.KvrGetDatInfoEx("DUMMY", 0, 1, type, tag, count, active));
        EXPECT_EQ(type, mapcontrol::LTypePolygon);
        ASSERT_EQ(count, 5);
        std::vector<double> px(5), py(5);
        c.KvrGetDatPnt("DUMMY", 0, 1, px, py);
        // Drawn from bottom-right to top-left: the ring runs from the ordered corner 1.
        EXPECT_EQ(px, (std::vector<double>{300, 4500, 4500, 300, 300}));
        EXPECT_EQ(py, (std::vector<double>{-3500, -3500, -700, -700, -3500}));
        const auto& layer = c.store().layer(c.store().FindLayer("DUMMY"));
        EXPECT_EQ(layer.color, 0x00C0FFFFu);
        EXPECT_EQ(layer.fillMode, 0);
        EXPECT_EQ(layer.outlineMode, 0);
        ++seen;
    };
    RangeDrag d = drag(4500, 3500, 300, 700);
    PrintRange(host, d);  // the dialog answers 0: cancelled
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(host.ctrl->KvrGetLayDatCnt("DUMMY", 0), 0);
    EXPECT_EQ(host.printers, 0);
    EXPECT_EQ(host.snapshots, 0);
    // The drag fields stay ordered.
    EXPECT_EQ(d.RangeX1, 300);
    EXPECT_EQ(d.RangeX2, 4500);
    EXPECT_EQ(d.RangeY1, 700);
    EXPECT_EQ(d.RangeMapY1, -3500);
    EXPECT_EQ(d.RangeMapY2, -700);
}

TEST(PrintRange, PlacesTheRectangleBelowTheTitleAtItsScreenSize) {
    if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    // 3,000 x 2,000 twips on a printable area of 11,000 x 15,000: at the left edge, 750
    // twips from the top, the title centred on x = 5,500. Dragged both ways.
    for (RangeDrag d : {drag(1000, 500, 4000, 2500), drag(4000, 2500, 1000, 500)}) {
        TestPrintHost host;
        host.paintCanvas(QRectF(1000, 500, 3000, 2000));
        host.choice = {9, 1, QStringLiteral("北地区管路図")};
        const QString pdf = dir.filePath("a4.pdf");
        host.pdfPath = pdf;
        PrintRange(host, d);
        ASSERT_EQ(host.snapshots, 1);
        EXPECT_EQ(host.pointer, (std::vector<bool>{true, false}));

        // The PDF writer gives the media box in whole points.
        const auto [w, h] = test::pdfPageSizePoints(pdf);
        EXPECT_EQ(w, 595);
        EXPECT_EQ(h, 842);
        const QImage page = rasterise(pdf, dir.path());
        ASSERT_FALSE(page.isNull());
        // Margins 600 and 800 twips: the block from (60, 155) pixels, 300 x 200.
        const QRect red = test::colourBox(page, Qt::red);
        EXPECT_NEAR(red.left(), 60, 1);
        EXPECT_NEAR(red.top(), 155, 1);
        EXPECT_NEAR(red.width(), 300, 1);
        EXPECT_NEAR(red.height(), 200, 1);
        EXPECT_TRUE(test::colourBox(page, Qt::blue).isNull()) << "a part of the canvas outside the rectangle was printed";
        // The title: centred on x = 600 + 5,500 twips (305 pt), in the band whose middle is
        // 800 + 375 twips (58.75 pt) down.
        const QRectF title = test::pdfTextBox(pdf);
        ASSERT_FALSE(title.isNull());
        EXPECT_NEAR(title.center().x(), 305, 1.0);
        EXPECT_NEAR(title.center().y(), 58.75, 3.0);
        EXPECT_NEAR(title.height(), 12, 4.0);
    }
}

// The canvas picture as the main window takes it: the map drawn into the canvas after
// the options dialog has closed, so the outline is gone from the page.
TEST(PrintRange, PrintsTheMapAsTheStillPictureHoldsIt) {
    if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    struct CanvasHost : TestPrintHost {
        PictureBox canvasBox;
        QImage DrawMapViewToDC() override {
            ++snapshots;
            mainwindow::DrawMapViewToDC(*ctrl, canvasBox);
            return canvasBox.Image();
        }
    } host;
    host.canvasBox.resize(host.ctrl->size());
    mapcontrol::CKelvra4Ctrl& c = *host.ctrl;
    // A red square over pixels (100, 50) to (300, 250) of the view.
    const double l = c.KvrGetScreenPosX(100), r = c.KvrGetScreenPosX(300);
    const double t = c.KvrGetScreenPosY(50), b = c.KvrGetScreenPosY(250);
    ASSERT_TRUE(c.KvrAddLayer("P", 0, mapcontrol::LTypePolygon, 1));
    c.KvrSetLayColor("P", 0x000000FF);
    c.KvrSetLayColor2("P", 0x000000FF);
    c.KvrSetLayPgnMode("P", 1);
    const double xs[] = {l, r, r, l, l}, ys[] = {t, t, b, b, t}, zs[5] = {};
    ASSERT_TRUE(c.KvrAddDatEx("P", 0, 1, 0, xs, ys, zs));
    c.KvrReDraw();
    // The drag frames it with 50 pixels (500 twips) to spare on every side.
    RangeDrag d;
    d.RangeX1 = 500, d.RangeY1 = 0, d.RangeX2 = 3500, d.RangeY2 = 3000;
    d.RangeMapX1 = float(c.KvrGetScreenPosX(50)), d.RangeMapX2 = float(c.KvrGetScreenPosX(350));
    d.RangeMapY1 = float(c.KvrGetScreenPosY(0)), d.RangeMapY2 = float(c.KvrGetScreenPosY(300));
    QTemporaryDir dir;
    host.pdfPath = dir.filePath("map.pdf");
    host.choice = {9, 1, {}};
    bool outlined = false;
    host.whileOpen = [&] { outlined = c.KvrGetLayDatCnt("DUMMY", 0) == 1; };
    PrintRange(host, d);
    EXPECT_TRUE(outlined);
    const QImage page = rasterise(*host.pdfPath, dir.path());
    // At 144 dpi one pixel is ten twips: the drag starts at (60, 155), the square 50 in.
    const QRect red = test::colourBox(page, Qt::red);
    EXPECT_NEAR(red.left(), 110, 2);
    EXPECT_NEAR(red.top(), 205, 2);
    EXPECT_NEAR(red.width(), 200, 2);
    EXPECT_NEAR(red.height(), 200, 2);
    // Exact enough to tell the outline from the edge of the red square.
    EXPECT_TRUE(test::colourBox(page, QColor(255, 255, 192), 8).isNull()) << "the outline was printed";
}

TEST(PrintRange, PaperAndOrientationReachThePage) {
    if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    struct Case {
        std::int32_t paper;
        std::int16_t orientation;
        double w, h;  // points
    };
    // JIS B4 is 257 x 364 mm and B5 182 x 257 mm (ISO B4 would be 708.7 x 1000.6).
    const Case cases[] = {{9, 1, 595.28, 841.89},  {9, 2, 841.89, 595.28},  {12, 1, 728.5, 1031.8},
                          {13, 1, 515.9, 728.5},   {8, 2, 1190.55, 841.89}, {11, 1, 419.53, 595.28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper * 10 + c.orientation);
        TestPrintHost host;
        host.margins = {};
        host.paintCanvas(QRectF(0, 0, 6000, 4000));
        host.choice = {c.paper, c.orientation, {}};
        const QString pdf = dir.filePath(QString("p%1_%2.pdf").arg(c.paper).arg(c.orientation));
        host.pdfPath = pdf;
        RangeDrag d = drag(0, 0, 6000, 4000);
        PrintRange(host, d);
        const auto [w, h] = test::pdfPageSizePoints(pdf);
        EXPECT_NEAR(w, c.w, 0.6);
        EXPECT_NEAR(h, c.h, 0.6);
        // No title: no text on the page, the map at the same place, 5 % of the height down.
        EXPECT_TRUE(test::pdfTextBox(pdf).isNull());
        const QRect red = test::colourBox(rasterise(pdf, dir.path()), Qt::red);
        EXPECT_NEAR(red.left(), 0, 1);
        EXPECT_NEAR(red.top(), c.h * 2 * 0.05, 1);
    }
}

TEST(PrintRange, AFailureShowsTheErrorBoxAndLeavesTheMapClean) {
    TestPrintHost host;
    host.paintCanvas(QRectF(0, 0, 3000, 2000));
    struct Case {
        const char* name;
        RangePrintChoice choice;
        std::optional<QString> path;
    };
    const Case cases[] = {
        {"unwritable file", {9, 1, "t"}, QString("/nonexistent-folder/x.pdf")},
        {"unknown paper code", {10, 1, "t"}, QString("/tmp/never-written.pdf")},
        {"unknown orientation", {9, 3, "t"}, QString("/tmp/never-written.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::MessageBoxRecorder boxes;
        host.choice = c.choice;
        host.pdfPath = c.path;
        host.pointer.clear();
        RangeDrag d = drag(0, 0, 3000, 2000);
        PrintRange(host, d);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
        EXPECT_EQ(host.pointer, (std::vector<bool>{true, false}));
        EXPECT_EQ(host.ctrl->KvrGetLayDatCnt("DUMMY", 0), 0);
    }
    EXPECT_FALSE(QFile::exists("/tmp/never-written.pdf"));

    // A printer declined by the user (no file named) prints nothing and says nothing.
    ui::MessageBoxRecorder boxes;
    host.choice = {9, 1, "t"};
    host.pdfPath.reset();
    RangeDrag d = drag(0, 0, 3000, 2000);
    PrintRange(host, d);
    EXPECT_TRUE(boxes.boxes().empty());
}

// The page's PDF onto a full file system: the error box says so and why, and the
// earlier file is as it was, with no temporary beside it.
TEST(PrintRange, AFullDiskKeepsTheEarlierPdfAndSaysWhy) {
    TestPrintHost host;
    host.paintCanvas(QRectF(0, 0, 3000, 2000));
    test::TempDir dir;
    const std::filesystem::path folder = dir / "full", target = folder / "map.pdf";
    const test::FullDisk full(folder, 0, [&] { test::writeFile(target, "earlier"); });
    ui::MessageBoxRecorder boxes;
    host.choice = {9, 1, "範囲"};
    host.pdfPath = QString::fromStdString(target.string());
    RangeDrag d = drag(0, 0, 3000, 2000);
    PrintRange(host, d);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const std::string& text = boxes.boxes()[0].text;
    EXPECT_NE(text.find("PDFファイルを書き込めませんでした。"), std::string::npos) << text;
    if (full.tmpfs()) {
        EXPECT_NE(text.find("ディスクの空き容量が足りません。"), std::string::npos) << text;
    }
    EXPECT_EQ(test::readFile(target), "earlier");
    EXPECT_EQ(test::filesIn(folder), std::vector<std::string>{"map.pdf"});
}

}  // namespace
}  // namespace dorn::mainwindow
