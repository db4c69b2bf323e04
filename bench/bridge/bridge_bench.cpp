// Class assignment of a large layer: 100,000 figures, 10 classes of 3 conditions each, the
// values from the attribute table; and the layer settings of 2,000 layers.

#include <QApplication>
#include <QTemporaryDir>

#include <random>

#include "app/layers/bridge/modBridge.h"
#include "app/layers/bridge/modSubLayerColor.h"
#include "app/layers/tree/frmLayer.h"
#include "app/startup/modGlobal.h"
#include "bench/support/qt_bench_main.h"
#include "common/dao/dao.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/support/quiet_panel_host.h"

namespace G = dorn::modGlobal;
using namespace dorn;
using namespace dorn::mapcontrol;

namespace {

// Times work on layers through the modGlobal state: classing figures by their attributes, clearing
// the classes, applying layer settings and rebuilding the layer panel. Each benchmark sets up its
// own temporary folder, project database and map control before its timed loop, and resets the
// global layer list so that entries left by another benchmark don't count. The database handle is
// global while the folder is local, so each benchmark drops the handle at its end, before the
// folder is destroyed.
constexpr int kFigures = 100000;

std::string tag(const char* prefix, int n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

// A fresh project for each benchmark that declares one. The figures exist twice, in the control
// and as rows of [A_B], and are tied together by group 1 and the same id.
struct Project {
    QTemporaryDir dir;
    com::ComPtr<CKelvra4Ctrl> ctrl = com::makeObject<CKelvra4Ctrl>();
    std::int32_t layer = 0;

    Project() {
        ctrl->setPixelMetric(1000);
        ctrl->resize(400, 300);
        ctrl->KvrInit();
        G::Layers.reset();
        G::ProjMaxGroupNo = 1;
        G::ProjDb = dao::Database::Create(dir.filePath("p.mdb").toStdString());
        auto& db = *G::ProjDb;
        db.Execute("CREATE TABLE [T_サブレイヤ] ([Code] TEXT, [Title] TEXT, [Type] SMALLINT)");
        db.Execute("CREATE TABLE [T_サブレイヤ条件] ([Code] TEXT, [Index] INTEGER, [No] INTEGER, "
                   "[Condition] SMALLINT, [Field] SMALLINT, [Data] TEXT)");
        db.Execute("CREATE TABLE [A_B] ([Group] INTEGER, [DatID] INTEGER, [種別] TEXT, [面積] TEXT, [年] TEXT)");
        db.Execute("CREATE TABLE [T_サブレイヤ設定] ([Code] TEXT, [Index] INTEGER, [Style] SMALLINT, "
                   "[ColorR] SMALLINT, [ColorG] SMALLINT, [ColorB] SMALLINT)");
        db.Execute("INSERT INTO [T_サブレイヤ] VALUES ('B', '種別', 0)");
        // Class c: kind = "k<c>", area >= c * 10, year <= 2000 + c.
        for (int c = 1; c <= 10; ++c) {
            // The red part is c * 20, from 20 to 200, so each class has a colour of its own.
            db.Execute("INSERT INTO [T_サブレイヤ設定] VALUES ('B', ?, 1, ?, 0, 0)", {c, c * 20});
            db.Execute("INSERT INTO [T_サブレイヤ条件] VALUES ('B', ?, 1, 0, 0, ?)", {c, tag("k", c) + "*"});
            // Field counts the attribute columns from 0 after the two keys, so 1 is 面積 and 2 in
            // the next row is 年. Class 3 gets the data k3*, 30 and 2003.
            db.Execute("INSERT INTO [T_サブレイヤ条件] VALUES ('B', ?, 2, 4, 1, ?)", {c, std::to_string(c * 10)});
            db.Execute("INSERT INTO [T_サブレイヤ条件] VALUES ('B', ?, 3, 3, 2, ?)", {c, std::to_string(2000 + c)});
        }
        ctrl->KvrAddLayer("B", 1, LTypePoint, 1);
        // The fixed seed gives the same figures on every run. The three draws per figure stand in
        // a braced list, which is evaluated left to right, so their order is fixed too.
        std::mt19937 rng(7);
        // One transaction around all 100,000 inserts saves a commit for each row.
        db.BeginTrans();
        for (int id = 1; id <= kFigures; ++id) {
            // Lays the figures out 1000 to a row: id 12345 becomes the point (345, 12).
            const double x[] = {double(id % 1000)}, y[] = {double(id / 1000)}, z[] = {0};
            ctrl->KvrAddDatEx("B", 1, id, 0, x, y, z);
            // Kinds run from k0 to k11, areas from 0 to 149 and years from 1995 to 2014, wider
            // than the classes ask for, so some figures fit no class.
            db.Execute("INSERT INTO [A_B] VALUES (1, ?, ?, ?, ?)",
                       {id, tag("k", int(rng() % 12)), std::to_string(rng() % 150),
                        std::to_string(1995 + rng() % 20)});
        }
        db.CommitTrans();
        LayerEntry e;
        e.Code = "B";
        e.Type = LTypePoint;
        e.Draw = true;
        layer = G::Layers.append(e);
    }
};

void BM_SetColor100k(benchmark::State& state) {
    Project p;
    modSubLayerColor::PaintColor(*p.ctrl, p.layer);
    for (auto _ : state) modSubLayerColor::SetColor(*p.ctrl, p.layer);
    // Counted after the timed loop, to show that the figures did receive classes 1 to 10. Project
    // adds every id from 1 to kFigures in group 1, which the unchecked lookup relies on.
    int classed = 0;
    for (int id = 1; id <= kFigures; ++id) {
        const int sub = p.ctrl->store().findDatum("B", 1, id)->subNo;
        classed += sub >= 1 && sub <= 10;
    }
    state.counters["classed"] = classed;
    G::ProjDb.reset();
}
BENCHMARK(BM_SetColor100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClearColor100k(benchmark::State& state) {
    Project p;
    for (auto _ : state) modSubLayerColor::ClearColor(*p.ctrl, p.layer);
    G::ProjDb.reset();
}
BENCHMARK(BM_ClearColor100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ApplyLayerSettings2000(benchmark::State& state) {
    // Its own project database, so the benchmark runs alone as well as after the others.
    QTemporaryDir dir;
    G::ProjDb = dao::Database::Create(dir.filePath("p.mdb").toStdString());
    auto ctrl = com::makeObject<CKelvra4Ctrl>();
    ctrl->KvrInit();
    G::Layers.reset();
    G::ProjDb->BeginTrans();
    for (int i = 1; i <= 2000; ++i) {
        LayerEntry e;
        e.Code = tag("L", i);
        // Types cycle through 2, 3 and 1, so the three kinds are almost equally frequent.
        e.Type = static_cast<std::int16_t>(1 + i % 3);
        e.Draw = true;
        e.Index = i;
        ctrl->KvrAddLayer(e.Code, 1, e.Type, i);
        G::Layers.append(e);
    }
    G::LineTypeCodes = {1};
    for (auto _ : state) modBridge::ApplyLayerSettings(*ctrl, 0, true);
    G::ProjDb.reset();
}
BENCHMARK(BM_ApplyLayerSettings2000)->Unit(benchmark::kMillisecond);

using BenchHost = dorn::testing::QuietPanelHost;

// The whole rebuild of the panel: pictures, tree data and the widgets, 2,000 layers in 40
// groups of two levels, every tenth one classified with 5 classes.
void BM_SetNodeList2000(benchmark::State& state) {
    QTemporaryDir dir;
    auto ctrl = com::makeObject<CKelvra4Ctrl>();
    ctrl->KvrInit();
    G::ProjDb = dao::Database::Create(dir.filePath("p.mdb").toStdString());
    G::ProjDb->Execute("CREATE TABLE [T_サブレイヤ] ([Code] TEXT, [Title] TEXT, [Type] SMALLINT)");
    G::ProjDb->Execute("CREATE TABLE [T_サブレイヤ設定] ([Code] TEXT, [Index] INTEGER, [Name] TEXT, [Style] SMALLINT, "
                       "[FillMode] BOOLEAN, [ColorR] SMALLINT, [ColorG] SMALLINT, [ColorB] SMALLINT, "
                       "[PgnColorR] SMALLINT, [PgnColorG] SMALLINT, [PgnColorB] SMALLINT)");
    G::Layers.reset();
    G::ProjDb->BeginTrans();
    for (int i = 1; i <= 2000; ++i) {
        LayerEntry e;
        e.Code = tag("L", i);
        // The dots separate the group levels from the layer's own name: i = 10 gives 群10.区3.L10.
        // As 40 and 7 share no factor, the 2,000 layers spread over all 280 pairs of groups.
        e.Name = tag("群", i % 40) + "." + tag("区", i % 7) + "." + e.Code;
        e.Type = static_cast<std::int16_t>(1 + i % 3);
        // Every third layer is switched off. These are exactly the layers of type 1, since both
        // values depend on i % 3.
        e.Draw = i % 3 != 0;
        // Picks 200 layers, which makes 200 title rows and 1,000 class rows.
        if (i % 10 == 0) {
            e.HasAttrTable = e.IsSubLayer = true;
            G::ProjDb->Execute("INSERT INTO [T_サブレイヤ] VALUES (?, 't', 0)", {e.Code});
            for (int k = 1; k <= 5; ++k)
                G::ProjDb->Execute("INSERT INTO [T_サブレイヤ設定] VALUES (?, ?, 'c', 1, 0, 255, 0, 0, 0, 0, 0)",
                                   {e.Code, k});
        }
        G::Layers.append(e);
    }
    G::ProjDb->CommitTrans();
    G::LineTypeCodes = {1, 2};
    BenchHost host;
    // The panel takes this host in its constructor, so the map is set first. Declared last, the
    // panel is also destroyed before the host and the control.
    host.setMap(ctrl.get());
    frmLayer panel(host);
    for (auto _ : state) panel.SetNodeList();
    state.counters["nodes"] = double(panel.tree().Nodes().size());
    G::ProjDb.reset();
}
BENCHMARK(BM_SetNodeList2000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
