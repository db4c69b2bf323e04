#pragma once
// Pieces shared by the fuzz targets that read from files: a scratch folder of the process
// and inputs cut into the files they stand for.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace dorn::fuzzing {

// A folder of this process, in memory where the system has one. Targets empty it at the
// end of each input, as the fuzzer may stop the process without running exit handlers.
inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        const auto d = base / ("dorn-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d, ec);
        return d;
    }();
    return dir;
}

inline void put(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Empties the scratch folder, keeping the folder itself.
inline void clearScratch() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(scratch(), ec)) std::filesystem::remove_all(e.path(), ec);
}

// The input cut at every 0xFF byte (a byte the text formats never hold as a character).
inline std::vector<std::string_view> parts(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t cut = in.find('\xFF');
        out.push_back(in.substr(0, cut));
        if (cut == std::string_view::npos) break;
        in.remove_prefix(cut + 1);
    }
    return out;
}

// The input cut into parts that each begin with their length, two bytes little-endian
// (cut short at the end of the input): binary files hold any byte.
inline std::vector<std::string_view> sizedParts(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::size_t n = std::min<std::size_t>(data[at] | (std::size_t(data[at + 1]) << 8), size - at - 2);
        out.emplace_back(reinterpret_cast<const char*>(data) + at + 2, n);
        at += 2 + n;
    }
    return out;
}

// Its inverse, for writing seeds.
inline std::string sizedPart(std::string_view bytes) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), 0xFFFF);
    std::string out{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
    out.append(bytes.substr(0, n));
    return out;
}

inline std::string_view part(const std::vector<std::string_view>& ps, std::size_t i) {
    return i < ps.size() ? ps[i] : std::string_view{};
}

}  // namespace dorn::fuzzing
