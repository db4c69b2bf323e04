#pragma once
// DM texts may carry kanji as two-byte JIS X 0208 codes (row and cell, 0x21-0x7E each).

#include <string>
#include <string_view>

namespace dorn::readers::dm {

// Shift_JIS bytes of each JIS X 0208 pair. A pair outside the code space, and a lone
// last byte, are kept as they are.
std::string jisToShiftJis(std::string_view jis);

}  // namespace dorn::readers::dm
