#pragma once
// Field limits of the store, counted in code page 932 bytes.

#include "common/text/cp932.h"
#include "mapcontrol/store/store_types.h"

#include <string>
#include <string_view>

namespace dorn::mapcontrol::detail {

// A UTF-8 text never takes more CP932 bytes than UTF-8 bytes, so short texts need no look.
inline bool fitsCp932(std::string_view s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return true;
    return dorn::text::cutUtf8ToCp932Bytes(s, maxBytes).size() == s.size();
}

inline bool codeOk(std::string_view code) { return !code.empty() && fitsCp932(code, kMaxCodeBytes); }
inline bool pathOk(std::string_view path) { return fitsCp932(path, kMaxPathBytes); }

inline std::string cutName(std::string_view name) {
    if (name.size() <= kMaxNameBytes) return std::string(name);
    return dorn::text::cutUtf8ToCp932Bytes(name, kMaxNameBytes);
}

}  // namespace dorn::mapcontrol::detail
