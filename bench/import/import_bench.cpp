// Importing a 50 MB MIF/MID pair with its attributes into a project (real map control,
// KelvraGmap made by ProgID, the project database under its transaction), side by side
// with ogr2ogr writing the same pair to a GeoPackage; the longest time the window waits
// for its events during the import; and registering 500 new layers.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sqlite3.h>

#include "app/import/import_support.h"
#include "app/import/modImport.h"
#include "app/import/modImportRegister.h"
#include "app/import/shape/modImportShape.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "bench/support/first_run.h"
#include "bench/support/import_project.h"
#include "bench/support/mif_pair.h"
#include "bench/support/outside_files.h"
#include "bench/support/peer_process.h"
#include "bench/support/process_memory.h"
#include "bench/support/qt_bench_main.h"
#include "bench/support/scratch_folder.h"
#include "common/dao/dao.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "readers/gmap/gmap_reader.h"


namespace fs = std::filesystem;
namespace G = dorn::modGlobal;
using namespace dorn;

namespace {

const fs::path& mifPair() {
    static const fs::path mif = [] {
        const fs::path path = bench::ScratchPath("big.mif");
        bench::writeMifPair(path);
        return path;
    }();
    return mif;
}

std::uintmax_t pairBytes() { return fs::file_size(mifPair()) + fs::file_size(fs::path(mifPair()).replace_extension(".mid")); }

using Project = bench::ImportProject;

void BM_ImportMifWithAttributes(benchmark::State& state) {
    const fs::path mif = mifPair();
    std::int64_t features = 0;
    double longestGapMs = 0, readBlockMs = 0, firstPeakMb = 0;
    bench::FirstRun first(state, __func__ + std::to_string(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<Project>();
        G::ImportAttributes = state.range(0) != 0;
        // The window's view of the import: a zero timer fires at every pass of the pump.
        QElapsedTimer clock;
        bool started = false;
        double gap = 0;
        qint64 last = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (started) gap = std::max(gap, (now - last) / 1e6);
            last = now;
        });
        modImport::FeatureObserver = [&](std::int64_t n) {
            if (n == 1) {
                readBlockMs = clock.nsecsElapsed() / 1e6;  // Init to the first feature: the reader's parse
                started = true;
                last = clock.nsecsElapsed();
            }
        };
        tick.start(0);
        state.ResumeTiming();
        clock.start();
        first.start();
        if (!modImport::ImportByFormat(*project->ctrl, mif.string(), "MIF", 0, 0)) {
            state.SkipWithError("import failed");
            break;
        }
        first.stop();
        state.PauseTiming();
        if (firstPeakMb == 0) firstPeakMb = bench::statusMb("VmHWM:");
        tick.stop();
        modImport::FeatureObserver = nullptr;
        longestGapMs = std::max(longestGapMs, gap);
        features = 0;
        for (const LayerEntry& e : G::Layers) features += project->ctrl->KvrGetLayDatCnt(e.Code, 1);
        project.reset();
        state.ResumeTiming();
    }
    state.counters["features"] = static_cast<double>(features);
    state.counters["longest_pump_gap_ms"] = longestGapMs;
    state.counters["reader_parse_ms"] = readBlockMs;
    // The whole process's peak through the first import: run the benchmark alone for what
    // a user's fresh process takes (later imports find the allocator's pages taken).
    state.counters["peak_MB"] = firstPeakMb;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pairBytes()));
}
// Argument: 1 with the attribute tables and rows, 0 without (the share of the database).
BENCHMARK(BM_ImportMifWithAttributes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A pair of about 200 MB: the 50 MB pair's objects and rows four times over.
const fs::path& bigMifPair() {
    static const fs::path mif = [] {
        const fs::path path = bench::ScratchPath("big200.mif");
        std::ifstream inMif(mifPair(), std::ios::binary), inMid(fs::path(mifPair()).replace_extension(".mid"), std::ios::binary);
        const std::string m((std::istreambuf_iterator<char>(inMif)), {}), d((std::istreambuf_iterator<char>(inMid)), {});
        const std::size_t data = m.find("Data\n") + 5;
        std::ofstream outMif(path, std::ios::binary), outMid(fs::path(path).replace_extension(".mid"), std::ios::binary);
        outMif << m.substr(0, data);
        for (int k = 0; k < 4; ++k) {
            outMif.write(m.data() + data, static_cast<std::streamsize>(m.size() - data));
            outMid << d;
        }
        return path;
    }();
    return mif;
}

// The memory of one import of the 200 MB pair in a process of its own (run it alone):
// the process's peak against what the map must hold, 16 bytes a point and 4 an id.
void BM_ImportMif200MBMemory(benchmark::State& state) {
    const fs::path mif = bigMifPair();
    const double mifMb = static_cast<double>(fs::file_size(mif) + fs::file_size(fs::path(mif).replace_extension(".mid"))) / 1e6;
    double baseMb = 0, peakMb = 0, mapMb = 0, storeMb = 0, readMb = 0, endMb = 0, dbMb = 0;
    for (auto _ : state) {
        auto project = std::make_unique<Project>();
        G::ImportAttributes = true;
        baseMb = bench::statusMb("VmRSS:");
        sqlite3_memory_highwater(1);
        modImport::FeatureObserver = [&](std::int64_t n) {
            if (n == 1) readMb = bench::statusMb("VmRSS:");
        };
        if (!modImport::ImportByFormat(*project->ctrl, mif.string(), "MIF", 0, 0)) {
            state.SkipWithError("import failed");
            break;
        }
        peakMb = bench::statusMb("VmHWM:");
        dbMb = static_cast<double>(sqlite3_memory_highwater(0)) / (1024.0 * 1024.0);
        endMb = bench::statusMb("VmRSS:");
        modImport::FeatureObserver = nullptr;
        std::size_t points = 0, ids = 0, held = 0;
        const auto& store = project->ctrl->store();
        for (int g = 0; g < store.groupCount(); ++g) {
            const auto& data = store.group(g).data;
            for (const auto& d : data) {
                points += d.points.size();
                held += d.points.heapBytes() + d.extraHeapBytes();
            }
            ids += data.size();
            held += data.capacity() * sizeof(data[0]);
        }
        mapMb = static_cast<double>(points * 16 + ids * 4) / (1024.0 * 1024.0);
        storeMb = static_cast<double>(held) / (1024.0 * 1024.0);
        project.reset();
    }
    state.counters["set_MB"] = mifMb;
    state.counters["base_MB"] = baseMb;
    state.counters["peak_MB"] = peakMb;
    // Once the file is read, before the first figure; and once the import is done.
    state.counters["read_MB"] = readMb;
    state.counters["end_MB"] = endMb;
    state.counters["map_MB"] = mapMb;
    // What the map's store takes for them: the records' blocks, each figure's point block and
    // extra block with the allocator's headers.
    state.counters["store_MB"] = storeMb;
    // The most the database library held at once: the pages of the import's rows.
    state.counters["db_MB"] = dbMb;
    state.counters["peak_over_map"] = mapMb > 0 ? (peakMb - baseMb) / mapMb : 0;
}
BENCHMARK(BM_ImportMif200MBMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The reader alone, for the share of the import that is parsing.
void BM_ReaderAlone(benchmark::State& state) {
    for (auto _ : state) {
        readers::gmap::GmapReader reader;
        reader.init();
        reader.openFile(mifPair());
        if (!reader.readFile()) state.SkipWithError("read failed");
        reader.closeFile();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pairBytes()));
}
BENCHMARK(BM_ReaderAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The peer: ogr2ogr converting the same pair into a GeoPackage, as a GIS user imports it.
void BM_Ogr2ogrToGpkg(benchmark::State& state) {
    const fs::path gpkg = bench::ScratchPath("big.gpkg");
    bench::timePeerPeak(state, __func__, "ogr2ogr",
                        {"-f", "GPKG", QString::fromStdString(gpkg.string()), QString::fromStdString(mifPair().string())},
                        gpkg);
    state.counters["peak_MB"] = bench::peerPeak();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pairBytes()));
}
BENCHMARK(BM_Ogr2ogrToGpkg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 500 new layers of one import registered into a table that holds 500 already.
void BM_Register500Layers(benchmark::State& state) {
    Project project;
    std::vector<LayerEntry> records;
    for (int i = 0; i < 500; ++i) {
        LayerEntry e;
        e.Code = "SXF" + std::to_string(1000 + i);
        e.Type = static_cast<std::int16_t>(1 + i % 5);
        e.Name = "レイヤ" + std::to_string(i % 250);
        records.push_back(e);
        project.ctrl->KvrAddLayer(e.Code, 1, e.Type, 200);
    }
    for (auto _ : state) {
        state.PauseTiming();
        G::Layers.reset();
        for (int i = 0; i < 500; ++i) {
            LayerEntry e;
            e.Code = "OLD" + std::to_string(i);
            e.Name = "old" + std::to_string(i) + ".Line";
            G::Layers.append(e);
        }
        state.ResumeTiming();
        modImport::RegisterImportedLayers(*project.ctrl, records, "/in/plan.p21", "SXF");
    }
    state.counters["layers"] = G::Layers.UBound();
}
BENCHMARK(BM_Register500Layers)->Unit(benchmark::kMillisecond)->UseRealTime();

const fs::path& bigShapefile() {
    static const fs::path path = [] {
        const fs::path p = bench::ScratchPath("polygons.shp");
        bench::writeBigShapefile(p);
        return p;
    }();
    return path;
}

// One import of a file into a fresh project per iteration, the features counted.
void importEach(benchmark::State& state, const fs::path& file, const std::string& format) {
    std::int64_t features = 0;
    bench::FirstRun first(state, format);
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<Project>();
        state.ResumeTiming();
        first.start();
        if (!modImport::ImportByFormat(*project->ctrl, file.string(), format, 0, 0)) {
            state.SkipWithError("import failed");
            break;
        }
        first.stop();
        state.PauseTiming();
        features = 0;
        for (const LayerEntry& e : G::Layers) features += project->ctrl->KvrGetLayDatCnt(e.Code, 1);
        project.reset();
        state.ResumeTiming();
    }
    state.counters["features"] = static_cast<double>(features);
}

void BM_ImportShapefile(benchmark::State& state) {
    modImport::RegisterShapefileImport();
    importEach(state, bigShapefile(), "SHP");
}
BENCHMARK(BM_ImportShapefile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The peer: ogr2ogr writing the same shapefile into an SQLite database.
void BM_Ogr2ogrShapefileToSqlite(benchmark::State& state) {
    const fs::path out = bench::ScratchPath("polygons.sqlite");
    bench::timePeer(state, __func__, "ogr2ogr",
                    {"-f", "SQLite", QString::fromStdString(out.string()), QString::fromStdString(bigShapefile().string())},
                    out);
}
BENCHMARK(BM_Ogr2ogrShapefileToSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A 50 MB DXF drawing of closed polylines through the converter import.
const fs::path& bigDxf() {
    static const fs::path path = [] {
        const fs::path p = bench::ScratchPath("big.dxf");
        std::ofstream(p, std::ios::binary) << bench::bigDxfText();
        return p;
    }();
    return path;
}

void BM_ImportDxf50MB(benchmark::State& state) {
    importEach(state, bigDxf(), "DXF");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(bigDxf())));
}
BENCHMARK(BM_ImportDxf50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A small file of self-inserting blocks through the converter import, its end message
// answered; peak_MB is the process's peak through the first import (run it alone), and
// import_MB how far the first import raised it.
void BM_ImportDxfSelfInsertingBlocks(benchmark::State& state) {
    static const fs::path file = [] {
        const fs::path p = bench::ScratchPath("self.dxf");
        std::ofstream(p, std::ios::binary) << bench::selfInsertingDxfText();
        return p;
    }();
    ui::MessageBoxRecorder boxes;
    std::int64_t features = 0;
    double firstPeakMb = 0, peakBeforeMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<Project>();
        if (peakBeforeMb == 0) peakBeforeMb = bench::statusMb("VmHWM:");
        state.ResumeTiming();
        if (!modImport::ImportByFormat(*project->ctrl, file.string(), "DXF", 0, 0)) {
            state.SkipWithError("import failed");
            break;
        }
        state.PauseTiming();
        if (firstPeakMb == 0) firstPeakMb = bench::statusMb("VmHWM:");
        features = 0;
        for (const LayerEntry& e : G::Layers) features += project->ctrl->KvrGetLayDatCnt(e.Code, 1);
        project.reset();
        state.ResumeTiming();
    }
    state.counters["features"] = static_cast<double>(features);
    state.counters["boxes"] = static_cast<double>(boxes.boxes().size());
    state.counters["peak_MB"] = firstPeakMb;
    state.counters["import_MB"] = firstPeakMb - peakBeforeMb;
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_ImportDxfSelfInsertingBlocks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The peer: ogr2ogr writing the same drawing into a GeoPackage.
void BM_Ogr2ogrDxfToGpkg(benchmark::State& state) {
    const fs::path out = bench::ScratchPath("big_dxf.gpkg");
    bench::timePeer(state, __func__, "ogr2ogr",
                    {"-f", "GPKG", QString::fromStdString(out.string()), QString::fromStdString(bigDxf().string())}, out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(bigDxf())));
}
BENCHMARK(BM_Ogr2ogrDxfToGpkg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DORN_COM_REGISTRY")) setenv("DORN_COM_REGISTRY", DORN_BIN_DIR "/registry.ini", 1);
    G::SetAppPath(DORN_BIN_DIR);
    return dorn::bench::runOffscreen<QApplication>(argc, argv);
}
