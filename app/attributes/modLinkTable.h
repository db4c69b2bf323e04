#pragma once
// Linked tables: the external tables a layer's link definition names, kept in the project
// database. Reading them (column captions, the primary key, a grid of their rows) and
// bringing them in (a CSV file copied into a new table; a table of another database file
// attached, or copied in when that file is an Access database).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/attributes/attribute_rows.h"

namespace dorn::dao {
class Database;
}
namespace dorn::ui {
class Grid;
}

namespace dorn::modLinkTable {

// CategoryName[index] of the layer's link definition; "" when the layer has no link, the
// index lies outside the captions, or anything fails.
std::string GetLinkColumnCaption(std::string_view code, int index);

// The first field of the table's primary index; "" when it has none. A missing table
// raises dao::Error 3265 to the caller. The first form reads ProjDb.
std::string GetPrimaryKeyField(std::string_view table);
std::string GetPrimaryKeyField(dao::Database& db, std::string_view table);

// The rows of the table, with the captions of the link definition that uses it (one a
// field, "" past its captions) and each row's primary-key text as its key (the empty text
// for a table without a primary key). With filter.selectedOnly only rows whose key the
// filter's selection holds for this table; when no entry names the table, no rows and
// headerKnown false. nullopt for a table no link definition uses; a missing table or a
// database failure throws.
std::optional<AttributeRows> ReadLinkRows(dao::Database& db, std::string_view table, const RowFilter& filter);

// ReadLinkRows under the program's selection filter, shown in the grid as
// attributerows::ShowRows lays rows out. A table no link definition uses leaves the grid
// untouched; one that cannot be read empties its rows, silently.
void FillLinkGrid(dao::Database& db, std::string_view table, ui::Grid& grid);

// Copies a CSV file (CP932, CR LF) into the table `table`: [No] (Long, primary index
// "Primary", 1 for the first data line) and one 255-character text field a column,
// 項目001, 項目002, ..., as many as the first data line has. With header set, a first line
// followed by others is skipped. The new table is built under another name inside a
// savepoint and replaces a table of the same name only when every line went in; on any
// failure the error box is shown, the database is left as it was and the result is false.
// False, silently, for a file without lines.
bool ImportTextTable(dao::Database& db, const std::filesystem::path& file, std::string_view table, bool header);

// Makes `table` of another database file reachable in the project database under the
// same name: an SQLite file is attached (a table attached before is pointed at this file);
// an Access file has the table copied in, replacing an earlier copy or link of that name.
// An empty name changes nothing. Any failure shows the critical box "description[number]"
// titled "エラーメッセージ", leaves the database as it was and gives false.
bool LinkAccessTable(dao::Database& db, const std::filesystem::path& file, std::string_view table);

}  // namespace dorn::modLinkTable
