#pragma once
// The mark that a project is open in a Dorn process: an advisory lock (flock) on a file
// ".<project file name>.lock" beside the project file. The system drops the lock with the
// process, so a killed process leaves no project locked; the file itself is removed when
// the lock is given up.

#include <filesystem>
#include <memory>

namespace dorn::project_lock {

// The lock file of a project file.
std::filesystem::path LockFileOf(const std::filesystem::path& projectFile);

// A held lock; given up (and its file removed) when destroyed.
class Lock {
public:
    Lock(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    const std::filesystem::path& file() const { return file_; }

private:
    int fd_;
    std::filesystem::path file_;
};

enum class State {
    Held,           // the lock is this caller's now
    OpenElsewhere,  // another process, or another open of this one, holds it
    Unlockable,     // no lock file can be made or opened beside the project
};

struct Result {
    State state = State::Unlockable;
    std::unique_ptr<Lock> lock;  // set when Held
};

// Takes the lock of the project file without waiting.
Result TryLock(const std::filesystem::path& projectFile);

}  // namespace dorn::project_lock
