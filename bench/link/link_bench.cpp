// Registering a CSV file of 100,000 lines of 20 columns as a layer's link: the first line
// read, the table imported under a new name and the link registered.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <fstream>

#include "app/layerprops/links/modLayerLink.h"
#include "app/startup/modFunc.h"
#include "bench/support/qt_bench_main.h"
#include "bench/support/scratch_database.h"
#include "common/text/cp932.h"

namespace {

using namespace dorn;

constexpr int kLines = 100000;
constexpr int kColumns = 20;

// Only the pane's refills are asked of the main window, and they cost nothing here.
struct NoWindow : modLayerLink::LinkHost {
    bool DataPaneShown() const override { return false; }
    std::string PaneLayerIndex() const override { return ""; }
    void RefillPaneAttributes() override {}
    std::string PaneLinkName() const override { return ""; }
    void ClearPaneLinkList() override {}
    void SetCmbBox() override {}
    void SetLinkData(const std::string&) override {}
};

void BM_RegisterCsvLink(benchmark::State& state) {
    static bench::ScratchDatabase project("dorn_link_bench");
    const auto file = project.dir / "台帳.csv";
    {
        std::string text = "番号";
        for (int c = 2; c <= kColumns; ++c) text += ",列" + std::to_string(c);
        text += "\r\n";
        for (int r = 0; r < kLines; ++r) {
            for (int c = 1; c <= kColumns; ++c) {
                if (c > 1) text += ',';
                text += c == 3 ? "\"名前," + std::to_string(r) + "\"" : "値" + std::to_string(r * kColumns + c);
            }
            text += "\r\n";
        }
        std::ofstream(file, std::ios::binary) << *text::utf8ToCp932(text);
    }
    LayerEntry layer;
    layer.Code = "BENCH";
    modGlobal::Layers.append(layer);
    NoWindow host;
    for (auto _ : state) {
        const std::string t = modLayerLink::RegisterCsvLink(host, "台帳", "BENCH", file.string(), true);
        if (t.empty()) {
            state.SkipWithError("registration failed");
            break;
        }
        state.PauseTiming();
        project.db->DropTable(t);
        state.ResumeTiming();
    }
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_RegisterCsvLink)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
