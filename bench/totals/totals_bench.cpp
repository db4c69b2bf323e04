// The totals over 10^5 records of 10 fields: a condition list under two conditions that
// every record meets, so the whole table goes into the result grid; and the group-by
// count (in memory for the attribute table, in the database for the linked table) and sum
// (in memory over one walk of either table). Beside
// each, the same query by the sqlite3 shell over the same file, its rows printed into
// nothing: what a user of the bare database pays for the answer; and the plain sum and the
// list's own statement through SQLite's C API in this process, without a process's start.

#include <QApplication>
#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "bench/support/scratch_database.h"
#include "app/search/totals/modTotals.h"
#include "app/startup/modGlobal.h"
#include "bench/support/first_run.h"
#include "bench/support/sqlite_peer.h"
#include "bench/support/process_memory.h"
#include "bench/support/qt_bench_main.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/grid.h"

namespace {

using namespace dorn;
using namespace dorn::modTotals;
using dorn::bench::statusMb;

constexpr int kRows = 100000;
constexpr int kFields = 10;
constexpr int kGroups = 1000;

struct Project : bench::ScratchDatabase {
    Project() : ScratchDatabase("dorn_totals_bench") {
        // Fields 1..10: a name, a number, a date, a group text, then further texts.
        std::string a = "CREATE TABLE [A_0001] ([Group] INTEGER, [DatID] INTEGER";
        std::string l = "CREATE TABLE [L_台帳] ([No] INTEGER PRIMARY KEY";
        for (int f = 1; f <= kFields; ++f) a += ", [項目" + std::to_string(f) + "] VARCHAR(255)";
        for (int f = 2; f <= kFields; ++f) l += ", [col" + std::to_string(f) + "] VARCHAR(255)";
        db->Execute(a + ")");
        db->Execute("CREATE INDEX [A_0001$Key] ON [A_0001] ([Group], [DatID])");
        db->Execute(l + ")");
        std::string aMarks = "?, ?", lMarks = "?";
        for (int f = 1; f <= kFields; ++f) aMarks += ", ?";
        for (int f = 2; f <= kFields; ++f) lMarks += ", ?";
        std::vector<dao::Value> av(kFields + 2), lv(kFields);
        for (int r = 0; r < kRows; ++r) {
            std::vector<dao::Value> v(kFields + 1);
            v[1] = "名前" + std::to_string(r);
            v[2] = std::to_string((r * 7919) % 100003) + "." + std::to_string(r % 10);
            v[3] = "2008/" + std::to_string(1 + r % 12) + "/" + std::to_string(1 + r % 28);
            v[4] = "区分" + std::to_string((r * 31) % kGroups);
            for (int f = 5; f <= kFields; ++f) v[std::size_t(f)] = "値" + std::to_string(r % (f * 100));
            if (r % 97 == 0) v[2] = dao::Value();
            av[0] = r / 1000;
            av[1] = r;
            lv[0] = r + 1;
            for (int f = 1; f <= kFields; ++f) av[std::size_t(f) + 1] = v[std::size_t(f)];
            for (int f = 2; f <= kFields; ++f) lv[std::size_t(f) - 1] = v[std::size_t(f)];
            db->Execute("INSERT INTO [A_0001] VALUES (" + aMarks + ")", av);
            db->Execute("INSERT INTO [L_台帳] VALUES (" + lMarks + ")", lv);
        }
        LinkDefinition d;
        d.Code = "0001";
        d.Name = "台帳";
        d.Table = "L_台帳";
        for (int f = 1; f <= kFields; ++f) d.CategoryName.append("列" + std::to_string(f));
        modGlobal::LinkDefinitions.append(d);
        // Into the file, so that the peer reads the same rows.
        ws.CommitTrans();
        ws.BeginTrans();
        // The program has shown grids before the user asks for totals: the widgets' first
        // set-up is no part of a first run.
        ui::Grid shown;
        shown.show();
    }
    ~Project() {
        modGlobal::ProjDb.reset();
        db->Close();
        std::filesystem::remove_all(dir);
    }
};

Project& project() {
    static Project p;
    return p;
}

void memory(benchmark::State& state) {
    state.counters["rss_MB"] = statusMb("VmRSS:");
    state.counters["peak_rss_MB"] = statusMb("VmHWM:");
}

// Mode from the argument: 0 the attribute table, 1 the linked table.
TargetMode modeOf(const benchmark::State& state) { return state.range(0) ? TargetMode::Link : TargetMode::Attribute; }
const char* tableOf(TargetMode m) { return m == TargetMode::Attribute ? "A_0001" : "L_台帳"; }

void BM_ConditionList(benchmark::State& state) {
    auto& p = project();
    const TargetMode m = modeOf(state);
    // The number (list position 1) at least 0, the name (position 0) anything: all pass.
    const std::vector<Condition> conditions{{1, "≧", "0"}, {0, "＝", "*"}};
    bench::FirstRun first(state, __func__ + std::to_string(state.range(0)));
    for (auto _ : state) {
        first.start();
        ui::Grid grid;
        if (!RunConditionList(*p.db, tableOf(m), "0001", m, conditions, grid)) state.SkipWithError("list failed");
        first.stop();
        state.counters["rows"] = grid.maxRows();
        state.counters["cols"] = grid.maxCols();
        memory(state);
    }
}
BENCHMARK(BM_ConditionList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A statement stepped through SQLite's C API in this process, on the project's connection:
// readRow(statement, columns) reads each row as the program's own walk needs it; the rows
// counted as counter.
template <class ReadRow>
void timeStatement(benchmark::State& state, const std::string& key, const std::string& sql, const char* counter,
                   ReadRow readRow) {
    sqlite3* h = project().db->handle();
    bench::FirstRun first(state, key);
    for (auto _ : state) {
        first.start();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(h));
            break;
        }
        const int cols = sqlite3_column_count(st);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            readRow(st, cols);
            ++rows;
        }
        sqlite3_finalize(st);
        first.stop();
        state.counters[counter] = rows;
    }
}

// The statement the condition list steps, alone: every column of every row read where it
// lies, as the list shows it.
void BM_ConditionListStatement(benchmark::State& state) {
    const std::string sql = "SELECT * FROM " + dao::quoteIdentifier(tableOf(modeOf(state)));
    timeStatement(state, __func__ + std::to_string(state.range(0)), sql, "rows", [](sqlite3_stmt* st, int cols) {
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_NULL: break;
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(st, c));
            }
        }
    });
}
BENCHMARK(BM_ConditionListStatement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Grouped by the group text (1,000 groups), totalling the number.
void BM_GroupCount(benchmark::State& state) {
    auto& p = project();
    const TargetMode m = modeOf(state);
    bench::FirstRun first(state, __func__ + std::to_string(state.range(0)));
    for (auto _ : state) {
        first.start();
        ui::Grid grid;
        if (!RunGroupCount(*p.db, tableOf(m), m, {{4, "区分"}}, grid)) state.SkipWithError("count failed");
        first.stop();
        state.counters["groups"] = grid.maxRows();
        memory(state);
    }
}
BENCHMARK(BM_GroupCount)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_GroupSum(benchmark::State& state) {
    auto& p = project();
    const TargetMode m = modeOf(state);
    bench::FirstRun first(state, __func__ + std::to_string(state.range(0)));
    for (auto _ : state) {
        first.start();
        ui::Grid grid;
        if (!RunGroupSum(*p.db, tableOf(m), m, {{4, "区分"}}, {{2, "数値"}}, grid)) state.SkipWithError("sum failed");
        first.stop();
        state.counters["groups"] = grid.maxRows();
        memory(state);
    }
}
BENCHMARK(BM_GroupSum)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The peers: the sqlite3 shell runs the query that gives the same rows (a number at least
// 0 is a number the shell reads as one; the group text and the sum rounded to seven
// decimals as the linked sum adds them).
std::string peerQuery(const std::string& name, TargetMode m) {
    const bool link = m == TargetMode::Link;
    const std::string table = link ? "[L_台帳]" : "[A_0001]";
    const std::string number = link ? "[col2]" : "[項目2]", group = link ? "[col4]" : "[項目4]";
    if (name == "list") {
        std::string columns = link ? "[No]" : "[項目1]";
        for (int f = 2; f <= kFields; ++f) columns += link ? ", [col" + std::to_string(f) + "]" : ", [項目" + std::to_string(f) + "]";
        return "SELECT " + columns + " FROM " + table + " WHERE " + number + " <> '' AND CAST(" + number +
               " AS REAL) >= 0 AND " + (link ? "[No]" : "[項目1]") + " LIKE '%';";
    }
    if (name == "count")
        return "SELECT " + group + ", Count(*) FROM " + table + " GROUP BY " + group + " ORDER BY " + group + ";";
    return "SELECT " + group + ", Sum(Round(CAST(" + number + " AS REAL), 7)) FROM " + table + " GROUP BY " + group +
           " ORDER BY " + group + ";";
}

void runSqlitePeer(benchmark::State& state, const std::string& key, const std::string& sql) {
    bench::timeSqlitePeer(state, key, project().dir / "bench.mdb", sql);
}

void BM_ConditionListSqlite3(benchmark::State& state) {
    runSqlitePeer(state, __func__ + std::to_string(state.range(0)), peerQuery("list", modeOf(state)));
}
BENCHMARK(BM_ConditionListSqlite3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_GroupCountSqlite3(benchmark::State& state) {
    runSqlitePeer(state, __func__ + std::to_string(state.range(0)), peerQuery("count", modeOf(state)));
}
BENCHMARK(BM_GroupCountSqlite3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_GroupSumSqlite3(benchmark::State& state) {
    runSqlitePeer(state, __func__ + std::to_string(state.range(0)), peerQuery("sum", modeOf(state)));
}
BENCHMARK(BM_GroupSumSqlite3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The plain statement on the same tables: the group text and the plain Sum of the number,
// every row read.
void BM_GroupSumStatement(benchmark::State& state) {
    const bool link = modeOf(state) == TargetMode::Link;
    const std::string number = link ? "[col2]" : "[項目2]", group = link ? "[col4]" : "[項目4]";
    const std::string sql = "SELECT " + group + ", Sum(" + number + ") FROM " + (link ? "[L_台帳]" : "[A_0001]") +
                            " GROUP BY " + group + " ORDER BY " + group;
    timeStatement(state, __func__ + std::to_string(state.range(0)), sql, "groups", [](sqlite3_stmt* st, int) {
        benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
        benchmark::DoNotOptimize(sqlite3_column_double(st, 1));
    });
}
BENCHMARK(BM_GroupSumStatement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
