// The first byte picks the format; for MIF the rest is split at the first NUL into the
// MIF text and its MID rows.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "readers/gmap/htf_file.h"
#include "readers/gmap/mif_file.h"
#include "readers/gmap/txt_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    dorn::readers::ReaderModel model;
    switch (data[0] % 3) {
    case 0: dorn::readers::gmap::readHtf(input, model); break;
    case 1: dorn::readers::gmap::readTxt(input, model); break;
    default: {
        const std::size_t nul = input.find('\0');
        std::optional<std::string_view> mid;
        if (nul != std::string_view::npos) mid = input.substr(nul + 1);
        dorn::readers::gmap::readMif(input.substr(0, nul), mid, model);
        break;
    }
    }
    return 0;
}
