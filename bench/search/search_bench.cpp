// The attribute search over 10^5 records with three conditions; 10^4 hits with a linked
// table of 10^4 rows, for attribute and for external data, beside the sqlite3 shell
// joining the same rows and the same join as one statement in this process; the pane's lists over 10^4 layers; "選択" of 10^4 rows on the
// map; the operator choice of a field of 10^5 rows.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "bench/support/scratch_database.h"
#include "app/attributes/datapane/frmData.h"
#include "app/search/find/modFind.h"
#include "app/startup/modGlobal.h"
#include "bench/support/first_run.h"
#include "bench/support/sqlite_peer.h"
#include "bench/support/qt_bench_main.h"
#include "common/com/dispatch.h"
#include "common/dao/dao.h"
#include "common/ui/grid.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/support/test_services.h"

namespace {

using namespace dorn;
namespace G = modGlobal;

constexpr int kRecords = 100000;
constexpr int kLinked = 10000;

// A_0001 of 10^5 records (名称, 番号, 数値, 区分, 日付); every tenth record's 区分 is "当",
// so 10^4 records are hits of "区分 ＝ 当". L_台帳 of 10^4 rows keyed by 番号, the first 10^4
// records' 番号.
struct Project : bench::ScratchDatabase {
    Project() : ScratchDatabase("dorn_search_bench") {
        db->Execute("CREATE TABLE [A_0001] ([Group] INTEGER, [DatID] INTEGER, [名称] VARCHAR(255), [番号] VARCHAR(255),"
                    " [数値] VARCHAR(255), [区分] VARCHAR(255), [日付] VARCHAR(255))");
        db->Execute("CREATE INDEX [A_0001$Key] ON [A_0001] ([Group], [DatID])");
        db->Execute("CREATE TABLE [L_台帳] ([コード] VARCHAR(20) PRIMARY KEY, [番号] VARCHAR(255), [面積] VARCHAR(255))");
        for (int r = 0; r < kRecords; ++r) {
            // Hits are spread: record r is one when r % 10 == 0, and its 番号 has a linked row.
            const int number = r % 10 == 0 ? r / 10 : kLinked + r;
            db->Execute("INSERT INTO [A_0001] VALUES (?, ?, ?, ?, ?, ?, ?)",
                        {r / 1000, r, "名称" + std::to_string(r), std::to_string(number), std::to_string(r % 977) + ".5",
                         r % 10 == 0 ? "当" : "他", "2006/1/" + std::to_string(1 + r % 28)});
        }
        for (int k = 0; k < kLinked; ++k) {
            std::string key = "K";
            key += std::to_string(k);
            db->Execute("INSERT INTO [L_台帳] VALUES (?, ?, ?)", {key, std::to_string(k), "1"});
        }
        LayerEntry l;
        l.Code = "0001";
        l.Name = "建物";
        l.HasAttrTable = true;
        G::Layers.reset();
        G::Layers.append(l);
        LinkDefinition d;
        d.Code = "0001";
        d.Name = "台帳";
        d.Table = "L_台帳";
        d.AtrKey.append("2");
        d.LnkKey.append("2");
        G::LinkDefinitions.reset();
        G::LinkDefinitions.append(d);
        G::LinkNames.reset();
        G::LinkNames.append("台帳");
        G::LinkTables.reset();
        G::LinkTables.append("L_台帳");
        // Into the file, so that the peer reads the same rows.
        ws.CommitTrans();
        ws.BeginTrans();
    }
};

Project& project() {
    static Project p;
    return p;
}

void linkOff() { G::LinkNames[1] = "外した"; }
void linkOn() { G::LinkNames[1] = "台帳"; }

void BM_SearchThreeConditions(benchmark::State& state) {
    auto& p = project();
    linkOff();
    const std::vector<modFind::Condition> conditions = {
        {"0001", "1", "＝", "*1*"}, {"0001", "3", "＞", "100"}, {"0001", "5", "≧", "2006/1/3"}};
    for (auto _ : state) modFind::RunSearch(*p.db, modFind::DataKind::Attribute, conditions, nullptr);
    state.counters["hits"] = G::SelectionLayerList.UBound() - 1;
    linkOn();
}
BENCHMARK(BM_SearchThreeConditions)->Unit(benchmark::kMillisecond);

void BM_SearchHitsWithLinkedRows(benchmark::State& state) {
    auto& p = project();
    const std::vector<modFind::Condition> conditions = {{"0001", "4", "＝", "当"}};
    bench::FirstRun first(state, __func__);
    for (auto _ : state) {
        first.start();
        modFind::RunSearch(*p.db, modFind::DataKind::Attribute, conditions, nullptr);
        first.stop();
    }
    state.counters["hits"] = G::SelectionLayerList.UBound() - 1;
    state.counters["linked"] = G::SelectionLinkList.UBound() - 1;
}
BENCHMARK(BM_SearchHitsWithLinkedRows)->Unit(benchmark::kMillisecond);

// The hits' keys and their linked rows' keys in one statement.
constexpr const char* kLinkedRowsQuery =
    "SELECT a.[Group], a.[DatID], l.[コード] FROM [A_0001] a LEFT JOIN [L_台帳] l"
    " ON l.[番号] = a.[番号] WHERE a.[区分] = '当' ORDER BY a.[Group], a.[DatID];";

// The peer: the sqlite3 shell lists the hits' keys and their linked rows' keys.
void BM_SearchHitsWithLinkedRowsSqlite3(benchmark::State& state) {
    bench::timeSqlitePeer(state, __func__, project().dir / "bench.mdb", kLinkedRowsQuery);
}
BENCHMARK(BM_SearchHitsWithLinkedRowsSqlite3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same query through SQLite's C API in this process, on the same connection: the
// statement alone, without a process's start.
void BM_SearchHitsWithLinkedRowsStatement(benchmark::State& state) {
    sqlite3* h = project().db->handle();
    bench::FirstRun first(state, __func__);
    int hits = 0, linked = 0;
    for (auto _ : state) {
        first.start();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, kLinkedRowsQuery, -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(h));
            break;
        }
        hits = linked = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1));
            linked += sqlite3_column_text(st, 2) != nullptr;
            ++hits;
        }
        sqlite3_finalize(st);
        first.stop();
    }
    state.counters["hits"] = hits;
    state.counters["linked"] = linked;
}
BENCHMARK(BM_SearchHitsWithLinkedRowsStatement)->Unit(benchmark::kMillisecond);

void BM_SearchExternalHitsWithFeatures(benchmark::State& state) {
    auto& p = project();
    const std::vector<modFind::Condition> conditions = {{"0001", "3", "＝", "1"}};
    for (auto _ : state) modFind::RunSearch(*p.db, modFind::DataKind::External, conditions, nullptr);
    state.counters["rows"] = G::SelectionLinkList.UBound() - 1;
    state.counters["features"] = G::SelectionLayerList.UBound() - 1;
}
BENCHMARK(BM_SearchExternalHitsWithFeatures)->Unit(benchmark::kMillisecond);

void BM_FieldChoiceOperators(benchmark::State& state) {
    auto& p = project();
    bool ordered = false;
    for (auto _ : state) ordered = modFind::IsOrderedField(*p.db, "A_0001", 4);  // 数値: read to the end
    state.counters["ordered"] = ordered;
}
BENCHMARK(BM_FieldChoiceOperators)->Unit(benchmark::kMillisecond);

struct Host : DataPaneHost, dorn::test::TestServices {
    QWidget main;
    bool shown = false;
    Host() { owner = &main; }
    int StatusBarHeightTwips() const override { return 300; }
    QSize MapSizePixels() const override { return {400, 300}; }
    bool DataPaneShown() const override { return shown; }
    void DataPaneVisible(bool v) override { shown = v; }
    void ClearSelection() override {}
    void EnableSelectionCommand(bool) override {}
    void CheckSelectionCommand(bool) override {}
    void ShowAttributes(std::int32_t, const std::string&, std::int32_t, std::int32_t, std::int32_t) override {}
    QIcon HidePicture(const std::string&) const override { return {}; }
};

void BM_SetCmbBoxTenThousandLayers(benchmark::State& state) {
    auto& p = project();
    const auto saved = G::Layers;
    G::Layers.reset();
    for (int i = 1; i <= 10000; ++i) {
        LayerEntry l;
        l.Code = std::to_string(10000 + i);
        l.Name = "グループ.レイヤ" + std::to_string(i);
        l.HasAttrTable = i % 2 == 0;
        G::Layers.append(l);
    }
    G::SelectionFilterOn = true;
    G::SelectionLayerList.reset();
    for (int i = 1; i <= 10000; i += 3) G::SelectionLayerList.append({std::to_string(10000 + i), 0, 1});
    Host host;
    frmData pane(host);
    for (auto _ : state) pane.SetCmbBox();
    state.counters["listed"] = pane.cmbAtr->count();
    G::SelectionFilterOn = false;
    G::Layers = saved;
    (void)p;
}
BENCHMARK(BM_SetCmbBoxTenThousandLayers)->Unit(benchmark::kMillisecond);

void BM_SelectTenThousandRows(benchmark::State& state) {
    auto& p = project();
    auto ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    ctrl->setPixelMetric(1000);
    ctrl->resize(400, 300);
    mapcontrol::IKelvra4& map = *ctrl;
    map.KvrInit();
    ctrl->paintOffscreen();
    for (int g = 0; g < 10; ++g) map.KvrAddLayer("0001", g, 2, 10);
    for (int id = 0; id < 10000; ++id) {
        std::vector<double> x = {double(id), double(id) + 5}, y = {0, 5}, z = {0, 0};
        map.KvrAddDatEx("0001", id / 1000, id, 0, x, y, z);
    }
    // Every group in view, so that the map counts what became active.
    map.put_Zoom(10000000);
    map.KvrMapJumpToXY(5000, 2.5);
    map.KvrReDraw();
    Host host;
    host.setMap(&map);
    host.shown = true;
    frmData pane(host);
    ui::Grid& grid = *pane.SpDat;
    grid.setMaxCols(4);
    grid.setMaxRows(10000);
    for (int r = 1; r <= 10000; ++r) {
        grid.setText(1, r, "0001");
        grid.setText(2, r, QString::number((r - 1) / 1000));
        grid.setText(3, r, QString::number(r - 1));
    }
    grid.setActiveCell(4, 1);
    grid.setSelBlock(1, 1, 4, 10000);
    pane.chkIsResize[0]->setChecked(state.range(0) != 0);
    pane.chkIsResize[1]->setChecked(state.range(0) != 0);
    for (auto _ : state) pane.mnuDataActive_Click();
    state.counters["active"] = map.KvrGetActDatCnt();
    (void)p;
}
BENCHMARK(BM_SelectTenThousandRows)->Arg(0)->Arg(1)->ArgName("zoom")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
