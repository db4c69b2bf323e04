#pragma once
// The symbol data file: vector point symbols, one stroke a line.
//
// Each line, closed by CR LF, holds five integers separated by spaces: symbol number, x1,
// y1, x2, y2 (units of 1/200 of the drawn size, y upward). Consecutive lines with the same
// number form one symbol; a symbol is stored when a line with another number follows it,
// so the file closes with one extra line after its last symbol. An end-of-file mark 0x1A at
// the start of a line ends the data.

#include "mapcontrol/store/map_data_store.h"

#include <filesystem>
#include <string_view>

namespace dorn::mapcontrol::files {

inline constexpr int kMaxSymbolStrokes = 2000;  // the point drawing has room for no more

// Replaces the store's symbol table by the symbols of the file and returns how many there
// are; 0 when the file cannot be read (opened, when given, tells that case apart).
int ReadSymbolFile(CMapDataStore& store, const std::filesystem::path& path, bool* opened = nullptr);
// The same on the file's bytes.
int ParseSymbolData(CMapDataStore& store, std::string_view bytes);

}  // namespace dorn::mapcontrol::files
