// One range print of a full-screen canvas (1920 x 1080) onto an A3 landscape page at
// 600 dpi, written as PDF: the outline, the snapshot hand-over, the fit and the page.

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include "app/print/rangeprint/range_print.h"
#include "bench/support/qt_bench_main.h"
#include "common/com/dispatch.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/support/test_services.h"

using namespace dorn;
using namespace dorn::mainwindow;

namespace {

class BenchHost : public RangePrintHost {
public:
    BenchHost() : ctrl(com::makeObject<mapcontrol::CKelvra4Ctrl>()), canvas(1920, 1080, QImage::Format_RGB32) {
        services.setMap(ctrl.get());
        ctrl->resize(1920, 1080);
        ctrl->KvrInit();
        // A busy map picture: many short coloured lines, so the page image does not compress away.
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        QRandomGenerator rnd(7);
        for (int i = 0; i < 20000; ++i) {
            p.setPen(QColor::fromRgb(rnd.generate() | 0xFF000000u));
            const int x = rnd.bounded(1920), y = rnd.bounded(1080);
            p.drawLine(x, y, x + rnd.bounded(-40, 40), y + rnd.bounded(-40, 40));
        }
    }
    RangePrintChoice ShowRangePrintOptions() override { return {8, 2, QStringLiteral("範囲印刷")}; }
    QImage DrawMapViewToDC() override { return canvas; }
    double twipsPerPixelX() override { return 15; }
    double twipsPerPixelY() override { return 15; }
    std::unique_ptr<QPrinter> OpenPrinter() override {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setResolution(600);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QDir::temp().filePath("rangeprint_bench.pdf"));
        return p;
    }
    void setBusyPointer(bool) override {}

    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl;
    // The map the services serve is this control.
    test::TestServices services;
    QImage canvas;
};

void BM_PrintRangeA3At600Dpi(benchmark::State& state) {
    BenchHost host;
    for (auto _ : state) {
        RangeDrag d;
        d.RangeX2 = 1920 * 15, d.RangeY2 = 1080 * 15;
        d.RangeMapX2 = 1000, d.RangeMapY2 = 500;
        PrintRange(host, d);
    }
}
BENCHMARK(BM_PrintRangeA3At600Dpi)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
