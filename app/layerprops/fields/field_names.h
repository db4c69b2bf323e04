#pragma once
// The rules an attribute field name of A_<code> must pass, and what deleting fields does
// to the places that store a field by its position: the label field (AtrLabNo, 1 = the
// first field after Group and DatID), the conditions of classes that test the attribute
// table (Field, 0-based over the same fields) and the attribute-side link keys (AtrKey
// expressions, field numbers from 1 over the same fields). Plain functions, no window and
// no database, so that every editor of field names uses the same rules.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::fieldNames {

inline constexpr std::size_t kMaxFieldNameLength = 100;  // characters, not bytes

// The refusal text of the first rule the name breaks, tested in the order length, blank,
// number, unique (against earlier, exact and case-sensitive), characters; "" when the
// name passes. The name is tested as typed, not trimmed.
std::string FieldNameRefusal(std::string_view name, const std::vector<std::string>& earlier);

// True when the name holds one of the characters no field name may hold.
bool HasForbiddenCharacter(std::string_view name);

struct NameRefusal {
    std::size_t row = 0;  // 0-based position in the list
    std::string message;
};

// The first name of the list, top to bottom, that breaks a rule (each one checked for
// uniqueness against the names above it); nullopt when all pass.
std::optional<NameRefusal> CheckFieldNames(const std::vector<std::string>& names);

// The field numbers after some fields were deleted. Numbers are 1-based attribute field
// numbers as they were before the deletion.
class FieldRenumbering {
public:
    FieldRenumbering() = default;
    explicit FieldRenumbering(std::set<std::int32_t> deleted) : deleted_(std::move(deleted)) {}

    bool IsDeleted(std::int32_t oldNumber) const { return deleted_.count(oldNumber) != 0; }
    // The number the field has afterwards; 0 for a deleted field. Numbers below 1 are not
    // field numbers and come back unchanged.
    std::int32_t NewNumber(std::int32_t oldNumber) const;
    bool empty() const { return deleted_.empty(); }
    const std::set<std::int32_t>& deleted() const { return deleted_; }

private:
    std::set<std::int32_t> deleted_;
};

// The attribute-field numbers an AtrKey expression refers to, in the order written.
std::vector<std::int32_t> KeyExpressionFields(std::string_view expression);

// The expression with each field number replaced by its new number; quoted separators,
// "+" joins and the blanks around a number stay as written. nullopt when the expression
// refers to a deleted field.
std::optional<std::string> RenumberKeyExpression(std::string_view expression, const FieldRenumbering& renumbering);

// Everything of one layer that names an attribute field by position.
struct FieldReferences {
    std::int32_t AtrLabNo = 0;                 // 0: no labels
    std::vector<std::int16_t> ConditionFields;  // 0-based, conditions of a class list testing the attribute table
    std::vector<std::string> AtrKeys;          // the layer's link keys, attribute side
};

// The uses of attribute field fieldNumber (1-based), named for the user: "ラベル",
// "サブレイヤの条件", "外部データのリンクキー"; empty when nothing uses it.
std::vector<std::string> UsesOfField(const FieldReferences& refs, std::int32_t fieldNumber);

// The refusal shown when a field that is still used is deleted.
std::string FieldInUseMessage(std::string_view fieldName, const std::vector<std::string>& uses);

// The references after the deletion. Requires that no deleted field is used (UsesOfField
// empty for each); a reference to a deleted field is left as it was.
FieldReferences Renumber(const FieldReferences& refs, const FieldRenumbering& renumbering);

}  // namespace dorn::fieldNames
