// Reading and writing a set of 100,000 data with 1,000,000 points (about 33 MB of body);
// cat of the same files beside the read, the floor of any load: both from the page cache
// (arg 0) and from the disk (arg 1). The read is timed both in this process, which has filled
// and freed stores of the same size before, and in a child that has loaded nothing, as a
// user's first load after starting the program.

#include "mapcontrol/files/file_set.h"

#include "bench/support/first_run.h"
#include "bench/support/peer_process.h"

#include <benchmark/benchmark.h>

#include <QProcess>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using namespace dorn::mapcontrol;
namespace fs = std::filesystem;

constexpr int kGroups = 100;
constexpr int kDataPerGroup = 1000;
constexpr int kPointsPerDatum = 10;

std::string numbered(const char* prefix, int n, const char* suffix = "") {
    std::string s(prefix);
    s += std::to_string(n);
    s += suffix;
    return s;
}

void fill(CMapDataStore& s) {
    s.Init();
    for (int l = 0; l < 10; ++l) s.MakeLayer(numbered("L", l), LTypeLine);
    for (int g = 0; g < kGroups; ++g) {
        const std::string code = numbered("L", g % 10);
        s.AllocGroup(code, g, LTypeLine, g % 2 ? std::string() : numbered("src/", g, ".arc"), 1, g * 100.0, 0);
        GroupRecord& gr = s.groupMutable(s.FindGroupSlot(code, g));
        for (int d = 0; d < kDataPerGroup; ++d) {
            DatumRecord r;
            r.datID = d + 1;
            for (int p = 0; p < kPointsPerDatum; ++p) r.points.push_back({d + p * 0.5, d * 0.25 - p, 0.0});
            // The rectangle as the store keeps it for these points (edges cut toward zero,
            // right and bottom after adding a half): the read checks the points against it.
            r.rect = {d, static_cast<std::int32_t>(d * 0.25 - (kPointsPerDatum - 1)), d + kPointsPerDatum / 2,
                      static_cast<std::int32_t>(d * 0.25 + 0.5)};
            if (d % 50 == 0) {
                r.emplaceLabel().text = numbered("label ", d);
            }
            gr.data.push_back(std::move(r));
        }
        gr.maxX = kDataPerGroup + kPointsPerDatum;
        gr.maxY = kDataPerGroup;
        gr.minY = -kPointsPerDatum;
    }
}

struct Fixture {
    fs::path dir;
    std::unique_ptr<CMapDataStore> store = std::make_unique<CMapDataStore>();
    Fixture() {
        dir = fs::temp_directory_path() / numbered("files_bench.", static_cast<int>(::getpid()));
        fs::create_directories(dir);
        fill(*store);
        files::WriteDataFileSet(*store, (dir / "big.Kvb").string(), "");
        files::WriteDataFileSet(*store, (dir / "txt.Kvt").string(), "");
    }
    ~Fixture() { fs::remove_all(dir); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

constexpr const char* kSetFiles[] = {".Kvl", ".Kvb", ".Kvi", ".Kvm"};

// The set's files out of the page cache, so that the next read waits for the disk. The files
// are written and flushed, so the kernel can drop all of their pages.
void dropFromPageCache() {
    for (const char* ext : kSetFiles) {
        const int fd = ::open((fixture().dir / (std::string("big") + ext)).c_str(), O_RDONLY);
        if (fd < 0) continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Arg 0 reads from the page cache, arg 1 from the disk (each read after dropFromPageCache).
bool coldOf(const benchmark::State& state) { return state.range(0) != 0; }

void BM_ReadBinarySet(benchmark::State& state) {
    const std::string name = (fixture().dir / "big.Kvb").string();
    const bool cold = coldOf(state);
    dorn::bench::FirstRun first(state, __func__ + std::to_string(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<CMapDataStore>();
        s->Init();
        if (cold) dropFromPageCache();
        state.ResumeTiming();
        first.start();
        if (!files::ReadDataFileSet(*s, name)) {
            state.SkipWithError("read failed");
            break;
        }
        first.stop();
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(fixture().dir / "big.Kvb")));
}
BENCHMARK(BM_ReadBinarySet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer of the read: cat of the set's files into nothing, from the same page-cache state.
void BM_CatBinarySet(benchmark::State& state) {
    QStringList files;
    for (const char* ext : kSetFiles)
        files << QString::fromStdString((fixture().dir / (std::string("big") + ext)).string());
    const bool cold = coldOf(state);
    dorn::bench::FirstRun first(state, __func__ + std::to_string(state.range(0)));
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            dropFromPageCache();
            state.ResumeTiming();
        }
        first.start();
        if (!dorn::bench::runPeer("cat", files)) {
            state.SkipWithError("cat failed");
            break;
        }
        first.stop();
    }
}
BENCHMARK(BM_CatBinarySet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The child's side of BM_FirstLoadInAFreshProcess: one load, its seconds and the data count
// it stored on stdout.
constexpr std::string_view kChildFlag = "--first-load-child=";

int firstLoadChild(const std::string& name) {
    CMapDataStore s;
    s.Init();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = files::ReadDataFileSet(s, name);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!ok) return 1;
    long long data = 0;
    for (int g = 0; g < s.groupCount(); ++g) data += s.group(g).dataCount();
    std::printf("%.9f %lld\n", took.count(), data);
    return 0;
}

// Each load in a new process of this program, whose start-up is not timed: the heap it loads
// into has never held a store, as in a program just started.
void BM_FirstLoadInAFreshProcess(benchmark::State& state) {
    const std::string name = (fixture().dir / "big.Kvb").string();
    const QString self = QString::fromStdString(fs::read_symlink("/proc/self/exe").string());
    const QStringList args{QString::fromStdString(std::string(kChildFlag) + name)};
    const bool cold = coldOf(state);
    for (auto _ : state) {
        if (cold) dropFromPageCache();
        QProcess child;
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(self, args);
        if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the child's load failed");
            break;
        }
        double seconds = 0;
        long long data = 0;
        if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lld", &seconds, &data) != 2 ||
            data != static_cast<long long>(kGroups) * kDataPerGroup) {
            state.SkipWithError("the child did not load the whole set");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_FirstLoadInAFreshProcess)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadFilteredWindow(benchmark::State& state) {
    const std::string name = (fixture().dir / "big.Kvb").string();
    const std::vector<std::string> codes{"L0", "L1", "L2", "L3", "L4"};
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<CMapDataStore>();
        s->Init();
        state.ResumeTiming();
        files::ReadDataFileSet(*s, name, 0, -20, 5000, 1000, codes);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadFilteredWindow)->Unit(benchmark::kMillisecond);

void BM_WriteBinarySet(benchmark::State& state) {
    const std::string name = (fixture().dir / "out.Kvb").string();
    for (auto _ : state)
        if (!files::WriteDataFileSet(*fixture().store, name, "")) state.SkipWithError("write failed");
}
BENCHMARK(BM_WriteBinarySet)->Unit(benchmark::kMillisecond);

// What a save is measured against: cp of the same files, then fsync of each and of the folder.
void BM_CopyAndSyncBinarySet(benchmark::State& state) {
    const fs::path out = fixture().dir / "copy";
    fs::create_directories(out);
    for (auto _ : state) {
        for (const char* ext : kSetFiles) {
            const fs::path to = out / (std::string("big") + ext);
            fs::copy_file(fixture().dir / (std::string("big") + ext), to, fs::copy_options::overwrite_existing);
            const int fd = ::open(to.c_str(), O_WRONLY);
            ::fsync(fd);
            ::close(fd);
        }
        const int dir = ::open(out.c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(dir);
        ::close(dir);
    }
}
BENCHMARK(BM_CopyAndSyncBinarySet)->Unit(benchmark::kMillisecond);

void BM_ReadTextSet(benchmark::State& state) {
    const std::string name = (fixture().dir / "txt.Kvt").string();
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<CMapDataStore>();
        s->Init();
        state.ResumeTiming();
        if (!files::ReadDataFileSet(*s, name)) {
            state.SkipWithError("read failed");
            break;
        }
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadTextSet)->Unit(benchmark::kMillisecond);

void BM_WriteTextSet(benchmark::State& state) {
    const std::string name = (fixture().dir / "outt.Kvt").string();
    for (auto _ : state)
        if (!files::WriteDataFileSet(*fixture().store, name, "")) state.SkipWithError("write failed");
}
BENCHMARK(BM_WriteTextSet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]).starts_with(kChildFlag))
        return firstLoadChild(std::string(std::string_view(argv[1]).substr(kChildFlag.size())));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
