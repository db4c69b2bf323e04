#pragma once
// The child processes of the output tests: a write run in a forked child that is killed at
// a chosen moment, or that writes into a small full file system. A tmpfs of the size asked
// is mounted in the child's own mount namespace where the system lets it (root); elsewhere
// the child's file size limit stands in for the full disk, so its writes fail as real ones.

#include <poll.h>
#include <signal.h>
#include <sched.h>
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

// In the child: `folder` becomes a file system with about `freeBytes` left once `fill`
// has written what must be there before (the earlier files). True when it is a real full
// tmpfs; false when only the file size limit holds (the writes then fail past freeBytes).
inline bool makeFullDisk(const std::filesystem::path& folder, std::size_t freeBytes,
                         const std::function<void()>& fill) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    // The earlier files first on a roomy tmpfs, to learn their size; then a tmpfs that holds
    // them and the free space asked for.
    const auto mounted = [&](std::size_t bytes) {
        const std::string options = "size=" + std::to_string(bytes);
        return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    };
    if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mounted(64u << 20)) {
        fill();
        std::vector<std::pair<fs::path, std::string>> kept;
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            if (!e.is_regular_file()) continue;
            std::FILE* f = std::fopen(e.path().c_str(), "rb");
            std::string bytes;
            char buf[65536];
            for (std::size_t n; f && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
            if (f) std::fclose(f);
            kept.emplace_back(e.path(), std::move(bytes));
        }
        ::umount(folder.c_str());
        const std::size_t page = 4096;
        std::size_t room = freeBytes;
        for (const auto& k : kept) room += (k.second.size() + page - 1) / page * page;
        if (mounted(std::max(room, page))) {
            for (const auto& [path, bytes] : kept) {
                std::FILE* f = std::fopen(path.c_str(), "wb");
                if (f) {
                    std::fwrite(bytes.data(), 1, bytes.size(), f);
                    std::fclose(f);
                }
            }
            return true;
        }
    }
    fill();
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{freeBytes, freeBytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return false;
}

// The regular files of a folder, names only, sorted.
inline std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace dorn::test
