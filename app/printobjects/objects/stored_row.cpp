/*
 * Moves page objects between their database rows and memory, checking values on the way in. The
 * numeric readers build on one another: a Null gets its default or is refused, text must be
 * numeric, page measures are clamped to their range, and the result is narrowed to its type.
 * Writing goes through insert, which uses the database that the current WriteTarget set for the
 * thread. PictureStore brings the pictures of a save into the print image folder and returns the
 * bare file names for the rows.
 */
#include "app/printobjects/objects/stored_row.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/printobjects/objects/print_routines.h"
#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn::printobjects {
namespace G = modGlobal;
namespace fs = std::filesystem;

namespace stored {
namespace {

// The column's value; a Null without a default ends the load.
Value required(const Row& r, const char* column) {
    Value v = r.get(column);
    if (v.IsNull()) throw vb::Error(vb::InvalidUseOfNull, "Null の列があります: " + r.where(column));
    return v;
}

double number(const Row& r, const Value& v, const char* column) {
    // Text is accepted when it reads as a number, so "12" gives 12; other text is refused with the
    // column named.
    if (v.isText()) {
        const std::string s = v.toString();
        if (!vb::IsNumeric(s)) throw vb::Error(vb::TypeMismatch, "数値でない列があります: " + r.where(column));
    }
    return v.toDouble();
}

Value orDefault(const Row& r, const char* column, const std::optional<Value>& fallback) {
    // Only a Null is replaced by the fallback; text that is no number still fails later in number.
    if (!fallback) return required(r, column);
    return modFunc::NullToDefault(r.get(column), fallback);
}

// A whole number of the column's type; one beyond it is refused with the table and column.
template <class Whole>
Whole whole(const Row& r, const char* column, double v) {
    try {
        // The type's width picks the conversion: 40000 is fine for Long but overflows Integer.
        if constexpr (sizeof(Whole) == 2) return vb::CInt(v);
        else return vb::CLng(v);
    } catch (const vb::Error& e) {
        if (e.number() != vb::Overflow) throw;
        throw vb::Error(vb::Overflow, r.where(column) + " の値が範囲を超えています。");
    }
}

}  // namespace

double Double(const Row& r, const char* column, std::optional<Value> fallback) {
    return number(r, orDefault(r, column, fallback), column);
}
std::int32_t Long(const Row& r, const char* column, std::optional<Value> fallback) {
    return whole<std::int32_t>(r, column, Double(r, column, fallback));
}
std::int16_t Integer(const Row& r, const char* column, std::optional<Value> fallback) {
    return whole<std::int16_t>(r, column, Double(r, column, fallback));
}
float Single(const Row& r, const char* column, std::optional<Value> fallback) {
    return static_cast<float>(Double(r, column, fallback));
}
// Positions and sizes on the page, brought into the page's range as they are read.
double bounded(double v, double lo, double hi) { return std::isnan(v) ? v : std::clamp(v, lo, hi); }
std::int32_t Position(const Row& r, const char* column, std::optional<Value> fallback) {
    // Clamped before the conversion, so a huge stored number lands on the edge of the page range
    // instead of raising Overflow.
    return whole<std::int32_t>(r, column, bounded(Double(r, column, fallback), -kPageRangeTwips, kPageRangeTwips));
}
std::int32_t LongWithin(const Row& r, const char* column, double lo, double hi) {
    return whole<std::int32_t>(r, column, bounded(Double(r, column), lo, hi));
}
std::int32_t Size(const Row& r, const char* column) {
    return whole<std::int32_t>(r, column, bounded(Double(r, column), 0, kPageRangeTwips));
}
float PenPoints(const Row& r, const char* column, std::optional<Value> fallback) {
    return static_cast<float>(bounded(Double(r, column, fallback), 0, kMaxPenPoints));
}
// A Null text reads as empty, a Null Boolean as False: neither makes a layout unopenable.
std::string Text(const Row& r, const char* column) {
    return modFunc::NullToDefault(r.get(column), Value("")).toString();
}
bool Boolean(const Row& r, const char* column) {
    const Value v = r.get(column);
    if (v.IsNull()) return false;
    // Anything but 0 is true, so both 1 and -1 are.
    return number(r, v, column) != 0;
}
// A stored picture name, always inside the print image folder.
std::string Picture(const Row& r, const char* column) { return G::PrintImgDir + Text(r, column); }

// The six columns of a font group, into the font the object already holds.
void ReadFont(const Row& r, const std::string& prefix, std::shared_ptr<PrintFont>& font) {
    if (!font) font = std::make_shared<PrintFont>();
    auto name = [&](const char* part) { return prefix + part; };
    font->Name = Text(r, name("Name").c_str());
    font->Bold = Boolean(r, name("Bold").c_str());
    font->Italic = Boolean(r, name("Italic").c_str());
    const double size = bounded(Double(r, name("Size").c_str(), Value(10)), kMinFontPoints, kMaxFontPoints);
    font->Size = vb::Currency::fromDouble(size).toDouble();
    font->Strikethrough = Boolean(r, name("Strikethru").c_str());
    font->Underline = Boolean(r, name("Underline").c_str());
}

void ReadBox(const Row& r, BoxObject& o) {
    o.Left = Position(r, "Left");
    o.Top = Position(r, "Top");
    o.Width = Size(r, "Width");
    o.Height = Size(r, "Height");
}

// ---- the tables ----

Rows Open(dao::Database& db, const char* table, std::int32_t no, std::optional<std::int32_t> index, const char* order) {
    std::string sql = std::string("SELECT * FROM [") + table + "] WHERE [No]=?";
    std::vector<Value> args{no};
    // With an index the condition is [No]=? AND [Index]=?, and args holds the two values in that
    // order; without one, the rows of every index under that No are selected.
    if (index) {
        sql += " AND [Index]=?";
        args.emplace_back(*index);
    }
    return {db.OpenRecordset(sql + order, dao::RecordsetType::ForwardOnly, args), table};
}


namespace {

// The database of the save under way.
thread_local dao::Database* target = nullptr;

}  // namespace

// Remembers the previous target so that saves can nest; the destructor puts it back. The database
// must outlive this object, since only its address is kept.
WriteTarget::WriteTarget(dao::Database& db) : before_(target) { target = &db; }
WriteTarget::~WriteTarget() { target = before_; }


// One INSERT of the named columns, the values bound in order.
void insert(const char* table, std::initializer_list<const char*> columns, const std::vector<Value>& values) {
    std::string sql = std::string("INSERT INTO [") + table + "] (";
    std::string marks;
    bool first = true;
    for (const char* c : columns) {
        sql += (first ? "[" : ", [") + std::string(c) + "]";
        marks += first ? "?" : ", ?";
        first = false;
    }
    // For the columns No and Index this runs INSERT INTO [table] ([No], [Index]) VALUES (?, ?). It
    // needs one value for each column, and target is null unless a WriteTarget is alive on this
    // thread.
    target->Execute(sql + ") VALUES (" + marks + ")", values);
}

// The six font columns: name, bold, italic, size, strikethrough, underline.
void addFont(std::vector<Value>& v, const PrintFont* f) {
    // A missing font is written as a default one: the group must add its six values, or those
    // after it would shift to the wrong columns.
    const PrintFont none;
    const PrintFont& font = f ? *f : none;
    v.insert(v.end(), {Value(font.Name), Value(font.Bold), Value(font.Italic),
                       Value(vb::Currency::fromDouble(font.Size).toDouble()), Value(font.Strikethrough),
                       Value(font.Underline)});
}


namespace {

bool sameContent(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
    QFile fa(QString::fromStdString(a.string())), fb(QString::fromStdString(b.string()));
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    // The sizes are equal here, so watching for the end of one file is enough.
    while (!fa.atEnd())
        if (fa.read(1 << 16) != fb.read(1 << 16)) return false;
    return true;
}

}  // namespace

}  // namespace stored

std::string PictureStore::store(std::string& path) {
    if (path.empty()) return {};
    const std::string name = modFile::GetFileName(path);
    const fs::path dir(G::PrintImgDir);
    const fs::path target = dir / name;
    // Picture builds this same string when a row is read, so an unchanged picture keeps its name
    // without a look at the disk.
    if (path == G::PrintImgDir + name) return name;
    std::error_code ec;
    const fs::path source(path);
    if (!fs::is_regular_file(source, ec)) {
        failed_.push_back(name);
        return name;
    }
    fs::path chosen = target;
    // A different file under the same name stays, and the new one gets a counter: a.png becomes
    // a_1.png, or a_2.png if that is taken too. With equal content the existing file is used and
    // nothing is copied.
    if (fs::exists(target, ec) && !stored::sameContent(source, target)) {
        const fs::path p(name);
        chosen = FreeStampName(dir, p.stem().string(), p.extension().string());
    }
    if (!fs::exists(chosen, ec)) {
        fs::create_directories(dir, ec);
        if (!fs::copy_file(source, chosen, fs::copy_options::none, ec)) {
            failed_.push_back(name);
            return name;
        }
    }
    // The object now points at the file in the print image folder, no longer at a temporary copy
    // it may have come from. On a failure path stays as it was and the name goes to failed_.
    path = chosen.string();
    return chosen.filename().string();
}

}  // namespace dorn::printobjects
