/*
 * Moves a layer's classes and conditions between the database and two in-memory lists, and keeps
 * the numbers that tie them together in step. Loading fills the lists, renumbering can then make
 * each class's Index equal its position, and saving replaces the stored rows inside one savepoint.
 * A separate pass gathers the drawing styles of all layers into a map keyed by the upper-cased
 * layer code. A colour is one packed integer in memory and three columns in the table, so reading
 * and writing go through the same channel functions.
 */
#include "app/layerprops/sublayers/modSubLayerData.h"

#include <unordered_map>
#include <vector>

#include "common/dao/dao.h"

namespace dorn::modSubLayerData {
namespace {

constexpr int kInvalidUseOfNull = 94;

// Used for columns where a Null must stop the load with an error and not pass as 0 or false.
dao::Value required(const dao::Recordset& rs, const char* name) {
    auto v = rs.Get(name);
    if (v.IsNull()) throw dao::Error(kInvalidUseOfNull, "Null の使い方が不正です。");
    return v;
}

template <class T>
T number(const dao::Recordset& rs, const char* name) {
    // Unlike required, this does not refuse a Null: whatever toInt makes of it is cast to the
    // field's type.
    return static_cast<T>(rs.Get(name).toInt());
}

int channel(const dao::Recordset& rs, const char* name) { return static_cast<int>(rs.Get(name).toInt()); }

}  // namespace

// Each channel is cut to 8 bits so that a larger number cannot spill into the next one: 256
// becomes 0. RGB(255, 128, 0) is 255 + 128 * 256 = 33023.
std::int32_t RGB(int r, int g, int b) { return (r & 255) | (g & 255) << 8 | (b & 255) << 16; }
int RedOf(std::int32_t color) { return color & 255; }
// Dividing by 256 drops the red byte and the mask drops blue: 33023 / 256 is 128, the green that
// was packed.
int GreenOf(std::int32_t color) { return (color / 256) & 255; }
int BlueOf(std::int32_t color) { return (color / 65536) & 255; }

void LoadSubLayerData(dao::Database& db, const std::string& code, ClassTable& classes, ConditionTable& conditions) {
    conditions.reset();
    {
        // The ORDER BY gives the list its order. The enclosing block closes this recordset before
        // the class table is opened.
        auto rs = db.OpenRecordset("SELECT * FROM [T_サブレイヤ条件] WHERE [Code] = ? ORDER BY [Index],[No]",
                                   dao::RecordsetType::Snapshot, {code});
        for (; !rs->Eof(); rs->MoveNext()) {
            SubLayerCondition c;
            c.No = static_cast<std::int32_t>(required(*rs, "No").toInt());
            c.Index = static_cast<std::int32_t>(required(*rs, "Index").toInt());
            c.Condition = number<std::int16_t>(*rs, "Condition");
            c.Field = number<std::int16_t>(*rs, "Field");
            c.Data = rs->Get("Data").toString();
            conditions.append(std::move(c));
        }
    }
    classes.reset();
    auto rs = db.OpenRecordset("SELECT * FROM [T_サブレイヤ設定] WHERE [Code] = ? ORDER BY [Index]",
                               dao::RecordsetType::Snapshot, {code});
    // Asked once before the loop, since the answer is the same for each row of the recordset.
    const bool hasWeight = rs->HasField("Weight");
    for (; !rs->Eof(); rs->MoveNext()) {
        SubLayerClass k;
        k.Name = rs->Get("Name").toString();
        k.BMPAPath = rs->Get("BMPAPath").toString();
        k.BMPPath = rs->Get("BMPPath").toString();
        k.FillMode = required(*rs, "FillMode").toBool();
        k.PgnMode = required(*rs, "PgnMode").toBool();
        k.BMPUseScale = required(*rs, "BMPUseScale").toBool();
        k.Index = static_cast<std::int32_t>(required(*rs, "Index").toInt());
        k.BMPPos = static_cast<std::int16_t>(required(*rs, "BMPPos").toInt());
        k.Style = number<std::int16_t>(*rs, "Style");
        k.PgnStyle = number<std::int16_t>(*rs, "PgnStyle");
        k.BMPMaxScale = rs->Get("BMPMaxScale").toDouble();
        k.BMPMinScale = rs->Get("BMPMinScale").toDouble();
        k.Color = RGB(channel(*rs, "ColorR"), channel(*rs, "ColorG"), channel(*rs, "ColorB"));
        k.PgnColor = RGB(channel(*rs, "PgnColorR"), channel(*rs, "PgnColorG"), channel(*rs, "PgnColorB"));
        if (hasWeight) k.Weight = number<std::int16_t>(*rs, "Weight");
        classes.append(std::move(k));
    }
}

bool NumberByPosition(ClassTable& classes, ConditionTable& conditions) {
    std::unordered_map<std::int32_t, std::int32_t> renumber;
    bool changed = false;
    for (std::int32_t i = 1; i <= classes.UBound(); ++i) {
        auto& k = classes[static_cast<std::size_t>(i)];
        // emplace keeps the first entry, so when two classes share an Index, the conditions of
        // that number all go to the earlier class.
        renumber.emplace(k.Index, i);
        changed = changed || k.Index != i;
    }
    // When each class already has its place, the conditions are left alone, including those that
    // belong to no class.
    if (!changed) return false;
    std::int32_t next = classes.UBound();
    std::unordered_map<std::int32_t, std::int32_t> orphans;
    for (auto& c : conditions) {
        if (const auto it = renumber.find(c.Index); it != renumber.end()) {
            c.Index = it->second;
        } else {
            // With classes 3, 7, 9 and conditions of 3, 2, 9, 2, the conditions become 1, 4, 3, 4.
            // Conditions that shared an old number share the new one. If the 2 were kept, they
            // would attach themselves to the class that was 7 and is now 2.
            const auto [o, added] = orphans.emplace(c.Index, next + 1);
            if (added) ++next;
            c.Index = o->second;
        }
    }
    for (std::int32_t i = 1; i <= classes.UBound(); ++i) classes[static_cast<std::size_t>(i)].Index = i;
    return true;
}

std::string ClassStyleKey(std::string code) {
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return code;
}

bool HasSubLayerHeadings(dao::Database& db) {
    return !db.OpenRecordset("SELECT [Code] FROM [T_サブレイヤ]", dao::RecordsetType::ForwardOnly)->Eof();
}

std::unordered_map<std::string, std::vector<SubLayerClass>> LoadClassStyles(dao::Database& db) {
    std::unordered_map<std::string, std::vector<SubLayerClass>> out;
    auto rs = db.OpenRecordset(
        "SELECT [Code], [Index], [Name], [Style], [ColorR], [ColorG], [ColorB], [BMPPath] FROM [T_サブレイヤ設定] "
        "ORDER BY [Code], [Index]",
        dao::RecordsetType::ForwardOnly);
    // Points at the vector being filled. An unordered_map does not move its elements when it
    // grows, so the pointer stays valid while other codes are added.
    std::vector<SubLayerClass>* list = nullptr;
    std::string code;
    for (; !rs->Eof(); rs->MoveNext()) {
        std::string c = ClassStyleKey(rs->Get(0).toString());
        // The rows come sorted by code, so the map is searched when the code changes and not for
        // each row.
        if (!list || c != code) {
            code = std::move(c);
            list = &out[code];
        }
        SubLayerClass k;
        // The columns are read by position, so these numbers must follow the order of the SELECT
        // list above.
        k.Index = static_cast<std::int32_t>(rs->Get(1).toInt());
        k.Name = rs->Get(2).toString();
        k.Style = static_cast<std::int16_t>(rs->Get(3).toInt());
        k.Color = RGB(static_cast<int>(rs->Get(4).toInt()), static_cast<int>(rs->Get(5).toInt()),
                      static_cast<int>(rs->Get(6).toInt()));
        k.BMPPath = rs->Get(7).toString();
        list->push_back(std::move(k));
    }
    return out;
}

std::optional<SubLayerHeading> ReadHeading(dao::Database& db, const std::string& code) {
    auto rs = db.OpenRecordset("SELECT * FROM [T_サブレイヤ] WHERE [Code] = ?", dao::RecordsetType::Snapshot, {code});
    if (rs->Eof()) return std::nullopt;
    return SubLayerHeading{rs->Get("Title").toString(), static_cast<std::int16_t>(rs->Get("Type").toInt())};
}

void SaveSubLayerData(dao::Database& db, const std::string& code, const SubLayerHeading& heading,
                      const ClassTable& classes, const ConditionTable& conditions) {
    // Covers all the writes below. An exception leaves the function before Release is reached, so
    // the deletions do not stand without the insertions that follow them.
    dao::Savepoint step(db);
    {
        auto rs = db.OpenRecordset("SELECT * FROM [T_サブレイヤ] WHERE [Code] = ?", dao::RecordsetType::Dynaset, {code});
        if (rs->Eof()) {
            rs->AddNew();
            rs->Set("Code", code);
        } else {
            // An existing heading row is edited in place, so columns other than Title and Type
            // keep their values.
            rs->Edit();
        }
        rs->Set("Title", heading.Title);
        rs->Set("Type", heading.Type);
        rs->Update();
    }
    // The old rows go first. This also removes classes and conditions that are no longer in the
    // lists, which an update by key would leave behind.
    db.Execute("DELETE * FROM [T_サブレイヤ設定] WHERE [Code] = ?", {code});
    db.Execute("DELETE * FROM [T_サブレイヤ条件] WHERE [Code] = ?", {code});
    for (const auto& c : conditions)
        db.Execute("INSERT INTO [T_サブレイヤ条件] ([Code], [No], [Index], [Condition], [Field], [Data]) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   {code, c.No, c.Index, c.Condition, c.Field, c.Data});
    bool hasWeight = false;
    // An INSERT that names a missing column fails, so the table definition decides which form of
    // the statement is built.
    for (const auto& f : db.GetTableDef("T_サブレイヤ設定").Fields) hasWeight = hasWeight || f.Name == "Weight";
    const std::string insert =
        "INSERT INTO [T_サブレイヤ設定] ([Code], [Name], [BMPAPath], [BMPPath], [FillMode], [PgnMode], [Style], "
        "[PgnStyle], [BMPMaxScale], [BMPMinScale], [ColorR], [ColorG], [ColorB], [BMPUseScale], [BMPPos], [Index], "
        "[PgnColorR], [PgnColorG], [PgnColorB]" +
        std::string(hasWeight ? ", [Weight]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                              : ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& k : classes) {
        // The values must stand in the order of the column list above: 19 of them, with the weight
        // as the twentieth where the table has that column.
        std::vector<dao::Value> row{code,
                                    k.Name,
                                    k.BMPAPath,
                                    k.BMPPath,
                                    k.FillMode,
                                    k.PgnMode,
                                    k.Style,
                                    k.PgnStyle,
                                    k.BMPMaxScale,
                                    k.BMPMinScale,
                                    RedOf(k.Color),
                                    GreenOf(k.Color),
                                    BlueOf(k.Color),
                                    k.BMPUseScale,
                                    k.BMPPos,
                                    k.Index,
                                    RedOf(k.PgnColor),
                                    GreenOf(k.PgnColor),
                                    BlueOf(k.PgnColor)};
        if (hasWeight) row.emplace_back(k.Weight);
        db.Execute(insert, row);
    }
    // Reached only when each statement has succeeded.
    step.Release();
}

}  // namespace dorn::modSubLayerData
