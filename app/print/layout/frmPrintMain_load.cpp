// LoadPrintData: one stored layout or template read from the print tables into a staged
// layout, which replaces the editor's only when every row was read.

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/print/layout/frmPrintMain.h"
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

namespace dorn {
namespace G = modGlobal;
using namespace printobjects;
using dao::Recordset;
using dao::Value;

namespace {

// ---- typed reads of one column of the current row ----

// The column's value; a Null without a default ends the load.
Value required(const Recordset& rs, const char* column) {
    Value v = rs.Get(column);
    if (v.IsNull()) throw vb::Error(vb::InvalidUseOfNull, std::string("Null の列があります: ") + column);
    return v;
}

double number(const Value& v, const char* column) {
    if (v.isText()) {
        const std::string s = v.toString();
        if (!vb::IsNumeric(s)) throw vb::Error(vb::TypeMismatch, std::string("数値でない列があります: ") + column);
    }
    return v.toDouble();
}

Value orDefault(const Recordset& rs, const char* column, const std::optional<Value>& fallback) {
    if (!fallback) return required(rs, column);
    return modFunc::NullToDefault(rs.Get(column), fallback);
}

std::int32_t Long(const Recordset& rs, const char* column, std::optional<Value> fallback = std::nullopt) {
    return vb::CLng(number(orDefault(rs, column, fallback), column));
}
std::int16_t Integer(const Recordset& rs, const char* column, std::optional<Value> fallback = std::nullopt) {
    return vb::CInt(number(orDefault(rs, column, fallback), column));
}
double Double(const Recordset& rs, const char* column, std::optional<Value> fallback = std::nullopt) {
    return number(orDefault(rs, column, fallback), column);
}
float Single(const Recordset& rs, const char* column, std::optional<Value> fallback = std::nullopt) {
    return static_cast<float>(Double(rs, column, fallback));
}
// A Null text reads as empty, a Null Boolean as False: neither makes a layout unopenable.
std::string Text(const Recordset& rs, const char* column) {
    return modFunc::NullToDefault(rs.Get(column), Value("")).toString();
}
bool Boolean(const Recordset& rs, const char* column) {
    const Value v = rs.Get(column);
    if (v.IsNull()) return false;
    return number(v, column) != 0;
}
// A stored picture name, always inside the print image folder.
std::string Picture(const Recordset& rs, const char* column) { return G::PrintImgDir + Text(rs, column); }

// The six columns of a font group, into the font the object already holds.
void ReadFont(const Recordset& rs, const std::string& prefix, std::shared_ptr<PrintFont>& font) {
    if (!font) font = std::make_shared<PrintFont>();
    auto name = [&](const char* part) { return prefix + part; };
    font->Name = Text(rs, name("Name").c_str());
    font->Bold = Boolean(rs, name("Bold").c_str());
    font->Italic = Boolean(rs, name("Italic").c_str());
    font->Size = vb::Currency::fromDouble(Double(rs, name("Size").c_str(), Value(10))).toDouble();
    font->Strikethrough = Boolean(rs, name("Strikethru").c_str());
    font->Underline = Boolean(rs, name("Underline").c_str());
}

void ReadBox(const Recordset& rs, BoxObject& o) {
    o.Left = Long(rs, "Left");
    o.Top = Long(rs, "Top");
    o.Width = Long(rs, "Width");
    o.Height = Long(rs, "Height");
}

// ---- the tables ----

std::unique_ptr<Recordset> Rows(const std::string& table, std::int32_t no, std::optional<std::int32_t> index = {},
                                const char* order = "") {
    std::string sql = "SELECT * FROM [" + table + "] WHERE [No]=?";
    std::vector<Value> args{no};
    if (index) {
        sql += " AND [Index]=?";
        args.emplace_back(*index);
    }
    return G::ProjDb->OpenRecordset(sql + order, dao::RecordsetType::ForwardOnly, args);
}

std::unique_ptr<PrintObject> ReadLegend(const Recordset& rs, std::int32_t no, std::int32_t index) {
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
    auto items = Rows("T_印刷凡例項目", no, index, " ORDER BY [Row]");
    for (; !items->Eof(); items->MoveNext())
        l->AddList(Text(*items, "Text"), Integer(*items, "IconType", Value(0)), Integer(*items, "IconStyle", Value(0)),
                   Long(*items, "IconColor", Value(0)), Picture(*items, "IconBMP"));
    return l;
}

std::unique_ptr<PrintObject> ReadText(const Recordset& rs, std::int32_t, std::int32_t) {
    auto t = std::make_unique<clsText>();
    t->ShowTitle = Boolean(rs, "ShowTitle");
    t->TitleText = Text(rs, "TitleText");
    ReadBox(rs, *t);
    t->LineX = Long(rs, "LineX", Value(0));
    t->LineY = Long(rs, "LineY", Value(0));
    t->Text = Text(rs, "Text");
    ReadFont(rs, "TitleFont", t->TitleFont);
    ReadFont(rs, "TextFont", t->TextFont);
    t->ShowBorder = Boolean(rs, "ShowBorder");
    t->BackColor = Long(rs, "BackColor", Value(16777215));
    t->BorderColor = Long(rs, "BorderColor", Value(0));
    t->TextColor = Long(rs, "TextColor", Value(0));
    t->BorderWidth = Long(rs, "BorderWidth", Value(1));
    return t;
}

std::unique_ptr<PrintObject> ReadTable(const Recordset& rs, std::int32_t no, std::int32_t index) {
    auto t = std::make_unique<clsTable>();
    t->ShowTitle = Boolean(rs, "ShowTitle");
    t->TitleText = Text(rs, "TitleText");
    ReadBox(rs, *t);
    t->LineX = Long(rs, "LineX", Value(0));
    t->LineY = Long(rs, "LineY", Value(0));
    ReadFont(rs, "TitleFont", t->TitleFont);
    t->ShowBorder = Boolean(rs, "ShowBorder");
    t->ShowLine = Boolean(rs, "ShowLine");
    t->ClearList();
    const std::int16_t cols = Integer(rs, "MaxCols"), rows = Integer(rs, "MaxRows");
    t->CreateTable(cols, rows);
    auto cells = Rows("T_印刷表項目", no, index);
    for (; !cells->Eof(); cells->MoveNext()) {
        const Recordset& c = *cells;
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

std::unique_ptr<PrintObject> ReadPic(const Recordset& rs, std::int32_t, std::int32_t) {
    auto p = std::make_unique<clsPic>();
    ReadBox(rs, *p);
    p->FileName = Picture(rs, "FileName");
    p->Stretch = Boolean(rs, "Stretch");
    return p;
}

std::unique_ptr<PrintObject> ReadPicReport(const Recordset& rs, std::int32_t no, std::int32_t index) {
    auto r = std::make_unique<clsPicReport>();
    ReadBox(rs, *r);
    r->VSplit = Double(rs, "VSplit");
    r->TextSplit = Double(rs, "TextSplit");
    r->Title1 = Text(rs, "Title1");
    r->Title2 = Text(rs, "Title2");
    r->Text1 = Text(rs, "Text1");
    r->Text2 = Text(rs, "Text2");
    r->LineX = Long(rs, "LineX", Value(0));
    r->LineY = Long(rs, "LineY", Value(0));
    r->ShowText2 = Boolean(rs, "ShowText2");
    r->TextColor = Long(rs, "TextColor");
    r->HeaderColor = Long(rs, "HeaderColor");
    r->ImgFileName = Picture(rs, "ImgFileName");
    ReadFont(rs, "TextFont", r->TextFont);
    r->ClearHeader();
    auto headers = Rows("T_印刷写真票ヘッダ", no, index, " ORDER BY [Row]");
    for (; !headers->Eof(); headers->MoveNext()) r->AddHeader(Text(*headers, "Header"), Text(*headers, "Text"));
    return r;
}

std::unique_ptr<PrintObject> ReadLine(const Recordset& rs, std::int32_t no, std::int32_t index) {
    auto l = std::make_unique<clsLine>();
    l->LineType = Integer(rs, "LineType", Value(0));
    l->Weight = Single(rs, "weight", Value(0));
    l->Color = Long(rs, "Color", Value(0));
    auto points = Rows("T_印刷ライン座標", no, index, " ORDER BY [PtIndex]");
    for (; !points->Eof(); points->MoveNext())
        l->AddXY(Single(*points, "X", Value(0)), Single(*points, "Y", Value(0)));
    return l;
}

std::unique_ptr<PrintObject> ReadRect(const Recordset& rs, std::int32_t, std::int32_t) {
    auto r = std::make_unique<clsRect>();
    r->LineType = Integer(rs, "LineType", Value(0));
    r->Weight = Single(rs, "weight", Value(0));
    r->Color = Long(rs, "Color", Value(0));
    r->RotateDeg = Long(rs, "RotateDeg", Value(0));
    r->Mode = Integer(rs, "mode", Value(0));
    r->FillColor = Long(rs, "FillColor", Value(0));
    r->FillInner = Boolean(rs, "FillInner");
    ReadBox(rs, *r);
    return r;
}

std::unique_ptr<PrintObject> ReadNorth(const Recordset& rs, std::int32_t, std::int32_t) {
    auto n = std::make_unique<clsNorth>();
    ReadBox(rs, *n);
    // Outside 0-359 the arrow keeps the angle it starts with.
    n->setAngle(Integer(rs, "Angle", Value(0)));
    n->ShowBorder = Boolean(rs, "ShowBorder");
    n->Show = Boolean(rs, "Show");
    return n;
}

std::unique_ptr<PrintObject> ReadScale(const Recordset& rs, std::int32_t, std::int32_t) {
    auto s = std::make_unique<clsScale>();
    ReadBox(rs, *s);
    s->setGrid(Integer(rs, "Grid", Value(4)));
    s->Show = Boolean(rs, "Show");
    s->ShowBorder = Boolean(rs, "ShowBorder");
    ReadFont(rs, "ScaleFont", s->ScaleFont);
    ReadFont(rs, "GridFont", s->GridFont);
    return s;
}

using Reader = std::unique_ptr<PrintObject> (*)(const Recordset&, std::int32_t, std::int32_t);
struct ObjectTable {
    const char* name;
    Reader read;
};
// The order the tables are read in, which also orders objects that share an Index.
constexpr ObjectTable kObjectTables[] = {
    {"T_印刷凡例", ReadLegend},    {"T_印刷テキスト", ReadText}, {"T_印刷表", ReadTable},
    {"T_印刷画像", ReadPic},       {"T_印刷写真票", ReadPicReport}, {"T_印刷ライン", ReadLine},
    {"T_印刷矩形", ReadRect},      {"T_印刷方位", ReadNorth},     {"T_印刷縮尺", ReadScale},
};

// What one load reads before any of it reaches the editor.
struct StagedLayout {
    bool isTemplate = true;
    double x = 0, y = 0;
    vb::Currency zoom;
    std::string name;
    std::int32_t mLeft = 0, mRight = 0, mTop = 0, mBottom = 0;
    bool marginType = false, marginShow = false;
    std::optional<std::string> device;
    std::optional<std::int16_t> paperSize, orientation;
    Table<std::unique_ptr<PrintObject>> objects;
};

// false: no page row.
bool ReadPage(std::int32_t no, StagedLayout& s) {
    auto rs = Rows("T_印刷", no);
    if (rs->Eof()) return false;
    const Value x = rs->Get("X"), y = rs->Get("Y");
    s.isTemplate = modPrint::IsTemplateRow(x, y);
    if (!s.isTemplate) {
        s.x = number(x, "X");
        s.y = number(y, "Y");
        s.zoom = vb::Currency::fromDouble(Double(*rs, "Zoom"));
        s.name = Text(*rs, "Name");
    }
    s.mLeft = Long(*rs, "MLeft");
    s.mRight = Long(*rs, "MRight");
    s.mTop = Long(*rs, "MTop");
    s.mBottom = Long(*rs, "MBottom");
    s.marginType = Boolean(*rs, "MarginType");
    s.marginShow = Boolean(*rs, "MarginShow");
    if (!rs->Get("Device").IsNull()) s.device = rs->Get("Device").toString();
    if (!rs->Get("PaperSize").IsNull()) s.paperSize = Integer(*rs, "PaperSize");
    if (!rs->Get("Orientation").IsNull()) s.orientation = Integer(*rs, "Orientation");
    return true;
}

void ReadObjects(std::int32_t no, StagedLayout& s) {
    struct Read {
        std::int32_t index;
        std::unique_ptr<PrintObject> object;
    };
    std::vector<Read> read;
    for (const ObjectTable& t : kObjectTables) {
        auto rs = Rows(t.name, no);
        for (; !rs->Eof(); rs->MoveNext()) {
            const std::int32_t index = Long(*rs, "Index");
            read.push_back({index, t.read(*rs, no, index)});
        }
    }
    // Gaps, 0 and shared indexes: every object kept, in stored order, at 1..n.
    std::stable_sort(read.begin(), read.end(), [](const Read& a, const Read& b) { return a.index < b.index; });
    for (Read& r : read) s.objects.append(std::move(r.object));
}

}  // namespace

namespace modPrint {

bool IsTemplateRow(const Value& x, const Value& y) {
    if (x.IsNull() || y.IsNull()) return true;
    return x.toDouble() == -1 || y.toDouble() == -1;
}

}  // namespace modPrint

bool frmPrintMain::LoadPrintData(std::int32_t PrintNo) {
    StagedLayout s;
    // The visibility lists are the open layout's until the load is through.
    Table<modPrint::PrintVisibilityEntry> layers = modPrint::PrintLayerVisibility,
                                          rasters = modPrint::PrintRasterVisibility;
    try {
        if (!ReadPage(PrintNo, s)) return false;
        modPrint::LoadPrintLayers(true, PrintNo);
        ReadObjects(PrintNo, s);
    } catch (const std::exception& e) {
        modPrint::PrintLayerVisibility = std::move(layers);
        modPrint::PrintRasterVisibility = std::move(rasters);
        modFunc::ShowErrorMessage(e);
        return false;
    }
    if (!s.isTemplate) {
        m_X = s.x;
        m_Y = s.y;
        m_Zoom = s.zoom;
        m_PrnName = s.name;
        m_PrnNo = std::to_string(PrintNo);
    }
    m_MLeft = s.mLeft;
    m_MRight = s.mRight;
    m_MTop = s.mTop;
    m_MBottom = s.mBottom;
    m_MarginType = s.marginType;
    m_MarginShow = s.marginShow;
    if (s.device) m_Device = *s.device;
    if (s.paperSize) m_PaperSize = *s.paperSize;
    if (s.orientation) m_PaperOrientation = *s.orientation;
    m_Objects = std::move(s.objects);
    return true;
}

}  // namespace dorn
