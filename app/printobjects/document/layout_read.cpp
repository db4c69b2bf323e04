// Reading a stored layout: every column typed, Null defaults where a layout may lack them,
// positions, sizes and font sizes brought into the page's range.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/printobjects/document/layout_rows.h"
#include "app/printobjects/document/print_layout.h"
#include "app/printobjects/objects/PrintFont.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn::printobjects {
namespace G = modGlobal;
using dao::Recordset;
using dao::Value;

namespace {

using Row = StoredRow;

// ---- typed reads of one column of the current row ----

// The column's value; a Null without a default ends the load.
Value required(const Row& r, const char* column) {
    Value v = r.get(column);
    if (v.IsNull()) throw vb::Error(vb::InvalidUseOfNull, "Null の列があります: " + r.where(column));
    return v;
}

double number(const Row& r, const Value& v, const char* column) {
    if (v.isText()) {
        const std::string s = v.toString();
        if (!vb::IsNumeric(s)) throw vb::Error(vb::TypeMismatch, "数値でない列があります: " + r.where(column));
    }
    return v.toDouble();
}

Value orDefault(const Row& r, const char* column, const std::optional<Value>& fallback) {
    if (!fallback) return required(r, column);
    return modFunc::NullToDefault(r.get(column), fallback);
}

double Double(const Row& r, const char* column, std::optional<Value> fallback = std::nullopt) {
    return number(r, orDefault(r, column, fallback), column);
}
// A whole number of the column's type; one beyond it is refused with the table and column.
template <class Whole>
Whole whole(const Row& r, const char* column, double v) {
    try {
        if constexpr (sizeof(Whole) == 2) return vb::CInt(v);
        else return vb::CLng(v);
    } catch (const vb::Error& e) {
        if (e.number() != vb::Overflow) throw;
        throw vb::Error(vb::Overflow, r.where(column) + " の値が範囲を超えています。");
    }
}
std::int32_t Long(const Row& r, const char* column, std::optional<Value> fallback = std::nullopt) {
    return whole<std::int32_t>(r, column, Double(r, column, fallback));
}
std::int16_t Integer(const Row& r, const char* column, std::optional<Value> fallback = std::nullopt) {
    return whole<std::int16_t>(r, column, Double(r, column, fallback));
}
float Single(const Row& r, const char* column, std::optional<Value> fallback = std::nullopt) {
    return static_cast<float>(Double(r, column, fallback));
}
// Positions and sizes on the page, brought into the page's range as they are read.
double bounded(double v, double lo, double hi) { return std::isnan(v) ? v : std::clamp(v, lo, hi); }
std::int32_t Position(const Row& r, const char* column, std::optional<Value> fallback = std::nullopt) {
    return whole<std::int32_t>(r, column, bounded(Double(r, column, fallback), -kPageRangeTwips, kPageRangeTwips));
}
std::int32_t Size(const Row& r, const char* column) {
    return whole<std::int32_t>(r, column, bounded(Double(r, column), 0, kPageRangeTwips));
}
float PenPoints(const Row& r, const char* column, std::optional<Value> fallback = std::nullopt) {
    return static_cast<float>(bounded(Double(r, column, fallback), 0, kMaxPenPoints));
}
// A Null text reads as empty, a Null Boolean as False: neither makes a layout unopenable.
std::string Text(const Row& r, const char* column) {
    return modFunc::NullToDefault(r.get(column), Value("")).toString();
}
bool Boolean(const Row& r, const char* column) {
    const Value v = r.get(column);
    if (v.IsNull()) return false;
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

struct Rows {
    std::unique_ptr<Recordset> rs;
    const char* table;
    Row row() const { return {*rs, table}; }
};

Rows Open(dao::Database& db, const char* table, std::int32_t no, std::optional<std::int32_t> index = {}, const char* order = "") {
    std::string sql = std::string("SELECT * FROM [") + table + "] WHERE [No]=?";
    std::vector<Value> args{no};
    if (index) {
        sql += " AND [Index]=?";
        args.emplace_back(*index);
    }
    return {db.OpenRecordset(sql + order, dao::RecordsetType::ForwardOnly, args), table};
}

}  // namespace

namespace stored {

std::unique_ptr<PrintObject> ReadLegend(const Row& rs, const ReadPlace& at) {
    auto l = std::make_unique<clsLegend>();
    l->ShowTitle = Boolean(rs, "ShowTitle");
    l->TitleText = Text(rs, "TitleText");
    ReadBox(rs, *l);
    // A new legend's share; the legend lays its rows out by it.
    l->SeparateValue = Single(rs, "SeparateValue", Value(0.4f));
    ReadFont(rs, "TitleFont", l->TitleFont);
    ReadFont(rs, "ListFont", l->ListFont);
    l->ShowBorder = Boolean(rs, "ShowBorder");
    l->ClearList();
    // SQLite gives no order of its own: the rows come back as they were numbered.
    auto items = Open(*at.db, "T_印刷凡例項目", at.no, at.index, " ORDER BY [Row]");
    for (; !items.rs->Eof(); items.rs->MoveNext()) {
        const Row i = items.row();
        l->AddList(Text(i, "Text"), Integer(i, "IconType", Value(0)), Integer(i, "IconStyle", Value(0)),
                   Long(i, "IconColor", Value(0)), Picture(i, "IconBMP"));
    }
    return l;
}

std::unique_ptr<PrintObject> ReadText(const Row& rs, const ReadPlace&) {
    auto t = std::make_unique<clsText>();
    t->ShowTitle = Boolean(rs, "ShowTitle");
    t->TitleText = Text(rs, "TitleText");
    ReadBox(rs, *t);
    t->LineX = Position(rs, "LineX", Value(0));
    t->LineY = Position(rs, "LineY", Value(0));
    t->Text = Text(rs, "Text");
    ReadFont(rs, "TitleFont", t->TitleFont);
    ReadFont(rs, "TextFont", t->TextFont);
    t->ShowBorder = Boolean(rs, "ShowBorder");
    t->BackColor = Long(rs, "BackColor", Value(16777215));
    t->BorderColor = Long(rs, "BorderColor", Value(0));
    t->TextColor = Long(rs, "TextColor", Value(0));
    t->BorderWidth = vb::CLng(PenPoints(rs, "BorderWidth", Value(1)));
    return t;
}

std::unique_ptr<PrintObject> ReadTable(const Row& rs, const ReadPlace& at) {
    // A grid the table editor cannot hold is refused before any cell is made.
    const double cols = Double(rs, "MaxCols"), rows = Double(rs, "MaxRows");
    if (!(cols >= 0 && cols <= kMaxTableCount && rows >= 0 && rows <= kMaxTableCount)) {
        if (at.refused)
            at.refused->push_back("印刷設定「" + (at.layoutName ? *at.layoutName : std::string()) + "」の表「" +
                                  Text(rs, "TitleText") + "」(" + std::to_string(at.index) + " 番目)は " +
                                  vb::CStr(cols) + " 列 × " + vb::CStr(rows) + " 行で、" +
                                  std::to_string(kMaxTableCount) + " 列 × " + std::to_string(kMaxTableCount) +
                                  " 行を超えるため読み込みませんでした。");
        return nullptr;
    }
    auto t = std::make_unique<clsTable>();
    t->ShowTitle = Boolean(rs, "ShowTitle");
    t->TitleText = Text(rs, "TitleText");
    ReadBox(rs, *t);
    t->LineX = Position(rs, "LineX", Value(0));
    t->LineY = Position(rs, "LineY", Value(0));
    ReadFont(rs, "TitleFont", t->TitleFont);
    t->ShowBorder = Boolean(rs, "ShowBorder");
    t->ShowLine = Boolean(rs, "ShowLine");
    t->ClearList();
    t->CreateTable(Integer(rs, "MaxCols"), Integer(rs, "MaxRows"));
    auto cells = Open(*at.db, "T_印刷表項目", at.no, at.index);
    for (; !cells.rs->Eof(); cells.rs->MoveNext()) {
        const Row c = cells.row();
        const std::int16_t col = Integer(c, "Col"), row = Integer(c, "Row");
        t->SetText(col, row, Text(c, "Text"));
        t->SetCell(col, row, Long(c, "TextColor", Value(0)), Long(c, "BackColor", Value(0)), Integer(c, "Align", Value(0)));
        std::shared_ptr<PrintFont> font;
        ReadFont(c, "Font", font);
        t->SetTextFont(col, row, std::move(font));
        if (col == 1) t->SetRowHeightPt(row, Single(c, "RowHeight"));
        if (row == 1) t->SetColWidthPt(col, Single(c, "ColWidth"));
    }
    return t;
}

std::unique_ptr<PrintObject> ReadPic(const Row& rs, const ReadPlace&) {
    auto p = std::make_unique<clsPic>();
    ReadBox(rs, *p);
    p->FileName = Picture(rs, "FileName");
    p->Stretch = Boolean(rs, "Stretch");
    return p;
}

std::unique_ptr<PrintObject> ReadPicReport(const Row& rs, const ReadPlace& at) {
    auto r = std::make_unique<clsPicReport>();
    ReadBox(rs, *r);
    r->VSplit = Double(rs, "VSplit");
    r->TextSplit = Double(rs, "TextSplit");
    r->Title1 = Text(rs, "Title1");
    r->Title2 = Text(rs, "Title2");
    r->Text1 = Text(rs, "Text1");
    r->Text2 = Text(rs, "Text2");
    r->LineX = Position(rs, "LineX", Value(0));
    r->LineY = Position(rs, "LineY", Value(0));
    r->ShowText2 = Boolean(rs, "ShowText2");
    r->TextColor = Long(rs, "TextColor");
    r->HeaderColor = Long(rs, "HeaderColor");
    r->ImgFileName = Picture(rs, "ImgFileName");
    ReadFont(rs, "TextFont", r->TextFont);
    r->ClearHeader();
    auto headers = Open(*at.db, "T_印刷写真票ヘッダ", at.no, at.index, " ORDER BY [Row]");
    for (; !headers.rs->Eof(); headers.rs->MoveNext())
        r->AddHeader(Text(headers.row(), "Header"), Text(headers.row(), "Text"));
    return r;
}

std::unique_ptr<PrintObject> ReadLine(const Row& rs, const ReadPlace& at) {
    auto l = std::make_unique<clsLine>();
    l->LineType = Integer(rs, "LineType", Value(0));
    l->Weight = PenPoints(rs, "weight", Value(0));
    l->Color = Long(rs, "Color", Value(0));
    auto points = Open(*at.db, "T_印刷ライン座標", at.no, at.index, " ORDER BY [PtIndex]");
    for (; !points.rs->Eof(); points.rs->MoveNext())
        l->AddXY(float(Position(points.row(), "X", Value(0))), float(Position(points.row(), "Y", Value(0))));
    return l;
}

std::unique_ptr<PrintObject> ReadRect(const Row& rs, const ReadPlace&) {
    auto r = std::make_unique<clsRect>();
    r->LineType = Integer(rs, "LineType", Value(0));
    r->Weight = PenPoints(rs, "weight", Value(0));
    r->Color = Long(rs, "Color", Value(0));
    r->RotateDeg = Long(rs, "RotateDeg", Value(0));
    r->Mode = Integer(rs, "mode", Value(0));
    r->FillColor = Long(rs, "FillColor", Value(0));
    r->FillInner = Boolean(rs, "FillInner");
    ReadBox(rs, *r);
    return r;
}

std::unique_ptr<PrintObject> ReadNorth(const Row& rs, const ReadPlace&) {
    auto n = std::make_unique<clsNorth>();
    ReadBox(rs, *n);
    // Outside 0-359 the arrow keeps the angle it starts with.
    n->setAngle(Integer(rs, "Angle", Value(0)));
    n->ShowBorder = Boolean(rs, "ShowBorder");
    n->Show = Boolean(rs, "Show");
    return n;
}

std::unique_ptr<PrintObject> ReadScale(const Row& rs, const ReadPlace&) {
    auto s = std::make_unique<clsScale>();
    ReadBox(rs, *s);
    s->setGrid(Integer(rs, "Grid", Value(4)));
    s->Show = Boolean(rs, "Show");
    s->ShowBorder = Boolean(rs, "ShowBorder");
    ReadFont(rs, "ScaleFont", s->ScaleFont);
    ReadFont(rs, "GridFont", s->GridFont);
    return s;
}

}  // namespace stored

namespace {

// false: no page row.
bool ReadPage(dao::Database& db, std::int32_t no, LayoutRead& out, std::string& storedName) {
    auto page = Open(db, "T_印刷", no);
    if (page.rs->Eof()) return false;
    const Row rs = page.row();
    PrintLayout& s = out.Layout;
    const Value x = rs.get("X"), y = rs.get("Y");
    out.IsTemplate = IsTemplateRow(x, y);
    storedName = Text(rs, "Name");
    if (!out.IsTemplate) {
        s.X = number(rs, x, "X");
        s.Y = number(rs, y, "Y");
        s.Zoom = vb::Currency::fromDouble(Double(rs, "Zoom"));
        s.Name = storedName;
    }
    // Margins as the margin box takes them.
    const auto margin = [&](const char* column) {
        return whole<std::int32_t>(rs, column, bounded(Double(rs, column), 0, kMaxMarginMm));
    };
    s.MLeft = margin("MLeft");
    s.MRight = margin("MRight");
    s.MTop = margin("MTop");
    s.MBottom = margin("MBottom");
    s.MarginType = Boolean(rs, "MarginType");
    s.MarginShow = Boolean(rs, "MarginShow");
    if ((out.HasDevice = !rs.get("Device").IsNull())) s.Device = rs.get("Device").toString();
    if ((out.HasPaperSize = !rs.get("PaperSize").IsNull())) s.PaperSize = Integer(rs, "PaperSize");
    if ((out.HasOrientation = !rs.get("Orientation").IsNull())) s.Orientation = Integer(rs, "Orientation");
    return true;
}

void ReadObjects(dao::Database& db, std::int32_t no, const std::string& storedName, LayoutRead& out) {
    struct Read {
        std::int32_t index;
        std::unique_ptr<PrintObject> object;
    };
    std::vector<Read> read;
    for (const ObjectKind& k : ObjectKinds()) {
        auto rows = Open(db, k.Table, no);
        for (; !rows.rs->Eof(); rows.rs->MoveNext()) {
            const Row row = rows.row();
            const std::int32_t index = Long(row, "Index");
            if (auto o = k.Read(row, {&db, no, index, &storedName, &out.Refused})) read.push_back({index, std::move(o)});
        }
    }
    // Gaps, 0 and shared indexes: every object kept, in stored order, at 1..n.
    std::stable_sort(read.begin(), read.end(), [](const Read& a, const Read& b) { return a.index < b.index; });
    for (Read& r : read) out.Layout.Objects.append(std::move(r.object));
}

}  // namespace

std::optional<LayoutRead> LoadLayout(dao::Database& db, std::int32_t no) {
    LayoutRead out;
    std::string storedName;
    if (!ReadPage(db, no, out, storedName)) return std::nullopt;
    out.Layout.Visibility = ReadVisibility(db, no);
    ReadObjects(db, no, storedName, out);
    return out;
}

void TakeLayout(PrintLayout& open, LayoutRead&& read) {
    PrintLayout& s = read.Layout;
    if (!read.IsTemplate) {
        open.X = s.X;
        open.Y = s.Y;
        open.Zoom = s.Zoom;
        open.Name = std::move(s.Name);
    }
    open.MLeft = s.MLeft;
    open.MRight = s.MRight;
    open.MTop = s.MTop;
    open.MBottom = s.MBottom;
    open.MarginType = s.MarginType;
    open.MarginShow = s.MarginShow;
    if (read.HasDevice) open.Device = std::move(s.Device);
    if (read.HasPaperSize) open.PaperSize = s.PaperSize;
    if (read.HasOrientation) open.Orientation = s.Orientation;
    open.Objects = std::move(s.Objects);
    open.Visibility = std::move(s.Visibility);
}

}  // namespace dorn::printobjects
