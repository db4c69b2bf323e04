// Reads a text set made of the input: the bytes up to the first 0xFF are the index file
// (followed by one line for each kind, so that every member reader runs), the next part
// is the layer table, then one part per member file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "readers/textset/text_set.h"

using dorn::fuzzing::put;
using dorn::fuzzing::scratch;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto parts = dorn::fuzzing::parts(data, size);
    static const char* const members[] = {"m.pnt", "m.sym", "m.cir", "m.str", "m.arc", "m.pgn"};
    std::string index(parts[0]);
    // Keep the reads inside the scratch folder.
    if (index.find("..") != std::string::npos || index.find('/') != std::string::npos) return 0;
    for (const char* m : members) index.append("\r\n").append(m);
    put(scratch() / "set.txt", index);
    put(scratch() / "layer.txt", dorn::fuzzing::part(parts, 1));
    for (std::size_t i = 0; i < std::size(members); ++i)
        put(scratch() / members[i], dorn::fuzzing::part(parts, i + 2));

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
    dorn::fuzzing::clearScratch();
    return 0;
}
