// Cost of one mouse move during an edit of a 20,000-point line at 1920 x 1080: the moved
// overlay copy, the vertex hit test under the cursor and the vertex-add rubber band, each
// with the recompose it triggers.

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include "bench/support/first_run.h"
#include "bench/support/qt_bench_main.h"

#include "common/com/dispatch.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

using namespace dorn;
using namespace dorn::mapcontrol;

namespace {

constexpr int kPoints = 20000;

com::ComPtr<CKelvra4Ctrl> makeControl(int runMode) {
    auto c = com::makeObject<CKelvra4Ctrl>();
    c->setPixelMetric(1000);
    c->resize(1920, 1080);
    c->KvrInit();
    c->paintOffscreen();
    c->store().view().Zoom = 1000;  // one map unit a pixel
    c->KvrMakeLayer("ln", LTypeLine);
    c->KvrAddLayer("ln", 1, LTypeLine, 0);
    std::vector<double> x(kPoints), y(kPoints), z(kPoints, 5.0);
    for (int i = 0; i < kPoints; ++i) {
        x[i] = 20 + 1880.0 * i / kPoints;
        y[i] = -540 - 300 * ((i / 50) % 2);
    }
    c->KvrAddDatEx("ln", 1, 1, 0, x, y, z);
    c->KvrReDraw();
    c->KvrDatEditor("ln", 1, 1, runMode);
    return c;
}

void moveTo(QWidget* w, QPoint p) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// range(0): the run mode (250 move, 200 vertex hit test, 210 rubber band).
void BM_EditMouseMove(benchmark::State& state) {
    auto c = makeControl(static_cast<int>(state.range(0)));
    bench::FirstRun first(state, __func__ + std::to_string(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        first.start();
        moveTo(c.get(), QPoint(400 + (i % 2) * 7, 500 + (i % 3) * 5));
        first.stop();
        ++i;
    }
}
BENCHMARK(BM_EditMouseMove)->Arg(250)->Arg(200)->Arg(210)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
