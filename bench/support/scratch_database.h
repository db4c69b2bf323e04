#pragma once
// The project database of the attribute, search and totals benchmarks: a fresh empty file
// in a folder of this run's own, open as the project's database under the
// project transaction.

#include <filesystem>
#include <memory>
#include <string>

#include "app/startup/modGlobal.h"
#include "bench/support/scratch_folder.h"
#include "common/dao/dao.h"

namespace dorn::bench {

struct ScratchDatabase {
    std::filesystem::path dir;
    dao::Workspace ws;
    std::shared_ptr<dao::Database> db;

    explicit ScratchDatabase(const std::string& folder) : dir(ScratchFolder(folder)) {
        dao::Database::Create(dir / "bench.mdb")->Close();
        db = ws.OpenDatabase(dir / "bench.mdb");
        modGlobal::ProjDb = db;
        ws.BeginTrans();
    }
};

}  // namespace dorn::bench
