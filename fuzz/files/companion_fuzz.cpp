/*
 * Feeds the same bytes to the layer, manage and index parsers, each behind its own header. The
 * first two share one store, fetched once so that the group added up front is still there for
 * both; the index goes into its own struct.
 */
#include "fuzz_common.h"
#include "mapcontrol/files/file_set.h"

using namespace dorn::mapcontrol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view version;
    CMapDataStore& s = fuzzing::reusableStore();
    s.AllocGroup("A", 1, LTypeLine, "", 1, 0, 0);
    files::ParseLayerFile(s, fuzzing::withHeader("Dorn Layer Data Binary Version ", data, size, version), version);
    files::ParseManageFile(s, fuzzing::withHeader("Dorn Data Manage Version ", data, size, version));
    files::FileSetIndex index;
    files::ParseIndexFile(fuzzing::withHeader("Dorn Data Index Version ", data, size, version), index);
    return 0;
}
