// Attribute and linked-table grids of 10^5 rows x 20 fields, filled whole and under a
// selection of 5 x 10^4 features or rows; the rows read alone against SQLite stepping the
// same query, and shown in the pane's grid against a bare QTableWidget given the same
// cells; and a CSV file of 10^5 lines x 10 columns read into a linked table.

#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/support/scratch_database.h"
#include "app/attributes/attribute_rows.h"
#include "app/attributes/modAttribute.h"
#include "app/attributes/modLinkTable.h"
#include "app/startup/modGlobal.h"
#include "bench/support/process_memory.h"
#include "bench/support/qt_bench_main.h"
#include "common/dao/dao.h"
#include "common/text/cp932.h"
#include "common/ui/grid.h"

namespace {

using namespace dorn;

// Fills one scratch project with an attribute table, a linked table and their layer and link
// entries, then times reading and showing them. The project is a function-local static, so the
// first benchmark to ask for it builds it before its timed loop and later ones share its rows. The
// selection lives in the modGlobal lists, so the grid benchmarks set it before their loop and
// clear it afterwards. The two display benchmarks work on one cached read of the rows, which keeps
// the database out of their times.
constexpr int kRows = 100000;
constexpr int kFields = 20;

using dorn::bench::statusMb;

struct Project : bench::ScratchDatabase {
    int layer = 0;

    Project() : ScratchDatabase("dorn_attributes_bench") {
        std::string a = "CREATE TABLE [A_0001] ([Group] INTEGER, [DatID] INTEGER";
        std::string l = "CREATE TABLE [L_台帳] ([コード] VARCHAR(20) PRIMARY KEY";
        for (int f = 1; f <= kFields; ++f) a += ", [属性" + std::to_string(f) + "] VARCHAR(255)";
        for (int f = 2; f <= kFields; ++f) l += ", [列" + std::to_string(f) + "] VARCHAR(255)";
        db->Execute(a + ")");
        db->Execute("CREATE INDEX [A_0001$Key] ON [A_0001] ([Group], [DatID])");
        db->Execute(l + ")");
        std::string aMarks = "?, ?", lMarks = "?";
        for (int f = 1; f <= kFields; ++f) aMarks += ", ?";
        for (int f = 2; f <= kFields; ++f) lMarks += ", ?";
        std::vector<dao::Value> av(kFields + 2), lv(kFields);
        for (int r = 0; r < kRows; ++r) {
            av[0] = r / 1000;
            av[1] = r;
            lv[0] = "K" + std::to_string(r);
            for (int f = 1; f <= kFields; ++f) {
                // Every fourth field is digits only, the others text that carries the row and
                // field. For r = 1, field 4 is (7919 + 4) % 100003 = 7923 and field 3 is 値1-3. The
                // largest product, 99999 * 7919, still fits an int.
                std::string v = f % 4 == 0 ? std::to_string((r * 7919 + f) % 100003)
                                           : "値" + std::to_string(r) + "-" + std::to_string(f);
                // Two keys come first here, so field f goes to slot f + 1. The linked row has a
                // single key in place of field 1, so there it goes to slot f - 1.
                av[std::size_t(f) + 1] = v;
                if (f >= 2) lv[std::size_t(f) - 1] = v;
            }
            db->Execute("INSERT INTO [A_0001] VALUES (" + aMarks + ")", av);
            db->Execute("INSERT INTO [L_台帳] VALUES (" + lMarks + ")", lv);
        }
        LayerEntry e;
        e.Code = "0001";
        layer = modGlobal::Layers.append(e);
        LinkDefinition d;
        d.Code = "0001";
        d.Name = "台帳";
        d.Table = "L_台帳";
        for (int f = 1; f <= kFields; ++f) d.CategoryName.append("列" + std::to_string(f));
        modGlobal::LinkDefinitions.append(d);
    }
    ~Project() {
        // The global handle is dropped and the connection closed before the folder is deleted, so
        // db no longer holds the file open when it goes.
        modGlobal::ProjDb.reset();
        db->Close();
        std::filesystem::remove_all(dir);
    }
};

Project& project() {
    static Project p;
    return p;
}

// Replaces the global selection. Both lists are emptied first, so repeated calls don't add up.
// With on set, every even r is taken, 50,000 entries a list, under the same keys Project wrote: r
// = 2500 gives group 2, DatID 2500 and link key K2500.
void select(bool on) {
    modGlobal::SelectionFilterOn = on;
    modGlobal::SelectionLayerList.reset();
    modGlobal::SelectionLinkList.reset();
    if (!on) return;
    for (int r = 0; r < kRows; r += 2) {
        modGlobal::SelectionLayerList.append({"0001", r / 1000, r});
        SelectedLinkRow row{"L_台帳", std::to_string(r)};
        row.Key.insert(row.Key.begin(), 'K');
        modGlobal::SelectionLinkList.append(std::move(row));
    }
}

// The grid is built and destroyed within each pass, so both count in the time. The counters keep
// the values of the last pass. VmHWM is the peak of the whole process so far, table fill and
// earlier benchmarks included, so it isn't the cost of this grid alone.
void BM_FillAttributeGrid(benchmark::State& state) {
    auto& p = project();
    select(state.range(0) != 0);
    for (auto _ : state) {
        ui::Grid grid;
        modAttribute::FillAttributeGrid(*p.db, std::to_string(p.layer), grid);
        benchmark::DoNotOptimize(grid.maxRows());
        state.counters["rows"] = grid.maxRows();
        state.counters["rss_MB"] = statusMb("VmRSS:");
        state.counters["peak_rss_MB"] = statusMb("VmHWM:");
    }
    select(false);
}
BENCHMARK(BM_FillAttributeGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_FillLinkGrid(benchmark::State& state) {
    auto& p = project();
    select(state.range(0) != 0);
    for (auto _ : state) {
        ui::Grid grid;
        modLinkTable::FillLinkGrid(*p.db, "L_台帳", grid);
        benchmark::DoNotOptimize(grid.maxRows());
        state.counters["rows"] = grid.maxRows();
        state.counters["rss_MB"] = statusMb("VmRSS:");
        state.counters["peak_rss_MB"] = statusMb("VmHWM:");
    }
    select(false);
}
BENCHMARK(BM_FillLinkGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Reads the rows on the first call and keeps them until exit. Callers take the reference before
// their loop, so the read isn't timed.
const AttributeRows& allRows() {
    static const AttributeRows rows = *modAttribute::ReadAttributeRows(*project().db, std::to_string(project().layer),
                                                                      RowFilter::All());
    return rows;
}

void BM_ReadAttributeRows(benchmark::State& state) {
    auto& p = project();
    select(false);
    for (auto _ : state) {
        auto rows = modAttribute::ReadAttributeRows(*p.db, std::to_string(p.layer), RowFilter::All());
        benchmark::DoNotOptimize(rows->rowCount());
        state.counters["rows"] = rows->rowCount();
    }
}
BENCHMARK(BM_ReadAttributeRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The peer: the same query stepped on the same connection, every cell's text copied out.
void BM_SqliteReadRows(benchmark::State& state) {
    auto& p = project();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(p.db->handle(), "SELECT * FROM [A_0001] ORDER BY [Group], [DatID]", -1, &st, nullptr) !=
            SQLITE_OK) {
            state.SkipWithError("prepare failed");
            break;
        }
        const int cols = sqlite3_column_count(st);
        std::string text;
        std::vector<std::uint32_t> ends;
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < cols; ++c) {
                // The text must be fetched before the length: this call turns the integer keys
                // into UTF-8, and sqlite3_column_bytes then measures that text. A NULL gives a
                // null pointer and length 0, so nothing is appended.
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                text.append(t ? t : "", std::size_t(sqlite3_column_bytes(st, c)));
                // Running end offsets keep the cells separable in one buffer. The first row's 0, 0
                // and 値0-1 give 1, 2 and 8, since 値 takes three bytes.
                ends.push_back(std::uint32_t(text.size()));
            }
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(text.data());
        state.counters["rows"] = rows;
    }
}
BENCHMARK(BM_SqliteReadRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ShowRowsInPaneGrid(benchmark::State& state) {
    const AttributeRows& rows = allRows();
    for (auto _ : state) {
        ui::Grid grid;
        attributerows::ShowRows(rows, grid);
        benchmark::DoNotOptimize(grid.maxRows());
        state.counters["rows"] = grid.maxRows();
        state.counters["cols"] = grid.maxCols();
    }
}
BENCHMARK(BM_ShowRowsInPaneGrid)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The peer: the same cells (keys and values) as items of a QTableWidget.
void BM_QTableWidgetFill(benchmark::State& state) {
    const AttributeRows& rows = allRows();
    const QString code = QString::fromStdString(rows.code);
    for (auto _ : state) {
        QTableWidget table;
        table.setUpdatesEnabled(false);
        table.setColumnCount(rows.columns() + 3);
        table.setRowCount(rows.rowCount());
        for (int r = 0; r < rows.rowCount(); ++r) {
            table.setItem(r, 0, new QTableWidgetItem(code));
            table.setItem(r, 1, new QTableWidgetItem(QString::number(rows.key(r).group)));
            table.setItem(r, 2, new QTableWidgetItem(QString::number(rows.key(r).datId)));
            for (int c = 0; c < rows.columns(); ++c) {
                const std::string_view v = rows.cell(r, c);
                // The table owns its items and frees them in its destructor, inside the timed
                // pass. The code and the two keys fill columns 0 to 2, so value c lands in column
                // c + 3.
                table.setItem(r, c + 3, new QTableWidgetItem(QString::fromUtf8(v.data(), qsizetype(v.size()))));
            }
        }
        table.setUpdatesEnabled(true);
        benchmark::DoNotOptimize(table.rowCount());
        state.counters["rows"] = table.rowCount();
        state.counters["cols"] = table.columnCount();
    }
}
BENCHMARK(BM_QTableWidgetFill)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImportTextTable(benchmark::State& state) {
    auto& p = project();
    const auto file = p.dir / "import.csv";
    {
        std::string text;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 1; c <= 10; ++c) {
                if (c > 1) text += ',';
                // The third field is quoted and holds a comma, so a plain split at commas would
                // give 11 fields. Line r = 7 starts 値71,値72,"名前,7",値74.
                text += c == 3 ? "\"名前," + std::to_string(r) + "\"" : "値" + std::to_string(r * 10 + c);
            }
            text += "\r\n";
        }
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the timed loop. Binary mode keeps the line ends as written.
        std::ofstream(file, std::ios::binary) << *text::utf8ToCp932(text);
    }
    for (auto _ : state) {
        if (!modLinkTable::ImportTextTable(*p.db, file, "Lnk_bench", false)) state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_ImportTextTable)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
