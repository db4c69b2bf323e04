// Copying a layer of 100,000 figures (2,000,000 vertices) with 100,000 attribute rows; one
// apply of the field editor (a deletion, a rename, an addition) on 100,000 rows; renaming a
// group of 2,000 layers with the layer table saved and the tree rebuilt.

#include <QApplication>
#include <QLineEdit>

#include <filesystem>
#include <unistd.h>

#include "app/layerprops/fields/frmLayerAtrProperty.h"
#include "app/layerprops/layers/frmLayerRename.h"
#include "app/layerprops/layers/modLayerManage.h"
#include "app/layers/tree/frmLayer.h"
#include "app/startup/attribute_table.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "bench/support/qt_bench_main.h"
#include "common/dao/dao.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/support/layers_changed.h"
#include "tests/support/quiet_panel_host.h"

namespace fs = std::filesystem;
namespace G = dorn::modGlobal;
using namespace dorn;
using namespace dorn::mapcontrol;

namespace {

// 100,000 figures of 20 vertices make the 2,000,000 vertices of the copy. The field editor's
// benchmark uses the same number of figures but only 2 vertices each, as its work is on the
// attribute rows.
constexpr int kFigures = 100000;
constexpr int kVertices = 20;

// A project database from the program's template, under the project transaction.
struct Project {
    // The database, workspace and layer list are globals in G, and the folder name depends only on
    // the process id, so only one Project may exist at a time. Each benchmark pass builds its own
    // and destroys it before the next.
    fs::path dir = fs::temp_directory_path() / ("dorn_layermgmt_bench_" + std::to_string(::getpid()));
    com::ComPtr<CKelvra4Ctrl> map = com::makeObject<CKelvra4Ctrl>();

    // The folder is cleared first because copy_file throws when its target already exists. The
    // workspace is in place before the database is opened, and the layer list is reset so that the
    // layers a benchmark appends start at index 1.
    Project() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const auto file = dir / "p.mdb";
        fs::copy_file(fs::path(DORN_BIN_DIR) / "dorn.mdb", file);
        G::DbWorkspace = std::make_shared<dao::Workspace>();
        modDB::OpenDb(file.string(), G::ProjDb, modDB::ConnectString());
        map->resize(400, 300);
        map->KvrInit();
        G::Layers.reset();
        G::LinkDefinitions.reset();
        G::ProjFilePath.clear();
    }
    // The database is closed before its workspace is released and before the folder holding its
    // file is deleted.
    ~Project() {
        modDB::CloseDb(G::ProjDb);
        G::DbWorkspace.reset();
        G::Layers.reset();
        fs::remove_all(dir);
    }
    dao::Database& db() { return *G::ProjDb; }

    // A line layer "0001" in group 1 with rows of three attribute fields.
    void bigLayer(int figures, int vertices) {
        // The same sloping line is repeated 3 units further along x for each id: id = 2, k = 3
        // gives x = 9, y = 1.5. The three vectors are allocated once and refilled for each figure,
        // with z left at zero.
        map->KvrAddLayer("0001", 1, LTypeLine, 10);
        std::vector<double> x(static_cast<std::size_t>(vertices)), y(x.size()), z(x.size(), 0.0);
        for (int id = 1; id <= figures; ++id) {
            for (int k = 0; k < vertices; ++k) {
                x[static_cast<std::size_t>(k)] = id * 3.0 + k;
                y[static_cast<std::size_t>(k)] = k * 0.5;
            }
            map->KvrAddDatEx("0001", 1, id, 0, x, y, z);
        }
        // The INSERT names no columns, so its values must match the table's five: the group number
        // 1, the figure's id, then the three named fields. Each figure gets one row.
        std::vector<std::string> names = {"名称", "種別", "番号"};
        modFunc::CreateAttributeTable(db(), "0001", names);
        for (int id = 1; id <= figures; ++id)
            db().Execute("INSERT INTO [A_0001] VALUES (1, ?, ?, ?, ?)",
                         {id, "名称" + std::to_string(id), "種別", std::to_string(id)});
        // The code "0001" ties together the control's layer, the table A_0001 and this entry, so
        // the three must agree. As the first entry after the reset it is layer 1, the index the
        // benchmarks pass on.
        LayerEntry e;
        e.Code = "0001";
        e.Name = "道路.国道";
        e.Type = LTypeLine;
        e.Draw = true;
        e.Index = 10;
        e.HasAttrTable = true;
        G::Layers.append(e);
        G::ProjMaxGroupNo = 1;
    }
};

// Both pointers are borrowed and set by the benchmark; map has to be set before Map() is called.
// The callback below captures this, so a host must stay where it was built.
struct BenchHost : PageHost {
    IKelvra4* map = nullptr;
    frmLayer* panel = nullptr;
    QWidget main;
    IKelvra4& Map() override { return *map; }
    QWidget* MainWindow() override { return &main; }
    // The panel's tree follows the layer set, as the program's wiring lets it.
    dorn::testing::LayersChangedRecorder follow{[this] {
        // Without a panel a layer change rebuilds nothing. Once it is set, the rebuild runs inside
        // the operation that announced the change and counts in its time.
        if (panel) panel->SetNodeList();
    }};
    void SetSelectionEnabled() override {}
    void SetAddFigureEnabled(bool) override {}
};

struct PanelHost : dorn::testing::QuietPanelHost {
    PanelHost() { bandTwips = 800; }
};

// Times CopyLayer alone. Filling the source layer happens while the clock is paused, and the count
// of figures in ADD0001 is compared with the source's, so a partial copy is reported as an error
// rather than as a fast result.
void BM_CopyLayer100k(benchmark::State& state) {
    ui::MessageBoxRecorder boxes;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Project p;
            p.bigLayer(kFigures, kVertices);
            state.ResumeTiming();
            const auto index = modLayerManage::CopyLayer(*p.map, p.db(), 1, "ADD0001", "道路.", "国道");
            state.PauseTiming();
            if (!index || p.map->KvrGetLayDatCnt("ADD0001", 1) != kFigures) {
                state.SkipWithError("copy incomplete");
                break;
            }
            state.counters["figures"] = p.map->KvrGetLayDatCnt("ADD0001", 1);
        }  // the project is taken down outside the timing
        // The clock has to run again here, since the next pass begins by pausing it.
        state.ResumeTiming();
    }
}
// With a fixed count the library does not choose its own number of passes, each of which would
// rebuild the whole project.
BENCHMARK(BM_CopyLayer100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// The edits are prepared with the clock paused, and only cmdApply_Click, which carries them into
// the table, is timed.
void BM_FieldEditorApply100k(benchmark::State& state) {
    ui::MessageBoxRecorder boxes;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Project p;
            p.bigLayer(kFigures, 2);
            frmLayerAtrProperty form(nullptr);
            form.LayerIndex = 1;
            form.Form_Load();
            // The deletion acts on the active cell, so that is set first. The callback stands in
            // for the name prompt and must be assigned before cmdAdd_Click.
            form.ssLay->setActiveCell(1, 1);
            form.cmdDel_Click();
            form.ssLay->setText(1, 1, "分類");
            form.AskItemName = [](const std::string&, const std::string&) { return std::string("備考"); };
            form.cmdAdd_Click();
            state.ResumeTiming();
            const bool ok = form.cmdApply_Click();
            state.PauseTiming();
            // Group, id and three fields make five columns; one deleted and one added leave five
            // again.
            if (!ok || p.db().GetTableDef("A_0001").Fields.size() != 5) {
                state.SkipWithError("apply failed");
                break;
            }
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FieldEditorApply100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// The 2000 layers hold no figures or attribute rows, so the time goes to names, the saved layer
// table and the tree.
void BM_RenameGroupOf2000(benchmark::State& state) {
    ui::MessageBoxRecorder boxes;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Project p;
            for (int i = 1; i <= 2000; ++i) {
                LayerEntry e;
                e.Code = std::to_string(10000 + i);
                // Dividing by 100 spreads the layers over subgroups 0 to 20: i = 250 gives
                // "道路.国道.区間2.L250".
                e.Name = "道路.国道.区間" + std::to_string(i / 100) + ".L" + std::to_string(i);
                e.Type = LTypeLine;
                e.Draw = true;
                e.Index = 10;
                G::Layers.append(e);
                p.map->KvrAddLayer(e.Code, 1, LTypeLine, 10);
            }
            PanelHost panelHost;
            panelHost.setMap(p.map.get());
            frmLayer panel(panelHost);
            // The tree is filled once before timing, so the measured rebuild starts from a full
            // tree. The panel is declared before the host and so outlives the host's callback,
            // which uses it.
            panel.SetNodeList();
            BenchHost host;
            host.map = p.map.get();
            host.panel = &panel;
            frmLayerGrpRename dialog(host, &host.main);
            dialog.NodeKey = "Feature.道路.国道";
            dialog.Form_Load();
            dialog.txtNewName->setText("幹線");
            state.ResumeTiming();
            const bool ok = dialog.cmdOk_Click();
            state.PauseTiming();
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix. The last layer should now read "道路.幹線.区間20.L2000".
            if (!ok || G::Layers[2000].Name.rfind("道路.幹線.", 0) != 0) {
                state.SkipWithError("rename failed");
                break;
            }
        }  // the project is taken down outside the timing
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RenameGroupOf2000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Qt needs an application object before any widget is built, and the benchmarks build forms and a
// map control, so they run through this helper.
int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
