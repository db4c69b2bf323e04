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

#include "readers/gmap/gmap_reader.h"
#include "readers/gxml/gxml_reader.h"

namespace fs = std::filesystem;

namespace {

fs::path benchDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("dorn_gmap_bench_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Points, polylines and two-ring regions in turn, with three attributes each.
const fs::path& mifPair() {
    static const fs::path mif = [] {
        const fs::path path = benchDir() / "big.mif";
        std::ofstream m(path, std::ios::binary), d(benchDir() / "big.mid", std::ios::binary);
        m << "Version 300\nCharset \"WindowsJapanese\"\nDelimiter \",\"\n"
             "CoordSys Earth Projection 8, 104, \"m\", 139.8333333333, 36, 0.9999, 0, 0\n"
             "Columns 3\n  ID Integer\n  NAME Char(40)\n  VALUE Float\nData\n\n";
        char buf[128];
        std::size_t bytes = 0;
        for (int i = 0; bytes < 50u * 1000 * 1000; ++i) {
            const double x = -30000 + (i % 997) * 17.25, y = 12000 + (i % 991) * 13.5;
            std::string s;
            switch (i % 3) {
            case 0:
                std::snprintf(buf, sizeof buf, "Point %.3f %.3f\n    Symbol (35,0,12)\n", x, y);
                s = buf;
                break;
            case 1:
                s = "Pline 12\n";
                for (int k = 0; k < 12; ++k) {
                    std::snprintf(buf, sizeof buf, "%.3f %.3f\n", x + k * 1.5, y - k * 0.75);
                    s += buf;
                }
                s += "    Pen (1,2,0)\n";
                break;
            default:
                s = "Region 2\n  9\n";
                for (int k = 0; k < 9; ++k) {
                    std::snprintf(buf, sizeof buf, "%.3f %.3f\n", x + (k % 3) * 10.0, y + (k / 3) * 10.0);
                    s += buf;
                }
                s += "  5\n";
                for (int k = 0; k < 5; ++k) {
                    std::snprintf(buf, sizeof buf, "%.3f %.3f\n", x + 2 + (k % 2), y + 2 + (k / 2) % 2);
                    s += buf;
                }
                s += "    Pen (1,2,0)\n    Brush (2,16777215,16777215)\n";
                break;
            }
            m << s;
            std::snprintf(buf, sizeof buf, "%d,\"name %d, block %d\",%.4f\n", i, i, i / 100, i * 0.5);
            d << buf;
            bytes += s.size() + std::strlen(buf);
        }
        return path;
    }();
    return mif;
}

std::uintmax_t pairBytes() {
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
    if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) {
        state.SkipWithError("ogr2ogr is not installed");
        return;
    }
    for (auto _ : state) {
        fs::remove(csv);
        const std::string cmd = "ogr2ogr -f CSV '" + csv.string() + "' '" + mif.string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pairBytes()));
}
BENCHMARK(BM_Ogr2ogrToCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

const fs::path& gxmlDocument() {
    static const fs::path path = [] {
        const fs::path p = benchDir() / "big.xml";
        std::ofstream out(p, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GXML>\n<MetricGeospace spatialreferencesystem=\"30169\">\n";
        char buf[256];
        std::size_t bytes = 0;
        for (int i = 0; bytes < 25u * 1000 * 1000; ++i) {
            std::string s = "<GeometricFeature category=\"道路\">\n";
            std::snprintf(buf, sizeof buf,
                          "  <Property propertytypename=\"名称\">道路%d</Property>\n"
                          "  <Property propertytypename=\"幅員\">%d.5</Property>\n",
                          i, i % 30);
            s += buf;
            s += "  <Geometry><LineString category=\"中心線\"><Coordinates>";
            for (int k = 0; k < 10; ++k) {
                std::snprintf(buf, sizeof buf, "%.3f,%.3f ", -30000 + i * 0.5 + k, 12000 + k * 2.25);
                s += buf;
            }
            s += "</Coordinates>\n    <RenderingRule><LineStyle color=\"#FF8000\" linepattern=\"DASH\"/></RenderingRule>"
                 "</LineString></Geometry>\n</GeometricFeature>\n";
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
        if (!reader.openFile(doc) || !reader.readFile()) state.SkipWithError("read failed");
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
    std::error_code ec;
    fs::remove_all(benchDir(), ec);
    return 0;
}
