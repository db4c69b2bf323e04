#pragma once
// Saved searches: T_検索 holds one row a search (Index 1..N without gaps, Title, Type) and
// T_検索条件 its conditions (Index, No, Data, Code, Field, Option). Every write goes into
// the project transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/search/find/modFind.h"

namespace dorn::dao {
class Database;
}

namespace dorn::modSavedSearch {

struct StoredCondition {
    std::string data, code, field;
    modFind::Operator op = modFind::Operator::None;
};

struct SavedSearch {
    std::string title;
    std::int32_t type = 0;  // 0 attribute data, 1 external data
    std::vector<StoredCondition> conditions;  // in [No] order
};

// The titles in [Index] order. Database errors reach the caller.
std::vector<std::string> ListTitles(dao::Database& db);
// The search numbered index, its conditions ordered by [No]; nullopt when there is none.
std::optional<SavedSearch> Load(dao::Database& db, std::int32_t index);
// The stored kind of the search numbered index as text; "" when there is none.
std::string StoredType(dao::Database& db, std::int32_t index);
// One more than the largest number, 1 for an empty table.
std::int32_t NextIndex(dao::Database& db);
// Writes the search under that number, replacing the row and every condition it had, in
// one savepoint: on an error nothing of it is written and the error reaches the caller.
void Save(dao::Database& db, std::int32_t index, const SavedSearch& search);
// Deletes the search and its conditions and renumbers the later ones down by one, in one
// savepoint: on an error both tables stay as they were and the error reaches the caller.
void Delete(dao::Database& db, std::int32_t index);

}  // namespace dorn::modSavedSearch
