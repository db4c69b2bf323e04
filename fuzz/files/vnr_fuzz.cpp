#include "fuzz_common.h"
#include "mapcontrol/files/vnr_file.h"

using namespace dorn::mapcontrol;

// The first byte picks the kind and whether polygons take their arcs from a named layer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const char* kinds[] = {"pnt", "arc", "pgn", "PGN"};
    const char* kind = kinds[data[0] & 3];
    const std::string_view arcCode = (data[0] & 4) ? "A" : "";
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    CMapDataStore& s = fuzzing::reusableStore();
    // Arcs 1 and 2 of sheet 1 for the polygons to find.
    s.AllocGroup("A", 1, LTypeLine, "", 1, 0, 0);
    for (int id : {1, 2}) {
        s.AddDatum("A", 1, id, 0);
        s.AddDatumPoint("A", 1, id, 0, 0, 0);
        s.AddDatumPoint("A", 1, id, id, 1, 0);
    }
    s.setVnrGroupReader([&](CMapDataStore& st, int slot, const std::string&, std::string_view code) {
        return files::ParseVnrFile(st, slot, kind, bytes, code, [](const std::string&, const std::string&) {});
    });
    s.LoadVnrFileAsGroup(std::string("fuzz.") + kind, arcCode);
    return 0;
}
