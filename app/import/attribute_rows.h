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
    dao::Database& db_;
    std::string code_;
    sqlite3_stmt* stmt_ = nullptr;
    std::size_t values_;
    std::vector<bool> wide_;  // columns already made wide enough
};

// Rows of A_<code> whose values go to the fields their names give, written as
// modAttribute::AddAttributeRowByName writes them (same values, same errors) through one
// statement prepared for the names of the row before, which the features of a layer
// mostly repeat. A row the statement cannot take as it stands (a value that widens its
// field or does not fit it, a name that is no text field) goes the general way.
class AttributeRowByNameInsert {
public:
    AttributeRowByNameInsert(dao::Database& db, const std::string& code);
    ~AttributeRowByNameInsert();
    AttributeRowByNameInsert(const AttributeRowByNameInsert&) = delete;
    AttributeRowByNameInsert& operator=(const AttributeRowByNameInsert&) = delete;

    void Insert(std::int32_t group, std::int32_t datId, std::vector<std::string>& values,
                const std::vector<std::string>& names);
    // After the table's fields changed.
    void Reset();

private:
    bool plan(const std::vector<std::string>& names, std::size_t count);
    dao::Database& db_;
    std::string code_;
    sqlite3_stmt* stmt_ = nullptr;
    bool planned_ = false, general_ = false;
    std::vector<std::string> names_;        // the names the statement was made for
    std::size_t count_ = 0;                  // and the number of values
    std::vector<std::size_t> source_;        // per bound field: the k whose value it takes
    std::vector<int> limit_;                 // per bound field: most bytes sure to fit, -1 none
    std::vector<std::string> joined_;
};

// The indexes of A_<code> taken off while its rows are written and put back as they were
// (their own SQL text, in their order) when the scope ends, however it ends: one index
// build from the finished rows costs less than keeping three up to date row by row.
class IndexesDeferred {
public:
    IndexesDeferred(dao::Database& db, const std::string& code);
    ~IndexesDeferred();
    IndexesDeferred(const IndexesDeferred&) = delete;
    IndexesDeferred& operator=(const IndexesDeferred&) = delete;

private:
    dao::Database& db_;
    std::vector<std::string> sql_;
};

}  // namespace dorn::modImport
