#pragma once
// Whole-file reads and durable writes for the data files.

#include <filesystem>
#include <string>
#include <string_view>

namespace dorn::mapcontrol::files::detail {

enum class ReadStatus { Ok, Missing, Failed };

// The file named by path, or a spelling of it that differs only in case.
std::filesystem::path existingSpelling(const std::filesystem::path& path);

// Reads the whole file (or its first maxBytes) into out.
ReadStatus readFile(const std::filesystem::path& path, std::string& out, std::size_t maxBytes = std::string::npos);

// Writes data to path and flushes it to the disk; false on any error (the file may then
// be partly written).
bool writeFileDurable(const std::filesystem::path& path, std::string_view data);

// Flushes a folder's entries (after renames) to the disk; errors are ignored.
void syncFolder(const std::filesystem::path& folder);

}  // namespace dorn::mapcontrol::files::detail
