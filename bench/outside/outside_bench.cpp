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

namespace fs = std::filesystem;

namespace {

fs::path scratch() {
    const fs::path dir = fs::temp_directory_path() / "dorn-outside-bench";
    fs::create_directories(dir);
    return dir;
}

// Closed polylines of 20 vertices on a few layers until the text reaches 50 MB.
const std::string& bigDxf() {
    static const std::string text = [] {
        std::string s = "0\nSECTION\n2\nENTITIES\n";
        s.reserve(52u << 20);
        char buf[64];
        for (int i = 0; s.size() < (50u << 20); ++i) {
            s += "0\nLWPOLYLINE\n8\nLAYER";
            s += std::to_string(i % 7);
            s += "\n90\n20\n70\n1\n";
            for (int k = 0; k < 20; ++k) {
                std::snprintf(buf, sizeof buf, "10\n%.4f\n20\n%.4f\n", -30000.0 + i * 0.37 + k, 12000.0 + k * 1.25);
                s += buf;
            }
        }
        s += "0\nENDSEC\n0\nEOF\n";
        return s;
    }();
    return text;
}

void BM_Dxf50MB(benchmark::State& state) {
    const std::string& text = bigDxf();
    std::size_t figures = 0;
    for (auto _ : state) {
        dorn::readers::ReaderModel m;
        std::string error;
        if (!dorn::import::outside::readDxf(text, m, &error)) state.SkipWithError(error.c_str());
        figures = 0;
        for (const auto& l : m.layers) figures += l.data.size();
        benchmark::DoNotOptimize(m);
    }
    state.counters["MB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["figures"] = static_cast<double>(figures);
}
BENCHMARK(BM_Dxf50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

const fs::path& bigShapefile() {
    static const fs::path path = [] {
        const fs::path p = scratch() / "polygons.shp";
        SHPHandle shp = SHPCreate(p.c_str(), SHPT_POLYGON);
        DBFHandle dbf = DBFCreateEx(p.c_str(), "CP932");
        for (int f = 0; f < 10; ++f)
            DBFAddField(dbf, std::string("F").append(std::to_string(f)).c_str(), f % 2 ? FTDouble : FTString, 16, f % 2 ? 3 : 0);
        std::vector<double> x(50), y(50);
        for (int i = 0; i < 100000; ++i) {
            for (int k = 0; k < 49; ++k) {
                const double a = k * 6.283185307179586 / 49;
                x[k] = (i % 1000) * 10.0 + 4 * std::cos(a);
                y[k] = (i / 1000) * 10.0 - 4 * std::sin(a);  // clockwise: an outer ring
            }
            x[49] = x[0];
            y[49] = y[0];
            SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGON, 50, x.data(), y.data(), nullptr);
            SHPWriteObject(shp, -1, o);
            SHPDestroyObject(o);
            for (int f = 0; f < 10; ++f) {
                if (f % 2)
                    DBFWriteDoubleAttribute(dbf, i, f, i * 0.5 + f);
                else
                    DBFWriteStringAttribute(dbf, i, f, std::string("値").append(std::to_string(i)).c_str());
            }
        }
        SHPClose(shp);
        DBFClose(dbf);
        return p;
    }();
    return path;
}

void BM_Shapefile100kPolygons(benchmark::State& state) {
    const fs::path& p = bigShapefile();
    long vertices = 0;
    for (auto _ : state) {
        dorn::import::outside::ShapefileReader r;
        if (!r.open(p.string())) state.SkipWithError(r.lastError().c_str());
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
