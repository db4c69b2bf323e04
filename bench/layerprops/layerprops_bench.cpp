// Vertex thinning of 1,000,000 vertices (one figure of 200,000), the text page's apply on
// 100,000 texts and the label settings' apply of 100,000 labels.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>
#include <random>

#include "app/layerprops/fields/frmLayerLabel.h"
#include "app/layerprops/pages/FontFrame.h"
#include "app/layerprops/pages/frmLayer05Property.h"
#include "app/layerprops/pages/modLayerDataCmp.h"
#include "app/startup/modGlobal.h"
#include "bench/support/qt_bench_main.h"
#include "common/dao/dao.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace G = dorn::modGlobal;
using namespace dorn;
using namespace dorn::mapcontrol;

namespace {

// Stands in for the window that the page and the form are built on. Map() dereferences the pointer
// without a check, so map has to be set before the host is handed to either of them. The control
// stays owned by the benchmark's own ComPtr, and the two selection calls do nothing.
struct BenchHost : PageHost {
    IKelvra4* map = nullptr;
    QWidget main;
    IKelvra4& Map() override { return *map; }
    QWidget* MainWindow() override { return &main; }
    void SetSelectionEnabled() override {}
    void SetAddFigureEnabled(bool) override {}
};

com::ComPtr<CKelvra4Ctrl> makeControl() {
    auto c = com::makeObject<CKelvra4Ctrl>();
    c->setPixelMetric(1000);
    c->resize(400, 300);
    c->KvrInit();
    return c;
}

// A wandering line of n vertices, one unit apart, turning a little at each.
void wanderingLine(IKelvra4& map, std::int32_t id, int n, std::mt19937& rng) {
    // The turn at each vertex is drawn around zero with a standard deviation of 2.5 degrees, given
    // in radians, so the line bends gently without favouring a side.
    std::normal_distribution<double> turn(0.0, 2.5 * std::numbers::pi / 180);
    std::vector<double> x(static_cast<std::size_t>(n)), y(x.size()), z(x.size(), 0.0);
    // Lines start 10 units apart on the x axis: id 1 at x = 10, id 8001 at x = 80010, all heading
    // along x at first.
    double dir = 0, px = id * 10.0, py = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        // The position is stored before the step is taken, so the first vertex is exactly the
        // start point and the step computed after the last vertex is dropped.
        x[k] = px;
        y[k] = py;
        dir += turn(rng);
        px += std::cos(dir);
        py += std::sin(dir);
    }
    map.KvrAddDatEx("L", 1, id, 0, x, y, z);
}

// Thinning changes the control's data, so each iteration builds a new control, with timing paused.
// The generator is seeded with 11 every time, which gives all iterations the same lines.
void BM_Thinning1M(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto ctrl = makeControl();
        ctrl->KvrAddLayer("L", 1, LTypeLine, 1);
        std::mt19937 rng(11);
        wanderingLine(*ctrl, 1, 200000, rng);
        for (int id = 2; id <= 8001; ++id) wanderingLine(*ctrl, id, 100, rng);
        state.ResumeTiming();
        const auto totals = modLayerDataCmp::ThinLayer(*ctrl, "L", 1, {3.0, 0.5});
        state.PauseTiming();
        state.counters["before"] = double(totals.before);
        state.counters["after"] = double(totals.after);
        // The control is released while timing is still paused, so freeing the million vertices is
        // not counted.
        ctrl.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Thinning1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100,000 texts in 4 groups.
void BM_TextPageApply100k(benchmark::State& state) {
    // The control, the layer entry and the page are set up once and shared by all iterations; only
    // the style selection and the apply are timed.
    auto ctrl = makeControl();
    G::Layers.reset();
    G::ProjMaxGroupNo = 4;
    G::ScreenFontNames = {"IPAGothic", "DejaVu Sans"};
    for (int g = 1; g <= 4; ++g) {
        ctrl->KvrAddLayer("T", g, LTypeText, 1);
        for (int id = 1; id <= 25000; ++id) {
            // Integer division lays the texts out in rows of 500: id 499 lies at (499, 0), id 500
            // at (0, 1). The four groups use the same ids and positions.
            const double x[] = {double(id % 500)}, y[] = {double(id / 500)}, z[] = {0};
            ctrl->KvrAddDatEx("T", g, id, 0, x, y, z);
            ctrl->KvrSetDatString("T", g, id, x[0], y[0], "注記");
        }
    }
    LayerEntry e;
    e.Code = "T";
    e.Type = LTypeText;
    e.Draw = true;
    e.FontName = "IPAGothic";
    e.FontSize = 12;
    const auto index = G::Layers.append(e);
    BenchHost host;
    host.map = ctrl.get();
    frmLayer05Property page(host);
    // The page is told its layer before LoadPage runs, and the same index later reads the applied
    // style back from G::Layers.
    page.LayerIndex = index;
    page.LoadPage();
    int style = 0;
    for (auto _ : state) {
        // Over five iterations the rows asked for are 0, 1, 2, 3 and 0, so each apply after the
        // first has a different style from the one before.
        page.fraFont->lstFontStyle->setCurrentRow(style++ % 4);
        if (!page.cmdApply_Click()) state.SkipWithError("apply refused");
    }
    // Every text carries the style of the last apply.
    int styled = 0;
    // Each text adds 1 or 0, and a text without a label counts as 0. This has to run before
    // G::Layers is reset, as the style compared with is read from the layer entry.
    for (int g = 1; g <= 4; ++g)
        for (const auto& d : ctrl->store().group(ctrl->store().FindGroupSlot("T", g)).data)
            styled += d.label() && d.label()->style == G::Layers[static_cast<std::size_t>(index)].FontStyle;
    state.counters["styled"] = styled;
    G::Layers.reset();
}
BENCHMARK(BM_TextPageApply100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LabelApply100k(benchmark::State& state) {
    // Declared first and so destroyed last: the database file inside is let go by the reset of
    // G::ProjDb at the end before the folder is removed.
    QTemporaryDir dir;
    auto ctrl = makeControl();
    G::Layers.reset();
    G::ProjMaxGroupNo = 1;
    G::ScreenFontNames = {"IPAGothic"};
    G::ProjDb = dao::Database::Create(dir.filePath("p.mdb").toStdString());
    auto& db = *G::ProjDb;
    db.Execute("CREATE TABLE [A_P] ([Group] INTEGER, [DatID] INTEGER, [名称] TEXT)");
    ctrl->KvrAddLayer("P", 1, LTypePoint, 2);
    db.BeginTrans();
    for (int id = 1; id <= 100000; ++id) {
        const double x[] = {double(id % 1000)}, y[] = {double(id / 1000)}, z[] = {0};
        ctrl->KvrAddDatEx("P", 1, id, 0, x, y, z);
        // DatID is the id of the point added just before, so every point has exactly one attribute
        // row.
        db.Execute("INSERT INTO [A_P] VALUES (1, ?, ?)", {id, "地点" + std::to_string(id)});
    }
    db.CommitTrans();
    LayerEntry e;
    e.Code = "P";
    e.Type = LTypePoint;
    e.Draw = true;
    e.HasAttrTable = true;
    e.AtrLabNo = 1;
    const auto index = G::Layers.append(e);
    BenchHost host;
    host.map = ctrl.get();
    frmLayerLabel form(host);
    form.LayerIndex = index;
    form.LoadLabelSettings();
    for (auto _ : state)
        if (!form.cmdApply_Click()) state.SkipWithError("apply refused");
    // A negative slot means that no label group was found, which is reported as 0 labels instead
    // of being used as an index.
    const int slot = ctrl->store().FindGroupSlot("P_LABEL", 0);
    state.counters["labels"] = slot < 0 ? 0.0 : double(ctrl->store().group(slot).data.size());
    G::Layers.reset();
    G::ProjDb.reset();
}
BENCHMARK(BM_LabelApply100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The pages are Qt widgets, which need a QApplication before they can be built.
int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
