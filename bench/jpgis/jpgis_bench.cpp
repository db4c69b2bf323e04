// The JPGIS readers on big files: a 100 MB second-generation file of about 300,000
// features through the streaming reader (speed, peak memory against the file size, the
// longest gap between two chances for the window to repaint), and a 50 MB first-generation
// file through the document tree.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/jpgis/jpgis_import.h"
#include "app/jpgis/jpgis_import2_sax.h"
#include "bench/jpgis/jpgis_bench_files.h"
#include "bench/support/process_memory.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

fs::path benchDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("dorn_jpgis_bench_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Asks nothing and notes the longest time between two pumps.
class GapProgress : public dorn::jpgis::JpgisProgress {
public:
    Clock::time_point last = Clock::now();
    double maxGapMs = 0;
    void setMessage(const std::string&) override {}
    void setRange(long) override {}
    void setValue(long) override {}
    void pump() override {
        const auto now = Clock::now();
        maxGapMs = std::max(maxGapMs, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    bool abortRequested() override { return false; }
};

// The process's memory before any file was read; run one benchmark a process
// (--benchmark_filter) for a peak of that benchmark alone.
double g_baselineMb = 0;

void BM_SecondGenerationStream(benchmark::State& state) {
    const fs::path& file = dorn::bench::jpgisSecondGeneration(benchDir());
    const double fileMb = double(fs::file_size(file)) / (1024 * 1024);
    for (auto _ : state) {
        GapProgress progress;
        dorn::jpgis::jpgis_import2_sax handler;
        handler.SourcePath = file;
        handler.Progress = &progress;
        const bool ok = dorn::xml::parseFile(file, handler);
        const double peak = dorn::bench::statusMb("VmHWM:") - g_baselineMb;
        if (!ok) state.SkipWithError("the parse failed");
        state.counters["features"] = double(handler.PointCount() + handler.LineCount() + handler.PolygonCount());
        state.counters["peak_over_file"] = peak / fileMb;
        state.counters["max_pump_gap_ms"] = progress.maxGapMs;
    }
    state.counters["file_MB"] = fileMb;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(file)));
}
BENCHMARK(BM_SecondGenerationStream)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstGenerationTree(benchmark::State& state) {
    const fs::path& file = dorn::bench::jpgisFirstGeneration(benchDir());
    for (auto _ : state) {
        GapProgress progress;
        dorn::jpgis::jpgis_import reader;
        reader.Progress = &progress;
        const bool ok = reader.FileOpen(file, true);
        if (!ok) state.SkipWithError("the read failed");
        state.counters["points"] = double(reader.PointCount());
        state.counters["lines"] = double(reader.LineCount());
        state.counters["polygons"] = double(reader.PolygonCount());
        state.counters["peak_MB"] = dorn::bench::statusMb("VmHWM:") - g_baselineMb;
        state.counters["max_pump_gap_ms"] = progress.maxGapMs;
    }
    state.counters["file_MB"] = double(fs::file_size(file)) / (1024 * 1024);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(file)));
}
BENCHMARK(BM_FirstGenerationTree)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    g_baselineMb = dorn::bench::statusMb("VmRSS:");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(benchDir(), ec);
    return 0;
}
