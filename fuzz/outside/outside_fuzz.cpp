// The first byte picks the SIMA or the DXF parser; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/import/outside/dxf_file.h"
#include "app/import/outside/sima_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    dorn::readers::ReaderModel model;
    std::string error;
    if (data[0] % 2)
        dorn::import::outside::readDxf(input, model, &error);
    else
        dorn::import::outside::readSima(input, model, &error);
    return 0;
}
