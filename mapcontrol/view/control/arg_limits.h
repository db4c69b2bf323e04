#pragma once
// Limits of the control's text arguments.

#include <cstddef>
#include <string>

#include "common/text/cp932.h"

namespace dorn::mapcontrol {

inline constexpr std::size_t kMaxFilePathBytes = 2047;  // the control's path buffer holds 2,048

// Paths are refused, never cut: a cut path names another file.
inline bool pathFits(const std::string& path) {
    return text::cp932ByteLength(path).value_or(path.size()) <= kMaxFilePathBytes;
}

}  // namespace dorn::mapcontrol
