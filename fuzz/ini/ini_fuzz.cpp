// Settings text of any shape: it is kept byte for byte, a key set in it reads back, and
// the changed text reads the same once written out and parsed again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ini/ini_file.h"

using dorn::ini::IniFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniFile f = IniFile::parse(bytes);
    if (f.bytes() != bytes) __builtin_trap();

    // Names taken from the input's first line as well as plain ones.
    const std::string_view first = bytes.substr(0, bytes.find_first_of("\r\n"));
    const std::string_view section = first.substr(0, first.find('='));
    const std::string_view key = first.find('=') == std::string_view::npos ? first : first.substr(first.find('=') + 1);
    (void)f.get(section, key);
    f.set(section, key, "x");
    f.removeKey(section, key);
    (void)f.get("Project", "Name");

    if (f.set("Fz", "k1", "v1") && f.get("Fz", "k1") != "v1") __builtin_trap();
    if (f.get("Fz", "k1") != "v1") __builtin_trap();
    const std::string written = f.bytes();
    const IniFile again = IniFile::parse(written);
    if (again.bytes() != written || again.get("Fz", "k1") != "v1") __builtin_trap();
    f.removeSection("Fz");
    f.removeSection(section);
    (void)f.bytes();
    return 0;
}
