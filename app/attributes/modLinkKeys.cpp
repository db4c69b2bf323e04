/*
 * Evaluates link key expressions and uses them to match features with rows of linked tables. The
 * raw pairs of a definition pass through NormalizedKeyPairs, each side is evaluated on its own
 * row, and a match needs equal texts for every pair. Going from a feature to a linked row uses
 * Strict evaluation, going from a linked row to features uses Lenient. Each direction has a single
 * search that scans a table and an index class for many look-ups, whose Build must succeed before
 * Find can match. Value lists count from 1, with slot 0 unused.
 */
#include "app/attributes/modLinkKeys.h"

#include "app/attributes/modLinkTable.h"
#include "app/startup/feedback.h"
#include "app/startup/modFunc.h"
#include "common/dao/sql_dialect.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn::modLinkKeys {
namespace {

std::optional<std::int64_t> fieldNumber(std::string_view pending) { return ReadFieldNumber(pending); }

// The field number that starts right after position p, blanks allowed before its digits.
std::optional<std::int64_t> numberAt(std::string_view s, std::size_t p) {
    while (p < s.size() && s[p] == ' ') ++p;
    std::size_t q = p;
    while (q < s.size() && s[q] >= '0' && s[q] <= '9') ++q;
    // Something other than a digit follows the closing quote, so the separator has no field
    // directly after it.
    if (q == p) return std::nullopt;
    return fieldNumber(s.substr(p, q - p));
}

const std::string* valueOf(const std::vector<std::string>& values, std::int64_t n) {
    // Field 0 is refused because slot 0 is only a filler. With two fields the list has size 3, so
    // 1 and 2 are accepted and 3 is not.
    if (n < 1 || n >= static_cast<std::int64_t>(values.size())) return nullptr;
    return &values[static_cast<std::size_t>(n)];
}

// The joined key of every pair, each value ended by a unit separator so that pairs cannot
// run into each other.
std::optional<std::string> joinedKey(const std::vector<std::string>& expressions, const std::vector<std::string>& values) {
    // The values "a" and "bc" give a different key from "ab" and "c", though both would read "abc"
    // without the separator character.
    std::string key;
    for (const auto& e : expressions) {
        auto v = EvaluateKeyExpression(e, values, KeyRule::Lenient);
        if (!v) return std::nullopt;
        key += *v;
        key += '\x1f';
    }
    return key;
}

// The data fields of the current record (every column but [Group] and [DatID]) into
// values[1..n], Null as an empty text.
void readDataFields(const dao::Recordset& rs, int group, int datId, std::vector<std::string>& values) {
    // Drops the previous record's fields but keeps the unused slot 0. Numbering skips the two key
    // columns wherever they stand, so field 1 is the first column that is neither of them.
    values.resize(1);
    const int fields = rs.FieldCount();
    for (int f = 0; f < fields; ++f)
        if (f != group && f != datId) values.push_back(rs.Get(f).toString());
}

// The literal of a value of the column type for a condition text.
std::string conditionValue(dao::DataType type, const std::string& value) {
    switch (type) {
    case dao::DataType::Text:
    case dao::DataType::Memo:
        return dao::quoteText(value);
    case dao::DataType::Date: {
        // yyyy-mm-dd[ hh:mm:ss] as the dialect's #m/d/yyyy[ h:mm:ss]#
        if (value.size() < 10) return "#" + value + "#";
        // Going through a number drops leading zeros, so month "03" becomes "3". Text that is not
        // digits makes stoi throw, which FindLinkedRow turns into false.
        const auto num = [&](std::size_t p, std::size_t n) { return std::to_string(std::stoi(value.substr(p, n))); };
        std::string out = std::string("#") + num(5, 2) + "/" + num(8, 2) + "/" + value.substr(0, 4);
        // The rest starts with the blank before the time, so it can follow the year as it is.
        if (value.size() > 10) out += value.substr(10);
        return out + "#";
    }
    default:
        return value;
    }
}

}  // namespace

std::optional<std::int64_t> ReadFieldNumber(std::string_view pending) {
    const auto text = vb::Trim(pending);
    if (text.empty()) return std::nullopt;
    const auto n = vb::parseNumber(text);
    // The range of a 32-bit integer is checked first, so that CLng cannot overflow. Zero and
    // negative numbers pass here and are refused by valueOf.
    if (!n || *n < -2147483648.0 || *n > 2147483647.0) return std::nullopt;
    return vb::CLng(*n);
}

std::string NormalizeKeyExpression(std::string_view expression) {
    std::string out;
    bool inSeparator = false;
    for (char c : expression) {
        if (c == '"') inSeparator = !inSeparator;
        // The evaluation ends a field number only at a quote or at the end of the text, so the
        // join has to become a pair of quotes: 1+2 turns into 1""2, while the plus in 1"+"2 stays
        // a literal. Normalising a second time changes nothing.
        if (c == '+' && !inSeparator) out += "\"\"";
        else out += c;
    }
    return out;
}

namespace {

// The evaluation over valueOf(n), the value of field n or null where there is none.
template <class ValueOf>
std::optional<std::string> evaluate(std::string_view s, ValueOf valueOf, KeyRule rule) {
    // Characters outside quotes collect in pending until a quote or the end turns them into a
    // field value. With fields "a" and "b", 1"-"2 gives "a" at the first quote, then "-" because
    // field 2 has a value, then "b" at the end: "a-b". If field 2 is empty the result is just "a".
    std::string result;
    std::string pending;
    bool inSeparator = false;
    auto flushPending = [&]() -> bool {
        // Pending text that does not read as a number, such as the nothing before a leading quote,
        // adds nothing and is no failure under either rule.
        if (auto n = fieldNumber(pending)) {
            const std::string* v = valueOf(*n);
            if (!v && rule == KeyRule::Strict) return false;
            if (v) result += *v;
        }
        pending.clear();
        return true;
    };
    // The closing quote of the separator in progress and the field after it, found once
    // per separator rather than once per character.
    std::size_t closing = std::string_view::npos;
    bool followerHasValue = false;
    bool followerKnown = false;
    for (std::size_t p = 0; p < s.size(); ++p) {
        const char c = s[p];
        if (c == '"') {
            if (!inSeparator) {
                if (!flushPending()) return std::nullopt;
                // Looks ahead at an opening quote, because whether the separator is written
                // depends on the field behind it. Without a closing quote followerKnown stays
                // false, as if no field followed.
                closing = s.find('"', p + 1);
                followerKnown = false;
                if (closing != std::string_view::npos) {
                    if (auto n = numberAt(s, closing + 1)) {
                        followerKnown = true;
                        const std::string* v = valueOf(*n);
                        // A Strict evaluation stops here already when the field after the
                        // separator does not exist, even if the separator is empty.
                        if (!v && rule == KeyRule::Strict) return std::nullopt;
                        followerHasValue = v && !v->empty();
                    }
                }
            }
            inSeparator = !inSeparator;
        } else if (inSeparator) {
            if (!followerKnown) {
                // Reached once per character, so an empty separator with no field after it does
                // not fail a Strict evaluation.
                if (rule == KeyRule::Strict) return std::nullopt;
                result += c;
            } else if (followerHasValue) {
                result += c;
            }
        } else {
            pending += c;
        }
    }
    // The last field has no quote after it to end it.
    if (!flushPending()) return std::nullopt;
    return result;
}

}  // namespace

std::optional<std::string> EvaluateKeyExpression(std::string_view s, const std::vector<std::string>& values,
                                                 KeyRule rule) {
    return evaluate(s, [&](std::int64_t n) { return valueOf(values, n); }, rule);
}

std::vector<std::int64_t> KeyFieldNumbers(std::string_view normalized) {
    // Which fields are read does not depend on their values: every one is looked up once
    // the evaluation is given a value for each.
    std::vector<std::int64_t> numbers;
    // Static, so the pointer handed to the evaluation stays valid; being non-null, it makes every
    // field number count as present.
    static const std::string none;
    evaluate(normalized, [&](std::int64_t n) {
        // A field after a separator is asked for twice, once in the look-ahead and once when its
        // value is added, so 1"-"2 lists 1, 2, 2.
        numbers.push_back(n);
        return &none;
    }, KeyRule::Lenient);
    return numbers;
}

bool MatchWildcard(std::string_view pattern, std::string_view text) {
    // Past this line the pattern holds at least one character other than "*". That makes front()
    // and back() valid, and a pattern with a star at both ends has at least three characters.
    if (pattern.find_first_not_of('*') == std::string_view::npos) return true;
    const bool starts = pattern.front() == '*';
    const bool ends = pattern.back() == '*';
    if (starts && ends) return vb::InStrText(text, pattern.substr(1, pattern.size() - 2)) > 0;
    // A text shorter than the prefix yields a shorter piece and compares unequal.
    if (ends) return text.substr(0, pattern.size() - 1) == pattern.substr(0, pattern.size() - 1);
    if (starts) {
        const auto core = pattern.substr(1);
        // The length is tested first because the unsigned subtraction would wrap for a shorter
        // text.
        return text.size() >= core.size() && text.substr(text.size() - core.size()) == core;
    }
    // A "*" inside the pattern is an ordinary character: "a*b" matches only the text "a*b".
    return text == pattern;
}

std::vector<std::pair<std::string, std::string>> NormalizedKeyPairs(const LinkDefinition& link) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // The linked side decides how many pairs there are, counted from 1. With three linked keys and
    // two attribute keys, the third pair gets an empty attribute expression, which evaluates to an
    // empty text.
    const std::int32_t n = link.LnkKey.UBound();
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::string atr = i <= link.AtrKey.UBound() ? link.AtrKey[i] : std::string();
        pairs.emplace_back(NormalizeKeyExpression(atr), NormalizeKeyExpression(link.LnkKey[i]));
    }
    return pairs;
}

bool LinkedFeatureIndex::Build(dao::Database& db, const LinkDefinition& link) {
    // Everything from an earlier Build is dropped first, so the object can be used again for
    // another definition.
    code_ = link.Code;
    attrExpr_.clear();
    linkExpr_.clear();
    byKey_.clear();
    for (auto& [a, l] : NormalizedKeyPairs(link)) {
        attrExpr_.push_back(std::move(a));
        linkExpr_.push_back(std::move(l));
    }
    if (attrExpr_.empty() || code_.empty()) return false;
    try {
        auto rs = db.OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + code_) + " ORDER BY [Group], [DatID]",
                                   dao::RecordsetType::ForwardOnly);
        const int group = rs->FieldIndex("Group");
        const int datId = rs->FieldIndex("DatID");
        std::vector<std::string> values(1);
        for (; !rs->Eof(); rs->MoveNext()) {
            readDataFields(*rs, group, datId, values);
            if (auto key = joinedKey(attrExpr_, values))
                byKey_[*key].push_back({static_cast<std::int32_t>(rs->Get(group).toInt()),
                                        static_cast<std::int32_t>(rs->Get(datId).toInt())});
        }
    } catch (const dao::Error&) {
        // A read that broke off halfway must not leave a partial index behind. Only dao::Error is
        // handled here; other exceptions go on to the caller.
        byKey_.clear();
        return false;
    }
    return true;
}

// Evaluates the linked-side expressions on the row and looks the joined text up. The result points
// into the index, so it must not be used after the next Build or after the index is gone; null
// means no feature matches.
const std::vector<FeatureKey>* LinkedFeatureIndex::Find(const std::vector<std::string>& linkedRow) const {
    auto key = joinedKey(linkExpr_, linkedRow);
    if (!key) return nullptr;
    auto it = byKey_.find(*key);
    return it == byKey_.end() ? nullptr : &it->second;
}

bool LinkedRowIndex::Build(dao::Database& db, const LinkDefinition& link) {
    table_ = link.Table;
    attrExpr_.clear();
    first_.clear();
    std::vector<std::string> linkExpr;
    for (auto& [a, l] : NormalizedKeyPairs(link)) {
        attrExpr_.push_back(std::move(a));
        linkExpr.push_back(std::move(l));
    }
    if (attrExpr_.empty()) return false;
    try {
        const std::string pkField = modLinkTable::GetPrimaryKeyField(db, table_);
        // first_ is still empty on this and the other early returns, so a later Find answers
        // false.
        if (pkField.empty()) return false;
        auto rs = db.OpenRecordset("SELECT * FROM " + dao::bracketName(table_), dao::RecordsetType::ForwardOnly);
        const int pk = rs->FieldIndex(pkField);
        const int fields = rs->FieldCount();
        // Whether an expression can be evaluated depends on the column count alone, the same
        // for every row: one that cannot stops FindLinkedRow at the first row it reaches.
        std::vector<std::string> values(std::size_t(fields) + 1);
        for (const auto& e : linkExpr)
            if (!EvaluateKeyExpression(e, values, KeyRule::Strict)) return false;
        std::string key;
        for (; !rs->Eof(); rs->MoveNext()) {
            for (int f = 0; f < fields; ++f) values[std::size_t(f) + 1] = rs->Peek(f).toString();
            key.clear();
            for (const auto& e : linkExpr) {
                key += *EvaluateKeyExpression(e, values, KeyRule::Strict);
                key += '\x1f';
            }
            const auto [at, fresh] = first_.try_emplace(key);
            // Only the first row of a key counts, as in the scan of FindLinkedRow.
            if (!fresh) continue;
            const dao::Value& v = rs->Peek(pk);
            // A Null primary key leaves the entry without a value. The entry still blocks later
            // rows of the same key, because FindLinkedRow also gives up at such a row.
            if (!v.IsNull()) at->second = v.toString();
        }
    } catch (const std::exception&) {
        first_.clear();
        return false;
    }
    return true;
}

// Builds the joined key from the attribute-side expressions in the same form as Build does, each
// value ended by the unit separator. keyValue is written only on a match.
bool LinkedRowIndex::Find(const std::vector<std::string>& featureValues, std::string& keyValue) const {
    if (first_.empty()) return false;
    std::string key;
    for (const auto& e : attrExpr_) {
        auto v = EvaluateKeyExpression(e, featureValues, KeyRule::Strict);
        if (!v) return false;
        key += *v;
        key += '\x1f';
    }
    auto it = first_.find(key);
    if (it == first_.end() || !it->second) return false;
    keyValue = *it->second;
    return true;
}

bool FindLinkedRow(std::string_view code, std::int32_t datId, std::int32_t group, std::string& table,
                   std::string& linkName, std::string& where, std::string& keyValue, Feedback* wait) {
    if (code.empty() || !modGlobal::ProjDb) return false;
    try {
        const auto& def = modGlobal::LinkDefinitions[std::size_t(modFunc::FindLinkDefinition(code))];
        // Set before the search starts, so both can be filled in even when the result is false.
        table = def.Table;
        linkName = def.Name;
        std::vector<std::string> attrExpr, linkExpr;
        for (auto& [a, l] : NormalizedKeyPairs(def)) {
            attrExpr.push_back(std::move(a));
            linkExpr.push_back(std::move(l));
            if (wait) wait->pump();
        }
        if (attrExpr.empty()) return false;
        dao::Database& db = *modGlobal::ProjDb;

        // The feature's own keys; a feature without an attribute row has none to match.
        std::vector<std::string> attrKeys;
        {
            // The parameters bind by position: DatID first, then Group.
            auto rs = db.OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + std::string(code)) +
                                           " WHERE [DatID]=? AND [Group]=?",
                                       dao::RecordsetType::ForwardOnly, {datId, group});
            if (rs->Eof()) return false;
            std::vector<std::string> values;
            readDataFields(*rs, rs->FieldIndex("Group"), rs->FieldIndex("DatID"), values);
            // The feature's keys do not change during the scan, so they are worked out once;
            // attrKeys[i] belongs to linkExpr[i].
            for (const auto& e : attrExpr) {
                auto v = EvaluateKeyExpression(e, values, KeyRule::Strict);
                if (!v) return false;
                attrKeys.push_back(std::move(*v));
            }
        }

        const std::string pkField = modLinkTable::GetPrimaryKeyField(db, table);
        if (pkField.empty()) return false;
        auto rs = db.OpenRecordset("SELECT * FROM " + dao::bracketName(table), dao::RecordsetType::ForwardOnly);
        const int pk = rs->FieldIndex(pkField);
        const int fields = rs->FieldCount();
        std::vector<std::string> values;
        for (; !rs->Eof(); rs->MoveNext()) {
            if (wait) wait->pump();
            values.resize(1);
            for (int f = 0; f < fields; ++f) values.push_back(rs->Get(f).toString());
            bool match = true;
            for (std::size_t i = 0; match && i < linkExpr.size(); ++i) {
                auto v = EvaluateKeyExpression(linkExpr[i], values, KeyRule::Strict);
                // Failure depends on the column count and not on the row's contents, so no later
                // row could match either.
                if (!v) return false;
                match = *v == attrKeys[i];
            }
            if (!match) continue;
            const dao::Value key = rs->Get(pk);
            // The first matching row decides; with a Null primary key there is no condition to
            // select it by, and the search does not go on to another row.
            if (key.IsNull()) return false;
            keyValue = key.toString();
            where = dao::bracketName(pkField) + "=" + conditionValue(rs->FieldType(pk), keyValue) + " ";
            return true;
        }
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool FindFeaturesOfLinkedRow(const std::vector<std::string>& row, std::string_view linkName, std::string& codeOut,
                             std::int32_t& datIdOut, std::int32_t& groupOut, Feedback* wait) {
    const LinkDefinition* def = nullptr;
    // The first definition of that name with a layer code is taken; those without a code are
    // passed over.
    for (const auto& d : modGlobal::LinkDefinitions)
        if (d.Name == linkName && !d.Code.empty()) {
            // Points into the shared list, so the list must stay unchanged while the scan lets
            // messages through.
            def = &d;
            break;
        }
    if (!def || !modGlobal::ProjDb) return false;
    std::vector<std::string> attrExpr, linkExpr;
    for (auto& [a, l] : NormalizedKeyPairs(*def)) {
        attrExpr.push_back(std::move(a));
        linkExpr.push_back(std::move(l));
        if (wait) wait->pump();
    }
    if (attrExpr.empty()) return false;
    // The linked row's key is the same for the whole scan and is built once, before the attribute
    // table is opened.
    const auto wanted = joinedKey(linkExpr, row);
    if (!wanted) return false;
    try {
        auto rs = modGlobal::ProjDb->OpenRecordset(
            "SELECT * FROM " + dao::bracketName("A_" + def->Code) + " ORDER BY [Group], [DatID]",
            dao::RecordsetType::ForwardOnly);
        const int group = rs->FieldIndex("Group");
        const int datId = rs->FieldIndex("DatID");
        std::vector<std::string> values;
        for (; !rs->Eof(); rs->MoveNext()) {
            if (wait) wait->pump();
            readDataFields(*rs, group, datId, values);
            // Both sides are joined by the same function, so one comparison covers every pair. The
            // outputs are set only after a match, and the ORDER BY makes that the lowest [Group],
            // then [DatID].
            if (joinedKey(attrExpr, values) != wanted) continue;
            codeOut = def->Code;
            datIdOut = std::int32_t(rs->Get(datId).toInt());
            groupOut = std::int32_t(rs->Get(group).toInt());
            return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

}  // namespace dorn::modLinkKeys
