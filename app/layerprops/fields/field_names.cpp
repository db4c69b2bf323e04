/*
 * Tests attribute field names and carries stored field positions over a deletion. CheckFieldNames
 * runs FieldNameRefusal row by row against the names already passed. Link keys are walked by
 * rewriteStretches, to which KeyExpressionFields and RenumberKeyExpression give different
 * visitors, so both see the same field numbers. UsesOfField works with the numbers from before the
 * deletion and therefore has to be asked before Renumber replaces them.
 */
#include "app/layerprops/fields/field_names.h"

#include <algorithm>
#include <functional>

#include "common/vb/numbers.h"

namespace dorn::fieldNames {

namespace {

// Code points of a UTF-8 text; a stray byte counts as one character.
std::vector<char32_t> codePoints(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length: 0xE3 shifted right by 4 is 0xE, so three bytes. A
        // sequence cut off by the end of the text falls back to single bytes below.
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        if (i + n > s.size()) n = 1;
        // The mask keeps the payload bits of the lead byte: for n = 3 it is 0x0F, so E3 80 80
        // becomes 0x3000.
        char32_t c = n == 1 ? b : (b & (0x7F >> n));
        for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

constexpr char32_t kForbidden[] = {0x20, 0x3000, 0x27, 0x2C, 0x23, 0x25, 0x3E, 0x3C, 0x21, 0x2E, 0x5B, 0x5D, 0x2A,
                                   0x24, 0x3B, 0x3A, 0x3F, 0x5E, 0x28, 0x29, 0x2B, 0x5C, 0x22, 0x09, 0x0D, 0x0A};

// Strips only the ASCII space and returns a view into s itself; RenumberKeyExpression needs that
// to work out where the number stood.
std::string_view trimSpaces(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A stretch of an expression outside quotes read as a field number, as the link search
// reads it: blanks around a whole number, decimals rounded.
std::optional<std::int32_t> fieldNumber(std::string_view pending) {
    const auto core = trimSpaces(pending);
    if (core.empty()) return std::nullopt;
    const auto n = vb::parseNumber(core);
    // The range is tested before the conversion to 32 bits; a number outside it counts as ordinary
    // text and stays as written.
    if (!n || *n < -2147483648.0 || *n > 2147483647.0) return std::nullopt;
    return vb::CLng(*n);
}

// Walks the stretches outside quotes (split at quotes and at "+"), handing each to visit,
// which gives what to write in its place; quoted text and joins are copied.
std::optional<std::string> rewriteStretches(std::string_view expr,
                                            const std::function<std::optional<std::string>(std::string_view)>& visit) {
    std::string out;
    std::string pending;
    bool quoted = false;
    // Runs at every quote or "+" outside quotes and once at the end, also for empty stretches:
    // 1+"-"+2 hands over "1", "", "" and "2". A visitor that returns nullopt ends the whole walk.
    auto flush = [&]() -> bool {
        auto replaced = visit(pending);
        if (!replaced) return false;
        out += *replaced;
        pending.clear();
        return true;
    };
    for (char c : expr) {
        // Inside quotes nothing is split, so a digit or "+" there is plain text. A doubled quote
        // closes and opens again and comes out unchanged.
        if (quoted) {
            out += c;
            if (c == '"') quoted = false;
        } else if (c == '"' || c == '+') {
            if (!flush()) return std::nullopt;
            out += c;
            quoted = c == '"';
        } else {
            pending += c;
        }
    }
    // No delimiter follows the last stretch, so without this call a number at the end would be
    // lost.
    if (!flush()) return std::nullopt;
    return out;
}

}  // namespace

bool HasForbiddenCharacter(std::string_view name) {
    for (char32_t c : codePoints(name))
        if (std::find(std::begin(kForbidden), std::end(kForbidden), c) != std::end(kForbidden)) return true;
    return false;
}

std::string FieldNameRefusal(std::string_view name, const std::vector<std::string>& earlier) {
    // Exactly 100 characters still pass. The count is in code points, so a three-byte kana counts
    // once.
    if (codePoints(name).size() > kMaxFieldNameLength) return "属性ﾌｨｰﾙﾄﾞ名が長すぎます。";
    // Only ASCII spaces count as blank here; a full-width space is caught by the character test at
    // the end.
    if (trimSpaces(name).empty()) return "属性ﾌｨｰﾙﾄﾞ名に空白のデータがあります。";
    if (vb::IsNumeric(name)) return "属性ﾌｨｰﾙﾄﾞ名には数値を指定できません。";
    if (std::find(earlier.begin(), earlier.end(), name) != earlier.end()) return "属性ﾌｨｰﾙﾄﾞ名が重複しています。";
    if (HasForbiddenCharacter(name)) return "属性ﾌｨｰﾙﾄﾞ名に使用できない文字が含まれます。";
    return {};
}

std::optional<NameRefusal> CheckFieldNames(const std::vector<std::string>& names) {
    std::vector<std::string> earlier;
    earlier.reserve(names.size());
    for (std::size_t r = 0; r < names.size(); ++r) {
        auto message = FieldNameRefusal(names[r], earlier);
        if (!message.empty()) return NameRefusal{r, std::move(message)};
        // A name joins the list only after passing, so the later of two equal names is reported:
        // "a", "b", "a" gives row 2.
        earlier.push_back(names[r]);
    }
    return std::nullopt;
}

std::int32_t FieldRenumbering::NewNumber(std::int32_t oldNumber) const {
    if (oldNumber < 1) return oldNumber;
    if (IsDeleted(oldNumber)) return 0;
    // Counts the deleted numbers below the old one, by which the field moves down. With {2, 5}
    // deleted, 4 becomes 3 and 7 becomes 5. The set should hold numbers from 1 only, since smaller
    // ones would be counted too.
    const auto before = std::distance(deleted_.begin(), deleted_.lower_bound(oldNumber));
    return oldNumber - static_cast<std::int32_t>(before);
}

std::vector<std::int32_t> KeyExpressionFields(std::string_view expression) {
    std::vector<std::int32_t> out;
    // The walk is used for its visits alone and its text is dropped. A field named twice appears
    // twice in the result.
    rewriteStretches(expression, [&](std::string_view s) -> std::optional<std::string> {
        if (auto n = fieldNumber(s)) out.push_back(*n);
        return std::string(s);
    });
    return out;
}

std::optional<std::string> RenumberKeyExpression(std::string_view expression, const FieldRenumbering& renumbering) {
    return rewriteStretches(expression, [&](std::string_view s) -> std::optional<std::string> {
        const auto n = fieldNumber(s);
        if (!n) return std::string(s);
        // One deleted field makes the whole expression fail, so no half-renumbered key comes back.
        if (renumbering.IsDeleted(*n)) return std::nullopt;
        const auto core = trimSpaces(s);
        // Offset of the number within the stretch, so the blanks on both sides can be put back:
        // with field 3 deleted, " 4 " becomes " 3 ".
        const auto lead = static_cast<std::size_t>(core.data() - s.data());
        return std::string(s.substr(0, lead))
            .append(std::to_string(renumbering.NewNumber(*n)))
            .append(s.substr(lead + core.size()));
    });
}

// Each kind of use is listed once, however many conditions or keys name the field. Ask with
// numbers from 1, because 0 would match a layer without labels.
std::vector<std::string> UsesOfField(const FieldReferences& refs, std::int32_t fieldNumber) {
    std::vector<std::string> uses;
    if (refs.AtrLabNo == fieldNumber) uses.emplace_back("ラベル");
    // Conditions count from 0, hence the 1 added before comparing.
    if (std::any_of(refs.ConditionFields.begin(), refs.ConditionFields.end(),
                    [&](std::int16_t f) { return f + 1 == fieldNumber; }))
        uses.emplace_back("サブレイヤの条件");
    if (std::any_of(refs.AtrKeys.begin(), refs.AtrKeys.end(), [&](const std::string& key) {
            const auto fields = KeyExpressionFields(key);
            return std::find(fields.begin(), fields.end(), fieldNumber) != fields.end();
        }))
        uses.emplace_back("外部データのリンクキー");
    return uses;
}

std::string FieldInUseMessage(std::string_view fieldName, const std::vector<std::string>& uses) {
    std::string list;
    for (const auto& use : uses) {
        if (!list.empty()) list += "、";
        list += use;
    }
    return std::string("項目「").append(fieldName).append("」は").append(list).append(
        "で使われているため削除できません。");
}

FieldReferences Renumber(const FieldReferences& refs, const FieldRenumbering& renumbering) {
    FieldReferences out = refs;
    // NewNumber gives 0 for a deleted field, which would read as no labels, so such a number is
    // left alone.
    if (!renumbering.IsDeleted(refs.AtrLabNo)) out.AtrLabNo = renumbering.NewNumber(refs.AtrLabNo);
    for (auto& f : out.ConditionFields) {
        const std::int32_t number = f + 1;
        // Converts to the 1-based number and back: with field 2 deleted, a stored 4 is field 5,
        // becomes 4 and is stored as 3. Negative values are not touched.
        if (number >= 1 && !renumbering.IsDeleted(number))
            f = static_cast<std::int16_t>(renumbering.NewNumber(number) - 1);
    }
    // A key that refers to a deleted field yields nullopt and keeps its old text.
    for (auto& key : out.AtrKeys)
        if (auto renumbered = RenumberKeyExpression(key, renumbering)) key = *renumbered;
    return out;
}

}  // namespace dorn::fieldNames
