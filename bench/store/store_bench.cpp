// Bulk building of the map data store, as an import does it.

#include "mapcontrol/store/map_data_store.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace dorn::mapcontrol;

namespace {

// Times filling and re-sorting a map data store, with no drawing. The filling benchmarks make a
// new store on each pass and destroy it with the clock stopped, so that only the insertions and a
// closing count are measured. The re-sort instead keeps one store and changes its layers' display
// indexes on each pass. Data go in by arrays or point by point, and the layers of the group and
// sort benchmarks are named L0, L1 and so on.
std::string layerCode(int i) {
    std::string c(1, 'L');
    c += std::to_string(i);
    return c;
}

// 100,000 data of 10 points each into one group (AddDatum then AddDatumEx per feature).
void BM_AddDataToOneGroup(benchmark::State& state) {
    const int data = static_cast<int>(state.range(0));
    // Allocated once and overwritten for each datum, so the timed loop adds no allocations of its
    // own.
    std::vector<double> x(10), y(10), z(10, 0.0);
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<CMapDataStore>();
        s->Init();
        s->AllocGroup("A", 1, LTypeLine, "", 1, 0, 0);
        state.ResumeTiming();
        for (int i = 0; i < data; ++i) {
            // For i = 5, x runs from 5 to 14 and y from 5 down to -4.
            for (int k = 0; k < 10; ++k) x[k] = i + k, y[k] = i - k;
            s->AddDatum("A", 1, i + 1, 0);
            s->AddDatumEx("A", 1, i + 1, x, y, z);
        }
        benchmark::DoNotOptimize(s->GetGroupDataCount("A", 1));
        state.PauseTiming();
        // Destroyed here, while the clock is stopped; left to the end of the pass, the destructor
        // would be timed.
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddDataToOneGroup)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same through single-point appends.
void BM_AddDataPointByPoint(benchmark::State& state) {
    const int data = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<CMapDataStore>();
        s->Init();
        s->AllocGroup("A", 1, LTypeLine, "", 1, 0, 0);
        state.ResumeTiming();
        for (int i = 0; i < data; ++i) {
            s->AddDatum("A", 1, i + 1, 0);
            // The same coordinates as in BM_AddDataToOneGroup, but with ten calls a datum, a
            // million in all, each naming layer, group and id again.
            for (int k = 0; k < 10; ++k) s->AddDatumPoint("A", 1, i + 1, i + k, i - k, 0);
        }
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddDataPointByPoint)->Arg(100000)->Unit(benchmark::kMillisecond);

// 10,000 groups over 1,000 layers, each new group followed by the drawing-order sort.
void BM_GroupsOverLayers(benchmark::State& state) {
    // With 10,000 groups over 1,000 layers each layer gets ten: g = 2345 goes to L345 as group 2,
    // with 346 as its index argument.
    const int groups = static_cast<int>(state.range(0)), layers = static_cast<int>(state.range(1));
    std::vector<std::string> codes;
    // Made ahead, so that building the strings is not timed.
    for (int l = 0; l < layers; ++l) codes.push_back(layerCode(l));
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<CMapDataStore>();
        s->Init();
        state.ResumeTiming();
        // Interleaved: every layer gets a group before any layer gets its second.
        for (int g = 0; g < groups; ++g) s->AllocGroup(codes[g % layers], g / layers, LTypeLine, "", g % layers + 1, 0, 0);
        benchmark::DoNotOptimize(s->GetIndexCount());
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GroupsOverLayers)->Args({10000, 1000})->Unit(benchmark::kMillisecond);

// One million single-point appends to one datum.
void BM_SinglePointAppends(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<CMapDataStore>();
        s->Init();
        s->AllocGroup("A", 1, LTypeLine, "", 1, 0, 0);
        // The datum exists before the clock starts, which leaves only the appends to measure.
        s->AddDatum("A", 1, 1, 0);
        state.ResumeTiming();
        for (int i = 0; i < points; ++i) s->AddDatumPoint("A", 1, 1, i, -i, 0);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SinglePointAppends)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Re-sorting after display indexes changed, 1,000 layers with ties.
void BM_SortIndexAfterReorder(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    auto s = std::make_unique<CMapDataStore>();
    s->Init();
    for (int l = 0; l < layers; ++l) s->AllocGroup(layerCode(l), 1, LTypeLine, "", l + 1, 0, 0);
    int round = 0;
    for (auto _ : state) {
        ++round;
        // 1,000 layers share 500 values, so l and l + 500 always tie. The round shifts the values
        // on each pass; without it, later passes would set the same indexes again. At least two
        // layers are needed, or the divisor would be zero.
        for (int l = 0; l < layers; ++l) s->SetLayerDisplayIndex(layerCode(l), (l * 7 + round) % (layers / 2));
        s->SortIndex();
    }
}
BENCHMARK(BM_SortIndexAfterReorder)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
