// Importing a river base map sheet of 50,000 arcs of 10 points through the river base map
// reader made by ProgID (KelvraKiban, registered by the build) into a fresh project, with
// the longest time the window waits for its events meanwhile and the time to the first
// feature, which the reader's parse of the whole file takes up.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/import/basemaps/modImportBaseMap.h"
#include "app/import/import_support.h"
#include "app/startup/modGlobal.h"
#include "bench/support/import_project.h"

namespace fs = std::filesystem;
namespace G = dorn::modGlobal;
using namespace dorn;

namespace {

constexpr int kArcs = 50000;
constexpr int kPoints = 10;

// The sheet's river centre lines (k-kasen.arc of the shipped T_DAT): arcs in rows across
// the grid square, positions 0-10000.
const fs::path& riverSheet() {
    static const QTemporaryDir dir;
    static const fs::path folder = [] {
        const fs::path f = fs::path(dir.path().toStdString()) / "533945";
        fs::create_directories(f);
        std::string body;
        char line[64];
        for (int a = 0; a < kArcs; ++a) {
            body += "RVCL,0," + std::to_string(a + 1) + "," + std::to_string(kPoints) + "\r\n";
            const double y0 = (a / 250) * 50.0, x0 = (a % 250) * 40.0;
            for (int p = 0; p < kPoints; ++p) {
                std::snprintf(line, sizeof line, "%.1f,%.1f\r\n", x0 + p * 4.0, y0 + (p % 2) * 20.5);
                body += line;
            }
        }
        std::ofstream out(f / "k-kasen.arc", std::ios::binary);
        out << "FH,533945,0," << (kArcs * (kPoints + 1) + 1) << "," << kArcs << ",0,0,0,0,10000,10000\r\n" << body;
        return f;
    }();
    return folder;
}

void BM_ImportRiverSheet(benchmark::State& state) {
    const fs::path folder = riverSheet();
    G::SetAppPath(DORN_BIN_DIR);  // the shipped system database
    double gapMs = 0, firstFeatureMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<bench::ImportProject>();
        QElapsedTimer clock;
        qint64 last = 0;
        double gap = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gap = std::max(gap, (now - last) / 1e6);
            last = now;
        });
        // Start to the first feature: the system database, the reader and its parse of the sheet.
        modImport::FeatureObserver = [&](std::int64_t n) {
            if (n == 1) firstFeatureMs += clock.nsecsElapsed() / 1e6;
        };
        tick.start(0);
        clock.start();
        state.ResumeTiming();
        if (!modImport::ImportRiverBaseMap(*project->ctrl, folder.string() + "/", true, *G::ProjDb, "河川基盤", 1)) {
            state.SkipWithError("the import failed");
            break;
        }
        state.PauseTiming();
        gap = std::max(gap, (clock.nsecsElapsed() - last) / 1e6);
        gapMs = std::max(gapMs, gap);
        if (project->ctrl->KvrGetLayDatCnt("KB0001", 1) != kArcs) {
            state.SkipWithError("arcs missing");
            break;
        }
        modImport::FeatureObserver = nullptr;
        project.reset();
        state.ResumeTiming();
    }
    state.counters["arcs"] = kArcs;
    state.counters["longest_gap_ms"] = gapMs;
    state.counters["first_feature_ms"] = firstFeatureMs / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kArcs);
}
BENCHMARK(BM_ImportRiverSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
