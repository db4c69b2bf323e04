// Frame change of a million loaded points into a plane zone and back.

#include "mapcontrol/store/coord_converter.h"
#include "mapcontrol/store/coord_frame_change.h"
#include "mapcontrol/store/map_data_store.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace dorn::mapcontrol;

namespace {

// 10,000 lines of 100 points in 10 groups, walking across about 40 x 40 km around Tokyo so
// that consecutive points mostly share a grid square.
std::unique_ptr<CMapDataStore> makeStore() {
    auto s = std::make_unique<CMapDataStore>();
    s->Init();
    std::vector<double> x(100), y(100), z(100, 0.0);
    for (int g = 0; g < 10; ++g) {
        const double ox = g % 2 ? 3170000.0 : 0.0, oy = g % 2 ? 4280000.0 : 0.0;
        s->AllocGroup("L", g + 1, LTypeLine, "", 1, ox, oy);
        for (int d = 0; d < 1000; ++d) {
            const double bx = 3150000.0 + (d % 40) * 1000.0 + g * 97.0, by = 4260000.0 + (d / 25) * 1000.0;
            for (int i = 0; i < 100; ++i) {
                x[i] = bx + i * 37.5 - ox;
                y[i] = by + i * 21.25 - oy;
            }
            s->AddDatum("L", g + 1, d + 1, 0);
            s->AddDatumEx("L", g + 1, d + 1, x, y, z);
        }
    }
    return s;
}

void BM_ConvertToPlaneFrame(benchmark::State& state) {
    auto s = makeStore();
    CFrameChange f(*s);
    for (auto _ : state) {
        f.ConvertToPlaneFrame(9);
        state.PauseTiming();
        f.RestoreMeshFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ConvertToPlaneFrame)->Unit(benchmark::kMillisecond);

void BM_RestoreMeshFrame(benchmark::State& state) {
    auto s = makeStore();
    CFrameChange f(*s);
    for (auto _ : state) {
        state.PauseTiming();
        f.ConvertToPlaneFrame(9);
        state.ResumeTiming();
        f.RestoreMeshFrame();
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_RestoreMeshFrame)->Unit(benchmark::kMillisecond);

// Restoring data that were all added in the plane frame: every point through the inverse.
void BM_RestoreChangedData(benchmark::State& state) {
    auto s = makeStore();
    CFrameChange f(*s);
    for (auto _ : state) {
        state.PauseTiming();
        f.ConvertToPlaneFrame(9);
        for (int i = 0; s->indexPair(i).group >= 0; ++i)
            for (DatumRecord& d : s->groupMutable(s->indexPair(i).group).data) d.clearKeptPoints();
        state.ResumeTiming();
        f.RestoreMeshFrame();
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_RestoreChangedData)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
