/*
 * Stores each search as one row of T_検索 plus condition rows in T_検索条件, tied together by [Index].
 * That number is also the position in the list: with no gaps, element 0 of ListTitles is search 1,
 * and Delete shifts the later numbers to keep it so. A number held from before a Delete may
 * therefore name another search afterwards. NextIndex supplies the number under which Save adds a
 * new search.
 */
#include "app/search/find/modSavedSearch.h"

#include "common/dao/dao.h"
#include "common/vb/numbers.h"

namespace dorn::modSavedSearch {

std::vector<std::string> ListTitles(dao::Database& db) {
    std::vector<std::string> titles;
    auto rs = db.OpenRecordset("SELECT * FROM T_検索 ORDER BY [Index]", dao::RecordsetType::ForwardOnly);
    for (; !rs->Eof(); rs->MoveNext()) titles.push_back(rs->Get("Title").toString());
    return titles;
}

std::optional<SavedSearch> Load(dao::Database& db, std::int32_t index) {
    auto rs = db.OpenRecordset("SELECT * FROM T_検索 WHERE [Index]=?", dao::RecordsetType::ForwardOnly, {index});
    if (rs->Eof()) return std::nullopt;
    SavedSearch s;
    s.title = rs->Get("Title").toString();
    s.type = std::int32_t(rs->Get("Type").toInt());
    rs->Close();
    auto cs = db.OpenRecordset("SELECT * FROM T_検索条件 WHERE [Index]=? ORDER BY [No]",
                               dao::RecordsetType::ForwardOnly, {index});
    for (; !cs->Eof(); cs->MoveNext()) {
        StoredCondition c;
        c.data = cs->Get("Data").toString();
        c.code = cs->Get("Code").toString();
        c.field = cs->Get("Field").toString();
        const std::string option = cs->Get("Option").toString();
        const auto n = vb::parseNumber(option);
        // Anything outside 0..4 leaves the operator at None, which passes every value. Save writes
        // None as -1, so it fails this range check and loads as None again.
        if (n && *n >= 0 && *n <= 4) c.op = static_cast<modFind::Operator>(int(*n));
        s.conditions.push_back(std::move(c));
    }
    return s;
}

std::string StoredType(dao::Database& db, std::int32_t index) {
    auto rs = db.OpenRecordset("SELECT [Type] FROM T_検索 WHERE [Index]=?", dao::RecordsetType::ForwardOnly, {index});
    return rs->Eof() ? std::string() : rs->Get(0).toString();
}

std::int32_t NextIndex(dao::Database& db) {
    auto rs = db.OpenRecordset("SELECT MAX([Index]) AS MAXINDEX FROM T_検索", dao::RecordsetType::ForwardOnly);
    if (rs->Eof()) return 1;
    return std::int32_t(rs->Get("MAXINDEX").toInt()) + 1;  // Null (no search) reads as 0
}

void Save(dao::Database& db, std::int32_t index, const SavedSearch& search) {
    dao::Savepoint sp(db);
    if (db.Execute("UPDATE T_検索 SET [Title]=?, [Type]=? WHERE [Index]=?", {search.title, search.type, index}) == 0)
        db.Execute("INSERT INTO T_検索 ([Index], [Title], [Type]) VALUES (?, ?, ?)", {index, search.title, search.type});
    // All old conditions go first: if three were stored and two are saved now, the row with [No] 3
    // would otherwise remain.
    db.Execute("DELETE * FROM T_検索条件 WHERE [Index]=?", {index});
    std::int32_t no = 0;
    for (const auto& c : search.conditions)
        db.Execute("INSERT INTO T_検索条件 ([Index], [No], [Data], [Code], [Field], [Option]) VALUES (?, ?, ?, ?, ?, ?)",
                   {index, ++no, c.data, c.code, c.field, static_cast<int>(c.op)});
    sp.Release();
}

void Delete(dao::Database& db, std::int32_t index) {
    dao::Savepoint sp(db);
    db.Execute("DELETE * FROM T_検索 WHERE [Index]=?", {index});
    db.Execute("DELETE * FROM T_検索条件 WHERE [Index]=?", {index});
    // Renumbering must follow the deletes. Deleting 3 of 5 turns 4 into 3 and 5 into 4; done
    // earlier, the conditions of 4 would be deleted along with those of 3.
    db.Execute("UPDATE T_検索 SET [Index]=[Index]-1 WHERE [Index]>?", {index});
    db.Execute("UPDATE T_検索条件 SET [Index]=[Index]-1 WHERE [Index]>?", {index});
    sp.Release();
}

}  // namespace dorn::modSavedSearch
