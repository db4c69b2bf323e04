// Whole JPGIS imports into a project (real map control, the project database under its
// transaction): a 100 MB second-generation file through the streaming reader and a 50 MB
// first-generation file through the document tree, with the longest wait of the window
// for its events and the peak memory against the file's size. Run one benchmark a
// process (--benchmark_filter) for a true peak.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/import/import_support.h"
#include "app/jpgis/jpgis_procedures.h"
#include "app/import/modImport.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "bench/jpgis/jpgis_bench_files.h"
#include "bench/support/import_project.h"
#include "bench/support/process_memory.h"
#include "bench/support/qt_bench_main.h"
#include "bench/support/scratch_folder.h"
#include "common/dao/dao.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace fs = std::filesystem;
namespace G = dorn::modGlobal;
using namespace dorn;

namespace {

using Project = bench::ImportProject;

void importFile(benchmark::State& state, const fs::path& file) {
    std::int64_t features = 0;
    double longestGapMs = 0, peakOverFile = 0, readMs = 0, buildMs = 0, afterMs = 0, tailGapMs = 0, readGapMs = 0;
    const double before = dorn::bench::statusMb("VmRSS:");
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<Project>();
        // The window's view of the import: a zero timer fires at every pass of the pump.
        QElapsedTimer clock;
        double gap = 0, readGap = 0;
        qint64 last = 0, firstFeature = -1, lastFeature = -1;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gap = std::max(gap, (now - last) / 1e6);
            if (firstFeature < 0) readGap = gap;
            last = now;
        });
        // The first feature ends the read, the last one the layer building; what follows
        // is the dispatcher's registration.
        modImport::FeatureObserver = [&](std::int64_t n) {
            lastFeature = clock.nsecsElapsed();
            if (n == 1) firstFeature = lastFeature;
        };
        tick.start(0);
        state.ResumeTiming();
        clock.start();
        if (!modImport::ImportByFormat(*project->ctrl, file.string(), "JPGIS", 0, 0)) {
            state.SkipWithError("import failed");
            break;
        }
        state.PauseTiming();
        tick.stop();
        modImport::FeatureObserver = nullptr;
        const qint64 end = clock.nsecsElapsed();
        // The gap that runs into the registration, apart.
        tailGapMs = (end - std::max(last, lastFeature)) / 1e6;
        longestGapMs = std::max(longestGapMs, gap);
        readGapMs = readGap;
        readMs = firstFeature / 1e6;
        buildMs = (lastFeature - firstFeature) / 1e6;
        afterMs = (end - lastFeature) / 1e6;
        features = 0;
        for (const LayerEntry& e : G::Layers) features += project->ctrl->KvrGetLayDatCnt(e.Code, 1);
        peakOverFile = (dorn::bench::statusMb("VmHWM:") - before) / (double(fs::file_size(file)) / (1024 * 1024));
        project.reset();
        state.ResumeTiming();
    }
    state.counters["features"] = static_cast<double>(features);
    state.counters["longest_pump_gap_ms"] = longestGapMs;
    state.counters["registration_gap_ms"] = tailGapMs;
    state.counters["read_gap_ms"] = readGapMs;
    state.counters["read_ms"] = readMs;
    state.counters["build_ms"] = buildMs;
    state.counters["registration_ms"] = afterMs;
    state.counters["peak_over_file"] = peakOverFile;
    state.counters["file_MB"] = double(fs::file_size(file)) / (1024 * 1024);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(file)));
}

void BM_ImportSecondGenerationSax(benchmark::State& state) {
    importFile(state, dorn::bench::jpgisSecondGeneration(bench::ScratchPath().string()));
}
BENCHMARK(BM_ImportSecondGenerationSax)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ImportFirstGenerationTree(benchmark::State& state) {
    importFile(state, dorn::bench::jpgisFirstGeneration(bench::ScratchPath().string()));
}
BENCHMARK(BM_ImportFirstGenerationTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DORN_COM_REGISTRY")) setenv("DORN_COM_REGISTRY", DORN_BIN_DIR "/registry.ini", 1);
    G::SetAppPath(DORN_BIN_DIR);
    modImport::RegisterJpgisProcedures();
    return dorn::bench::runOffscreen<QApplication>(argc, argv);
}
