#pragma once
// Link keys: which row of a linked table belongs to which feature is decided by key pairs,
// an attribute-side expression evaluated on the feature's row of A_<code> and a linked-side
// one on a row of the linked table. An expression refers to fields by number (1-based),
// puts literal separators between double quotes, and joins with "+":  3   1+2   1"-"2
// A separator is emitted only where the field right after it has a value.
//
// And the "*" pattern test of the searches, the totals and the thematic colouring.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"

namespace dorn::modLinkKeys {

// Every "+" outside double quotes becomes an empty separator ("").
std::string NormalizeKeyExpression(std::string_view expression);

// How a separator that is not followed directly by a field number, and a field number
// beyond the values, are taken: Strict fails the evaluation, Lenient emits the separator
// and lets the field contribute nothing.
enum class KeyRule { Strict, Lenient };

// The key text of a normalised expression over values[1..n] (values[0] unused); nullopt
// when Strict evaluation fails.
std::optional<std::string> EvaluateKeyExpression(std::string_view normalized, const std::vector<std::string>& values,
                                                 KeyRule rule);

// Pattern first: "" and "*" match anything; "*x*" contains x in any case and width; "x*"
// begins with x and "*x" ends with x, both exactly; anything else must be equal.
bool MatchWildcard(std::string_view pattern, std::string_view text);

// One feature of a layer: the keys of its attribute row.
struct FeatureKey {
    std::int32_t Group = 0;
    std::int32_t DatID = 0;
};

// The features of the linked layer of a link definition, by the joined attribute-side key
// values of every pair; built with one read of A_<code>, so matching many linked rows
// costs one look-up each. A Null attribute value reads as an empty text.
class LinkedFeatureIndex {
public:
    // False when the definition has no key pairs or the attribute table cannot be read.
    bool Build(dao::Database& db, const LinkDefinition& link);
    // Every feature whose keys equal the linked-side keys of the row (values[1..n] are the
    // row's columns), in [Group], [DatID] order.
    const std::vector<FeatureKey>* Find(const std::vector<std::string>& linkedRow) const;
    const std::string& Code() const { return code_; }

private:
    std::string code_;
    std::vector<std::string> attrExpr_, linkExpr_;
    std::unordered_map<std::string, std::vector<FeatureKey>> byKey_;
};

// The key pairs of a definition, normalised; empty when it has none.
std::vector<std::pair<std::string, std::string>> NormalizedKeyPairs(const LinkDefinition& link);

}  // namespace dorn::modLinkKeys
