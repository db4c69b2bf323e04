#pragma once
// Data sets written on Windows name their files without regard to case.

#include <filesystem>
#include <optional>
#include <string_view>

namespace dorn::text {

// ASCII case-insensitive comparison; other bytes compare exactly.
bool equalsNoCase(std::string_view a, std::string_view b);

// The entry of dir whose name equals name without regard to ASCII case; an exact match
// wins over others. nullopt when none exists or dir cannot be read.
std::optional<std::filesystem::path> findFileNoCase(const std::filesystem::path& dir,
                                                    std::string_view name);

// A path whose last component is looked up without regard to case in its folder;
// the path itself when it exists as given.
std::optional<std::filesystem::path> resolveNoCase(const std::filesystem::path& path);

}  // namespace dorn::text
