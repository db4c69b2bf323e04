// The imports of whole-file formats through the dispatcher into a fresh project: a 50 MB
// DM file, a 24 MB G-XML file with attributes, one ".sem" with the datum shift, a ".lem",
// a folder of 100 ".mem" and a text set of 10^6 points, with the longest time the window
// waits for its events during the vector imports.

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/import/formats/format_imports.h"
#include "app/import/import_support.h"
#include "app/import/modImport.h"
#include "app/startup/modGlobal.h"
#include "bench/support/first_run.h"
#include "bench/support/gxml_roads.h"
#include "bench/support/import_project.h"
#include "bench/support/peer_process.h"
#include "bench/support/scratch_folder.h"
#include "tests/readers/elevation/mesh_files.h"

#include <benchmark/benchmark.h>

namespace fs = std::filesystem;
namespace G = dorn::modGlobal;
using namespace dorn;

namespace {


std::string right(long v, std::size_t width) {
    std::string s = std::to_string(v);
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

// Lines, areas and header points of template codes, 60 points an element, to 50 MB.
const fs::path& dmFile() {
    static const fs::path path = [] {
        const fs::path p = bench::ScratchPath("big.dm");
        std::ofstream out(p, std::ios::binary);
        const char* const kinds[][2] = {{"E2", "2101"}, {"E1", "3001"}, {"E2", "5101"}, {"E2", "7102"}};
        std::uint64_t bytes = 0, n = 0;
        while (bytes < 50'000'000) {
            const auto& k = kinds[n % 4];
            std::string h(56, ' ');
            h.replace(0, 2, k[0]);
            h.replace(2, 4, k[1]);
            h[20] = '2';
            std::string s = h + "\r\n";
            for (int line = 0; line < 10; ++line) {
                for (int q = 0; q < 6; ++q) {
                    const long v = static_cast<long>((n * 61 + static_cast<std::uint64_t>(line * 6 + q)) % 90000) + 1;
                    s += right(v, 7) + right(v + 500, 7);
                }
                s += "\r\n";
            }
            if (n % 10 == 0) {  // a control point in its header
                std::string e5(56, ' ');
                e5.replace(0, 6, "E57301");
                e5[20] = '2';
                e5.replace(35, 7, right(static_cast<long>(n % 90000), 7));
                e5.replace(42, 7, right(static_cast<long>(n % 70000), 7));
                s += e5 + "\r\n";
            }
            out << s;
            bytes += s.size();
            ++n;
        }
        return p;
    }();
    return path;
}

const fs::path& gxmlFile() {
    static const fs::path path = [] {
        const fs::path p = bench::ScratchPath("big.xml");
        bench::writeGxmlRoads(p);
        return p;
    }();
    return path;
}

std::string meshRow(const std::string& code, int w, int count) {
    char num[16];
    std::snprintf(num, sizeof num, "%3d", w);
    std::string s = code + num;
    for (int j = 0; j < count; ++j) s += test::meshValue((w * 7 + j) % 3000);
    return s + "\n";
}

const fs::path& semFile() {
    static const fs::path path = [] {
        const fs::path p = bench::ScratchPath("sem/5339.sem");
        fs::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out << test::presenceHeader("533900", std::string(320, '1')) << "\n";
        for (int w = 1; w <= 320; ++w) out << meshRow("533900", w, 320);
        return p;
    }();
    return path;
}

const fs::path& lemFile() {
    static const fs::path path = [] {
        const fs::path p = bench::ScratchPath("lem/a.lem");
        fs::create_directories(p.parent_path());
        std::ofstream header(bench::ScratchPath("lem/a.csv"), std::ios::binary);
        for (int i = 1; i <= 14; ++i) {
            const char* v = i == 7 ? "354000.000" : i == 13 ? "354015.000" : i == 12 ? "1393740.000" : i == 14 ? "1393720.000" : "x";
            header << "item" << i << "," << v << ",rest\r\n";
        }
        std::ofstream out(p, std::ios::binary);
        for (int r = 1; r <= 300; ++r) {
            char num[16];
            std::snprintf(num, sizeof num, "%10d", r);
            out << num;
            for (int j = 0; j < 400; ++j) out << test::meshValue((r + j) % 3000);
            out << "\n";
        }
        return p;
    }();
    return path;
}

const fs::path& memFolder() {
    static const fs::path path = [] {
        const fs::path dir = bench::ScratchPath("mem");
        fs::create_directories(dir);
        // The second level's row and column digits run 0 to 7: 64 squares of 5339, the rest of 5340.
        for (int k = 0; k < 100; ++k) {
            const std::string code =
                (k < 64 ? "5339" : "5340") + std::to_string(k % 64 / 8) + std::to_string(k % 8);
            std::ofstream(dir / (code + ".mem"), std::ios::binary)
                << test::memText(200, [k](int w, int j) { return (w + j + k) % 2000; }, code);
        }
        return dir;
    }();
    return path;
}

// One layer of lines: 10,000 lines of 100 points.
const fs::path& textSet() {
    static const fs::path path = [] {
        const fs::path dir = bench::ScratchPath("ts");
        fs::create_directories(dir);
        std::ofstream(dir / "big.txt", std::ios::binary)
            << "TEXT SET\r\nbig\r\n\r\n\r\n\r\n\r\n9,JGD2000\r\n\r\n\r\n\r\nroads.arc\r\n";
        std::ofstream(dir / "layer.txt", std::ios::binary) << "roads,road,x,1,2,3,x,x,x,4,5,6\r\n";
        std::ofstream out(dir / "roads.arc", std::ios::binary);
        out << "H,x,x,x,x,x,x,1000,2000\r\n";
        for (int n = 1; n <= 10'000; ++n) {
            out << "Xroads," << n << ",6\r\n";
            for (int k = 0; k < 100; ++k) out << (n % 500) * 10 + k << "," << (n / 500) * 10 + k << "\r\n";
        }
        return dir / "big";
    }();
    return path;
}

// One import through the dispatcher into a fresh project per iteration; the features and
// the longest wait of the window's events as counters.
void importEachWithGaps(benchmark::State& state, const fs::path& file, const std::string& format, bool folder = false) {
    modImport::RegisterFormatProcedures();
    std::int64_t features = 0;
    double longestGapMs = 0, parseMs = 0;
    bench::FirstRun first(state, format);
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<bench::ImportProject>();
        // The window's view: a zero timer fires at every pass of the pump. Gaps count from
        // the first feature to the end of the call; before it the reader parses the file in
        // one call.
        QElapsedTimer clock;
        double gap = 0;
        qint64 last = 0;
        bool started = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (started) gap = std::max(gap, (now - last) / 1e6);
            last = now;
        });
        modImport::FeatureObserver = [&](std::int64_t n) {
            if (n == 1 && !started) {
                parseMs = std::max(parseMs, clock.nsecsElapsed() / 1e6);
                started = true;
                last = clock.nsecsElapsed();
            }
        };
        tick.start(0);
        state.ResumeTiming();
        clock.start();
        const std::string path = folder ? file.string() + "/" : file.string();
        first.start();
        if (!modImport::ImportByFormat(*project->ctrl, path, format, 0, 0)) {
            state.SkipWithError("import failed");
            break;
        }
        first.stop();
        // The stretch after the last pass to the end of the call counts too.
        if (started) gap = std::max(gap, (clock.nsecsElapsed() - last) / 1e6);
        state.PauseTiming();
        tick.stop();
        modImport::FeatureObserver = nullptr;
        longestGapMs = std::max(longestGapMs, gap);
        features = 0;
        for (const LayerEntry& e : G::Layers)
            if (!e.Code.empty()) features += project->ctrl->KvrGetLayDatCnt(e.Code, 1);
        project.reset();
        state.ResumeTiming();
    }
    state.counters["features"] = static_cast<double>(features);
    state.counters["longest_pump_gap_ms"] = longestGapMs;
    state.counters["reader_parse_ms"] = parseMs;
}

void BM_ImportDm50MB(benchmark::State& state) {
    importEachWithGaps(state, dmFile(), "DM");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(dmFile())));
}
BENCHMARK(BM_ImportDm50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ImportGXml24MBWithAttributes(benchmark::State& state) {
    importEachWithGaps(state, gxmlFile(), "GXML");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(gxmlFile())));
}
BENCHMARK(BM_ImportGXml24MBWithAttributes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The peer: ogr2ogr writing the same roads, read from GML, into a GeoPackage.
void BM_Ogr2ogrGmlRoadsToGpkg(benchmark::State& state) {
    static const fs::path gml = [] {
        const fs::path p = bench::ScratchPath("roads.gml");
        bench::writeGmlRoads(p);
        return p;
    }();
    // Each run reads the schema anew, as a first read does: no .gfs is left beside the file.
    const fs::path out = bench::ScratchPath("roads.gpkg");
    bench::timePeer(state, __func__, "ogr2ogr",
                    {"-f", "GPKG", "-oo", "WRITE_GFS=NO", QString::fromStdString(out.string()),
                     QString::fromStdString(gml.string())},
                    out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(gml)));
}
BENCHMARK(BM_Ogr2ogrGmlRoadsToGpkg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Tokyo-datum data into the JGD2000 project: shifted by the grid of the program folder.
void BM_ImportSemShifted(benchmark::State& state) {
    if (!fs::exists(G::AppPath() / "TKY2JGD.par")) {
        state.SkipWithError("TKY2JGD.par is not in the program folder");
        return;
    }
    modImport::RegisterFormatProcedures();
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<bench::ImportProject>();
        G::ImportDatumIsWorld = 0;
        state.ResumeTiming();
        if (!modImport::ImportByFormat(*project->ctrl, semFile().string(), "S250m", 0, 0)) {
            state.SkipWithError("import failed");
            break;
        }
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
    state.counters["points"] = 102400;
}
BENCHMARK(BM_ImportSemShifted)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ImportLem(benchmark::State& state) {
    importEachWithGaps(state, lemFile(), "S5M");
    state.counters["points"] = 120000;
}
BENCHMARK(BM_ImportLem)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ImportMemFolder100(benchmark::State& state) {
    importEachWithGaps(state, memFolder(), "S50M", true);
    state.counters["files"] = 100;
}
BENCHMARK(BM_ImportMemFolder100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ImportTextSetMillionPoints(benchmark::State& state) {
    importEachWithGaps(state, textSet(), "SDF");
    state.counters["points"] = 1e6;
}
BENCHMARK(BM_ImportTextSetMillionPoints)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
