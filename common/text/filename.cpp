/*
 * Finds files whose names may differ from the wanted ones in ASCII case. resolveNoCase returns a
 * path that exists as given, otherwise hands its folder and last component to findFileNoCase,
 * which tries the exact name and then scans the folder with equalsNoCase.
 */
#include "common/text/filename.h"

#include <system_error>

namespace dorn::text {

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return false;
    }
    return true;
}

std::optional<std::filesystem::path> findFileNoCase(const std::filesystem::path& dir,
                                                    std::string_view name) {
    std::error_code ec;
    // An empty dir, as parent_path gives for a bare file name, means the current folder; the
    // result is joined to dir itself, so no ./ is added.
    const std::filesystem::path folder = dir.empty() ? std::filesystem::path(".") : dir;
    if (std::filesystem::exists(folder / std::string(name), ec)) return dir / std::string(name);
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    for (const auto& entry : it) {
        const std::string entryName = entry.path().filename().string();
        if (equalsNoCase(entryName, name)) return dir / entryName;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> resolveNoCase(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path;
    return findFileNoCase(path.parent_path(), path.filename().string());
}

}  // namespace dorn::text
