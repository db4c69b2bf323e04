// Values, field types and the SQL functions the program's dialect has and SQLite lacks.
// Val and Format inside SQL follow the program's value rules of common/vb.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "common/dao/field_value.h"
#include "common/dao/internal.h"
#include "common/dao/sql_dialect.h"
#include "common/vb/dates.h"
#include "common/vb/format.h"
#include "common/vb/numbers.h"

namespace dorn::dao {

namespace {

// Keeps the half-open range a to b: a stops at b, so blank text gives an empty string. The casts
// matter because isspace is undefined for a negative char, and bytes of Japanese text may be
// negative.
std::string trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// Whole text as a C-locale number.
bool parseNumber(std::string_view text, double& out) {
    std::string t = trim(text);
    if (t.empty()) return false;
    const char* b = t.data();
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over here: "+5"
    // reads as 5.
    if (*b == '+') ++b;
    auto r = std::from_chars(b, t.data() + t.size(), out);
    // Both tests are needed: "12abc" parses as 12 but stops at the a and is refused, and "1e999"
    // is consumed whole but reports out of range. Text such as "inf" does parse, so callers that
    // need a finite number test for it themselves.
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// Numbers written as text read as the program shows them.
std::string doubleText(double d) { return vb::CStr(d); }

// Does not return, so callers may use it where a value would otherwise be required.
[[noreturn]] void conversion(const Value& v) {
    throw Error(err::ConversionError, "データ型の変換エラーです。(" + v.toString() + ")");
}

// nearbyint follows the current rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
double roundHalfEven(double d) { return std::nearbyint(d); }

// yyyy-mm-dd [hh:mm[:ss]] or yyyy/m/d ...; the ISO form, or nullopt.
std::optional<std::string> normalizeDate(std::string_view text) {
    std::string t = trim(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char s1 = 0, s2 = 0;
    int consumed = 0;
    // %n is not counted in sscanf's result, so 5 means three numbers and two separators were read.
    // consumed then tells where the optional time begins.
    if (std::sscanf(t.c_str(), "%4d%c%2d%c%2d%n", &y, &s1, &mo, &s2, &d, &consumed) != 5) return {};
    // The two separators must agree: 2024/1/5 passes, 2024-1/5 does not.
    if (s1 != s2 || (s1 != '-' && s1 != '/')) return {};
    std::string rest = trim(std::string_view(t).substr(consumed));
    if (!rest.empty()) {
        int c2 = 0;
        // c2 is written after the minutes and again after the seconds, so it ends at the last part
        // that matched. "9:05" gives 4 and "9:05:30" gives 7; "9:05x" leaves it at 4 against a
        // length of 5 and is refused.
        int got = std::sscanf(rest.c_str(), "%2d:%2d%n:%2d%n", &h, &mi, &c2, &s, &c2);
        if (got < 2 || static_cast<std::size_t>(c2) != rest.size()) return {};
    }
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is tested before it indexes days, which keeps the index in range. The table allows
    // 29 days in February, so 2023-02-29 is turned away by the leap year test alone.
    if (mo < 1 || mo > 12 || d < 1 || d > days[mo - 1] || (mo == 2 && d == 29 && !leap) || h > 23 ||
        mi > 59 || s > 59)
        return {};
    char buf[64];
    if (rest.empty())
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, d);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return std::string(buf);
}

// A serial date (days since 1899-12-30, time as the fraction) as ISO text.
std::string serialToIso(double serial) {
    // A serial without a time of day gives the date alone: 1.0 gives 1899-12-31, and 1.5 gives
    // 1899-12-31 12:00:00.
    const vb::DateParts p = vb::dateParts(vb::Date{serial});
    char buf[96];
    if (p.hour == 0 && p.minute == 0 && p.second == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                      p.second);
    return buf;
}

}  // namespace

// ------------------------------------------------------------------------------ Value

std::int64_t Value::toInt() const {
    // The index tells what the variant holds: 1 an integer, 2 a double, 3 text. Anything else is
    // Null, which reads as 0.
    switch (v_.index()) {
    case 1: return std::get<1>(v_);
    case 2: {
        double d = std::get<2>(v_);
        // Casting a double outside the 64-bit range is undefined. The limit lies a little below
        // 2^63, about 9.22e18, and whatever passes it, like infinity and NaN, gives 0.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) return 0;
        return static_cast<std::int64_t>(roundHalfEven(d));
    }
    case 3: {
        double d = 0;
        // Text that is no number gives 0 without an error. Where bad text has to be reported, as
        // in coerce, the text must be parsed separately.
        if (!parseNumber(std::get<3>(v_), d) || !std::isfinite(d) || std::fabs(d) > 9.2e18) return 0;
        return static_cast<std::int64_t>(roundHalfEven(d));
    }
    default: return 0;
    }
}

// Integers beyond 2^53 lose their lowest digits here. As in toInt, Null and text that is no number
// read as 0.
double Value::toDouble() const {
    switch (v_.index()) {
    case 1: return static_cast<double>(std::get<1>(v_));
    case 2: return std::get<2>(v_);
    case 3: {
        double d = 0;
        return parseNumber(std::get<3>(v_), d) ? d : 0.0;
    }
    default: return 0.0;
    }
}

// Null and empty text both come out as an empty string, so a caller that must tell them apart has
// to ask IsNull first.
std::string Value::toString() const {
    switch (v_.index()) {
    case 1: return std::to_string(std::get<1>(v_));
    case 2: return doubleText(std::get<2>(v_));
    case 3: return std::get<3>(v_);
    default: return {};
    }
}

namespace detail {

// Folds byte by byte. In the C locale that touches ASCII letters alone, so a full-width letter
// matches just its own case.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool startsWithWord(std::string_view s, std::string_view word) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    // i is at most s.size(), so the subtraction cannot wrap around.
    if (s.size() - i < word.size()) return false;
    if (!equalsNoCase(s.substr(i, word.size()), word)) return false;
    std::size_t e = i + word.size();
    // The character after the word decides: "select(" and "select" at the end of the text match,
    // "selection" and "select_x" do not.
    return e == s.size() || !(std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_');
}

// UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so each character is counted at
// its first byte: 日本 is 6 bytes and counts 2.
std::size_t charCount(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Maps a declared column type to a field type. The first test that matches wins, so the order
// matters: the narrow names are tested at the start of the text before the loose searches anywhere
// in it. size is set to 0 unless the result is Text.
DataType typeFromDecl(std::string_view declIn, int* size) {
    std::string decl;
    for (char c : declIn) decl += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (size) *size = 0;
    auto has = [&](const char* w) { return decl.find(w) != std::string::npos; };
    auto starts = [&](const char* w) { return decl.rfind(w, 0) == 0; };
    if (starts("BOOLEAN") || starts("BIT") || starts("YESNO") || starts("LOGICAL")) return DataType::Boolean;
    if (starts("BYTE") || starts("TINYINT")) return DataType::Byte;
    // Must come before the search for INT below, which would make a SMALLINT a Long.
    if (starts("SMALLINT") || starts("SHORT") || starts("INTEGER16")) return DataType::Integer;
    if (starts("CURRENCY") || starts("MONEY")) return DataType::Currency;
    if (starts("SINGLE")) return DataType::Single;
    // LONG alone means a whole number, but LONGTEXT and LONGBINARY hold it too, so these are left
    // for the tests further down.
    if (has("INT") || (has("LONG") && !has("TEXT") && !has("BINARY")) || has("COUNTER")) return DataType::Long;
    if (has("DOUB") || has("REAL") || has("FLOA") || has("NUMERIC") || has("DECIMAL")) return DataType::Double;
    if (has("DATE") || has("TIME")) return DataType::Date;
    if (has("BLOB") || has("BINARY") || has("IMAGE")) return DataType::LongBinary;
    if (has("LONGTEXT") || has("MEMO") || has("CLOB")) return DataType::Memo;
    if (has("CHAR") || has("TEXT") || decl.empty()) {
        int n = 255;
        // Reads the digits straight after the bracket: VARCHAR(50) COLLATE NOCASE gives 50. With
        // no bracket, or no positive number right behind it, the size stays 255.
        if (auto p = decl.find('('); p != std::string::npos) {
            int v = 0;
            auto r = std::from_chars(decl.data() + p + 1, decl.data() + decl.size(), v);
            if (r.ec == std::errc() && v > 0) n = v;
        }
        if (size) *size = n;
        return DataType::Text;
    }
    return DataType::Double;  // NUMERIC-like declared types
}

// Counterpart of typeFromDecl: each text written here is read back there as the same field type,
// so a change to one side needs the other checked. Text and memo columns get NOCASE, which makes
// the engine compare them without regard to ASCII case.
std::string declFor(const FieldDef& f) {
    switch (f.Type) {
    case DataType::Boolean: return "BOOLEAN";
    case DataType::Byte: return "BYTE";
    case DataType::Integer: return "SMALLINT";
    case DataType::Long: return "INTEGER";
    case DataType::Currency: return "CURRENCY";
    case DataType::Single: return "SINGLE";
    case DataType::Double: return "DOUBLE";
    case DataType::Date: return "DATETIME";
    case DataType::LongBinary: return "BLOB";
    case DataType::Memo: return "LONGTEXT COLLATE NOCASE";
    case DataType::Text:
    // A size outside 1 to 255 is declared as 255.
    default: return "VARCHAR(" + std::to_string(f.Size > 0 && f.Size <= 255 ? f.Size : 255) + ") COLLATE NOCASE";
    }
}

// Null passes unchanged for any type; whether a column accepts it is left to the table. Other
// values are converted by the target type, and what does not fit throws.
Value coerce(const Value& v, DataType type, int size) {
    if (v.IsNull()) return v;
    auto number = [&]() -> double {
        if (v.isText()) {
            double d = 0;
            if (!parseNumber(v.toString(), d)) conversion(v);
            return d;
        }
        return v.toDouble();
    };
    // Integers are checked as they are; other values are rounded half to even first and bounded
    // afterwards. For a Byte, 255.4 becomes 255 and is taken, while 255.5 becomes 256 and is
    // refused.
    auto whole = [&](double lo, double hi) -> Value {
        if (v.isInteger()) {
            auto i = v.toInt();
            if (i < lo || i > hi) conversion(v);
            return Value(static_cast<long long>(i));
        }
        double d = roundHalfEven(number());
        // NaN compares false with both bounds, so it has to be caught by isfinite before the cast.
        if (!std::isfinite(d) || d < lo || d > hi) conversion(v);
        return Value(static_cast<long long>(d));
    };
    switch (type) {
    case DataType::Boolean: {
        // The words are tried first, and other text must then read as a number: "Yes" is true, "0"
        // is false, "-1" is true, and "maybe" throws from number().
        if (v.isText()) {
            std::string t = trim(v.toString());
            if (equalsNoCase(t, "true") || equalsNoCase(t, "yes") || equalsNoCase(t, "on")) return Value(true);
            if (equalsNoCase(t, "false") || equalsNoCase(t, "no") || equalsNoCase(t, "off")) return Value(false);
        }
        return Value(number() != 0);
    }
    case DataType::Byte: return whole(0, 255);
    case DataType::Integer: return whole(-32768, 32767);
    case DataType::Long: return whole(-2147483648.0, 2147483647.0);
    case DataType::Currency: {
        // Rounded and bounded as the scripts' Currency, to the last ten-thousandth of either end.
        const double d = number();
        // An amount Currency cannot hold raises the value library's own error; it is turned into
        // this library's ConversionError, the one declared for a value that cannot be converted.
        try {
            return Value(vb::Currency::fromDouble(d).toDouble());
        } catch (const vb::Error&) {
            conversion(v);
        }
    }
    case DataType::Single: {
        double d = number();
        // Casting a finite double beyond float's range is undefined, so it is refused first. Going
        // to float and back drops the digits a Single cannot keep: 0.1 comes out as about
        // 0.100000001.
        if (std::isfinite(d) && std::fabs(d) > 3.402823466e38) conversion(v);
        return Value(static_cast<double>(static_cast<float>(d)));
    }
    case DataType::Double: return Value(number());
    case DataType::Date: {
        // Dates are stored as ISO text, whose zero-padded parts sort in order of time. Text must
        // look like a date, so "2024/1/5" becomes 2024-01-05 while the text "45000" is refused;
        // the number 45000 is taken as a serial date.
        if (v.isText()) {
            auto iso = normalizeDate(v.toString());
            if (!iso) conversion(v);
            return Value(*iso);
        }
        return Value(serialToIso(v.toDouble()));
    }
    case DataType::Text:
    case DataType::Memo: {
        std::string s = v.toString();
        // The limit counts characters, not bytes, and a size of 0 or less means 255. Memo has no
        // limit.
        if (type == DataType::Text && charCount(s) > static_cast<std::size_t>(size > 0 ? size : 255))
            throw Error(err::TooFewSpaceInField, "フィールドが小さすぎるため、データを入力できません。");
        return Value(std::move(s));
    }
    case DataType::LongBinary:
    default: return v;
    }
}

Value columnValue(sqlite3_stmt* stmt, int col) {
    // Connections take no mutex, so the column's value may be read as a protected value would be.
    return ValueOf(sqlite3_column_value(stmt, col));
}

}  // namespace detail

// Turns an SQLite value into a Value. Blobs share the default branch with text, so their bytes
// arrive as a string.
Value ValueOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return Value(sqlite3_value_double(v));
    case SQLITE_NULL: return Value();
    default: {
        // The text is asked for before the byte count: the call may convert the value, and the
        // count must describe the converted form. Taking the length explicitly keeps text with a
        // zero byte inside whole.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return Value(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v))));
    }
    }
}

namespace detail {

// index counts from 1, as SQLite numbers its placeholders.
void bindValue(sqlite3_stmt* stmt, int index, const Value& v) {
    const auto& r = v.raw();
    switch (r.index()) {
    case 1: sqlite3_bind_int64(stmt, index, std::get<1>(r)); break;
    case 2: sqlite3_bind_double(stmt, index, std::get<2>(r)); break;
    case 3: {
        const auto& s = std::get<3>(r);
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so v may be gone by the time the
        // statement runs.
        sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    default: sqlite3_bind_null(stmt, index); break;
    }
}

}  // namespace detail

// ------------------------------------------------------------------ SQL registration

namespace detail {

namespace {

// Pointer first, length second, for the same reason as in ValueOf.
std::string argText(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
}

void likeFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // like(pattern, text): the form SQLite calls for "text LIKE pattern".
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite passes the pattern first, while dialectLike takes the text first, so the arguments
    // change places.
    sqlite3_result_int(ctx, dialectLike(argText(argv[1]), argText(argv[0])) ? 1 : 0);
}

// Hands the chosen argument on unchanged, so a number stays a number. A Null second argument is
// returned as Null, and with one argument a Null becomes empty text.
void nzFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1) sqlite3_result_value(ctx, argv[1]);
    else sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

void valFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: sqlite3_result_double(ctx, sqlite3_value_double(argv[0])); return;
    default: sqlite3_result_double(ctx, vb::Val(argText(argv[0])));
    }
}

// The pattern is the same for every row of a query: it is read once and kept with the
// statement.
template <class Use>
void withPattern(sqlite3_context* ctx, int argc, sqlite3_value** argv, const Use& use) {
    // SQLite has nothing kept on the first row, or when the pattern is not a constant, so each
    // call must be ready to build it again. With one argument there is no slot to keep it in, and
    // an empty pattern is made per call.
    const auto* kept = argc > 1 ? static_cast<const vb::FormatPattern*>(sqlite3_get_auxdata(ctx, 1)) : nullptr;
    std::unique_ptr<vb::FormatPattern> made;
    if (!kept) made = std::make_unique<vb::FormatPattern>(argc > 1 ? argText(argv[1]) : std::string());
    use(kept ? *kept : *made);
    if (made && argc > 1)  // SQLite may drop it at once: nothing here reads it after
        sqlite3_set_auxdata(ctx, 1, made.release(), [](void* p) { delete static_cast<vb::FormatPattern*>(p); });
}

// Format's text of a value that is not Null.
std::string formatted(const vb::FormatPattern& format, sqlite3_value* v) {
    // Picks the reading by pattern and stored type. A text pattern takes stored text as it is,
    // numbers go through the number or date form, and for other patterns stored text is parsed
    // first.
    const int t = sqlite3_value_type(v);
    const bool isDate = format.isDate();
    // Dates are stored as text; numbers as numbers or as text that reads as one.
    if (format.isText() && t != SQLITE_INTEGER && t != SQLITE_FLOAT) return format.text(argText(v));
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        // Under a date pattern a stored number is taken as a serial date.
        const double x = sqlite3_value_double(v);
        return isDate ? format(vb::Date{x}) : format(x);
    }
    std::string out = argText(v);
    // Under a date pattern text is tried as a date and not as a number; under a number pattern it
    // is the reverse. Text that does not parse is returned unchanged.
    if (auto d = isDate ? vb::parseDate(out, 2000) : std::nullopt) return format(*d);
    if (double x = 0; !isDate && parseNumber(out, x)) return format(x);
    return out;
}

// Null stays Null unless the pattern has a section for it.
void formatFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const bool null = sqlite3_value_type(argv[0]) == SQLITE_NULL;
    if (null && argc < 2) {
        sqlite3_result_null(ctx);
        return;
    }
    withPattern(ctx, argc, argv, [&](const vb::FormatPattern& format) {
        // For Null the pattern itself decides: no result from null() means that Null is returned.
        const std::optional<std::string> out = null ? format.null() : formatted(format, argv[0]);
        if (out) sqlite3_result_text(ctx, out->data(), static_cast<int>(out->size()), SQLITE_TRANSIENT);
        else sqlite3_result_null(ctx);
    });
}

// A number stored as text, read as parseNumber reads it; the common form without blanks or
// sign is read where it lies.
bool storedNumber(sqlite3_value* v, double& x) {
    // Returns false, without an error, for what does not read as a number, which sends valFormatFn
    // to the text route.
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        x = sqlite3_value_double(v);
        return true;
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const auto n = static_cast<std::size_t>(sqlite3_value_bytes(v));
    if (!p || n == 0) return false;
    // Blanks at either end or a leading plus need the trimming of parseNumber. Without them the
    // bytes are parsed in place, which saves a copy per row and gives the same result.
    if (!std::isspace(static_cast<unsigned char>(p[0])) && p[0] != '+' &&
        !std::isspace(static_cast<unsigned char>(p[n - 1]))) {
        const auto r = std::from_chars(p, p + n, x);
        return r.ec == std::errc() && r.ptr == p + n;
    }
    return parseNumber(std::string_view(p, n), x);
}

// Val(Format(x, pattern)), which the dialect writes as one call: the rounded number where
// the pattern allows it to be worked out as a number, else Val of Format's text.
void valFormatFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    withPattern(ctx, argc, argv, [&](const vb::FormatPattern& format) {
        // The shortcut needs a number pattern, a value that reads as a number, and a pattern whose
        // result can be computed directly. If one of these is lacking, the call falls through to
        // formatting the text and reading it back.
        if (double x = 0; !format.isDate() && !format.isText() && storedNumber(argv[0], x)) {
            if (const auto n = format.number(x)) {
                sqlite3_result_double(ctx, *n);
                return;
            }
        }
        // A C++ exception must not travel through SQLite's C code, so it is reported as an error
        // of the SQL statement.
        try {
            sqlite3_result_double(ctx, vb::Val(formatted(format, argv[0])));
        } catch (const std::exception& e) {
            sqlite3_result_error(ctx, e.what(), -1);
        }
    });
}

}  // namespace

// SQLite keeps functions per connection, so this has to run for each one opened before its SQL
// uses them. A function with an optional argument is registered once for each argument count. The
// deterministic flag promises equal results for equal arguments, which a change to these functions
// must keep true.
void registerFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "like", 2, flags, nullptr, likeFn, nullptr, nullptr);
    sqlite3_create_function(db, "nz", 1, flags, nullptr, nzFn, nullptr, nullptr);
    sqlite3_create_function(db, "nz", 2, flags, nullptr, nzFn, nullptr, nullptr);
    sqlite3_create_function(db, "val", 1, flags, nullptr, valFn, nullptr, nullptr);
    sqlite3_create_function(db, "format", 1, flags, nullptr, formatFn, nullptr, nullptr);
    sqlite3_create_function(db, "format", 2, flags, nullptr, formatFn, nullptr, nullptr);
    sqlite3_create_function(db, kValFormatFunction, 1, flags, nullptr, valFormatFn, nullptr, nullptr);
    sqlite3_create_function(db, kValFormatFunction, 2, flags, nullptr, valFormatFn, nullptr, nullptr);
}

}  // namespace detail

// Gives callers outside the library the same conversion that Recordset::Set applies, so rows
// written either way hold the same forms.
Value ConvertForField(const Value& v, DataType type, int size) { return detail::coerce(v, type, size); }

}  // namespace dorn::dao
