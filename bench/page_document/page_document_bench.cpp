// The page document: one overlay pass of 50 objects carrying 2,000 text boxes, recorded and
// painted on the 96-dpi preview page, beside the same drawing painted straight onto an
// image; and the PDF of an A3 page with a 300-dpi map layer under the same overlay.

#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include "bench/support/qt_bench_main.h"
#include "bench/support/scratch_folder.h"
#include "common/ui/fonts.h"
#include "common/ui/page_document.h"

using namespace dorn;
using namespace dorn::ui;

namespace {

// 50 objects, each a frame, a rule and 40 rows of 8-point text, overlapping over an A4 page
// as five columns of ten.
constexpr int kObjects = 50, kRows = 40;

// A top-left corner on the page in twips, 1440 to the inch.
struct Box {
    double x, y;
};

// The column is i % 5 and the row i / 5 in integer division: i = 7 gives column 2, row 1, so x =
// 5000 and y = 1300. Rows are 700 apart but frames 8300 high, hence the overlap; the last frame
// ends at 11500 by 15200, inside A4's 11906 by 16838.
Box objectAt(int i) { return {600.0 + (i % 5) * 2200, 600.0 + (i / 5) * 700}; }

// paintStraight repeats this geometry, so a change to one must be made in the other or the two
// timings stop being comparable.
void recordOverlay(PageDocument& d) {
    d.beginOverlay();
    for (int i = 0; i < kObjects; ++i) {
        const Box b = objectAt(i);
        d.setPenStyle(0);
        d.setPenColor(0);
        d.setPenWidthTwips(15);
        d.setBrushStyle(0);
        d.setBrushColor(0xFFFFFF);
        d.drawRect(b.x, b.y, b.x + 2100, b.y + 8300);
        d.drawLine(b.x, b.y + 200, b.x + 2100, b.y + 200);
        d.setFontName("ＭＳ Ｐゴシック");
        d.setFontSize(8);
        d.setTextAlign(6);
        // The last row starts at 250 + 39 * 200 = 8050 and ends at 8250, just inside the frame.
        // The number i * kRows + r runs from 0 to 1999, so no two boxes hold the same text.
        for (int r = 0; r < kRows; ++r)
            d.drawTextBox(QStringLiteral("項目%1").arg(i * kRows + r), b.x + 50, b.y + 250 + r * 200, 2000, 200);
    }
    d.endOverlay();
}

QFont benchFont() {
    QFont f(QString::fromStdString(substituteFontFamily("ＭＳ Ｐゴシック")));
    // 8 points are 160 twips, and under the caller's twip scale one font pixel is one twip.
    f.setPixelSize(160);
    return f;
}

void paintStraight(QPainter& p, const QImage& map) {
    // A map pixel covers 1440 / 96 = 15 twips, so at the 96-dpi scale the picture lands one to
    // one.
    p.drawImage(QRectF(0, 0, map.width() * 15.0, map.height() * 15.0), map);
    const QFont font = benchFont();
    for (int i = 0; i < kObjects; ++i) {
        const Box b = objectAt(i);
        p.setPen(QPen(Qt::black, 15));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(QPointF(b.x, b.y), QPointF(b.x + 2100, b.y + 8300)));
        p.drawLine(QPointF(b.x, b.y + 200), QPointF(b.x + 2100, b.y + 200));
        p.setFont(font);
        for (int r = 0; r < kRows; ++r)
            p.drawText(QRectF(b.x + 50, b.y + 250 + r * 200, 2000, 200), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                       QStringLiteral("項目%1").arg(i * kRows + r));
    }
}

QImage previewImage() {
    QImage img(794, 1123, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

void BM_OverlayPassRecordedAndPainted(benchmark::State& state) {
    PageDocument d;
    // An empty page is finished once, outside the timed loop.
    d.startDoc();
    d.endDoc();
    QImage img = previewImage();
    for (auto _ : state) {
        recordOverlay(d);
        QPainter p(&img);
        p.scale(96 / 1440.0, 96 / 1440.0);
        d.paintPage(p);
    }
    state.counters["textBoxes"] = kObjects * kRows;
}

void BM_SameDrawingStraightOntoAnImage(benchmark::State& state) {
    QImage map(794, 1123, QImage::Format_RGB32);
    map.fill(Qt::white);
    QImage img = previewImage();
    for (auto _ : state) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(96 / 1440.0, 96 / 1440.0);
        // img is reused, so the white page covers what the previous iteration drew.
        p.fillRect(QRectF(0, 0, 11906, 16838), Qt::white);
        paintStraight(p, map);
    }
}

void BM_A3PdfWith300DpiMapAndOverlay(benchmark::State& state) {
    PageDocument d;
    d.setPaperSize(8);
    d.setResolution(300);
    d.startDoc();
    // A busy map layer, so the picture does not compress away.
    QRandomGenerator rnd(7);
    QPainter& m = *d.painter();
    for (int i = 0; i < 40000; ++i) {
        m.setPen(QColor::fromRgb(rnd.generate() | 0xFF000000u));
        // A3 at 300 dpi is 3508 by 4961 pixels; lines start inside it, while their ends may reach
        // up to 60 pixels beyond.
        const int x = rnd.bounded(3508), y = rnd.bounded(4961);
        m.drawLine(x, y, x + rnd.bounded(-60, 60), y + rnd.bounded(-60, 60));
    }
    d.endDoc();
    // The overlay is recorded once, after the page is closed, leaving just the PDF writing in the
    // timed loop.
    recordOverlay(d);
    const QString path = QString::fromStdString(bench::ScratchPath("a3.pdf").string());
    for (auto _ : state) {
        if (!d.writePdf(path)) state.SkipWithError("the PDF was not written");
    }
}

}  // namespace

BENCHMARK(BM_OverlayPassRecordedAndPainted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameDrawingStraightOntoAnImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A3PdfWith300DpiMapAndOverlay)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
