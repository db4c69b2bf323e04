/*
 * Answers questions about import files by querying T_DAT. The two lookups by file share fileRow,
 * which matches the last path element and the kind and reads one column of the first row; the
 * lookup by layer code runs its own query and splits the list it finds. Only that last one turns
 * database errors into a result.
 */
#include "app/import/import_lookups.h"

#include <exception>
#include <optional>

#include "app/import/import_support.h"
#include "app/startup/modFile.h"
#include "common/dao/dao.h"
#include "common/text/filename.h"

namespace dorn::modImport {

namespace {

// The first row's column of the file's T_DAT row; nullopt when there is none.
std::optional<dao::Value> fileRow(dao::Database& db, const char* column, const std::string& kind,
                                  const std::string& path) {
    // A query parameter cannot stand for a column name, so the column is joined into the text,
    // while the file name and kind are bound in the order of the question marks.
    auto rs = db.OpenRecordset(std::string("SELECT [") + column + "] FROM [T_DAT] WHERE [FileName] = ? AND [Type] = ?",
                               dao::RecordsetType::ForwardOnly, {LastPathElement(path), kind});
    std::optional<dao::Value> v;
    if (!rs->Eof()) v = rs->Get(0);
    rs->Close();
    return v;
}

}  // namespace

std::string GetLayerCodeOfFile(dao::Database& db, const std::string& kind, const std::string& path) {
    const auto v = fileRow(db, "LCode", kind, path);
    return v ? v->toString() : std::string();
}

std::string GetArcFileOfFile(dao::Database& db, const std::string& kind, const std::string& path) {
    const auto v = fileRow(db, "ArcFile", kind, path);
    // An empty name has to stop here, or the folder alone would be looked up as the arc file.
    if (!v || v->IsNull() || v->toString().empty()) return {};
    const std::string folder = modFile::GetDirPart(path);
    const auto found = text::resolveNoCase(folder + v->toString());
    return found ? found->string() : std::string();
}

std::int32_t GetFieldsOfLayerCode(dao::Database& db, const std::string& kind, std::vector<std::string>& fields,
                                  const std::string& code) {
    std::string list;
    try {
        auto rs = db.OpenRecordset("SELECT [Field] FROM [T_DAT] WHERE [LCode] = ? AND [Type] = ?",
                                   dao::RecordsetType::ForwardOnly, {code, kind});
        if (rs->Eof()) return -1;
        list = rs->Get(0).toString();
        rs->Close();
    } catch (const std::exception&) {
        // A missing table or column reads as no list.
        return -1;
    }
    if (list.empty()) return -1;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // Splitting "a,,b" gives "a", "" and "b" and the result 2; a list without commas gives one
        // part and 0.
        parts.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    fields = std::move(parts);
    return static_cast<std::int32_t>(fields.size()) - 1;
}

}  // namespace dorn::modImport
