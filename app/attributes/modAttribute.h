#pragma once
// Rows of the per-layer attribute tables A_<layer code>: adding them (by column order or by
// field name), showing one layer's table in a grid and writing a grid as CSV.
//
// A_<code> holds [Group] and [DatID], then the layer's text fields in creation order.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/attributes/attribute_rows.h"

namespace dorn::dao {
class Database;
class Value;
}
namespace dorn::ui {
class Grid;
}

namespace dorn::modAttribute {

// The cleaning every value written by the import and tool paths gets: LF, CR, single
// quotes and NUL removed, "・" replaced by "_".
void CleanAttributeValue(std::string& value);

// Adds one row: group, data id, then values[k] into the (k + 1)-th text field. The values
// are cleaned in place. An empty list adds a row with the two keys only; any other list
// must fill every text field. Database errors (a missing table, a count that does not
// match) reach the caller as dao::Error.
void InsertAttributeRow(dao::Database& db, std::string_view code, std::int32_t group, std::int32_t datId,
                        std::vector<std::string>& values);

// Adds one row whose values[k] goes into the field named names[k]; a field named twice
// collects its values joined by ",". Fields no name reaches stay Null. Values are cleaned
// in place; names must be fields of the table (dao::Error 3265 otherwise).
void AddAttributeRowByName(dao::Database& db, std::string_view code, std::int32_t group, std::int32_t datId,
                           std::vector<std::string>& values, const std::vector<std::string>& names);

// What AddAttributeRowByName writes to the field named names[k]: values[k] (cleaned in
// place), after the values of the earlier ks of that name joined by ",". The last k of a
// name holds the field's value.
void JoinValuesByName(std::vector<std::string>& values, const std::vector<std::string>& names,
                      std::vector<std::string>& joined);

// The rows of A_<code> of the layer Layers[index], ordered by [Group], [DatID]: the field
// names after [Group] and [DatID] as header, Null as "0"; with filter.selectedOnly only the
// features the filter's selection holds. nullopt for a non-numeric index text or one above
// the last layer; a negative index, a missing table or a database failure throws.
std::optional<AttributeRows> ReadAttributeRows(dao::Database& db, std::string_view layerIndexText,
                                               const RowFilter& filter);

// A value as a view shows it (Null as "0") appended as the next cell.
void appendCell(AttributeRows& rows, const dao::Value& value, std::string& scratch);

// ReadAttributeRows under the program's selection filter, shown in the grid as
// attributerows::ShowRows lays rows out. A refused index text leaves the grid untouched;
// a failure shows the error box.
void FillAttributeGrid(dao::Database& db, std::string_view layerIndexText, ui::Grid& grid);

// Writes the first line, then every row of the grid from the header row 0, all columns
// (hidden ones too) joined by commas, as CP932 text with CR LF line ends. A field holding a
// comma, a double quote, CR or LF is quoted (quotes doubled); all else is written as it
// is. The file is written whole or not at all: a path that cannot be written, or text
// without a CP932 form, throws std::runtime_error. Returns true after writing.
bool WriteGridCsv(const std::filesystem::path& path, ui::Grid& grid, std::string_view firstLine);

}  // namespace dorn::modAttribute
