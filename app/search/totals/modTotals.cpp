#include "app/search/totals/modTotals.h"

#include <QString>
#include <sqlite3.h>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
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
#include "common/vb/strings.h"

namespace dorn::modTotals {

namespace {

// The first two fields of an attribute table are its keys.
constexpr int kKeyFields = 2;
constexpr int kMaxSumDecimals = 14;
constexpr int kRowsAtOnce = 1024;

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

// A value as cellText spells it, into out: a list spells a cell of every row, and a short
// text keeps out's own room.
std::string_view spell(const dao::Value& v, std::string& out) {
    if (v.isText()) return textOf(v);
    if (v.isInteger()) {
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, std::get<std::int64_t>(v.raw())).ptr;
        out.assign(digits, std::size_t(end - digits));
    } else {
        out = cellText(v);
    }
    return out;
}

// A value into a result cell as cellText spells it.
void putCell(ui::Grid& grid, int col, int row, const dao::Value& v) {
    std::string spelt;
    grid.setTextUtf8(col, row, spell(v, spelt));
}

int thisYear() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

// The number of a text of digits with at most one point among them, as vb::parseNumber
// reads it (such a text as it stands, correctly rounded); nullopt for any other text. Up to
// 15 digits with up to 22 decimals are a whole number over a power of ten, both exact in a
// double, so that their one rounded division is the correctly rounded value.
std::optional<double> plainDecimal(std::string_view text) {
    if (text.empty() || text.size() > 300) return std::nullopt;
    std::uint64_t whole = 0;
    int digits = 0, decimals = -1;
    bool any = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            any = true;
            if (digits > 0 || c != '0') ++digits;
            if (digits <= 15) whole = whole * 10 + std::uint64_t(c - '0');
            if (decimals >= 0) ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return std::nullopt;
        }
    }
    if (!any) return std::nullopt;
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (digits <= 15 && decimals <= 22) return decimals > 0 ? double(whole) / kTens[decimals] : double(whole);
    double x = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), x).ec != std::errc()) return std::nullopt;
    return x;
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
        // A pattern of stars alone matches any text: no value need be spelt for it.
        if (kind_ == Kind::Equal && value_.find_first_not_of('*') == std::string::npos) kind_ = Kind::Any;
    }
    bool operator()(const dao::Value& v) const {
        if (v.isText()) return (*this)(textOf(v));
        if (kind_ == Kind::Equal) return modLinkKeys::MatchWildcard(value_, cellText(v));
        if (kind_ == Kind::Any) return true;
        // A Null is neither a date nor a number here, so it fails every range.
        if (v.isInteger() || v.isReal()) return compare(v.toDouble(), number());
        return false;
    }
    // A stored text.
    bool operator()(std::string_view text) const {
        if (kind_ == Kind::Equal) return modLinkKeys::MatchWildcard(value_, text);
        if (kind_ == Kind::Any) return true;
        // Digits with at most one point are never a date (a date needs a separator), and
        // most stored numbers are written so.
        if (auto x = plainDecimal(text)) return compare(*x, number());
        if (auto d = vb::parseDate(text, year_)) return compare(d->serial, date());
        if (auto x = vb::parseNumber(text)) return compare(*x, number());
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

// A linked value as its sum adds it: rounded to seven decimals.
std::string roundedSum(const std::string& column) {
    return "Val(Format(" + dao::bracketName(column) + ", \"0.0000000\"))";
}

// A totalled value as the attribute-mode sum adds it: the number the text spells, else
// its leading number; Null is 0. More than 14 decimals are rounded away.
double sumText(std::string_view text) {
    auto number = plainDecimal(text);
    if (!number) number = vb::parseNumber(text);
    const double x = number ? *number : vb::Val(text);
    const auto point = text.find('.');
    if (point != std::string::npos && text.size() - point - 1 > std::size_t(kMaxSumDecimals))
        return vb::Round(x, kMaxSumDecimals);
    return x;
}

double sumValue(const dao::Value& raw) {
    if (raw.IsNull()) return 0;
    if (raw.isInteger() || raw.isReal()) return raw.toDouble();
    return sumText(textOf(raw));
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
    // Rows listed once the walk begins; the grid grows ahead of them by kRowsAtOnce.
    int listed = -1, rows = 0;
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
        const std::size_t shown = std::size_t(std::max(fields - first, 0));
        std::vector<std::optional<std::string_view>> texts(shown);
        std::vector<std::string_view> cells(shown);
        std::vector<std::string> spelt(shown);
        listed = 0;
        for (; !rs->Eof(); rs->MoveNext()) {
            bool keep = true;
            for (const auto& t : tests) {
                if (t.field < 0 || t.field >= fields)
                    throw dao::Error(dao::err::ItemNotFound, "項目が選択されていない条件があります。");
                const auto text = rs->PeekText(t.field);
                if (text ? (mode == TargetMode::Link && text->empty()) || !t.test(*text) : !t.test(rs->Peek(t.field))) {
                    keep = false;
                    break;
                }
            }
            if (!keep) continue;
            if (listed == rows) result.setMaxRows(rows += kRowsAtOnce);
            ++listed;
            rs->PeekTexts(first, int(shown), texts.data());
            for (std::size_t k = 0; k < shown; ++k)
                cells[k] = texts[k] ? *texts[k] : spell(rs->Peek(first + int(k)), spelt[k]);
            result.setRowUtf8(1, listed, cells);
        }
        result.setMaxRows(listed);
        return true;
    } catch (const std::exception& e) {
        if (listed >= 0) result.setMaxRows(listed);
        modFunc::ShowErrorMessage(e);
        return false;
    }
}

namespace {

// Records grouped on their key values as GROUP BY and ORDER BY see them (CompareStored),
// with no sort of the records: a hash finds each record's group, each group's sums add
// its values in the order its records come (the order a sorted walk adds them in), and
// only the groups are sorted at the end.
class Grouping {
public:
    Grouping(std::size_t keys, std::size_t sums) : n_(keys), m_(sums), probe_(keys), held_(keys), slots_(1024, 0) {}

    // The next record's key values, to be set before add: a value that stays as it is
    // until add, or one kept here.
    void key(std::size_t i, const dao::Value& v) { probe_[i] = &v; }
    void keyOwn(std::size_t i, dao::Value v) {
        held_[i] = std::move(v);
        probe_[i] = &held_[i];
    }
    // The record's group, made when its keys are new: only then are they copied.
    std::size_t add() {
        const auto equal = [&](const dao::Value* kept) { return same(kept, probe_.data()); };
        const auto keep = [&] {
            for (const dao::Value* v : probe_) keys_.push_back(*v);
        };
        return group(hashOf(probe_.data()), equal, keep);
    }
    // The record's group by its key texts, every key a text (attribute mode): as add gives
    // it for the same keys as text values.
    std::size_t addTexts(const std::string_view* keys) {
        std::size_t h = kHashSeed;
        for (std::size_t i = 0; i < n_; ++i) h = mix(h, std::hash<std::string_view>{}(keys[i]));
        const auto equal = [&](const dao::Value* kept) { return sameTexts(kept, keys); };
        const auto keep = [&] {
            for (std::size_t i = 0; i < n_; ++i) keys_.emplace_back(std::string(keys[i]));
        };
        return group(h, equal, keep);
    }
    void sum(std::size_t g, std::size_t k, double x) {
        sums_[g * m_ + k] += x;
        summed_[g * m_ + k] = 1;
    }

    std::size_t size() const { return counts_.size(); }
    const dao::Value* keysOf(std::size_t g) const { return keys_.data() + g * n_; }
    std::size_t count(std::size_t g) const { return counts_[g]; }
    // The sum, or Null where no value was added.
    dao::Value sumOf(std::size_t g, std::size_t k) const {
        return summed_[g * m_ + k] ? dao::Value(sums_[g * m_ + k]) : dao::Value();
    }
    // The groups in the order of their keys.
    std::vector<std::uint32_t> ordered() const {
        std::vector<std::uint32_t> order(size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const dao::Value *x = keysOf(a), *y = keysOf(b);
            for (std::size_t i = 0; i < n_; ++i)
                if (const int c = dao::CompareStored(x[i], y[i])) return c < 0;
            return false;
        });
        return order;
    }

private:
    static constexpr std::size_t kHashSeed = 0x9E3779B97F4A7C15ULL;
    static std::size_t mix(std::size_t h, std::size_t k) { return (h ^ k) * 0x100000001B3ULL + (h >> 29); }
    // The group of hash h whose keys are equal's, counted once more; else a new one, its keys
    // kept by keep, into the free slot the probe ended on.
    template <class Equal, class Keep>
    std::size_t group(std::size_t h, const Equal& equal, const Keep& keep) {
        std::size_t at = h & (slots_.size() - 1);
        for (; slots_[at]; at = (at + 1) & (slots_.size() - 1)) {
            const std::size_t g = slots_[at] - 1;
            if (hashes_[g] == h && equal(keysOf(g))) {
                ++counts_[g];
                return g;
            }
        }
        const std::size_t g = counts_.size();
        keep();
        hashes_.push_back(h);
        counts_.push_back(1);
        sums_.resize(sums_.size() + m_, 0.0);
        summed_.resize(summed_.size() + m_, 0);
        slots_[at] = static_cast<std::uint32_t>(g + 1);
        if (counts_.size() * 2 > slots_.size()) grow();
        return g;
    }
    // Equal under CompareStored, equal hashes: whole numbers and reals of one value alike.
    std::size_t hashOf(const dao::Value* const* keys) const {
        std::size_t h = kHashSeed;
        for (std::size_t i = 0; i < n_; ++i) {
            const auto& r = keys[i]->raw();
            std::size_t k = 0;
            if (r.index() == 3) k = std::hash<std::string_view>{}(std::get<std::string>(r));
            else if (r.index() != 0) {
                const double d = r.index() == 1 ? double(std::get<std::int64_t>(r)) : std::get<double>(r);
                k = std::hash<double>{}(d == 0 ? 0.0 : d) ^ 0x5bd1e995;
            }
            h = mix(h, k);
        }
        return h;
    }
    bool same(const dao::Value* a, const dao::Value* const* b) const {
        for (std::size_t i = 0; i < n_; ++i)
            if (dao::CompareStored(a[i], *b[i]) != 0) return false;
        return true;
    }
    bool sameTexts(const dao::Value* a, const std::string_view* b) const {
        for (std::size_t i = 0; i < n_; ++i)
            if (!a[i].isText() || textOf(a[i]) != b[i]) return false;
        return true;
    }
    void grow() {
        std::vector<std::uint32_t> wider(slots_.size() * 2, 0);
        for (std::size_t g = 0; g < counts_.size(); ++g) {
            std::size_t at = hashes_[g] & (wider.size() - 1);
            while (wider[at]) at = (at + 1) & (wider.size() - 1);
            wider[at] = static_cast<std::uint32_t>(g + 1);
        }
        slots_ = std::move(wider);
    }

    std::size_t n_, m_;
    std::vector<const dao::Value*> probe_;
    std::vector<dao::Value> held_, keys_;
    std::vector<std::uint32_t> slots_;  // a group's number + 1; 0 for none
    std::vector<std::size_t> hashes_, counts_;
    std::vector<double> sums_;
    std::vector<char> summed_;
};

// The groups into the result grid below its captions: the keys as putCell spells them,
// then the count or each sum as sumCell gives it.
template <class SumCell>
void putGroups(const Grouping& groups, std::size_t n, std::size_t m, bool count, ui::Grid& result,
               const SumCell& sumCell) {
    result.setMaxRows(0);
    for (const std::uint32_t g : groups.ordered()) {
        result.appendRows();
        const int row = result.maxRows();
        const dao::Value* keys = groups.keysOf(g);
        for (std::size_t i = 0; i < n; ++i) putCell(result, int(i) + 1, row, keys[i]);
        if (count) result.setText(int(n) + 1, row, QString::number(qulonglong(groups.count(g))));
        else
            for (std::size_t k = 0; k < m; ++k) sumCell(int(n + k) + 1, row, groups.sumOf(g, k));
    }
    if (count) result.setText(int(n) + 1, 0, QStringLiteral("(Count)"));
}

// How a read of the records ended: all read; stopped at a record out of [Group], [DatID]
// order; or stopped where the read straight through SQLite cannot go on, left to the
// database layer.
enum class Read { Done, OutOfOrder, Unread };

// The query of the records of an attribute table: with stored, as the table holds them,
// their [Group] and [DatID] first; else in [Group], [DatID] order.
std::string recordQuery(std::string_view table, const std::string& columns, bool stored) {
    return stored ? "SELECT [Group], [DatID], " + columns + " FROM " + dao::bracketName(table)
                  : "SELECT " + columns + " FROM " + dao::bracketName(table) + " ORDER BY [Group], [DatID]";
}

// Whether the stored record's [Group] and [DatID] come after the last ones in that order,
// as they must for the stored order to be the sorted one: two records of one [Group] and
// [DatID], or keys that are no whole numbers, the sorted query has to place.
class StoredOrder {
public:
    bool next(bool whole, std::int64_t group, std::int64_t id) {
        if (!whole || (started_ && (group < group_ || (group == group_ && id <= id_)))) return false;
        started_ = true;
        group_ = group;
        id_ = id;
        return true;
    }

private:
    bool started_ = false;
    std::int64_t group_ = 0, id_ = 0;
};

// The records into grouping through the database layer's reader.
Read readRecords(dao::Database& db, const std::string& sql, bool stored, Grouping& grouping, std::size_t n,
                 std::size_t m) {
    const int first = stored ? kKeyFields : 0;
    auto rs = db.OpenReader(sql);
    StoredOrder order;
    while (rs->Next()) {
        if (stored) {
            const dao::Value &group = rs->Peek(0), &id = rs->Peek(1);
            const bool whole = group.isInteger() && id.isInteger();
            if (!order.next(whole, whole ? group.toInt() : 0, whole ? id.toInt() : 0)) return Read::OutOfOrder;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const dao::Value& v = rs->Peek(first + int(i));
            if (v.isText()) grouping.key(i, v);
            else grouping.keyOwn(i, dao::Value(cellText(v)));
        }
        const std::size_t g = grouping.add();
        for (std::size_t k = 0; k < m; ++k) grouping.sum(g, k, sumValue(rs->Peek(first + int(n + k))));
    }
    return Read::Done;
}

// The same straight through SQLite, each field read where it lies: the reader's copy of
// every value costs as much again as the walk. The statement is the one the reader
// prepares; Unread when SQLite cannot prepare or step it, for the reader to say why.
Read readStatement(dao::Database& db, const std::string& sql, bool stored, Grouping& grouping, std::size_t n,
                   std::size_t m) {
    sqlite3_stmt* raw = nullptr;
    const std::string plain = dao::translateSql(sql);
    if (sqlite3_prepare_v2(db.handle(), plain.c_str(), int(plain.size()), &raw, nullptr) != SQLITE_OK || !raw) {
        sqlite3_finalize(raw);
        return Read::Unread;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
    const int first = stored ? kKeyFields : 0;
    std::vector<std::string_view> keys(n);
    std::vector<std::string> held(n);  // keys that are no text, in the text they group by
    const auto text = [&](int c) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
        return std::string_view(p ? p : "", std::size_t(sqlite3_column_bytes(raw, c)));
    };
    StoredOrder order;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (stored) {
            const bool whole =
                sqlite3_column_type(raw, 0) == SQLITE_INTEGER && sqlite3_column_type(raw, 1) == SQLITE_INTEGER;
            if (!order.next(whole, whole ? sqlite3_column_int64(raw, 0) : 0, whole ? sqlite3_column_int64(raw, 1) : 0))
                return Read::OutOfOrder;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const int c = first + int(i);
            const int type = sqlite3_column_type(raw, c);
            if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
                keys[i] = text(c);
            } else {
                held[i] = cellText(dao::ValueOf(sqlite3_column_value(raw, c)));
                keys[i] = held[i];
            }
        }
        const std::size_t g = grouping.addTexts(keys.data());
        for (std::size_t k = 0; k < m; ++k) {
            const int c = first + int(n + k);
            double x = 0;
            switch (sqlite3_column_type(raw, c)) {
                case SQLITE_NULL: break;
                case SQLITE_INTEGER: x = double(sqlite3_column_int64(raw, c)); break;
                case SQLITE_FLOAT: x = sqlite3_column_double(raw, c); break;
                default: x = sumText(text(c));
            }
            grouping.sum(g, k, x);
        }
    }
    return rc == SQLITE_DONE ? Read::Done : Read::Unread;
}

// Attribute mode: every chosen field of a record read by one query, so records that share
// their keys cannot mix; grouped on the fields' texts in [Group], [DatID] order. The table
// is read as stored where that is the order, and sorted only where it is not.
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
    const std::string list = columnList(columns);
    // As stored, then sorted where that is not the order; straight through SQLite, then
    // through the reader where SQLite alone cannot read the table.
    std::unique_ptr<Grouping> grouping;
    const auto attempt = [&](auto read, bool stored) {
        grouping = std::make_unique<Grouping>(n, m);
        return read(db, recordQuery(table, list, stored), stored, *grouping, n, m);
    };
    Read r = attempt(readStatement, true);
    if (r == Read::OutOfOrder) r = attempt(readStatement, false);
    if (r == Read::Unread && attempt(readRecords, true) == Read::OutOfOrder) attempt(readRecords, false);
    if (grouping->size() == 0) {
        result.setMaxRows(0);
        return false;
    }
    putGroups(*grouping, n, m, count, result, [&](int col, int row, const dao::Value& sum) {
        result.setTextUtf8(col, row, vb::CStr(sum.toDouble()));
    });
    return true;
}

// Whether the grouping query meets each group's records in their stored order: it sorts
// the table's rows as stored, unless an index holds a group column and can order the rows
// otherwise; an index of one column that is unique leaves only Nulls alike, in stored order.
bool groupsInStoredOrder(const dao::TableDef& def, const std::vector<std::string>& groupColumns) {
    for (const auto& ix : def.Indexes) {
        if (ix.Unique && ix.Fields.size() == 1) continue;
        for (const auto& f : ix.Fields)
            for (const auto& g : groupColumns)
                if (vb::LCase(f) == vb::LCase(g)) return false;
    }
    return true;
}

// Link mode: the sum of each value rounded to seven decimals, as the grouping query adds
// it, grouped in memory over one walk of the table where that walk meets each group's
// records in the order the query's sort would, and its keys sort in the binary order.
bool linkSumInMemory(dao::Database& db, std::string_view table, const std::vector<std::string>& groupColumns,
                     const std::vector<std::string>& sumColumns, ui::Grid& result) {
    if (!groupsInStoredOrder(db.GetTableDef(table), groupColumns)) return false;
    const std::size_t n = groupColumns.size(), m = sumColumns.size();
    std::string sql = "SELECT " + columnList(groupColumns);
    for (const auto& c : sumColumns) sql += ", " + roundedSum(c);
    auto rs = db.OpenReader(sql + " FROM " + dao::bracketName(table) + " NOT INDEXED");
    for (std::size_t i = 0; i < n; ++i)
        if (!rs->OrdersAsStored(int(i))) return false;
    Grouping grouping(n, m);
    while (rs->Next()) {
        for (std::size_t i = 0; i < n; ++i) grouping.key(i, rs->Peek(int(i)));
        const std::size_t g = grouping.add();
        for (std::size_t k = 0; k < m; ++k)
            if (const dao::Value& v = rs->Peek(int(n + k)); !v.IsNull()) grouping.sum(g, k, v.toDouble());
    }
    putGroups(grouping, n, m, false, result,
              [&](int col, int row, const dao::Value& sum) { putCell(result, col, row, sum); });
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
        if (linkSumInMemory(db, table, groupColumns, sumColumns, result)) return true;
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
        sql += ", Sum(" + roundedSum(sumColumns[k]) + ") AS ";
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
