#pragma once
// Tests that create objects by ProgID register the libraries in a registry file of their own,
// so that parallel test programs never see each other's registrations.

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/test_paths.h"

namespace dorn::test {

// Names a fresh registry file in DORN_COM_REGISTRY while it lives; restores the old value.
class ScopedRegistry {
public:
    ScopedRegistry();
    ~ScopedRegistry();
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;

    const std::filesystem::path& file() const { return file_; }
    const std::filesystem::path& dir() const { return dir_.path(); }
    // Runs regsvr on a library (a path, or a file name in the program folder) with extra
    // flags such as "-u"; the tool's exit status, -1 when it did not exit normally.
    int regsvr(const std::filesystem::path& library, const std::string& flags = "") const;

private:
    TempDir dir_;
    std::filesystem::path file_;
    std::optional<std::string> saved_;
};

// Runs a shell command and gives what it printed on standard output and its exit status
// (-1 when it did not exit normally).
struct CommandResult {
    std::string out;
    int status = -1;
};
CommandResult runCommand(const std::string& command);

}  // namespace dorn::test
