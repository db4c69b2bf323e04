// A whole file set from disk: the first byte says whether the body is binary or text and
// whether the read is limited to a window and a layer, which makes it go by the set's own
// ".Kvi". The rest is cut into sized parts: a name for the name probes, the body, ".Kvl",
// ".Kvm" and ".Kvi".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz_common.h"
#include "mapcontrol/files/file_set.h"

using namespace dorn::mapcontrol;
using namespace dorn::mapcontrol::files;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t flags = data[0];
    const auto ps = dorn::fuzzing::sizedParts(data + 1, size - 1);

    // The name probes, on the name as given.
    const std::string_view name = dorn::fuzzing::part(ps, 0);
    if (const auto n = ReadNameOf(name)) {
        if (n->base.size() + 4 != name.size() || name.substr(0, n->base.size()) != n->base) __builtin_trap();
        if (WriteNameOf(name).base != n->base) __builtin_trap();
    }
    if (MemberPath(WriteNameOf(name).base, kExtIndex).string().size() != WriteNameOf(name).base.size() + 4)
        __builtin_trap();

    const bool text = flags & 1;
    const auto base = (dorn::fuzzing::scratch() / "s").string();
    dorn::fuzzing::put(base + std::string(text ? kExtTextBody : kExtBinaryBody), dorn::fuzzing::part(ps, 1));
    const std::string_view exts[] = {kExtLayers, kExtManage, kExtIndex};
    for (std::size_t i = 0; i < 3; ++i)
        if (ps.size() > i + 2) dorn::fuzzing::put(base + std::string(exts[i]), ps[i + 2]);

    const BodyKind kind = text ? BodyKind::Text : BodyKind::Binary;
    const std::string bodyVersion = ProbeBodyVersion(base, kind);
    const std::string setVersion = ProbeFileSetVersion(base, kind);
    if (!setVersion.empty() && setVersion != bodyVersion) __builtin_trap();

    CMapDataStore& store = fuzzing::reusableStore();
    const std::string path = base + std::string(text ? ".kvt" : ".KVB");
    // Layers of the seed sets.
    const std::string codes[] = {"ROAD", "NAME"};
    if (flags & 2)
        ReadDataFileSet(store, path, -500.5, -400, 900, 800.25, std::span<const std::string>(codes, (flags & 4) ? 2 : 1));
    else if (flags & 4)
        ReadDataFileSet(store, path, 0, 0, 0, 0, std::span<const std::string>(codes, 1));
    else
        ReadDataFileSet(store, path);
    dorn::fuzzing::clearScratch();
    return 0;
}
