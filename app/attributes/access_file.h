#pragma once
// Reading a table of an Access (Jet 3/4, ACE) database file through mdbtools, so that it
// can be copied into the project database.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dao/dao.h"

namespace dorn::access {

// Whether the file starts like an Access database.
bool IsAccessFile(const std::filesystem::path& path);
// Whether the file starts like an SQLite database.
bool IsSqliteFile(const std::filesystem::path& path);

struct AccessTable {
    std::string Name;
    std::vector<dao::FieldDef> Fields;
    std::vector<std::string> PrimaryKey;  // field names of the primary index, if any
    // Rows in file order; dates as "yyyy-mm-dd hh:mm:ss", Yes/No as -1 and 0.
    std::vector<std::vector<dao::Value>> Rows;
};

// The whole table whose name equals `table` (letter case aside); without rows, only its
// fields and primary key. Throws dao::Error: the file cannot be opened as an Access
// database (3343), no such table (3078).
AccessTable ReadAccessTable(const std::filesystem::path& path, std::string_view table, bool withRows = true);

// The names of the file's tables in catalogue order, system tables included. Throws
// dao::Error (3343) when the file cannot be opened as an Access database.
std::vector<std::string> ReadAccessTableNames(const std::filesystem::path& path);

}  // namespace dorn::access
