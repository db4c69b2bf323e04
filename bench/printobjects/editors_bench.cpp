// The legend dialogs: the legend editor opened and painted with 100 line rows of 100 line
// types, the item editor opened on a line row (100 samples), and the builder's list over
// 10,000 layers and 30,000 classes (the class rows read once, the tree asked per class),
// beside the sqlite3 command-line program reading the same rows.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <benchmark/benchmark.h>

#include "app/layers/tree/modLayerTree.h"
#include "app/printobjects/editors/frmPrintLegendEdit.h"
#include "app/printobjects/editors/frmPrintLegendEditChild.h"
#include "app/printobjects/editors/frmPrintMakeLegend.h"
#include "app/printobjects/editors/modMakeLegend.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/startup/modGlobal.h"
#include "bench/support/peer_process.h"
#include "bench/support/qt_bench_main.h"
#include "bench/support/scratch_database.h"
#include "bench/support/scratch_folder.h"
#include "common/dao/dao.h"
#include "common/ui/page_document.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

using namespace dorn;
namespace G = modGlobal;

namespace {

// A map control with 100 line types of dashes of growing length.
struct LineTypes {
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    std::vector<std::int32_t> codes;
    // The control is initialised first, then the file is written and read, and last the codes are
    // fetched into an array sized by the count just read.
    LineTypes() {
        ctrl->resize(200, 100);
        ctrl->KvrInit();
        const auto file = bench::ScratchPath("line.dat").string();
        QFile f(QString::fromStdString(file));
        f.open(QIODevice::WriteOnly);
        // Codes run from 100 to 199. Row i = 13 becomes "USERA,113,L113,2,5,5". The last two
        // numbers cycle with 12 and 5, so a pair returns only after 60 rows.
        for (int i = 0; i < 100; ++i)
            f.write(QStringLiteral("USERA,%1,L%1,2,%2,%3\r\n").arg(100 + i).arg(4 + i % 12).arg(2 + i % 5).toLatin1());
        // Closing flushes the buffered rows; the control opens the file by its path and could
        // otherwise read it short.
        f.close();
        const auto n = ctrl->KvrReadLineTypeData(file);
        // One slot more than the number of types read. The code below therefore takes codes.size()
        // - 1 as the count, and uses it as a divisor, so at least one type must have been read.
        codes.assign(std::size_t(n) + 1, 0);
        ctrl->KvrGetLineType(codes);
    }
};

LineTypes& lineTypes() {
    // Made on first use, from inside a benchmark, and so after main has started, not during static
    // initialisation.
    static LineTypes l;
    return l;
}

void BM_LegendEditorOpens(benchmark::State& state) {
    auto& lt = lineTypes();
    printobjects::clsLegend legend;
    legend.ClearList();
    // The remainder keeps the style within 0 to count - 1; with all 100 types read, row 99 gets
    // style 99.
    for (int i = 0; i < 100; ++i)
        legend.AddList("項目" + std::to_string(i), printobjects::IconLine, std::int16_t(i % (lt.codes.size() - 1)),
                       0x0000FF, "");
    for (auto _ : state) {
        frmPrintLegendEdit dlg(legend, lt.ctrl.get(), lt.codes, {});
        dlg.resize(420, 1800);  // every row on screen, so every line sample is painted
        dlg.show();
        QApplication::processEvents();
        // grab() renders the dialog into a pixmap, which puts the painting inside the measured
        // time.
        benchmark::DoNotOptimize(dlg.grab());
    }
    // The number actually read, so a short read of the file shows in the results.
    state.counters["line types"] = double(lt.codes.size() - 1);
}
BENCHMARK(BM_LegendEditorOpens)->Unit(benchmark::kMillisecond);

void BM_ItemEditorOpensOnALine(benchmark::State& state) {
    auto& lt = lineTypes();
    for (auto _ : state) {
        frmPrintLegendEditChild dlg(lt.ctrl.get(), lt.codes);
        // Type and style are set ahead of Form_Load, so they are in place when it runs.
        dlg.m_Type = printobjects::IconLine;
        dlg.m_Style = 50;
        dlg.Form_Load();
        dlg.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(dlg.grab());
    }
}
BENCHMARK(BM_ItemEditorOpensOnALine)->Unit(benchmark::kMillisecond);

// 10,000 point, line and polygon layers, three classes each; the tree shows two of them.
struct Project {
    bench::ScratchDatabase scratch{"dorn_editors_bench"};
    modLayerTree::LayerTree tree;
    Project() {
        auto& db = *scratch.db;
        db.Execute("CREATE TABLE [T_サブレイヤ] ([Code] VARCHAR(255) COLLATE NOCASE, [Title] VARCHAR(255), [Type] SMALLINT)");
        db.Execute("CREATE TABLE [T_サブレイヤ設定] ([Code] VARCHAR(255) COLLATE NOCASE, [Index] INTEGER, "
                   "[Name] VARCHAR(255), [Style] SMALLINT, [ColorR] SMALLINT, [ColorG] SMALLINT, [ColorB] SMALLINT, "
                   "[BMPPath] VARCHAR(255))");
        // The index has the columns of the ORDER BY in the sqlite3 query below, so SQLite can
        // deliver the rows in order without sorting them.
        db.Execute("CREATE INDEX [T_サブレイヤ設定$Code] ON [T_サブレイヤ設定] ([Code], [Index])");
        G::Layers.reset();
        // Parents go in before their children: Root, then All, then each layer and its classes.
        tree.Add("", "Root", "p");
        tree.Add("Root", "All", "レイヤ");
        for (int i = 1; i <= 10000; ++i) {
            char code[8];
            // Five digits with leading zeros, 00001 to 10000, which fit the eight bytes with the
            // closing null.
            std::snprintf(code, sizeof code, "%05d", i);
            LayerEntry e;
            e.Code = code;
            e.Name = "群" + std::to_string(i % 50) + ".レイヤ" + std::to_string(i);
            e.Type = std::int16_t(1 + i % 3);
            // Every fourth layer is off: 7,500 are drawn and 2,500 are not.
            e.Draw = i % 4 != 0;
            G::Layers.append(e);
            db.Execute("INSERT INTO [T_サブレイヤ] VALUES (?, 'T', 0)", {e.Code});
            // The layer number is part of the name, so the keys are unique, and so are the class
            // keys built from them.
            const std::string key = modLayerTree::kPrefix + e.Name;
            tree.Add("All", key, e.Name, e.Code);
            // Deliberately not in ascending order: rows read back in insertion order would not be
            // sorted by [Index].
            for (int k : {3, 1, 9999}) {
                db.Execute("INSERT INTO [T_サブレイヤ設定] VALUES (?, ?, ?, 1, 10, 20, 30, '')",
                           {e.Code, k, "分類" + std::to_string(k)});
                // Class 3 gets the tag "_S01Off" in place of its code. Layer 00007 thus has the
                // tags "_S01Off", "00007_1" and "00007_9999".
                tree.Add(key, key + "." + std::to_string(k), "c", k == 3 ? "_S01Off" : e.Code + "_" + std::to_string(k));
            }
        }
        // Committed, so the command-line program reads the same rows.
        scratch.ws.CommitTrans();
        // The commit above ended the running transaction; a new one is opened so that later work
        // again runs inside one.
        scratch.ws.BeginTrans();
    }
};

Project& project() {
    static Project p;
    return p;
}

void BM_BuilderListOf40000Rows(benchmark::State& state) {
    auto& p = project();
    std::size_t rows = 0;
    for (auto _ : state) {
        // Loaded anew in each iteration, so the time covers reading the class rows as well as
        // building the list. project() must have run before, since it fills G::Layers and the
        // tables.
        const auto classes = modSubLayerData::LoadClassStyles(*G::ProjDb);
        rows = modMakeLegend::FillLegendSourceList({state.range(0) != 0, true, true}, classes, &p.tree).size();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_BuilderListOf40000Rows)->Arg(0)->Arg(1)->ArgName("shownOnly")->Unit(benchmark::kMillisecond);

void BM_BuilderDialogOpens(benchmark::State& state) {
    auto& p = project();
    ui::PageDocument page;
    for (auto _ : state) {
        frmPrintMakeLegend dlg(page, &p.tree, {});
        // Both boxes are set before the explicit fill, so the list is built for these settings.
        dlg.chkData[1]->setChecked(true);
        dlg.chkOption->setChecked(false);
        dlg.FillLegendSourceList();
        dlg.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BuilderDialogOpens)->Unit(benchmark::kMillisecond);

void BM_Sqlite3ReadsTheClassRows(benchmark::State& state) {
    const QString file = QString::fromStdString((project().scratch.dir / "bench.mdb").string());
    // SkipWithError only marks the run as failed and does not leave the function, hence the
    // return.
    if (!bench::havePeer("sqlite3")) {
        state.SkipWithError("sqlite3 not installed");
        return;
    }
    // The program is run once per iteration, so its start is counted along with the query.
    for (auto _ : state)
        bench::runPeer("sqlite3", {file, "SELECT [Code], [Index], [Name], [Style], [ColorR], [ColorG], [ColorB], [BMPPath] "
                                         "FROM [T_サブレイヤ設定] ORDER BY [Code], [Index]"});
}
BENCHMARK(BM_Sqlite3ReadsTheClassRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
