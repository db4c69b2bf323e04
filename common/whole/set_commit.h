#pragma once
// Several files of one folder replaced as one commit.
//
// The new files are written and synced under temporaries of their own first. A journal
// naming the renames and removals still due is then written and synced, and renamed into
// place so that it is never seen half written: from that moment the set is replaced. The
// renames and removals follow, then the journal goes. Commits and recoveries in one folder
// hold the folder's lock, so two processes never interleave their renames; whoever writes
// or reads the set next rolls a journal a kill left forward, and a journal that is not
// whole, or names files that are no members of the set, is never followed.

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "common/whole/whole_file.h"

namespace dorn::whole {

struct Move {
    std::filesystem::path from;  // empty: remove `to`
    std::filesystem::path to;
};

// Carries out the moves in order: a move whose source is gone has been made already, a
// removal of a missing file is done. Syncs the folders. False, with *err and the file the
// failed move was for in *at, when one failed.
bool ApplyMoves(const std::vector<Move>& moves, int* err = nullptr, std::filesystem::path* at = nullptr);

// The points of a commit at which a test may stop it as a kill would.
enum class SetStep {
    JournalWritten,  // the journal is in place; no rename yet
    Renamed,         // after the rename of file n (1-based)
    Removed,         // the removals made; the journal is still there
};
// Returns false to stop the commit at that step. Empty: no hook.
using SetHook = std::function<bool(SetStep step, int n)>;

// Whether a journal may name the file (a name in the folder), as a target of a rename or as
// a file to remove: one rule for both, so a commit never touches what is no member.
using MemberTest = std::function<bool(std::string_view name)>;

// Puts each temporary (of the targets, in the journal's folder) over its target and removes
// the files named in removals, as one commit under journal. The temporaries are synced
// first; a journal a killed commit left is rolled forward before. False with *err when
// nothing was committed (the temporaries are then still the caller's), or when the commit
// could not be completed here (the next recovery completes it). Once the journal is in place
// the temporaries are the journal's: the objects no longer remove them.
bool CommitSet(const std::filesystem::path& journal, std::vector<Temporary>& temporaries,
               const std::vector<std::filesystem::path>& targets, const std::vector<std::filesystem::path>& removals,
               const MemberTest& isMember, int* err = nullptr, const SetHook& hook = {});

// Rolls forward a journal a killed commit left. False when it holds a commit that could not
// be completed: the files may then mix two commits and must not be read.
bool RecoverSet(const std::filesystem::path& journal, const MemberTest& isMember);

// A set of targets in one folder that is always written together (a shapefile's files):
// temporaries that share one token, and the journal beside the first target.
std::vector<Temporary> CreateTemporaries(const std::vector<std::filesystem::path>& targets, int* err);
// The temporaries put over their targets as one.
bool ReplaceSet(std::vector<Temporary>& temporaries, const std::vector<std::filesystem::path>& targets, int* err);
// Completes a set whose commit a kill left, and removes the temporaries of killed writes.
void FinishSet(const std::vector<std::filesystem::path>& targets);

}  // namespace dorn::whole
