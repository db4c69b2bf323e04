/*
 * Prints the dragged rectangle of the map on one page. PrintRange orders the corners, outlines the
 * rectangle on a work layer, gets the options from the host and removes the outline; printPage
 * then sets up the printer, takes the map picture, fits the rectangle and paints it. Lengths are
 * carried in twips and converted only at the ends, by the host's scale for canvas pixels and by
 * the device's resolution for output. Failures below PrintRange are raised as exceptions, which it
 * turns into the error box.
 */
#include "app/print/rangeprint/range_print.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

#include "app/startup/main_services.h"
#include "app/startup/modFunc.h"
#include "common/ui/fonts.h"
#include "common/ui/page_document.h"
#include "common/ui/paper_size.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"
#include "mapcontrol/store/store_types.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::mainwindow {

namespace {

constexpr const char* kWorkLayer = "DUMMY";
constexpr mapcontrol::COLORREF kLightYellow = 0x00C0FFFF;  // red 255, green 255, blue 192
constexpr int kFillMask = 0;
constexpr int kOutlineOn = 0;
constexpr int kPrinterError = 482;
constexpr int kTitleTwips = 240;  // 12 points

// The outline exists only while the options are asked for.
void outline(mapcontrol::IKelvra4& map, const RangeDrag& d) {
    map.KvrDelLayDat(kWorkLayer);
    map.KvrAddLayer(kWorkLayer, 0, mapcontrol::LTypePolygon, 0);
    // Five points for four corners: the first is repeated at the end to close the ring.
    const double x[] = {d.RangeMapX1, d.RangeMapX2, d.RangeMapX2, d.RangeMapX1, d.RangeMapX1};
    const double y[] = {d.RangeMapY1, d.RangeMapY1, d.RangeMapY2, d.RangeMapY2, d.RangeMapY1};
    const double z[5] = {};
    map.KvrAddDatEx(kWorkLayer, 0, 1, 0, x, y, z);
    map.KvrSetLayColor(kWorkLayer, kLightYellow);
    map.KvrSetLayPgnMode(kWorkLayer, kFillMask);
    map.KvrSetLayPgnLine(kWorkLayer, kOutlineOn, 0);
    map.KvrReDraw();
}

void printPage(RangePrintHost& host, const RangeDrag& d, const RangePrintChoice& choice) {
    // The destructor restores the pointer on each way out, including the early return and the
    // throws below.
    struct Busy {
        RangePrintHost& h;
        explicit Busy(RangePrintHost& host) : h(host) { h.setBusyPointer(true); }
        ~Busy() { h.setBusyPointer(false); }
    } busy(host);

    std::unique_ptr<QPrinter> printer = host.OpenPrinter();
    if (!printer) return;
    const auto size = ui::PageSizeOfPaperCode(choice.PaperSize);
    const auto orientation = ui::OrientationOfCode(choice.Orientation);
    if (!size || !printer->setPageSize(*size))
        throw vb::Error(380, "この用紙サイズは設定できません。");
    if (!orientation || !printer->setPageOrientation(*orientation))
        throw vb::Error(380, "この用紙の向きは設定できません。");
    // Measured only after paper and orientation are set, since both change the printable area. A
    // width of 4800 dots at 600 dpi gives 4800 x 1440 / 600 = 11520 twips.
    const double dpiX = printer->logicalDpiX(), dpiY = printer->logicalDpiY();
    const double W = printer->width() * 1440.0 / dpiX;
    const double H = printer->height() * 1440.0 / dpiY;

    const QImage canvas = host.DrawMapViewToDC();
    const double dx = double(d.RangeX2) - d.RangeX1, dy = double(d.RangeY2) - d.RangeY1;
    const RangeFit fit = FitRangeToPage(dx, dy, W, H);
    const double tx = host.twipsPerPixelX(), ty = host.twipsPerPixelY();
    // The drag is in twips but the picture is addressed in pixels: at 15 twips per pixel, a drag
    // 3000 wide covers 200 pixels.
    const QRectF source(d.RangeX1 / tx, d.RangeY1 / ty, dx / tx, dy / ty);

    // Shared by printer and PDF. The scale makes one painter unit a twip on whichever device is
    // passed, so W, H and the fit computed for the printer hold for both.
    auto paint = [&](QPagedPaintDevice& device) {
        QPainter page;
        if (!page.begin(&device)) return false;
        page.scale(device.logicalDpiX() / 1440.0, device.logicalDpiY() / 1440.0);
        PaintRangePage(page, W, H, canvas, source, dx, dy, fit.s, choice.Title);
        return page.end();
    };
    if (!ui::printsToFile(*printer)) {
        if (!paint(*printer)) throw vb::Error(kPrinterError, "プリンタに出力できません。");
        return;
    }
    // A page that goes to a file is the printer's page on a PDF writer, written whole or not at all.
    std::string why;
    const bool written = ui::WritePdfFile(
        printer->outputFileName(),
        [&](QPagedPaintDevice& pdf) {
            // The PDF writer takes over the printer's page layout first, because W and H were
            // measured on that layout.
            return pdf.setPageLayout(printer->pageLayout()) && paint(pdf);
        },
        {}, &why);
    if (!written)
        throw vb::Error(kPrinterError, "PDFファイルを書き込めませんでした。\r\n" + printer->outputFileName().toStdString() +
                                           (why.empty() ? "" : "\r\n" + why));
}

}  // namespace

void OrderRangeCorners(RangeDrag& d) {
    // Each pair is sorted by itself, so index 1 of a map pair and index 1 of its screen pair need
    // not be the same edge.
    auto order = [](float& a, float& b) {
        if (b < a) std::swap(a, b);
    };
    order(d.RangeMapX1, d.RangeMapX2);
    order(d.RangeX1, d.RangeX2);
    order(d.RangeMapY1, d.RangeMapY2);
    order(d.RangeY1, d.RangeY2);
}

RangeFit FitRangeToPage(double dx, double dy, double W, double H) {
    // dx must not be 0, because the ratio r divides by it. Example: 20000 x 10000 on a page of
    // 11000 x 16000 gives Ph 15200 and Pw 11000. Only the width is too large, so c is 2, B is
    // 11000, A is 5500 and s is 0.55.
    RangeFit f;
    const double r = dy / dx;
    const double Ph = vb::roundHalfEven(H * 0.95);
    const double Pw = vb::roundHalfEven(W);
    const double q = Ph / Pw;
    if (dy > Ph) f.c += 1;
    if (dx > Pw) f.c += 2;
    switch (f.c) {
        case 1:
            f.A = Ph;
            f.B = f.A / r;
            break;
        case 2:
            f.B = Pw;
            f.A = f.B * r;
            break;
        case 3:
            // Both branches come to the same rule: the width limits when r is below q, otherwise
            // the height. For 12000 x 18000 on Pw 10000 and Ph 15200, r is 1.5 and q 1.52. The
            // height is tried first and gives B 10133, which is too wide, so B becomes 10000 and A
            // 15000.
            if (r > 1) {
                f.A = Ph;
                f.B = f.A / r;
                if (r < q) {
                    f.B = Pw;
                    f.A = r * f.B;
                }
            } else {
                f.B = Pw;
                f.A = r * f.B;
                if (r > q) {
                    f.A = Ph;
                    f.B = f.A / r;
                }
            }
            break;
        default: break;
    }
    if (f.c > 0) {
        // A and B keep the ratio of dy to dx, so the two quotients differ at most by
        // floating-point rounding; the larger is taken. With c 0 the scale stays 1.
        f.s = f.A / dy;
        if (f.B / dx >= f.A / dy) f.s = f.B / dx;
    }
    return f;
}

void PaintRangePage(QPainter& page, double W, double H, const QImage& canvas, const QRectF& source, double dx,
                    double dy, double s, const QString& title) {
    page.save();
    page.setRenderHint(QPainter::SmoothPixmapTransform, false);
    page.drawImage(QRectF(0, H * 0.05, dx * s, dy * s), canvas, source);
    page.restore();
    // Without a title the picture still starts 5 % down, so the band stays blank.
    if (title.isEmpty()) return;
    QFont font(QString::fromStdString(ui::substituteFontFamily("ＭＳ Ｐゴシック")));
    // Set in pixels because the painter's unit is a twip here; a point size would be converted by
    // the device's resolution and then scaled again.
    font.setPixelSize(kTitleTwips);
    page.setFont(font);
    page.setPen(Qt::black);
    const QFontMetricsF fm(font, page.device());
    const double top = H * 0.025 - fm.height() / 2;
    const double left = W * 0.5 - fm.horizontalAdvance(title) / 2;
    // drawText takes the baseline, so the ascent is added to the top of the text box, which is
    // centred on the middle of the band.
    page.drawText(QPointF(left, top + fm.ascent()), title);
}

void PrintRange(RangePrintHost& host, RangeDrag& d) {
    if (d.RangeMapX1 == d.RangeMapX2 || d.RangeMapY1 == d.RangeMapY2) return;
    mapcontrol::IKelvra4& map = Services()->map();
    try {
        OrderRangeCorners(d);
        outline(map, d);
        RangePrintChoice choice;
        // The outline has to go even when the dialog throws; the rethrow then reaches the outer
        // handler, which shows the message.
        try {
            choice = host.ShowRangePrintOptions();
        } catch (...) {
            map.KvrDelLayDat(kWorkLayer);
            throw;
        }
        // Removed before printPage asks for the map picture.
        map.KvrDelLayDat(kWorkLayer);
        if (choice.PaperSize > 0) printPage(host, d, choice);
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
    }
    map.KvrReDraw();
}

// ---- the main window's host ----

MainRangePrintHost::MainRangePrintHost(std::function<QImage()> drawMapViewToDC)
    : main_(Services()->ownerWindow()), drawMapViewToDC_(std::move(drawMapViewToDC)) {}

RangePrintChoice MainRangePrintHost::ShowRangePrintOptions() {
    return AskRangePrintOptions(main_);
}

// Without a main window 96 dpi is assumed, which gives 15 twips per pixel; the lower bound of 1
// prevents a division by zero.
double MainRangePrintHost::twipsPerPixelX() { return 1440.0 / std::max(1, main_ ? main_->logicalDpiX() : 96); }
double MainRangePrintHost::twipsPerPixelY() { return 1440.0 / std::max(1, main_ ? main_->logicalDpiY() : 96); }

std::unique_ptr<QPrinter> MainRangePrintHost::OpenPrinter() {
    ui::PrinterChoice c = ui::OpenPrinter(main_, QString(), QStringLiteral("範囲印刷"));
    if (c.failed) throw vb::Error(kPrinterError, "プリンタを使用できません。");
    return std::move(c.printer);
}

void MainRangePrintHost::setBusyPointer(bool busy) {
    // Qt stacks override cursors, so a repeated call with the same state must not push or pop a
    // second time.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

}  // namespace dorn::mainwindow
