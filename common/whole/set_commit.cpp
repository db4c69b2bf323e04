#include "common/whole/set_commit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <system_error>

namespace dorn::whole {
namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'D', 'o', 'r', 'n', 'S', 'e', 't', '1'};
constexpr std::uint32_t kMaxEntries = 256;

fs::path folderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

// The folder's lock, held by a commit from its journal to the journal's removal and by a
// recovery: commits in one folder follow one another, and a recovery never reads the journal
// of a commit that still runs.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // A folder that takes no lock (some network file systems) is used unlocked.
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

struct Journal {
    std::vector<std::pair<std::string, std::string>> renames;  // temporary -> target, file names
    std::vector<std::string> removals;
};

void putU32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void putName(std::string& out, const std::string& s) {
    const auto n = static_cast<std::uint16_t>(s.size());
    out.append(reinterpret_cast<const char*>(&n), 2);
    out.append(s);
}

std::string encode(const Journal& j) {
    std::string out(kMagic, sizeof kMagic);
    putU32(out, static_cast<std::uint32_t>(j.renames.size()));
    putU32(out, static_cast<std::uint32_t>(j.removals.size()));
    for (const auto& [from, to] : j.renames) {
        putName(out, from);
        putName(out, to);
    }
    for (const std::string& r : j.removals) putName(out, r);
    const std::uint64_t h = fnv1a(out);
    out.append(reinterpret_cast<const char*>(&h), 8);
    return out;
}

class Cursor {
public:
    explicit Cursor(std::string_view s) : s_(s) {}
    bool u32(std::uint32_t& v) { return raw(&v, 4); }
    bool name(std::string& out) {
        std::uint16_t n = 0;
        if (!raw(&n, 2) || s_.size() - at_ < n) return false;
        out.assign(s_.substr(at_, n));
        at_ += n;
        return true;
    }
    bool atEnd() const { return at_ == s_.size(); }

private:
    bool raw(void* p, std::size_t n) {
        if (s_.size() - at_ < n) return false;
        std::memcpy(p, s_.data() + at_, n);
        at_ += n;
        return true;
    }
    std::string_view s_;
    std::size_t at_ = 0;
};

bool plainName(std::string_view n) { return !n.empty() && n != "." && n != ".." && n.find('/') == n.npos; }

// A journal is followed only when it is whole and names nothing but members of the set and
// their temporaries: it must not be able to move other files.
std::optional<Journal> decode(std::string_view bytes, const MemberTest& isMember) {
    if (bytes.size() < sizeof kMagic + 16 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    std::uint64_t h = 0;
    std::memcpy(&h, bytes.data() + bytes.size() - 8, 8);
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    if (fnv1a(body) != h) return std::nullopt;
    Cursor c(body.substr(sizeof kMagic));
    std::uint32_t renames = 0, removals = 0;
    if (!c.u32(renames) || !c.u32(removals) || renames > kMaxEntries || removals > kMaxEntries) return std::nullopt;
    Journal j;
    for (std::uint32_t i = 0; i < renames; ++i) {
        std::string from, to;
        if (!c.name(from) || !c.name(to)) return std::nullopt;
        if (!plainName(to) || !plainName(from) || !isMember(to) || !IsTemporaryOf(fs::path(to), from))
            return std::nullopt;
        j.renames.emplace_back(std::move(from), std::move(to));
    }
    for (std::uint32_t i = 0; i < removals; ++i) {
        std::string r;
        if (!c.name(r) || !plainName(r) || !isMember(r)) return std::nullopt;
        j.removals.push_back(std::move(r));
    }
    if (!c.atEnd()) return std::nullopt;
    return j;
}

bool readSmall(const fs::path& file, std::string& out, int& err) {
    out.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0 || (out.size() > (1u << 20))) break;  // no journal of ours is this large
        out.append(buf, std::size_t(n));
    }
    ::close(fd);
    return err == 0;
}

bool apply(const fs::path& folder, const Journal& j, const SetHook& hook, int& err) {
    int k = 0;
    for (const auto& [from, to] : j.renames) {
        std::error_code ec;
        const fs::path src = folder / from;
        if (fs::exists(src, ec)) fs::rename(src, folder / to, ec);
        // A source that is gone was renamed by a commit a kill stopped.
        if (ec) {
            err = ec.value();
            return false;
        }
        if (hook && !hook(SetStep::Renamed, ++k)) return false;
    }
    for (const std::string& r : j.removals) {
        std::error_code ec;
        fs::remove(folder / r, ec);
        if (ec) {
            err = ec.value();
            return false;
        }
    }
    if (hook && !hook(SetStep::Removed, 0)) return false;
    SyncFolder(folder);
    return true;
}

// Rolls a journal forward; true when there is none (any more), or only one that was never
// committed.
bool rollForward(const fs::path& journal, const MemberTest& isMember, int& err) {
    std::string bytes;
    int readErr = 0;
    if (!readSmall(journal, bytes, readErr)) {
        if (readErr == ENOENT) return true;
        err = readErr;
        return false;
    }
    const auto j = decode(bytes, isMember);
    const fs::path folder = folderOf(journal);
    if (j && !apply(folder, *j, {}, err)) return false;
    // A journal that is not whole was never committed: the earlier set stands.
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT && j) {
        err = errno;
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace

bool ApplyMoves(const std::vector<Move>& moves, int* err, fs::path* at) {
    std::set<fs::path> folders;
    for (const Move& m : moves) {
        std::error_code ec;
        if (m.from.empty()) {
            fs::remove(m.to, ec);
        } else if (fs::exists(m.from, ec)) {
            fs::rename(m.from, m.to, ec);
        }
        // A source that is gone was moved by an earlier, interrupted run.
        if (ec) {
            if (err) *err = ec.value();
            if (at) *at = m.to;
            return false;
        }
        folders.insert(folderOf(m.to));
    }
    for (const fs::path& f : folders) SyncFolder(f);
    return true;
}

bool CommitSet(const fs::path& journal, std::vector<Temporary>& temporaries, const std::vector<fs::path>& targets,
               const std::vector<fs::path>& removals, const MemberTest& isMember, int* err, const SetHook& hook) {
    int e = 0;
    const auto failed = [&](int why) {
        NoteFailure(why);
        if (err) *err = LastFailure();
        return false;
    };
    if (temporaries.size() != targets.size()) return failed(EINVAL);
    for (Temporary& t : temporaries)
        if (!t.sync()) return failed(t.error());
    Journal j;
    for (std::size_t k = 0; k < targets.size(); ++k)
        j.renames.emplace_back(temporaries[k].path().filename().string(), targets[k].filename().string());
    for (const fs::path& r : removals) j.removals.push_back(r.filename().string());

    const fs::path folder = folderOf(journal);
    FolderLock lock(folder);
    if (!rollForward(journal, isMember, e)) return failed(e);
    const std::string bytes = encode(j);
    Temporary record;
    if (!record.create(journal) || !record.write(bytes.data(), bytes.size()) || !record.commitTo(journal))
        return failed(record.error());
    // Committed: what fails from here on is completed by the next recovery.
    for (Temporary& t : temporaries) t.released();
    const bool done = (!hook || hook(SetStep::JournalWritten, 0)) && apply(folder, j, hook, e);
    temporaries.clear();
    if (!done) return failed(e);
    ::unlink(journal.c_str());
    SyncFolder(folder);
    return true;
}

bool RecoverSet(const fs::path& journal, const MemberTest& isMember) {
    // Reads go on beside commits of other sets in the folder: only a journal left behind
    // needs the folder's lock, which a commit holds until its journal is gone.
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(journal, ec))) return true;
    FolderLock lock(folderOf(journal));
    int err = 0;
    return rollForward(journal, isMember, err);
}

namespace {

fs::path journalOf(const fs::path& first) {
    return first.parent_path() / std::string(".").append(first.stem().string()).append(".commit");
}

MemberTest membersOf(const std::vector<fs::path>& targets) {
    std::vector<std::string> names;
    for (const fs::path& t : targets) names.push_back(t.filename().string());
    return [names](std::string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); };
}

}  // namespace

std::vector<Temporary> CreateTemporaries(const std::vector<fs::path>& targets, int* err) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::vector<Temporary> out(targets.size());
        bool clash = false;
        for (std::size_t k = 0; k < targets.size(); ++k) {
            if (!out[k].create(targets[k], k == 0 ? std::string_view() : std::string_view(out[0].token()))) {
                if (err) *err = out[k].error();
                return {};
            }
            // The set's files must share one stem: a clash of a later name starts again.
            if (out[k].token() != out[0].token()) clash = true;
        }
        if (!clash) return out;
    }
    if (err) *err = EEXIST;
    return {};
}

bool ReplaceSet(std::vector<Temporary>& temporaries, const std::vector<fs::path>& targets, int* err) {
    if (targets.empty()) return true;
    return CommitSet(journalOf(targets.front()), temporaries, targets, {}, membersOf(targets), err);
}

void FinishSet(const std::vector<fs::path>& targets) {
    if (targets.empty()) return;
    const fs::path journal = journalOf(targets.front());
    RecoverSet(journal, membersOf(targets));
    std::vector<fs::path> swept = targets;
    swept.push_back(journal);
    SweepTemporaries(swept);
}

}  // namespace dorn::whole
