// The folder read of the older text files: the first byte picks the name prefix the read
// looks for (none, "k-", "r-"); the rest is cut at 0xFF into the files of the folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz_common.h"
#include "mapcontrol/files/vnr_file.h"

using namespace dorn::mapcontrol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // Sheets whose polygons find their arcs, others that find none, and names the read skips.
    static const char* const names[] = {"k-1.arc", "k-1.pgn", "k-2.pnt", "r-1.arc", "r-1.pgn",
                                        "r-2.PNT", "x.arc",   "x.pgn",   "k-3.txt"};
    const auto ps = dorn::fuzzing::parts(data + 1, size - 1);
    for (std::size_t i = 0; i < ps.size() && i < std::size(names); ++i)
        dorn::fuzzing::put(dorn::fuzzing::scratch() / names[i], ps[i]);
    CMapDataStore& store = fuzzing::reusableStore();
    files::InstallVnrReader(store, [](const std::string&, const std::string&) {});
    files::ReadVnrDirectory(store, dorn::fuzzing::scratch(), data[0] % 3);
    for (int g = 0; g < store.groupCount(); ++g) (void)store.group(g).data.size();
    dorn::fuzzing::clearScratch();
    return 0;
}
