#include "app/analysis/fieldcalc/modFieldCalc.h"

#include "app/analysis/fieldcalc/calc_expression.h"
#include "app/mainwindow/measures/modMeasure.h"
#include "app/startup/feedback.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/field_value.h"
#include "common/dao/sql_dialect.h"
#include "common/vb/vb.h"

namespace dorn::modFieldCalc {

namespace {
namespace G = modGlobal;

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
constexpr FunctionEntry kGis[] = {
    {"$[GisArea]", "面積値を返します。"},
    {"$[GisLength]", "ライン長を返します。"},
    {"$[GisPosX]", "図形の中心X座標を返します。"},
    {"$[GisPosY]", "図形の中心Y座標を返します。"},
};

std::string tableOf(const std::string& code) { return dao::bracketName("A_" + code); }

// The pseudo-field values of one feature, each as the number its formatted text reads.
void pseudoValues(mapcontrol::IKelvra4& map, const fieldcalc::Expression& e, const std::string& code,
                  std::int32_t group, std::int32_t datId, double out[fieldcalc::kPseudoCount]) {
    using fieldcalc::Pseudo;
    auto formatted = [](double v, const char* pattern) { return vb::Val(vb::Format(v, pattern)); };
    if (e.uses(Pseudo::Length))
        out[static_cast<int>(Pseudo::Length)] = formatted(modMeasure::GetFeatureLength(map, code, group, datId), "0.000");
    if (e.uses(Pseudo::Area))
        out[static_cast<int>(Pseudo::Area)] = formatted(modMeasure::GetFeatureArea(map, code, group, datId), "0.000");
    if (e.uses(Pseudo::PosX) || e.uses(Pseudo::PosY)) {
        double x = 0, y = 0;
        modMeasure::GetFeatureCenter(map, code, group, datId, x, y);
        if (G::ProjCoordType == 0) {
            out[static_cast<int>(Pseudo::PosX)] = formatted(modMeasure::StoredToLongitude(x), "0.000000");
            out[static_cast<int>(Pseudo::PosY)] = formatted(modMeasure::StoredToLatitude(y), "0.000000");
        } else {
            out[static_cast<int>(Pseudo::PosX)] = formatted(x, "0.000");
            out[static_cast<int>(Pseudo::PosY)] = formatted(y, "0.000");
        }
    }
}

fieldcalc::CalcValue fromStored(const dao::Value& v, dao::DataType type) {
    using fieldcalc::CalcValue;
    if (v.IsNull()) return CalcValue::null();
    if (type == dao::DataType::Date) {
        if (auto d = vb::parseDate(v.toString())) return CalcValue::date(*d);
        return CalcValue::string(v.toString());
    }
    if (v.isText()) return CalcValue::string(v.toString());
    return CalcValue::number(v.toDouble());
}

// The value the field stores for a result; a result without a value is an error.
dao::Value forField(const fieldcalc::CalcValue& r, const dao::FieldDef& f) {
    using fieldcalc::CalcValue;
    if (r.isNull()) vb::raise(vb::InvalidUseOfNull);
    dao::Value v;
    if (f.Type == dao::DataType::Text || f.Type == dao::DataType::Memo || r.kind == CalcValue::Text)
        v = dao::Value(fieldcalc::ToText(r));
    else v = dao::Value(r.num);
    return dao::ConvertForField(v, f.Type, f.Size);
}

}  // namespace

std::span<const FunctionEntry> FunctionList(int category) {
    switch (category) {
    case 0: return kNumbers;
    case 1: return kTexts;
    case 2: return kDates;
    case 3: return kGis;
    default: return {};
    }
}

QString FunctionInsertText(int category, const QString& name) {
    return category == 3 ? " " + name + " " : " " + name + "( ) ";
}
QString FieldInsertText(const QString& name) { return " [" + name + "] "; }
QString OperatorInsertText(int index) {
    static const char* ops[] = {" * ", " / ", " + ", " - ", " & "};
    return index >= 0 && index < 5 ? QString(ops[index]) : QString();
}

Inserted InsertAtCaret(const QString& text, int caret, const QString& ins) {
    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    return {text.left(caret) + ins + text.mid(caret), caret + static_cast<int>(ins.size())};
}

std::optional<CurrentValues> ReadCurrentValues(dao::Database& db, const std::string& code, const std::string& field) {
    try {
        auto rs = db.OpenRecordset("SELECT " + dao::bracketName(field) + " FROM " + tableOf(code) +
                                       " ORDER BY [Group], [DatID]",
                                   dao::RecordsetType::ForwardOnly);
        CurrentValues out;
        for (; !rs->Eof(); rs->MoveNext()) {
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
        const dao::FieldDef& target = def.field(field);
        std::vector<std::string> names;
        for (const auto& f : def.Fields) names.push_back(f.Name);
        const fieldcalc::Expression e(fieldcalc::CleanExpression(expression), names);

        std::string select = "SELECT _rowid_, [Group], [DatID]";
        for (int col : e.fieldsUsed()) select += ", " + dao::bracketName(def.Fields[static_cast<std::size_t>(col)].Name);
        select += " FROM " + tableOf(code) + " ORDER BY [Group], [DatID]";
        struct Row {
            std::int64_t rowid;
            std::int32_t group, datId;
            std::vector<fieldcalc::CalcValue> values;
        };
        std::vector<Row> rows;
        {
            auto rs = db.OpenRecordset(select, dao::RecordsetType::ForwardOnly);
            for (; !rs->Eof(); rs->MoveNext()) {
                Row r{rs->Get(0).toInt(), static_cast<std::int32_t>(rs->Get(1).toInt()),
                      static_cast<std::int32_t>(rs->Get(2).toInt()), {}};
                for (std::size_t k = 0; k < e.fieldsUsed().size(); ++k)
                    r.values.push_back(fromStored(rs->Get(static_cast<int>(k) + 3),
                                                  def.Fields[static_cast<std::size_t>(e.fieldsUsed()[k])].Type));
                rows.push_back(std::move(r));
                if (test && rows.size() >= kPreviewRows) break;
            }
        }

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
            if (out.results.size() < kPreviewRows) out.results.push_back(fieldcalc::ToText(v));
            if (test) {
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
    return out;
}

std::string UpdatedMessage(std::int64_t rows) { return std::to_string(rows) + "件更新されました。"; }

}  // namespace dorn::modFieldCalc
