// The overlay area tally over 100,000 target squares of the map control with their
// attribute rows: one source polygon covering all of them (and all of a million), one
// covering a hundredth, and the buffer tally of 1,000 sources. Beside them, their peers on the same shapes through
// GEOS's C API in this program: for the 1,000 sources an STRtree and intersection's area per
// candidate (what shapely's STRtree does); for one source the prepared source, each target
// it covers at its own area and only the others intersected (shapely's vectorised way).
// bench/analysis/peers.py times shapely itself.

#include <QApplication>
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "app/analysis/tally/modTally.h"
#include "app/startup/feedback.h"
#include "app/startup/modGlobal.h"
#include "bench/support/qt_bench_main.h"
#include "bench/support/scratch_database.h"
#include "common/com/dispatch.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

using namespace dorn;
using namespace dorn::mapcontrol;

namespace {

// Squares of 10 m with 2 m gaps, in rows of `columns`.
struct Grid {
    int targets, columns;
    double width() const;
    double height() const;
};
constexpr Grid kHundredThousand{100000, 400}, kMillion{1000000, 1250};
constexpr double kCell = 12, kSide = 10;
double Grid::width() const { return columns * kCell; }
double Grid::height() const { return (targets / columns) * kCell; }

std::vector<double> ring(double x1, double y1, double x2, double y2, bool yes) {
    return yes ? std::vector<double>{x1, x2, x2, x1, x1} : std::vector<double>{y1, y1, y2, y2, y1};
}

struct Project {
    bench::ScratchDatabase db;
    com::ComPtr<CKelvra4Ctrl> ctrl = com::makeObject<CKelvra4Ctrl>();

    explicit Project(Grid grid) : db("dorn_tally_bench_" + std::to_string(grid.targets)) {
        modGlobal::ProjCoordType = 9;
        modGlobal::ProjDatum = 1;
        modGlobal::ProjMaxGroupNo = 1;
        ctrl->resize(800, 600);
        ctrl->KvrInit();
        ctrl->KvrAddLayer("TGT", 1, LTypePolygon, 0);
        db.db->Execute("CREATE TABLE [A_TGT] ([Group] INTEGER, [DatID] INTEGER, [用途] VARCHAR(20))");
        db.db->Execute("CREATE INDEX [A_TGT$GroupDatID] ON [A_TGT] ([Group], [DatID])");
        const char* values[] = {"住宅", "商業", "工業", "農地", "山林"};
        const std::vector<double> z(5, 0.0);
        for (int i = 0; i < grid.targets; ++i) {
            const double x = (i % grid.columns) * kCell, y = (i / grid.columns) * kCell;
            ctrl->KvrAddDatEx("TGT", 1, i + 1, 0, ring(x, y, x + kSide, y + kSide, true),
                              ring(x, y, x + kSide, y + kSide, false), z);
            db.db->Execute("INSERT INTO [A_TGT] VALUES (1, ?, ?)", {i + 1, values[i % 5]});
        }
        ctrl->KvrAddLayer("SRC", 1, LTypePolygon, 0);
    }
    void source(int id, double x1, double y1, double x2, double y2) {
        std::vector<double> x, y;
        octagon(x1, y1, x2, y2, x, y);
        ctrl->KvrAddDatEx("SRC", 1, id, 0, x, y, std::vector<double>(x.size(), 0.0));
    }
    // A diamond-cornered octagon, so that its edges cut the squares.
    static void octagon(double x1, double y1, double x2, double y2, std::vector<double>& x, std::vector<double>& y) {
        const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
        x.clear(), y.clear();
        for (int k = 0; k <= 8; ++k) {
            const double a = (k % 8) * 3.14159265358979 / 4 + 0.3;
            x.push_back(cx + rx * std::cos(a) / 0.93);
            y.push_back(cy + ry * std::sin(a) / 0.93);
        }
    }
};

// The 1,000 sources of the buffer tally: 40 x 25, each over about 3 x 3 squares.
void thousandSources(const std::function<void(int, double, double, double, double)>& f) {
    for (int i = 0; i < 1000; ++i) {
        const double x = (i % 40) * 10 * kCell + 5, y = (i / 40) * 10 * kCell + 5;
        f(i, x, y, x + 3 * kCell, y + 3 * kCell);
    }
}

// The targets as GEOS geometries in an STRtree, made once, outside the timing; sources on
// the six decimals that the map control keeps, so that the sums compare to the last digit.
struct Peer {
    GEOSContextHandle_t h = GEOS_init_r();
    std::vector<GEOSGeometry*> targets;
    GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);

    explicit Peer(Grid grid) {
        for (int i = 0; i < grid.targets; ++i) {
            const double x = (i % grid.columns) * kCell, y = (i / grid.columns) * kCell;
            targets.push_back(polygon(ring(x, y, x + kSide, y + kSide, true), ring(x, y, x + kSide, y + kSide, false)));
            GEOSSTRtree_insert_r(h, tree, targets.back(), reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
        }
        // The tree is built on its first query.
        std::vector<int> none;
        GEOSGeometry* far = polygon({-9, -8, -8, -9, -9}, {-9, -9, -8, -8, -9});
        candidates(far, none);
        GEOSGeom_destroy_r(h, far);
    }
    ~Peer() {
        GEOSSTRtree_destroy_r(h, tree);
        for (GEOSGeometry* g : targets) GEOSGeom_destroy_r(h, g);
        GEOS_finish_r(h);
    }
    GEOSGeometry* polygon(const std::vector<double>& x, const std::vector<double>& y) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(x.size()), 2);
        for (std::size_t k = 0; k < x.size(); ++k) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(k), x[k], y[k]);
        return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
    }
    GEOSGeometry* source(double x1, double y1, double x2, double y2) {
        std::vector<double> x, y;
        Project::octagon(x1, y1, x2, y2, x, y);
        for (double& v : x) v = std::nearbyint(v * 1e6) / 1e6;
        for (double& v : y) v = std::nearbyint(v * 1e6) / 1e6;
        return polygon(x, y);
    }
    void candidates(const GEOSGeometry* g, std::vector<int>& out) {
        out.clear();
        GEOSSTRtree_query_r(
            h, tree, g, [](void* item, void* list) {
                static_cast<std::vector<int>*>(list)->push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(item)));
            },
            &out);
    }
    double area(const GEOSGeometry* g) {
        double a = 0;
        GEOSArea_r(h, g, &a);
        return a;
    }
};

// Made when a benchmark first asks for its grid.
Peer& peer(Grid grid = kHundredThousand) {
    static Peer hundredThousand(kHundredThousand);
    if (grid.targets == kHundredThousand.targets) return hundredThousand;
    static Peer million(kMillion);
    return million;
}

void countPeer(benchmark::State& state, const std::array<double, 5>& sums) {
    double area = 0;
    int rows = 0;
    for (double a : sums) area += a, rows += a > 0;
    state.counters["rows"] = rows;
    state.counters["area"] = area;
}

Project& project(Grid grid = kHundredThousand) {
    static Project hundredThousand(kHundredThousand);
    if (grid.targets == kHundredThousand.targets) return hundredThousand;
    static Project million(kMillion);
    return million;
}

// The rows, their areas summed in row order and each row's area: --benchmark_format=json
// prints them in full, so runs before and after a change of the overlay can be compared.
void count(benchmark::State& state, const modTally::TallyResult& r) {
    double area = 0;
    for (std::size_t k = 0; k < r.rows.size(); ++k) {
        area += r.rows[k].area;
        if (k < 5) state.counters["area" + std::to_string(k + 1)] = r.rows[k].area;
    }
    state.counters["rows"] = static_cast<double>(r.rows.size());
    state.counters["area"] = area;
}

// Every iteration gives the first one's rows to the last bit: the overlay and the reads
// share the work among threads, and no sharing may change a sum.
bool sameRows(const modTally::TallyResult& a, const modTally::TallyResult& b) {
    if (a.rows.size() != b.rows.size()) return false;
    for (std::size_t k = 0; k < a.rows.size(); ++k)
        if (a.rows[k].attr != b.rows[k].attr || a.rows[k].area != b.rows[k].area) return false;
    return true;
}

void run(benchmark::State& state, Grid grid, double fraction) {
    Project& p = project(grid);
    p.ctrl->KvrDelLayDat("SRC");
    p.ctrl->KvrAddLayer("SRC", 1, LTypePolygon, 0);
    const double w = grid.width() * std::sqrt(fraction), h = grid.height() * std::sqrt(fraction);
    p.source(1, 0, 0, w, h);
    modTally::TallyResult r, first;
    Feedback feedback;
    for (auto _ : state) {
        r = modTally::OverlayTally(*p.ctrl, *p.db.db, {"TGT", 2}, {"SRC", 1, 1, {}}, feedback);
        if (r.failed()) state.SkipWithError("failed");
        if (first.rows.empty()) first = r;
        else if (!sameRows(first, r)) state.SkipWithError("the rows differ from the first iteration's");
    }
    count(state, r);
}

void BM_OneSourceOverAll100kTargets(benchmark::State& s) { run(s, kHundredThousand, 1.0); }
void BM_OneSourceOverAHundredthOf100kTargets(benchmark::State& s) { run(s, kHundredThousand, 0.01); }
void BM_OneSourceOverAll1MTargets(benchmark::State& s) { run(s, kMillion, 1.0); }

// The source prepared; a target it covers counts at its own area, any other is intersected.
void runPeer(benchmark::State& state, Grid grid, double fraction) {
    Peer& p = peer(grid);
    const double w = grid.width() * std::sqrt(fraction), h = grid.height() * std::sqrt(fraction);
    GEOSGeometry* src = p.source(0, 0, w, h);
    std::array<double, 5> sums{};
    std::vector<int> near;
    for (auto _ : state) {
        sums = {};
        const GEOSPreparedGeometry* prepared = GEOSPrepare_r(p.h, src);
        p.candidates(src, near);
        for (int i : near) {
            const GEOSGeometry* t = p.targets[static_cast<std::size_t>(i)];
            if (GEOSPreparedCovers_r(p.h, prepared, t) == 1) {
                sums[static_cast<std::size_t>(i % 5)] += p.area(t);
            } else if (GEOSPreparedIntersects_r(p.h, prepared, t) == 1) {
                GEOSGeometry* x = GEOSIntersection_r(p.h, src, t);
                sums[static_cast<std::size_t>(i % 5)] += p.area(x);
                GEOSGeom_destroy_r(p.h, x);
            }
        }
        GEOSPreparedGeom_destroy_r(p.h, prepared);
    }
    GEOSGeom_destroy_r(p.h, src);
    countPeer(state, sums);
}

void BM_GeosPreparedPeerOneSourceOverAll100kTargets(benchmark::State& s) { runPeer(s, kHundredThousand, 1.0); }
void BM_GeosPreparedPeerOneSourceOverAHundredthOf100kTargets(benchmark::State& s) {
    runPeer(s, kHundredThousand, 0.01);
}
void BM_GeosPreparedPeerOneSourceOverAll1MTargets(benchmark::State& s) { runPeer(s, kMillion, 1.0); }

// Each source's candidates from the STRtree, intersected one by one.
void BM_GeosStrtreePeer1000SourcesOver100kTargets(benchmark::State& state) {
    Peer& p = peer();
    std::vector<GEOSGeometry*> sources;
    thousandSources([&](int, double x1, double y1, double x2, double y2) { sources.push_back(p.source(x1, y1, x2, y2)); });
    std::array<double, 5> sums{};
    std::vector<int> near;
    for (auto _ : state) {
        sums = {};
        for (GEOSGeometry* s : sources) {
            p.candidates(s, near);
            for (int i : near) {
                GEOSGeometry* x = GEOSIntersection_r(p.h, s, p.targets[static_cast<std::size_t>(i)]);
                sums[static_cast<std::size_t>(i % 5)] += p.area(x);
                GEOSGeom_destroy_r(p.h, x);
            }
        }
    }
    for (GEOSGeometry* s : sources) GEOSGeom_destroy_r(p.h, s);
    countPeer(state, sums);
}

void BM_1000SourcesOver100kTargets(benchmark::State& state) {
    Project& p = project();
    p.ctrl->KvrDelLayDat("SRC");
    p.ctrl->KvrAddLayer("SRC", 1, LTypePolygon, 0);
    std::vector<modTally::Source> sources;
    thousandSources([&](int i, double x1, double y1, double x2, double y2) {
        p.source(i + 1, x1, y1, x2, y2);
        sources.push_back({"SRC", 1, i + 1, {}});
    });
    modTally::TallyResult r, first;
    Feedback feedback;
    for (auto _ : state) {
        r = modTally::BufferTally(*p.ctrl, *p.db.db, {"TGT", 2}, sources, true, feedback);
        if (r.failed()) state.SkipWithError("failed");
        if (first.rows.empty()) first = r;
        else if (!sameRows(first, r)) state.SkipWithError("the rows differ from the first iteration's");
    }
    count(state, r);
}

}  // namespace

BENCHMARK(BM_OneSourceOverAll100kTargets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OneSourceOverAHundredthOf100kTargets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GeosPreparedPeerOneSourceOverAll100kTargets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GeosPreparedPeerOneSourceOverAHundredthOf100kTargets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_1000SourcesOver100kTargets)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GeosStrtreePeer1000SourcesOver100kTargets)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OneSourceOverAll1MTargets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GeosPreparedPeerOneSourceOverAll1MTargets)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
