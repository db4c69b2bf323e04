#pragma once
// Replacing several files of one base name as one commit.
//
// The new files are written and synced under temporary names first. A journal (base +
// ".Kvj") naming the renames and removals still due is then written and synced: from that
// moment the save has happened. The renames follow, then the journal is removed. Whoever
// opens or saves that base name next rolls a journal forward and removes the temporaries
// that a killed save left, so the files on disk read as wholly the old or wholly the new set.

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

// The temporary name beside a member; exposed for tests that look for leftovers.
bool isTemporaryOf(std::string_view base, std::string_view fileName);

}  // namespace dorn::mapcontrol::files::detail
