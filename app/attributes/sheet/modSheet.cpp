/*
 * Reads the attribute table and linked table of a map feature into plain caption/value rows for
 * the sheet, and writes edited values back. Reading degrades in steps: whatever cannot be found or
 * opened leaves its part of the result empty, and the rest is still returned. Each write runs
 * inside a savepoint that is released only after the last statement, so a failure part-way leaves
 * the stored rows as they were. Values travel by position, not by name, so the field order used
 * for reading and for storing must stay the same. Registered files, web links, photo paths and one
 * child process are handled at the end.
 */
#include "app/attributes/sheet/modSheet.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

#include <memory>

#include "app/attributes/modLinkTable.h"
#include "app/mainwindow/measures/modMeasure.h"
#include "app/attributes/modLinkKeys.h"
#include "app/startup/main_services.h"
#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/text/filename.h"
#include "common/ui/messagebox.h"
#include "common/vb/format.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/figure_places.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modSheet {

namespace G = modGlobal;

namespace {

// Layer indexes start at 1, so anything below that means an unknown code and gives null.
const LayerEntry* layerOf(std::string_view code) {
    const auto i = modFunc::FindLayerIndexByCode(code);
    return i < 1 ? nullptr : &G::Layers[std::size_t(i)];
}

// Gives the bracketed form for use inside SQL; ReplaceAttributeRow tests for the table with the
// plain, unbracketed name.
std::string tableName(std::string_view code) {
    std::string t("A_");
    t.append(code);
    return dao::bracketName(t);
}

// Decides two things: whether empty input is stored as empty text or as Null, and whether a link
// key is compared as text or as a number.
bool isTextType(dao::DataType t) { return t == dao::DataType::Text || t == dao::DataType::Memo; }

// The text of a field as the sheet shows it: "" for Null.
std::string shown(const dao::Value& v) { return v.IsNull() ? std::string() : v.toString(); }

// The feature's row of A_<code>, or null when the table cannot be read.
std::unique_ptr<dao::Recordset> featureRow(dao::Database& db, std::string_view code, std::int32_t datId,
                                           std::int32_t group) {
    // A layer whose table cannot be opened is an ordinary case here: the null lets the callers
    // carry on without attribute rows and without a message.
    try {
        return db.OpenRecordset("SELECT * FROM " + tableName(code) + " WHERE [DatID]=? AND [Group]=?",
                                dao::RecordsetType::ForwardOnly, {datId, group});
    } catch (const dao::Error&) {
        return nullptr;
    }
}

// Field rows of a record set after [Group] and [DatID]: names, and values when it has a row.
void fieldRows(dao::Recordset& rs, std::vector<SheetRow>& out, bool& hasRow) {
    // Taken before any value is read, because without a row only the field names can be listed.
    hasRow = !rs.Eof();
    // When the names are absent, the first two columns are taken as the feature key and left out
    // of the sheet.
    const int g = rs.HasField("Group") ? rs.FieldIndex("Group") : 0;
    const int d = rs.HasField("DatID") ? rs.FieldIndex("DatID") : 1;
    for (int f = 0; f < rs.FieldCount(); ++f) {
        if (f == g || f == d) continue;
        out.push_back({rs.FieldName(f), hasRow ? shown(rs.Get(f)) : std::string()});
    }
}

// The message of the values a table refused, field by field.
void showRefused(const std::vector<std::pair<std::string, std::string>>& refused) {
    std::string text = "次の項目に入力された値は保存できません。\n";
    for (const auto& [field, value] : refused) text.append("\n「").append(field).append("」: ").append(value);
    text.append("\n\n値を直してから保存してください。保存されている内容は変更していません。");
    ShowMessage(text, ui::Exclamation, G::MainTitle);
}

// values[k] into field k + first of the record being added or edited: empty text is Null
// outside text fields; refusals are collected.
void setValues(dao::Recordset& rs, const std::vector<int>& fields, const std::vector<std::string>& values,
               std::vector<std::pair<std::string, std::string>>& refused) {
    // Stops at the shorter of the two lists: surplus values are ignored, and fields without a
    // value are not set.
    for (std::size_t k = 0; k < values.size() && k < fields.size(); ++k) {
        const int f = fields[k];
        const std::string& v = values[k];
        // The catch sits inside the loop so that one refused value does not hide the next; the
        // user sees them all in one message.
        try {
            if (v.empty() && !isTextType(rs.FieldType(f)))
                rs.Set(f, dao::Value());
            else
                rs.Set(f, dao::Value(v));
        } catch (const dao::Error&) {
            refused.emplace_back(rs.FieldName(f), v);
        }
    }
}

// Sets the values into the record being added or edited and stores it, releasing the
// savepoint; a refused value stores nothing, and the savepoint then puts the old row back.
StoreResult storeRecord(dao::Recordset& rs, dao::Savepoint& sp, const std::vector<int>& fields,
                        const std::vector<std::string>& values) {
    // Nothing reaches the table until all values were accepted. On a refusal the function returns
    // without Release, which also brings back a row the caller had deleted before adding this one.
    std::vector<std::pair<std::string, std::string>> refused;
    setValues(rs, fields, values, refused);
    if (!refused.empty()) {
        rs.CancelUpdate();
        showRefused(refused);
        return StoreResult::Failed;
    }
    rs.Update();
    sp.Release();
    return StoreResult::Stored;
}

// A missing table means there is nothing to write and stays silent; every other database error is
// shown to the user and counts as a failure.
StoreResult storeError(const dao::Error& e) {
    if (e.Number() == dao::err::TableNotFound) return StoreResult::NothingToStore;
    modFunc::ShowErrorMessage(e);
    return StoreResult::Failed;
}

// The opener lives in a function-local static, built at first use. It is returned by reference so
// that SetUrlOpener can exchange it.
UrlOpener& urlOpener() {
    static UrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// Owner of the one child process; null until StartClickApp has succeeded and again after
// TerminateClickApp.
std::unique_ptr<QProcess>& clickApp() {
    static std::unique_ptr<QProcess> process;
    return process;
}

}  // namespace

// Code and name make two head rows, and types 2 and 3 add a length or area row. This must equal
// the number of rows ReadFeatureSheet puts before the fields; it adds the measure row even when
// the value is empty, so the count holds. An unknown layer gives -1.
int HeadRowCount(std::string_view code) {
    const LayerEntry* l = layerOf(code);
    if (!l) return -1;
    return l->Type == 2 || l->Type == 3 ? 3 : 2;
}

// The limit itself still counts as metres: 1000 gives "1000.000 m", while 1500 gives "1.500 km".
std::string LengthText(double metres) {
    if (metres <= 1000) return vb::Format(metres, "0.000") + " m";
    return vb::Format(metres / 1000, "0.000") + " km";
}

// Switches unit above one million square metres, so 2500000 becomes 2.5 in the larger unit. Unlike
// lengths, the number is not padded to fixed decimals.
std::string AreaText(double squareMetres) {
    if (squareMetres <= 1000000) return vb::CStr(squareMetres) + " ㎡";
    return vb::CStr(squareMetres / 1000000) + " k㎡";
}

// Works from layer to measure, attribute row and linked row, returning early with what it has. The
// flags in the result tell the caller how far it came.
FeatureSheet ReadFeatureSheet(mapcontrol::IKelvra4* map, const std::string& code, std::int32_t datId,
                              std::int32_t group) {
    FeatureSheet s;
    const LayerEntry* layer = layerOf(code);
    if (!layer) return s;
    s.layerFound = true;
    s.attrRows.push_back({"[レイヤコード]", code});
    s.attrRows.push_back({"[レイヤ名]", layer->Name});
    s.headRows = HeadRowCount(code);
    // A measure the map cannot give (no control, a refused conversion) leaves the value empty.
    // Of a feature of several figures, the one the user picked is measured.
    auto measure = [&](auto fn) -> std::optional<double> {
        if (!map) return std::nullopt;
        try {
            return fn(*map, code, group, mapcontrol::PickedPlace(*map, code, group, datId));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    if (layer->Type == 2) {
        const auto l = measure(modMeasure::GetFigureLength);
        s.attrRows.push_back({"[距離]", l ? LengthText(*l) : std::string()});
    } else if (layer->Type == 3) {
        const auto a = measure(modMeasure::GetFigureArea);
        s.attrRows.push_back({"[面積]", a ? AreaText(*a) : std::string()});
    }
    if (!G::ProjDb) return s;
    dao::Database& db = *G::ProjDb;
    try {
        if (auto rs = featureRow(db, code, datId, group)) {
            // Set as soon as the table opens, so a feature without a row still shows its field
            // names with empty values.
            s.attrTable = true;
            fieldRows(*rs, s.attrRows, s.hasRow);
        }
    } catch (const dao::Error&) {
    }
    if (!s.attrTable) return s;

    std::string table, linkName, where, key;
    const bool matched = modLinkKeys::FindLinkedRow(code, datId, group, table, linkName, where, key);
    // A table name without a match means the layer has a link but this feature has no linked row;
    // the columns are then listed empty further down.
    if (!matched && table.empty()) return s;
    s.hasLink = true;
    s.linkTable = table;
    bool filled = false;
    if (matched) {
        try {
            auto rs = db.OpenRecordset("SELECT * FROM " + dao::bracketName(table) + " WHERE " + where,
                                       dao::RecordsetType::ForwardOnly);
            if (!rs->Eof()) {
                std::string pk;
                // Failing to learn the primary key costs only linkKey; the row itself is still
                // shown.
                try {
                    pk = modLinkTable::GetPrimaryKeyField(db, table);
                } catch (const dao::Error&) {
                }
                // Column captions are numbered from 1 and recordset fields from 0, hence j + 1.
                for (int j = 0; j < rs->FieldCount(); ++j) {
                    const dao::Value v = rs->Get(j);
                    s.linkRows.push_back({modLinkTable::GetLinkColumnCaption(code, j + 1), shown(v)});
                    if (!pk.empty() && text::equalsNoCase(rs->FieldName(j), pk)) s.linkKey = v.toString();
                }
                filled = true;
            }
        } catch (const dao::Error&) {
            // Rows read before the error must go, or the empty rows added below would follow them
            // and shift every position.
            s.linkRows.clear();
            s.linkKey.clear();
        }
    }
    // Reached when no row matched, when the matched row was not found, or when reading it failed.
    // The table definition then supplies the columns without values.
    if (!filled) {
        try {
            const dao::TableDef def = db.GetTableDef(table);
            for (std::size_t j = 0; j < def.Fields.size(); ++j)
                s.linkRows.push_back({modLinkTable::GetLinkColumnCaption(code, int(j) + 1), std::string()});
        } catch (const dao::Error&) {
        }
    }
    return s;
}

// Starts from a linked row and looks for its feature, the reverse of ReadFeatureSheet. The link
// half is filled first and survives when no feature is found.
LinkRowSheet ReadLinkRowSheet(const std::string& linkName, const std::vector<std::string>& row) {
    LinkRowSheet s;
    // The first layer whose link definition carries the name, as the key search finds it.
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
        const std::string& code = G::Layers[std::size_t(i)].Code;
        if (code.empty()) continue;
        const auto n = modFunc::FindLinkDefinition(code);
        if (n == 0) continue;
        const LinkDefinition& def = G::LinkDefinitions[std::size_t(n)];
        if (def.Name.empty() || def.Name != linkName) continue;
        s.layerFound = true;
        s.linkCode = code;
        s.linkTable = def.Table;
        break;
    }
    if (!s.layerFound) return s;

    // The key is the value of the column that is the table's primary-key field.
    std::string pk;
    // Field names in table order, needed because the row arrives as bare values without names.
    std::vector<std::string> names;
    if (G::ProjDb) {
        try {
            const dao::TableDef def = G::ProjDb->GetTableDef(s.linkTable);
            if (const auto* ix = def.primaryIndex(); ix && !ix->Fields.empty()) pk = ix->Fields.front();
            for (const auto& f : def.Fields) names.push_back(f.Name);
        } catch (const dao::Error&) {
        }
    }
    // Element 0 of the row is not a table column, so row[r] belongs to names[r - 1]. With fields
    // ID and Name and ID as primary key, a row of "x", "17", "Oak" gives two link rows and the key
    // "17". The size test covers rows longer than the table, or a definition that could not be
    // read.
    for (std::size_t r = 1; r < row.size(); ++r) {
        s.linkRows.push_back({modLinkTable::GetLinkColumnCaption(s.linkCode, int(r)), row[r]});
        if (!pk.empty() && r <= names.size() && text::equalsNoCase(names[r - 1], pk)) s.linkKey = row[r];
    }

    std::string code;
    std::int32_t datId = 0, group = 0;
    if (!modLinkKeys::FindFeaturesOfLinkedRow(row, linkName, code, datId, group)) return s;
    s.featureFound = true;
    s.code = code;
    s.group = group;
    s.datId = datId;
    if (!G::ProjDb) return s;
    try {
        if (auto rs = featureRow(*G::ProjDb, code, datId, group)) fieldRows(*rs, s.attrRows, s.hasRow);
    } catch (const dao::Error&) {
    }
    // Names without values are dropped here, whereas ReadFeatureSheet keeps them.
    if (!s.hasRow) s.attrRows.clear();
    return s;
}

// ------------------------------------------------------------------------------ saving

StoreResult ReplaceAttributeRow(dao::Database& db, const std::string& code, std::int32_t group, std::int32_t datId,
                         const std::vector<std::string>& values) {
    // Checked before the savepoint is opened, so a layer without an attribute table ends quietly.
    if (!db.TableExists("A_" + code)) return StoreResult::NothingToStore;
    try {
        dao::Savepoint sp(db);
        // Removes every row of the feature, so duplicates collapse into the single row added next.
        db.Execute("DELETE * FROM " + tableName(code) + " WHERE [DatID]=? AND [Group]=?", {datId, group});
        auto rs = db.OpenRecordset("SELECT * FROM " + tableName(code) + " WHERE [DatID]=? AND [Group]=?",
                                   dao::RecordsetType::Dynaset, {datId, group});
        rs->AddNew();
        // The key fields are set from the arguments and kept out of the list below. For fields
        // Group, DatID, Name, Height the list is 2, 3, so values[0] goes to Name. The values must
        // therefore come without the sheet's head rows.
        const int g = rs->FieldIndex("Group"), d = rs->FieldIndex("DatID");
        rs->Set(g, group);
        rs->Set(d, datId);
        std::vector<int> fields;
        for (int f = 0; f < rs->FieldCount(); ++f)
            if (f != g && f != d) fields.push_back(f);
        return storeRecord(*rs, sp, fields, values);
    } catch (const dao::Error& e) {
        return storeError(e);
    }
}

// Accepts "true" in any case or a number other than zero: "TRUE" and "-1" allow editing, "0" does
// not.
bool LinkEditable(const std::string& isEditText) {
    if (text::equalsNoCase(isEditText, "true")) return true;
    const auto n = vb::parseNumber(isEditText);
    return n && *n != 0;
}

StoreResult StoreLinkedRow(dao::Database& db, const std::string& code, const std::string& linkKey,
                    const std::vector<std::string>& values) {
    const LinkDefinition& def = G::LinkDefinitions[std::size_t(modFunc::FindLinkDefinition(code))];
    // A link that is not editable, or names no table, is skipped without a message.
    if (!LinkEditable(def.IsEdit) || def.Table.empty()) return StoreResult::NothingToStore;
    try {
        dao::Savepoint sp(db);
        const dao::TableDef td = db.GetTableDef(def.Table);
        const dao::IndexDef* pkIndex = td.primaryIndex();
        const std::string pk = pkIndex && !pkIndex->Fields.empty() ? pkIndex->Fields.front() : std::string();
        std::unique_ptr<dao::Recordset> rs;
        bool edit = false;
        // A key that finds its row edits it; a key that finds none, or an empty key, adds a new
        // row. Only a given key requires the table to have a primary key.
        if (!linkKey.empty()) {
            if (pk.empty())
                throw dao::Error(dao::err::ItemNotFound, "リンクテーブル " + def.Table + " に主キーがありません。");
            // The key goes in typed as its field is, so that a number key matches a number.
            dao::Value key(linkKey);
            // A key that does not parse as a number stays text even for a field of another type.
            if (!isTextType(td.field(pk).Type)) {
                const auto n = vb::parseNumber(linkKey);
                if (n) key = dao::Value(*n);
            }
            rs = db.OpenRecordset("SELECT * FROM " + dao::bracketName(def.Table) + " WHERE " + dao::bracketName(pk) +
                                      "=?",
                                  dao::RecordsetType::Dynaset, {key});
            edit = !rs->Eof();
        } else {
            // The condition is never true: the recordset is opened empty, just to give AddNew its
            // fields.
            rs = db.OpenRecordset("SELECT * FROM " + dao::bracketName(def.Table) + " WHERE 1=0",
                                  dao::RecordsetType::Dynaset);
        }
        if (edit)
            rs->Edit();
        else
            rs->AddNew();
        // Unlike the attribute table, every field takes a value, the primary key included, so
        // values[0] belongs to the first column.
        std::vector<int> fields;
        for (int f = 0; f < rs->FieldCount(); ++f) fields.push_back(f);
        return storeRecord(*rs, sp, fields, values);
    } catch (const dao::Error& e) {
        return storeError(e);
    }
}

// -------------------------------------------------------------- registered files

std::vector<RegisteredFile> ReadRegisteredFiles(dao::Database& db, std::string_view table, const std::string& code,
                                                std::int32_t group, std::int32_t datId, bool registeredOnly) {
    // Database errors are not caught here and reach the caller.
    std::string sql = "SELECT [Index], [Title], [FileName] FROM " + dao::bracketName(table) +
                      " WHERE [LCode]=? AND [Group]=? AND [ID]=?";
    // The same condition selects the rows that ReplaceRegisteredFiles deletes, so a list read this
    // way can be edited and written back without touching keyed rows.
    if (registeredOnly) sql += " AND ([Key] IS NULL OR [Key]='')";
    sql += " ORDER BY [Index]";
    std::vector<RegisteredFile> out;
    auto rs = db.OpenRecordset(sql, dao::RecordsetType::ForwardOnly, {code, group, datId});
    for (; !rs->Eof(); rs->MoveNext()) {
        RegisteredFile f;
        f.index = std::int32_t(rs->Get(0).toInt());
        const dao::Value t = rs->Get(1);
        if (!t.IsNull()) f.title = t.toString();
        f.fileName = rs->Get(2).toString();
        out.push_back(std::move(f));
    }
    return out;
}

bool ReplaceRegisteredFiles(dao::Database& db, std::string_view table, const std::string& code, std::int32_t group,
                            std::int32_t datId, const std::vector<std::pair<std::string, std::string>>& entries) {
    // The picture table gets an empty key and other tables get Null; both count as unkeyed when
    // the rows are next read or replaced.
    const bool emptyKey = table == kPictureTable;
    try {
        dao::Savepoint sp(db);
        db.Execute("DELETE * FROM " + dao::bracketName(table) +
                       " WHERE [LCode]=? AND [Group]=? AND [ID]=? AND ([Key] IS NULL OR [Key]='')",
                   {code, group, datId});
        // Numbering restarts at 1 and follows the order of the entries, which ReadRegisteredFiles
        // sorts by.
        std::int32_t index = 0;
        for (const auto& [title, file] : entries) {
            ++index;
            db.Execute("INSERT INTO " + dao::bracketName(table) +
                           " ([LCode], [Group], [ID], [Index], [Title], [FileName], [Key]) VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {code, group, datId, index, title, file, emptyKey ? dao::Value("") : dao::Value()});
        }
        sp.Release();
        return true;
    } catch (const dao::Error& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
}

// ------------------------------------------------------------------------- opening

UrlOpener SetUrlOpener(UrlOpener opener) {
    // Hands back the previous opener so that the caller can restore it later.
    UrlOpener old = std::move(urlOpener());
    urlOpener() = std::move(opener);
    return old;
}

// With an empty opener nothing is called and the result is false.
bool OpenUrl(const QUrl& url) { return urlOpener() && urlOpener()(url); }

OpenResult OpenRegisteredFile(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !info.exists()) return OpenResult::Missing;
    // Folders can carry the executable flag too, so isFile keeps them out of this branch. Programs
    // start detached, without arguments; documents and folders go to the URL opener.
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), QStringList()) ? OpenResult::Opened
                                                                                : OpenResult::Refused;
    return OpenUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? OpenResult::Opened : OpenResult::Refused;
}

std::optional<std::filesystem::path> PhotoPath(const std::string& dir, const std::string& cellText) {
    // The folder setting and the cell are each read in the form they were written in.
    const std::string rel = modFile::NativePath(cellText);
    const std::string root = modFile::NativePath(dir);
    const std::filesystem::path relPath(rel);
    // Joining an absolute path would discard the root folder altogether, so such a cell is turned
    // down, as is an empty one.
    if (relPath.is_absolute() || rel.empty()) return std::nullopt;
    // Compares whole path parts: "a/../b" is refused, while "a..b" is accepted. Root "photos" and
    // cell "12/3" give photos/12/3/1.jpg; whether that picture exists is not checked.
    for (const auto& part : relPath)
        if (part == "..") return std::nullopt;
    return std::filesystem::path(root) / relPath / "1.jpg";
}

// ---------------------------------------------------------------------- click program

bool StartClickApp(const QString& program, const QStringList& arguments) {
    // Ends the previous process first, so at most one is held, and resets the id to 0, which is
    // what remains if the new start fails.
    TerminateClickApp();
    auto p = std::make_unique<QProcess>();
    p->setProgram(program);
    p->setArguments(arguments);
    p->start();
    // Blocks for up to five seconds; on failure the local pointer destroys the process object and
    // nothing is stored.
    if (!p->waitForStarted(5000)) return false;
    G::ClickAppProcessId = std::int32_t(p->processId());
    clickApp() = std::move(p);
    return true;
}

void TerminateClickApp() {
    if (auto& p = clickApp()) {
        if (p->state() != QProcess::NotRunning) {
            // QProcess should not be destroyed while its program runs, so the kill is followed by
            // a wait of at most five seconds before the reset.
            p->kill();
            p->waitForFinished(5000);
        }
        p.reset();
    }
    G::ClickAppProcessId = 0;
}

// A program that ended by itself is still held here, so its state is asked as well;
// ClickAppProcessId keeps the old number until TerminateClickApp runs.
bool ClickAppRunning() { return clickApp() && clickApp()->state() != QProcess::NotRunning; }

}  // namespace dorn::modSheet
