// 10^5 squares of 0.6 pixel, all in a 400 x 300 view: drawn into a caller's picture as the
// lens does, and as the control's own redraw. range(0) 1 draws the outlines as well.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "bench/support/qt_bench_main.h"

#include "common/com/dispatch.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

using namespace dorn;
using namespace dorn::mapcontrol;

namespace {

// Builds a control holding a grid of tiny squares and times two ways of drawing it. makeControl
// loads and styles the layer and paints once before handing the control over, so neither benchmark
// times the loading. One benchmark then draws into a QImage through a painter, the other has the
// control redraw itself at the same scale.
constexpr int kSquares = 100000;
// Works out at 37800. At 3780 pixels per metre a square 6 map units wide covers 6 / 4000 * 400 =
// 0.6 pixel.
constexpr std::int32_t kZoom = 4000 * 3780 / 400;  // 4000 map units over 400 pixels

com::ComPtr<CKelvra4Ctrl> makeControl(bool outline) {
    auto c = com::makeObject<CKelvra4Ctrl>();
    c->setPixelMetric(3780);
    c->resize(400, 300);
    c->KvrInit();
    c->KvrAddLayer("sq", 0, LTypePolygon, 1);
    int id = 0;
    for (int r = 0; r < 250; ++r)
        for (int col = 0; col < 400; ++col) {
            // Steps of 10 by 12 units over 400 columns and 250 rows fill 4000 x 3000 units centred
            // on the origin, which is the whole view at kZoom.
            const double x0 = -2000 + col * 10.0, y0 = -1500 + r * 12.0;
            const std::vector<double> x{x0, x0 + 6, x0 + 6, x0}, y{y0, y0, y0 + 6, y0 + 6}, z(4, 0.0);
            c->KvrAddDatEx("sq", 0, ++id, 0, x, y, z);
        }
    c->KvrSetLayDspMode("sq", true);
    c->KvrSetLayColor("sq", 0x0000FF);
    c->KvrSetLayOutLineMode("sq", outline ? 0 : 1);
    c->KvrSortLayer();
    c->paintOffscreen();
    return c;
}

void BM_SmallPolygonsIntoPicture(benchmark::State& state) {
    auto c = makeControl(state.range(0) != 0);
    QImage pic(400, 300, QImage::Format_RGB32);
    pic.setDotsPerMeterX(3780);
    pic.setDotsPerMeterY(3780);
    double dx = 0;
    for (auto _ : state) {
        pic.fill(Qt::white);
        QPainter p(&pic);
        c->KvrUserDcDrawEx(&p, 0, 0, 300, 400, dx, 0, kZoom, 0);
        // Alternates between 0 and 0.5, so no two consecutive passes make the same call.
        dx = dx == 0 ? 0.5 : 0;
    }
}
BENCHMARK(BM_SmallPolygonsIntoPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmallPolygonsRedraw(benchmark::State& state) {
    auto c = makeControl(state.range(0) != 0);
    c->put_Zoom(kZoom);
    c->KvrMapJumpToXY(0, 0);
    c->paintOffscreen();
    for (auto _ : state) c->KvrReDraw();
}
BENCHMARK(BM_SmallPolygonsRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
