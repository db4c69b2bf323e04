#pragma once
// A temporary folder for one benchmark program's files, removed when the program ends.

#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace dorn::bench {

inline std::filesystem::path ScratchPath(const std::string& name = {}) {
    static const QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    return name.empty() ? root : root / name;
}

}  // namespace dorn::bench
