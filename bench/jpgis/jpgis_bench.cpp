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

std::string coordinate(int i, int k) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7f %.7f", 35.0 + (i % 1000) * 0.0007 + k * 0.00003, 139.0 + (i / 1000) * 0.0009 + k * 0.00002);
    return buf;
}

// Two point features for every line feature of four positions, each with life-cycle
// properties and three attributes.
const fs::path& secondGeneration() {
    static const fs::path path = [] {
        const fs::path p = benchDir() / "gen2.xml";
        std::ofstream out(p, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GI xmlns:jps=\"http://example.org/jpgis/standardSchemas2.1\">\n<dataset>\n";
        std::string s;
        for (int i = 0; out.tellp() < 100'000'000; ++i) {
            s.clear();
            const std::string n = std::to_string(i);
            s.append("<Spot id=\"K").append(n).append("\">\n<fid>f-").append(n).append("</fid>\n<orgGILvl>2500</orgGILvl>\n");
            s.append("<name>地点 ").append(n).append("</name>\n<kind>").append(std::to_string(i % 7)).append("</kind>\n");
            s.append("<note>A, B &amp; C</note>\n");
            if (i % 3 != 2) {
                s.append("<pos><jps:GM_Point><jps:position><jps:coordinate>").append(coordinate(i, 0)).append("</jps:coordinate></jps:position></jps:GM_Point></pos>\n");
            } else {
                s.append("<loc><jps:GM_Curve><jps:segment><jps:GM_LineString><jps:controlPoint><jps:GM_PointArray>\n");
                for (int k = 0; k < 4; ++k)
                    s.append("<jps:column><jps:direct><jps:coordinate>").append(coordinate(i, k)).append("</jps:coordinate></jps:direct></jps:column>\n");
                s.append("</jps:GM_PointArray></jps:controlPoint></jps:GM_LineString></jps:segment></jps:GM_Curve></loc>\n");
            }
            s.append("</Spot>\n");
            out << s;
        }
        out << "</dataset>\n</GI>\n";
        return p;
    }();
    return path;
}

// Points, curves through them by reference and direct positions, orientable curves,
// surfaces of two generators, and one feature per curve that refers to it.
const fs::path& firstGeneration() {
    static const fs::path path = [] {
        const fs::path p = benchDir() / "gen1.xml";
        std::ofstream out(p, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GI>\n<CI_Citation.title>bench</CI_Citation.title>\n<dataset>\n";
        std::string s;
        for (int i = 0; out.tellp() < 50'000'000; ++i) {
            s.clear();
            const std::string n = std::to_string(i);
            s.append("<GM_Point id=\"p").append(n).append("\"><GM_Point.position><DirectPosition><DirectPosition.coordinate>")
                .append(coordinate(i, 0)).append("</DirectPosition.coordinate></DirectPosition></GM_Point.position></GM_Point>\n");
            s.append("<GM_Curve id=\"c").append(n).append("\"><GM_Curve.segment><GM_LineString><GM_LineString.controlPoint><GM_PointArray>\n");
            s.append("<GM_PointArray.column><GM_Position.indirect><GM_PointRef.point idref=\"p").append(n)
                .append("\"/></GM_Position.indirect></GM_PointArray.column>\n");
            for (int k = 1; k < 4; ++k)
                s.append("<GM_PointArray.column><GM_Position.direct><DirectPosition.coordinate>").append(coordinate(i, k))
                    .append("</DirectPosition.coordinate></GM_Position.direct></GM_PointArray.column>\n");
            s.append("</GM_PointArray></GM_LineString.controlPoint></GM_LineString></GM_Curve.segment></GM_Curve>\n");
            s.append("<GM_OrientableCurve id=\"o").append(n).append("\"><GM_OrientablePrimitive.orientation>-</GM_OrientablePrimitive.orientation>")
                .append("<GM_OrientablePrimitive.primitive idref=\"c").append(n).append("\"/></GM_OrientableCurve>\n");
            if (i % 2 == 1) {
                const std::string m = std::to_string(i - 1);
                s.append("<GM_Surface id=\"s").append(n).append("\"><GM_Surface.patch><GM_Polygon><GM_Polygon.boundary><GM_SurfaceBoundary>")
                    .append("<GM_SurfaceBoundary.exterior><GM_Ring><GM_CompositeCurve.generator idref=\"c").append(m)
                    .append("\"/><GM_CompositeCurve.generator idref=\"o").append(n)
                    .append("\"/></GM_Ring></GM_SurfaceBoundary.exterior></GM_SurfaceBoundary></GM_Polygon.boundary></GM_Polygon></GM_Surface.patch></GM_Surface>\n");
            }
            s.append("<Road id=\"r").append(n).append("\"><name>道路 ").append(n).append("</name><width>5.5</width><centerline idref=\"c")
                .append(n).append("\"/></Road>\n");
            out << s;
        }
        out << "</dataset>\n</GI>\n";
        return p;
    }();
    return path;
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

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_SecondGenerationStream(benchmark::State& state) {
    const fs::path& file = secondGeneration();
    const double fileMb = double(fs::file_size(file)) / (1024 * 1024);
    for (auto _ : state) {
        resetPeak();
        const double before = dorn::bench::statusMb("VmRSS:");
        GapProgress progress;
        dorn::jpgis::jpgis_import2_sax handler;
        handler.SourcePath = file;
        handler.Progress = &progress;
        const bool ok = dorn::xml::parseFile(file, handler);
        const double peak = dorn::bench::statusMb("VmHWM:") - before;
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
    const fs::path& file = firstGeneration();
    for (auto _ : state) {
        resetPeak();
        const double before = dorn::bench::statusMb("VmRSS:");
        GapProgress progress;
        dorn::jpgis::jpgis_import reader;
        reader.Progress = &progress;
        const bool ok = reader.FileOpen(file, true);
        if (!ok) state.SkipWithError("the read failed");
        state.counters["points"] = double(reader.PointCount());
        state.counters["lines"] = double(reader.LineCount());
        state.counters["polygons"] = double(reader.PolygonCount());
        state.counters["peak_MB"] = dorn::bench::statusMb("VmHWM:") - before;
        state.counters["max_pump_gap_ms"] = progress.maxGapMs;
    }
    state.counters["file_MB"] = double(fs::file_size(file)) / (1024 * 1024);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(file)));
}
BENCHMARK(BM_FirstGenerationTree)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(benchDir(), ec);
    return 0;
}
