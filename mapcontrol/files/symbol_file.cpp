#include "mapcontrol/files/symbol_file.h"

#include "mapcontrol/files/file_io.h"

#include <array>
#include <cstdint>
#include <limits>
#include <new>

namespace dorn::mapcontrol::files {

namespace {

// A C library integer conversion on the bytes from pos: optional sign, digits; no digits
// gives 0. Saturates at the 32-bit bounds.
std::int32_t readInt(std::string_view s, std::size_t& pos) {
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
    std::int64_t v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        if (v <= std::numeric_limits<std::int32_t>::max()) v = v * 10 + (s[pos] - '0');
        ++pos;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// The five fields of one line; false when it has fewer (such a line is no stroke).
bool splitStroke(std::string_view line, std::array<std::int32_t, 5>& out) {
    // A NUL ends the line's text, as it ends a C string.
    if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
    std::size_t pos = 0;
    int n = 0;
    while (n < 5) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (pos >= line.size()) break;
        const std::size_t start = pos;
        std::size_t end = line.find(' ', pos);
        if (end == std::string_view::npos) end = line.size();
        std::string_view field = line.substr(start, end - start);
        std::size_t p = 0;
        out[n++] = readInt(field, p);
        pos = end;
    }
    return n == 5;
}

}  // namespace

int ParseSymbolData(CMapDataStore& store, std::string_view bytes) {
    store.FreeSymbols();
    if (store.symbols.size() != static_cast<std::size_t>(kMaxSymbols)) store.symbols.assign(kMaxSymbols, SymbolEntry{});
    struct Stroke {
        SymbolEntry::IPoint a, b;
    };
    std::vector<Stroke> work;
    std::int32_t previous = -1;
    int stored = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (bytes[pos] == '\x1A') break;
        const std::size_t end = bytes.find("\r\n", pos);
        if (end == std::string_view::npos) break;  // a line without CR LF is not read
        const std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 2;
        std::array<std::int32_t, 5> f{};
        if (!splitStroke(line, f)) continue;
        const std::int32_t number = f[0];
        const Stroke s{{f[1], f[2]}, {f[3], f[4]}};
        // A change of number stores the strokes gathered so far as the previous symbol (a
        // full table takes no more). After a line numbered -1 nothing is stored: its
        // strokes open the symbol that follows.
        if (number != previous && previous != -1) {
            if (stored < kMaxSymbols) {
                SymbolEntry& e = store.symbols[stored++];
                store.symbolCount = stored;  // so that a failure part way frees it
                e.number = previous;
                e.starts.reserve(work.size());
                e.ends.reserve(work.size());
                for (const Stroke& w : work) {
                    e.starts.push_back(w.a);
                    e.ends.push_back(w.b);
                }
            }
            work.clear();
        }
        // Strokes beyond what the drawing has room for are left out.
        if (work.size() < static_cast<std::size_t>(kMaxSymbolStrokes)) work.push_back(s);
        previous = number;
    }
    store.symbolCount = stored;
    return stored;
}

int ReadSymbolFile(CMapDataStore& store, const std::filesystem::path& path, bool* opened) {
    store.FreeSymbols();
    std::string bytes;
    const bool ok = detail::readFile(detail::existingSpelling(path), bytes) == detail::ReadStatus::Ok;
    if (opened) *opened = ok;
    if (!ok) return 0;
    try {
        return ParseSymbolData(store, bytes);
    } catch (const std::bad_alloc&) {
        store.FreeSymbols();
        return 0;
    }
}

}  // namespace dorn::mapcontrol::files
