/*
 * Measures conversion between CP932 and UTF-8 in both directions, on a short and a long text built
 * from one repeated line.
 */
#include <benchmark/benchmark.h>

#include "common/text/cp932.h"

namespace {

// Appends whole lines, so no two-byte character is cut and the result may exceed the request: 64
// gives two lines of 37 bytes, 74 in all.
std::string sampleCp932(std::size_t bytes) {
    const std::string line = *dorn::text::utf8ToCp932("東京都千代田区,ﾃｽﾄ,12345.678,道路縁\r\n");
    std::string s;
    while (s.size() < bytes) s += line;
    return s;
}

void BM_Cp932ToUtf8(benchmark::State& state) {
    const std::string in = sampleCp932(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(dorn::text::cp932ToUtf8(in));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Cp932ToUtf8)->Arg(64)->Arg(1 << 20);

void BM_Utf8ToCp932(benchmark::State& state) {
    const std::string in = *dorn::text::cp932ToUtf8(sampleCp932(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(dorn::text::utf8ToCp932(in));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Utf8ToCp932)->Arg(64)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
