// Per-point cost of the elevation-mesh conversions: Tokyo to JGD2000 by the grid, then the
// plane rectangular or UTM projection. Needs ../shared/data/TKY2JGD.par for the shift.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/geodesy/plane_rect.h"
#include "common/geodesy/shift_grid.h"
#include "common/geodesy/utm.h"
#include "readers/elevation/mesh_import.h"
#include "bench/support/scratch_folder.h"

namespace {

using namespace dorn::geodesy;

// Times coordinate conversions over a fixed lattice of points, the loading of the shift grid, and
// a whole mesh file read with both steps applied. The grid and the lattice are built on first use
// and then shared, and the benchmarks fetch them before their loops so that building them is not
// timed. Those that need the grid file skip themselves with a message when it cannot be had, while
// the plane-only ones run without it. The path is joined from two adjacent literals, so
// DORN_SHARED_DATA must expand to a string literal.
const std::filesystem::path kGrid = DORN_SHARED_DATA "/TKY2JGD.par";

const ShiftGrid* grid() {
    // Loaded once and kept until the process ends. A failed load is not tried again: later calls
    // find loaded() false and return null too, so callers must test the pointer.
    static ShiftGrid* g = [] {
        auto* s = new ShiftGrid;
        s->LoadShiftGrid(kGrid);
        return s;
    }();
    return g->loaded() ? g : nullptr;
}

// 10^6 points on a 1000 x 1000 lattice over the Kanto plain, as mesh files lay them out.
const std::vector<LatLon>& points() {
    static const std::vector<LatLon> p = [] {
        std::vector<LatLon> v;
        v.reserve(1000000);
        // Latitude runs from 35.6 to 36.1994 in the outer loop and longitude from 139.2 to
        // 139.9992 in the inner one, so consecutive points are neighbours along a parallel.
        for (int i = 0; i < 1000; ++i)
            for (int j = 0; j < 1000; ++j) v.push_back({35.6 + i * 0.0006, 139.2 + j * 0.0008});
        return v;
    }();
    return p;
}

void BM_ShiftAndPlane(benchmark::State& state) {
    const ShiftGrid* g = grid();
    if (!g) return state.SkipWithError("TKY2JGD.par not found");
    const auto& pts = points();
    for (auto _ : state) {
        double sum = 0;
        for (const LatLon& p : pts) {
            const auto j = g->ShiftTokyoToJgd(p.lat, p.lon);
            // A point for which the grid gives no shift is projected unshifted, so every point
            // still goes through the projection.
            const LatLon q = j ? *j : p;
            sum += LatLonToPlaneRect(q.lat, q.lon, 9, 1)->x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pts.size()));
}
BENCHMARK(BM_ShiftAndPlane)->Unit(benchmark::kMillisecond);

void BM_ShiftAndUtm(benchmark::State& state) {
    const ShiftGrid* g = grid();
    if (!g) return state.SkipWithError("TKY2JGD.par not found");
    const auto& pts = points();
    for (auto _ : state) {
        double sum = 0;
        for (const LatLon& p : pts) {
            const auto j = g->ShiftTokyoToJgd(p.lat, p.lon);
            const LatLon q = j ? *j : p;
            // UTM zone 54 spans 138 to 144 degrees east, which holds the whole lattice.
            sum += LatLonToUtm(q.lat, q.lon, 54, 1)->easting;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pts.size()));
}
BENCHMARK(BM_ShiftAndUtm)->Unit(benchmark::kMillisecond);

void BM_PlaneOnly(benchmark::State& state) {
    const auto& pts = points();
    for (auto _ : state) {
        double sum = 0;
        for (const LatLon& p : pts) sum += LatLonToPlaneRect(p.lat, p.lon, 9, 1)->x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pts.size()));
}
BENCHMARK(BM_PlaneOnly)->Unit(benchmark::kMillisecond);

void BM_PlaneInverse(benchmark::State& state) {
    const auto& pts = points();
    for (auto _ : state) {
        double sum = 0;
        // The lattice is turned into rough metre offsets instead of being projected first, which
        // keeps the forward projection out of the timing. Latitude 35.6 gives -0.3 * 111000 =
        // -33300 and longitude 139.2 gives -0.4 * 90000 = -36000, so the inputs stay within about
        // 36 km of the zone's origin.
        for (const LatLon& p : pts)
            sum += PlaneRectToLatLon((p.lat - 35.9) * 111000, (p.lon - 139.6) * 90000, 9, 1)->lat;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pts.size()));
}
BENCHMARK(BM_PlaneInverse)->Unit(benchmark::kMillisecond);

void BM_LoadGrid(benchmark::State& state) {
    if (!std::filesystem::exists(kGrid)) return state.SkipWithError("TKY2JGD.par not found");
    for (auto _ : state) {
        // A new object for each pass, so every load starts from an empty grid.
        ShiftGrid g;
        benchmark::DoNotOptimize(g.LoadShiftGrid(kGrid));
    }
}
BENCHMARK(BM_LoadGrid)->Unit(benchmark::kMillisecond);

// One ".sem" file (102,400 points, a first-level square over Tokyo) read with the shift and
// the zone 9 projection, as the mesh import does it.
void BM_SemFileShiftPlane(benchmark::State& state) {
    if (!std::filesystem::exists(kGrid)) return state.SkipWithError("TKY2JGD.par not found");
    const auto path = dorn::bench::ScratchFolder("geodesy_bench") / "5339.sem";
    {
        // The enclosing block closes the stream, and so flushes the file, before the import reads
        // it.
        std::ofstream out(path, std::ios::binary);
        std::string h = "533900";
        // Pads the header to 225 characters; with the 320 flags the first line is 545 characters
        // before its line end.
        h.resize(225, ' ');
        out << h << std::string(320, '1') << "\r\n";
        char num[16];
        for (int w = 1; w <= 320; ++w) {
            std::snprintf(num, sizeof num, "533900%3d", w);
            out << num;
            for (int j = 0; j < 320; ++j) {
                // Width 5 keeps the records at a fixed length of 9 + 320 * 5 = 1609 characters.
                // The values run from 13, at w = 1 and j = 0, to 4160 + 2233 = 6393 at the far
                // corner, so none outgrows its field.
                std::snprintf(num, sizeof num, "%5d", (w * 13 + j * 7) % 30000);
                out << num;
            }
            out << "\r\n";
        }
    }
    dorn::elevation::MeshImport imp;
    imp.SetCoordType(9, 0, 1, kGrid.string());
    std::vector<double> x(102400), y(102400), z(102400);
    std::vector<std::int32_t> use(102400);
    for (auto _ : state) {
        benchmark::DoNotOptimize(imp.GetFile(path.string(), "", {x, y, z, use}));
        // 320 rows of 320 values make 102400. A partial read would look fast, so it ends the
        // benchmark with an error instead of giving a time.
        if (imp.pointsRead() != 102400) return state.SkipWithError("short read");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 102400));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SemFileShiftPlane)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
