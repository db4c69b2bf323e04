#pragma once
// A project save is one commit across its files: the project file, the thumbnail, the map
// data file set and the database. Every file is first written under a staging folder
// beside its final place (".<project file name>.saving"); the list of moves and removals
// still due is then written into a database table inside the transaction that the save
// commits, so the database commit is the moment the save happens. The moves follow and the
// list is emptied. Whoever opens or saves the project next finishes a committed list, or
// removes the staging folders of a save that never committed: after a kill the project on
// disk is wholly the last save or wholly the one before.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/whole/set_commit.h"

namespace dorn::dao {
class Database;
}

namespace dorn::save_commit {

// The table that holds the pending moves; made on first use.
inline constexpr const char* kJournalTable = "T_保存処理";

using whole::Move;

// The staging folder for files that go into folder, for the project file projectFile.
std::filesystem::path StageDirOf(const std::filesystem::path& folder, const std::filesystem::path& projectFile);

// Writes the moves into db's journal table (inside whatever transaction db is in).
void WriteJournal(dao::Database& db, const std::vector<Move>& moves);
// The moves a committed journal of db holds.
std::vector<Move> ReadJournal(dao::Database& db);
// Empties the journal of db.
void ClearJournal(dao::Database& db);

// The same on a database file opened alone (outside the program's workspace), so that
// what they write commits at once; the whole list in one commit.
void WriteJournalIn(const std::filesystem::path& db, const std::vector<Move>& moves);
void ClearJournalIn(const std::filesystem::path& db);

// Syncs a file or folder already written (best effort).
void Sync(const std::filesystem::path& path);

// Whether a staged database file is whole as far as its header tells: a copy a kill cut
// short is shorter than the pages its header counts (the journal of a save is written only
// into a whole copy, so such a copy holds no committed save).
bool WholeDatabaseFile(const std::filesystem::path& file);

enum class Recovery {
    Nothing,   // no save was left
    Finished,  // a committed save was completed
    Undone,    // a save that never committed was taken away: the project is as saved before it
    Failed,    // a committed save could not be finished: the files must not be read
};
// Finishes or undoes the save of the project file left by a kill: looks for a journal
// in the staged database (a save under a new name) and in the project's database, carries
// a committed one out and empties it, then removes the staging folders. Nothing is removed
// when it fails.
Recovery RecoverProjectSave(const std::string& projectFile);

// The points of a save where a test can make it fail (or stop it as a kill would).
enum class SaveStep {
    ProjectFile,
    Thumbnail,
    MapData,
    LayerTable,
    CopyDatabase,
    Commit,
    Moves,
};
// Returns true to make that step fail. Empty: no fault.
using FaultHook = std::function<bool(SaveStep)>;
void setFaultHook(FaultHook hook);
bool faultAt(SaveStep step);

}  // namespace dorn::save_commit
