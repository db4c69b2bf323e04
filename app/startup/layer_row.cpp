/*
 * Turns the current record of a layer recordset into a LayerEntry. Reader maps column names to
 * field positions once, then its getters fetch from whichever record the recordset stands on, so
 * one Reader serves a whole loop while the caller moves the recordset. The typed getters share one
 * path: value() finds the field, a Null gives the caller's default or raises an error, and the
 * rest is converted. readColumns and readOptionalColumns apply these getters to an entry, and
 * split undoes the packing done by color for writing back.
 */
#include "app/startup/layer_row.h"

#include <algorithm>
#include <exception>

#include "common/vb/error.h"
#include "common/vb/strings.h"

namespace dorn::layer_row {
namespace {

// Changes only the ASCII letters A to Z, whatever the locale; the bytes of Japanese characters in
// a UTF-8 name pass through unchanged.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Text goes through the number parser, and text that is no number raises a type mismatch. Callers
// deal with Null first.
double number(const dao::Value& v) {
    if (v.isInteger() || v.isReal()) return v.toDouble();
    const std::string s = v.toString();
    if (auto d = vb::parseNumber(s)) return *d;
    vb::raise(vb::TypeMismatch);
}

[[noreturn]] void nullUsed() { vb::raise(vb::InvalidUseOfNull); }

}  // namespace

Reader::Reader(const dao::Recordset& rs) : rs_(rs) {
    // emplace keeps the first entry, so of two fields whose names differ only in letter case the
    // earlier one is read. The recordset is held by reference and must outlive the Reader.
    for (int i = 0; i < rs.FieldCount(); ++i) index_.emplace(lower(rs.FieldName(i)), i);
}

bool Reader::has(std::string_view column) const { return index_.contains(lower(column)); }

// The reference returned points at current_, which the next call overwrites: finish with one
// column before reading another.
const dao::Value& Reader::value(std::string_view column) const {
    auto it = index_.find(lower(column));
    if (it == index_.end())
        throw dao::Error(dao::err::ItemNotFound, "この コレクションには項目 '" + std::string(column) + "' がありません。");
    current_ = rs_.Get(it->second);
    return current_;
}

std::string Reader::text(std::string_view column, std::optional<std::string> nullGives) const {
    const dao::Value& v = value(column);
    if (v.IsNull()) {
        if (!nullGives) nullUsed();
        return *nullGives;
    }
    return v.toString();
}

std::int16_t Reader::integer(std::string_view column, std::optional<std::int16_t> nullGives) const {
    const dao::Value& v = value(column);
    if (v.IsNull()) {
        if (!nullGives) nullUsed();
        return *nullGives;
    }
    return vb::CInt(number(v));
}

std::int32_t Reader::longInt(std::string_view column, std::optional<std::int32_t> nullGives) const {
    const dao::Value& v = value(column);
    if (v.IsNull()) {
        if (!nullGives) nullUsed();
        return *nullGives;
    }
    // Passing through double loses nothing here, as it holds every 32-bit integer exactly.
    return vb::CLng(number(v));
}

bool Reader::flag(std::string_view column, std::optional<bool> nullGives) const {
    const dao::Value& v = value(column);
    if (v.IsNull()) {
        if (!nullGives) nullUsed();
        return *nullGives;
    }
    // Text other than true or false falls through to the number test: "0" gives false, "-1" true,
    // and a word raises a type mismatch.
    if (v.isText()) {
        const std::string t = lower(vb::Trim(v.toString()));
        if (t == "true") return true;
        if (t == "false") return false;
    }
    return number(v) != 0;
}

double Reader::real(std::string_view column, std::optional<double> nullGives) const {
    const dao::Value& v = value(column);
    if (v.IsNull()) {
        if (!nullGives) nullUsed();
        return *nullGives;
    }
    return number(v);
}

vb::Currency Reader::currency(std::string_view column, std::optional<vb::Currency> nullGives) const {
    const dao::Value& v = value(column);
    if (v.IsNull()) {
        if (!nullGives) nullUsed();
        return *nullGives;
    }
    return vb::Currency::fromDouble(number(v));
}

std::int32_t Reader::color(std::string_view r, std::string_view g, std::string_view b, bool nullGivesZero) const {
    const std::optional<std::int16_t> def = nullGivesZero ? std::optional<std::int16_t>(0) : std::nullopt;
    auto component = [&](std::string_view column) -> std::int32_t {
        // The 16-bit conversion comes before the cap, so 300 becomes 255 but 40000 is an error.
        const std::int16_t c = integer(column, def);
        if (c < 0) vb::raise(vb::InvalidCall);
        return std::min<std::int32_t>(c, 255);
    };
    const std::int32_t red = component(r), green = component(g), blue = component(b);
    // Components 300, 128, 0 give 255 + 256 * 128 + 0 = 33023.
    return red + 256 * green + 65536 * blue;
}

void readColumns(const Reader& row, LayerEntry& l, const LayerColumns& rules) {
    constexpr std::nullopt_t required = std::nullopt;
    l.Name = row.text("Name", required);
    l.Code = row.text("Code", required);
    l.Type = row.integer("Type", required);
    l.Draw = row.flag("Draw", required);
    l.FileType = row.text("FileType", required);
    l.Color = row.color("ColorR", "ColorG", "ColorB", rules.colorNullGivesZero);
    l.PgnColor = row.color("PgnColorR", "PgnColorG", "PgnColorB", true);
    l.Style = row.integer("Style", required);
    l.PgnStyle = row.integer("PgnStyle", required);
    l.Width = row.integer("Width", required);
    // The column holds the opposite of the field, here and for PgnMode. SaveLayerTable negates
    // both again, so the two sides must change together.
    l.FillMode = !row.flag("FillMode", required);
    l.PgnMode = !row.flag("PgnMode", required);
    l.FontName = row.text("FontName", "");
    l.FontSize = row.integer("FontSize", rules.fontSize);
    l.FontPos = row.integer("FontPos", rules.fontPos);
    l.FontUline = row.integer("FontUline", required);
    l.FontStyle = row.longInt("FontStyle", rules.fontStyle);
    l.AtrLabNo = row.longInt("AtrLabNo", 0);
    l.FontStrike = row.integer("FontStrike", required);
    l.Index = row.longInt("Index", rules.index);
    l.BMPPath = row.text("BMPPath", "");
    l.BMPPos = row.integer("BMPPos", 0);
    l.FontColor = row.color(rules.fontColor[0], rules.fontColor[1], rules.fontColor[2], true);
    l.BMPAPath = row.text("BMPAPath", "");
    l.MinScale = row.longInt("MinScale", rules.minScale);
    l.MaxScale = row.currency("MaxScale", rules.maxScale);
    l.IsActive = row.flag("IsActive", required);
    l.IsEdit = row.flag("IsEdit", required);
}

void readOptionalColumns(const Reader& row, LayerEntry& l, double bmpMin, double bmpMax) {
    // The assignment inside read() happens only after the getter has returned, so a failed read
    // leaves the field untouched.
    auto optional = [](auto read) {
        try {
            read();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    // A Null counts as unreadable too. This fallback must run before the two scale reads below,
    // which replace its range wherever their own columns can be read.
    if (!optional([&] { l.BMPUseScale = row.flag("BMPUseScale", std::nullopt); })) {
        l.BMPUseScale = false;
        l.BMPMinScale = bmpMin;
        l.BMPMaxScale = bmpMax;
    }
    optional([&] { l.BMPMinScale = row.real("BMPMinScale", std::nullopt); });
    optional([&] { l.BMPMaxScale = row.real("BMPMaxScale", std::nullopt); });
    optional([&] { l.IsLabelOnly = row.flag("IsLabelOnly", std::nullopt); });
    optional([&] { l.IsSubLayer = row.flag("IsSubLayer", std::nullopt); });
    optional([&] { l.ZMax = row.real("ZMax", 1.0); });
    optional([&] { l.ZMin = row.real("ZMin", 1.0); });
}

// 33023 gives 255, 128 and 0; bits above the lowest 24 are dropped.
Rgb split(std::int32_t color) { return {color & 255, (color / 256) & 255, (color / 65536) & 255}; }

}  // namespace dorn::layer_row
