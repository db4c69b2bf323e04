/*
 * Matches linked rows to features by turning both sides of a link's key pairs into text and
 * comparing the texts. LinkedFeatureIndex::Build evaluates the attribute side for each feature row
 * and files the row in a hash map; Find evaluates the linked side through the same joinedKey and
 * looks the result up, so Build has to come first. Field values are numbered from 1, with element
 * 0 as a filler. MatchWildcard stands apart from the keys and tests search patterns.
 */
#include "app/search/modLinkKeys.h"

#include "common/dao/sql_dialect.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn::modLinkKeys {
namespace {

// A pending text outside quotes read as a field number: a whole number, decimals rounded;
// nullopt when it does not read as a number.
std::optional<std::int64_t> fieldNumber(std::string_view pending) {
    const auto text = vb::Trim(pending);
    if (text.empty()) return std::nullopt;
    const auto n = vb::parseNumber(text);
    // The range is checked before CLng, so a number beyond 32 bits counts as no field number.
    if (!n || *n < -2147483648.0 || *n > 2147483647.0) return std::nullopt;
    return vb::CLng(*n);
}

// The field number that starts right after position p, blanks allowed before its digits.
std::optional<std::int64_t> numberAt(std::string_view s, std::size_t p) {
    while (p < s.size() && s[p] == ' ') ++p;
    std::size_t q = p;
    while (q < s.size() && s[q] >= '0' && s[q] <= '9') ++q;
    if (q == p) return std::nullopt;
    return fieldNumber(s.substr(p, q - p));
}

const std::string* valueOf(const std::vector<std::string>& values, std::int64_t n) {
    if (n < 1 || n >= static_cast<std::int64_t>(values.size())) return nullptr;
    return &values[static_cast<std::size_t>(n)];
}

// The joined key of every pair, each value ended by a unit separator so that pairs cannot
// run into each other.
std::optional<std::string> joinedKey(const std::vector<std::string>& expressions, const std::vector<std::string>& values) {
    std::string key;
    for (const auto& e : expressions) {
        auto v = EvaluateKeyExpression(e, values, KeyRule::Lenient);
        if (!v) return std::nullopt;
        key += *v;
        // Without the separator, the values "1", "23" and "12", "3" would both give "123".
        key += '\x1f';
    }
    return key;
}

}  // namespace

std::string NormalizeKeyExpression(std::string_view expression) {
    std::string out;
    bool inSeparator = false;
    for (char c : expression) {
        if (c == '"') inSeparator = !inSeparator;
        // The empty quotes end one field number and start the next while emitting nothing: 1+2
        // becomes 1""2, and the values "A" and "B" give "AB".
        if (c == '+' && !inSeparator) out += "\"\"";
        else out += c;
    }
    return out;
}

std::optional<std::string> EvaluateKeyExpression(std::string_view s, const std::vector<std::string>& values,
                                                 KeyRule rule) {
    std::string result;
    std::string pending;
    bool inSeparator = false;
    auto flushPending = [&]() -> bool {
        // Pending text that is no number is dropped under either rule; Strict fails only on a
        // number without a value.
        if (auto n = fieldNumber(pending)) {
            const auto* v = valueOf(values, *n);
            if (!v && rule == KeyRule::Strict) return false;
            if (v) result += *v;
        }
        pending.clear();
        return true;
    };
    // The closing quote of the separator in progress and the field after it, found once
    // per separator rather than once per character.
    std::size_t closing = std::string_view::npos;
    // Meaningful only while followerKnown is true; otherwise it may still hold the answer for an
    // earlier separator.
    bool followerHasValue = false;
    bool followerKnown = false;
    // With the values "A" and "B", 1"-"2 gives "A-B": the opening quote flushes field 1 and looks
    // ahead to field 2. If field 2 is empty the dash is left out and the result is "A".
    for (std::size_t p = 0; p < s.size(); ++p) {
        const char c = s[p];
        if (c == '"') {
            if (!inSeparator) {
                if (!flushPending()) return std::nullopt;
                closing = s.find('"', p + 1);
                followerKnown = false;
                if (closing != std::string_view::npos) {
                    if (auto n = numberAt(s, closing + 1)) {
                        followerKnown = true;
                        const auto* v = valueOf(values, *n);
                        if (!v && rule == KeyRule::Strict) return std::nullopt;
                        followerHasValue = v && !v->empty();
                    }
                }
            }
            inSeparator = !inSeparator;
        } else if (inSeparator) {
            if (!followerKnown) {
                if (rule == KeyRule::Strict) return std::nullopt;
                result += c;
            } else if (followerHasValue) {
                result += c;
            }
        } else {
            pending += c;
        }
    }
    // A field at the end has no quote after it to flush it.
    if (!flushPending()) return std::nullopt;
    return result;
}

bool MatchWildcard(std::string_view pattern, std::string_view text) {
    // Also ensures that a pattern with an asterisk at both ends has at least three characters, so
    // the size minus 2 below cannot wrap.
    if (pattern.find_first_not_of('*') == std::string_view::npos) return true;
    const bool starts = pattern.front() == '*';
    const bool ends = pattern.back() == '*';
    if (starts && ends) return vb::InStrText(text, pattern.substr(1, pattern.size() - 2)) > 0;
    // A text shorter than the prefix is compared whole and fails: "a" against "ab*".
    if (ends) return text.substr(0, pattern.size() - 1) == pattern.substr(0, pattern.size() - 1);
    if (starts) {
        const auto core = pattern.substr(1);
        return text.size() >= core.size() && text.substr(text.size() - core.size()) == core;
    }
    return text == pattern;
}

std::vector<std::pair<std::string, std::string>> NormalizedKeyPairs(const LinkDefinition& link) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const std::int32_t n = link.LnkKey.UBound();
    // LnkKey sets the number of pairs; a missing attribute side becomes an empty expression.
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::string atr = i <= link.AtrKey.UBound() ? link.AtrKey[i] : std::string();
        pairs.emplace_back(NormalizeKeyExpression(atr), NormalizeKeyExpression(link.LnkKey[i]));
    }
    return pairs;
}

bool LinkedFeatureIndex::Build(dao::Database& db, const LinkDefinition& link) {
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
        const int fields = rs->FieldCount();
        std::vector<std::string> values(1);
        for (; !rs->Eof(); rs->MoveNext()) {
            // Group and DatID take no number: in the columns Group, DatID, X, Y, field 1 is X and
            // field 2 is Y.
            values.resize(1);
            for (int f = 0; f < fields; ++f)
                if (f != group && f != datId) values.push_back(rs->Get(f).toString());
            if (auto key = joinedKey(attrExpr_, values))
                byKey_[*key].push_back({static_cast<std::int32_t>(rs->Get(group).toInt()),
                                        static_cast<std::int32_t>(rs->Get(datId).toInt())});
        }
    } catch (const dao::Error&) {
        // Drops the rows read before the error, so that Find matches nothing rather than part of
        // the table.
        byKey_.clear();
        return false;
    }
    return true;
}

// The result points into the index and is valid until the next Build or the end of the index;
// nullptr means no feature has the key.
const std::vector<FeatureKey>* LinkedFeatureIndex::Find(const std::vector<std::string>& linkedRow) const {
    auto key = joinedKey(linkExpr_, linkedRow);
    if (!key) return nullptr;
    auto it = byKey_.find(*key);
    return it == byKey_.end() ? nullptr : &it->second;
}

}  // namespace dorn::modLinkKeys
