/*
 * Hands the bytes after the selector to one of two parsers that fill a store kept for the whole
 * process. Nothing here resets that store, so an input can meet what earlier ones left in it.
 */
#include "fuzz_common.h"
#include "mapcontrol/files/line_type_file.h"
#include "mapcontrol/files/symbol_file.h"

#include <vector>

using namespace dorn::mapcontrol;

// The first byte picks the reader: symbol data or line types.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static CMapDataStore store;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        const int n = files::ParseLineTypeData(store, bytes);
        // A count of zero or less gives an empty array; cast straight to size_t, a negative one
        // would ask for a huge size.
        std::vector<std::int32_t> numbers(n > 0 ? static_cast<std::size_t>(n) : 0);
        store.GetLineTypeNumbers(numbers);
    } else {
        files::ParseSymbolData(store, bytes);
    }
    return 0;
}
