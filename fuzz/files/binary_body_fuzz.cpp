/*
 * Puts the input behind a binary body header and parses it twice, first from front to back and
 * then by record offsets from a made-up index. Each parse fetches the shared store anew, which
 * drops the groups of the primed layers left by the one before.
 */
#include "fuzz_common.h"
#include "mapcontrol/files/file_set.h"

using namespace dorn::mapcontrol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view version;
    const std::string body = fuzzing::withHeader("Dorn Data Binary Version ", data, size, version);
    files::ParseBinaryBody(fuzzing::reusableStore(), body, version);
    // The same bytes read through an index that names every 7th byte as a record.
    files::FileSetIndex index;
    index.groups.push_back({"A", 0, 0, 0, 0, 0, 0});
    // Offsets start after the 40-byte header: a body of 60 bytes gives 40, 47 and 54, whether or
    // not a record begins there.
    for (std::size_t at = 40; at < body.size(); at += 7) index.data.push_back({{0, 0, 0, 0}, static_cast<std::uint32_t>(at)});
    index.groups[0].count = static_cast<std::int32_t>(index.data.size());
    std::vector<std::uint8_t> all(index.data.size(), 1);
    files::ParseBinaryBodySelected(fuzzing::reusableStore(), body, version, all, index);
    return 0;
}
