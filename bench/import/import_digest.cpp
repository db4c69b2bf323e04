// Writes the benchmarks' large files, or imports one file into a fresh project and keeps
// what the import made: the project database (committed) for a sqlite3 dump, and a digest
// of the map control's features on standard output. Two builds give the same dump and
// digest when a change leaves the imports as they were.
//
//   import_digest --write DIR
//   import_digest FORMAT FILE OUT.db      (FORMAT: MIF, SHP, GXML, JPGIS, DXF, ...)

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/import/formats/format_imports.h"
#include "app/jpgis/jpgis_procedures.h"
#include "app/import/modImport.h"
#include "app/import/shape/modImportShape.h"
#include "app/startup/modGlobal.h"
#include "bench/jpgis/jpgis_bench_files.h"
#include "bench/support/gxml_roads.h"
#include "bench/support/import_project.h"
#include "bench/support/mif_pair.h"
#include "bench/support/outside_files.h"
#include "common/dao/dao.h"
#include "common/ui/messagebox.h"
#include "common/vb/random.h"
#include "mapcontrol/view/control/feature_cursor.h"

namespace fs = std::filesystem;
namespace G = dorn::modGlobal;
using namespace dorn;

namespace {

struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    void add(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void add(const std::string& s) {
        add(s.data(), s.size());
        add("", 1);
    }
    template <class T>
    void value(T v) {
        add(&v, sizeof v);
    }
};

int writeFiles(const fs::path& dir) {
    fs::create_directories(dir);
    bench::writeMifPair(dir / "big.mif");
    bench::writeBigShapefile(dir / "polygons.shp");
    bench::writeGxmlRoads(dir / "big.xml");
    bench::writeGmlRoads(dir / "big.gml");
    bench::jpgisSecondGeneration(dir);
    std::ofstream(dir / "big.dxf", std::ios::binary) << bench::bigDxfText();
    return 0;
}

int importOne(const std::string& format, const std::string& file, const fs::path& out) {
    modImport::RegisterShapefileImport();
    modImport::RegisterFormatProcedures();
    modImport::RegisterJpgisProcedures();
    bench::ImportProject project;
    vb::Randomize(1);  // the layers' random colours repeat
    if (!modImport::ImportByFormat(*project.ctrl, file, format, 0, 0)) {
        std::fprintf(stderr, "import failed\n");
        return 1;
    }
    Digest d;
    std::int64_t features = 0, points = 0;
    std::vector<double> x, y, z;
    for (const LayerEntry& e : G::Layers) {
        if (e.Code.empty()) continue;
        d.add(e.Code);
        d.add(e.Name);
        d.value(e.Type);
        for (mapcontrol::FeatureCursor f(*project.ctrl, e.Code, 1, std::max(1, G::ProjMaxGroupNo)); f.next();) {
            if (!f.readInfo()) continue;
            d.value(f.group());
            d.value(f.id());
            d.value(f.type());
            d.value(f.tag());
            d.value(f.count());
            const auto n = static_cast<std::size_t>(std::max(0, f.count()));
            x.assign(n, 0);
            y.assign(n, 0);
            z.assign(n, 0);
            project.ctrl->KvrGetDatPntEx(e.Code, f.group(), f.id(), x, y, z);
            d.add(x.data(), n * sizeof(double));
            d.add(y.data(), n * sizeof(double));
            d.add(z.data(), n * sizeof(double));
            ++features;
            points += static_cast<std::int64_t>(n);
        }
    }
    G::DbWorkspace->CommitTrans();
    fs::copy_file(project.dir.filePath("p.mdb").toStdString(), out, fs::copy_options::overwrite_existing);
    std::printf("layers %zu features %lld points %lld digest %016llx\n", static_cast<std::size_t>(std::max(0, G::Layers.UBound())),
                static_cast<long long>(features), static_cast<long long>(points), static_cast<unsigned long long>(d.h));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!std::getenv("DORN_COM_REGISTRY")) setenv("DORN_COM_REGISTRY", DORN_BIN_DIR "/registry.ini", 1);
    G::SetAppPath(DORN_BIN_DIR);
    // A message the import shows is printed (it belongs to the digest) and answered OK.
    ui::setMessageBoxHandler([](const ui::MessageBoxRequest& r) {
        std::printf("message: %s\n", r.text.c_str());
        return int(ui::ResOk);
    });
    if (argc == 3 && std::string(argv[1]) == "--write") return writeFiles(argv[2]);
    if (argc == 4) return importOne(argv[1], argv[2], argv[3]);
    std::fprintf(stderr, "usage: import_digest --write DIR | import_digest FORMAT FILE OUT.db\n");
    return 2;
}
