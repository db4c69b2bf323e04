#pragma once
// A store that knows a few short layer codes, so that fuzzed records can be stored.

#include "mapcontrol/store/map_data_store.h"

#include <memory>
#include <string>
#include <string_view>

namespace dorn::mapcontrol::fuzzing {

inline void primeStore(CMapDataStore& s) {
    s.Init();
    s.MakeLayer("A", LTypeLine);
    s.MakeLayer("B", LTypeMesh);
    s.MakeLayer("C", LTypePoint);
}

// A primed store shared by the runs of one process: a fresh store costs more than a run.
// Groups of the primed layers are dropped before each run; the store is made anew now and
// then so that layers added by runs cannot pile up.
inline CMapDataStore& reusableStore() {
    static std::unique_ptr<CMapDataStore> store;
    static int runs = 0;
    if (!store || ++runs % 256 == 0) {
        store = std::make_unique<CMapDataStore>();
        primeStore(*store);
    }
    for (const char* code : {"A", "B", "C"}) store->DeleteLayerGroups(code);
    return *store;
}

// The 40-byte header, then the fuzzer's bytes; the first byte picks the version.
inline std::string withHeader(std::string_view text, const std::uint8_t* data, std::size_t size,
                              std::string_view& version) {
    version = size > 0 && (data[0] & 1) ? "1.10" : "1.00";
    std::string b(text);
    b += version;
    b.resize(40, '\0');
    if (size > 0) b.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    return b;
}

}  // namespace dorn::mapcontrol::fuzzing
