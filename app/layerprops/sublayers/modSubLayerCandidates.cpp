/*
 * Turns one field of the table named "A_" plus the layer code into candidate classes, and answers
 * whether the values of a field can be put in order. Distinct values become one candidate each,
 * while ranges are worked out from two extremes alone and written as texts that can later be split
 * back into their bounds. The database reads are single forward passes, and the tests stop at the
 * first value that decides the answer. Nothing is remembered between calls except in the cache,
 * which keeps its answers until it is cleared.
 */
#include "app/layerprops/sublayers/modSubLayerCandidates.h"

#include <cmath>

#include "app/layerprops/sublayers/modSubLayerData.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/vb/dates.h"
#include "common/vb/numbers.h"

namespace dorn::modSubLayerCandidates {
namespace {

// Joins the bounds when a range text is built and is searched for when it is split, so both uses
// depend on this exact text, spaces included.
const std::string kWave = " ～ ";

// A statement parameter can stand for a value but not for a table or column, so the names are put
// into the text through bracketName.
std::string distinctSql(const std::string& code, const std::string& field, bool notNull) {
    return "SELECT DISTINCT " + dao::bracketName(field) + " FROM " + dao::bracketName("A_" + code) +
           (notNull ? " WHERE " + dao::bracketName(field) + " IS NOT NULL" : std::string());
}

bool numberOrDate(const std::string& s) { return vb::IsNumeric(s) || vb::IsDate(s); }

// Null, empty, a number or a date.
bool plainOrDate(const dao::Value& v) {
    // A value that is not text passes at once, which also keeps std::get below from being asked
    // for a string the value does not hold.
    if (v.IsNull() || !v.isText()) return true;
    const auto& s = std::get<std::string>(v.raw());
    return s.empty() || numberOrDate(s);
}

}  // namespace

std::vector<Candidate> ListUniqueValues(dao::Database& db, const std::string& code, const std::string& field,
                                        const RandomSource& rnd) {
    std::vector<Candidate> out;
    auto rs = db.OpenRecordset(distinctSql(code, field, false), dao::RecordsetType::ForwardOnly);
    for (; !rs->Eof(); rs->MoveNext()) {
        const auto v = rs->Get(0);
        if (v.IsNull()) continue;
        auto text = v.toString();
        if (text.empty()) continue;
        // A draw below 1 times 16777215 (0xFFFFFF) rounds to a value from 0 to 16777215. A draw of
        // 0.5 gives 8388607.5, which half-even rounding makes 8388608. Two values may draw the
        // same colour.
        out.push_back({static_cast<std::int32_t>(vb::roundHalfEven(rnd() * 16777215.0)), std::move(text)});
    }
    return out;
}

std::optional<std::pair<double, double>> ValueExtremes(dao::Database& db, const std::string& code,
                                                       const std::string& field) {
    auto rs = db.OpenRecordset(distinctSql(code, field, true), dao::RecordsetType::ForwardOnly);
    std::optional<std::pair<double, double>> out;
    for (; !rs->Eof(); rs->MoveNext()) {
        const auto v = rs->Get(0);
        double d;
        if (v.isText()) {
            const auto& s = std::get<std::string>(v.raw());
            if (s.empty()) continue;
            // One text that is not a number voids the whole result, even when extremes have
            // already been gathered. The caller gets the same nullopt as for a field without
            // values.
            if (!vb::IsNumeric(s)) return std::nullopt;
            d = vb::CDbl(s);
        } else {
            d = v.toDouble();
        }
        // The first non-empty value seeds both ends, so an empty text never adds a 0.
        if (!out) out.emplace(d, d);
        out->first = std::min(out->first, d);
        out->second = std::max(out->second, d);
    }
    return out;
}

std::vector<Candidate> ValueRanges(double min, double max, int k, int family) {
    std::vector<Candidate> out;
    if (k < 1) return out;
    // c is the strength of the two channels outside the family: 255 gives white, and lower values
    // give a deeper colour. A family other than 1 or 2 is painted as blue.
    auto paint = [family](int c) {
        switch (family) {
        case 1: return modSubLayerData::RGB(255, c, c);
        case 2: return modSubLayerData::RGB(c, 255, c);
        default: return modSubLayerData::RGB(c, c, 255);
        }
    };
    // Equal extremes would make the shade formula below divide by zero, so k plays no part here.
    if (max == min) {
        out.push_back({paint(255), vb::CStr(min) + kWave + vb::CStr(max)});
        return out;
    }
    std::vector<double> b(static_cast<std::size_t>(k) + 1);
    // k ranges need k + 1 bounds: 0 to 10 in 4 ranges gives 0, 2.5, 5, 7.5 and 10. Each bound is
    // computed from min, not from its neighbour, so rounding errors do not add up.
    for (int j = 0; j <= k; ++j) b[static_cast<std::size_t>(j)] = (max - min) / k * j + min;
    for (int i = 1; i <= k; ++i) {
        const double lower = b[static_cast<std::size_t>(i - 1)];
        // In the same example the lower bounds 0, 2.5, 5 and 7.5 give 255, 191.25, 127.5 and
        // 63.75, rounded to 255, 191, 128 and 64.
        const int c = static_cast<int>(vb::roundHalfEven(255 - 255 * (lower - min) / (max - min)));
        out.push_back({paint(c), vb::CStr(lower) + kWave + vb::CStr(b[static_cast<std::size_t>(i)])});
    }
    return out;
}

// Draws of 0.2, 0.5 and 0.9 become 0.6, 1.5 and 2.7, so floor plus one gives 1, 2 and 3.
int RandomFamily(const RandomSource& rnd) { return static_cast<int>(std::floor(rnd() * 3)) + 1; }

std::string RangeLower(const std::string& text) {
    const auto at = text.find(kWave);
    // A text without the separator is returned whole by both functions, so a single value serves
    // as its own lower and upper bound.
    return at == std::string::npos ? text : text.substr(0, at);
}

std::string RangeUpper(const std::string& text) {
    const auto at = text.rfind(kWave);
    // size() counts bytes, as rfind does. The wave sign takes more than one byte in UTF-8, so a
    // count of characters would cut in the wrong place.
    return at == std::string::npos ? text : text.substr(at + kWave.size());
}

bool AllowsRanges(dao::Database& db, const std::string& code, const std::string& field) {
    auto rs = db.OpenRecordset("SELECT " + dao::bracketName(field) + " FROM " + dao::bracketName("A_" + code),
                               dao::RecordsetType::ForwardOnly);
    std::int64_t rows = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++rows)
        if (!plainOrDate(rs->Get(0))) return false;
    // Null and empty rows are counted too, so the limit concerns the rows of the table, not its
    // usable values.
    return rows >= 2;
}

bool OrderableCache::ForAttributes(dao::Database& db, const std::string& code, const std::string& field) {
    const auto key = std::make_pair("A_" + code, field);
    if (const auto it = known_.find(key); it != known_.end()) return it->second;
    bool result = true;
    auto rs = db.OpenRecordset("SELECT " + dao::bracketName(field) + " FROM " + dao::bracketName("A_" + code),
                               dao::RecordsetType::ForwardOnly);
    // A table without rows leaves the answer true, unlike in ForLink. If reading throws, nothing
    // is stored and the next call reads again.
    for (; result && !rs->Eof(); rs->MoveNext()) result = plainOrDate(rs->Get(0));
    known_[key] = result;
    return result;
}

bool OrderableCache::ForLink(dao::Database& db, const std::string& table, int fieldNo) {
    // Link columns by number, kept apart from attribute fields by the key's first part.
    std::string column = std::to_string(fieldNo);
    column.insert(column.begin(), '#');
    const auto key = std::make_pair(table, std::move(column));
    if (const auto it = known_.find(key); it != known_.end()) return it->second;
    auto rs = db.OpenRecordset("SELECT * FROM " + dao::bracketName(table), dao::RecordsetType::ForwardOnly);
    bool result = !rs->Eof();
    const int col = fieldNo + 1;
    // Checked even when the table is empty, so a bad column number raises an error instead of
    // passing as false. The throw comes before the answer is stored.
    if (col < 0 || col >= rs->FieldCount()) throw dao::Error(dao::err::ItemNotFound, "このコレクションには項目がありません。");
    for (; result && !rs->Eof(); rs->MoveNext()) result = plainOrDate(rs->Get(col));
    known_[key] = result;
    return result;
}

}  // namespace dorn::modSubLayerCandidates
