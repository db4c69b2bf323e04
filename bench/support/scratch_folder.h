#pragma once
// A temporary folder for one benchmark program's files, its own to each run (two runs of one
// program at once must not delete each other's files), removed when the program ends.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace dorn::bench {

inline std::filesystem::path ScratchPath(const std::string& name = {}) {
    struct Root {
        std::filesystem::path path;
        Root() {
            std::string pattern = (std::filesystem::temp_directory_path() / "dorn-bench-XXXXXX").string();
            if (::mkdtemp(pattern.data())) path = pattern;
        }
        ~Root() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static const Root root;
    return name.empty() ? root.path : root.path / name;
}

// A fresh empty folder of that name inside the run's folder.
inline std::filesystem::path ScratchFolder(const std::string& name) {
    const auto dir = ScratchPath(name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace dorn::bench
