#pragma once
// Builds fixed-column DM lines for tests: text placed at 0-based byte columns.

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace dorn::readers::dm::test {

inline std::string columns(std::initializer_list<std::pair<std::size_t, std::string_view>> parts,
                           std::size_t width = 0) {
    std::string line(width, ' ');
    for (const auto& [col, text] : parts) {
        if (line.size() < col + text.size()) line.resize(col + text.size(), ' ');
        line.replace(col, text.size(), text);
    }
    return line;
}

// A number right-aligned in a field of the given width.
inline std::string num(long value, int width = 7) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*ld", width, value);
    return buf;
}

// An element header: code, layer, body kind, kanji flag, character count, position.
inline std::string header(std::string_view element, std::string_view layer, int bodyKind,
                          std::string_view x = "", std::string_view y = "", int kanji = 0,
                          int chars = 0) {
    return columns({{0, element}, {2, layer}, {20, std::to_string(bodyKind)},
                    {23, std::to_string(kanji)}, {27, num(chars, 4)}, {35, x}, {42, y}},
                   56);
}

// A kind-2 body line of plane points.
inline std::string plane(std::initializer_list<std::pair<long, long>> points, std::size_t width = 84) {
    std::string line;
    for (const auto& [x, y] : points) line += num(x) + num(y);
    if (line.size() < width) line.resize(width, ' ');
    return line;
}

inline std::string lines(std::initializer_list<std::string> ls) {
    std::string out;
    for (const auto& l : ls) out += l + "\r\n";
    return out;
}

}  // namespace dorn::readers::dm::test
