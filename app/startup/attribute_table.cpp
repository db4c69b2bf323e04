/*
 * Keeps the attribute table of a layer in step with the names and values meant for it. One
 * function makes the table, one appends the columns it lacks, and one turns text columns into memo
 * columns where a value would not fit. The first two catch exceptions, show them and answer false,
 * while the widening lets them reach its caller. Group and DatID are laid out as the first two
 * fields, and the widening counts on that when it is given no names.
 */
#include "app/startup/attribute_table.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "app/startup/modFunc.h"
#include "common/dao/sql_dialect.h"

namespace dorn::modFunc {

bool CreateAttributeTable(dao::Database& db, const std::string& code, std::vector<std::string>& names) {
    const std::string table = "A_" + code;
    try {
        for (const dao::TableDef& def : db.TableDefs()) {
            if (def.Attributes & dao::dbSystemObject) continue;
            if (def.Name == table) return false;
        }
        // The cleaning works on a copy, so an exception on the way leaves the caller's list as it
        // was passed.
        std::vector<std::string> cleaned = names;
        // A later repeat takes its own index and the first keeps its spelling: a, b, a becomes a,
        // b, a_2.
        for (std::size_t i = 0; i < cleaned.size(); ++i)
            for (std::size_t j = i + 1; j < cleaned.size(); ++j)
                if (cleaned[j] == cleaned[i]) cleaned[j].append("_").append(std::to_string(j));

        dao::TableDef def;
        def.Name = table;
        def.Fields.emplace_back("Group", dao::DataType::Long);
        def.Fields.emplace_back("DatID", dao::DataType::Long);
        for (std::size_t i = 0; i < cleaned.size(); ++i) {
            std::string& name = cleaned[i];
            // The key columns already hold these two names, so an attribute Group at index 0
            // becomes Group_0. The reference points into the copy, so the caller gets back the
            // spelling the columns have.
            if (name == "Group" || name == "DatID") name.append("_").append(std::to_string(i));
            if (name.empty()) continue;
            std::erase(name, '.');
            def.Fields.emplace_back(name, dao::DataType::Text, 255);
        }
        def.Indexes.emplace_back("Group", std::vector<std::string>{"Group"});
        def.Indexes.emplace_back("DatID", std::vector<std::string>{"DatID"});
        // A feature's row is looked up by both keys at every click and sheet.
        def.Indexes.emplace_back("GroupDatID", std::vector<std::string>{"Group", "DatID"});
        db.CreateTable(def);
        names = std::move(cleaned);
        return true;
    } catch (const std::exception& e) {
        ShowErrorMessage(e);
        return false;
    }
}

bool AddMissingAttributeFields(dao::Database& db, const std::string& code, std::vector<std::string>& names) {
    const std::string table = "A_" + code;
    try {
        std::optional<dao::TableDef> def;
        for (dao::TableDef& d : db.TableDefs()) {
            if (d.Attributes & dao::dbSystemObject) continue;
            if (d.Name == table) {
                def = std::move(d);
                break;
            }
        }
        if (!def) return false;
        for (std::string& name : names) {
            if (name.empty()) continue;
            std::erase(name, '.');
            const bool present = std::any_of(def->Fields.begin(), def->Fields.end(),
                                             [&](const dao::FieldDef& f) { return f.Name == name; });
            if (present) continue;
            dao::FieldDef field(name, dao::DataType::Text, 255);
            db.AppendField(table, field);
            // With the new column noted in the local definition, a name that comes twice in the
            // list counts as present the second time.
            def->Fields.push_back(std::move(field));
        }
        return true;
    } catch (const std::exception& e) {
        ShowErrorMessage(e);
        return false;
    }
}

bool LongerThanTextField(std::string_view value) {
    if (value.size() <= 255) return false;  // never more characters than bytes
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: 300 bytes of
    // three-byte characters count as 100 and fit. The scan stops at the 256th character.
    for (unsigned char c : value)
        if ((c & 0xC0) != 0x80 && ++n > 255) return true;
    return false;
}

void FitAttributeFields(dao::Database& db, const std::string& code, const std::vector<std::string>& values,
                        const std::vector<std::string>* names) {
    if (std::none_of(values.begin(), values.end(), [](const std::string& v) { return LongerThanTextField(v); }))
        return;
    const std::string table = "A_" + code;
    dao::TableDef def = db.GetTableDef(table);
    bool widened = false;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (!LongerThanTextField(values[k])) continue;
        dao::FieldDef* field = nullptr;
        if (names) {
            if (k >= names->size()) continue;
            for (dao::FieldDef& f : def.Fields)
                if (f.Name == (*names)[k]) field = &f;
        } else if (k + 2 < def.Fields.size()) {
            // Fields 0 and 1 are the keys, so values[0] belongs to field 2.
            field = &def.Fields[k + 2];
        }
        // A column that is memo already is passed over, so another long value for it causes no
        // second rebuild.
        if (!field || field->Type != dao::DataType::Text) continue;
        field->Type = dao::DataType::Memo;
        field->Size = 0;
        widened = true;
    }
    if (!widened) return;
    // SQLite changes no column's type in place: the table is made again around its rows.
    dao::Savepoint savepoint(db);
    dao::TableDef held = def;
    held.Name = table + "$wide";
    held.Indexes.clear();
    db.CreateTable(held);
    // SELECT * pairs the columns by position, which works because both tables list the same fields
    // in the same order.
    db.Execute("INSERT INTO " + dao::bracketName(held.Name) + " SELECT * FROM " + dao::bracketName(table));
    db.DropTable(table);
    // The name is free again only after the drop above. The definition still carries the indexes
    // that the holding table went without, so they are made anew here.
    db.CreateTable(def);
    db.Execute("INSERT INTO " + dao::bracketName(table) + " SELECT * FROM " + dao::bracketName(held.Name));
    db.DropTable(held.Name);
    savepoint.Release();
}

}  // namespace dorn::modFunc
