// Reading a large DM file: throughput and the memory the parsed model takes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "readers/dm/dm_reader.h"

namespace {

using dorn::readers::dm::DmReader;
using dorn::readers::dm::Flavour;

// Writes a synthetic DM file into the temporary directory, once for each mix, and times reading it
// whole. The number and padding helpers build the fixed-width columns that the generator joins
// into records. The generator runs before the timed loop, and each pass then opens, reads and
// closes the file with a new reader. Throughput comes from the file's size, the memory figure from
// the heap's growth while that reader is still alive.
std::string num(long v, int w = 7) {
    char b[32];
    std::snprintf(b, sizeof b, "%*ld", w, v);
    return b;
}

// The resize also cuts: a string longer than w loses its tail, so the record length holds either
// way.
std::string pad(std::string s, std::size_t w) {
    s.resize(w, ' ');
    return s;
}

// A file of about the given size with the usual mix of elements: lines and areas with
// several body lines, points, and texts in kanji.
// pointsOnly: nothing but point elements, the most records per byte.
std::filesystem::path sampleFile(std::size_t bytes, bool pointsOnly) {
    // One slot for each mix, kept for the whole process. A second call with the same mix returns
    // the earlier file, so its size argument has no effect.
    static std::filesystem::path paths[2];
    std::filesystem::path& path = paths[pointsOnly];
    if (!path.empty()) return path;
    path = std::filesystem::temp_directory_path() /
           ("dorn_dm_bench_" + std::to_string(getpid()) + (pointsOnly ? "_points" : "_mixed") + ".dm");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::string out = "H" + std::string(83, ' ') + "\r\nI\r\n";
    for (int i = 1; i <= 40; ++i) out += pad(num(i, 4) + num(0, 4), 19) + pad("layer " + std::to_string(i), 64) + "\r\n";
    out += "M\r\n" + pad(num(-50000) + num(-20000) + num(0) + num(0), 44) + num(1, 3) + "\r\n";
    long n = 0;
    while (out.size() < bytes) {
        int kind = pointsOnly ? 7 : n % 10;
        // Runs of 997 elements share a layer, and the 40 layers declared above come round again: n
        // = 997 gives layer 2, n = 39880 gives layer 1.
        std::string layer = num(1 + n / 997 % 40, 4);
        std::string el = kind < 5 ? "E2" : kind < 7 ? "E1" : kind < 9 ? "E5" : "E7";
        if (el == "E7") {
            out += pad(pad(el + layer, 20) + "4  1   " + num(4, 4) + num(n % 90000) + num(n % 70000), 84) + "\r\n";
            out += pad(pad("1  30.00", 20) + "\x46\x7C\x4B\x5C\x30\x21\x30\x22", 84) + "\r\n";
        } else if (el == "E5") {
            out += pad(pad(el + layer, 20) + "2  0   " + num(0, 4) + num(n % 90000) + num(n % 70000), 84) + "\r\n";
        } else {
            out += pad(pad(el + layer, 20) + "2  0   " + num(0, 4), 84) + "\r\n";
            for (int b = 0; b < 3; ++b) {
                std::string body;
                // Twelve numbers of 7 columns make a line of 84. The remainder keeps values to six
                // digits, so num never widens a column.
                for (int p = 0; p < 6; ++p) body += num((n * 7 + b * 6 + p) % 999999) + num((n * 3 + p) % 999999);
                out += body + "\r\n";
            }
        }
        ++n;
        if (out.size() > (8u << 20)) {
            std::fwrite(out.data(), 1, out.size(), f);
            // bytes becomes what is still to be written, because the loop compares it with the
            // emptied buffer.
            bytes -= out.size();
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    // Registered once, after paths was constructed, so the handler runs before paths is destroyed.
    static bool cleanup = (std::atexit([] {
                               for (auto& p : paths)
                                   if (!p.empty()) std::filesystem::remove(p);
                           }),
                           true);
    (void)cleanup;
    return path;
}

void BM_ReadDmFile(benchmark::State& state) {
    const auto path = sampleFile(50u << 20, state.range(0) == 1);
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
    double memRatio = 0;
    for (auto _ : state) {
        std::size_t before = mallinfo2().uordblks;
        DmReader reader(Flavour::SimaDm);
        reader.init();
        reader.openFile(path);
        reader.readFile();
        reader.closeFile();
        memRatio = (mallinfo2().uordblks - before) / fileBytes;
        benchmark::DoNotOptimize(reader.model().layers.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileBytes));
    state.counters["model_bytes_per_file_byte"] = memRatio;
}
// 0: the usual mix of elements; 1: point elements only.
BENCHMARK(BM_ReadDmFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
