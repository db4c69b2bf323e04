#include "app/import/attribute_rows.h"

#include <sqlite3.h>

#include "app/attributes/modAttribute.h"
#include "app/startup/attribute_table.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"

namespace dorn::modImport {

AttributeRowInsert::AttributeRowInsert(dao::Database& db, const std::string& code, std::size_t values)
    : db_(db), code_(code), values_(values), wide_(values, false) {
    std::string sql = "INSERT INTO " + dao::quoteIdentifier("A_" + code) + " VALUES (?, ?";
    for (std::size_t k = 0; k < values; ++k) sql += ", ?";
    sql += ")";
    if (const int rc = sqlite3_prepare_v2(db_.handle(), sql.c_str(), -1, &stmt_, nullptr); rc != SQLITE_OK) fail(rc);
}

AttributeRowInsert::~AttributeRowInsert() { sqlite3_finalize(stmt_); }

void AttributeRowInsert::fail(int rc) {
    const std::string what = sqlite3_errmsg(db_.handle());
    if (stmt_) sqlite3_reset(stmt_);
    throw dao::Error(rc == SQLITE_ERROR && what.find("no such table") != std::string::npos ? dao::err::TableNotFound
                                                                                           : dao::err::Generic,
                     what);
}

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
    if (rc != SQLITE_DONE) fail(rc);
    sqlite3_reset(stmt_);
}

}  // namespace dorn::modImport
