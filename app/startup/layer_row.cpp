#include "app/startup/layer_row.h"

#include <algorithm>

#include "common/vb/error.h"
#include "common/vb/strings.h"

namespace dorn::layer_row {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

double number(const dao::Value& v) {
    if (v.isInteger() || v.isReal()) return v.toDouble();
    const std::string s = v.toString();
    if (auto d = vb::parseNumber(s)) return *d;
    vb::raise(vb::TypeMismatch);
}

[[noreturn]] void nullUsed() { vb::raise(vb::InvalidUseOfNull); }

}  // namespace

Reader::Reader(const dao::Recordset& rs) : rs_(rs) {
    for (int i = 0; i < rs.FieldCount(); ++i) index_.emplace(lower(rs.FieldName(i)), i);
}

bool Reader::has(std::string_view column) const { return index_.contains(lower(column)); }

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
    return vb::CLng(number(v));
}

bool Reader::flag(std::string_view column, std::optional<bool> nullGives) const {
    const dao::Value& v = value(column);
    if (v.IsNull()) {
        if (!nullGives) nullUsed();
        return *nullGives;
    }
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
        const std::int16_t c = integer(column, def);
        if (c < 0) vb::raise(vb::InvalidCall);
        return std::min<std::int32_t>(c, 255);
    };
    const std::int32_t red = component(r), green = component(g), blue = component(b);
    return red + 256 * green + 65536 * blue;
}

Rgb split(std::int32_t color) { return {color & 255, (color / 256) & 255, (color / 65536) & 255}; }

}  // namespace dorn::layer_row
