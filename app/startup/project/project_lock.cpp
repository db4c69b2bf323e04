#include "app/startup/project/project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace dorn::project_lock {
namespace fs = std::filesystem;

fs::path LockFileOf(const fs::path& projectFile) {
    std::string name(1, '.');
    name += projectFile.filename().string();
    name += ".lock";
    return projectFile.parent_path() / name;
}

Lock::~Lock() {
    // Removed while still held: whoever opened the old file before finds it gone once the
    // lock is free, and tries the new one.
    ::unlink(file_.c_str());
    ::close(fd_);
}

Result TryLock(const fs::path& projectFile) {
    const fs::path file = LockFileOf(projectFile);
    // A holder that gives up removes the file: a lock taken on a file no longer under the
    // name is taken again on the one that is.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        // A folder that takes no new file may still hold the lock file of another process.
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            return {busy ? State::OpenElsewhere : State::Unlockable, nullptr};
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return {State::Held, std::make_unique<Lock>(fd, file)};
        ::close(fd);
    }
    return {};
}

}  // namespace dorn::project_lock
