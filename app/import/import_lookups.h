#pragma once
// What the system database's T_DAT says about the files of a data kind whose file names
// fix their meaning: the layer a file's data belong to, the arc file of a polygon file,
// and the attribute fields of a layer. The caller opens and closes the database.

#include <cstdint>
#include <string>
#include <vector>

namespace dorn::dao {
class Database;
}

namespace dorn::modImport {

// LCode of the row of the path's file name and the kind; empty when there is none.
// Database errors reach the caller.
std::string GetLayerCodeOfFile(dao::Database& db, const std::string& kind, const std::string& path);

// The arc file that T_DAT names for the polygon file, in the file's folder, when it
// exists (its name in any case); empty otherwise. Database errors reach the caller.
std::string GetArcFileOfFile(dao::Database& db, const std::string& kind, const std::string& path);

// The comma-separated field list of the layer code and kind split into fields (parts kept
// untrimmed, empty ones too); the last index written, or -1 when there is no list, when
// it is empty or when the lookup fails (fields then untouched).
std::int32_t GetFieldsOfLayerCode(dao::Database& db, const std::string& kind, std::vector<std::string>& fields,
                                  const std::string& code);

}  // namespace dorn::modImport
