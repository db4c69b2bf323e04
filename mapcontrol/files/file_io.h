#pragma once
// Whole-file reads of the data files (their writes go through the whole-file writer).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace dorn::mapcontrol::files::detail {

enum class ReadStatus { Ok, Missing, Failed };

// The file named by path, or a spelling of it that differs only in case.
std::filesystem::path existingSpelling(const std::filesystem::path& path);

// Reads the whole file (or its first maxBytes) into out.
ReadStatus readFile(const std::filesystem::path& path, std::string& out, std::size_t maxBytes = std::string::npos);

// A whole file in a buffer that is not filled before the read: a body runs to tens of MB.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view view() const { return {data.get(), size}; }
};
ReadStatus readFile(const std::filesystem::path& path, FileBytes& out);

}  // namespace dorn::mapcontrol::files::detail
