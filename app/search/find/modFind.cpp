#include "app/search/find/modFind.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <memory>

#include "app/attributes/modLinkTable.h"
#include "app/attributes/modLinkKeys.h"
#include "app/startup/feedback.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/vb/dates.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn::modFind {
namespace G = modGlobal;

namespace {

constexpr const char* kSymbols[] = {"＝", "＜", "＞", "≦", "≧"};

// A condition of one layer with its field resolved: the value index into the record's
// values (attribute data: 0 for the empty value, 1..n the data fields; external data the
// 0-based column).
struct LayerCondition {
    int field;
    CompiledCondition test;
};

// The year a date without one falls in, read once a run rather than once a value.
int currentYear() {
    static const int year = [] {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        return tm.tm_year + 1900;
    }();
    return year;
}

int fieldNumberOf(const std::string& text) {
    const auto n = vb::parseNumber(text);
    if (!n) vb::raise(vb::TypeMismatch);
    return vb::CLng(*n);
}

// Position of the layer's link name in LinkNames; 0 when the layer has no definition.
std::int32_t linkNamePosition(std::string_view code) {
    const std::int32_t def = modFunc::FindLinkDefinition(code);
    if (def == 0) return 0;
    const std::string& name = G::LinkDefinitions[std::size_t(def)].Name;
    for (std::int32_t k = 1; k <= G::LinkNames.UBound(); ++k)
        if (G::LinkNames[std::size_t(k)] == name) return k;
    return 0;
}

// A value as the conditions read it: Null as "0", a stored text where it lies.
std::string_view conditionText(const dao::Value& v, std::string& scratch) {
    if (v.isText()) return std::get<std::string>(v.raw());
    scratch = v.IsNull() ? std::string("0") : v.toString();
    return scratch;
}

// Whether every condition holds for the record; valueOf(field) is the value of a
// condition's field. Only the fields the conditions name are read.
template <class ValueOf>
bool allHold(const std::vector<LayerCondition>& conditions, ValueOf valueOf) {
    std::string scratch;
    for (const auto& c : conditions)
        if (!c.test.Test(conditionText(valueOf(c.field), scratch))) return false;
    return true;
}

void scanAttributes(dao::Database& db, const LayerEntry& layer, const std::vector<const Condition*>& rows,
                    std::int32_t linkPos, Feedback* wait) {
    // The walk reads a column of a row only when it is wanted: most records fail the first
    // condition and need no other field.
    std::unique_ptr<dao::RowReader> rs;
    try {
        rs = db.OpenReader("SELECT * FROM " + dao::bracketName("A_" + layer.Code) + " ORDER BY [Group], [DatID]");
    } catch (const dao::Error&) {
        return;  // no attribute table: nothing to search
    }
    if (!rs->Next()) return;
    const int fields = rs->FieldCount();
    const int dataFields = fields - 2;
    std::vector<LayerCondition> conditions;
    for (const Condition* c : rows) {
        const int n = fieldNumberOf(c->field);
        if (n < 0 || n > dataFields) vb::raise(vb::SubscriptOutOfRange);
        conditions.push_back({n, CompiledCondition(OperatorOfSymbol(c->op), c->data)});
    }
    const int group = rs->FieldIndex("Group");
    const int datId = rs->FieldIndex("DatID");

    const LinkDefinition& def = G::LinkDefinitions[std::size_t(modFunc::FindLinkDefinition(layer.Code))];
    // A feature's values for its link keys are its data fields in table order, every
    // column but the keys.
    std::vector<int> dataColumn(1, -1);
    for (int f = 0; f < fields; ++f)
        if (f != group && f != datId) dataColumn.push_back(f);
    // The walk reads the keys, the conditions' fields and, when hits find their linked
    // rows, the fields the link keys name: one query over those columns alone.
    std::vector<int> read{group, datId};
    for (const auto& c : conditions)
        if (c.field > 0) read.push_back(c.field + 1);
    std::vector<std::size_t> keyFields;
    if (linkPos != 0)
        for (const auto& pair : modLinkKeys::NormalizedKeyPairs(def))
            for (const std::int64_t n : modLinkKeys::KeyFieldNumbers(pair.first))
                if (n >= 1 && n < std::int64_t(dataColumn.size())) {
                    keyFields.push_back(std::size_t(n));
                    read.push_back(dataColumn[std::size_t(n)]);
                }
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
    // The records are walked as stored and their hits put in [Group], [DatID] order
    // afterwards, which costs a sort of the hits instead of an index lookup per record;
    // keys that another collation orders are walked through the index instead.
    const bool inStoredOrder = rs->OrdersAsStored(group) && rs->OrdersAsStored(datId);
    std::vector<int> at(static_cast<std::size_t>(fields));  // a column's place in the walk
    {
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < read.size(); ++i) {
            if (i) sql += ", ";
            sql += dao::bracketName(rs->FieldName(read[i]));
            at[std::size_t(read[i])] = int(i);
        }
        // NOT INDEXED: the table itself, in the order its rows are stored.
        sql += " FROM " + dao::bracketName("A_" + layer.Code);
        sql += inStoredOrder ? " NOT INDEXED" : " ORDER BY [Group], [DatID]";
        rs = db.OpenReader(sql);
        if (!rs->Next()) return;
    }
    G::SelectionLinkList.append({def.Table, ""});
    G::SelectionLayerList.append({layer.Code, 0, 0});

    std::optional<modLinkKeys::LinkedRowIndex> linked;
    std::vector<std::string> keyValues;
    std::string key;
    // A hit into the lists, with its linked row when it has one; keys[k] is the value of
    // the link key field keyFields[k] (Null as an empty text).
    auto take = [&](std::int32_t g, std::int32_t id, const std::vector<std::string>& keys) {
        G::SelectionLayerList.append({layer.Code, g, id});
        if (linkPos == 0) return;
        if (!linked) {
            linked.emplace();
            linked->Build(db, def);
        }
        // Fields the link keys do not name stay empty.
        keyValues.assign(dataColumn.size(), std::string());
        for (std::size_t k = 0; k < keyFields.size(); ++k) keyValues[keyFields[k]] = keys[k];
        if (linked->Find(keyValues, key)) G::SelectionLinkList.append({linked->Table(), key});
    };
    std::vector<std::string> keys(keyFields.size());
    auto readKeys = [&](std::vector<std::string>& out) {
        for (std::size_t k = 0; k < keyFields.size(); ++k)
            out[k] = rs->Peek(at[std::size_t(dataColumn[keyFields[k]])]).toString();
    };
    // Field 0 is the empty value, as no column holds it.
    static const dao::Value empty{std::string()};
    auto valueOf = [&](int field) -> const dao::Value& {
        return field == 0 ? empty : rs->Peek(at[std::size_t(field) + 1]);
    };
    if (!inStoredOrder) {
        do {
            if (wait) wait->pump();
            if (!allHold(conditions, valueOf)) continue;
            readKeys(keys);
            take(std::int32_t(rs->Peek(at[std::size_t(group)]).toInt()),
                 std::int32_t(rs->Peek(at[std::size_t(datId)]).toInt()), keys);
        } while (rs->Next());
        return;
    }
    // A record met by the walk: a hit, or one whose test raised the error that ends the
    // search where the ordered walk would reach it.
    struct Met {
        dao::Value group, datId;
        std::vector<std::string> keys;
        std::exception_ptr error;
    };
    std::vector<Met> met;
    do {
        if (wait) wait->pump();
        std::exception_ptr error;
        try {
            if (!allHold(conditions, valueOf)) continue;
        } catch (...) {
            error = std::current_exception();
        }
        Met m{rs->Peek(at[std::size_t(group)]), rs->Peek(at[std::size_t(datId)]), {}, error};
        if (!error && linkPos != 0) {
            m.keys.resize(keyFields.size());
            readKeys(m.keys);
        }
        met.push_back(std::move(m));
    } while (rs->Next());
    // Stable: records of equal keys stay in the order stored, as the index keeps them.
    std::vector<std::uint32_t> order(met.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&met](std::uint32_t a, std::uint32_t b) {
        const Met &x = met[a], &y = met[b];
        if (const int c = dao::CompareStored(x.group, y.group)) return c < 0;
        return dao::CompareStored(x.datId, y.datId) < 0;
    });
    for (const std::uint32_t i : order) {
        const Met& m = met[i];
        if (m.error) std::rethrow_exception(m.error);
        take(std::int32_t(m.group.toInt()), std::int32_t(m.datId.toInt()), m.keys);
    }
}

void scanLinkedTable(dao::Database& db, const LayerEntry& layer, const std::vector<const Condition*>& rows,
                     Feedback* wait) {
    const LinkDefinition& def = G::LinkDefinitions[std::size_t(modFunc::FindLinkDefinition(layer.Code))];
    auto rs = db.OpenRecordset(dao::bracketName(def.Table), dao::RecordsetType::ForwardOnly);
    if (rs->Eof()) return;
    const int fields = rs->FieldCount();
    std::vector<LayerCondition> conditions;
    for (const Condition* c : rows) {
        const int n = fieldNumberOf(c->field);
        if (n < 1 || n > fields) vb::raise(vb::SubscriptOutOfRange);
        conditions.push_back({n - 1, CompiledCondition(OperatorOfSymbol(c->op), c->data)});
    }
    G::SelectionLinkList.append({def.Table, ""});
    G::SelectionLayerList.append({layer.Code, 0, 0});

    // The features are those of the first definition of the link's name, as a linked
    // row's feature is found.
    const LinkDefinition* owner = nullptr;
    for (const auto& d : G::LinkDefinitions)
        if (d.Name == def.Name && !d.Code.empty()) {
            owner = &d;
            break;
        }
    std::optional<modLinkKeys::LinkedFeatureIndex> features;
    int pk = -1;
    std::vector<std::string> row;
    for (; !rs->Eof(); rs->MoveNext()) {
        if (wait) wait->pump();
        if (!allHold(conditions, [&](int field) -> const dao::Value& { return rs->Peek(field); })) continue;
        if (pk < 0) pk = rs->FieldIndex(modLinkTable::GetPrimaryKeyField(db, def.Table));
        const dao::Value key = rs->Get(pk);
        if (key.IsNull()) vb::raise(vb::InvalidUseOfNull);
        G::SelectionLinkList.append({def.Table, key.toString()});
        if (!owner) continue;
        if (!features) {
            features.emplace();
            features->Build(db, *owner);
        }
        row.assign(1, std::string());
        for (int f = 0; f < fields; ++f) row.push_back(rs->Get(f).toString());
        if (const auto* hit = features->Find(row); hit && !hit->empty())
            G::SelectionLayerList.append({features->Code(), hit->front().Group, hit->front().DatID});
    }
}

}  // namespace

const char* OperatorSymbol(Operator op) {
    const int i = static_cast<int>(op);
    return i >= 0 && i < 5 ? kSymbols[i] : "";
}

Operator OperatorOfSymbol(std::string_view symbol) {
    for (int i = 0; i < 5; ++i)
        if (symbol == kSymbols[i]) return static_cast<Operator>(i);
    return Operator::None;
}

CompiledCondition::CompiledCondition(Operator op, std::string data) : op_(op), data_(std::move(data)) {
    if (op_ == Operator::None || op_ == Operator::Equal) return;
    number_ = vb::parseNumber(data_);
    if (auto d = vb::parseDate(data_, currentYear())) date_ = d->serial;
}

bool CompiledCondition::Test(std::string_view value) const {
    if (op_ == Operator::None) return true;
    if (op_ == Operator::Equal) return modLinkKeys::MatchWildcard(data_, value);
    double v, d;
    if (auto date = vb::parseDate(value, currentYear())) {
        if (!date_) vb::raise(vb::TypeMismatch);
        v = date->serial;
        d = *date_;
    } else if (auto n = vb::parseNumber(value)) {
        if (!number_) vb::raise(vb::TypeMismatch);
        v = *n;
        d = *number_;
    } else {
        return false;
    }
    switch (op_) {
    case Operator::Less: return v < d;
    case Operator::Greater: return v > d;
    case Operator::LessEqual: return v <= d;
    case Operator::GreaterEqual: return v >= d;
    default: return true;
    }
}

bool IsOrderedField(dao::Database& db, std::string_view table, int position) {
    auto rs = db.OpenRecordset("SELECT * FROM " + dao::bracketName(table), dao::RecordsetType::ForwardOnly);
    if (position < 0 || position >= rs->FieldCount()) vb::raise(vb::SubscriptOutOfRange);
    for (; !rs->Eof(); rs->MoveNext()) {
        const dao::Value v = rs->Get(position);
        if (v.IsNull() || !v.isText()) continue;  // Null and stored numbers
        const std::string text = v.toString();
        if (text.empty() || vb::parseNumber(text) || vb::parseDate(text, currentYear())) continue;
        return false;
    }
    return true;
}

void RunSearch(dao::Database& db, DataKind kind, const std::vector<Condition>& conditions, Feedback* wait) {
    G::SelectionLinkList.reset();
    G::SelectionLayerList.reset();
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
        const LayerEntry& layer = G::Layers[std::size_t(i)];
        if (layer.Code.empty()) continue;
        const std::int32_t linkPos = linkNamePosition(layer.Code);
        if (kind == DataKind::External && linkPos == 0) continue;
        std::vector<const Condition*> rows;
        for (const auto& c : conditions)
            if (c.code == layer.Code) rows.push_back(&c);
        if (rows.empty()) continue;
        if (kind == DataKind::Attribute) scanAttributes(db, layer, rows, linkPos, wait);
        else scanLinkedTable(db, layer, rows, wait);
    }
}

}  // namespace dorn::modFind
