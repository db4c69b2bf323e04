// Area and length of every one of 100,000 polygons held by the map control, each read
// afresh from the control: in a plane project, and in a latitude/longitude project where
// every feature goes through the choice of the nearest zone and the projection.

#include <QApplication>
#include <benchmark/benchmark.h>

#include "app/mainwindow/measures/modMeasure.h"
#include "app/startup/modGlobal.h"
#include "bench/support/qt_bench_main.h"
#include "common/com/dispatch.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

using namespace dorn;
using namespace dorn::mapcontrol;

namespace {

constexpr int kFeatures = 100000;

// Squares of eight vertices (nine points with the closing copy) on a grid; in stored
// latitude/longitude units around 35.7 N 139.7 E for the latitude/longitude project.
com::ComPtr<CKelvra4Ctrl> makeControl(bool latLon) {
    auto c = com::makeObject<CKelvra4Ctrl>();
    c->setPixelMetric(1000);
    c->resize(800, 600);
    c->KvrInit();
    c->KvrAddLayer("pg", 1, LTypePolygon, 0);
    const double ox = latLon ? 39.7 * 80000 : 0, oy = latLon ? 35.7 * 120000 : 0;
    const double s = latLon ? 8 : 10;  // about 10 m
    std::vector<double> x(9), y(9), z(9, 0.0);
    const double ux[] = {0, 0.5, 1, 1, 1, 0.5, 0, 0, 0}, uy[] = {0, 0, 0, 0.5, 1, 1, 1, 0.5, 0};
    for (int i = 0; i < kFeatures; ++i) {
        const double bx = ox + (i % 400) * s * 2, by = oy + (i / 400) * s * 2;
        for (int k = 0; k < 9; ++k) {
            x[k] = bx + ux[k] * s;
            y[k] = by + uy[k] * s;
        }
        c->KvrAddDatEx("pg", 1, i + 1, 0, x, y, z);
    }
    return c;
}

void run(benchmark::State& state, bool latLon, bool length) {
    modGlobal::ProjCoordType = latLon ? 0 : 9;
    modGlobal::ProjDatum = 1;
    auto c = makeControl(latLon);
    for (auto _ : state) {
        double total = 0;
        for (int i = 1; i <= kFeatures; ++i)
            total += length ? modMeasure::GetFeatureLength(*c, "pg", 1, i) : modMeasure::GetFeatureArea(*c, "pg", 1, i);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kFeatures);
}

void BM_AreaOf100kPlane(benchmark::State& s) { run(s, false, false); }
void BM_AreaOf100kLatLon(benchmark::State& s) { run(s, true, false); }
void BM_LengthOf100kLatLon(benchmark::State& s) { run(s, true, true); }

}  // namespace

BENCHMARK(BM_AreaOf100kPlane)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaOf100kLatLon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LengthOf100kLatLon)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
