#include "mapcontrol/files/file_commit.h"

#include "mapcontrol/files/file_io.h"

#include "common/text/filename.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace dorn::mapcontrol::files::detail {

namespace fs = std::filesystem;

namespace {

CommitHook& hook() {
    static CommitHook h;
    return h;
}

bool proceed(CommitStep step, int n = 0) { return !hook() || hook()(step, n); }

// The members of a set, and the journal, in the spellings this system writes them.
constexpr std::string_view kMemberExts[] = {".Kvb", ".Kvt", ".Kvl", ".Kvm", ".Kvi", kExtJournal};
constexpr std::string_view kTempMark = ".tmp";
constexpr char kMagic[8] = {'D', 'o', 'r', 'n', 'J', 'r', 'n', '1'};

struct Place {
    fs::path folder;
    std::string baseFile;  // the base name without its folder
    fs::path journal;
};

Place placeOf(std::string_view base) {
    const fs::path b{std::string(base)};
    Place p;
    p.folder = b.parent_path().empty() ? fs::path(".") : b.parent_path();
    p.baseFile = b.filename().string();
    p.journal = fs::path(std::string(base) + std::string(kExtJournal));
    return p;
}

bool isMemberName(std::string_view baseFile, std::string_view name, bool anyCase) {
    if (name.size() != baseFile.size() + 4) return false;
    const std::string_view head = name.substr(0, baseFile.size());
    const std::string_view ext = name.substr(baseFile.size());
    if (anyCase ? !text::equalsNoCase(head, baseFile) : head != baseFile) return false;
    for (std::string_view e : kMemberExts)
        if (anyCase ? text::equalsNoCase(ext, e) : ext == e) return true;
    return false;
}

// The process id a temporary name carries, when it is one of base.
std::optional<long> temporaryPid(std::string_view baseFile, std::string_view name) {
    const std::size_t mark = baseFile.size() + 4;
    if (name.size() <= mark + kTempMark.size()) return std::nullopt;
    if (!isMemberName(baseFile, name.substr(0, mark), false)) return std::nullopt;
    if (name.substr(mark, kTempMark.size()) != kTempMark) return std::nullopt;
    const std::string_view digits = name.substr(mark + kTempMark.size());
    if (digits.size() > 9) return std::nullopt;
    long pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

fs::path temporaryOf(const fs::path& final) {
    fs::path t = final;
    t += std::string(kTempMark) + std::to_string(::getpid());
    return t;
}

// A temporary of a save that no longer runs: its process is gone, or it is this one (whose
// saves run one at a time, so an earlier one was stopped).
bool abandoned(long pid) {
    if (pid == ::getpid()) return true;
    if (pid <= 0) return true;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

struct Journal {
    std::vector<std::pair<std::string, std::string>> renames;  // temporary -> member, file names
    std::vector<std::string> removals;
};

void putU32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void putName(std::string& out, const std::string& s) {
    const auto n = static_cast<std::uint16_t>(s.size());
    out.append(reinterpret_cast<const char*>(&n), 2);
    out.append(s);
}

std::string encodeJournal(const Journal& j) {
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
    std::size_t at() const { return at_; }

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

// A journal is followed only when it is whole and names nothing but this set's members and
// their temporaries: it must not be able to move other files.
std::optional<Journal> decodeJournal(std::string_view bytes, std::string_view baseFile) {
    if (bytes.size() < sizeof kMagic + 16 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    std::uint64_t h = 0;
    std::memcpy(&h, bytes.data() + bytes.size() - 8, 8);
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    if (fnv1a(body) != h) return std::nullopt;
    Cursor c(body.substr(sizeof kMagic));
    std::uint32_t renames = 0, removals = 0;
    if (!c.u32(renames) || !c.u32(removals) || renames > 8 || removals > 64) return std::nullopt;
    Journal j;
    for (std::uint32_t i = 0; i < renames; ++i) {
        std::string from, to;
        if (!c.name(from) || !c.name(to)) return std::nullopt;
        if (!isMemberName(baseFile, to, false) || !temporaryPid(baseFile, from) ||
            from.compare(0, to.size(), to) != 0)
            return std::nullopt;
        j.renames.emplace_back(std::move(from), std::move(to));
    }
    for (std::uint32_t i = 0; i < removals; ++i) {
        std::string r;
        if (!c.name(r) || !isMemberName(baseFile, r, true)) return std::nullopt;
        j.removals.push_back(std::move(r));
    }
    if (c.at() != body.size() - sizeof kMagic) return std::nullopt;
    return j;
}

bool removeIfThere(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    return !ec;
}

// The journal's renames and removals; those done before are passed over.
bool apply(const Place& at, const Journal& j) {
    for (const auto& [from, to] : j.renames) {
        const fs::path src = at.folder / from;
        std::error_code ec;
        if (!fs::exists(src, ec)) continue;
        fs::rename(src, at.folder / to, ec);
        if (ec) return false;
    }
    for (const std::string& r : j.removals)
        if (!removeIfThere(at.folder / r)) return false;
    syncFolder(at.folder);
    return true;
}

bool readAll(int fd, std::string& out) {
    out.clear();
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > (1u << 20)) return false;  // no journal of ours is this large
    }
}

bool writeAll(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Rolls a journal forward; true when there is none (any more).
bool rollForward(const Place& at) {
    int fd = ::open(at.journal.c_str(), O_RDWR | O_CLOEXEC);
    bool writable = true;
    if (fd < 0 && errno == ENOENT) return true;
    if (fd < 0) {
        writable = false;
        fd = ::open(at.journal.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return errno == ENOENT;
    }
    // A save that is committing right now holds the lock until it has removed its journal.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    if (st.st_nlink == 0) {  // that save finished
        ::close(fd);
        return true;
    }
    std::string bytes;
    if (!readAll(fd, bytes)) {
        ::close(fd);
        return false;
    }
    const auto j = decodeJournal(bytes, at.baseFile);
    bool ok = true;
    if (j) ok = writable && apply(at, *j);
    // A journal that is not whole was never committed: the old set stands.
    if (ok && writable) {
        ok = ::unlink(at.journal.c_str()) == 0 || errno == ENOENT;
        syncFolder(at.folder);
    }
    ::close(fd);
    return ok || !j;
}

}  // namespace

void setCommitHook(CommitHook h) { hook() = std::move(h); }

bool isTemporaryOf(std::string_view base, std::string_view fileName) {
    return temporaryPid(placeOf(base).baseFile, fileName).has_value();
}

bool recoverFileSet(std::string_view base) {
    const Place at = placeOf(base);
    const bool ok = rollForward(at);
    std::error_code ec;
    for (fs::directory_iterator it(at.folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto pid = temporaryPid(at.baseFile, name);
        if (pid && abandoned(*pid)) removeIfThere(it->path());
    }
    return ok;
}

bool commitFileSet(std::string_view base, std::vector<StagedFile>& files, const std::vector<fs::path>& stale) {
    const Place at = placeOf(base);
    Journal j;
    std::vector<fs::path> temps;
    const auto dropTemps = [&] {
        for (const fs::path& t : temps) removeIfThere(t);
    };
    for (StagedFile& f : files) {
        temps.push_back(temporaryOf(f.final));
        if (!writeFileDurable(temps.back(), f.bytes)) {
            dropTemps();
            return false;
        }
        f.bytes = std::string();
        j.renames.emplace_back(temps.back().filename().string(), f.final.filename().string());
    }
    // Every spelling of a stale member goes: a later read would find any of them.
    for (const fs::path& p : stale) {
        const std::string want = p.filename().string();
        j.removals.push_back(want);
        std::error_code ec;
        for (fs::directory_iterator it(at.folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name != want && text::equalsNoCase(name, want)) j.removals.push_back(name);
        }
    }
    syncFolder(at.folder);
    if (!proceed(CommitStep::TempsWritten)) return false;

    // The journal is put in place by a rename, so that it is never seen half written; its
    // lock tells a reader that the commit is still running.
    const fs::path journalTemp = temporaryOf(at.journal);
    const int fd = ::open(journalTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        dropTemps();
        return false;
    }
    const std::string journal = encodeJournal(j);
    if (::flock(fd, LOCK_EX) != 0 || !writeAll(fd, journal) || ::fsync(fd) != 0 ||
        ::rename(journalTemp.c_str(), at.journal.c_str()) != 0) {
        ::close(fd);
        removeIfThere(journalTemp);
        dropTemps();
        return false;
    }
    syncFolder(at.folder);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (!proceed(CommitStep::JournalWritten)) return false;

    // Committed. What fails from here on is completed by the next open or save.
    for (std::size_t k = 0; k < files.size(); ++k) {
        std::error_code ec;
        fs::rename(temps[k], files[k].final, ec);
        if (ec) return false;
        if (!proceed(CommitStep::Renamed, static_cast<int>(k + 1))) return false;
    }
    for (const std::string& r : j.removals)
        if (!removeIfThere(at.folder / r)) return false;
    if (!proceed(CommitStep::Removed)) return false;
    syncFolder(at.folder);
    ::unlink(at.journal.c_str());
    syncFolder(at.folder);
    return true;
}

}  // namespace dorn::mapcontrol::files::detail
