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
#include <string>

#include "app/import/import_support.h"
#include "app/import/modImport.h"
#include "app/import/modImportRegister.h"
#include "app/import/shape/modImportShape.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "bench/support/qt_bench_main.h"
#include "common/dao/dao.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "readers/gmap/gmap_reader.h"

#include <shapefil.h>

#include <cmath>

namespace fs = std::filesystem;
namespace G = dorn::modGlobal;
using namespace dorn;

namespace {

const QTemporaryDir& scratch() {
    static const QTemporaryDir dir;
    return dir;
}

// Points, polylines and two-ring regions in turn with three attributes each: the pair the
// reader's own benchmark reads.
const fs::path& mifPair() {
    static const fs::path mif = [] {
        const fs::path dir = scratch().path().toStdString();
        const fs::path path = dir / "big.mif";
        std::ofstream m(path, std::ios::binary), d(dir / "big.mid", std::ios::binary);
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

std::uintmax_t pairBytes() { return fs::file_size(mifPair()) + fs::file_size(fs::path(mifPair()).replace_extension(".mid")); }

// A fresh project: the template database under the project transaction, an empty map.
struct Project {
    QTemporaryDir dir;
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    Project() {
        ctrl->setPixelMetric(1000);
        ctrl->resize(400, 300);
        ctrl->KvrInit();
        G::Layers.reset();
        G::ProjMaxGroupNo = 0;
        G::ProjCoordType = G::ImportCoordType = 9;
        G::ProjDatum = G::ImportDatumIsWorld = 1;
        G::ImportAttributes = true;
        G::ProjFilePath = dir.filePath("p.kvp").toStdString();
        const std::string file = dir.filePath("p.mdb").toStdString();
        fs::copy_file(fs::path(DORN_BIN_DIR) / "dorn.mdb", file);
        G::DbWorkspace = std::make_shared<dao::Workspace>();
        modDB::OpenDb(file, G::ProjDb, modDB::ConnectString());
    }
    ~Project() {
        modDB::CloseDb(G::ProjDb);
        G::DbWorkspace.reset();
        G::Layers.reset();
    }
};

void BM_ImportMifWithAttributes(benchmark::State& state) {
    const fs::path mif = mifPair();
    std::int64_t features = 0;
    double longestGapMs = 0, readBlockMs = 0;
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
        if (!modImport::ImportByFormat(*project->ctrl, mif.string(), "MIF", 0, 0)) state.SkipWithError("import failed");
        state.PauseTiming();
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pairBytes()));
}
// Argument: 1 with the attribute tables and rows, 0 without (the share of the database).
BENCHMARK(BM_ImportMifWithAttributes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
    if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) {
        state.SkipWithError("ogr2ogr is not installed");
        return;
    }
    const fs::path gpkg = fs::path(scratch().path().toStdString()) / "big.gpkg";
    for (auto _ : state) {
        fs::remove(gpkg);
        const std::string cmd = "ogr2ogr -f GPKG '" + gpkg.string() + "' '" + mifPair().string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
    }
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

// 100,000 polygons of 50 vertices (5 million) with 10 fields, written with shapelib.
const fs::path& bigShapefile() {
    static const fs::path path = [] {
        const fs::path p = fs::path(scratch().path().toStdString()) / "polygons.shp";
        SHPHandle shp = SHPCreate(p.c_str(), SHPT_POLYGON);
        DBFHandle dbf = DBFCreateEx(p.c_str(), "CP932");
        for (int f = 0; f < 10; ++f)
            DBFAddField(dbf, std::string("F").append(std::to_string(f)).c_str(), f % 2 ? FTDouble : FTString, 16, f % 2 ? 3 : 0);
        std::vector<double> x(50), y(50);
        for (int i = 0; i < 100000; ++i) {
            for (int k = 0; k < 49; ++k) {
                const double a = k * 6.283185307179586 / 49;
                x[k] = -30000 + (i % 1000) * 10.0 + 4 * std::cos(a);
                y[k] = 12000 + (i / 1000) * 10.0 - 4 * std::sin(a);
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
                    DBFWriteStringAttribute(dbf, i, f, std::string("v").append(std::to_string(i)).c_str());
            }
        }
        SHPClose(shp);
        DBFClose(dbf);
        return p;
    }();
    return path;
}

void BM_ImportShapefile(benchmark::State& state) {
    const fs::path& shp = bigShapefile();
    modImport::RegisterShapefileImport();
    std::int64_t features = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<Project>();
        state.ResumeTiming();
        if (!modImport::ImportByFormat(*project->ctrl, shp.string(), "SHP", 0, 0)) state.SkipWithError("import failed");
        state.PauseTiming();
        features = 0;
        for (const LayerEntry& e : G::Layers) features += project->ctrl->KvrGetLayDatCnt(e.Code, 1);
        project.reset();
        state.ResumeTiming();
    }
    state.counters["features"] = static_cast<double>(features);
}
BENCHMARK(BM_ImportShapefile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The peer: ogr2ogr writing the same shapefile into an SQLite database.
void BM_Ogr2ogrShapefileToSqlite(benchmark::State& state) {
    if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) {
        state.SkipWithError("ogr2ogr is not installed");
        return;
    }
    const fs::path out = fs::path(scratch().path().toStdString()) / "polygons.sqlite";
    for (auto _ : state) {
        fs::remove(out);
        const std::string cmd = "ogr2ogr -f SQLite '" + out.string() + "' '" + bigShapefile().string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
    }
}
BENCHMARK(BM_Ogr2ogrShapefileToSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A 50 MB DXF drawing of closed polylines through the converter import.
const fs::path& bigDxf() {
    static const fs::path path = [] {
        const fs::path p = fs::path(scratch().path().toStdString()) / "big.dxf";
        std::ofstream o(p, std::ios::binary);
        o << "0\nSECTION\n2\nENTITIES\n";
        char buf[64];
        std::size_t bytes = 0;
        for (int i = 0; bytes < (50u << 20); ++i) {
            std::string s = "0\nLWPOLYLINE\n8\nLAYER" + std::to_string(i % 7) + "\n90\n20\n70\n1\n";
            for (int k = 0; k < 20; ++k) {
                std::snprintf(buf, sizeof buf, "10\n%.4f\n20\n%.4f\n", -30000.0 + (i % 997) * 0.37 + k, 12000.0 + k * 1.25);
                s += buf;
            }
            o << s;
            bytes += s.size();
        }
        o << "0\nENDSEC\n0\nEOF\n";
        return p;
    }();
    return path;
}

void BM_ImportDxf50MB(benchmark::State& state) {
    const fs::path& dxf = bigDxf();
    std::int64_t features = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<Project>();
        state.ResumeTiming();
        if (!modImport::ImportByFormat(*project->ctrl, dxf.string(), "DXF", 0, 0)) state.SkipWithError("import failed");
        state.PauseTiming();
        features = 0;
        for (const LayerEntry& e : G::Layers) features += project->ctrl->KvrGetLayDatCnt(e.Code, 1);
        project.reset();
        state.ResumeTiming();
    }
    state.counters["features"] = static_cast<double>(features);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(dxf)));
}
BENCHMARK(BM_ImportDxf50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DORN_COM_REGISTRY")) setenv("DORN_COM_REGISTRY", DORN_BIN_DIR "/registry.ini", 1);
    G::SetAppPath(DORN_BIN_DIR);
    return dorn::bench::runOffscreen<QApplication>(argc, argv);
}
