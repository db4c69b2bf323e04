#include "app/startup/attribute_table.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "app/startup/modFunc.h"

namespace dorn::modFunc {

bool CreateAttributeTable(dao::Database& db, const std::string& code, std::vector<std::string>& names) {
    const std::string table = "A_" + code;
    try {
        for (const dao::TableDef& def : db.TableDefs()) {
            if (def.Attributes & dao::dbSystemObject) continue;
            if (def.Name == table) return false;
        }
        std::vector<std::string> cleaned = names;
        for (std::size_t i = 0; i < cleaned.size(); ++i)
            for (std::size_t j = i + 1; j < cleaned.size(); ++j)
                if (cleaned[j] == cleaned[i]) cleaned[j].append("_").append(std::to_string(j));

        dao::TableDef def;
        def.Name = table;
        def.Fields.emplace_back("Group", dao::DataType::Long);
        def.Fields.emplace_back("DatID", dao::DataType::Long);
        for (std::size_t i = 0; i < cleaned.size(); ++i) {
            std::string& name = cleaned[i];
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
            def->Fields.push_back(std::move(field));
        }
        return true;
    } catch (const std::exception& e) {
        ShowErrorMessage(e);
        return false;
    }
}

}  // namespace dorn::modFunc
