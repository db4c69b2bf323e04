// A class registry file of any content: registering one class keeps every other record
// as it was read, and the class reads back once.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/com/registry.h"
#include "fuzz/fuzz_support.h"

using namespace dorn::com;

namespace {

bool sameRecord(const ClassRecord& a, const ClassRecord& b) {
    return a.clsid == b.clsid && a.progId == b.progId && a.library == b.library && a.name == b.name;
}

// ProgIDs match without regard to ASCII case.
bool iequals(std::string_view a, std::string_view b) {
    // Shifts only A to Z, whatever the locale: 'D' is 68 - 65 + 97 = 100, 'd'. Bytes of UTF-8
    // sequences stay as they are.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

// Reads the records before and after registering and compares the two lists; a trap is how a
// broken rule reaches the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = dorn::fuzzing::scratch() / "registry.ini";
    dorn::fuzzing::put(file, std::string_view(reinterpret_cast<const char*>(data), size));
    const auto before = readRegistry(file);

    ClassRecord mine;
    mine.clsid = *Guid::parse("{5D0C3C58-2A39-4C4A-9E0B-2F9E3C1AF022}");
    mine.progId = "Dorn.FuzzObject";
    mine.library = dorn::fuzzing::scratch() / "libfuzz.so";
    mine.name = "fuzz";
    if (registerClasses({mine}, file) != S_OK) __builtin_trap();
    const auto after = readRegistry(file);

    std::size_t kept = 0, found = 0;
    for (const auto& r : after) {
        if (r.clsid == mine.clsid) {
            ++found;
            // The library was given as a full path beside the registry file and must read back as
            // the bare file name.
            if (r.progId != mine.progId || r.library != "libfuzz.so") __builtin_trap();
        }
    }
    for (const auto& r : before) {
        // Registering replaces records with the same class id or ProgID, so these may disappear.
        if (r.clsid == mine.clsid || iequals(r.progId, mine.progId)) continue;
        bool there = false;
        for (const auto& a : after) there = there || sameRecord(a, r);
        if (!there) __builtin_trap();
        ++kept;
    }
    // With three records before, one of them under "dorn.fuzzobject", kept is 2 and after must
    // hold 3.
    if (found != 1 || after.size() != kept + 1) __builtin_trap();
    if (unregisterClasses({mine.clsid}, file) != S_OK) __builtin_trap();
    // Unregistering must leave no record of the class behind.
    for (const auto& r : readRegistry(file))
        if (r.clsid == mine.clsid) __builtin_trap();
    dorn::fuzzing::clearScratch();
    return 0;
}
