/*
 * Ties a layer's attribute table to an external table and undoes that tie again. The links live in
 * the shared G::LinkDefinitions, looked up by layer code, while the imported, copied or attached
 * tables live in G::ProjDb. Both register functions read the source's column names, make their
 * refusals, bring the table in, and touch the link entry only once that has succeeded. Releasing
 * drops the table when that is permitted, empties the entry's Code and then removes the layer's
 * classes of one type. LinkNames and LinkTables are derived from the entries, so a change to a
 * link must be followed by rebuilding them.
 */
#include "app/layerprops/links/modLayerLink.h"

#include <ctime>
#include <fstream>

#include "app/startup/main_services.h"
#include "app/attributes/access_file.h"
#include "app/attributes/csv_text.h"
#include "app/attributes/modLinkTable.h"
#include "app/layers/bridge/modSubLayerColor.h"
#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/text/cp932.h"
#include "common/ui/messagebox.h"
#include "common/vb/dates.h"
#include "common/vb/format.h"
#include "common/vb/numbers.h"
#include "common/vb/random.h"
#include "common/vb/strings.h"
#include "app/startup/project_events.h"

namespace dorn::modLayerLink {
namespace {

namespace G = modGlobal;

constexpr const char* kCsvPrefix = "Lnk_";

// A table or an attached table of that name, letter case aside as the database compares.
bool tableInUse(dao::Database& db, std::string_view name) {
    // Presence is learned from whether the lookup throws: a dao::Error counts as no such table.
    try {
        db.GetTableDef(name);
        return true;
    } catch (const dao::Error&) {
        return false;
    }
}

bool equalsNoCase(std::string_view a, std::string_view b) { return vb::UCase(a) == vb::UCase(b); }

// The length test comes first, so "T" does not match the prefix "T_" and substr gets a full-length
// piece.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsNoCase(s.substr(0, prefix.size()), prefix);
}

// Tables that hold the project itself: layers, attributes, classes, layouts, links.
bool isProgramTable(std::string_view name) {
    // Letter case is ignored, so a table called "t_roads" counts as the program's own just as
    // "T_サブレイヤ" does. MayDropLinkTable relies on this to keep such tables even when a link names
    // them.
    for (const char* p : {"A_", "T_", "dorn_", "sqlite_", "MSys"})
        if (startsWithNoCase(name, p)) return true;
    return false;
}

// The current date and time as a day count, as the names of imported tables take it.
double nowSerial() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    vb::DateParts p;
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    p.year = local.tm_year + 1900;
    p.month = local.tm_mon + 1;
    p.day = local.tm_mday;
    p.hour = local.tm_hour;
    p.minute = local.tm_min;
    // tm_sec can reach 60 at a leap second; it is held to 59 so that the parts form an ordinary
    // clock time.
    p.second = std::min(local.tm_sec, 59);
    const auto d = vb::makeDate(p);
    return d ? d->serial : 0;
}

// Lets RegisterAccessLink show one kind of message for both sources of failure: the database's own
// description where there is one, otherwise what().
std::string errorText(const std::exception& e) {
    if (auto* d = dynamic_cast<const dao::Error*>(&e)) return d->Description();
    return e.what();
}

// The layer's entry of LinkDefinitions, appended when it has none.
LinkDefinition& entryFor(const std::string& code) {
    // A result of 0 means the layer has no entry, and the position that append returns takes its
    // place. The callers overwrite the whole entry, so captions and key pairs of an earlier link
    // do not carry over.
    std::int32_t n = modFunc::FindLinkDefinition(code);
    if (n == 0) n = G::LinkDefinitions.append(LinkDefinition{});
    return G::LinkDefinitions[std::size_t(n)];
}

// What a registration does once the table stands: the lists and the pane follow, and the
// project has something to save.
void registered(LinkHost& host) {
    // The lists are built from the entries, so the caller must have filled in the entry, Code and
    // Table included, before it calls this.
    RebuildLinkLists();
    host.ClearPaneLinkList();
    host.SetCmbBox();
    emit Events().contentChanged();
}

// A table without a primary key leaves primaryKey empty, which RegisterAccessLink accepts.
struct SourceSchema {
    std::vector<std::string> fields;
    std::vector<std::string> primaryKey;
};

// The fields and primary key of a table of another database file.
SourceSchema readSourceSchema(const std::filesystem::path& file, const std::string& table) {
    SourceSchema s;
    if (access::IsSqliteFile(file)) {
        dao::Workspace ws;
        // Only the table's definition is wanted, so the other file is opened read-only and kept
        // out of the workspace's transactions.
        dao::OpenOptions alone;
        alone.readOnly = true;
        alone.joinWorkspaceTransactions = false;
        auto other = ws.OpenDatabase(file, alone);
        dao::TableDef def;
        try {
            def = other->GetTableDef(table);
        } catch (const dao::Error&) {
            // The throw skips the Close further down, so the file is closed here as well. Whatever
            // the database reported, the caller sees the table as not found.
            other->Close();
            throw dao::Error(dao::err::TableNotFound, "テーブル '" + table + "' が見つかりません。");
        }
        other->Close();
        // A table that file only attaches from a third one cannot be attached from it.
        if (def.Attributes & dao::dbAttachedTable)
            throw dao::Error(dao::err::TableNotFound, "テーブル '" + table + "' が見つかりません。");
        for (const auto& f : def.Fields) s.fields.push_back(f.Name);
        if (const dao::IndexDef* pk = def.primaryIndex()) s.primaryKey = pk->Fields;
        return s;
    }
    const access::AccessTable t = access::ReadAccessTable(file, table, false);
    for (const auto& f : t.Fields) s.fields.push_back(f.Name);
    s.primaryKey = t.PrimaryKey;
    return s;
}

// Whether attaching or copying `table` of the file may take the place of a project table
// of that name: one this layer's link uses, one another link uses from the same file, or
// an attachment no link uses (it holds no rows of the project). A table of rows that no
// link of this file made would be lost to the copy.
bool mayTakeTableName(dao::Database& db, const std::string& code, const std::string& table, const std::string& path) {
    dao::TableDef def;
    // A failed lookup is the simple case here: the project holds nothing of that name, so nothing
    // can be lost.
    try {
        def = db.GetTableDef(table);
    } catch (const dao::Error&) {
        return true;
    }
    bool used = false;
    for (const LinkDefinition& d : G::LinkDefinitions) {
        if (d.Code.empty() || !equalsNoCase(d.Table, table)) continue;
        // Suppose layer L1 asks for "Roads" of a.mdb. If L2's link uses "roads" from b.mdb the
        // answer is no; if it uses it from a.mdb, the two layers may share the table. L1's own
        // entry passes whatever its file was. Paths are compared exactly, so the same file spelled
        // in another way counts as a different one.
        if (d.Code != code && d.File != path) return false;
        used = true;
    }
    // Without a link that uses the name, only an attachment may be replaced; a local table keeps
    // its place.
    return used || (def.Attributes & dao::dbAttachedTable);
}

}  // namespace

bool IsAccessPath(std::string_view path) { return vb::LCase(vb::Right(path, 4)) == ".mdb"; }

std::optional<std::string> CsvBaseName(std::string_view path) {
    const std::string name = modFile::SplitPath(path);
    const std::size_t len = vb::Len(name);
    if (len < 4) return std::nullopt;
    // The last four characters go whatever they are: before sanitizing, "points.csv" gives
    // "points" and "points.jpeg" gives "points.".
    std::string base = vb::Left(name, len - 4);
    modFile::SanitizeName(base);
    return base;
}

std::string NewCsvTableName(dao::Database& db, const std::string& base) {
    for (;;) {
        // With a draw of 0.5 and a day count of 45000.5 the product is 22500250, so the base
        // "points" gives "Lnk_points22500250". Both the draw and the clock are taken anew on each
        // round.
        const double n = vb::Int(vb::Rnd() * nowSerial() * 1000);
        // Without the cast to an integer, to_string would write the double with decimals, and the
        // name would end in ".000000".
        std::string name = std::string(kCsvPrefix).append(base).append(std::to_string(static_cast<long long>(n)));
        if (!tableInUse(db, name)) return name;
    }
}

std::vector<std::string> ReadCsvHeader(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw dao::Error(53, "ファイルが見つかりません。");
    std::string line;
    // An empty first line that ends in a line break still passes; a file with nothing to read is
    // refused.
    if (!std::getline(in, line) && line.empty())
        throw dao::Error(62, "ファイルの終わりを超えて入力しようとしました。");
    // The stream is binary, so a line ended by CR LF keeps its CR, which would otherwise end up in
    // the last caption.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto utf8 = text::cp932ToUtf8(line);
    if (!utf8) throw dao::Error(dao::err::ConversionError, "1 行目に読めない文字があります。");
    return csv::SplitLine(*utf8);
}

std::vector<std::string> ListSourceTables(const std::filesystem::path& file) {
    if (!access::IsSqliteFile(file)) return access::ReadAccessTableNames(file);
    dao::Workspace ws;
    dao::OpenOptions alone;
    alone.readOnly = true;
    alone.joinWorkspaceTransactions = false;
    auto other = ws.OpenDatabase(file, alone);
    std::vector<std::string> names;
    // Tables that the file itself only attaches are left out, because readSourceSchema would
    // refuse them if they were chosen.
    for (const auto& def : other->TableDefs())
        if (!(def.Attributes & dao::dbAttachedTable)) names.push_back(def.Name);
    other->Close();
    return names;
}

void RebuildLinkLists() {
    G::LinkNames.reset();
    G::LinkTables.reset();
    // Both lists grow together, so one position means the same link in each. It is not a Layers
    // index: layers without a link leave no gap, and if only the first and third layers are
    // linked, their links stand side by side.
    for (const LayerEntry& layer : G::Layers) {
        if (layer.Code.empty()) continue;
        const std::int32_t n = modFunc::FindLinkDefinition(layer.Code);
        if (n == 0) continue;
        G::LinkNames.append(G::LinkDefinitions[std::size_t(n)].Name);
        G::LinkTables.append(G::LinkDefinitions[std::size_t(n)].Table);
    }
}

std::string RegisterCsvLink(LinkHost& host, const std::string& baseName, const std::string& code,
                            const std::string& path, bool header) {
    std::vector<std::string> values;
    try {
        // The first line is read even when it is data and not a header, because its number of
        // values decides how many captions are made.
        values = ReadCsvHeader(path);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return "";
    }
    // The limit itself is allowed: 256 columns pass and 257 are refused.
    if (values.size() > std::size_t(kMaxCsvColumns)) {
        ShowMessage("フィールドが多すぎます", ui::OkOnly | ui::Exclamation, G::MainTitle);
        return "";
    }
    if (!G::ProjDb) return "";
    std::string table;
    try {
        table = NewCsvTableName(*G::ProjDb, baseName);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return "";
    }
    // The old link stays whole until its new table stands.
    if (!modLinkTable::ImportTextTable(*G::ProjDb, path, table, header)) return "";

    LinkDefinition& d = entryFor(code);
    d = LinkDefinition{};
    d.Code = code;
    d.Name = baseName;
    d.File = path;
    d.Table = table;
    d.IsEdit = "False";
    // The fixed "No" comes first, so each caption of the file stands one place later than its
    // column. A file of two columns without a header gives "No", "項目001", "項目002".
    d.CategoryName.append("No");
    for (std::size_t i = 0; i < values.size(); ++i) {
        // In a header value such as a","b the comma between the quotes becomes a full-width one.
        // The search starts again from the front, because the closing quote may begin another
        // match; each pass removes one plain comma, so the loop ends.
        std::string caption = header ? values[i] : "項目" + vb::Format(double(i + 1), "000");
        // The stored list separates captions by "," and would split this one in two.
        for (std::size_t at; (at = caption.find("\",\"")) != std::string::npos;) caption.replace(at, 3, "\"，\"");
        d.CategoryName.append(std::move(caption));
    }
    registered(host);
    return table;
}

std::string RegisterAccessLink(LinkHost& host, const std::string& table, const std::string& linkName,
                               const std::string& code, const std::string& path) {
    SourceSchema schema;
    try {
        schema = readSourceSchema(path, table);
    } catch (const std::exception& e) {
        ShowMessage(std::string("テーブルを開けません。\r\n").append(errorText(e)));
        return "";
    }
    // One key field or none is accepted; the check stands before the project database is touched.
    if (schema.primaryKey.size() > 1) {
        ShowMessage("本機能では主キーは１つのフィールドのみで設定されている必要があります。");
        return "";
    }
    if (!G::ProjDb) return "";
    // The table enters the project under its source name, unlike a CSV import, which draws a fresh
    // one. A clash must therefore be settled before LinkAccessTable runs.
    if (!mayTakeTableName(*G::ProjDb, code, table, path)) {
        ShowMessage("テーブル '" + table + "' は既に存在します。", ui::OkOnly | ui::Exclamation, G::MainTitle);
        return "";
    }
    if (!modLinkTable::LinkAccessTable(*G::ProjDb, path, table)) return "";

    LinkDefinition& d = entryFor(code);
    d = LinkDefinition{};
    d.Code = code;
    d.Name = linkName;
    d.File = path;
    d.Table = table;
    d.IsEdit = "False";
    // The captions are the source's field names alone, without the leading "No" of a CSV link.
    for (auto& f : schema.fields) d.CategoryName.append(std::move(f));
    registered(host);
    return table;
}

bool MayDropLinkTable(dao::Database& db, const LinkDefinition& link) {
    const std::string& t = link.Table;
    if (t.empty() || isProgramTable(t)) return false;
    // The link is told apart from the others by its address, so pass the element of
    // G::LinkDefinitions itself. A copy would find its own entry as another user of the table and
    // the answer would be false.
    for (const LinkDefinition& other : G::LinkDefinitions)
        if (&other != &link && !other.Code.empty() && equalsNoCase(other.Table, t)) return false;
    dao::TableDef def;
    try {
        def = db.GetTableDef(t);
    } catch (const dao::Error&) {
        return false;
    }
    if (def.Attributes & dao::dbAttachedTable) return true;  // only the attachment goes
    // This prefix is matched with its letter case, unlike the name comparisons around it.
    if (t.compare(0, 4, kCsvPrefix) == 0) return true;
    // A copy from an Access file: that file must hold a table of this name.
    if (!IsAccessPath(link.File) || !access::IsAccessFile(link.File)) return false;
    // If the file's table names cannot be read, the function falls through to false and the
    // project keeps its table.
    try {
        for (const auto& name : access::ReadAccessTableNames(link.File))
            if (equalsNoCase(name, t)) return true;
    } catch (const dao::Error&) {
    }
    return false;
}

void ReleaseLink(LinkHost& host, std::int32_t layerIndex) {
    // layerIndex must name an existing entry of Layers.
    const std::string code = G::Layers[std::size_t(layerIndex)].Code;
    dao::Database* db = G::ProjDb.get();
    if (const std::int32_t n = modFunc::FindLinkDefinition(code); n > 0) {
        LinkDefinition& d = G::LinkDefinitions[std::size_t(n)];
        try {
            // MayDropLinkTable gets the stored entry by reference, as its address comparison
            // needs.
            if (db && MayDropLinkTable(*db, d)) db->DropTable(d.Table);
        } catch (const std::exception&) {
        }
        // Emptied even when the drop was refused or failed. The entry stays in the list, so the
        // positions of the others hold, and the checks on table names pass over entries without a
        // Code.
        d.Code.clear();
    }
    if (db) {
        try {
            auto rs = db->OpenRecordset("SELECT [Type] FROM [T_サブレイヤ] WHERE [Code] = ?", dao::RecordsetType::Snapshot,
                                        {dao::Value(code)});
            // The classes go only when the layer's first row has Type 1; with no row or another
            // type they stay.
            if (!rs->Eof() && modFunc::NullToDefault(rs->Get(0)).toInt() == 1) {
                try {
                    modSubLayerColor::ClearColor(Services()->map(), layerIndex);
                } catch (const std::exception&) {
                }
                for (const char* t : {"T_サブレイヤ", "T_サブレイヤ条件", "T_サブレイヤ設定"}) {
                    // Each table has its own try, so a failed delete in one does not keep the rows
                    // of the others.
                    try {
                        db->Execute(std::string("DELETE * FROM [").append(t).append("] WHERE [Code] = ?"), {dao::Value(code)});
                    } catch (const std::exception&) {
                    }
                }
            }
        } catch (const std::exception&) {
        }
    }
    // Must follow the emptying of Code, or the released link would be listed again.
    RebuildLinkLists();
    try {
        host.SetCmbBox();
    } catch (const std::exception&) {
    }
    try {
        emit Events().layersChanged();
    } catch (const std::exception&) {
    }
}

std::vector<std::string> AttributeFieldNames(dao::Database& db, const std::string& table) {
    const dao::TableDef def = db.GetTableDef(table);
    std::vector<std::string> names;
    // Counting starts at 2 to pass over the two leading fields; a table of five fields gives
    // fields 2, 3 and 4, and one of two fields gives an empty list.
    for (std::size_t i = 2; i < def.Fields.size(); ++i) names.push_back(def.Fields[i].Name);
    return names;
}

bool RenameAttributeFields(dao::Database& db, const std::string& table, const std::vector<std::string>& names) {
    try {
        dao::Savepoint sp(db);
        const dao::TableDef def = db.GetTableDef(table);
        // Through names of their own first, so that a name may pass from one field to another.
        std::vector<std::pair<std::string, std::string>> moves;
        // The shorter side ends the loop: surplus names are ignored, and fields beyond the list
        // keep their names. def was read before the first rename, so it still gives the old names
        // throughout.
        for (std::size_t r = 0; r < names.size() && r + 2 < def.Fields.size(); ++r) {
            const std::string& old = def.Fields[r + 2].Name;
            if (old == names[r]) continue;
            // To swap A and B, the fields first become "~rename0" and "~rename1" and then B and A.
            // A direct rename of A to B would meet the B that is still there.
            std::string scratch = "~rename" + std::to_string(r);
            db.RenameField(table, old, scratch);
            moves.emplace_back(std::move(scratch), names[r]);
        }
        for (const auto& [scratch, name] : moves) db.RenameField(table, scratch, name);
        // Reached only when both rounds succeeded; an exception leaves the block with the
        // savepoint unreleased, on which the all-or-none rule rests.
        sp.Release();
        return true;
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
}

// A caption such as a","b is caught, while one that holds just a comma or just a quote is not.
bool CaptionBreaksList(std::string_view caption) { return caption.find("\",\"") != std::string_view::npos; }

}  // namespace dorn::modLayerLink
