#pragma once
// The attribute table A_<code> of a layer: one row per feature, keyed by (Group, DatID),
// one text column per attribute.

#include <string>
#include <string_view>
#include <vector>

#include "common/dao/dao.h"

namespace dorn::modFunc {

// Creates A_<code> with Group, DatID and one 255-character text column per non-empty
// name, indexed on Group, on DatID and on (Group, DatID). The names are cleaned in place
// first: a repeat of an earlier name, and "Group" or "DatID", get "_" and their index;
// dots are removed. False when the table exists (nothing changed, names as passed) or
// after an error (shown; no table left behind).
bool CreateAttributeTable(dao::Database& db, const std::string& code, std::vector<std::string>& names);

// Widens an existing A_<code> by a 255-character text column for each non-empty name it
// lacks (names compared exactly), after removing the dots of every name in place. False
// without a message when there is no such table; false after an error (shown; the
// columns added before it stay).
bool AddMissingAttributeFields(dao::Database& db, const std::string& code, std::vector<std::string>& names);

// Whether a value is longer than a 255-character text column holds.
bool LongerThanTextField(std::string_view value);

// Makes A_<code> hold the values whole: a text column that a value is too long for becomes a
// memo column, rows and indexes kept, so that no row is refused for one long value. values[k]
// goes to the column names[k], or, without names, to the k-th column after the keys. Costs
// nothing while every value fits. Database errors raise dao::Error.
void FitAttributeFields(dao::Database& db, const std::string& code, const std::vector<std::string>& values,
                        const std::vector<std::string>* names = nullptr);

}  // namespace dorn::modFunc
