#pragma once
// The line-type data file ("line.dat"): one line type a line, comma-separated.
//
// Every record opens with a keyword field ("SYS", "USERA" ... "USERH"; the field only has to
// begin with it), the line-type number and the display name; the kind's fields follow and
// the line must have exactly the kind's number of fields. A run of commas is one separator.
// Empty lines and lines that begin with "'" are skipped; lines that are no record are
// dropped without a message. Text is code page 932; names are kept as UTF-8.

#include "mapcontrol/store/map_data_store.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace dorn::mapcontrol::files {

inline constexpr std::size_t kMaxLineTypeNameBytes = 51;
inline constexpr std::size_t kMaxLineTypeLineBytes = 2047;  // longer lines are no record

// Replaces the store's line-type table by the records of the file; returns the number of
// records, 0 when the file cannot be read (the table is then empty).
int ReadLineTypeFile(CMapDataStore& store, const std::filesystem::path& path);
// The same on the file's bytes.
int ParseLineTypeData(CMapDataStore& store, std::string_view bytes);
// One line without its line end; nullopt when it is no record.
std::optional<LineTypeRecord> ParseLineTypeLine(std::string_view line);

}  // namespace dorn::mapcontrol::files
