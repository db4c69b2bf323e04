// Reading a 50 MB MIF/MID pair, side by side with ogr2ogr converting it to CSV, and
// reading a G-XML document, in bytes per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/mif_pair.h"
#include "readers/gmap/gmap_reader.h"
#include "readers/gxml/gxml_reader.h"

namespace fs = std::filesystem;

namespace {

// Measures how fast two readers get through large generated inputs, with an external converter run
// on the same MIF/MID pair for comparison. Each input is written the first time a benchmark asks
// for it and reused afterwards, so a filtered run creates only what it needs. The inputs and the
// converter's output sit in one folder named after the process id, which main deletes once the
// benchmarks are over. Throughput is worked out from the file sizes on disk.
fs::path benchDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("dorn_gmap_bench_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

const fs::path& mifPair() {
    // The static initializer writes the pair on the first call only. Callers fetch the path before
    // their timed loop, so generating it is never measured.
    static const fs::path mif = [] {
        const fs::path path = benchDir() / "big.mif";
        dorn::bench::writeMifPair(path);
        return path;
    }();
    return mif;
}

std::uintmax_t pairBytes() {
    // Calls mifPair() for the first size, but the order of the two operands is not fixed, so the
    // pair should already exist; both benchmarks see to that by asking for it first.
    return fs::file_size(mifPair()) + fs::file_size(benchDir() / "big.mid");
}

void BM_ReadMifMid(benchmark::State& state) {
    const fs::path mif = mifPair();
    std::size_t layers = 0;
    for (auto _ : state) {
        dorn::readers::gmap::GmapReader reader;
        reader.init();
        reader.openFile(mif);
        if (!reader.readFile()) state.SkipWithError(reader.lastError().c_str());
        // Taken before closeFile, so the count does not depend on what closing does to the model.
        layers = reader.model().layers.size();
        reader.closeFile();
        benchmark::DoNotOptimize(layers);
    }
    state.counters["objects"] = static_cast<double>(layers);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pairBytes()));
}
BENCHMARK(BM_ReadMifMid)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: ogr2ogr reading the same pair and writing CSV (its output cost is small
// next to the reading).
void BM_Ogr2ogrToCsv(benchmark::State& state) {
    const fs::path mif = mifPair();
    const fs::path csv = benchDir() / "big.csv";
    // The shell's own lookup returns zero only if the program is found, so a machine without it
    // reports a skipped benchmark rather than a failed conversion.
    if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) {
        state.SkipWithError("ogr2ogr is not installed");
        return;
    }
    for (auto _ : state) {
        // Removes the previous pass's output so that each conversion creates its file anew. On the
        // first pass there is nothing to remove, which is not an error.
        fs::remove(csv);
        const std::string cmd = "ogr2ogr -f CSV '" + csv.string() + "' '" + mif.string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pairBytes()));
}
// Real time is needed here: the conversion runs in a child process, whose CPU time does not show
// in this one's. The figure therefore includes starting the shell and the program.
BENCHMARK(BM_Ogr2ogrToCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

const fs::path& gxmlDocument() {
    static const fs::path path = [] {
        const fs::path p = benchDir() / "big.xml";
        std::ofstream out(p, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GXML>\n<MetricGeospace spatialreferencesystem=\"30169\">\n";
        char buf[256];
        std::size_t bytes = 0;
        // bytes counts the feature and annotation text only, and the loop ends after the record
        // that reaches 25,000,000, so the file comes out slightly larger than that.
        for (int i = 0; bytes < 25u * 1000 * 1000; ++i) {
            std::string s = "<GeometricFeature category=\"道路\">\n";
            std::snprintf(buf, sizeof buf,
                          "  <Property propertytypename=\"名称\">道路%d</Property>\n"
                          "  <Property propertytypename=\"幅員\">%d.5</Property>\n",
                          i, i % 30);
            s += buf;
            s += "  <Geometry><LineString category=\"中心線\"><Coordinates>";
            for (int k = 0; k < 10; ++k) {
                // Each feature is a ten-point line shifted half a unit from the one before. For i
                // = 2 and k = 1 this writes -29998.000,12002.250 and a space, which separates the
                // pairs.
                std::snprintf(buf, sizeof buf, "%.3f,%.3f ", -30000 + i * 0.5 + k, 12000 + k * 2.25);
                s += buf;
            }
            s += "</Coordinates>\n    <RenderingRule><LineStyle color=\"#FF8000\" linepattern=\"DASH\"/></RenderingRule>"
                 "</LineString></Geometry>\n</GeometricFeature>\n";
            // Every fourth feature, starting with the first, is followed by an annotation, so the
            // reader meets both kinds of element throughout the document.
            if (i % 4 == 0) {
                std::snprintf(buf, sizeof buf,
                              "<Annotation category=\"地名\"><Coordinates>%d,%d</Coordinates><Content>地名%d</Content></Annotation>\n",
                              i, i, i);
                s += buf;
            }
            out << s;
            bytes += s.size();
        }
        out << "</MetricGeospace>\n</GXML>\n";
        // The stream is destroyed as the lambda returns, so the document is flushed and closed
        // before any caller gets its path.
        return p;
    }();
    return path;
}

void BM_ReadGXml(benchmark::State& state) {
    const fs::path doc = gxmlDocument();
    std::size_t records = 0;
    for (auto _ : state) {
        dorn::readers::gxml::GXmlReader reader;
        reader.init();
        // readFile runs only if openFile succeeded; either failure marks the benchmark as failed.
        if (!reader.openFile(doc) || !reader.readFile()) state.SkipWithError("read failed");
        // Counts the first layer's data only, and gives 0 for a model without layers instead of
        // indexing into an empty list.
        records = reader.model().layers.empty() ? 0 : reader.model().layers[0].data.size();
        reader.closeFile();
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = static_cast<double>(records);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(doc)));
}
BENCHMARK(BM_ReadGXml)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // BENCHMARK_MAIN would leave no place for this clean-up. The error_code overload keeps a
    // failed removal from throwing after the results are out.
    std::error_code ec;
    fs::remove_all(benchDir(), ec);
    return 0;
}
