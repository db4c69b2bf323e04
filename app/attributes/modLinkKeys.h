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

#include "app/startup/feedback.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"


namespace dorn::modLinkKeys {

// Text outside quotes read as a field number: blanks around a whole number, decimals
// rounded; nullopt when it does not read as a number.
std::optional<std::int64_t> ReadFieldNumber(std::string_view pending);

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

// The field numbers a normalised expression reads, in the order it reads them (numbers
// beyond the values included).
std::vector<std::int64_t> KeyFieldNumbers(std::string_view normalized);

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

// The rows of a layer's linked table by their linked-side keys, so that many features find
// their linked row with one read of the table: the same row, in the same cases, as
// FindLinkedRow gives for each of them.
class LinkedRowIndex {
public:
    // False when FindLinkedRow could match nothing: no definition or key pairs, a missing
    // table, no primary key, a linked-side expression that cannot be evaluated.
    bool Build(dao::Database& db, const LinkDefinition& link);
    // The primary-key text of the first row whose keys equal the feature's; values[1..n]
    // are the feature's data fields, Null as an empty text. False as FindLinkedRow is false.
    bool Find(const std::vector<std::string>& featureValues, std::string& keyValue) const;
    const std::string& Table() const { return table_; }

private:
    std::string table_;
    std::vector<std::string> attrExpr_;
    // The first row of each key; nullopt where that row's primary key is Null.
    std::unordered_map<std::string, std::optional<std::string>> first_;
};

// The key pairs of a definition, normalised; empty when it has none.
std::vector<std::pair<std::string, std::string>> NormalizedKeyPairs(const LinkDefinition& link);

// From a feature to the first row of its layer's linked table (in ProjDb) whose keys equal
// the feature's for every pair. table and linkName are set from the layer's definition
// first; on a match keyValue is the row's primary-key text and where the condition that
// selects that row by its primary key: [field]= and the value ('text' with quotes
// doubled, #date#, a bare number) and one space, to follow WHERE. A Null attribute reads
// as an empty text. False without a message when nothing matches or anything fails: no
// definition or key pairs, no attribute row for the feature, missing tables, a linked
// table without a primary key, an expression that cannot be evaluated. With a wait scope
// the scan lets window messages through it.
bool FindLinkedRow(std::string_view code, std::int32_t datId, std::int32_t group, std::string& table,
                   std::string& linkName, std::string& where, std::string& keyValue, Feedback* wait = nullptr);

// From a row of a linked table (row[n] the text of its n-th column, row[0] unused) to the
// first feature, in [Group], [DatID] order, of the layer of the first definition named
// linkName whose keys match. Separators without a field after them are emitted and fields
// beyond the values give nothing. False when nothing matches or the inputs are unusable.
bool FindFeaturesOfLinkedRow(const std::vector<std::string>& row, std::string_view linkName, std::string& codeOut,
                             std::int32_t& datIdOut, std::int32_t& groupOut, Feedback* wait = nullptr);

}  // namespace dorn::modLinkKeys
