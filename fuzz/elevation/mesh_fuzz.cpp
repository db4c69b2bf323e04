// Mesh rows of any shape: the first byte picks the format (and the coordinate output),
// for ".lem" the bytes up to the first NUL are its header. The arrays are sized exactly,
// so ASan reports any write past them.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "readers/elevation/mesh_import.h"

using namespace dorn::elevation;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int sel = data[0];
    const auto kind = static_cast<MeshKind>(sel % 4 + 1);
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    MeshImport imp;
    imp.SetCoordType(static_cast<std::int16_t>((sel >> 2) % 3 == 0 ? 0 : (sel >> 2) % 3 == 1 ? 9 : 23),
                     1, 1, "");
    if (kind == MeshKind::Lem) {
        const std::size_t nul = rest.find('\0');
        std::istringstream h(rest.substr(0, nul));
        imp.setLemHeader(parseMeshHeader(h));
        rest = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
    }
    const MeshFormat& f = meshFormat(kind);
    const std::size_t n = static_cast<std::size_t>(f.rows) * f.width;
    // Mostly fewer points than the format holds, as a careless caller might pass; that also
    // keeps runs short when a header makes up hundreds of missing rows.
    const std::size_t cap = (sel & 0xC0) == 0xC0 ? n : (sel & 0x40) ? n / 3 : 1000;
    std::vector<double> x(cap), y(cap), z(cap);
    std::vector<std::int32_t> use(cap);
    std::istringstream in(rest);
    imp.readStream(in, kind, {x, y, z, use});
    if (imp.pointsRead() > cap) __builtin_trap();
    return 0;
}
