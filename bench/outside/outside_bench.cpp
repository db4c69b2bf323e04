// The outside readers on large files: a 50 MB DXF drawing parsed, and a shapefile of
// 100,000 polygons with 5 million vertices and 10 fields read record by record.

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/import/outside/dxf_file.h"
#include "app/import/outside/shapefile_reader.h"
#include "bench/support/outside_files.h"
#include "bench/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// The folder is made on the first call, and later calls return the same path.
fs::path scratch() {
    static const fs::path dir = dorn::bench::ScratchFolder("dorn-outside-bench");
    return dir;
}

// The text is generated on first use and kept for the run. The benchmark asks for it before its
// loop, so generating it is not timed.
const std::string& bigDxf() {
    static const std::string text = dorn::bench::bigDxfText();
    return text;
}

void BM_Dxf50MB(benchmark::State& state) {
    const std::string& text = bigDxf();
    std::size_t figures = 0;
    for (auto _ : state) {
        // A new model for each parse, so no figures carry over from the last one.
        dorn::readers::ReaderModel m;
        std::string error;
        if (!dorn::import::outside::readDxf(text, m, &error)) state.SkipWithError(error.c_str());
        // Starts again in each iteration, so the counter shows the figures of one parse, not the
        // sum of three.
        figures = 0;
        for (const auto& l : m.layers) figures += l.data.size();
        benchmark::DoNotOptimize(m);
    }
    // Bytes divided by 1,048,576: a text of 52,428,800 bytes shows as 50.
    state.counters["MB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["figures"] = static_cast<double>(figures);
}
BENCHMARK(BM_Dxf50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

const fs::path& bigShapefile() {
    // The initialiser of the static writes the file once, before the path is first handed out.
    static const fs::path path = [] {
        const fs::path p = scratch() / "polygons.shp";
        dorn::bench::writeBigShapefile(p);
        return p;
    }();
    return path;
}

void BM_Shapefile100kPolygons(benchmark::State& state) {
    const fs::path& p = bigShapefile();
    long vertices = 0;
    for (auto _ : state) {
        // Opening the file is timed along with the reading, as each iteration starts with a new
        // reader.
        dorn::import::outside::ShapefileReader r;
        if (!r.open(p.string())) state.SkipWithError(r.lastError().c_str());
        // Declared outside the record loop, so the same three vectors are passed to every read.
        std::vector<double> x, y;
        std::vector<std::string> values;
        vertices = 0;
        const int n = r.recordCount();
        for (int i = 0; i < n; ++i) {
            vertices += r.pointCount(i);
            r.readRecord(i, x, y, values);
        }
        benchmark::DoNotOptimize(values);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_Shapefile100kPolygons)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
