/*
 * Lets a project save that a kill interrupted be finished or undone. The file moves that complete
 * a save are kept as journal rows inside a database, so committing those rows is the decision:
 * RecoverProjectSave applies the moves when it finds such rows and throws the staged files away
 * when it finds none. The stage folder marks a save in progress and is removed after the moves,
 * because without it recovery looks no further.
 */
#include "app/startup/project/save_commit.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/startup/modFunc.h"
#include "app/startup/project_file.h"
#include "common/dao/dao.h"
#include "common/text/filename.h"

namespace dorn::save_commit {
namespace fs = std::filesystem;

namespace {

FaultHook& hook() {
    static FaultHook h;
    return h;
}

void ensureJournal(dao::Database& db) {
    if (!db.TableExists(kJournalTable))
        db.Execute(std::string("CREATE TABLE [") + kJournalTable +
                   "] ([Step] INTEGER NOT NULL, [Source] LONGTEXT, [Target] LONGTEXT NOT NULL)");
}

// A database opened outside the program's workspace, so that what it writes commits at once.
std::shared_ptr<dao::Database> openAlone(dao::Workspace& ws, const fs::path& file) {
    dao::OpenOptions options;
    options.joinWorkspaceTransactions = false;
    return ws.OpenDatabase(file, options);
}

fs::path found(const fs::path& p) {
    if (auto f = text::resolveNoCase(p)) return *f;
    return p;
}

}  // namespace

void setFaultHook(FaultHook h) { hook() = std::move(h); }
bool faultAt(SaveStep step) { return hook() && hook()(step); }

// Folder /a and project p.kvp give /a/.p.kvp.saving. The folder can be the map file's rather than
// the project's, and the file name in it keeps projects with different names apart there.
fs::path StageDirOf(const fs::path& folder, const fs::path& projectFile) {
    return folder / std::string(".").append(projectFile.filename().string()).append(".saving");
}

// Replaces any earlier list and starts no transaction of its own; the caller has to hold one, or a
// kill may leave part of the list. Steps count from 1 and carry the order in which ReadJournal
// returns the moves.
void WriteJournal(dao::Database& db, const std::vector<Move>& moves) {
    ensureJournal(db);
    db.Execute(std::string("DELETE FROM [") + kJournalTable + "]");
    std::int32_t step = 1;
    for (const Move& m : moves)
        db.Execute(std::string("INSERT INTO [") + kJournalTable + "] ([Step], [Source], [Target]) VALUES (?, ?, ?)",
                   {dao::Value(step++), m.from.empty() ? dao::Value() : dao::Value(m.from.string()),
                    dao::Value(m.to.string())});
}

std::vector<Move> ReadJournal(dao::Database& db) {
    std::vector<Move> moves;
    // A missing table and an empty one give the same answer: no save was decided here.
    if (!db.TableExists(kJournalTable)) return moves;
    auto rs = db.OpenRecordset(std::string("SELECT [Source], [Target] FROM [") + kJournalTable + "] ORDER BY [Step]",
                               dao::RecordsetType::ForwardOnly);
    for (; !rs->Eof(); rs->MoveNext()) {
        const dao::Value from = rs->Get(0);
        moves.push_back({from.IsNull() ? fs::path() : fs::path(from.toString()), fs::path(rs->Get(1).toString())});
    }
    return moves;
}

void ClearJournal(dao::Database& db) {
    if (db.TableExists(kJournalTable)) db.Execute(std::string("DELETE FROM [") + kJournalTable + "]");
}

void WriteJournalIn(const fs::path& file, const std::vector<Move>& moves) {
    dao::Workspace ws;
    auto db = openAlone(ws, file);
    // One commit: a list cut short by a kill would move part of the save.
    db->BeginTrans();
    WriteJournal(*db, moves);
    db->CommitTrans();
    db->Close();
    ws.Close();
}

void ClearJournalIn(const fs::path& file) {
    dao::Workspace ws;
    auto db = openAlone(ws, file);
    ClearJournal(*db);
    db->Close();
    ws.Close();
}

void Sync(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool WholeDatabaseFile(const fs::path& file) {
    unsigned char h[100];
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    const bool read = std::fread(h, 1, sizeof h, f) == sizeof h;
    std::fclose(f);
    if (!read || std::memcmp(h, "SQLite format 3", 16) != 0) return false;
    const auto be32 = [&](int at) {
        return std::uint32_t(h[at]) << 24 | std::uint32_t(h[at + 1]) << 16 | std::uint32_t(h[at + 2]) << 8 | h[at + 3];
    };
    // The page count is only to be trusted when the header says it is current.
    if (be32(24) != be32(92)) return true;
    // The page size is stored in two bytes, with 1 standing for 65536, which they cannot hold.
    // Bytes 16 and 0 give 4096; with 3 pages the file needs 12288 bytes, and one of 8192 is taken
    // as cut short.
    const std::uint64_t pageSize = h[16] == 0 && h[17] == 1 ? 65536 : (std::uint64_t(h[16]) << 8 | h[17]);
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return !ec && size >= pageSize * be32(28);
}

Recovery RecoverProjectSave(const std::string& projectFile) {
    const fs::path kvp(projectFile);
    const fs::path stage = StageDirOf(kvp.parent_path(), kvp);
    std::error_code ec;
    if (!fs::exists(stage, ec)) return Recovery::Nothing;

    // The keys of the save in progress, when its project file was staged; else the last one.
    const fs::path staged = stage / kvp.filename();
    const std::string keys = fs::exists(staged, ec) ? staged.string() : projectFile;
    const std::string dbValue = modFunc::ReadIniValue(keys, "Project", "DBPath");
    const std::string mapValue = modFunc::ReadIniValue(keys, "Project", "KVFile");
    // Relative names are resolved from the real project file even when the keys came from the
    // staged one, as they tell where the files end up.
    const fs::path dbFile = dbValue.empty() ? fs::path() : fs::path(modFunc::ProjectDatabaseFile(dbValue, projectFile));

    Recovery outcome = Recovery::Undone;
    try {
        dao::Workspace ws;
        std::vector<fs::path> candidates;
        if (!dbFile.empty()) {
            // A staged copy a kill cut short never held the decision.
            if (const fs::path copy = stage / dbFile.filename(); WholeDatabaseFile(copy)) candidates.push_back(copy);
            // Looked at second: the journal is found here once the staged database has been moved
            // into place.
            candidates.push_back(found(dbFile));
        }
        for (const fs::path& candidate : candidates) {
            if (!fs::is_regular_file(candidate, ec)) continue;
            std::vector<Move> moves;
            {
                // Closed again before the moves run, since one of them may replace this very file.
                auto db = openAlone(ws, candidate);
                moves = ReadJournal(*db);
                db->Close();
            }
            if (moves.empty()) continue;
            // The stage folder and the journal are not cleared on failure, so that a later call
            // can try again.
            if (!whole::ApplyMoves(moves)) return Recovery::Failed;
            // The journal now sits in the database at its final place.
            ClearJournalIn(found(dbFile));
            outcome = Recovery::Finished;
            break;
        }
        ws.Close();
    } catch (const std::exception&) {
        return Recovery::Failed;
    }
    fs::remove_all(stage, ec);
    if (!mapValue.empty()) {
        // A map file in another folder has a stage of its own there, named after the same project
        // file.
        const std::string map = modFunc::ProjectKeyFile(mapValue, projectFile);
        if (!map.empty()) fs::remove_all(StageDirOf(fs::path(map).parent_path(), kvp), ec);
    }
    return outcome;
}

}  // namespace dorn::save_commit
