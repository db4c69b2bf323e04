#include "app/search/totals/modTotals.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>

#include "app/startup/form_support.h"
#include "app/attributes/modLinkTable.h"
#include "app/attributes/modLinkKeys.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/grid.h"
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

std::optional<vb::Date> dateOf(const dao::Value& v) {
    if (!v.isText()) return std::nullopt;
    return vb::parseDate(v.toString());
}

std::optional<double> numberOf(const dao::Value& v) {
    if (v.isInteger() || v.isReal()) return v.toDouble();
    if (v.isText()) return vb::parseNumber(v.toString());
    return std::nullopt;
}

// Result rows added one at a time: the grid's row count grows by doubling, so a long fill
// stays linear, and is cut to the rows written at the end (also on an error).
class RowsWritten {
public:
    explicit RowsWritten(ui::Grid& grid) : grid_(grid) {}
    ~RowsWritten() { grid_.setMaxRows(rows_); }
    RowsWritten(const RowsWritten&) = delete;
    RowsWritten& operator=(const RowsWritten&) = delete;
    // The number of the new row.
    int add() {
        ++rows_;
        if (grid_.maxRows() < rows_) grid_.setMaxRows(std::max(rows_, 2 * grid_.maxRows()));
        return rows_;
    }

private:
    ui::Grid& grid_;
    int rows_ = 0;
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

bool compare(double left, std::string_view op, double right) {
    if (op == "＜") return left < right;
    if (op == "＞") return left > right;
    if (op == "≦") return left <= right;
    return left >= right;
}

}  // namespace

bool IsRangeOperator(std::string_view op) { return op == "＜" || op == "＞" || op == "≦" || op == "≧"; }

bool IsRangeValue(const dao::Value& value) {
    return modFunc::IsNullOrNonNumeric(value) || (value.isText() && vb::IsDate(value.toString()));
}

bool IsRangeText(std::string_view text) { return IsRangeValue(dao::Value(text)); }

bool TestCondition(const dao::Value& v, std::string_view op, std::string_view conditionValue) {
    if (op == "＝") return modLinkKeys::MatchWildcard(conditionValue, cellText(v));
    if (!IsRangeOperator(op)) return true;
    // A Null is neither a date nor a number here, so it fails every range.
    if (auto d = dateOf(v)) return compare(d->serial, op, vb::CDate(conditionValue).serial);
    if (auto x = numberOf(v)) return compare(*x, op, vb::CDbl(conditionValue));
    return false;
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
            const Condition* condition;
        };
        std::vector<Test> tests;
        if (mode == TargetMode::Attribute) {
            result.setMaxCols(fields - kKeyFields);
            for (int i = kKeyFields; i < fields; ++i) result.setText(i - kKeyFields + 1, 0, q(rs->FieldName(i)));
            for (const auto& c : conditions)
                if (c.item >= 0 && c.item + kKeyFields < fields) tests.push_back({c.item + kKeyFields, &c});
            std::stable_sort(tests.begin(), tests.end(),
                             [](const Test& a, const Test& b) { return a.field < b.field; });
        } else {
            if (!rs->Eof()) {
                result.setMaxCols(fields);
                for (int c = 1; c <= fields; ++c) result.setText(c, 0, q(modLinkTable::GetLinkColumnCaption(code, c)));
            }
            for (const auto& c : conditions) tests.push_back({c.item, &c});
        }
        const int first = mode == TargetMode::Attribute ? kKeyFields : 0;
        RowsWritten listed(result);
        for (; !rs->Eof(); rs->MoveNext()) {
            bool keep = true;
            for (const auto& t : tests) {
                if (t.field < 0 || t.field >= fields)
                    throw dao::Error(dao::err::ItemNotFound, "項目が選択されていない条件があります。");
                const dao::Value v = rs->Get(t.field);
                if ((mode == TargetMode::Link && isBlankText(v)) ||
                    !TestCondition(v, t.condition->op, t.condition->value)) {
                    keep = false;
                    break;
                }
            }
            if (!keep) continue;
            const int row = listed.add();
            for (int j = first; j < fields; ++j) result.setText(j - first + 1, row, q(cellText(rs->Get(j))));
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
    RowsWritten written(result);
    for (std::size_t at = 0; at < records;) {
        const std::uint32_t head = order[at];
        std::size_t end = at + 1;
        while (end < records && sameKeys(head, order[end])) ++end;
        const int rows = written.add();
        for (std::size_t i = 0; i < n; ++i) result.setText(int(i) + 1, rows, q(keyOf(head, i)));
        if (count) {
            result.setText(int(n) + 1, rows, QString::number(qulonglong(end - at)));
        } else {
            for (std::size_t k = 0; k < m; ++k) {
                double sum = 0;
                for (std::size_t r = at; r < end; ++r) sum += values[order[r] * m + k];
                result.setText(int(n + k) + 1, rows, q(vb::CStr(sum)));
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
            ui::MsgBox("集計に使用する項目が多すぎます。", ui::Exclamation, modGlobal::MainTitle);
            return false;
        }
    }
    auto rs = db.OpenRecordset(sql, dao::RecordsetType::ForwardOnly);
    result.setMaxRows(0);
    const int cols = result.maxCols();
    {
        RowsWritten written(result);
        for (; !rs->Eof(); rs->MoveNext()) {
            const int row = written.add();
            for (int c = 1; c <= cols; ++c) result.setText(c, row, q(cellText(rs->Get(c - 1))));
        }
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
