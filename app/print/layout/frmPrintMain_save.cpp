// SavePrintLayout: every row of a layout written again from the editor's state and its
// objects, in one savepoint of the project database.

#include <QFile>

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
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
#include "app/printobjects/objects/print_routines.h"
#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/form_support.h"
#include "app/startup/project_events.h"
#include "common/dao/dao.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"

namespace dorn {
namespace G = modGlobal;
namespace fs = std::filesystem;
using namespace printobjects;
using dao::Value;

namespace {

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
    G::ProjDb->Execute(sql + ") VALUES (" + marks + ")", values);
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

// The pictures of a save: each copied into the print image folder under its name, or under
// a free name where another picture already holds it; the ones that could not be copied.
class PictureStore {
public:
    // The name to store for the picture at `path`; `stored` becomes the path in the folder,
    // or stays as it is when the copy failed.
    std::string store(std::string& path) {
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
    void report() const {
        if (failed_.empty()) return;
        std::string text = "次の画像を印刷画像フォルダにコピーできませんでした。";
        for (const std::string& n : failed_) text += "\r\n" + n;
        ui::MsgBox(text, ui::Exclamation, G::MainTitle);
    }

private:
    std::vector<std::string> failed_;
};

void savePage(const frmPrintMain& f, std::int32_t no, bool asTemplate) {
    const ui::PageDocument& page = f.Page();
    insert("T_印刷",
           {"No", "Name", "X", "Y", "Zoom", "MLeft", "MRight", "MTop", "MBottom", "MarginType", "MarginShow", "Device",
            "PaperSize", "Orientation"},
           {no, f.m_PrnName, asTemplate ? Value(-1) : Value(f.m_X), asTemplate ? Value(-1) : Value(f.m_Y),
            f.m_Zoom.toDouble(), f.m_MLeft, f.m_MRight, f.m_MTop, f.m_MBottom, f.m_MarginType, f.m_MarginShow,
            page.device().toStdString(), page.paperSize(), page.orientation()});
}

void saveLegend(std::int32_t no, std::int32_t i, clsLegend& l, PictureStore& pictures) {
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

void saveText(std::int32_t no, std::int32_t i, const clsText& t) {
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

void saveTable(std::int32_t no, std::int32_t i, const clsTable& t) {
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

void savePic(std::int32_t no, std::int32_t i, clsPic& p, PictureStore& pictures) {
    const std::string name = pictures.store(p.FileName);
    insert("T_印刷画像", {"No", "Index", "Left", "Top", "Width", "Height", "FileName", "Stretch"},
           {no, i, p.Left, p.Top, p.Width, p.Height, name, p.Stretch});
}

void savePicReport(std::int32_t no, std::int32_t i, clsPicReport& r, PictureStore& pictures) {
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

void saveLine(std::int32_t no, std::int32_t i, const clsLine& l) {
    insert("T_印刷ライン", {"No", "Index", "LineType", "Weight", "Color"}, {no, i, l.LineType, l.Weight, l.Color});
    const int count = l.PtCount();
    for (int k = 1; k <= count; ++k)
        insert("T_印刷ライン座標", {"No", "Index", "PtIndex", "X", "Y"}, {no, i, k, l.GetX(k), l.GetY(k)});
}

void saveRect(std::int32_t no, std::int32_t i, const clsRect& r) {
    insert("T_印刷矩形",
           {"No", "Index", "Left", "Top", "Width", "Height", "LineType", "Weight", "Mode", "RotateDeg", "Color",
            "FillColor", "FillInner"},
           {no, i, r.Left, r.Top, r.Width, r.Height, r.LineType, r.Weight, r.Mode, r.RotateDeg, r.Color, r.FillColor,
            r.FillInner});
}

void saveNorth(std::int32_t no, std::int32_t i, const clsNorth& n) {
    insert("T_印刷方位", {"No", "Index", "Left", "Top", "Width", "Height", "Angle", "ShowBorder", "Show"},
           {no, i, n.Left, n.Top, n.Width, n.Height, n.Angle(), n.ShowBorder, n.Show});
}

void saveScale(std::int32_t no, std::int32_t i, const clsScale& s) {
    std::vector<Value> v{no, i, s.Left, s.Top, s.Width, s.Height, s.Grid(), s.Show, s.ShowBorder};
    addFont(v, s.ScaleFont.get());
    addFont(v, s.GridFont.get());
    insert("T_印刷縮尺",
           {"No", "Index", "Left", "Top", "Width", "Height", "Grid", "Show", "ShowBorder", FONT_COLUMNS("ScaleFont"),
            FONT_COLUMNS("GridFont")},
           v);
}

// The rows of one object; an object of another class writes nothing.
void saveObject(std::int32_t no, std::int32_t i, PrintObject& o, PictureStore& pictures) {
    const std::string kind = o.ClassName();
    if (kind == "Legend") {
        if (auto* l = dynamic_cast<clsLegend*>(&o)) saveLegend(no, i, *l, pictures);
    } else if (kind == "Text") {
        if (auto* t = dynamic_cast<clsText*>(&o)) saveText(no, i, *t);
    } else if (kind == "Table") {
        if (auto* t = dynamic_cast<clsTable*>(&o)) saveTable(no, i, *t);
    } else if (kind == "Pic") {
        if (auto* p = dynamic_cast<clsPic*>(&o)) savePic(no, i, *p, pictures);
    } else if (kind == "PicReport") {
        if (auto* r = dynamic_cast<clsPicReport*>(&o)) savePicReport(no, i, *r, pictures);
    } else if (kind == "Line") {
        if (auto* l = dynamic_cast<clsLine*>(&o)) saveLine(no, i, *l);
    } else if (kind == "Rect") {
        if (auto* r = dynamic_cast<clsRect*>(&o)) saveRect(no, i, *r);
    } else if (kind == "North") {
        if (auto* n = dynamic_cast<clsNorth*>(&o)) saveNorth(no, i, *n);
    } else if (kind == "Scale") {
        if (auto* s = dynamic_cast<clsScale*>(&o)) saveScale(no, i, *s);
    }
}

}  // namespace

bool frmPrintMain::SavePrintLayout(std::int32_t no, bool asTemplate) {
    // 0 is the number a failed NewPrintNo gives: saving under it would replace another
    // layout that met the same failure.
    if (no <= 0) {
        modFunc::ShowErrorMessage("印刷設定の番号がありません。", vb::InvalidCall);
        return false;
    }
    Hourglass hourglass;
    PictureStore pictures;
    try {
        dao::Savepoint savepoint(*G::ProjDb);
        // A delete that fails has shown its error; writing over the old rows would double them.
        if (!modPrint::DeletePrintLayout(no)) return false;
        savePage(*this, no, asTemplate);
        modPrint::SavePrintLayers(no);
        for (std::int32_t i = 1; i <= m_Objects.UBound(); ++i)
            if (auto& o = m_Objects[static_cast<std::size_t>(i)]) saveObject(no, i, *o, pictures);
        savepoint.Release();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
    emit Events().contentChanged();
    setWindowTitle(QString::fromStdString(Caption(false)));
    m_Dirty = false;
    pictures.report();
    return true;
}

}  // namespace dorn
