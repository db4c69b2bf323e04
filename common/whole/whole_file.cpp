/*
 * Puts new bytes into a locked file beside the target and moves it over the target by a rename, so
 * the old content stays until the new is complete. Temporary carries this from create through
 * write, writeAt and sync to commitTo, and its first failure sticks in err_, which makes the later
 * steps refuse to go on. The same failure goes to a number kept per thread, for callers that never
 * see the object. SweepTemporaries relies on the flock that create takes: a matching file it can
 * lock has no live writer.
 */
#include "common/whole/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace dorn::whole {
namespace fs = std::filesystem;

namespace {

// Six letters, as mkstemp takes: the temporary of the longest name a project may have stays
// within a file name's 255 bytes.
constexpr std::size_t kTokenLength = 6;
// TemporaryName and IsTemporaryOf both build on this mark; if they differed, a sweep would no
// longer find leftovers.
constexpr char kTokenMark = '~';

// Each byte is reduced modulo 62, the letters without the terminating null. The first eight
// letters come up slightly more often (256 % 62 = 8), which does no harm, since uniqueness rests
// on O_EXCL.
std::string newToken() {
    static constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    unsigned char random[kTokenLength];
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
        // No random bytes: the clock and the process still make clashes rare, and O_EXCL
        // catches the rest.
        thread_local std::uint64_t seed =
            std::uint64_t(::getpid()) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(::time(nullptr));
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods. The seed lives on in the thread, so a retry within the same second gets another
        // token.
        for (unsigned char& c : random) c = static_cast<unsigned char>((seed = seed * 6364136223846793005ull + 1) >> 56);
    }
    std::string token;
    for (unsigned char c : random) token += kLetters[c % (sizeof kLetters - 1)];
    return token;
}

// Must accept exactly the letters of newToken, or temporaries with other letters would never be
// swept.
bool isToken(std::string_view s) {
    if (s.size() != kTokenLength) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// A later success does not reset this; only ClearLastFailure does.
thread_local int lastFailure = 0;

// The -1 makes a second call harmless and keeps a reused descriptor number from being closed by
// mistake.
void closeQuietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

std::string FailureText(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT: return "ディスクの空き容量が足りません。";
        case EACCES:
        case EPERM: return "この場所に書き込む権限がありません。";
        case EROFS: return "読み取り専用の場所には書き込めません。";
        case ENOENT:
        case ENOTDIR: return "保存先のフォルダがありません。";
        case EISDIR: return "同じ名前のフォルダがあります。";
        case EFBIG: return "ファイルが大きすぎます。";
        case ENAMETOOLONG: return "ファイル名が長すぎます。";
        case EIO: return "書き込み中に入出力エラーが起きました。";
        default: return std::string("書き込みに失敗しました（").append(std::strerror(err)).append("）。");
    }
}

// The token goes before the last extension only: "out/a.tar.gz" under "Ab3x9Q" gives
// "out/.a.tar~Ab3x9Q.gz". Staying in the target's folder lets the final rename work within one
// file system.
fs::path TemporaryName(const fs::path& target, std::string_view token) {
    std::string name = ".";
    name += target.stem().string();
    name += kTokenMark;
    name += token;
    name += target.extension().string();
    return target.parent_path() / name;
}

// The exact length is checked first, so head, token and tail cannot overlap and substr stays in
// range. For "a.txt" that is 3 + 6 + 4 = 13 characters.
bool IsTemporaryOf(const fs::path& target, std::string_view name) {
    std::string head = ".";
    head += target.stem().string();
    head += kTokenMark;
    const std::string tail = target.extension().string();
    if (name.size() != head.size() + kTokenLength + tail.size()) return false;
    return name.starts_with(head) && name.ends_with(tail) && isToken(name.substr(head.size(), kTokenLength));
}

// The source must give up its path and descriptors, or its destructor would remove the file and
// drop the lock now held here.
Temporary::Temporary(Temporary&& o) noexcept
    : fd_(o.fd_), lockFd_(o.lockFd_), err_(o.err_), path_(std::move(o.path_)), token_(std::move(o.token_)) {
    o.fd_ = o.lockFd_ = -1;
    o.path_.clear();
}

// A temporary already held here is removed before the other one is taken over.
Temporary& Temporary::operator=(Temporary&& o) noexcept {
    if (this != &o) {
        discard();
        fd_ = o.fd_;
        lockFd_ = o.lockFd_;
        err_ = o.err_;
        path_ = std::move(o.path_);
        token_ = std::move(o.token_);
        o.fd_ = o.lockFd_ = -1;
        o.path_.clear();
    }
    return *this;
}

// A 0 becomes EIO so that failed() holds. The thread's number gets the kept first error, not the
// later one passed in.
void Temporary::fail(int err) {
    if (err_ == 0) err_ = err != 0 ? err : EIO;
    lastFailure = err_;
}

int LastFailure() { return lastFailure; }
void ClearLastFailure() { lastFailure = 0; }
// Unlike Temporary::fail, the newest error replaces the earlier one.
void NoteFailure(int err) { lastFailure = err ? err : EIO; }

bool Temporary::create(const fs::path& target, std::string_view token) {
    discard();
    err_ = 0;
    struct stat existing {};
    const bool replaces = ::stat(target.c_str(), &existing) == 0;
    // Found now rather than by the rename, which would fail only after all the data was written.
    if (replaces && S_ISDIR(existing.st_mode)) {
        fail(EISDIR);
        return false;
    }
    // A sweep that takes the lock between the creation and the lock removes the file: a
    // temporary is ours once it is locked and still linked.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The caller's token is used for the first attempt only. After a clash the name is random,
        // so whoever needs a shared token must compare token() afterwards, as CreateTemporaries
        // does.
        token_ = token.empty() || attempt > 0 ? newToken() : std::string(token);
        path_ = TemporaryName(target, token_);
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            const int err = errno;
            path_.clear();
            if (err == EEXIST) continue;
            fail(err);
            return false;
        }
        struct stat st {};
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd_, &st) == 0 && st.st_nlink > 0) {
            // The duplicate shares the open file and thus its flock, which lasts until both
            // descriptors are closed. That lets commitTo close fd_ and check the result without
            // losing the lock.
            lockFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
            if (lockFd_ < 0) {
                fail(errno);
                discard();
                return false;
            }
            // The file replaced keeps its permissions.
            if (replaces) ::fchmod(fd_, existing.st_mode & 07777);
            return true;
        }
        closeQuietly(fd_);
        path_.clear();
    }
    fail(EEXIST);
    return false;
}

// The system may take fewer bytes than asked: of 10 bytes with 4 taken, the next round writes the
// remaining 6 from p + 4.
bool Temporary::write(const void* data, std::size_t n) {
    if (failed() || fd_ < 0) return false;
    auto p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd_, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return false;
        }
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

// pwrite leaves the file position alone, so this can be mixed with write. The offset moves along
// with partial writes: 3 of 8 bytes at 100 leave 5 for 103.
bool Temporary::writeAt(std::uint64_t offset, const void* data, std::size_t n) {
    if (failed() || fd_ < 0) return false;
    auto p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::pwrite(fd_, p, n, off_t(offset));
        if (w < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return false;
        }
        p += w;
        offset += std::uint64_t(w);
        n -= std::size_t(w);
    }
    return true;
}

// Either descriptor will do, since both refer to the same open file.
bool Temporary::sync() {
    if (failed()) return false;
    const int fd = fd_ >= 0 ? fd_ : lockFd_;
    if (fd < 0) {
        fail(EBADF);
        return false;
    }
    if (::fsync(fd) != 0) fail(errno);
    return !failed();
}

// The sync has to precede the rename, or a crash could leave the target's name on a file whose
// data never reached the disk.
bool Temporary::commitTo(const fs::path& target) {
    if (fd_ < 0 && !failed()) fail(EBADF);
    sync();
    // A network file system tells of a failed write at the close.
    if (fd_ >= 0 && ::close(fd_) != 0) fail(errno);
    // Reset even when close failed: Linux has released the number by then, and a second close
    // could hit another file.
    fd_ = -1;
    if (!failed()) {
        std::error_code ec;
        fs::rename(path_, target, ec);
        if (ec) fail(ec.value());
    }
    if (failed()) {
        discard();
        return false;
    }
    // The lock is let go only after the rename; earlier, a sweep could take it and remove the
    // finished file under its temporary name.
    path_.clear();
    closeQuietly(lockFd_);
    SyncFolder(target.parent_path());
    return true;
}

// The file is removed while the lock is still held. err_ stays, so error() can be read after a
// failed commitTo, and a repeated call does nothing.
void Temporary::discard() {
    if (!path_.empty()) {
        std::error_code ec;
        fs::remove(path_, ec);
        path_.clear();
    }
    closeQuietly(fd_);
    closeQuietly(lockFd_);
}

bool WriteWholeFile(const fs::path& target, std::string_view bytes, int* err) {
    Temporary t;
    const bool ok = t.create(target) && t.write(bytes.data(), bytes.size()) && t.commitTo(target);
    if (err) *err = ok ? 0 : t.error();
    return ok;
}

// Only the first target's folder is listed, so all targets must lie in it. Errors skip a file or
// end the sweep silently.
void SweepTemporaries(const std::vector<fs::path>& targets) {
    if (targets.empty()) return;
    const fs::path folder = targets.front().parent_path();
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        bool ours = false;
        for (const fs::path& t : targets) ours = ours || IsTemporaryOf(t, name);
        if (!ours) continue;
        // O_NOFOLLOW refuses a symbolic link under a matching name, and O_NONBLOCK keeps a named
        // pipe from blocking the open.
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // Removed only while held, and only the file that was looked at.
        struct stat held {}, named {};
        // fstat describes the opened file and lstat what the name stands for now; differing inode
        // or device means the name was reused meanwhile.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::lstat(it->path().c_str(), &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            ::unlink(it->path().c_str());
        ::close(fd);
    }
}

// An empty path, as parent_path gives for a bare file name, means the current folder.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace dorn::whole
