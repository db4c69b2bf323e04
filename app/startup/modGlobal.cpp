/*
 * Resolves the program folder, tests zoom values against their bounds and hands out group numbers
 * from the shared project counter.
 */
#include "app/startup/modGlobal.h"

#include <system_error>

namespace dorn::modGlobal {
namespace {

std::filesystem::path& appPathSlot() {
    static std::filesystem::path dir;
    return dir;
}

}  // namespace

std::filesystem::path AppPath() {
    auto& dir = appPathSlot();
    // Looked up once and kept; setting an empty path brings the lookup back.
    if (dir.empty()) {
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        dir = ec ? std::filesystem::current_path() : exe.parent_path();
    }
    return dir;
}

void SetAppPath(const std::filesystem::path& dir) { appPathSlot() = dir; }

bool RasterVisibleAt(const RasterSettingEntry& entry, double zoom) {
    return entry.Show != 0 && zoom >= entry.MinScale && zoom <= entry.MaxScale.toDouble();
}

bool ZoomInsideProjectBounds(double zoom) {
    return (ProjMinScale == 0 || zoom >= ProjMinScale) && (ProjMaxScale == 0 || zoom <= ProjMaxScale);
}

// From 999,999 the call stores and returns 1,000,000, and the next is refused. A negative counter
// is refused too.
std::optional<std::int32_t> TakeGroupNo() {
    if (ProjMaxGroupNo < 0 || ProjMaxGroupNo >= kMaxGroupNo) return std::nullopt;
    return ++ProjMaxGroupNo;
}

}  // namespace dorn::modGlobal
