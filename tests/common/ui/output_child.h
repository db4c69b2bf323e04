#pragma once
// What the output tests write under: a forked child killed at a chosen moment of a write,
// and a small full file system.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace dorn::test {

struct ChildEnd {
    bool killed = false;  // by the test's kill
    int exitCode = -1;
    std::string report;   // what the child wrote to its report
};

// Runs `work` in a child; it writes its report (empty when all was well) and ends. With
// killAfter set, the child is killed that long after it said it was ready (work calls
// `ready()` once, just before the write under test).
inline ChildEnd runChild(const std::function<std::string(const std::function<void()>& ready)>& work,
                         std::optional<std::chrono::microseconds> killAfter = std::nullopt) {
    int report[2], readyPipe[2];
    if (::pipe(report) != 0 || ::pipe(readyPipe) != 0) return {false, -1, "no pipe"};
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return {false, -1, "no fork"};
    if (child == 0) {
        ::close(report[0]);
        ::close(readyPipe[0]);
        const std::string text = work([&] {
            const char c = 'r';
            (void)!::write(readyPipe[1], &c, 1);
        });
        (void)!::write(report[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(report[1]);
    ::close(readyPipe[1]);
    ChildEnd end;
    if (killAfter) {
        pollfd p{readyPipe[0], POLLIN, 0};
        ::poll(&p, 1, 30000);
        std::this_thread::sleep_for(*killAfter);
        end.killed = ::kill(child, SIGKILL) == 0;
    }
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(report[0]);
    ::close(readyPipe[0]);
    end.killed = end.killed && WIFSIGNALED(status);
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    end.report = text;
    return end;
}

// Starts this test program again with only the test named (a DISABLED_ one that reads what
// it is to do from `variable`, "NAME=value"); its process id, or -1. A fresh program, not a
// fork: a forked copy of a program with threads can wait for threads the copy does not have
// when it paints.
inline pid_t spawnSelf(const std::string& test, const std::string& variable) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string all = "--gtest_also_run_disabled_tests", only = "--gtest_filter=" + test;
    char* argv[] = {self.data(), all.data(), only.data(), nullptr};
    std::vector<std::string> env = {variable, "QT_QPA_PLATFORM=offscreen"};
    const std::string name = variable.substr(0, variable.find('=') + 1);
    for (char** e = environ; *e; ++e)
        if (!std::string(*e).starts_with(name) && !std::string(*e).starts_with("QT_QPA_PLATFORM=")) env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // The child's own report would only repeat the one test in the parent's output.
    posix_spawn_file_actions_t quiet;
    ::posix_spawn_file_actions_init(&quiet);
    ::posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawn(&pid, self.c_str(), &quiet, nullptr, argv, envp.data());
    ::posix_spawn_file_actions_destroy(&quiet);
    return spawned == 0 ? pid : -1;
}

// Runs the test as spawnSelf does, and kills it `killAfter` after it creates the file
// `ready`, unless it ends first.
inline ChildEnd runSelf(const std::string& test, const std::string& variable, const std::filesystem::path& ready,
                        std::chrono::microseconds killAfter) {
    std::error_code ec;
    std::filesystem::remove(ready, ec);
    ChildEnd end;
    const pid_t pid = spawnSelf(test, variable);
    if (pid < 0) return end;
    int status = 0;
    const auto waitFor = [&](std::chrono::steady_clock::time_point until, const std::function<bool()>& done) {
        while (std::chrono::steady_clock::now() < until && !done()) {
            if (::waitpid(pid, &status, WNOHANG) == pid) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    };
    const auto now = std::chrono::steady_clock::now;
    if (waitFor(now() + std::chrono::seconds(30), [&] { return std::filesystem::exists(ready); }) &&
        waitFor(now() + killAfter, [] { return false; })) {
        end.killed = ::kill(pid, SIGKILL) == 0;
        ::waitpid(pid, &status, 0);
    }
    end.killed = end.killed && WIFSIGNALED(status);
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

// `folder` as a file system with about `freeBytes` left once `fill` has written what must
// be there before (the earlier files), while the object lives: a tmpfs of that size where the
// system lets the test mount one (root), else the process's file size limit, so that writes
// past freeBytes fail as real ones do. No child: painting in a forked copy of a program with
// threads can wait for threads the copy does not have.
class FullDisk {
public:
    FullDisk(const std::filesystem::path& folder, std::size_t freeBytes, const std::function<void()>& fill)
        : folder_(folder) {
        namespace fs = std::filesystem;
        fs::create_directories(folder);
        if (mount(64u << 20)) {
            // The earlier files on a roomy tmpfs first, to learn the room they take.
            fill();
            std::vector<std::pair<fs::path, std::string>> kept;
            for (const auto& e : fs::directory_iterator(folder))
                if (e.is_regular_file()) kept.emplace_back(e.path(), read(e.path()));
            ::umount(folder.c_str());
            const std::size_t page = 4096;
            std::size_t room = freeBytes;
            for (const auto& k : kept) room += (k.second.size() + page - 1) / page * page;
            if (mount(std::max(room, page))) {
                tmpfs_ = true;
                for (const auto& [path, bytes] : kept) {
                    std::FILE* f = std::fopen(path.c_str(), "wb");
                    if (!f) continue;
                    std::fwrite(bytes.data(), 1, bytes.size(), f);
                    std::fclose(f);
                }
                return;
            }
        }
        fill();
        ::getrlimit(RLIMIT_FSIZE, &before_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{freeBytes, before_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        if (tmpfs_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
            return;
        }
        ::setrlimit(RLIMIT_FSIZE, &before_);
        ::signal(SIGXFSZ, previous_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // A real full file system, not the size limit.
    bool tmpfs() const { return tmpfs_; }

private:
    bool mount(std::size_t bytes) {
        const std::string options = "size=" + std::to_string(bytes);
        return ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    static std::string read(const std::filesystem::path& p) {
        std::string bytes;
        std::FILE* f = std::fopen(p.c_str(), "rb");
        char buf[65536];
        for (std::size_t n; f && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
        if (f) std::fclose(f);
        return bytes;
    }

    std::filesystem::path folder_;
    bool tmpfs_ = false;
    rlimit before_{};
    sighandler_t previous_ = SIG_DFL;
};

// A folder mounted read-only while the object lives (the superuser writes into any folder
// whose mode forbids it), else a folder whose mode forbids writing.
class ReadOnlyFolder {
public:
    ReadOnlyFolder(const std::filesystem::path& folder, const std::function<void()>& fill) : folder_(folder) {
        std::filesystem::create_directories(folder);
        if (::geteuid() == 0) {
            mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") == 0;
            fill();
            if (mounted_) ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
        } else {
            fill();
            std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        }
    }
    ~ReadOnlyFolder() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        if (::geteuid() != 0) std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    // Whether writing is refused at all here (the superuser without a mount is let through).
    bool refuses() const { return mounted_ || ::geteuid() != 0; }
    std::string why() const { return mounted_ ? "読み取り専用の場所には書き込めません。" : "この場所に書き込む権限がありません。"; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

// The regular files of a folder, names only, sorted.
inline std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace dorn::test
