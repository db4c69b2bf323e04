/*
 * Keeps a legend's rows and paints them as an optional title over rows of equal height, with a
 * sample on the left and its text on the right. rows_ carries one spare element at index 0, put
 * there by ClearList, so a row's number is its index. Draw needs a bound view and runs DrawRows
 * inside DrawLogged; DrawRows splits the box and paints row after row, passing line rows to
 * DrawLineSample, which also needs the map and line types from Initialize. Clone rebuilds the rows
 * through AddList and binds the copy to the same form, map and view.
 */
#include "app/printobjects/objects/clsLegend.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/printobjects/objects/picture_cache.h"
#include "app/printobjects/objects/print_routines.h"
#include "common/ui/page_document.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::printobjects {

namespace {
// The point symbols of styles 0-5; 6 and above are drawn as a square with a cross.
const char* const kSymbols[] = {"▲", "■", "●", "◆", "★", "▼"};
// Half the side of the square in twips: the symbol is 180 wide and does not change with the height
// of its row.
constexpr double kCrossHalf = 90;
}  // namespace

clsLegend::clsLegend() : BoxFrame(Handles::Outside) {
    Height = 1500;
    Width = 2500;
    TitleFont = std::make_shared<PrintFont>();
    TitleFont->Size = 11;
    ListFont = std::make_shared<PrintFont>();
    ListFont->Size = 10;
    // Has to come before the first AddList: it puts the spare element in rows_, so the two sample
    // rows become numbers 1 and 2. Without it the first of them would land at index 0 and not be
    // drawn.
    ClearList();
    AddList("項目１", IconLine, 0, 0x0000FF, "");
    AddList("項目２", IconFill, 0, 0x00FF00, "");
}

void clsLegend::Initialize(PrintForm* form, mapcontrol::IKelvra4* map, ui::PageDocument* view,
                           std::vector<std::int32_t> lineTypes) {
    PrintObject::Initialize(form, view);
    // A bare pointer that is not owned here, so the map must stay alive for as long as the legend
    // can be drawn.
    map_ = map;
    lineTypes_ = std::move(lineTypes);
}

std::string clsLegend::GetText(int row) const {
    return row >= 0 && row <= MaxRows() ? rows_[std::size_t(row)].Text : std::string();
}

void clsLegend::SetText(int row, const std::string& Value) {
    if (row >= 0 && row <= MaxRows()) rows_[std::size_t(row)].Text = Value;
}

bool clsLegend::GetIcon(int row, std::int16_t& IconType, std::int16_t& Style, std::int32_t& Color,
                        std::string& BMPPath) const {
    // Row 0 passes and gives the spare element. Both tests come before the cast to an unsigned
    // index, where -1 would turn into a huge offset.
    if (RefuseNegativeIndex(row) || row > MaxRows()) return false;
    const LegendItem& r = rows_[std::size_t(row)];
    IconType = r.IconType;
    Style = r.IconStyle;
    Color = r.IconColor;
    BMPPath = r.IconBMP;
    return true;
}

bool clsLegend::SetIcon(int row, std::int16_t IconType, std::int16_t Style, std::int32_t Color,
                        const std::string& BMPPath) {
    if (RefuseNegativeIndex(row) || row > MaxRows()) return false;
    LegendItem& r = rows_[std::size_t(row)];
    r.IconType = IconType;
    r.IconStyle = Style;
    r.IconColor = Color;
    r.IconBMP = BMPPath;
    return true;
}

std::int32_t clsLegend::AddList(const std::string& Text, std::int16_t IconType, std::int16_t Style, std::int32_t Color,
                                const std::string& BMPPath) {
    rows_.push_back({IconType, Style, Color, BMPPath, Text});
    return MaxRows();
}

// Leaves exactly one blank element, so MaxRows is 0 and the next AddList returns 1. An empty
// vector would make MaxRows -1.
void clsLegend::ClearList() { rows_.assign(1, LegendItem{}); }

void clsLegend::Draw() {
    // DrawRows and DrawLineSample dereference view() without a test of their own and rely on this
    // one.
    if (!view()) return;
    DrawLogged(ClassName(), [this] { DrawRows(); });
}

void clsLegend::DrawRows() {
    ui::PageDocument& page = *view();
    const double L = Left, T = Top, W = Width, H = Height;
    BeginWithHandles();
    if (ShowBorder) {
        page.setBrushColor(0xFFFFFF);
        page.setBrushStyle(ui::BrushSolid);
        page.setPenStyle(ui::PenSolid);
        page.setPenColor(0);
        page.drawRect(L, T, L + W, T + H);
    }
    double titleH = 0;
    page.setTextColor(0);
    if (ShowTitle) {
        titleH = TitleBoxHeight(TitleFont.get());
        SetPageFont(page, TitleFont.get());
        page.setTextAlign(7);
        page.drawTextBox(QString::fromStdString(TitleText), L, T, W, titleH);
    }
    const int n = MaxRows();
    // Without rows there is no row height to share out.
    if (H <= titleH || n == 0) return;
    // A row is three units high, with its middle at 1.5. With H 1500, a title of 300 and two rows
    // the unit is 200: row 2 starts 900 below T and its centre lies at 1200.
    const double unit = (H - titleH) / (3.0 * n);
    // The sample column's width in single precision, as the share is held.
    const double sampleW = float(W) * SeparateValue, textW = (1 - SeparateValue) * float(W);
    SetPageFont(page, ListFont.get());
    for (int i = 1; i <= n; ++i) {
        const LegendItem& row = rows_[std::size_t(i)];
        const double y0 = T + titleH + (i - 1) * 3 * unit, yc = y0 + 1.5 * unit;
        switch (row.IconType) {
            case IconPoint:
                if (row.IconStyle >= 6) {
                    const double cx = L + sampleW / 2;
                    page.setPenStyle(ui::PenSolid);
                    page.setPenColor(0);
                    page.setBrushColor(std::uint32_t(row.IconColor));
                    page.setBrushStyle(ui::BrushSolid);
                    page.drawRect(cx - kCrossHalf, yc - kCrossHalf, cx + kCrossHalf, yc + kCrossHalf);
                    page.drawLine(cx, yc - kCrossHalf, cx, yc + kCrossHalf);
                    page.drawLine(cx - kCrossHalf, yc, cx + kCrossHalf, yc);
                } else {
                    // Codes of 6 and more took the other branch, so once negative ones are raised
                    // here only 0 to 5 reach kSymbols. The raise ends the pass: this row's text
                    // and the rows after it are not drawn.
                    if (row.IconStyle < 0) vb::raise(vb::SubscriptOutOfRange);
                    page.setTextAlign(7);
                    page.setTextColor(std::uint32_t(row.IconColor));
                    page.drawTextBox(QString::fromUtf8(kSymbols[row.IconStyle]), L, y0, sampleW, 3 * unit);
                }
                break;
            case IconLine: DrawLineSample(L, y0, sampleW, 3 * unit, yc, row); break;
            case IconFill: {
                // The swatch takes the middle three fifths of the sample column and two of the
                // row's three units. With sampleW 1000 and unit 200 it spans 200 to 800 across and
                // 100 to 500 down from y0.
                const double l = L + sampleW / 5, t = y0 + 0.5 * unit, r = L + sampleW * 4 / 5, b = y0 + 2.5 * unit;
                page.setPenStyle(ui::PenSolid);
                page.setPenColor(0);
                if (!ShowBorder) {
                    // A hatch needs a white ground where no frame painted one.
                    page.setBrushColor(0xFFFFFF);
                    page.setBrushStyle(ui::BrushSolid);
                    page.drawRect(l, t, r, b);
                }
                page.setBrushColor(std::uint32_t(row.IconColor));
                page.setBrushStyle(row.IconStyle);
                page.drawRect(l, t, r, b);
                break;
            }
            case IconPicture: {
                std::error_code ec;
                // A row with no file name or a missing file keeps an empty sample and still gets
                // its text. A file that exists but yields no picture raises error 481, which ends
                // the pass.
                if (!row.IconBMP.empty() && std::filesystem::is_regular_file(row.IconBMP, ec)) {
                    const QImage picture = LoadPicture(row.IconBMP, DrawnSize(sampleW, 3 * unit, page.resolution()), false);
                    if (picture.isNull()) throw vb::Error(481, "ピクチャが不正です。");
                    page.drawPicture(picture, L + 2 * px(), y0, sampleW, 3 * unit, ui::PictureStretch);
                }
                break;
            }
            default: break;
        }
        // A symbol leaves its own alignment and colour on the page, so both are set again before
        // the row's text.
        page.setTextAlign(6);
        page.setTextColor(0);
        page.drawTextBox(QString::fromStdString(row.Text), L + sampleW, y0, textW, 3 * unit);
    }
}

// The map control draws the sample in the page's device units. It gets the whole page as
// its area, so a sample low on a page of printer resolution is not clipped away, and draws
// into a picture of the sample cell that goes on the page over the frame where the cell is.
void clsLegend::DrawLineSample(double cellLeft, double cellTop, double cellWidth, double cellHeight, double yc,
                               const LegendItem& row) {
    // Tested before the map, so a style outside lineTypes_ raises error 9 even when no map is
    // bound. With an empty list that includes style 0, which the constructor gives its line row.
    if (row.IconStyle < 0 || std::size_t(row.IconStyle) >= lineTypes_.size()) vb::raise(vb::SubscriptOutOfRange);
    if (!map_) return;
    ui::PageDocument& page = *view();
    const double a = page.twipsPerDeviceUnitX(), b = page.twipsPerDeviceUnitY();
    const int dpi = page.resolution();
    const auto device = [](double v) { return std::int32_t(vb::roundHalfEven(v)); };
    const double sampleW = float(Width) * SeparateValue;
    // The line covers the same middle three fifths of the column as a fill's swatch.
    const std::int32_t sx = device((Left + sampleW / 5) / a), ex = device((Left + sampleW * 4 / 5) / a);
    const std::int32_t sy = device(yc / b), ey = sy;
    // Page size in device units, at 1440 twips to the inch: 14400 twips at 600 dpi give 6000. The
    // lower limit of 1 keeps the area from being empty.
    const std::int32_t right = std::max(1, int(std::lround(page.pageWidth() * dpi / 1440.0)));
    const std::int32_t bottom = std::max(1, int(std::lround(page.pageHeight() * dpi / 1440.0)));
    // The cell in whole device units.
    const int x0 = int(std::floor(cellLeft / a)), y0 = int(std::floor(cellTop / b));
    // Rounding outwards makes the image cover the whole cell: edges at 10.4 and 20.2 become 10 and
    // 21, so it is 11 units wide.
    const int x1 = int(std::ceil((cellLeft + cellWidth) / a)), y1 = int(std::ceil((cellTop + cellHeight) / b));
    if (x1 <= x0 || y1 <= y0) return;
    QImage cell(x1 - x0, y1 - y0, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; clearing them lets the frame show around the line.
    cell.fill(Qt::transparent);
    cell.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    cell.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    {
        QPainter painter(&cell);
        // The map is given page coordinates, and the shift brings page point (x0, y0) to the
        // image's corner. The enclosing block ends the painter before the image is put on the
        // page.
        painter.translate(-x0, -y0);
        map_->KvrDrawLine(&painter, 0, 0, bottom, right, sx, sy, ex, ey, lineTypes_[std::size_t(row.IconStyle)], 1,
                          std::uint32_t(row.IconColor));
    }
    // Placed from the whole units, not from cellLeft and cellWidth, so one image pixel covers one
    // device unit and the line is not rescaled.
    page.drawPicture(cell, x0 * a, y0 * b, (x1 - x0) * a, (y1 - y0) * b, ui::PictureStretch);
}

std::unique_ptr<PrintObject> clsLegend::Clone() const {
    auto copy = std::make_unique<clsLegend>();
    PlaceCopy(*copy);
    copy->TitleText = TitleText;
    copy->ShowBorder = ShowBorder;
    copy->ShowTitle = ShowTitle;
    modFunc::CopyFont(TitleFont.get(), copy->TitleFont);
    modFunc::CopyFont(ListFont.get(), copy->ListFont);
    copy->SeparateValue = SeparateValue;
    // Removes the two sample rows the constructor gave the copy; otherwise the copied rows would
    // follow them, starting at number 3.
    copy->ClearList();
    for (int i = 1; i <= MaxRows(); ++i) {
        const LegendItem& r = rows_[std::size_t(i)];
        copy->AddList(r.Text, r.IconType, r.IconStyle, r.IconColor, r.IconBMP);
    }
    copy->Initialize(form(), map_, view(), lineTypes_);
    return copy;
}

}  // namespace dorn::printobjects
