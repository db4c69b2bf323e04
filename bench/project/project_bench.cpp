// The layer table of a large project: 2,000 layers, each with its attribute table, read
// at opening and written back at every layer edit and save.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/startup/modDB.h"
#include "app/startup/modFunc.h"
#include "app/startup/layer_table.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"

namespace {

using namespace dorn;

constexpr int kLayers = 2000;

// A project folder with a copy of the template database holding the layers, opened under
// the project transaction as the program opens it.
struct Project {
    // The process id in the name keeps two runs at the same time out of each other's folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("project_bench_" + std::to_string(getpid()));
    std::string file = (dir / "大規模.kvp").string();
    ui::MessageBoxRecorder quiet;

    Project() {
        // Leftovers must go first, because copy_file throws if the target already exists; it also
        // needs the folder to be there.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const auto db = dir / "大規模.mdb";
        std::filesystem::copy_file(std::filesystem::path(DORN_BIN_DIR) / "dorn.mdb", db);
        modGlobal::SetAppPath(dir);
        modGlobal::DbWorkspace = std::make_shared<dao::Workspace>();
        modDB::OpenDb(db.string(), modGlobal::ProjDb, modDB::ConnectString());
        auto& layers = modGlobal::Layers;
        layers.reset();
        for (int i = 1; i <= kLayers; ++i) {
            LayerEntry l;
            // Adding 10000 and dropping the first digit pads to four digits: layer 7 becomes
            // "SHP0007". This holds up to 9999 layers.
            l.Code = "SHP" + std::to_string(10000 + i).substr(1);
            l.FileType = "SHP";
            l.Name = "取込.道路." + l.Code;
            l.Type = static_cast<std::int16_t>(1 + i % 3);
            l.Draw = true;
            l.Color = 0x00336699 + i;
            l.FontName = "ＭＳ Ｐゴシック";
            l.FontSize = 9;
            l.Index = 500 + i;
            l.MinScale = 1;
            l.MaxScale = vb::Currency::fromDouble(1000000);
            l.IsActive = true;
            l.ZMax = 1;
            l.ZMin = 1;
            layers.append(l);
            // Each layer gets an empty attribute table named after its code, such as A_SHP0007,
            // which the HasAttrTable check after loading relies on.
            modGlobal::ProjDb->Execute("CREATE TABLE [A_" + l.Code +
                                       "] ([Group] INTEGER, [DatID] INTEGER, [名称] VARCHAR(255), [種別] VARCHAR(255))");
        }
        // Writes the layers from memory to the database, so loading has rows to read. The commit
        // makes them permanent, and a new transaction is opened for the measured work.
        modFunc::SaveLayerTable(file);
        modGlobal::DbWorkspace->CommitTrans();
        modGlobal::DbWorkspace->BeginTrans();
    }
    // The database is closed before its workspace, and both before the folder is deleted. Clearing
    // the global layers lets the next Project start empty.
    ~Project() {
        modDB::CloseDb(modGlobal::ProjDb);
        modGlobal::DbWorkspace->Close();
        modGlobal::Layers.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_LoadLayerTable(benchmark::State& state) {
    // Set up again on each call of the function, which the library may make several times to
    // settle the iteration count, but outside the timed loop.
    Project project;
    for (auto _ : state) {
        if (!modFunc::LoadLayerTable()) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(modGlobal::Layers.UBound());
    }
    // Layers count from 1, so the upper bound equals the number of layers. The last one stands as
    // a sample for the attribute table lookup.
    if (modGlobal::Layers.UBound() != kLayers || !modGlobal::Layers[kLayers].HasAttrTable)
        state.SkipWithError("wrong table");
    // One item is one layer, so the reported rate is layers per second.
    state.SetItemsProcessed(state.iterations() * kLayers);
}
BENCHMARK(BM_LoadLayerTable)->Unit(benchmark::kMillisecond);

void BM_SaveLayerTable(benchmark::State& state) {
    // The constructor has already saved once, so the timed saves find a stored layer table in
    // place.
    Project project;
    for (auto _ : state)
        if (!modFunc::SaveLayerTable(project.file)) state.SkipWithError("save failed");
    state.SetItemsProcessed(state.iterations() * kLayers);
}
BENCHMARK(BM_SaveLayerTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
