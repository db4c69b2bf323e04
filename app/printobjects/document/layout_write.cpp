// Writing a layout: every row of its number written again from the document, in one
// savepoint of the database.

#include <QFile>

#include <filesystem>
#include <string>
#include <system_error>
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
#include "app/printobjects/objects/print_routines.h"
#include "app/startup/modFile.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"

namespace dorn::printobjects {
namespace G = modGlobal;
namespace fs = std::filesystem;
using dao::Value;

namespace {

// The database of the save under way.
thread_local dao::Database* target = nullptr;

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
    target->Execute(sql + ") VALUES (" + marks + ")", values);
}

// The six font columns: name, bold, italic, size, strikethrough, underline.
void addFont(std::vector<Value>& v, const PrintFont* f) {
    const PrintFont none;
    const PrintFont& font = f ? *f : none;
    v.insert(v.end(), {Value(font.Name), Value(font.Bold), Value(font.Italic),
                       Value(vb::Currency::fromDouble(font.Size).toDouble()), Value(font.Strikethrough),
                       Value(font.Underline)});
}

#define FONT_COLUMNS(p) p "Name", p "Bold", p "Italic", p "Size", p "Strikethru", p "Underline"

bool sameContent(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
    QFile fa(QString::fromStdString(a.string())), fb(QString::fromStdString(b.string()));
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    while (!fa.atEnd())
        if (fa.read(1 << 16) != fb.read(1 << 16)) return false;
    return true;
}

void savePage(const PrintLayout& f, std::int32_t no, bool asTemplate) {
    insert("T_印刷",
           {"No", "Name", "X", "Y", "Zoom", "MLeft", "MRight", "MTop", "MBottom", "MarginType", "MarginShow", "Device",
            "PaperSize", "Orientation"},
           {no, f.Name, asTemplate ? Value(-1) : Value(f.X), asTemplate ? Value(-1) : Value(f.Y), f.Zoom.toDouble(),
            f.MLeft, f.MRight, f.MTop, f.MBottom, f.MarginType, f.MarginShow, f.Device, f.PaperSize, f.Orientation});
}

}  // namespace

std::string PictureStore::store(std::string& path) {
    if (path.empty()) return {};
    const std::string name = modFile::GetFileName(path);
    const fs::path dir(G::PrintImgDir);
    const fs::path target = dir / name;
    if (path == G::PrintImgDir + name) return name;
    std::error_code ec;
    const fs::path source(path);
    if (!fs::is_regular_file(source, ec)) {
        failed_.push_back(name);
        return name;
    }
    fs::path chosen = target;
    if (fs::exists(target, ec) && !sameContent(source, target)) {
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
    path = chosen.string();
    return chosen.filename().string();
}

namespace stored {

void WriteLegend(std::int32_t no, std::int32_t i, clsLegend& l, PictureStore& pictures) {
    std::vector<Value> v{no, i, l.Left, l.Top, l.Width, l.Height, l.ShowTitle, l.TitleText, l.SeparateValue};
    addFont(v, l.TitleFont.get());
    addFont(v, l.ListFont.get());
    v.emplace_back(l.ShowBorder);
    insert("T_印刷凡例",
           {"No", "Index", "Left", "Top", "Width", "Height", "ShowTitle", "TitleText", "SeparateValue",
            FONT_COLUMNS("TitleFont"), FONT_COLUMNS("ListFont"), "ShowBorder"},
           v);
    const int rows = l.MaxRows();
    for (int row = 1; row <= rows; ++row) {
        std::int16_t type = 0, style = 0;
        std::int32_t color = 0;
        std::string bmp;
        l.GetIcon(row, type, style, color, bmp);
        // The item keeps its own path; the column takes the name in the folder.
        std::string copy = bmp;
        const std::string name = pictures.store(copy);
        std::vector<Value> item{no, i, row};
        item.emplace_back(l.GetText(row));
        item.insert(item.end(), {Value(type), Value(style), Value(color)});
        item.emplace_back(name);
        insert("T_印刷凡例項目", {"No", "Index", "Row", "Text", "IconType", "IconStyle", "IconColor", "IconBMP"}, item);
    }
}

void WriteText(std::int32_t no, std::int32_t i, clsText& t, PictureStore&) {
    std::vector<Value> v{no, i, t.Left, t.Top, t.Width, t.Height, t.LineX, t.LineY, t.ShowTitle, t.TitleText};
    addFont(v, t.TitleFont.get());
    addFont(v, t.TextFont.get());
    v.insert(v.end(), {Value(t.Text), Value(t.ShowBorder), Value(t.BackColor), Value(t.TextColor),
                       Value(t.BorderColor), Value(t.BorderWidth)});
    insert("T_印刷テキスト",
           {"No", "Index", "Left", "Top", "Width", "Height", "LineX", "LineY", "ShowTitle", "TitleText",
            FONT_COLUMNS("TitleFont"), FONT_COLUMNS("TextFont"), "Text", "ShowBorder", "BackColor", "TextColor",
            "BorderColor", "BorderWidth"},
           v);
}

void WriteTable(std::int32_t no, std::int32_t i, clsTable& t, PictureStore&) {
    std::vector<Value> v{no, i, t.Left, t.Top, t.Width, t.Height, t.LineX, t.LineY, t.ShowTitle, t.TitleText};
    addFont(v, t.TitleFont.get());
    v.insert(v.end(), {Value(t.ShowBorder), Value(t.ShowLine), Value(t.MaxCols()), Value(t.MaxRows())});
    insert("T_印刷表",
           {"No", "Index", "Left", "Top", "Width", "Height", "LineX", "LineY", "ShowTitle", "TitleText",
            FONT_COLUMNS("TitleFont"), "ShowBorder", "ShowLine", "MaxCols", "MaxRows"},
           v);
    const int rows = t.MaxRows();
    for (int row = 1; row <= rows; ++row) {
        for (int col = 1; col <= t.MaxCols(); ++col) {
            std::int32_t textColor = 0, backColor = 0;
            std::int16_t align = 0;
            t.GetCell(col, row, textColor, backColor, align);
            std::vector<Value> c{no, i, row, col, t.GetText(col, row)};
            addFont(c, t.GetTextFont(col, row).get());
            c.insert(c.end(), {Value(backColor), Value(textColor), Value(align),
                               row == 1 ? Value(t.GetColWidthPt(col)) : Value(),
                               col == 1 ? Value(t.GetRowHeightPt(row)) : Value()});
            insert("T_印刷表項目",
                   {"No", "Index", "Row", "Col", "Text", FONT_COLUMNS("Font"), "BackColor", "TextColor", "Align",
                    "ColWidth", "RowHeight"},
                   c);
        }
    }
}

void WritePic(std::int32_t no, std::int32_t i, clsPic& p, PictureStore& pictures) {
    const std::string name = pictures.store(p.FileName);
    insert("T_印刷画像", {"No", "Index", "Left", "Top", "Width", "Height", "FileName", "Stretch"},
           {no, i, p.Left, p.Top, p.Width, p.Height, name, p.Stretch});
}

void WritePicReport(std::int32_t no, std::int32_t i, clsPicReport& r, PictureStore& pictures) {
    const std::string name = pictures.store(r.ImgFileName);
    std::vector<Value> v{no,       i,        r.Left,      r.Top,    r.Width,  r.Height,     r.VSplit,
                         r.TextSplit, r.Title1, r.Title2, r.Text1, r.Text2, r.LineX, r.LineY,
                         r.ShowText2, r.TextColor, r.HeaderColor, name};
    addFont(v, r.TextFont.get());
    insert("T_印刷写真票",
           {"No", "Index", "Left", "Top", "Width", "Height", "VSplit", "TextSplit", "Title1", "Title2", "Text1", "Text2",
            "LineX", "LineY", "ShowText2", "TextColor", "HeaderColor", "ImgFileName", FONT_COLUMNS("TextFont")},
           v);
    const std::int32_t count = r.HeaderCount();
    for (std::int32_t row = 1; row <= count; ++row)
        insert("T_印刷写真票ヘッダ", {"No", "Index", "Row", "Header", "Text"},
               {no, i, row, r.GetHeader(row), r.GetHeaderText(row)});
}

void WriteLine(std::int32_t no, std::int32_t i, clsLine& l, PictureStore&) {
    insert("T_印刷ライン", {"No", "Index", "LineType", "Weight", "Color"}, {no, i, l.LineType, l.Weight, l.Color});
    const int count = l.PtCount();
    for (int k = 1; k <= count; ++k)
        insert("T_印刷ライン座標", {"No", "Index", "PtIndex", "X", "Y"}, {no, i, k, l.GetX(k), l.GetY(k)});
}

void WriteRect(std::int32_t no, std::int32_t i, clsRect& r, PictureStore&) {
    insert("T_印刷矩形",
           {"No", "Index", "Left", "Top", "Width", "Height", "LineType", "Weight", "Mode", "RotateDeg", "Color",
            "FillColor", "FillInner"},
           {no, i, r.Left, r.Top, r.Width, r.Height, r.LineType, r.Weight, r.Mode, r.RotateDeg, r.Color, r.FillColor,
            r.FillInner});
}

void WriteNorth(std::int32_t no, std::int32_t i, clsNorth& n, PictureStore&) {
    insert("T_印刷方位", {"No", "Index", "Left", "Top", "Width", "Height", "Angle", "ShowBorder", "Show"},
           {no, i, n.Left, n.Top, n.Width, n.Height, n.Angle(), n.ShowBorder, n.Show});
}

void WriteScale(std::int32_t no, std::int32_t i, clsScale& s, PictureStore&) {
    std::vector<Value> v{no, i, s.Left, s.Top, s.Width, s.Height, s.Grid(), s.Show, s.ShowBorder};
    addFont(v, s.ScaleFont.get());
    addFont(v, s.GridFont.get());
    insert("T_印刷縮尺",
           {"No", "Index", "Left", "Top", "Width", "Height", "Grid", "Show", "ShowBorder", FONT_COLUMNS("ScaleFont"),
            FONT_COLUMNS("GridFont")},
           v);
}

}  // namespace stored

namespace {

// The rows of one object; an object of another class writes nothing.
void saveObject(std::int32_t no, std::int32_t i, PrintObject& o, PictureStore& pictures) {
    if (const ObjectKind* k = KindOf(o)) k->Write(no, i, o, pictures);
}

}  // namespace

std::vector<std::string> SaveLayout(dao::Database& db, std::int32_t no, PrintLayout& layout, bool asTemplate) {
    PictureStore pictures;
    dao::Database* before = target;
    target = &db;
    try {
        dao::Savepoint savepoint(db);
        // Writing over rows that were not deleted would double them.
        DeleteLayoutRows(db, no);
        savePage(layout, no, asTemplate);
        WriteVisibility(db, no, layout.Visibility);
        for (std::int32_t i = 1; i <= layout.Objects.UBound(); ++i)
            if (auto& o = layout.Objects[static_cast<std::size_t>(i)]) saveObject(no, i, *o, pictures);
        savepoint.Release();
    } catch (...) {
        target = before;
        throw;
    }
    target = before;
    return std::move(pictures).failed();
}

}  // namespace dorn::printobjects
