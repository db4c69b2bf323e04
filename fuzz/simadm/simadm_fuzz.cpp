/*
 * Runs the shared dm fuzz harness on each input as SimaDm.
 */
#include "fuzz/dm/dm_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    dorn::readers::dm::fuzz::run(dorn::readers::dm::Flavour::SimaDm, data, size);
    return 0;
}
