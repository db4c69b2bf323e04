// Reading large text sets: a point layer of 10^6 points, and a polygon layer whose
// 10^5 line references come in random order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <unistd.h>

#include "readers/textset/text_set.h"

namespace {

namespace fs = std::filesystem;

// Scratch directory with the lifetime of the object: the destructor deletes it with its contents.
// The process id in the name keeps two runs at once out of each other's files.
struct BenchSet {
    fs::path dir;
    explicit BenchSet(const std::string& tag) {
        dir = fs::temp_directory_path() / ("serrat-bench-" + tag + "-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~BenchSet() { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& content) const {
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // it is read. Binary mode keeps the \r\n pairs as given.
        std::ofstream(dir / name, std::ios::binary) << content;
    }
    // The members follow ten fixed lines and must bring their own line ends. The layer list names
    // both layers, whichever one the set uses.
    void writeIndex(const std::string& members) const {
        write("set.txt", std::string("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n9,x\r\n8\r\n9\r\n10\r\n").append(members));
        write("layer.txt", "pts,points,,255,0,0,,,,0,0,255\r\nroads,roads\r\n");
    }
};

void BM_OpenPointLayer(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    BenchSet set("pnt");
    std::string pnt = "H,,,,,,,-30000,40000\r\n";
    // The longest row at a million points has 39 bytes, as in
    // E1101,999999,,1124.875000,4249.625000 with its line end, so the string never has to grow.
    pnt.reserve(count * 40);
    for (std::size_t i = 0; i < count; ++i) {
        pnt.append("E1101,").append(std::to_string(i)).append(",,");
        pnt.append(std::to_string(1000 + (i % 9000) * 0.125)).append(",");
        pnt.append(std::to_string(2000 + (i % 7000) * 0.375)).append("\r\n");
    }
    set.write("pts.pnt", pnt);
    set.writeIndex("pts.pnt\r\n");
    for (auto _ : state) {
        dorn::readers::textset::TextSet ts;
        // A wrong code or count becomes an error, so a failed read cannot pass for a fast one.
        if (ts.open((set.dir / "set").string()) != 0 || ts.dataCount() != count) state.SkipWithError("bad read");
        benchmark::DoNotOptimize(ts.dataCount());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_OpenPointLayer)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_OpenPolygonsShuffled(benchmark::State& state) {
    // Counts line references, not polygons: 100,000 references make 25,000 polygons.
    const auto refs = static_cast<std::size_t>(state.range(0));
    BenchSet set("pgn");
    std::string arc = "H,,,,,,,0,0\r\n";
    for (std::size_t i = 0; i < refs; ++i) {
        arc.append("L,").append(std::to_string(i)).append(",1\r\n");
        for (int k = 0; k < 5; ++k)
            arc.append(std::to_string(i * 10 + k)).append(",").append(std::to_string(k)).append("\r\n");
    }
    std::vector<std::size_t> order(refs);
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed gives each run of the same build the same order, which keeps timings
    // comparable.
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    std::string pgn = "H,,,,,,,0,0\r\n";
    for (std::size_t i = 0; i < refs; ++i) {
        // A new polygon starts before every fourth reference: positions 0 to 3 belong to polygon
        // 0, 4 to 7 to polygon 1.
        if (i % 4 == 0) pgn.append("P,").append(std::to_string(i / 4)).append("\r\n");
        pgn.append(i % 2 ? "-" : "").append(std::to_string(order[i])).append("\r\n");
    }
    set.write("roads.arc", arc);
    set.write("roads.pgn", pgn);
    set.writeIndex("roads.pgn\r\n");
    for (auto _ : state) {
        dorn::readers::textset::TextSet ts;
        // Rounds up for a last polygon with fewer than four references: 5 references give 2
        // polygons.
        if (ts.open((set.dir / "set").string()) != 0 || ts.dataCount() != (refs + 3) / 4)
            state.SkipWithError("bad read");
        benchmark::DoNotOptimize(ts.dataCount());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * refs));
}
BENCHMARK(BM_OpenPolygonsShuffled)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
