// Reads a text set made of the input: the bytes up to the first 0xFF are the index file
// (followed by one line for each kind, so that every member reader runs), the next part
// is the layer table, then one part per member file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "readers/textset/text_set.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process, in memory where the system has one; each input removes it
// again, as the fuzzer may stop the process without running exit handlers.
const fs::path& scratch() {
    static const fs::path dir = [] {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        return base / ("serrat-fuzz-" + std::to_string(::getpid()));
    }();
    return dir;
}

void put(const std::string& name, std::string_view bytes) {
    std::ofstream(scratch() / name, std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                                               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t cut = in.find('\xFF');
        parts.push_back(in.substr(0, cut));
        if (cut == std::string_view::npos) break;
        in.remove_prefix(cut + 1);
    }
    static const char* const members[] = {"m.pnt", "m.sym", "m.cir", "m.str", "m.arc", "m.pgn"};
    std::string index(parts[0]);
    // Keep the reads inside the scratch folder.
    if (index.find("..") != std::string::npos || index.find('/') != std::string::npos) return 0;
    std::error_code ec;
    fs::create_directories(scratch(), ec);
    for (const char* m : members) index.append("\r\n").append(m);
    put("set.txt", index);
    put("layer.txt", parts.size() > 1 ? parts[1] : std::string_view{});
    for (std::size_t i = 0; i < std::size(members); ++i)
        put(members[i], parts.size() > i + 2 ? parts[i + 2] : std::string_view{});

    dorn::readers::textset::TextSet set;
    set.open((scratch() / "set").string());
    for (std::size_t i = 0; i < set.dataCount(); ++i) {
        const auto& rec = set.records()[i];
        // Arrays of exactly the reported size: the sanitizer sees any write past them.
        std::vector<double> x(rec.pointCount), y(rec.pointCount), r(rec.pointCount);
        if (set.copyPoints(i, x.data(), y.data(), r.data(), x.size()) != static_cast<int64_t>(x.size())) __builtin_trap();
        if (rec.pointCount == 0) __builtin_trap();
        (void)set.str(rec);
    }
    if (set.copyPoints(set.dataCount(), nullptr, nullptr, nullptr, 0) != -1) __builtin_trap();
    fs::remove_all(scratch(), ec);
    return 0;
}
