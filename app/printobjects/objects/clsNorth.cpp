/*
 * Draws a north arrow from points given as fractions of the box and turned about its centre by
 * angle_, and stores it in one table row. Draw leaves at once when Show is off or no view is
 * bound, and otherwise runs DrawFigure inside DrawLogged. DrawFigure goes from handles and box to
 * the turned cross and head, and ends with the rings, which take no part in the turn.
 */
#include "app/printobjects/objects/clsNorth.h"

#include "app/printobjects/objects/stored_row.h"
#include "common/vb/numbers.h"

#include <cmath>

#include "app/printobjects/objects/print_routines.h"
#include "common/ui/page_document.h"

namespace dorn::printobjects {

namespace {
// The arrow's figures were laid out with this value of pi.
double radians(double degrees) { return degrees * 3.14159 / 180; }
}  // namespace

void clsNorth::setAngle(std::int16_t degrees) {
    if (degrees >= 0 && degrees <= 359) angle_ = degrees;
}

std::int32_t clsNorth::RotateX(double angle, std::int32_t x, std::int32_t y) {
    const double a = radians(angle);
    // With y growing down the page this turns clockwise: at 90 degrees the point (0, -450) above
    // the centre goes to (450, 0) on its right.
    return RoundTwips(x * std::cos(a) - y * std::sin(a));
}

std::int32_t clsNorth::RotateY(double angle, std::int32_t x, std::int32_t y) {
    const double a = radians(angle);
    return RoundTwips(x * std::sin(a) + y * std::cos(a));
}

void clsNorth::Draw() {
    if (!Show || !view()) return;
    DrawLogged(ClassName(), [this] { DrawFigure(); });
}

void clsNorth::DrawFigure() {
    ui::PageDocument& page = *view();
    page.setPenStyle(ui::PenSolid);
    page.setPenColor(0);
    page.setBrushColor(0xFFFFFF);
    page.setBrushStyle(ui::BrushSolid);
    const double R = double(Left) + Width, B = double(Top) + Height;
    if (Selected) DrawHandles();
    // Set again so that the box does not depend on the colours left by the handles.
    page.setPenColor(0);
    page.setBrushColor(0xFFFFFF);
    if (ShowBorder) {
        page.setPenStyle(ui::PenSolid);
        page.setBrushStyle(ui::BrushSolid);
        page.drawRect(Left, Top, R, B);
    }
    page.setPenWidthTwips(0);
    page.setPenColor(0);
    page.setPenStyle(ui::PenSolid);
    const std::int32_t cx = RoundTwips(Left + Width / 2.0), cy = RoundTwips(Top + Height / 2.0);
    const double W = Width, H = Height, a = angle_;
    auto P = [&](double u, double v) {
        // Rounded before the turn and again inside RotateX and RotateY, so each point lands on a
        // whole twip.
        const std::int32_t x = RoundTwips(u), y = RoundTwips(v);
        return QPointF(double(cx) + RotateX(a, x, y), double(cy) + RotateY(a, x, y));
    };
    auto line = [&](QPointF p, QPointF q) { page.drawLine(p.x(), p.y(), q.x(), q.y()); };
    line(P(0.3 * W, 0), P(-0.3 * W, 0));
    // Must be the last line before the head and run from tail to tip, because the first lineTo of
    // the head starts where this one ends.
    line(P(0, 0.3 * H), P(0, -0.45 * H));
    // The head is open: its left edge and base only.
    const QPointF left = P(-0.05 * W, -0.35 * H), right = P(0.05 * W, -0.35 * H);
    page.lineTo(left.x(), left.y());
    page.lineTo(right.x(), right.y());
    // With the white brush still set, the rings would cover the middle of the cross.
    page.setBrushStyle(ui::BrushNone);
    page.drawEllipse(cx - 0.2 * W, cy - 0.2 * H, cx + 0.2 * W, cy + 0.2 * H);
    page.drawEllipse(cx - 0.15 * W, cy - 0.15 * H, cx + 0.15 * W, cy + 0.15 * H);
}

std::unique_ptr<PrintObject> clsNorth::ReadStored(const StoredRow& rs, const ReadPlace&) {
    using namespace stored;
    auto n = std::make_unique<clsNorth>();
    ReadBox(rs, *n);
    // Outside 0-359 the arrow keeps the angle it starts with.
    n->setAngle(Integer(rs, "Angle", Value(0)));
    n->ShowBorder = Boolean(rs, "ShowBorder");
    n->Show = Boolean(rs, "Show");
    return n;
}

void clsNorth::WriteStored(std::int32_t no, std::int32_t i, PictureStore&) {
    using namespace stored;
    const auto& n = *this;
    // Values pair with the column names by position, so both lists have to change together.
    insert("T_印刷方位", {"No", "Index", "Left", "Top", "Width", "Height", "Angle", "ShowBorder", "Show"},
           {no, i, n.Left, n.Top, n.Width, n.Height, n.Angle(), n.ShowBorder, n.Show});
}

}  // namespace dorn::printobjects
