// Spatial selection over many drawn data, and overlays of large polygons.

#include "mapcontrol/store/geometry/buffering.h"
#include "mapcontrol/store/map_data_store.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace dorn::mapcontrol;

namespace {

// A simple polygon of n vertices around (cx, cy), closing point included.
std::vector<Point3> starPolygon(std::mt19937& rng, double cx, double cy, double r, int n) {
    std::uniform_real_distribution<double> rad(0.6 * r, r);
    std::vector<Point3> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double rr = rad(rng);
        p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a), 0});
    }
    p.push_back(p.front());
    return p;
}

// A 100-vertex query polygon against 10,000 drawn polygons of 100 vertices.
void BM_TestAreaIntersects(benchmark::State& state) {
    std::mt19937 rng(7);
    auto s = std::make_unique<CMapDataStore>();
    s->Init();
    s->view().pixelsPerMetre = 4000;
    s->AllocGroup("P", 1, LTypePolygon, "", 1, 0, 0);
    for (int i = 0; i < 10000; ++i) {
        s->AddDatum("P", 1, i + 1, 0);
        const auto p = starPolygon(rng, (i % 100) * 100.0, (i / 100) * 100.0, 45, 99);
        std::vector<double> x, y, z(p.size(), 0.0);
        for (const auto& q : p) x.push_back(q.x), y.push_back(q.y);
        s->AddDatumEx("P", 1, i + 1, x, y, z);
    }
    GroupRecord& g = s->groupMutable(0);
    g.inView = 1;
    for (auto& d : g.data) d.drawn = 1, d.inView = 1;
    ViewFrame frame;
    frame.pixelMetric = 4000;
    const auto q3 = starPolygon(rng, 5000, 5000, 700, 99);
    std::vector<Point2> query;
    for (const auto& q : q3) query.push_back({q.x, q.y});
    const int op = static_cast<int>(state.range(0));
    for (auto _ : state) {
        s->TestArea(query, op, frame);
        benchmark::DoNotOptimize(s->CountActiveData());
    }
}
BENCHMARK(BM_TestAreaIntersects)->Arg(2)->Arg(6)->Arg(3)->Unit(benchmark::kMillisecond);

// Intersection and union of two 5,000-vertex polygons; with 2, the intersection where the
// first walks back along one of its edges every 50 vertices, which the overlay reads by the
// faces of its edges rather than as a simple ring.
void BM_Overlay(benchmark::State& state) {
    std::mt19937 rng(11);
    auto a = starPolygon(rng, 0, 0, 1000, 5000);
    const auto b = starPolygon(rng, 500, 300, 1000, 5000);
    if (state.range(0) == 2)
        for (std::size_t k = 5000; k > 1; k -= 50) a.insert(a.begin() + static_cast<std::ptrdiff_t>(k), a[k - 2]);
    std::vector<Point3> ca, cb, out;
    CMapDataStore::CleanPointList(a, ca);
    CMapDataStore::CleanPointList(b, cb);
    for (auto _ : state) {
        if (state.range(0) == 1)
            CMapDataStore::BufferPolygonUnion(ca, cb, out);
        else
            BufferPolygon(ca, cb, out);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_Overlay)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
