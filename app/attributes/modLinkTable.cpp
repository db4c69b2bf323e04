/*
 * Reads the tables that link definitions name and brings outside tables into the project database.
 * ReadLinkRows finds the definition that uses a table, takes its captions and key field, and turns
 * the records into rows that FillLinkGrid passes to the grid. ImportTextTable and LinkAccessTable,
 * when they copy data, fill a scratch table inside a savepoint and swap it in with replaceTable as
 * the last step before the release. Both catch their exceptions, show them and return false, while
 * ReadLinkRows and GetPrimaryKeyField let theirs through to the caller.
 */
#include "app/attributes/modLinkTable.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_set>

#include "app/attributes/access_file.h"
#include "app/attributes/csv_text.h"
#include "app/attributes/modAttribute.h"
#include "app/startup/main_services.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/text/cp932.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/vb/format.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn::modLinkTable {
namespace {

// Whether the project has a table or an attached table of that name (letter case aside,
// as the database compares names).
bool hasTable(dao::Database& db, std::string_view name) {
    // The lookup reports a missing table by throwing, so the exception itself is the answer; every
    // dao::Error reads as false.
    try {
        db.GetTableDef(name);
        return true;
    } catch (const dao::Error&) {
        return false;
    }
}

// Puts the table built under `built` in the place of `name`: the old one (a table or a
// link) goes, the new one takes its name. Inside the caller's savepoint.
void replaceTable(dao::Database& db, const std::string& built, std::string_view name) {
    // The old holder has to go first, because a rename to a name still in use fails.
    if (hasTable(db, name)) db.DropTable(name);
    db.Execute("ALTER TABLE " + dao::bracketName(built) + " RENAME TO " + dao::bracketName(name));
}

// A scratch name beside `name` that no table holds; a leftover of an earlier run goes.
std::string scratchName(dao::Database& db, std::string_view name) {
    // For a table named 道路 the scratch name is 道路~build. It has to be free, or the CreateTable
    // that follows would fail.
    std::string s = std::string(name) + "~build";
    if (db.TableExists(s)) db.DropTable(s);
    return s;
}

// The number is padded to three digits: column 1 gives 項目001, column 12 gives 項目012, and column
// 1000 simply runs on to 項目1000.
std::string fieldName(int column) { return "項目" + vb::Format(double(column), "000"); }

// Only the first two characters count, and they are compared in capitals, so t_画像 is a program
// table as much as T_画像.
bool isProgramTable(std::string_view name) {
    const std::string upper = vb::UCase(vb::Left(name, 2));
    return upper == "A_" || upper == "T_";
}

}  // namespace

// Captions count from 1 up to UBound. The catch turns a failed lookup into an empty caption, so
// that a missing caption does not stop ReadLinkRows from reading the table.
std::string GetLinkColumnCaption(std::string_view code, int index) {
    try {
        const auto n = modFunc::FindLinkDefinition(code);
        if (n == 0) return "";
        const auto& def = modGlobal::LinkDefinitions[std::size_t(n)];
        if (index < 1 || index > def.CategoryName.UBound()) return "";
        return def.CategoryName[std::size_t(index)];
    } catch (...) {
        return "";
    }
}

std::string GetPrimaryKeyField(std::string_view table) {
    // Thrown rather than returned as an empty text, since that already means a table without a
    // primary key.
    if (!modGlobal::ProjDb) throw dao::Error(dao::err::DatabaseClosed, "データベースは閉じられています。");
    return GetPrimaryKeyField(*modGlobal::ProjDb, table);
}

std::string GetPrimaryKeyField(dao::Database& db, std::string_view table) {
    const dao::TableDef def = db.GetTableDef(table);
    const dao::IndexDef* pk = def.primaryIndex();
    // Of a key over several fields only the first is used, so rows that differ only in the later
    // fields share one key text in ReadLinkRows.
    return pk && !pk->Fields.empty() ? pk->Fields.front() : std::string();
}

std::optional<AttributeRows> ReadLinkRows(dao::Database& db, std::string_view table, const RowFilter& filter) {
    AttributeRows rows;
    rows.kind = AttributeRows::Kind::Link;
    // The first definition with this table and a code that is not empty wins, so when two layers
    // use the same table the captions come from the earlier one.
    for (const auto& def : modGlobal::LinkDefinitions)
        if (def.Table == table && !def.Code.empty()) {
            rows.code = def.Code;
            break;
        }
    if (rows.code.empty()) return std::nullopt;

    // Kept apart from keys to tell whether the filter has an entry for this table at all;
    // headerKnown depends on it.
    bool named = false;
    std::unordered_set<std::string> keys;
    if (filter.linkRows)
        for (const auto& s : *filter.linkRows)
            if (s.Table == table) {
                named = true;
                keys.insert(s.Key);
            }
    std::string pkField;
    // A failed lookup only leaves the rows without keys. If the table itself is missing,
    // OpenRecordset below raises the error for the caller.
    try {
        pkField = GetPrimaryKeyField(db, table);
    } catch (const dao::Error&) {
    }
    auto rs = db.OpenRecordset("SELECT * FROM " + dao::bracketName(table), dao::RecordsetType::ForwardOnly);
    const int fields = rs->FieldCount();
    rows.headerKnown = !filter.selectedOnly || named;
    for (int c = 1; c <= fields; ++c) rows.header.push_back(GetLinkColumnCaption(rows.code, c));
    // With -1 each row gets the empty text as its key, and the records are still read.
    const int pk = pkField.empty() ? -1 : rs->FieldIndex(pkField);
    std::string scratch;
    for (; !rs->Eof(); rs->MoveNext()) {
        std::string key = pk >= 0 ? rs->Peek(pk).toString() : std::string();
        // Rows of the selection are marked as held even when the filter lets all rows through;
        // selectedOnly then drops the others.
        const bool held = named && keys.count(key);
        if (filter.selectedOnly && !held) continue;
        // held is worked out before the key is moved into the row. beginRow has to come before
        // appendCell, which adds the cells of the row just begun.
        rows.beginRow({0, 0, std::move(key)}, held);
        for (int f = 0; f < fields; ++f) modAttribute::appendCell(rows, rs->Peek(f), scratch);
    }
    rs->Close();
    return rows;
}

void FillLinkGrid(dao::Database& db, std::string_view table, ui::Grid& grid) {
    std::optional<AttributeRows> rows;
    try {
        rows = ReadLinkRows(db, table, RowFilter::Current());
    } catch (const std::exception&) {
        // A table that cannot be read shows no rows, silently.
        grid.clear();
        grid.setMaxRows(0);
        grid.setRedraw(true);
        return;
    }
    if (rows) attributerows::ShowRows(*rows, grid);
}

// The first data record fixes the number of columns. A later record with fewer fields is filled
// up, one with more fields ends the import with an error that names its line.
bool ImportTextTable(dao::Database& db, const std::filesystem::path& file, std::string_view table, bool header) {
    std::string bytes;
    {
        // Binary mode keeps the CP932 bytes and the CR LF pairs exactly as they stand in the file.
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            modFunc::ShowErrorMessage("ファイルが見つかりません。", 53);
            return false;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Records, not lines: a quoted field may hold line breaks.
    const auto lines = csv::Records(bytes);
    if (lines.empty()) return false;
    // A file with a single record is imported as data even when header is set: one record gives
    // first = 0, two or more give 1.
    const std::size_t first = header && lines.size() >= 2 ? 1 : 0;
    // The line of the file each record starts on, for the messages.
    std::vector<std::size_t> lineOf(lines.size(), 1);
    for (std::size_t i = 1; i < lines.size(); ++i)
        lineOf[i] = lineOf[i - 1] + 1 + static_cast<std::size_t>(std::count(lines[i - 1].begin(), lines[i - 1].end(), '\n'));

    try {
        // Cutting into records before decoding works because the second byte of a CP932 character
        // is never a quote, a comma or a line break.
        auto decode = [&](std::size_t i) {
            auto utf8 = text::cp932ToUtf8(lines[i]);
            if (!utf8)
                throw dao::Error(dao::err::ConversionError,
                                 std::to_string(lineOf[i]) + " 行目に読めない文字があります。");
            return csv::SplitLine(*utf8);
        };
        // Decoded ahead of the loop because the table needs its column count; the same values then
        // become the first row.
        std::vector<std::string> values = decode(first);
        const int columns = int(values.size());

        dao::Savepoint sp(db);
        const std::string built = scratchName(db, table);
        dao::TableDef def;
        def.Name = built;
        def.Fields.emplace_back("No", dao::DataType::Long);
        for (int c = 1; c <= columns; ++c) def.Fields.emplace_back(fieldName(c), dao::DataType::Text, 255);
        def.Indexes.emplace_back("Primary", std::vector<std::string>{"No"}, true);
        db.CreateTable(def);

        std::string sql = "INSERT INTO " + dao::bracketName(built) + " ([No]";
        std::string marks = "?";
        for (int c = 1; c <= columns; ++c) {
            sql += ", " + dao::bracketName(fieldName(c));
            marks += ", ?";
        }
        sql += ") VALUES (" + marks + ")";
        // Slot 0 holds [No], and field c of the record goes to slot c + 1.
        std::vector<dao::Value> params(std::size_t(columns) + 1);
        std::int32_t no = 1;
        // Each pass stores values that are already decoded, then fetches the next record. With
        // three records and first = 1 it stores record 1 as No 1 and record 2 as No 2, then stops
        // at i = 3.
        for (std::size_t i = first;;) {
            if (int(values.size()) > columns)
                throw dao::Error(dao::err::ItemNotFound, std::to_string(lineOf[i]) + " 行目の項目が多すぎます。");
            params[0] = no++;
            for (int c = 0; c < columns; ++c) {
                if (c < int(values.size())) {
                    // Checked here, against the size the fields were created with, so that the
                    // message can name the line.
                    if (vb::Len(values[std::size_t(c)]) > 255)
                        throw dao::Error(dao::err::TooFewSpaceInField,
                                         std::to_string(lineOf[i]) + " 行目の値が長すぎて格納できません。");
                    params[std::size_t(c) + 1] = values[std::size_t(c)];
                } else {
                    // params is reused for every row, so a missing field must be reset or it would
                    // keep the value of the row before.
                    params[std::size_t(c) + 1] = dao::Value();
                }
            }
            db.Execute(sql, params);
            if (++i >= lines.size()) break;
            values = decode(i);
        }
        // The swap lies inside the savepoint, so dropping the old table is undone together with
        // the rest if the rename fails.
        replaceTable(db, built, table);
        sp.Release();
        return true;
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
}

bool LinkAccessTable(dao::Database& db, const std::filesystem::path& file, std::string_view table) {
    if (table.empty()) return true;
    try {
        dao::Savepoint sp(db);
        std::error_code ec;
        // The error_code form does not throw, so a path that cannot be examined ends in the same
        // message as one that is not a file.
        if (!std::filesystem::is_regular_file(file, ec))
            throw dao::Error(dao::err::InvalidPath, "'" + file.string() + "' は正しいパスではありません。");
        if (access::IsAccessFile(file)) {
            const access::AccessTable source = access::ReadAccessTable(file, table);
            // An earlier copy or link goes; the program's own tables never do.
            if (hasTable(db, table) && isProgramTable(table))
                throw dao::Error(dao::err::TableExists, "テーブル '" + std::string(table) + "' は既に存在します。");
            const std::string built = scratchName(db, table);
            dao::TableDef def;
            def.Name = built;
            def.Fields = source.Fields;
            if (!source.PrimaryKey.empty()) def.Indexes.emplace_back("PrimaryKey", source.PrimaryKey, true);
            db.CreateTable(def);
            // No columns are named, so the values go in by position and each source row must
            // follow the order of source.Fields. Three fields give VALUES (?, ?, ?).
            std::string sql = "INSERT INTO " + dao::bracketName(built) + " VALUES (?";
            for (std::size_t i = 1; i < source.Fields.size(); ++i) sql += ", ?";
            sql += ")";
            for (const auto& row : source.Rows) db.Execute(sql, row);
            replaceTable(db, built, table);
        } else {
            // A table that is already there is not attached again; RefreshLink then points the
            // link at this file in both cases.
            if (!hasTable(db, table)) db.AttachTable(table, file, table);
            db.RefreshLink(table, file);
        }
        sp.Release();
        return true;
    } catch (const std::exception& e) {
        std::string text = e.what();
        // Only database errors carry a number; any other exception is shown with its plain text.
        if (auto* d = dynamic_cast<const dao::Error*>(&e)) text = d->Description() + "[" + std::to_string(d->Number()) + "]";
        ShowMessage(text, ui::Critical, "エラーメッセージ");
        return false;
    }
}

}  // namespace dorn::modLinkTable
