/*
 * Builds a text body from a version line and the fuzzer's bytes, then parses it into the shared
 * store. The header ends at its line break, with no padding to 40 bytes.
 */
#include "fuzz_common.h"
#include "mapcontrol/files/file_set.h"

using namespace dorn::mapcontrol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view version = size > 0 && (data[0] & 1) ? "1.10" : "1.00";
    std::string body = "Dorn Data Text Version ";
    body += version;
    body += "\r\n";
    if (size > 0) body.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    files::ParseTextBody(fuzzing::reusableStore(), body, version);
    return 0;
}
