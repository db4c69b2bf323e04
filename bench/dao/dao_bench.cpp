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

const char* kCreate =
    "CREATE TABLE A_0001 (DatID INTEGER, [Group] SMALLINT, 名称 VARCHAR(255), 面積 DOUBLE)";

std::filesystem::path freshFile() {
    auto p = std::filesystem::temp_directory_path() / ("dao_bench_" + std::to_string(getpid()) + ".mdb");
    std::filesystem::remove(p);
    std::filesystem::remove(p.string() + "-journal");
    auto db = Database::Create(p);
    db->Execute(kCreate);
    return p;
}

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
            sqlite3_exec(db, "PRAGMA cache_spill=OFF", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "PRAGMA cache_size=-524288", nullptr, nullptr, nullptr);
        }
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO A_0001 VALUES (?, ?, ?, ?)", -1, &st, nullptr);
        for (std::int64_t i = 0; i < rows; ++i) {
            std::string name = nameOf(i);
            sqlite3_bind_int64(st, 1, i);
            sqlite3_bind_int(st, 2, static_cast<int>(i % 7));
            sqlite3_bind_text(st, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 4, i * 0.5);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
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

BENCHMARK(BM_RawSqlitePrepared)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProjectExecute)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProjectAddNew)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
