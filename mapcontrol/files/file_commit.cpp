/*
 * Replaces the files of one base name in a single commit, and finishes or cleans up a save that
 * was cut short. commitFileSet writes each staged image to its own temporary, pairs it with its
 * target by position, gathers the stale members' spellings and hands everything to
 * whole::CommitSet. recoverFileSet derives the same folder, journal and member test from the base
 * name, so it finds what an interrupted commit left. The set's reader and writer both call it
 * before they touch a member.
 */
#include "mapcontrol/files/file_commit.h"

#include "mapcontrol/files/file_set.h"
#include "common/whole/set_commit.h"

#include <system_error>

namespace dorn::mapcontrol::files::detail {

namespace fs = std::filesystem;

namespace {

CommitHook& hook() {
    static CommitHook h;
    return h;
}

struct Place {
    fs::path folder;
    std::string baseFile;  // the base name without its folder
    fs::path journal;
};

// "data/town" gives the folder "data", the base file "town" and the journal "data/town.Kvj"; a
// bare "town" gets the folder ".". The journal's extension is appended as text, so a base with a
// dot keeps it: "a.b" gives "a.b.Kvj".
Place placeOf(std::string_view base) {
    const fs::path b{std::string(base)};
    Place p;
    p.folder = b.parent_path().empty() ? fs::path(".") : b.parent_path();
    p.baseFile = b.filename().string();
    p.journal = fs::path(std::string(base) + std::string(kExtJournal));
    return p;
}

// The test holds its own copy of the base file name, so it may outlive the Place it was made from.
whole::MemberTest membersOf(const Place& at) {
    return [baseFile = at.baseFile](std::string_view name) { return IsMemberName(baseFile, name); };
}

// Every member and the journal, for the sweep of temporaries.
std::vector<fs::path> sweptOf(const Place& at) {
    std::vector<fs::path> out;
    for (std::string_view e : kMemberExts) out.push_back(at.folder / (at.baseFile + std::string(e)));
    out.push_back(at.journal);
    return out;
}

}  // namespace

void setCommitHook(CommitHook h) { hook() = std::move(h); }

bool isTemporaryOf(std::string_view base, std::string_view fileName) {
    for (const fs::path& member : sweptOf(placeOf(base)))
        if (whole::IsTemporaryOf(member, fileName)) return true;
    return false;
}

bool recoverFileSet(std::string_view base) {
    const Place at = placeOf(base);
    const bool ok = whole::RecoverSet(at.journal, membersOf(at));
    // Sweeping comes after the roll forward: a pending journal still needs its temporaries for the
    // renames that are due.
    whole::SweepTemporaries(sweptOf(at));
    return ok;
}

bool commitFileSet(std::string_view base, std::vector<StagedFile>& files, const std::vector<fs::path>& stale) {
    const Place at = placeOf(base);
    std::vector<whole::Temporary> temps(files.size());
    std::vector<fs::path> targets;
    for (std::size_t k = 0; k < files.size(); ++k) {
        // The set's commit syncs every member before its journal.
        if (!temps[k].create(files[k].final) || !temps[k].write(files[k].bytes.data(), files[k].bytes.size()))
            return false;
        // Assigning a new string, unlike clear(), gives the memory back, so large images don't
        // pile up while the rest are written.
        files[k].bytes = std::string();
        targets.push_back(files[k].final);
    }
    // Every spelling of a stale member goes: a later read would find any of them.
    std::vector<fs::path> removals;
    for (const fs::path& p : stale) {
        const std::string s = p.string();
        removals.push_back(p);
        // The split relies on each stale path ending in a four-character extension. p itself is
        // already listed, so it is not added twice.
        for (fs::path& other : MemberSpellings(std::string_view(s).substr(0, s.size() - 4), s.substr(s.size() - 4)))
            if (other != p) removals.push_back(std::move(other));
    }
    if (hook() && !hook()(CommitStep::TempsWritten, 0)) {
        // Stopped as a kill would stop it: the temporaries stay for the next sweep.
        for (whole::Temporary& t : temps) t.released();
        return false;
    }
    const whole::SetHook step = [](whole::SetStep s, int n) {
        if (!hook()) return true;
        switch (s) {
            case whole::SetStep::JournalWritten: return hook()(CommitStep::JournalWritten, n);
            case whole::SetStep::Renamed: return hook()(CommitStep::Renamed, n);
            case whole::SetStep::Removed: return hook()(CommitStep::Removed, n);
        }
        return true;
    };
    return whole::CommitSet(at.journal, temps, targets, removals, membersOf(at), nullptr, step);
}

}  // namespace dorn::mapcontrol::files::detail
