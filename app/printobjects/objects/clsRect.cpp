/*
 * Draws, hit-tests, drags, copies and stores a rectangle or ellipse that can be turned. Draw
 * builds the shape around its centre, turns each vertex with RotatePoint and keeps the results in
 * outline_ and, while selected, corners_. HitTest works on those kept points and not on the box,
 * so it answers for the last drawing and needs a Draw after each change. ChangeSize works from the
 * start values of the drag and writes the box or RotateDeg, which the next Draw picks up.
 */
#include "app/printobjects/objects/clsRect.h"

#include "app/printobjects/objects/stored_row.h"
#include "common/vb/numbers.h"

#include <QPolygon>

#include <cmath>

#include "common/ui/page_document.h"

namespace dorn::printobjects {

namespace {
constexpr double kPi = 3.14159265358979;
}

// Works in polar form: atan covers just the right half plane, so points with x of 0 or less are
// turned by a further half circle. With RotateDeg 90, (100, 0) becomes (0, 100), which is
// downwards on the page, and (-100, 0) has t 0 - (180 - 90) = -90 and becomes (0, -100).
void clsRect::RotatePoint(double& x, double& y, bool inverse) const {
    if (!(x == 0 && y == 0)) {
        const double r = std::sqrt(y * y + x * x);
        // x of 0 would divide by zero, so the angle is set by hand; the 180 taken off below turns
        // 270 into 90 for a point under the centre and 90 into -90 for one above it.
        double t = x == 0 ? (y > 0 ? 270 : 90) : std::atan(y / x) * 180 / kPi;
        const double R = inverse ? 360.0 - RotateDeg : double(RotateDeg);
        t = x > 0 ? R + t : t - (180 - R);
        x = std::cos(t * kPi / 180) * r;
        y = std::sin(t * kPi / 180) * r;
    }
    x = Left + x + Width / 2.0;
    y = Top + y + Height / 2.0;
}

void clsRect::Draw() {
    ui::PageDocument* page = view();
    if (!page) return;
    std::vector<QPointF> vertices;
    auto add = [&](double x, double y) {
        RotatePoint(x, y, false);
        vertices.emplace_back(x, y);
    };
    const double W = Width, H = Height;
    if (Mode == 0) {
        add(-W / 2, -H / 2), add(W / 2, -H / 2), add(W / 2, H / 2), add(-W / 2, H / 2);
    } else if (Mode == 1) {
        // A single-precision loop, as the stored shapes were made: 1, 6, ... 356 degrees.
        for (float a = 1; a <= 360; a += 5) add(W / 2 * std::cos(a * kPi / 180), H / 2 * std::sin(a * kPi / 180));
    }
    if (Mode == 0 || Mode == 1) {
        outline_.clear();
        // HitTest compares in whole twips, so the vertices are rounded once here, while the
        // polygon is drawn from the unrounded ones.
        for (const QPointF& v : vertices) outline_.emplace_back(RoundTwips(v.x()), RoundTwips(v.y()));
    }
    page->setBrushColor(std::uint32_t(FillColor));
    page->setBrushStyle(FillInner ? ui::BrushSolid : ui::BrushNone);
    const double kept = page->penWidth();
    if (LineType != 0) page->setPenWidthTwips(0);
    else page->setPenWidthPoints(Weight);
    page->setPenStyle(LineType);
    page->setPenColor(std::uint32_t(Color));
    if (!vertices.empty()) page->drawPolygon(vertices);
    page->setPenStyle(ui::PenSolid);
    page->setPenColor(0);
    page->setBrushColor(0xFFFFFF);
    page->setBrushStyle(ui::BrushSolid);
    page->setPenWidthTwips(1);
    if (Selected) {
        const double w = W / 2, h = H / 2, sx = 10.0 * px(), sy = 10.0 * py(), x = px(), y = py();
        // The row index is the handle number, with 0 and 5 unused, and each row holds four x, y
        // pairs in the unturned frame. The squares lie outside the shape, ten pixels a side; those
        // on the edges stand one pixel clear of it.
        const double local[10][8] = {
            {},
            {-w - sx, -h - sy, -w - sx, -h, -w, -h, -w, -h - sy},
            {-sx / 2, -h - sy - y, -sx / 2, -h - y, sx / 2, -h - y, sx / 2, -h - sy - y},
            {w, -h - sy, w, -h, w + sx, -h, w + sx, -h - sy},
            {-w - sx - x, -sy / 2, -w - sx - x, sy / 2, -w - x, sy / 2, -w - x, -sy / 2},
            {},
            {w + x, -sy / 2, w + x, sy / 2, w + sx + x, sy / 2, w + sx + x, -sy / 2},
            {-w - sx, h, -w - sx, h + sy, -w, h + sy, -w, h},
            {-sx / 2, h + y, -sx / 2, h + sy + y, sx / 2, h + sy + y, sx / 2, h + y},
            {w, h, w, h + sy, w + sx, h + sy, w + sx, h},
        };
        for (int n : {1, 2, 3, 4, 6, 7, 8, 9}) {
            auto& c = corners_[std::size_t(n)];
            for (int k = 0; k < 4; ++k) {
                double cx = local[n][2 * k], cy = local[n][2 * k + 1];
                RotatePoint(cx, cy, false);
                c[std::size_t(k)] = QPointF(cx, cy);
            }
            page->drawPolygon({c.begin(), c.end()});
        }
    }
    page->setPenWidthTwips(LineType != 0 ? 0 : kept);
}

std::int16_t clsRect::HitTest(float X, float Y) {
    const QPoint p(RoundTwips(X), RoundTwips(Y));
    // The body is tested before the handles. Until the first Draw outline_ is empty and the body
    // cannot be hit.
    if (!outline_.empty() && QPolygon(QList<QPoint>(outline_.begin(), outline_.end())).containsPoint(p, Qt::WindingFill))
        return kHitBody;
    // Handles answer only on a selected rectangle, wherever they were last drawn.
    if (!Selected) return kHitNone;
    for (int n : {1, 2, 3, 4, 6, 7, 8, 9}) {
        QPolygon square;
        for (const QPointF& c : corners_[std::size_t(n)]) square << QPoint(RoundTwips(c.x()), RoundTwips(c.y()));
        if (square.containsPoint(p, Qt::WindingFill)) return std::int16_t(n);
    }
    return kHitNone;
}

void clsRect::ChangeSize(std::int16_t Position, float X, float Y) {
    const double SL = startLeft_, ST = startTop_, SW = startWidth_, SH = startHeight_;
    if (RotateMode) {
        const double cx = SL + SW / 2, cy = ST + SH / 2, dx = X - cx;
        // The angle is measured from the box centre and Position plays no part. A pointer 100
        // right of and 100 above the centre gives 45, so RotateDeg becomes 315. A pointer to the
        // left gives the same angle as the point opposite, which is enough because both shapes
        // look the same after a half turn.
        double a = dx == 0 ? 90 : std::atan((cy - Y) / dx) * 180 / kPi;
        if (a < 0) a += 360;
        if (a > 360) a -= 360;
        RotateDeg = RoundTwips(360 - a);
        return;
    }
    const std::int32_t mx = 5 * px(), my = 5 * py();
    if (Position == kHitBody) {
        MoveBox(X, Y);
        return;
    }
    if (Position < 1 || Position > 9) return;
    // These are page positions, not offsets from the centre, but only their difference is used:
    // the centre RotatePoint adds cancels out, leaving the drag turned back into the shape's own
    // frame.
    double ppx = X, ppy = Y, qx = startX_, qy = startY_;
    RotatePoint(ppx, ppy, true);
    RotatePoint(qx, qy, true);
    const double dX = ppx - qx, dY = ppy - qy;
    const int p = Position;
    const bool left = p == 1 || p == 4 || p == 7, right = p == 3 || p == 6 || p == 9;
    const bool top = p == 1 || p == 2 || p == 3, bottom = p == 7 || p == 8 || p == 9;
    // The box moves by half of what its size changes, so the centre it turns about stays put. From
    // Left 1000 and Width 2500, pulling the left side in by 500 gives Left 1250 and Width 2000,
    // with the centre at 2250 both times.
    if (left) Left = RoundTwips(SL + dX / 2), Width = RoundTwips(SW - dX);
    if (right) Left = RoundTwips(SL - dX / 2), Width = RoundTwips(SW + dX);
    if (top) Top = RoundTwips(ST + dY / 2), Height = RoundTwips(SH - dY);
    if (bottom) Top = RoundTwips(ST - dY / 2), Height = RoundTwips(SH + dY);
    // A drag past the opposite side makes the size negative; this also catches that case and
    // leaves a box five pixels wide about the old centre.
    if ((left || right) && Width < mx) {
        Width = mx;
        Left = RoundTwips(SL + SW / 2 - 2.5 * px());
    }
    if ((top || bottom) && Height < my) {
        Height = my;
        Top = RoundTwips(ST + SH / 2 - 2.5 * py());
    }
}

std::unique_ptr<PrintObject> clsRect::Clone() const {
    // RotateMode and the drawn points are not carried over; the copy's own Draw has to fill its
    // outline before HitTest can find it.
    auto copy = std::make_unique<clsRect>();
    copy->Color = Color;
    copy->Mode = Mode;
    copy->LineType = LineType;
    copy->Weight = Weight;
    copy->FillColor = FillColor;
    copy->FillInner = FillInner;
    copy->RotateDeg = RotateDeg;
    // Its own reset across is 400, not 200.
    PlaceCopy(*copy, 400);
    return copy;
}

std::unique_ptr<PrintObject> clsRect::ReadStored(const StoredRow& rs, const ReadPlace&) {
    using namespace stored;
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

void clsRect::WriteStored(std::int32_t no, std::int32_t i, PictureStore&) {
    using namespace stored;
    const auto& r = *this;
    // The column names and the values are matched by position, so a new column has to go into both
    // lists at the same place.
    insert("T_印刷矩形",
           {"No", "Index", "Left", "Top", "Width", "Height", "LineType", "Weight", "Mode", "RotateDeg", "Color",
            "FillColor", "FillInner"},
           {no, i, r.Left, r.Top, r.Width, r.Height, r.LineType, r.Weight, r.Mode, r.RotateDeg, r.Color, r.FillColor,
            r.FillInner});
}

}  // namespace dorn::printobjects
