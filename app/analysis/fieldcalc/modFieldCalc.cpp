/*
 * Computes one field of a layer's attribute table from an expression, and supplies the function
 * lists, insertion texts and current values a dialog needs for that. Calculate parses the
 * expression and, for a real run, first tries runAsOneUpdate, a single UPDATE whose SQL function
 * calls back into calculateRow with its state in a RowCalculation. If that fails, or for a test,
 * the rows are read and computed one by one in [Group], [DatID] order, which finds the first error
 * in that order. Both ways share pseudoValues, fromStored and forField, and errors end as text in
 * the CalcResult.
 */
#include "app/analysis/fieldcalc/modFieldCalc.h"

#include "app/analysis/fieldcalc/calc_expression.h"
#include "app/mainwindow/measures/modMeasure.h"
#include "app/startup/feedback.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/field_value.h"
#include "common/dao/sql_dialect.h"
#include "common/vb/vb.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>

namespace dorn::modFieldCalc {

namespace {
namespace G = modGlobal;

// Each entry is a name and a syntax text. The name is what FunctionInsertText puts in the
// expression, so it must be spelled as the expression parser knows it; the syntax text is only
// shown.
constexpr FunctionEntry kNumbers[] = {
    {"Abs", "Abs(number)"}, {"Atn", "Atn(number)"}, {"Cos", "Cos(angle)"},   {"Exp", "Exp(number)"},
    {"Fix", "Fix(number)"}, {"Int", "Int(number)"}, {"Log", "Log(number)"},  {"Rnd", "Rnd(number)"},
    {"Round", "Round(number,precision)"},           {"Sgn", "Sgn(number)"},  {"Sin", "Sin(angle)"},
    {"Sqr", "Sqr(number)"}, {"Tan", "Tan(angle)"},
};
constexpr FunctionEntry kTexts[] = {
    {"Asc", "Asc(stringexpr)"},
    {"Chr", "Chr(charcode)"},
    {"Format", "Format(expr,format,firstweekday,firstweek)"},
    {"LCase", "LCase(stringexpr)"},
    {"Left", "Left(stringexpr,n)"},
    {"Len", "Len(stringexpr)"},
    {"Mid", "Mid(stringexpr,start,length)"},
    {"Replace", "Replace(stringexpr,find,replace,start,count,compare)"},
    {"Right", "Right(stringexpr,n)"},
    {"Space", "Space(number)"},
    {"StrConv", "StrConv(string,coversion)"},
    {"StrReverse", "StrReverse(stringexpr)"},
    {"Trim", "Trim(stringexpr)"},
    {"UCase", "UCase(stringexpr)"},
};
constexpr FunctionEntry kDates[] = {
    {"CDate", "CDate(date)"},
    {"Date", "Date()"},
    {"DateAdd", "DateAdd(interval,number,date)"},
    {"DateDiff", "DateDiff(interval,date1,date2,firstweekday,firstweek)"},
    {"DatePart", "DatePart(interval,date,firstweekday,firstweek)"},
    {"DateSerial", "DateSerial(year,month,day)"},
    {"DateValue", "DateValue(stringexpr)"},
    {"Day", "Day(number)"},
    {"Hour", "Hour(number)"},
    {"IsDate", "IsDate(varexpr)"},
    {"Minute", "Minute(number)"},
    {"Month", "Month(number)"},
    {"Now", "Now()"},
    {"Second", "Second(number)"},
    {"Time", "Time()"},
    {"TimeSerial", "TimeSerial(hour,minute,second)"},
    {"TimeValue", "TimeValue(stringexpr)"},
    {"WeekDay", "WeekDay(number)"},
    {"WeekDayName", "WeekDayName(weekday,addreviate,firstweekday)"},
    {"Year", "Year(number)"},
};
// These names are complete operands, not functions: they are inserted without parentheses, and the
// second text describes the value instead of giving a syntax.
constexpr FunctionEntry kGis[] = {
    {"$[GisArea]", "面積値を返します。"},
    {"$[GisLength]", "ライン長を返します。"},
    {"$[GisPosX]", "図形の中心X座標を返します。"},
    {"$[GisPosY]", "図形の中心Y座標を返します。"},
};

// The name is bracketed for use in SQL text; GetTableDef in Calculate takes the bare name.
std::string tableOf(const std::string& code) { return dao::bracketName("A_" + code); }

// The pseudo-field values of one feature, each as the number its formatted text reads.
void pseudoValues(mapcontrol::IKelvra4& map, const fieldcalc::Expression& e, const std::string& code,
                  std::int32_t group, std::int32_t datId, double out[fieldcalc::kPseudoCount]) {
    using fieldcalc::Pseudo;
    // Formatting and reading back rounds the value to the decimals of the pattern: 12.34567 with
    // "0.000" becomes 12.346.
    auto formatted = [](double v, const char* pattern) { return vb::Val(vb::Format(v, pattern)); };
    // Measuring is done only for what the expression uses; the other entries of out keep what the
    // caller put there.
    if (e.uses(Pseudo::Length))
        out[static_cast<int>(Pseudo::Length)] = formatted(modMeasure::GetFeatureLength(map, code, group, datId), "0.000");
    if (e.uses(Pseudo::Area))
        out[static_cast<int>(Pseudo::Area)] = formatted(modMeasure::GetFeatureArea(map, code, group, datId), "0.000");
    // One call gives both coordinates of the centre, so both entries are filled even if the
    // expression uses only one.
    if (e.uses(Pseudo::PosX) || e.uses(Pseudo::PosY)) {
        double x = 0, y = 0;
        modMeasure::GetFeatureCenter(map, code, group, datId, x, y);
        // For type 0 the stored coordinates are converted to longitude and latitude and keep six
        // decimals; otherwise they are used as they are, with three.
        if (G::ProjCoordType == 0) {
            out[static_cast<int>(Pseudo::PosX)] = formatted(modMeasure::StoredToLongitude(x), "0.000000");
            out[static_cast<int>(Pseudo::PosY)] = formatted(modMeasure::StoredToLatitude(y), "0.000000");
        } else {
            out[static_cast<int>(Pseudo::PosX)] = formatted(x, "0.000");
            out[static_cast<int>(Pseudo::PosY)] = formatted(y, "0.000");
        }
    }
}

// The type of the numbers a field holds.
fieldcalc::CalcValue::Type numberType(dao::DataType type) {
    using fieldcalc::CalcValue;
    // The type steers later arithmetic: two Whole operands stay Whole under + - * while the result
    // fits a Long, so 2000000000 + 2000000000 becomes a Double. The default also serves text and
    // date columns, for which runAsOneUpdate asks a type as well.
    switch (type) {
    case dao::DataType::Boolean:
    case dao::DataType::Byte:
    case dao::DataType::Integer:
    case dao::DataType::Long: return CalcValue::Whole;
    case dao::DataType::Currency: return CalcValue::Currency;
    default: return CalcValue::Double;
    }
}

// Turns a stored value into an expression value. Null is checked first, for any column type; a
// date column whose content does not parse as a date yields its text instead of an error.
fieldcalc::CalcValue fromStored(const dao::Value& v, dao::DataType type) {
    using fieldcalc::CalcValue;
    if (v.IsNull()) return CalcValue::null();
    if (type == dao::DataType::Date) {
        if (auto d = vb::parseDate(v.toString())) return CalcValue::date(*d);
        return CalcValue::string(v.toString());
    }
    // Goes by the kind of the stored value, not the column's type, since SQLite can hold text in a
    // numeric column.
    if (v.isText()) return CalcValue::string(v.toString());
    return CalcValue::number(v.toDouble(), numberType(type));
}

// The value the field stores for a result; a result without a value is an error.
dao::Value forField(const fieldcalc::CalcValue& r, const dao::FieldDef& f) {
    using fieldcalc::CalcValue;
    // Null carries through arithmetic, so one empty operand can make a whole result Null. Raising
    // here ends the run instead of storing an empty value.
    if (r.isNull()) vb::raise(vb::InvalidUseOfNull);
    dao::Value v;
    // A text result is passed on as text even for a numeric field, and a number becomes text for a
    // text field; ConvertForField then fits it to the field's type and size.
    if (f.Type == dao::DataType::Text || f.Type == dao::DataType::Memo || r.kind == CalcValue::Text)
        v = dao::Value(fieldcalc::ToText(r));
    else v = dao::Value(r.num);
    return dao::ConvertForField(v, f.Type, f.Size);
}

// A run as one UPDATE whose new values come from a function of the row, so that no row
// is read into the program first and none costs a statement of its own.
struct RowCalculation {
    // The pointers are borrowed from the caller of runAsOneUpdate and must stay valid until the
    // statement has ended.
    const fieldcalc::Expression* e = nullptr;
    const dao::FieldDef* target = nullptr;
    std::vector<dao::DataType> types;  // of the columns the expression reads
    mapcontrol::IKelvra4* map = nullptr;
    const std::string* code = nullptr;
    Feedback* feedback = nullptr;
    std::vector<std::pair<std::int64_t, std::size_t>> preview;  // rowid, place in [Group], [DatID] order
    std::vector<std::string> results;
    // Both vectors are sized once, with one entry per column read, and reused for each row. The
    // types in numbers are set beforehand; calculateRow replaces only num.
    std::vector<fieldcalc::CalcValue> values;
    std::vector<fieldcalc::TypedNumber> numbers;
    bool plain = false;  // a plain expression over no date field
    std::size_t next = 0;  // the preview's first entry not yet met
    std::int64_t rows = 0;
    bool pseudo = false;  // the expression uses a pseudo-field
    int first = 1;        // the argument of the first column the expression reads
    bool failed = false;
};

void resultOf(sqlite3_context* ctx, const dao::Value& v) {
    const auto& r = v.raw();
    // The case numbers are positions in the value's variant: 1 whole number, 2 double, 3 text.
    // Anything else is returned as Null.
    switch (r.index()) {
    case 1: sqlite3_result_int64(ctx, std::get<1>(r)); break;
    case 2: sqlite3_result_double(ctx, std::get<2>(r)); break;
    case 3: {
        const auto& t = std::get<3>(r);
        // SQLITE_TRANSIENT makes SQLite copy the text at once, as v may be a temporary that ends
        // with the call.
        sqlite3_result_text(ctx, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
    }
    default: sqlite3_result_null(ctx); break;
    }
}

// Arguments: rowid, [Group] and [DatID] when a pseudo-field needs them, then the columns
// the expression reads.
void calculateRow(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto& c = *static_cast<RowCalculation*>(sqlite3_user_data(ctx));
    // SQLite calls this from C code, which an exception must not pass through. Everything that can
    // throw is therefore inside the try and becomes an SQL error.
    try {
        double pseudo[fieldcalc::kPseudoCount] = {0, 0, 0, 0};
        if (c.pseudo)
            pseudoValues(*c.map, *c.e, *c.code, static_cast<std::int32_t>(sqlite3_value_int64(argv[1])),
                         static_cast<std::int32_t>(sqlite3_value_int64(argv[2])), pseudo);
        // A plain expression over stored numbers needs no value but doubles: what fromStored
        // and Evaluate give them, without the detour.
        bool numbers = c.plain;
        // Stops at the first Null, text or blob, which sends this row alone down the general path;
        // the numbers filled so far are then ignored. An expression that reads no column skips the
        // loop and stays on the short path if it is plain.
        for (std::size_t k = 0; numbers && k < c.types.size(); ++k) {
            sqlite3_value* a = argv[k + static_cast<std::size_t>(c.first)];
            // The type is read before sqlite3_value_double, because it is no longer defined after
            // a conversion.
            const int t = sqlite3_value_type(a);
            numbers = t == SQLITE_FLOAT || t == SQLITE_INTEGER;
            c.numbers[k].num = sqlite3_value_double(a);
        }
        fieldcalc::CalcValue v;
        if (numbers) {
            const fieldcalc::TypedNumber n = c.e->EvaluateNumber(c.numbers.data(), pseudo);
            v.kind = fieldcalc::CalcValue::Number;
            v.num = n.num;
            v.type = n.type;
        } else {
            for (std::size_t k = 0; k < c.types.size(); ++k)
                c.values[k] = fromStored(dao::ValueOf(argv[k + static_cast<std::size_t>(c.first)]), c.types[k]);
            v = c.e->Evaluate(c.values, pseudo);
        }
        ++c.rows;
        // The rows come in rowid order: a cursor over the sorted preview finds them, and a
        // search sets it again should the order ever differ.
        const std::int64_t rowid = sqlite3_value_int64(argv[0]);
        // With preview rowids 2, 5, 9 and next at 2, the entries 2 and 5 are behind the cursor. If
        // row 3 came now, 3 <= 5 would trigger the search, which sets next back to 1, the entry
        // for 5.
        if (c.next > 0 && c.next <= c.preview.size() && rowid <= c.preview[c.next - 1].first)
            c.next = static_cast<std::size_t>(
                std::lower_bound(c.preview.begin(), c.preview.end(), std::make_pair(rowid, std::size_t(0))) -
                c.preview.begin());
        while (c.next < c.preview.size() && c.preview[c.next].first < rowid) ++c.next;
        // second is the row's place in display order, so the text lands beside the old value of
        // the same feature, whatever order the UPDATE visits the rows in.
        if (c.next < c.preview.size() && c.preview[c.next].first == rowid)
            c.results[c.preview[c.next++].second] = fieldcalc::ToText(v);
        if (v.kind == fieldcalc::CalcValue::Number && c.target->Type == dao::DataType::Double)
            sqlite3_result_double(ctx, v.num);  // what forField stores for it
        else
            resultOf(ctx, forField(v, *c.target));
        // True at each 1024th row (1024, 2048, ...), which keeps the cost of progress reports
        // small.
        if ((c.rows & 1023) == 0) {
            c.feedback->setProgress(static_cast<int>(c.rows));
            c.feedback->pump();
        }
    } catch (...) {
        // The run is done again row by row in order, for the message of the first failing row.
        c.failed = true;
        sqlite3_result_error(ctx, "field calculation", -1);
    }
}

// The run in one statement; false (with nothing written) when it fails.
bool runAsOneUpdate(dao::Database& db, mapcontrol::IKelvra4& map, const std::string& code, const dao::TableDef& def,
                    const dao::FieldDef& target, const fieldcalc::Expression& e, Feedback& feedback,
                    CalcResult& out) {
    constexpr const char* kFunction = "dorn_field_calculation";
    // Three places are reserved for the leading arguments even when only the rowid is passed: 97
    // columns still go this way, 98 are left to the row-by-row run.
    if (e.fieldsUsed().size() + 3 > 100) return false;
    RowCalculation c;
    c.e = &e;
    c.target = &target;
    c.map = &map;
    c.code = &code;
    c.feedback = &feedback;
    for (int p = 0; p < fieldcalc::kPseudoCount; ++p) c.pseudo = c.pseudo || e.uses(static_cast<fieldcalc::Pseudo>(p));
    // [Group] and [DatID] only for the pseudo-fields, whose feature they name.
    std::string args = c.pseudo ? "_rowid_, [Group], [DatID]" : "_rowid_";
    // Index of the first expression column among the arguments: after the rowid alone it is 1,
    // after rowid, [Group] and [DatID] it is 3.
    const int first = c.pseudo ? 3 : 1;
    // types and args grow together in the order of fieldsUsed(), so types[k] describes argument
    // first + k, and Evaluate gets its values in that same order.
    for (int col : e.fieldsUsed()) {
        const dao::FieldDef& f = def.Fields[static_cast<std::size_t>(col)];
        c.types.push_back(f.Type);
        args += ", " + dao::bracketName(f.Name);
    }
    c.values.resize(c.types.size());
    for (dao::DataType t : c.types) c.numbers.push_back({0, numberType(t)});
    // Date columns rule out the short path because their values must first be parsed by
    // fromStored.
    c.plain = e.plain() && std::find(c.types.begin(), c.types.end(), dao::DataType::Date) == c.types.end();
    std::int64_t count = 0;
    {
        // The order matches ReadCurrentValues, so result i belongs to current value i. The block
        // closes both recordsets before the UPDATE writes to the same table.
        auto rs = db.OpenRecordset("SELECT _rowid_ FROM " + tableOf(code) + " ORDER BY [Group], [DatID]",
                                   dao::RecordsetType::ForwardOnly);
        for (; !rs->Eof() && c.preview.size() < kPreviewRows; rs->MoveNext())
            c.preview.emplace_back(rs->Get(0).toInt(), c.preview.size());
        auto n = db.OpenRecordset("SELECT COUNT(*) FROM " + tableOf(code), dao::RecordsetType::ForwardOnly);
        count = n->Get(0).toInt();
    }
    // Sorting by rowid suits the cursor in calculateRow, while second keeps the display place.
    // Rowids 7, 3 in display order give (7,0), (3,1), sorted (3,1), (7,0); the result for rowid 3
    // still goes to results[1].
    std::sort(c.preview.begin(), c.preview.end());
    c.results.resize(c.preview.size());
    feedback.setRange(0, static_cast<int>(count));

    sqlite3* h = db.handle();
    c.first = first;
    const int nArg = static_cast<int>(c.types.size()) + first;
    // The function is registered for exactly nArg arguments with c as its user data, so c must not
    // move or end while it is registered.
    if (sqlite3_create_function(h, kFunction, nArg, SQLITE_UTF8, &c, calculateRow, nullptr, nullptr) != SQLITE_OK)
        return false;
    bool ok = false;
    {
        dao::Savepoint savepoint(db);
        const std::string sql = "UPDATE " + tableOf(code) + " SET " + dao::bracketName(target.Name) + " = " +
                                kFunction + "(" + args + ")";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) == SQLITE_OK)
            ok = sqlite3_step(st) == SQLITE_DONE && !c.failed;
        // If the prepare failed, st is still null, which sqlite3_finalize accepts as a no-op.
        sqlite3_finalize(st);
        // Without Release, the savepoint undoes the rows already written when the block ends, and
        // the row-by-row run starts from the old values.
        if (ok) savepoint.Release();
    }
    // Registering null callbacks removes the function. This comes before the check of ok, so the
    // connection keeps no pointer to the local c after success or failure.
    sqlite3_create_function(h, kFunction, nArg, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
    if (!ok) return false;
    // out is touched only after success, so after a failure Calculate goes on with an empty result
    // and counts no row twice.
    out.rows = c.rows;
    out.results = std::move(c.results);
    out.ok = true;
    return true;
}

}  // namespace

// The spans refer to constant arrays and stay valid for the whole program; an unknown category
// gives an empty one.
std::span<const FunctionEntry> FunctionList(int category) {
    switch (category) {
    case 0: return kNumbers;
    case 1: return kTexts;
    case 2: return kDates;
    case 3: return kGis;
    default: return {};
    }
}

// "Abs" becomes " Abs( ) ", while a name of category 3 only gets the spaces, which keep it apart
// from the text around it.
QString FunctionInsertText(int category, const QString& name) {
    return category == 3 ? " " + name + " " : " " + name + "( ) ";
}
QString FieldInsertText(const QString& name) { return " [" + name + "] "; }
// The index is the position of the operator button in the dialog; outside 0 to 4 the result is an
// empty text.
QString OperatorInsertText(int index) {
    static const char* ops[] = {" * ", " / ", " + ", " - ", " & "};
    return index >= 0 && index < 5 ? QString(ops[index]) : QString();
}

Inserted InsertAtCaret(const QString& text, int caret, const QString& ins) {
    // A caret outside the text is moved to its nearest end: for "ab" and caret 5, inserting "X"
    // gives "abX" with the caret at 3.
    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    return {text.left(caret) + ins + text.mid(caret), caret + static_cast<int>(ins.size())};
}

// An empty table and a failed read both give nullopt, so a returned value always has at least one
// row.
std::optional<CurrentValues> ReadCurrentValues(dao::Database& db, const std::string& code, const std::string& field) {
    try {
        auto rs = db.OpenRecordset("SELECT " + dao::bracketName(field) + " FROM " + tableOf(code) +
                                       " ORDER BY [Group], [DatID]",
                                   dao::RecordsetType::ForwardOnly);
        CurrentValues out;
        for (; !rs->Eof(); rs->MoveNext()) {
            // Only the first kPreviewRows values are kept, but the loop runs to the end because
            // rowCount counts the whole table.
            if (out.values.size() < kPreviewRows) out.values.push_back(rs->Get(0).toString());
            ++out.rowCount;
        }
        if (out.rowCount == 0) return std::nullopt;
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

CalcResult Calculate(dao::Database& db, mapcontrol::IKelvra4& map, const std::string& code, const std::string& field,
                     const std::string& expression, bool test, Feedback& feedback) {
    CalcResult out;
    try {
        const dao::TableDef def = db.GetTableDef("A_" + code);
        // target refers into def, so def must live as long as target is used.
        const dao::FieldDef& target = def.field(field);
        std::vector<std::string> names;
        // Names are listed in the order of def.Fields, so the column numbers from fieldsUsed()
        // index def.Fields directly.
        for (const auto& f : def.Fields) names.push_back(f.Name);
        const fieldcalc::Expression e(fieldcalc::CleanExpression(expression), names);
        // A test never takes this way, since it would write. When it returns false, the code below
        // does the whole run again and meets the error in display order.
        if (!test && runAsOneUpdate(db, map, code, def, target, e, feedback, out)) return out;

        std::string select = "SELECT _rowid_, [Group], [DatID]";
        for (int col : e.fieldsUsed()) select += ", " + dao::bracketName(def.Fields[static_cast<std::size_t>(col)].Name);
        select += " FROM " + tableOf(code) + " ORDER BY [Group], [DatID]";
        struct Row {
            std::int64_t rowid;
            std::int32_t group, datId;
            std::vector<fieldcalc::CalcValue> values;
        };
        // All rows are read and the recordset is closed before the first UPDATE, so no write
        // happens under an open read of the same table. A test stops reading after kPreviewRows
        // rows.
        std::vector<Row> rows;
        {
            auto rs = db.OpenRecordset(select, dao::RecordsetType::ForwardOnly);
            for (; !rs->Eof(); rs->MoveNext()) {
                Row r{rs->Get(0).toInt(), static_cast<std::int32_t>(rs->Get(1).toInt()),
                      static_cast<std::int32_t>(rs->Get(2).toInt()), {}};
                // The three leading columns of the SELECT shift the expression's columns: its k-th
                // one is result column k + 3.
                for (std::size_t k = 0; k < e.fieldsUsed().size(); ++k)
                    r.values.push_back(fromStored(rs->Get(static_cast<int>(k) + 3),
                                                  def.Fields[static_cast<std::size_t>(e.fieldsUsed()[k])].Type));
                rows.push_back(std::move(r));
                if (test && rows.size() >= kPreviewRows) break;
            }
        }

        // Declared inside the try: when a row throws, the savepoint is destroyed before the catch
        // runs, which undoes the rows updated so far.
        std::optional<dao::Savepoint> savepoint;
        if (!test) savepoint.emplace(db);
        const std::string update =
            "UPDATE " + tableOf(code) + " SET " + dao::bracketName(target.Name) + "=? WHERE _rowid_=?";
        feedback.setRange(0, static_cast<int>(rows.size()));
        double pseudo[fieldcalc::kPseudoCount] = {0, 0, 0, 0};
        for (const Row& r : rows) {
            pseudoValues(map, e, code, r.group, r.datId, pseudo);
            const fieldcalc::CalcValue v = e.Evaluate(r.values, pseudo);
            ++out.rows;
            // Recorded before the Null check and the conversion, so the preview also includes the
            // row that fails there.
            if (out.results.size() < kPreviewRows) out.results.push_back(fieldcalc::ToText(v));
            if (test) {
                // A test does not call forField, so the error that a Null result would cause in a
                // run is raised here.
                if (v.isNull()) vb::raise(vb::InvalidUseOfNull);
                continue;
            }
            db.Execute(update, {forField(v, target), r.rowid});
            if ((out.rows & 1023) == 0) {
                feedback.setProgress(static_cast<int>(out.rows));
                feedback.pump();
            }
        }
        if (savepoint) savepoint->Release();
        out.ok = true;
    } catch (const vb::Error& e) {
        out.error = e.description();
    } catch (const dao::Error& e) {
        out.error = e.Description();
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    // ok is set only after the last row. After an error, rows and results keep what was reached
    // before it, so a caller must check ok before taking rows as the number updated.
    return out;
}

std::string UpdatedMessage(std::int64_t rows) { return std::to_string(rows) + "件更新されました。"; }

}  // namespace dorn::modFieldCalc
