#pragma once
// The sqlite3 shell as the peer of a query benchmark: the same rows asked of the same
// file, printed into nothing, with the first run kept as "first_ms".

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/support/first_run.h"
#include "bench/support/peer_process.h"

namespace dorn::bench {

inline void timeSqlitePeer(benchmark::State& state, const std::string& key, const std::filesystem::path& file,
                           const std::string& sql) {
    if (!havePeer("sqlite3")) {
        state.SkipWithError("sqlite3 not found");
        return;
    }
    const QStringList args{"-batch", QString::fromStdString(file.string()), QString::fromStdString(sql)};
    FirstRun first(state, key);
    for (auto _ : state) {
        first.start();
        if (!runPeer("sqlite3", args)) {
            state.SkipWithError("sqlite3 failed");
            break;
        }
        first.stop();
    }
}

}  // namespace dorn::bench
