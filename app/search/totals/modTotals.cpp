#include "app/search/totals/modTotals.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <numeric>
#include <optional>
#include <utility>

#include "app/startup/form_support.h"
#include "app/attributes/modLinkTable.h"
#include "app/attributes/modLinkKeys.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/grid.h"
#include "app/startup/main_services.h"
#include "common/ui/messagebox.h"
#include "common/vb/dates.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn::modTotals {

namespace {

// The first two fields of an attribute table are its keys.
constexpr int kKeyFields = 2;
constexpr int kMaxSumDecimals = 14;

using dorn::form_units::q;

std::string cellText(const dao::Value& v) { return modFunc::NullToDefault(v).toString(); }

// Painting of the result grid is off for the whole fill and on again on every way out.
struct PaintingOff {
    ui::Grid& grid;
    explicit PaintingOff(ui::Grid& g) : grid(g) { grid.setRedraw(false); }
    ~PaintingOff() { grid.setRedraw(true); }
};

// The text of a stored text, without a copy.
std::string_view textOf(const dao::Value& v) { return std::get<std::string>(v.raw()); }

// A value into a result cell as cellText spells it.
void putCell(ui::Grid& grid, int col, int row, const dao::Value& v) {
    if (v.isText()) grid.setTextUtf8(col, row, textOf(v));
    else grid.setTextUtf8(col, row, cellText(v));
}

int thisYear() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

// One condition with its operator decided once and its value read as a date or a number
// the first time a record is compared with one (a value of the wrong kind is an error only
// then, as it is for a single test).
class ConditionTest {
public:
    ConditionTest(std::string_view op, std::string_view value) : value_(value), year_(thisYear()) {
        static constexpr std::pair<std::string_view, Kind> kinds[] = {
            {"＝", Kind::Equal}, {"＜", Kind::Less}, {"＞", Kind::Greater}, {"≦", Kind::LessEqual}, {"≧", Kind::GreaterEqual}};
        for (const auto& [symbol, kind] : kinds)
            if (op == symbol) kind_ = kind;
    }
    bool operator()(const dao::Value& v) const {
        if (kind_ == Kind::Equal) return modLinkKeys::MatchWildcard(value_, v.isText() ? textOf(v) : cellText(v));
        if (kind_ == Kind::Any) return true;
        // A Null is neither a date nor a number here, so it fails every range.
        if (v.isText()) {
            const std::string_view text = textOf(v);
            if (auto d = vb::parseDate(text, year_)) return compare(d->serial, date());
            if (auto x = vb::parseNumber(text)) return compare(*x, number());
            return false;
        }
        if (v.isInteger() || v.isReal()) return compare(v.toDouble(), number());
        return false;
    }

private:
    enum class Kind { Any, Equal, Less, Greater, LessEqual, GreaterEqual };
    double date() const {
        if (!date_) date_ = vb::CDate(value_).serial;
        return *date_;
    }
    double number() const {
        if (!number_) number_ = vb::CDbl(value_);
        return *number_;
    }
    bool compare(double left, double right) const {
        switch (kind_) {
            case Kind::Less: return left < right;
            case Kind::Greater: return left > right;
            case Kind::LessEqual: return left <= right;
            default: return left >= right;
        }
    }
    std::string value_;
    int year_;
    Kind kind_ = Kind::Any;
    mutable std::optional<double> date_, number_;
};

bool isBlankText(const dao::Value& v) { return v.isText() && v.toString().empty(); }

std::vector<std::string> fieldNames(dao::Database& db, std::string_view table) {
    std::vector<std::string> names;
    for (const auto& f : db.GetTableDef(table).Fields) names.push_back(f.Name);
    return names;
}

// The column a chosen field reads: attribute mode the field k + 1, link mode the column
// k - 1 of the table.
std::string columnOf(const std::vector<std::string>& names, TargetMode mode, const TotalField& f) {
    const int index = mode == TargetMode::Attribute ? f.position + 1 : f.position - 1;
    const int first = mode == TargetMode::Attribute ? kKeyFields : 0;
    if (index < first || index >= int(names.size()))
        throw dao::Error(dao::err::ItemNotFound, "項目 '" + f.caption + "' はこのテーブルにありません。");
    return names[std::size_t(index)];
}

std::string columnList(const std::vector<std::string>& columns) {
    std::string out;
    for (const auto& c : columns) {
        if (!out.empty()) out += ", ";
        out += dao::bracketName(c);
    }
    return out;
}

// A totalled value as the attribute-mode sum adds it: the number the text spells, else
// its leading number; Null is 0. More than 14 decimals are rounded away.
double sumValue(const dao::Value& raw) {
    if (raw.IsNull()) return 0;
    if (raw.isInteger() || raw.isReal()) return raw.toDouble();
    const std::string text = raw.toString();
    const double x = vb::parseNumber(text).value_or(vb::Val(text));
    const auto point = text.find('.');
    if (point != std::string::npos && text.size() - point - 1 > std::size_t(kMaxSumDecimals))
        return vb::Round(x, kMaxSumDecimals);
    return x;
}

void setCaptions(ui::Grid& grid, const std::vector<TotalField>& fields, int firstCol) {
    for (std::size_t i = 0; i < fields.size(); ++i) grid.setText(firstCol + int(i), 0, q(fields[i].caption));
}

// Whether a walk of the field's values meets one that fails the test.
template <class Unsuitable>
bool anyValue(dao::Database& db, std::string_view table, int fieldIndex, Unsuitable unsuitable) {
    auto rs = db.OpenRecordset(dao::bracketName(table), dao::RecordsetType::ForwardOnly);
    if (fieldIndex < 0 || fieldIndex >= rs->FieldCount())
        throw dao::Error(dao::err::ItemNotFound, "項目がこのテーブルにありません。");
    for (; !rs->Eof(); rs->MoveNext())
        if (unsuitable(rs->Get(fieldIndex))) return true;
    return false;
}

}  // namespace

bool IsRangeOperator(std::string_view op) { return op == "＜" || op == "＞" || op == "≦" || op == "≧"; }

bool IsRangeValue(const dao::Value& value) {
    return modFunc::IsNullOrNonNumeric(value) || (value.isText() && vb::IsDate(value.toString()));
}

bool IsRangeText(std::string_view text) { return IsRangeValue(dao::Value(text)); }

bool TestCondition(const dao::Value& v, std::string_view op, std::string_view conditionValue) {
    return ConditionTest(op, conditionValue)(v);
}

bool FieldAllowsRanges(dao::Database& db, std::string_view table, int fieldIndex) {
    return !anyValue(db, table, fieldIndex, [](const dao::Value& v) { return !IsRangeValue(v); });
}

bool FieldHasUnsuitableSumData(dao::Database& db, std::string_view table, int fieldIndex, TargetMode mode) {
    if (mode == TargetMode::Attribute)
        return anyValue(db, table, fieldIndex, [](const dao::Value& v) { return !IsRangeValue(v); });
    return anyValue(db, table, fieldIndex, [](const dao::Value& v) { return !modFunc::IsNullOrNonNumeric(v); });
}

bool RunConditionList(dao::Database& db, std::string_view table, std::string_view code, TargetMode mode,
                      const std::vector<Condition>& conditions, ui::Grid& result) {
    PaintingOff painting(result);
    std::unique_ptr<dao::Recordset> rs;
    if (mode == TargetMode::Attribute) {
        try {
            rs = db.OpenRecordset(dao::bracketName(table), dao::RecordsetType::ForwardOnly);
            result.setMaxRows(0);
            if (rs->Eof()) rs.reset();
        } catch (const std::exception&) {
            rs.reset();
        }
        if (!rs) {
            result.setMaxRows(0);
            result.setMaxCols(0);
            return false;
        }
    }
    try {
        if (!rs) {
            rs = db.OpenRecordset(dao::bracketName(table), dao::RecordsetType::ForwardOnly);
            result.setMaxRows(0);
        }
        const int fields = rs->FieldCount();
        // The conditions in the order they are tested: attribute mode field by field,
        // each field's rows top to bottom; link mode row by row.
        struct Test {
            int field;
            ConditionTest test;
        };
        std::vector<Test> tests;
        if (mode == TargetMode::Attribute) {
            result.setMaxCols(fields - kKeyFields);
            for (int i = kKeyFields; i < fields; ++i) result.setText(i - kKeyFields + 1, 0, q(rs->FieldName(i)));
            for (const auto& c : conditions)
                if (c.item >= 0 && c.item + kKeyFields < fields)
                    tests.push_back({c.item + kKeyFields, ConditionTest(c.op, c.value)});
            std::stable_sort(tests.begin(), tests.end(),
                             [](const Test& a, const Test& b) { return a.field < b.field; });
        } else {
            if (!rs->Eof()) {
                result.setMaxCols(fields);
                for (int c = 1; c <= fields; ++c) result.setText(c, 0, q(modLinkTable::GetLinkColumnCaption(code, c)));
            }
            for (const auto& c : conditions) tests.push_back({c.item, ConditionTest(c.op, c.value)});
        }
        const int first = mode == TargetMode::Attribute ? kKeyFields : 0;
        for (; !rs->Eof(); rs->MoveNext()) {
            bool keep = true;
            for (const auto& t : tests) {
                if (t.field < 0 || t.field >= fields)
                    throw dao::Error(dao::err::ItemNotFound, "項目が選択されていない条件があります。");
                const dao::Value& v = rs->Peek(t.field);
                if ((mode == TargetMode::Link && isBlankText(v)) || !t.test(v)) {
                    keep = false;
                    break;
                }
            }
            if (!keep) continue;
            result.appendRows();
            const int row = result.maxRows();
            for (int j = first; j < fields; ++j) putCell(result, j - first + 1, row, rs->Peek(j));
        }
        return true;
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
}

namespace {

// Attribute mode: every chosen field of a record read by one query, so records that share
// their keys cannot mix; sorted on the grouping texts and walked once.
bool groupInMemory(dao::Database& db, std::string_view table, const std::vector<TotalField>& groups,
                   const std::vector<TotalField>& sums, bool count, ui::Grid& result) {
    const std::size_t n = groups.size(), m = sums.size();
    result.setMaxCols(int(count ? n + 1 : n + m));
    setCaptions(result, groups, 1);
    setCaptions(result, sums, int(n) + 1);

    const auto names = fieldNames(db, table);
    std::vector<std::string> columns;
    for (const auto& g : groups) columns.push_back(columnOf(names, TargetMode::Attribute, g));
    for (const auto& s : sums) columns.push_back(columnOf(names, TargetMode::Attribute, s));
    auto rs = db.OpenRecordset(
        "SELECT " + columnList(columns) + " FROM " + dao::bracketName(table) + " ORDER BY [Group], [DatID]",
        dao::RecordsetType::ForwardOnly);
    std::vector<std::string> keys;
    std::vector<double> values;
    std::size_t records = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++records) {
        for (std::size_t i = 0; i < n; ++i) keys.push_back(cellText(rs->Get(int(i))));
        for (std::size_t k = 0; k < m; ++k) values.push_back(sumValue(rs->Get(int(n + k))));
    }
    rs->Close();
    if (records == 0) {
        result.setMaxRows(0);
        return false;
    }

    std::vector<std::uint32_t> order(records);
    std::iota(order.begin(), order.end(), 0u);
    auto keyOf = [&](std::uint32_t r, std::size_t i) -> const std::string& { return keys[r * n + i]; };
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (std::size_t i = 0; i < n; ++i) {
            if (const int c = keyOf(a, i).compare(keyOf(b, i)); c != 0) return c < 0;
        }
        return false;
    });
    auto sameKeys = [&](std::uint32_t a, std::uint32_t b) {
        for (std::size_t i = 0; i < n; ++i)
            if (keyOf(a, i) != keyOf(b, i)) return false;
        return true;
    };

    result.setMaxRows(0);
    for (std::size_t at = 0; at < records;) {
        const std::uint32_t head = order[at];
        std::size_t end = at + 1;
        while (end < records && sameKeys(head, order[end])) ++end;
        result.appendRows();
        const int rows = result.maxRows();
        for (std::size_t i = 0; i < n; ++i) result.setTextUtf8(int(i) + 1, rows, keyOf(head, i));
        if (count) {
            result.setText(int(n) + 1, rows, QString::number(qulonglong(end - at)));
        } else {
            for (std::size_t k = 0; k < m; ++k) {
                double sum = 0;
                for (std::size_t r = at; r < end; ++r) sum += values[order[r] * m + k];
                result.setTextUtf8(int(n + k) + 1, rows, vb::CStr(sum));
            }
        }
        at = end;
    }
    if (count) result.setText(int(n) + 1, 0, QStringLiteral("(Count)"));
    return true;
}

// Link mode: one grouping query over the linked table's real column names.
bool groupInDatabase(dao::Database& db, std::string_view table, const std::vector<TotalField>& groups,
                     const std::vector<TotalField>& sums, bool count, ui::Grid& result) {
    const std::size_t n = groups.size();
    result.setMaxCols(0);
    for (const auto& g : groups) {
        result.appendCols();
        result.setText(result.maxCols(), 0, q(g.caption));
    }
    if (count) result.appendCols();
    for (const auto& s : sums) {
        result.appendCols();
        result.setText(result.maxCols(), 0, q(s.caption));
    }

    const auto names = fieldNames(db, table);
    std::vector<std::string> groupColumns, sumColumns;
    for (const auto& g : groups) groupColumns.push_back(columnOf(names, TargetMode::Link, g));
    for (const auto& s : sums) sumColumns.push_back(columnOf(names, TargetMode::Link, s));
    std::string sql;
    if (count) {
        const std::string list = columnList(groupColumns);
        sql = "SELECT " + list + ", Count(*) AS " + dao::bracketName("tmp_" + std::to_string(groups[0].position)) +
              " FROM " + dao::bracketName(table) + " GROUP BY " + list + " ORDER BY " + list;
    } else {
        sql = GroupSumQuery(table, groupColumns, sumColumns, sums);
        result.setMaxRows(0);
        if (QueryLength(sql) > kMaxSumQueryLength) {
            ShowMessage("集計に使用する項目が多すぎます。", ui::Exclamation, modGlobal::MainTitle);
            return false;
        }
    }
    auto rs = db.OpenRecordset(sql, dao::RecordsetType::ForwardOnly);
    result.setMaxRows(0);
    const int cols = result.maxCols();
    for (; !rs->Eof(); rs->MoveNext()) {
        result.appendRows();
        const int row = result.maxRows();
        for (int c = 1; c <= cols; ++c) putCell(result, c, row, rs->Peek(c - 1));
    }
    rs->Close();
    if (count) result.setText(int(n) + 1, 0, QStringLiteral("(Count)"));
    return true;
}

bool runGroups(dao::Database& db, std::string_view table, TargetMode mode, const std::vector<TotalField>& groups,
               const std::vector<TotalField>& sums, bool count, ui::Grid& result) {
    PaintingOff painting(result);
    try {
        if (groups.empty() || (!count && sums.empty()))
            throw dao::Error(dao::err::ItemNotFound, "集計する項目が選択されていません。");
        return mode == TargetMode::Attribute ? groupInMemory(db, table, groups, sums, count, result)
                                             : groupInDatabase(db, table, groups, sums, count, result);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
}

}  // namespace

bool RunGroupCount(dao::Database& db, std::string_view table, TargetMode mode, const std::vector<TotalField>& groups,
                   ui::Grid& result) {
    return runGroups(db, table, mode, groups, {}, true, result);
}

bool RunGroupSum(dao::Database& db, std::string_view table, TargetMode mode, const std::vector<TotalField>& groups,
                 const std::vector<TotalField>& sums, ui::Grid& result) {
    return runGroups(db, table, mode, groups, sums, false, result);
}

std::string GroupSumQuery(std::string_view table, const std::vector<std::string>& groupColumns,
                          const std::vector<std::string>& sumColumns, const std::vector<TotalField>& sums) {
    const std::string list = columnList(groupColumns);
    std::string sql = "SELECT " + list;
    for (std::size_t k = 0; k < sumColumns.size(); ++k) {
        sql += ", Sum(Val(Format(" + dao::bracketName(sumColumns[k]) + ", \"0.0000000\"))) AS ";
        sql += dao::bracketName("tmp_" + std::to_string(sums[k].position));
    }
    sql += " FROM " + dao::bracketName(table) + " GROUP BY " + list + " ORDER BY " + list;
    return sql;
}

std::size_t QueryLength(std::string_view sql) {
    return std::size_t(
        std::count_if(sql.begin(), sql.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace dorn::modTotals
