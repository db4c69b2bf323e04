// The import dialog: a run of the 50 MB MIF/MID pair as the user starts it (the longest
// time the window waits for its events, and how soon the wait window's abort button takes
// effect), and the file list of a folder of 10,000 files.

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/import/dialog/folder_lists.h"
#include "app/import/dialog/frmImport.h"
#include "app/import/import_support.h"
#include "app/startup/frmWait.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "bench/support/import_project.h"
#include "bench/support/mif_pair.h"
#include "bench/support/scratch_folder.h"
#include "common/ui/messagebox.h"
#include "common/ui/treeview.h"
#include "tests/support/test_services.h"

namespace fs = std::filesystem;
namespace G = dorn::modGlobal;
using namespace dorn;

namespace {

const fs::path& mifFolder() {
    static const fs::path folder = [] {
        const fs::path f = bench::ScratchPath("pair");
        fs::create_directories(f);
        bench::writeMifPair(f / "big.mif");
        return f;
    }();
    return folder;
}

struct BenchHost : ImportDialogHost, test::TestServices {
    QWidget main;
    BenchHost() { owner = &main; }
    void SetMapVisible(bool) override {}
    void SetLayerPanelEnabled(bool) override {}
    bool NavigatorShown() override { return false; }
    void UpdateNavigatorFrame() override {}
    bool DataPaneShown() override { return false; }
    void SetCmbBox() override {}
};

// The dialog over a fresh project, the pair's file chosen.
struct DialogRun {
    bench::ImportProject project;
    BenchHost host;
    frmImport* form = nullptr;
    DialogRun() {
        // The project's workspace is new: the system database joins it afresh.
        modDB::CloseDb(G::SystemDb);
        modDB::OpenDb((G::AppPath() / "dornsys.mdb").string(), G::SystemDb, modDB::ConnectString());
        host.setMap(&*project.ctrl);
        ImportDialogMemory().LastFolder = mifFolder().string();
        form = &ShowImportDialog(host, nullptr);
        form->treeMap->selectNode("MIF");
        form->treeMap_NodeClick("MIF");
        if (form->File1->count() > 0) form->File1->item(0)->setSelected(true);
    }
    // Empty when the dialog is set up for the run.
    std::string problem() const {
        if (form->treeMap->selectedKey() != "MIF") return "no MIF kind in the catalogue";
        if (form->File1->selectedNames() != std::vector<std::string>{"big.mif"}) return "big.mif is not listed";
        return {};
    }
    // An abort stays asked for until the wait window shows again, which the benchmarks
    // after these do not show: it is cleared here, as the program's next import would.
    ~DialogRun() {
        UnloadImportDialog();
        G::AbortRequested = G::ImportAbortRequested = false;
    }
};

// The longest wait between two passes of the event loop during the run, from the click to
// the report; a zero timer fires at every pass.
void BM_DialogRunMifPair(benchmark::State& state) {
    double longestMs = 0, afterParseMs = 0;
    std::int64_t features = 0;
    ui::MessageBoxRecorder boxes;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<DialogRun>();
        if (!run->problem().empty()) {
            state.SkipWithError(run->problem().c_str());
            break;
        }
        QElapsedTimer clock;
        qint64 last = -1;
        double gap = 0, gapAfterParse = 0;
        bool parsed = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0) {
                const double g = (now - last) / 1e6;
                gap = std::max(gap, g);
                if (parsed) gapAfterParse = std::max(gapAfterParse, g);
            }
            last = now;
        });
        modImport::FeatureObserver = [&](std::int64_t n) {
            if (n == 1) parsed = true;
            features = n;
        };
        tick.start(0);
        clock.start();
        state.ResumeTiming();
        run->form->Command1_Click(0);
        state.PauseTiming();
        tick.stop();
        modImport::FeatureObserver = nullptr;
        if (boxes.boxes().empty() || boxes.boxes().back().text != "取り込みが完了しました。") {
            std::string said;
            for (const auto& b : boxes.boxes()) said.append(b.text).append(" / ");
            state.SkipWithError(std::string("the run did not complete: ").append(said).c_str());
            break;
        }
        boxes.clear();
        longestMs = std::max(longestMs, gap);
        afterParseMs = std::max(afterParseMs, gapAfterParse);
        run.reset();
        state.ResumeTiming();
    }
    state.counters["features"] = static_cast<double>(features);
    state.counters["longest_pump_gap_ms"] = longestMs;
    state.counters["longest_gap_after_parse_ms"] = afterParseMs;
}
BENCHMARK(BM_DialogRunMifPair)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The user confirms the abort question half-way through the features; the time from the
// confirmation until the dialog is back (the partial group removed, the window restored).
void BM_DialogAbortLatency(benchmark::State& state) {
    double worstMs = 0;
    ui::MessageBoxRecorder boxes;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<DialogRun>();
        QElapsedTimer sinceAbort;
        modImport::FeatureObserver = [&](std::int64_t n) {
            if (n == 100000) {
                boxes.answer(ui::ResOk);
                forms::frmWait->cmdAbort->click();
                sinceAbort.start();
            }
        };
        state.ResumeTiming();
        run->form->Command1_Click(0);
        const double ms = sinceAbort.isValid() ? sinceAbort.nsecsElapsed() / 1e6 : -1;
        state.PauseTiming();
        modImport::FeatureObserver = nullptr;
        if (ms < 0 || boxes.boxes().size() != 1) {
            state.SkipWithError("the abort was not seen");
            break;
        }
        boxes.clear();
        worstMs = std::max(worstMs, ms);
        run.reset();
        state.ResumeTiming();
    }
    state.counters["abort_to_restored_ms"] = worstMs;
}
BENCHMARK(BM_DialogAbortLatency)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

const fs::path& manyFiles() {
    static const fs::path folder = [] {
        const fs::path f = bench::ScratchPath("many");
        fs::create_directories(f);
        const char* ext[] = {".pnt", ".PGN", ".arc", ".atr", ".txt"};
        for (int i = 0; i < 10000; ++i) std::ofstream(f / std::string("f").append(std::to_string(i)).append(ext[i % 5]));
        return f;
    }();
    return folder;
}

// The file list pointed at a folder of 10,000 files: listed, matched and sorted. Argument:
// the number of patterns (1: "*.txt", 4: the river base map's).
void BM_ListTenThousandFiles(benchmark::State& state) {
    const fs::path folder = manyFiles();
    importdlg::FileList list;
    list.setPattern(state.range(0) == 1 ? "*.txt" : "*.pnt;*.pgn;*.arc;*.atr");
    for (auto _ : state) {
        list.setPath(folder.string());
        benchmark::DoNotOptimize(list.count());
    }
    state.counters["listed"] = list.count();
}
BENCHMARK(BM_ListTenThousandFiles)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
