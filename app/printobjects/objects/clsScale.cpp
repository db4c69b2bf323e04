/*
 * Draws a scale bar whose length stands for a whole number of round ground units, and reads and
 * writes its stored row. Draw checks that there is something to show and runs DrawBar through
 * DrawLogged; DrawBar takes its unit from GetRoundScale and its length from Zoom and the box
 * width. Zoom is not part of the stored row, so it has to be set, normally from ZoomOfScale,
 * before a drawing can show a bar.
 */
#include "app/printobjects/objects/clsScale.h"

#include "app/printobjects/objects/stored_row.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/printobjects/objects/print_routines.h"
#include "common/ui/page_document.h"
#include "common/vb/numbers.h"

namespace dorn::printobjects {

namespace {
// The layout form's unit conversions, single precision as the form gives them.
float twipsToMm(double twips) { return float(twips * 25.4 / 1440); }
// There are 1440 twips and 25.4 mm to the inch.
float mmToTwips(double mm) { return float(mm * 1440 / 25.4); }
}  // namespace

clsScale::clsScale() : BoxFrame(Handles::Outside) {
    Left = 10, Top = 10, Height = 850, Width = 2500;
    ScaleFont = std::make_shared<PrintFont>();
    ScaleFont->Size = 10;
    GridFont = std::make_shared<PrintFont>();
    GridFont->Size = 10;
}

// The lower limit matters most: DrawBar divides the bar length by this count.
void clsScale::setGrid(int intervals) { grid_ = std::int16_t(std::clamp(intervals, 1, 10)); }

std::int32_t clsScale::GetRoundScale(std::int32_t denominator) {
    static constexpr std::int32_t kScales[] = {2500000, 1000000, 750000, 500000, 250000, 100000, 75000, 50000, 25000,
                                               10000,   7500,    5000,   2500,   1000,   750,    500,   250,   100,
                                               75,      50,      25};
    // The list must stay in descending order, as the first entry not above the denominator is
    // taken: 60000 gives 50000, and anything under 25, negative values too, gives 1.
    for (std::int32_t s : kScales)
        if (denominator >= s) return s;
    return 1;
}

std::int32_t clsScale::ZoomOfScale(double denominator) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    // Only NaN differs from itself. It is caught first because clamp would let it through, and the
    // value is clamped while still a double because converting one out of range is undefined.
    if (!(denominator == denominator)) return 0;
    return std::int32_t(std::clamp(vb::roundHalfEven(denominator), lo, hi));
}

void clsScale::Draw() {
    if (!Show || !view()) return;
    DrawLogged(ClassName(), [this] { DrawBar(); });
}

void clsScale::DrawBar() {
    ui::PageDocument& page = *view();
    const double L = Left, T = Top, W = Width, H = Height;
    BeginWithHandles();
    page.setPenColor(0);
    page.setTextColor(0);
    page.setBrushColor(0xFFFFFF);
    if (ShowBorder) {
        page.setPenStyle(ui::PenSolid);
        page.setBrushStyle(ui::BrushSolid);
        page.drawRect(L, T, L + W, T + H);
    }
    page.setPenStyle(ui::PenSolid);
    page.setTextAlign(7);

    // Nine tenths of the box at most, cut down to whole rounding units of the ground.
    const std::int32_t N = RoundTwips(W / 20 * 18);
    // Dividing by 1000 turns millimetres of ground into metres. For Zoom 25000 and W 2500, N is
    // 2250 twips, G about 992 m and U 250 m, so k is 3, D is 750 m and P is 1701 twips.
    const double u = GetRoundScale(Zoom) / 100.0;
    const std::int32_t U = RoundTwips(u < 1 ? 1 : u);
    const float G = twipsToMm(Zoom / 1000.0 * N);
    const double k = std::trunc(G / double(U));
    // No whole unit fits when Zoom is 0 or very small; this also keeps the division by Zoom below
    // from meeting 0. The fraction is still drawn.
    if (k > 0) {
        const double D = k * U;
        const std::int32_t P = RoundTwips(mmToTwips(D / Zoom * 1000));
        const std::int32_t X0 = RoundTwips(L + (W - P) / 2), X1 = RoundTwips(double(X0) + P);
        SetPageFont(page, GridFont.get());
        page.setPenWidthTwips(30);
        page.drawLine(X0, T + 2 * H / 3, X1, T + 2 * H / 3);
        page.setPenWidthTwips(0);
        page.drawLine(X0, T + 5 * H / 9, X1, T + 5 * H / 9);
        const int grid = grid_;
        // The interval is rounded to whole twips: 1701 over 4 gives 425, so the last tick is 1700
        // from X0.
        const std::int32_t I = RoundTwips(double(P) / grid);
        for (int i = 1; i <= grid + 1; ++i) {
            const std::int32_t x = RoundTwips(double(X0) + double(I) * (i - 1));
            if (i == grid + 1 || i == 1) {
                // D is in metres: 750 at 1 : 25000 reads "750m", and 3000 at 1 : 100000 reads
                // "3km".
                const std::string label = i == 1 ? std::string("0")
                                          : Zoom < 50000 ? vb::CStr(D) + "m"
                                                         : vb::CStr(D / 1000) + "km";
                page.drawTextBox(QString::fromStdString(label), x - W / 2, T, W, H / 3);
                page.drawLine(x, T + H / 3, x, T + 2 * H / 3);
            } else {
                page.drawLine(x, T + 4 * H / 9, x, T + 2 * H / 3);
            }
        }
    }
    SetPageFont(page, ScaleFont.get());
    page.drawTextBox(QStringLiteral("1 : %1").arg(Zoom), L, T + 2 * H / 3, W, H / 3);
}

std::unique_ptr<PrintObject> clsScale::ReadStored(const StoredRow& rs, const ReadPlace&) {
    using namespace stored;
    auto s = std::make_unique<clsScale>();
    ReadBox(rs, *s);
    // Loading goes through setGrid so that a stored count outside 1-10 is brought into range.
    s->setGrid(Integer(rs, "Grid", Value(4)));
    s->Show = Boolean(rs, "Show");
    s->ShowBorder = Boolean(rs, "ShowBorder");
    ReadFont(rs, "ScaleFont", s->ScaleFont);
    ReadFont(rs, "GridFont", s->GridFont);
    return s;
}

void clsScale::WriteStored(std::int32_t no, std::int32_t i, PictureStore&) {
    using namespace stored;
    const auto& s = *this;
    std::vector<Value> v{no, i, s.Left, s.Top, s.Width, s.Height, s.Grid(), s.Show, s.ShowBorder};
    // addFont appends to the values, so the two fonts must be added in the order of their column
    // groups below.
    addFont(v, s.ScaleFont.get());
    addFont(v, s.GridFont.get());
    insert("T_印刷縮尺",
           {"No", "Index", "Left", "Top", "Width", "Height", "Grid", "Show", "ShowBorder", DORN_FONT_COLUMNS("ScaleFont"),
            DORN_FONT_COLUMNS("GridFont")},
           v);
}

}  // namespace dorn::printobjects
