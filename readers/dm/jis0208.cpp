/*
 * Maps pairs by arithmetic alone, without a table, so the output has as many bytes as the input.
 */
#include "readers/dm/jis0208.h"

namespace dorn::readers::dm {

std::string jisToShiftJis(std::string_view jis) {
    std::string out;
    out.reserve(jis.size());
    std::size_t i = 0;
    for (; i + 1 < jis.size(); i += 2) {
        auto row = static_cast<unsigned char>(jis[i]);
        auto cell = static_cast<unsigned char>(jis[i + 1]);
        if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) {
            out += jis[i];
            out += jis[i + 1];
            continue;
        }
        // Rows pair up into one lead byte; odd rows take the low trail range.
        unsigned lead = ((row + 1u) >> 1) + (row <= 0x5E ? 0x70u : 0xB0u);
        // The split at 0x60 skips trail byte 0x7F. Row 0x30, cell 0x21 gives 0x88 0x9F; row 0x21,
        // cell 0x21 gives 0x81 0x40.
        unsigned trail = (row & 1u) ? cell + (cell < 0x60 ? 0x1Fu : 0x20u) : cell + 0x7Eu;
        out += static_cast<char>(lead);
        out += static_cast<char>(trail);
    }
    if (i < jis.size()) out += jis[i];
    return out;
}

}  // namespace dorn::readers::dm
