#include "app/import/attribute_rows.h"

#include <sqlite3.h>

#include <algorithm>

#include "app/attributes/modAttribute.h"
#include "app/startup/attribute_table.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"

namespace dorn::modImport {

namespace {

[[noreturn]] void fail(dao::Database& db, sqlite3_stmt* stmt, int rc) {
    const std::string what = sqlite3_errmsg(db.handle());
    if (stmt) sqlite3_reset(stmt);
    throw dao::Error(rc == SQLITE_ERROR && what.find("no such table") != std::string::npos ? dao::err::TableNotFound
                                                                                           : dao::err::Generic,
                     what);
}

sqlite3_stmt* prepare(dao::Database& db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (const int rc = sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr); rc != SQLITE_OK)
        fail(db, nullptr, rc);
    return stmt;
}

}  // namespace

AttributeRowInsert::AttributeRowInsert(dao::Database& db, const std::string& code, std::size_t values)
    : db_(db), code_(code), values_(values), wide_(values, false) {
    std::string sql = "INSERT INTO " + dao::quoteIdentifier("A_" + code) + " VALUES (?, ?";
    for (std::size_t k = 0; k < values; ++k) sql += ", ?";
    sql += ")";
    stmt_ = prepare(db_, sql);
}

AttributeRowInsert::~AttributeRowInsert() { sqlite3_finalize(stmt_); }

void AttributeRowInsert::Insert(std::int32_t group, std::int32_t datId, std::vector<std::string>& values) {
    // A value too long for its text column widens the column once.
    bool fit = false;
    for (std::size_t k = 0; k < values_ && k < values.size(); ++k) {
        modAttribute::CleanAttributeValue(values[k]);
        if (!wide_[k] && modFunc::LongerThanTextField(values[k])) fit = wide_[k] = true;
    }
    if (fit) modFunc::FitAttributeFields(db_, code_, values);
    sqlite3_bind_int(stmt_, 1, group);
    sqlite3_bind_int(stmt_, 2, datId);
    for (std::size_t k = 0; k < values_; ++k) {
        if (k < values.size()) {
            sqlite3_bind_text(stmt_, static_cast<int>(k) + 3, values[k].data(), static_cast<int>(values[k].size()),
                              SQLITE_STATIC);
        } else {
            sqlite3_bind_text(stmt_, static_cast<int>(k) + 3, "", 0, SQLITE_STATIC);
        }
    }
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_DONE) fail(db_, stmt_, rc);
    sqlite3_reset(stmt_);
}

AttributeRowByNameInsert::AttributeRowByNameInsert(dao::Database& db, const std::string& code) : db_(db), code_(code) {}

AttributeRowByNameInsert::~AttributeRowByNameInsert() { sqlite3_finalize(stmt_); }

void AttributeRowByNameInsert::Reset() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    planned_ = false;
}

// The statement for rows of these names: the keys, then each field a name reaches, in the
// table's order, taking the value of the last name that reaches it (as the record set of
// the general way binds the fields it was given). False when the general way must go.
bool AttributeRowByNameInsert::plan(const std::vector<std::string>& names, std::size_t count) {
    Reset();
    names_ = names;
    count_ = count;
    planned_ = true;
    general_ = true;
    source_.clear();
    limit_.clear();
    try {
        auto rs = db_.OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + code_) + " WHERE 1=0",
                                    dao::RecordsetType::ForwardOnly);
        const int fields = rs->FieldCount();
        // Keys of another type than Long take their values as the general way coerces them.
        if (fields < 2 || rs->FieldType(0) != dao::DataType::Long || rs->FieldType(1) != dao::DataType::Long) return false;
        std::vector<int> takes(static_cast<std::size_t>(fields), -1);
        for (std::size_t k = 0; k < count; ++k) {
            if (k >= names.size()) return false;
            const int f = rs->FieldIndex(names[k]);
            const dao::DataType t = rs->FieldType(f);
            if (f < 2 || (t != dao::DataType::Text && t != dao::DataType::Memo)) return false;
            takes[static_cast<std::size_t>(f)] = static_cast<int>(k);
        }
        std::string columns = dao::quoteIdentifier(rs->FieldName(0)) + ", " + dao::quoteIdentifier(rs->FieldName(1));
        std::string marks = "?, ?";
        for (int f = 2; f < fields; ++f) {
            if (takes[static_cast<std::size_t>(f)] < 0) continue;
            columns += ", " + dao::quoteIdentifier(rs->FieldName(f));
            marks += ", ?";
            source_.push_back(static_cast<std::size_t>(takes[static_cast<std::size_t>(f)]));
            const int size = rs->FieldSize(f);
            // Bytes never count fewer characters than they are.
            limit_.push_back(rs->FieldType(f) == dao::DataType::Memo ? -1 : size > 0 ? size : 255);
        }
        rs->Close();
        stmt_ = prepare(db_, "INSERT INTO " + dao::quoteIdentifier("A_" + code_) + " (" + columns + ") VALUES (" + marks + ")");
    } catch (const dao::Error&) {
        Reset();
        planned_ = true;
        return false;  // the general way meets the same error where it meets it
    }
    general_ = false;
    return true;
}

void AttributeRowByNameInsert::Insert(std::int32_t group, std::int32_t datId, std::vector<std::string>& values,
                                      const std::vector<std::string>& names) {
    if (!planned_ || values.size() != count_ || names != names_) plan(names, values.size());
    modAttribute::JoinValuesByName(values, names, joined_);
    bool fits = !general_;
    for (std::size_t b = 0; fits && b < source_.size(); ++b)
        fits = limit_[b] < 0 || joined_[source_[b]].size() <= static_cast<std::size_t>(limit_[b]);
    if (!fits) {
        // The values are cleaned already; cleaning them again changes nothing. A value that
        // widens its field has the table made again: the statement is made anew after it.
        const bool widens = std::any_of(joined_.begin(), joined_.end(),
                                        [](const std::string& v) { return modFunc::LongerThanTextField(v); });
        modAttribute::AddAttributeRowByName(db_, code_, group, datId, values, names);
        if (widens) Reset();
        return;
    }
    sqlite3_bind_int(stmt_, 1, group);
    sqlite3_bind_int(stmt_, 2, datId);
    for (std::size_t b = 0; b < source_.size(); ++b) {
        const std::string& v = joined_[source_[b]];
        sqlite3_bind_text(stmt_, static_cast<int>(b) + 3, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    }
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_DONE) fail(db_, stmt_, rc);
    sqlite3_reset(stmt_);
}

IndexesDeferred::IndexesDeferred(dao::Database& db, const std::string& code) : db_(db) {
    sqlite3_stmt* list = prepare(db_, "SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = ? "
                                      "AND sql IS NOT NULL ORDER BY rowid");
    const std::string table = "A_" + code;
    sqlite3_bind_text(list, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    std::vector<std::string> names;
    while (sqlite3_step(list) == SQLITE_ROW) {
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        sql_.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 1)));
    }
    sqlite3_finalize(list);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (sqlite3_exec(db_.handle(), ("DROP INDEX " + dao::quoteIdentifier(names[i])).c_str(), nullptr, nullptr,
                         nullptr) != SQLITE_OK) {
            sql_.resize(i);  // those dropped come back; the others stayed
            break;
        }
    }
}

IndexesDeferred::~IndexesDeferred() {
    // Put back whatever happened meanwhile; an index the table has again (made with it)
    // is left as it is.
    for (const std::string& sql : sql_) sqlite3_exec(db_.handle(), sql.c_str(), nullptr, nullptr, nullptr);
}

}  // namespace dorn::modImport
