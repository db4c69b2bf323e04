// The field calculator over 100,000 rows: [A]*2+1 written into a field, and $[GisArea]
// of 100,000 polygons of the map control. The peer is the same UPDATE as one statement
// through SQLite's C API, in a savepoint of the same connection on the same table;
// bench/analysis/peers.py runs it in the sqlite3 command-line program.

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "app/analysis/fieldcalc/modFieldCalc.h"
#include "app/startup/feedback.h"
#include "app/startup/modGlobal.h"
#include "bench/support/qt_bench_main.h"
#include "bench/support/scratch_database.h"
#include "common/com/dispatch.h"
#include "common/dao/dao.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

using namespace dorn;
using namespace dorn::mapcontrol;

namespace {

constexpr int kRows = 100000;

struct Project {
    bench::ScratchDatabase db{"dorn_fieldcalc_bench"};
    com::ComPtr<CKelvra4Ctrl> ctrl = com::makeObject<CKelvra4Ctrl>();

    Project() {
        modGlobal::ProjCoordType = 9;
        modGlobal::ProjDatum = 1;
        ctrl->resize(800, 600);
        ctrl->KvrInit();
        ctrl->KvrAddLayer("L", 1, LTypePolygon, 0);
        db.db->Execute("CREATE TABLE [A_L] ([Group] INTEGER, [DatID] INTEGER, [A] DOUBLE, [N] DOUBLE)");
        db.db->Execute("CREATE INDEX [A_L$GroupDatID] ON [A_L] ([Group], [DatID])");
        const std::vector<double> z(5, 0.0);
        for (int i = 0; i < kRows; ++i) {
            const double x = (i % 400) * 12, y = (i / 400) * 12;
            const std::vector<double> px = {x, x + 10, x + 10, x, x}, py = {y, y, y + 10, y + 10, y};
            ctrl->KvrAddDatEx("L", 1, i + 1, 0, px, py, z);
            db.db->Execute("INSERT INTO [A_L] VALUES (1, ?, ?, 0)", {i + 1, i * 0.5});
        }
        // [N] holds what both benchmarks write, so that neither pays for the rows growing
        // from 0 to those values (page splits) as the first would.
        dao::Savepoint warm(*db.db);
        db.db->Execute("UPDATE [A_L] SET [N] = [A]*2+1");
        warm.Release();
    }
};

Project& project() {
    static Project p;
    return p;
}

void run(benchmark::State& state, const char* expression) {
    Project& p = project();
    Feedback feedback;
    for (auto _ : state) {
        const auto r = modFieldCalc::Calculate(*p.db.db, *p.ctrl, "L", "N", expression, false, feedback);
        if (!r.ok || r.rows != kRows) state.SkipWithError(r.error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ATimesTwoPlusOneOver100kRows(benchmark::State& s) { run(s, "[A]*2+1"); }

void BM_Sqlite3UpdateOver100kRows(benchmark::State& state) {
    sqlite3* h = project().db.db->handle();
    for (auto _ : state) {
        char* error = nullptr;
        if (sqlite3_exec(h, "SAVEPOINT peer; UPDATE [A_L] SET [N] = [A]*2+1; RELEASE peer;", nullptr, nullptr,
                         &error) != SQLITE_OK) {
            state.SkipWithError(error ? error : "update failed");
            sqlite3_free(error);
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
void BM_GisAreaOver100kPolygons(benchmark::State& s) { run(s, "$[GisArea]"); }

}  // namespace

BENCHMARK(BM_ATimesTwoPlusOneOver100kRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sqlite3UpdateOver100kRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GisAreaOver100kPolygons)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
