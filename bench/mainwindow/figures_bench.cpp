// Deleting a selection of 10,000 figures with their rows: one editable layer of 10,000
// points with labels, an attribute row and a registered picture and application each; and
// the same with the layer linked to an external table whose rows two figures share.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <unistd.h>
#include <vector>

#include "app/mainwindow/modFigures.h"
#include "app/startup/attribute_table.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "bench/support/qt_bench_main.h"
#include "common/com/dispatch.h"
#include "common/dao/dao.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace {

using namespace dorn;
namespace fs = std::filesystem;
namespace G = modGlobal;

// Even, so that the linked table's kFigures / 2 rows pair up exactly with the figures.
constexpr int kFigures = 10000;

// Builds the project, the map and the list of figures to delete, and clears it all away again.
// Only one may exist at a time: it fills the global database, workspace and layer lists, and its
// folder is named by process id alone, so a second one would remove the first one's folder.
struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("dorn_figures_bench_" + std::to_string(::getpid()));
    com::ComPtr<mapcontrol::CKelvra4Ctrl> map = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    std::vector<modFigures::Figure> figures;

    explicit Fixture(bool linked) {
        // Copying the database fails if the target already exists, so anything left under the same
        // process id goes first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        const auto file = dir / "p.mdb";
        // The picture and application tables filled below are not created here; they come with
        // this copy of dorn.mdb.
        fs::copy_file(fs::path(DORN_BIN_DIR) / "dorn.mdb", file);
        G::DbWorkspace = std::make_shared<dao::Workspace>();
        modDB::OpenDb(file.string(), G::ProjDb, modDB::ConnectString());
        auto& db = *G::ProjDb;
        std::vector<std::string> names = {"番号", "名称"};
        modFunc::CreateAttributeTable(db, "0001", names);
        map->resize(800, 600);
        map->KvrInit();
        map->KvrAddLayer("0001", 0, mapcontrol::LTypePoint, 0);
        map->KvrAddLayer("0001_LABEL", 0, mapcontrol::LTypeText, 0);
        for (int id = 1; id <= kFigures; ++id) {
            // The points form a grid 10 units apart with 100 to a row: id 250 lies at (500, 20).
            const double x[] = {double(id % 100) * 10}, y[] = {double(id / 100) * 10}, z[] = {0};
            map->KvrAddDatEx("0001", 0, id, 0, x, y, z);
            // The label carries the id and group of its point, in the layer named with the suffix
            // _LABEL. Deleting from the map alone relies on this to find both.
            map->KvrAddDatEx("0001_LABEL", 0, id, 0, x, y, z);
            // The 番号 value is (id + 1) / 2 in whole numbers: ids 1 and 2 get 1, ids 3 and 4 get 2,
            // and id 10000 gets 5000. Two neighbouring figures thus share each number.
            db.Execute("INSERT INTO [A_0001] ([Group], [DatID], [番号], [名称]) VALUES (0, ?, ?, 'x')",
                       {id, std::to_string((id + 1) / 2)});
            db.Execute("INSERT INTO [T_画像] ([LCode], [Group], [ID], [Index]) VALUES ('0001', 0, ?, 1)", {id});
            db.Execute("INSERT INTO [T_APP呼出] ([LCode], [Group], [ID], [Index]) VALUES ('0001', 0, ?, 1)", {id});
            figures.push_back({"0001", 0, id});
        }
        G::Layers.reset();
        LayerEntry l;
        l.Code = "0001";
        l.Type = 1;
        l.IsEdit = true;
        l.HasAttrTable = true;
        G::Layers.append(l);
        G::LinkDefinitions.reset();
        if (linked) {
            db.Execute("CREATE TABLE [L_台帳] ([コード] VARCHAR(20) PRIMARY KEY, [番号] VARCHAR(20))");
            // One row for each number from 1 to 5000, so every figure has a linked row, and that
            // row is shared with its pair.
            for (int k = 1; k <= kFigures / 2; ++k)
                db.Execute("INSERT INTO [L_台帳] VALUES (?, ?)", {"K" + std::to_string(k), std::to_string(k)});
            LinkDefinition d;
            d.Code = "0001";
            d.Name = "台帳";
            d.Table = "L_台帳";
            d.IsEdit = "1";
            d.AtrKey.append("1");
            d.LnkKey.append("2");
            G::LinkDefinitions.append(d);
        }
    }
    // The database is closed before the workspace it was opened under, and the folder goes last
    // because it holds the file. Emptying the global lists lets the next fixture start from
    // nothing.
    ~Fixture() {
        modDB::CloseDb(G::ProjDb);
        G::DbWorkspace->Close();
        G::DbWorkspace.reset();
        G::Layers.reset();
        G::LinkDefinitions.reset();
        fs::remove_all(dir);
    }
};

// A deletion uses up its figures, so every iteration gets a new fixture, built and torn down with
// timing paused. The timed part is the deletion, with its progress calls, and one closing redraw.
void run(benchmark::State& state, bool linked) {
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Fixture>(linked);
        modFigures::DeletionHost host;
        // Answers the confirmation at once, as nobody is there to do it.
        host.confirm = [] { return true; };
        // Redraws the map and handles waiting events, so the cost of showing progress is part of
        // the result. It holds f by reference, and is only called while the fixture is alive.
        host.progress = [&f] {
            f->map->KvrReDraw();
            QApplication::processEvents();
        };
        state.ResumeTiming();
        const auto r = modFigures::DeleteFigures(*f->map, *G::ProjDb, f->figures, host);
        f->map->KvrReDraw();
        state.PauseTiming();
        // Besides the reported result, the point layer itself must be empty. Leaving the loop here
        // still destroys the fixture, as f belongs to the loop body.
        if (!r.deleted || r.failed || f->map->KvrGetLayDatCnt("0001", 0) != 0) {
            state.SkipWithError("not deleted");
            break;
        }
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFigures);
}

// The two halves apart: the rows in the database, the figures in the map control.
void BM_DeleteRowsOnly(benchmark::State& state) {
    // The map is left untouched, and no table is linked. Constructing the deleter falls inside the
    // timed part.
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Fixture>(false);
        state.ResumeTiming();
        modFigures::FigureRowDeleter rows(*G::ProjDb);
        for (const auto& fig : f->figures) rows.DeleteRows(fig);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFigures);
}

void BM_DeleteFromMapOnly(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Fixture>(false);
        state.ResumeTiming();
        // Removes each point and then its label, with no redraw and no change to the database
        // rows.
        for (const auto& fig : f->figures) {
            f->map->KvrDelDat(fig.code, fig.group, fig.id);
            f->map->KvrDelDat(fig.code + "_LABEL", fig.group, fig.id);
        }
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFigures);
}

void BM_DeleteFigures(benchmark::State& state) { run(state, false); }
void BM_DeleteLinkedFigures(benchmark::State& state) { run(state, true); }

// The iteration count is fixed because the library would otherwise choose it from the timed part
// alone, and repeat the untimed building of the fixture as often.
BENCHMARK(BM_DeleteRowsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteFromMapOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteFigures)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteLinkedFigures)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
