// The sub-layer editor on a layer of 100,000 features: listing 10,000 distinct values,
// the numeric test of a field, switching classes and typing with 500 classes, and the
// apply of 20 classes of 2 conditions.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/layerprops/sublayers/modStyleCatalog.h"
#include "app/layerprops/sublayers/modSubLayerCandidates.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "bench/support/qt_bench_main.h"
#include "common/dao/dao.h"
#include "common/ui/formdriver.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/ui/tabcontrol.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace G = dorn::modGlobal;
using namespace dorn;
using namespace dorn::mapcontrol;

namespace {

// Times the editor through its own controls, driven by ui::driver, except for the numeric test,
// which calls modSubLayerCandidates directly. Each benchmark first builds a Project, which fills a
// database copy, the map control and the modGlobal globals; that setup stays outside the timed
// loop. Because those globals are shared, two Projects must not be alive at once, and a Project
// must outlive the form its open() returns. Counters are read after the loop to show what the work
// produced. With --show, main builds a separate small layer and opens real windows instead.
constexpr int kFeatures = 100000;

std::string tag(const char* prefix, int n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

struct Project {
    // Declared first so that it is destroyed last: the folder goes only after the destructor body
    // has closed the database inside it.
    QTemporaryDir dir;
    com::ComPtr<CKelvra4Ctrl> ctrl = com::makeObject<CKelvra4Ctrl>();
    std::int32_t layer = 0;
    ui::MessageBoxRecorder boxes;

    // classes: stored classes of 2 conditions each (kind = "k<c>", area >= c).
    explicit Project(int classes) {
        ctrl->setPixelMetric(1000);
        ctrl->resize(400, 300);
        ctrl->KvrInit();
        G::Layers.reset();
        G::ProjMaxGroupNo = 1;
        G::LineTypeCodes = {1};
        const auto file = dir.filePath("p.mdb").toStdString();
        std::filesystem::copy_file(std::filesystem::path(DORN_BIN_DIR) / "dorn.mdb", file);
        G::DbWorkspace = std::make_shared<dao::Workspace>();
        modDB::OpenDb(file, G::ProjDb, modDB::ConnectString());
        auto& db = *G::ProjDb;
        db.Execute("CREATE TABLE [A_B] ([Group] INTEGER, [DatID] INTEGER, [種別] TEXT, [面積] TEXT, [名称] TEXT)");
        ctrl->KvrAddLayer("B", 1, LTypePolygon, 1);
        for (int id = 1; id <= kFeatures; ++id) {
            // Right triangles with legs of one unit, 1000 to a row: id 1234 has its corners at
            // (234,1), (235,1) and (234,2).
            const double x[] = {double(id % 1000), double(id % 1000) + 1, double(id % 1000)};
            const double y[] = {double(id / 1000), double(id / 1000), double(id / 1000) + 1};
            const double z[] = {0, 0, 0};
            ctrl->KvrAddDatEx("B", 1, id, 0, x, y, z);
            // The remainders fix the number of distinct values: 25 kinds, 150 areas and 10,000
            // names. Id 12345 gets "k20", "45" and "n2345".
            db.Execute("INSERT INTO [A_B] VALUES (1, ?, ?, ?, ?)",
                       {id, tag("k", id % 25), std::to_string(id % 150), tag("n", id % 10000)});
        }
        db.Execute("INSERT INTO [T_サブレイヤ] VALUES ('B', '種別', 0)");
        for (int c = 1; c <= classes; ++c) {
            // The remainder keeps red within 0 to 255 when there are more classes than that: class
            // 300 gets 44.
            db.Execute("INSERT INTO [T_サブレイヤ設定] ([Code], [Index], [Name], [Style], [PgnStyle], [FillMode], "
                       "[PgnMode], [ColorR], [ColorG], [ColorB], [BMPUseScale], [BMPPos]) "
                       "VALUES ('B', ?, ?, 1, 0, 0, 0, ?, 0, 0, 0, 4)",
                       {c, tag("k", c), c % 256});
            db.Execute("INSERT INTO [T_サブレイヤ条件] VALUES ('B', ?, 1, 0, 0, ?)", {c, tag("k", c)});
            // The second of the class's two conditions; class 7 is stored with the values "k7" and
            // "7".
            db.Execute("INSERT INTO [T_サブレイヤ条件] VALUES ('B', ?, 2, 4, 1, ?)", {c, std::to_string(c)});
        }
        LayerEntry e;
        // The code ties the entry to the map layer "B", the table A_B and the 'B' rows stored
        // above, so all of them must change together.
        e.Code = e.Name = "B";
        e.Type = LTypePolygon;
        e.Draw = e.HasAttrTable = e.IsSubLayer = true;
        layer = G::Layers.append(e);
    }
    // Closes the database before dropping its workspace. G::Layers keeps its entry until the next
    // Project resets it.
    ~Project() {
        modDB::CloseDb(G::ProjDb);
        G::DbWorkspace.reset();
    }
    // The form works on this project's control and database, so callers declare it after the
    // Project and it is destroyed first.
    std::unique_ptr<frmLayerSubLayer> open() {
        auto f = std::make_unique<frmLayerSubLayer>(*ctrl, [] {});
        f->LayerIndex = layer;
        f->Load();
        f->show();
        return f;
    }
};

void BM_ListUniqueValues10k(benchmark::State& state) {
    Project p(0);
    auto f = p.open();
    for (auto _ : state) ui::driver::pickItem(*f->cmbAtr, 2);  // 名称: 10,000 values
    state.counters["rows"] = f->ssAtr->maxRows();
}
BENCHMARK(BM_ListUniqueValues10k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NumericTest100k(benchmark::State& state) {
    Project p(0);
    bool numeric = false;
    // The column is TEXT, yet each row holds an integer, so no row gives grounds for an early
    // "no".
    for (auto _ : state) numeric = modSubLayerCandidates::AllowsRanges(*G::ProjDb, "B", "面積");
    state.counters["numeric"] = numeric;
}
BENCHMARK(BM_NumericTest100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ClassSwitch500(benchmark::State& state) {
    Project p(500);
    auto f = p.open();
    int row = 1;
    for (auto _ : state) {
        // Steps 2, 3, ... 500 and back to 1, so each click lands on a different row from the one
        // before.
        row = row % 500 + 1;
        ui::driver::clickCell(*f->ssList, 1, row);
    }
}
BENCHMARK(BM_ClassSwitch500)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Keystroke500(benchmark::State& state) {
    Project p(500);
    auto f = p.open();
    ui::driver::clickCell(*f->ssList, 1, 250);
    for (auto _ : state) ui::driver::typeText(*f->txtcName, "a");
    // Shows whether the typed characters reached the box.
    state.counters["nameLength"] = f->txtcName->text().size();
}
BENCHMARK(BM_Keystroke500)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_Apply20x2(benchmark::State& state) {
    Project p(20);
    auto f = p.open();
    for (auto _ : state) ui::driver::click(*f->cmdApply);
    int classed = 0;
    for (int id = 1; id <= kFeatures; ++id) {
        const int sub = p.ctrl->store().findDatum("B", 1, id)->subNo;
        // Classes 1 to 20 fit 80,000 features: 20 of the 25 kinds, 4000 features each. The area
        // condition drops none of them, since 25 divides 150 and id % 150 is therefore at least id
        // % 25. Id 157 has kind "k7" and area 7, which just meets class 7.
        classed += sub >= 1 && sub <= 20;
    }
    state.counters["classed"] = classed;
}
BENCHMARK(BM_Apply20x2)->Unit(benchmark::kMillisecond)->Iterations(3);

// --show: the editor after an apply on a small classed layer, beside the map and the
// line-type samples of the program's line.dat, for a look under a display.
int showWindows(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    auto ctrl = com::makeObject<CKelvra4Ctrl>();
    // One pixel one map unit, so the squares below fill the window.
    ctrl->setPixelMetric(1000);
    ctrl->resize(360, 300);
    ctrl->KvrInit();
    ctrl->put_Zoom(1000);
    const auto programDir = std::filesystem::path(DORN_BIN_DIR);
    const int lineTypes = ctrl->KvrReadLineTypeData((programDir / "line.dat").string());
    // A negative count is taken as zero; cast to size_t as it stands, it would ask for an enormous
    // vector.
    G::LineTypeCodes.assign(static_cast<std::size_t>(std::max(lineTypes, 0)), 0);
    ctrl->KvrGetLineType(G::LineTypeCodes);
    const auto file = dir.filePath("p.mdb").toStdString();
    std::filesystem::copy_file(programDir / "dorn.mdb", file);
    G::DbWorkspace = std::make_shared<dao::Workspace>();
    modDB::OpenDb(file, G::ProjDb, modDB::ConnectString());
    auto& db = *G::ProjDb;
    db.Execute("CREATE TABLE [A_S] ([Group] INTEGER, [DatID] INTEGER, [面積] TEXT)");
    ctrl->KvrAddLayer("S", 1, LTypePolygon, 1);
    const double left = 0, top = 0, w = 36, h = 30;
    for (int id = 0; id < 100; ++id) {
        // Ten by ten cells of 36 by 30 fill the 360 by 300 window. For id 57 the corner is
        // (252,150); the factor 0.9 below leaves a gap between neighbours.
        const double x0 = left + (id % 10) * w, y0 = top + (id / 10) * h;
        const double x[] = {x0, x0 + w * 0.9, x0 + w * 0.9, x0}, y[] = {y0, y0, y0 + h * 0.9, y0 + h * 0.9};
        const double z[] = {0, 0, 0, 0};
        ctrl->KvrAddDatEx("S", 1, id + 1, 0, x, y, z);
        // Feature ids start at 1 but areas at 0, so feature 58 has area "57".
        db.Execute("INSERT INTO [A_S] VALUES (1, ?, ?)", {id + 1, std::to_string(id)});
    }
    LayerEntry e;
    e.Code = e.Name = "S";
    e.Type = LTypePolygon;
    e.Draw = e.HasAttrTable = e.IsSubLayer = true;
    e.Color = 0xC0C0C0;
    e.MaxScale = vb::Currency::fromDouble(1e9);
    const auto layer = G::Layers.append(e);
    ui::MessageBoxRecorder boxes;
    frmLayerSubLayer editor(*ctrl, [] {});
    editor.LayerIndex = layer;
    editor.Load();
    editor.show();
    // No class rows are stored for this layer, unlike in Project; the form's own controls are
    // worked instead, and registering comes before applying.
    ui::driver::pickItem(*editor.cmbAtr, 0);
    editor.optType[1]->click();
    editor.cmdRegist->click();
    editor.cmdApply->click();
    editor.tabSL->setCurrentTab(1);
    editor.move(0, 0);
    ctrl->move(editor.width() + 10, 0);
    ctrl->show();
    QLabel strip;
    const auto pictures = modStyleCatalog::LineTypePictures(*ctrl, G::LineTypeCodes);
    // One strip of 16 pixels per picture. The minimum of one keeps the image valid when there are
    // no pictures, as a painter cannot draw on an image of zero height.
    QImage all(150, 16 * std::max<int>(1, static_cast<int>(pictures.size())), QImage::Format_ARGB32);
    all.fill(Qt::white);
    QPainter painter(&all);
    for (std::size_t i = 0; i < pictures.size(); ++i) painter.drawImage(0, static_cast<int>(i) * 16, pictures[i]);
    // Releases the image before it is converted to a pixmap.
    painter.end();
    strip.setPixmap(QPixmap::fromImage(all));
    strip.move(editor.width() + 10, 340);
    strip.show();
    // The optional second argument is the time in milliseconds; text that is not a number gives 0
    // and closes the windows at once.
    QTimer::singleShot(argc > 2 ? std::atoi(argv[2]) : 8000, &app, &QApplication::quit);
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    // Tested first because runOffscreen selects the offscreen platform, under which nothing would
    // appear on the display.
    if (argc > 1 && std::string_view(argv[1]) == "--show") return showWindows(argc, argv);
    return dorn::bench::runOffscreen<QApplication>(argc, argv);
}
