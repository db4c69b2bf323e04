// Attribute rows inserted inside the project transaction, beside plain prepared inserts
// into SQLite in one transaction.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "common/dao/dao.h"

namespace {

using namespace dorn::dao;

// Times rows going into one four-column table by three routes, and two ways of reading them back.
// The insert benchmarks create a new database with the timer stopped, then time one transaction
// from its begin to its commit, so the work done at commit counts. The reading benchmarks fill a
// table once through filledFile and time only the recordset work. All of them share the path that
// freshFile clears and recreates, so within a process they must run one after another.
const char* kCreate =
    "CREATE TABLE A_0001 (DatID INTEGER, [Group] SMALLINT, 名称 VARCHAR(255), 面積 DOUBLE)";

// The process id in the name keeps two simultaneous runs apart. The journal goes together with the
// database, because SQLite could take a leftover one for an interrupted transaction and try to
// roll it back into the new file.
std::filesystem::path freshFile() {
    auto p = std::filesystem::temp_directory_path() / ("dao_bench_" + std::to_string(getpid()) + ".mdb");
    std::filesystem::remove(p);
    std::filesystem::remove(p.string() + "-journal");
    auto db = Database::Create(p);
    db->Execute(kCreate);
    return p;
}

// The three insert benchmarks call this inside their timed loops, so the cost of building the
// string is the same in each. nameOf(12) gives 区画12.
std::string nameOf(std::int64_t i) { return "区画" + std::to_string(i); }

void BM_RawSqlitePrepared(benchmark::State& state) {
    const auto rows = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto path = freshFile();
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // Second argument 1: the settings the project connection uses, for comparison.
        if (state.range(1)) {
            // With spilling off, changed pages stay in memory until the commit instead of being
            // written out in mid-transaction.
            sqlite3_exec(db, "PRAGMA cache_spill=OFF", nullptr, nullptr, nullptr);
            // A negative cache_size counts KiB, so this allows 512 MiB.
            sqlite3_exec(db, "PRAGMA cache_size=-524288", nullptr, nullptr, nullptr);
        }
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        // Prepared once for the whole run; the loop only binds new values and steps, so parsing
        // the SQL is paid a single time.
        sqlite3_prepare_v2(db, "INSERT INTO A_0001 VALUES (?, ?, ?, ?)", -1, &st, nullptr);
        for (std::int64_t i = 0; i < rows; ++i) {
            std::string name = nameOf(i);
            sqlite3_bind_int64(st, 1, i);
            sqlite3_bind_int(st, 2, static_cast<int>(i % 7));
            // SQLITE_TRANSIENT makes SQLite take its own copy, since name is destroyed at the end
            // of each pass while the binding stays in place. The length is in bytes, not
            // characters.
            sqlite3_bind_text(st, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 4, i * 0.5);
            sqlite3_step(st);
            // A stepped statement has to be reset before new values can be bound to it.
            sqlite3_reset(st);
        }
        // The statement has to be finalized before sqlite3_close, which refuses to close a
        // connection that still has one.
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_ProjectExecute(benchmark::State& state) {
    const auto rows = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto path = freshFile();
        Workspace ws;
        auto db = ws.OpenDatabase(path);
        state.ResumeTiming();
        ws.BeginTrans();
        // The SQL text is the same for every row and the values travel as parameters in the column
        // order of kCreate, so the difference from the raw benchmark is what Execute adds per row.
        for (std::int64_t i = 0; i < rows; ++i)
            db->Execute("INSERT INTO [A_0001] VALUES (?, ?, ?, ?)",
                        {Value(static_cast<long long>(i)), Value(static_cast<int>(i % 7)), Value(nameOf(i)), Value(i * 0.5)});
        ws.CommitTrans();
        state.PauseTiming();
        db->Close();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_ProjectAddNew(benchmark::State& state) {
    const auto rows = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto path = freshFile();
        Workspace ws;
        auto db = ws.OpenDatabase(path);
        state.ResumeTiming();
        ws.BeginTrans();
        // The recordset is opened and closed inside the timed part, so its set-up counts, spread
        // over all the rows. Fields are set by position, 0 to 3, in the column order of kCreate.
        auto rs = db->OpenRecordset("A_0001");
        for (std::int64_t i = 0; i < rows; ++i) {
            rs->AddNew();
            rs->Set(0, Value(static_cast<long long>(i)));
            rs->Set(1, Value(static_cast<int>(i % 7)));
            rs->Set(2, Value(nameOf(i)));
            rs->Set(3, Value(i * 0.5));
            rs->Update();
        }
        rs->Close();
        ws.CommitTrans();
        state.PauseTiming();
        db->Close();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// A committed attribute table of `rows` rows, for the reading benchmarks.
std::filesystem::path filledFile(std::int64_t rows) {
    auto path = freshFile();
    Workspace ws;
    auto db = ws.OpenDatabase(path);
    ws.BeginTrans();
    for (std::int64_t i = 0; i < rows; ++i)
        db->Execute("INSERT INTO [A_0001] VALUES (?, ?, ?, ?)",
                    {Value(static_cast<long long>(i)), Value(static_cast<int>(i % 7)), Value(nameOf(i)), Value(i * 0.5)});
    ws.CommitTrans();
    return path;
}

// Opening a dynaset over the whole table and reading one field of every row.
void BM_DynasetWalk(benchmark::State& state) {
    auto path = filledFile(state.range(0));
    Workspace ws;
    auto db = ws.OpenDatabase(path);
    for (auto _ : state) {
        auto rs = db->OpenRecordset("SELECT * FROM [A_0001]");
        double sum = 0;
        // Field 3 is the DOUBLE column. Summing it and handing the sum to DoNotOptimize keeps the
        // compiler from dropping the reads.
        for (; !rs->Eof(); rs->MoveNext()) sum += rs->Get(3).toDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    db->Close();
    std::filesystem::remove(path);
}

// One FindFirst on [Group] and [DatID] per feature, as the area summary runs it; the
// second argument 1 gives the table the index attribute tables have.
void BM_FindFirstPerFeature(benchmark::State& state) {
    auto path = filledFile(state.range(0));
    Workspace ws;
    auto db = ws.OpenDatabase(path);
    // Built before the recordset is opened and outside the timed loop, so only its effect on the
    // searches is measured.
    if (state.range(1)) db->CreateIndex("A_0001", {"Key", {"Group", "DatID"}, false, true});
    auto rs = db->OpenRecordset("SELECT * FROM A_0001");
    std::int64_t i = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 100000, so the ids jump about the table and visit every row
        // once before repeating. For i = 1 the id is 7919 and its group 7919 % 7 = 2, the same
        // rule the rows were filled by, so each search names a row that exists.
        std::int64_t id = (i++ * 7919) % state.range(0);
        rs->FindFirst("[Group]=" + std::to_string(id % 7) + " AND DatID=" + std::to_string(id));
        benchmark::DoNotOptimize(rs->NoMatch());
    }
    rs->Close();
    db->Close();
    std::filesystem::remove(path);
}

// The count is fixed at three because one pass already inserts a million rows; otherwise the
// library would choose the number of passes itself.
BENCHMARK(BM_RawSqlitePrepared)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProjectExecute)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProjectAddNew)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DynasetWalk)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFirstPerFeature)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
