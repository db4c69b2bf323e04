#pragma once
// What the layout editor's benchmarks share: a project database from the template, the
// real map control behind a recording wrapper, the services and the editor, and 100,000
// line features over an A4 frame.

#include <QWidget>

#include <filesystem>
#include <random>
#include <string>

#include "app/print/layout/frmPrintMain.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "bench/support/scratch_folder.h"
#include "common/dao/dao.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/support/recording_map.h"
#include "tests/support/test_services.h"

namespace dorn::bench {

namespace print_detail {
namespace G = modGlobal;
namespace fs = std::filesystem;
using namespace printobjects;

// A project database from the template, a control of a given window and the services.
struct Project {
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    test::RecordingMap rec{*ctrl};
    QWidget owner, canvas;
    test::TestServices services{&rec, &canvas};
    frmPrintMain editor;

    explicit Project(const std::string& name, int w = 800, int h = 600) {
        const fs::path dir = bench::ScratchPath(name);
        fs::create_directories(dir);
        fs::copy_file(fs::path(DORN_BIN_DIR) / "dorn.mdb", dir / "p.mdb", fs::copy_options::overwrite_existing);
        G::DbWorkspace = std::make_shared<dao::Workspace>();
        modDB::OpenDb((dir / "p.mdb").string(), G::ProjDb, modDB::ConnectString());
        G::Layers.reset();
        G::RasterSettings.reset();
        G::RasterDrawMode = false;
        G::MainTitle = "Dorn";
        G::PrintImgDir = (dir / "print").string() + "/";
        ctrl->resize(w, h);
        ctrl->KvrInit();
        ctrl->paintOffscreen();
        ctrl->put_Zoom(10000);
        ctrl->KvrMapJumpToXY(0, 0);
        services.owner = &owner;
        editor.m_Layout.Zoom = vb::Currency::fromDouble(10000);
        editor.m_Layout.Name = "bench";
        editor.m_Layout.Number = 100;
        editor.ClearMargin();
        editor.m_Layout.MarginShow = editor.m_Layout.MarginType = true;
    }
    ~Project() {
        modDB::CloseDb(G::ProjDb);
        G::DbWorkspace.reset();
        G::Layers.reset();
    }
    template <class T>
    T& add() {
        auto o = std::make_unique<T>();
        T& ref = *o;
        editor.AddObject(std::move(o));
        return ref;
    }
};

// The 100,000 lines of 8 points over an A4 frame at zoom 10000 (2100 x 2970 map units)
// that the benchmarks draw, one call each.
template <class Line>
void forEachFeature(Line&& line) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> x(-1050, 1050), y(-1485, 1485), d(-20, 20);
    std::vector<double> xs(8), ys(8);
    for (int id = 1; id <= 100000; ++id) {
        xs[0] = x(rng), ys[0] = y(rng);
        for (int k = 1; k < 8; ++k) xs[k] = xs[k - 1] + d(rng), ys[k] = ys[k - 1] + d(rng);
        line(id, xs, ys);
    }
}

inline void addFeatures(mapcontrol::IKelvra4& map) {
    LayerEntry e;
    e.Code = "ROAD";
    e.Name = "道路";
    e.Type = 2;
    e.Draw = true;
    e.MinScale = 0;
    e.MaxScale = vb::Currency::fromDouble(1e9);
    G::Layers.append(e);
    map.KvrAddLayer("ROAD", 1, 2, 10);
    const std::vector<double> zs(8, 0.0);
    forEachFeature([&](int id, const std::vector<double>& xs, const std::vector<double>& ys) {
        map.KvrAddDatEx("ROAD", 1, id, 0, xs, ys, zs);
    });
    map.KvrSetLayDspMode("ROAD", true);
    map.KvrSortLayer();
}

}  // namespace print_detail

using print_detail::addFeatures;
using print_detail::forEachFeature;
using print_detail::Project;

}  // namespace dorn::bench
