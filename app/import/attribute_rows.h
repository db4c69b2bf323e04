#pragma once
// The attribute rows of one layer's table written through one statement prepared for the
// whole import, so that a row per feature costs a bind and a step and nothing more.

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace dorn::dao {
class Database;
}

namespace dorn::modImport {

class AttributeRowInsert {
public:
    // Rows of A_<code>: group, data id and `values` text fields after them. Database errors
    // (no such table, another number of fields) raise dao::Error.
    AttributeRowInsert(dao::Database& db, const std::string& code, std::size_t values);
    ~AttributeRowInsert();
    AttributeRowInsert(const AttributeRowInsert&) = delete;
    AttributeRowInsert& operator=(const AttributeRowInsert&) = delete;

    // Cleans the values in place as every imported value is cleaned, then adds the row.
    void Insert(std::int32_t group, std::int32_t datId, std::vector<std::string>& values);

private:
    [[noreturn]] void fail(int rc);
    dao::Database& db_;
    std::string code_;
    sqlite3_stmt* stmt_ = nullptr;
    std::size_t values_;
    std::vector<bool> wide_;  // columns already made wide enough
};

}  // namespace dorn::modImport
