#pragma once
// Replacing the files of one base name as one commit, through the whole-file writer's set
// commit: each file is written and synced under a temporary of its own, a journal (base +
// ".Kvj") naming the renames and removals still due makes the commit, the renames follow,
// then the journal goes. Whoever opens or saves that base name next rolls a journal forward
// and removes the temporaries of killed saves, so the files on disk read as wholly the old or
// wholly the new set. A member is only ever replaced by a rename, never rewritten in place.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::mapcontrol::files::detail {

inline constexpr std::string_view kExtJournal = ".Kvj";

struct StagedFile {
    std::filesystem::path final;
    std::string bytes;
};

// The points of a save at which a test may stop it as a kill would: nothing after that
// point runs, nothing is cleaned up.
enum class CommitStep {
    TempsWritten,    // every temporary is synced; no journal yet
    JournalWritten,  // the journal is synced; no rename yet
    Renamed,         // after the rename of file n (1-based)
    Removed,         // stale members removed; the journal is still there
};
// Returns false to stop the save at that step. Empty: no hook.
using CommitHook = std::function<bool(CommitStep step, int n)>;
void setCommitHook(CommitHook hook);

// Rolls forward a journal left beside base and removes the temporaries of killed saves.
// False when a journal holds a commit that could not be completed: the files on disk may
// then mix two saves and must not be read.
bool recoverFileSet(std::string_view base);

// Writes files (all beside base) as one commit and removes the members named in stale
// (in every spelling of their names). False when nothing was committed, or when the
// commit could not be completed here; the next recovery then completes it.
bool commitFileSet(std::string_view base, std::vector<StagedFile>& files,
                   const std::vector<std::filesystem::path>& stale);

// Whether the file name is a temporary of a member of base; for tests that look for leftovers.
bool isTemporaryOf(std::string_view base, std::string_view fileName);

}  // namespace dorn::mapcontrol::files::detail
