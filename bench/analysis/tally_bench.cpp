// The overlay area tally over 100,000 target squares of the map control with their
// attribute rows: one source polygon covering all of them, one covering a hundredth, and
// the buffer tally of 1,000 sources. bench/analysis/peers.py times shapely's STRtree and
// intersection().area on the same shapes.

#include <QApplication>
#include <benchmark/benchmark.h>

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

constexpr int kTargets = 100000;
constexpr int kColumns = 400;  // 400 x 250 squares of 10 m with 2 m gaps
constexpr double kCell = 12, kSide = 10;

std::vector<double> ring(double x1, double y1, double x2, double y2, bool yes) {
    return yes ? std::vector<double>{x1, x2, x2, x1, x1} : std::vector<double>{y1, y1, y2, y2, y1};
}

struct Project {
    bench::ScratchDatabase db{"dorn_tally_bench"};
    com::ComPtr<CKelvra4Ctrl> ctrl = com::makeObject<CKelvra4Ctrl>();

    Project() {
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
        for (int i = 0; i < kTargets; ++i) {
            const double x = (i % kColumns) * kCell, y = (i / kColumns) * kCell;
            ctrl->KvrAddDatEx("TGT", 1, i + 1, 0, ring(x, y, x + kSide, y + kSide, true),
                              ring(x, y, x + kSide, y + kSide, false), z);
            db.db->Execute("INSERT INTO [A_TGT] VALUES (1, ?, ?)", {i + 1, values[i % 5]});
        }
        ctrl->KvrAddLayer("SRC", 1, LTypePolygon, 0);
    }
    void source(int id, double x1, double y1, double x2, double y2) {
        // A diamond-cornered octagon, so that its edges cut the squares.
        const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
        std::vector<double> x, y;
        for (int k = 0; k <= 8; ++k) {
            const double a = (k % 8) * 3.14159265358979 / 4 + 0.3;
            x.push_back(cx + rx * std::cos(a) / 0.93);
            y.push_back(cy + ry * std::sin(a) / 0.93);
        }
        ctrl->KvrAddDatEx("SRC", 1, id, 0, x, y, std::vector<double>(x.size(), 0.0));
    }
};

Project& project() {
    static Project p;
    return p;
}

// The rows and their areas summed in row order: --benchmark_format=json prints the sum in
// full, so runs before and after a change of the overlay can be compared.
void count(benchmark::State& state, const modTally::TallyResult& r) {
    double area = 0;
    for (const auto& row : r.rows) area += row.area;
    state.counters["rows"] = static_cast<double>(r.rows.size());
    state.counters["area"] = area;
}

void run(benchmark::State& state, double fraction) {
    Project& p = project();
    p.ctrl->KvrDelLayDat("SRC");
    p.ctrl->KvrAddLayer("SRC", 1, LTypePolygon, 0);
    const double w = kColumns * kCell * std::sqrt(fraction), h = (kTargets / kColumns) * kCell * std::sqrt(fraction);
    p.source(1, 0, 0, w, h);
    modTally::TallyResult r;
    Feedback feedback;
    for (auto _ : state) {
        r = modTally::OverlayTally(*p.ctrl, *p.db.db, {"TGT", 2}, {"SRC", 1, 1, {}}, feedback);
        if (r.failed()) state.SkipWithError("failed");
    }
    count(state, r);
}

void BM_OneSourceOverAll100kTargets(benchmark::State& s) { run(s, 1.0); }
void BM_OneSourceOverAHundredthOf100kTargets(benchmark::State& s) { run(s, 0.01); }

void BM_1000SourcesOver100kTargets(benchmark::State& state) {
    Project& p = project();
    p.ctrl->KvrDelLayDat("SRC");
    p.ctrl->KvrAddLayer("SRC", 1, LTypePolygon, 0);
    std::vector<modTally::Source> sources;
    for (int i = 0; i < 1000; ++i) {
        // 40 x 25 sources, each over about 3 x 3 squares.
        const double x = (i % 40) * 10 * kCell + 5, y = (i / 40) * 10 * kCell + 5;
        p.source(i + 1, x, y, x + 3 * kCell, y + 3 * kCell);
        sources.push_back({"SRC", 1, i + 1, {}});
    }
    modTally::TallyResult r;
    Feedback feedback;
    for (auto _ : state) {
        r = modTally::BufferTally(*p.ctrl, *p.db.db, {"TGT", 2}, sources, true, feedback);
        if (r.failed()) state.SkipWithError("failed");
    }
    count(state, r);
}

}  // namespace

BENCHMARK(BM_OneSourceOverAll100kTargets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OneSourceOverAHundredthOf100kTargets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_1000SourcesOver100kTargets)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
