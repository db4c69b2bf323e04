// Click and hover on a drawn map at 1920 x 1080: 100,000 features (points, lines of 10
// points, polygons of 6 points) drawn once, then the searches a click or a rest of the
// pointer runs.

#include "mapcontrol/view/render/back_buffers.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "bench/support/qt_bench_main.h"

#include <random>

using namespace dorn::mapcontrol;

namespace {

// Builds a map of points, lines and polygons, draws it once, and then times the searches behind
// clicks, hovering, vertex snapping and rectangle selection. The benchmarks share one map, built
// on first use, except the large polygon's, which has a map of its own. Building and drawing
// finish before a timed loop starts, so only the searches are measured. The search points come
// from a fixed sequence over the features or from a corner kept free of them.
const QSize kClient(1920, 1080);
const IntRect kRect{0, 0, 1920, 1080};

// The store and the frame are declared first because the drawer and the buffers are constructed
// from them. The constructor leaves a map that is filled, sorted and drawn.
struct Map {
    CMapDataStore store;
    ViewFrame frame;
    CMapDrawer drawer{store};
    MapBuffers buffers{store, frame, drawer};
    QImage window{kClient, QImage::Format_RGB32};

    explicit Map(bool features = true) {
        store.Init();
        store.view().Zoom = 3779;  // one map unit a pixel
        buffers.CreateBackBuffers(kClient, DeviceMetric{3779, 96});
        frame.AreaLeft = frame.AreaTop = -1e7;
        frame.AreaRight = frame.AreaBottom = 1e7;
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> x(0, 1919), y(0, 1079), d(-15, 15);
        const char* codes[] = {"P", "L", "G"};
        const int types[] = {LTypePoint, LTypeLine, LTypePolygon};
        // 100,000 features in all. Without features the three layers and their groups are still
        // made, but stay empty.
        const int counts[] = {features ? 30000 : 0, features ? 40000 : 0, features ? 30000 : 0};
        std::vector<double> xs, ys, zs;
        for (int k = 0; k < 3; ++k) {
            store.MakeLayer(codes[k], types[k]);
            store.SetLayerDisplay(codes[k], 1);
            store.SetLayerActive(codes[k], 1);
            store.SetLayerEditFlag(codes[k], 1);
            store.layerMutable(store.FindLayer(codes[k])).index = k + 1;  // points on top
            // Ten groups per layer.
            for (int g = 1; g <= 10; ++g) store.AllocGroup(codes[k], g, types[k], "", k + 1, 0, 0);
            for (int i = 0; i < counts[k]; ++i) {
                // Data go round the ten groups while the id counts through the layer: i = 13
                // becomes id 14 in group 4.
                const int grp = 1 + i % 10;
                // A start right of 1550 and below 730 is drawn again. A line can drift 9 * 15 =
                // 135 units from its start, so it stays left of 1685 or above 865, at least 115
                // units from the empty click at (1800, 950).
                double cx = x(rng), cy = y(rng);
                while (cx > 1550 && cy > 730) cx = x(rng), cy = y(rng);  // an empty corner
                xs.clear(), ys.clear();
                if (types[k] == LTypePoint) {
                    xs = {cx}, ys = {-cy};
                } else if (types[k] == LTypeLine) {
                    double px = cx, py = cy;
                    for (int j = 0; j < 10; ++j) {
                        xs.push_back(px), ys.push_back(-py);
                        px += d(rng), py += d(rng);
                    }
                } else {
                    for (int j = 0; j < 5; ++j) {
                        // Five corners 72 degrees apart, each with its own radius between 4 and
                        // 19, which gives an irregular outline.
                        const double a = j * 2 * 3.14159265 / 5, r = 4 + std::abs(d(rng));
                        xs.push_back(cx + r * std::cos(a)), ys.push_back(-(cy + r * std::sin(a)));
                    }
                    // The first corner again closes the ring, making the sixth point.
                    xs.push_back(xs[0]), ys.push_back(ys[0]);
                }
                zs.assign(xs.size(), 0.0);
                store.AddDatum(codes[k], grp, i + 1, 0);
                store.AddDatumEx(codes[k], grp, i + 1, xs, ys, zs);
            }
        }
        store.SortIndex();
        // Drawn only after the sort, and once, so that the searches run on a drawn map.
        QPainter p(&window);
        buffers.Redraw(p, kClient, 0);
    }
};

// Built on the first call, not at program load, so it comes after main has handed over to the
// application. Callers fetch it before their loop, which keeps the build out of the timing.
Map& map() {
    static Map m;
    return m;
}

// Clicks spread over the window, and one in its empty corner.
QPoint clickAt(int i) { return QPoint(97 + (i * 389) % 1400, 61 + (i * 211) % 650); }
// Inside the corner that the constructor keeps free, and out of reach of clickAt, whose points
// stay within x 97 to 1496 and y 61 to 710.
const QPoint kEmpty(1800, 950);

void BM_SelectDataAtPoint(benchmark::State& state) {
    Map& m = map();
    const int cycle = static_cast<int>(state.range(0));
    int i = 0;
    for (auto _ : state) {
        // The sequence is fixed: i = 4 gives x = 97 + 1556 % 1400 = 253 and y = 61 + 844 % 650 =
        // 255.
        const QPoint c = clickAt(i++);
        benchmark::DoNotOptimize(m.store.SelectDataAtPoint(c.x(), c.y(), kRect, 1, 0, 0, 0, 0, cycle, 0));
    }
}
// A plain click stops at the first group with a hit; a Shift-click walks all of them.
BENCHMARK(BM_SelectDataAtPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A click on nothing walks every group.
void BM_SelectDataAtPointMiss(benchmark::State& state) {
    Map& m = map();
    for (auto _ : state)
        benchmark::DoNotOptimize(m.store.SelectDataAtPoint(kEmpty.x(), kEmpty.y(), kRect, 1, 0, 0, 0, 0, 0, 0));
}
BENCHMARK(BM_SelectDataAtPointMiss)->Unit(benchmark::kMillisecond);

void BM_PickDataForEdit(benchmark::State& state) {
    Map& m = map();
    int i = 0;
    for (auto _ : state) {
        const QPoint c = clickAt(i++);
        benchmark::DoNotOptimize(m.store.PickDataForEdit(c.x(), c.y(), kRect, 1, 0, 0, 0, 0, 0));
    }
}
BENCHMARK(BM_PickDataForEdit)->Unit(benchmark::kMillisecond);

void BM_HintSearch(benchmark::State& state) {
    Map& m = map();
    // Declared outside the loop, so that making the string is not part of each pass.
    std::string code;
    int grp = 0, i = 0;
    for (auto _ : state) {
        const QPoint c = clickAt(i++);
        benchmark::DoNotOptimize(m.store.HintSearch(code, grp, c.x(), c.y(), kRect, 1, 0, 0, 0, 0));
    }
}
BENCHMARK(BM_HintSearch)->Unit(benchmark::kMillisecond);

// Where nothing lies under the pointer the hint looks at every drawn feature.
void BM_HintSearchMiss(benchmark::State& state) {
    Map& m = map();
    std::string code;
    int grp = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(m.store.HintSearch(code, grp, kEmpty.x(), kEmpty.y(), kRect, 1, 0, 0, 0, 0));
}
BENCHMARK(BM_HintSearchMiss)->Unit(benchmark::kMillisecond);

void BM_FindNearestVertex(benchmark::State& state) {
    Map& m = map();
    int idx = 0, grp = 0, i = 0;
    double vx = 0, vy = 0;
    for (auto _ : state) {
        // Even passes look among the features and odd ones in the empty corner, so the reported
        // time is a mean of both cases.
        const QPoint c = i % 2 ? kEmpty : clickAt(i);
        ++i;
        benchmark::DoNotOptimize(m.store.FindNearestVertex(idx, grp, vx, vy, c.x(), c.y(), 0, 0));
    }
}
BENCHMARK(BM_FindNearestVertex)->Unit(benchmark::kMillisecond);

void BM_SelectDataInRect(benchmark::State& state) {
    Map& m = map();
    // 500 by 400 pixels, about a tenth of the window.
    for (auto _ : state) m.store.SelectDataInRect(IntRect{400, 300, 900, 700}, 0, 0, 0, 0, 0);
}
BENCHMARK(BM_SelectDataInRect)->Unit(benchmark::kMillisecond);

// A click inside a polygon of 100,000 vertices, more than 1,000 pixels across: tested in
// map units.
void BM_LargePolygonClick(benchmark::State& state) {
    // Static, because the library may call the function several times while it settles the
    // iteration count; the polygon is built only once.
    static Map* big = [] {
        auto* m = new Map(false);
        m->store.MakeLayer("BIG", LTypePolygon);
        m->store.SetLayerDisplay("BIG", 1);
        m->store.SetLayerActive("BIG", 1);
        m->store.AllocGroup("BIG", 1, LTypePolygon, "", 0, 0, 0);
        std::vector<double> xs, ys, zs;
        for (int i = 0; i < 100000; ++i) {
            // The radius waves between 1460 and 1540 round the window's centre. The window's
            // corners are about 1101 from there, so the whole window lies inside the polygon and
            // its outline is off screen.
            const double a = i * 2 * 3.14159265358979 / 100000, r = 1500 + 40 * std::sin(a * 60);
            xs.push_back(960 + r * std::cos(a)), ys.push_back(-(540 + r * std::sin(a)));
        }
        xs.push_back(xs[0]), ys.push_back(ys[0]);
        zs.assign(xs.size(), 0.0);
        m->store.AddDatum("BIG", 1, 1, 0);
        m->store.AddDatumEx("BIG", 1, 1, xs, ys, zs);
        // The constructor has already sorted and drawn the empty map, so both steps are repeated
        // now that the polygon is in.
        m->store.SortIndex();
        QPainter p(&m->window);
        m->buffers.Redraw(p, kClient, 0);
        return m;
    }();
    int hits = 0;
    for (auto _ : state) benchmark::DoNotOptimize(hits = big->store.SelectDataAtPoint(960, 540, kRect, 1, 0, 0, 0, 0, 0, 0));
    // Reports the last search's result, which shows whether the click found the polygon.
    state.counters["hits"] = hits;
}
BENCHMARK(BM_LargePolygonClick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QGuiApplication>(argc, argv); }
