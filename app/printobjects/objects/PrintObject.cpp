/*
 * Supplies the geometry that page objects share: binding to the window, dragging, hit testing and
 * selection handles, all in twips. A drag starts with SetDragStartXY, which records pointer and
 * box; ChangeSize then works from that record and not from the last position, so rounding does not
 * build up over a drag. DrawHandles stores the squares that HitTest reads, so after a move or
 * resize a selected object must be drawn again before its handles answer at the new place.
 */
#include "app/printobjects/objects/PrintObject.h"

#include <limits>

#include "common/ui/page_document.h"
#include "common/vb/numbers.h"

namespace dorn::printobjects {

std::int32_t RoundTwips(double v) {
    // Boxes near the 32-bit limits must not wrap round when their handles are placed.
    const double r = vb::roundHalfEven(v);
    // The negated comparison also catches NaN, which becomes the minimum; converting an
    // out-of-range double to an integer would be undefined. Halves go to the even side, so 2.5
    // gives 2 and 3.5 gives 4.
    if (!(r > -2147483648.0)) return std::numeric_limits<std::int32_t>::min();
    if (r > 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

void PrintObject::Initialize(PrintForm* form, ui::PageDocument* view) {
    form_ = form;
    view_ = view;
    // Without a form the earlier pixel sizes stay, 15 twips each on a new object.
    if (form) {
        px_ = RoundTwips(form->TwipsPerPixelX());
        py_ = RoundTwips(form->TwipsPerPixelY());
    }
}

void PrintObject::WriteStored(std::int32_t, std::int32_t, PictureStore&) {}

void BoxObject::SetDragStartXY(float X, float Y) {
    startX_ = RoundTwips(X);
    startY_ = RoundTwips(Y);
    startLeft_ = Left;
    startTop_ = Top;
    startHeight_ = Height;
    startWidth_ = Width;
}

// Centred handles reach half their size into the box, so they are tested first; otherwise their
// inner part would count as the body.
std::int16_t BoxFrame::HitTest(float X, float Y) {
    const double x = X, y = Y;
    auto inHandle = [&]() -> std::int16_t {
        // Squares from an earlier selection remain stored, so an unselected object must not answer
        // with them.
        if (!Selected) return kHitNone;
        for (int n : {1, 2, 3, 4, 6, 7, 8, 9}) {
            const auto& r = handles_[std::size_t(n)];
            if (r[0] <= x && x <= r[2] && r[1] <= y && y <= r[3]) return std::int16_t(n);
        }
        return kHitNone;
    };
    if (kind_ == Handles::Centred)
        if (const std::int16_t h = inHandle()) return h;
    // Edges belong to the box, and the sums are made in doubles so that a far right or bottom edge
    // cannot overflow.
    if (Left <= x && x <= double(Left) + Width && Top <= y && y <= double(Top) + Height) return kHitBody;
    return inHandle();
}

void BoxObject::MoveBox(float X, float Y) {
    const std::int32_t mx = 5 * px(), my = 5 * py();
    Left = RoundTwips(startLeft_ + (double(X) - startX_));
    Top = RoundTwips(startTop_ + (double(Y) - startY_));
    const double pw = view() ? view()->pageWidth() : 0, ph = view() ? view()->pageHeight() : 0;
    // Limits the right and bottom sides first, then the left and top. At 15 twips per pixel, a box
    // 1000 wide dragged to Left -1200 is put at -925, with its last 75 twips on the page.
    if (Left > pw - mx) Left = RoundTwips(pw - mx);
    if (Top > ph - my) Top = RoundTwips(ph - my);
    if (double(Left) + Width < 0) Left = mx - Width;
    if (double(Top) + Height < 0) Top = my - Height;
}

void BoxObject::PlaceCopy(BoxObject& copy, std::int32_t resetLeft) const {
    copy.Left = Left + 200;
    copy.Top = Top + 200;
    copy.Width = Width;
    copy.Height = Height;
    const double pw = view() ? view()->pageWidth() : 0, ph = view() ? view()->pageHeight() : 0;
    // Each direction is checked by itself: a copy too far right goes back to resetLeft but keeps
    // its Top.
    if (copy.Left > pw - 5 * px()) copy.Left = resetLeft;
    if (copy.Top > ph - 5 * py()) copy.Top = 200;
    copy.Initialize(form(), view());
    copy.Selected = false;
}

// Positions follow the keypad, so a corner passes through two of the blocks below: 1 moves the top
// and the left edge, 9 the bottom and the right.
void BoxFrame::ChangeSize(std::int16_t Position, float X, float Y) {
    const double dx = double(X) - startX_, dy = double(Y) - startY_;
    const std::int32_t my = MinHeight(), minW = 5 * px();
    const std::int16_t p = Position;
    if (p < 1 || p > 9) return;
    if (p == kHitBody) {
        MoveBox(X, Y);
        return;
    }
    if (p == 1 || p == 2 || p == 3) {
        Top = RoundTwips(startTop_ + dy);
        Height = RoundTwips(startHeight_ - dy);
        // At the minimum the opposite edge must stay put. With Top 100, Height 500 and a minimum
        // of 75, dragging the top down by 480 gives Top 525, and the bottom stays at 600.
        if (Height < my) {
            Top = startTop_ + startHeight_ - my;
            Height = my;
        }
    }
    if (p == 7 || p == 8 || p == 9) {
        Height = RoundTwips(startHeight_ + dy);
        if (Height < my) Height = my;
    }
    if (p == 1 || p == 4 || p == 7) {
        Left = RoundTwips(startLeft_ + dx);
        Width = RoundTwips(startWidth_ - dx);
        if (Width < minW) {
            Left = startLeft_ + startWidth_ - minW;
            Width = minW;
        }
    }
    if (p == 3 || p == 6 || p == 9) {
        Width = RoundTwips(startWidth_ + dx);
        if (Width < minW) Width = minW;
    }
}

void BoxFrame::DrawHandles() {
    // In doubles: a box at the 32-bit limits has edges beyond them.
    const double L = Left, T = Top, W = Width, H = Height, R = L + W, B = T + H;
    const double x = px(), y = py();
    const double midX = L + W / 2.0, midY = T + H / 2.0;
    auto set = [&](int n, double l, double t, double r, double b) {
        handles_[std::size_t(n)] = {RoundTwips(l), RoundTwips(t), RoundTwips(r), RoundTwips(b)};
    };
    if (kind_ == Handles::Centred) {
        const double a = 5 * x, b = 5 * y;
        set(1, L - a, T - b, L + a, T + b);
        set(2, midX - a, T - b, midX + a, T + b);
        set(3, R - a, T - b, R + a, T + b);
        set(4, L - a, midY - b, L + a, midY + b);
        set(6, R - a, midY - b, R + a, midY + b);
        set(7, L - a, B - b, L + a, B + b);
        set(8, midX - a, B - b, midX + a, B + b);
        set(9, R - a, B - b, R + a, B + b);
    } else {
        // With 15 twips per pixel and L at 1000, handle 1 spans 835 to 985 across, one pixel short
        // of the box.
        const double hx = 10 * x, hy = 10 * y;
        set(1, L - hx - x, T - hy - y, L - x, T - y);
        set(2, midX - hx / 2.0, T - hy - y, midX + hx / 2.0, T - y);
        set(3, R + x, T - hy - y, R + hx + x, T - y);
        set(4, L - hx - x, midY - y - hy / 2.0, L - x, midY + hy / 2.0);
        set(6, R + x, midY - y - hy / 2.0, R + hx + x, midY + hy / 2.0);
        set(7, L - hx - x, B + y, L - x, B + y + hy);
        set(8, midX - hx / 2.0, B + y, midX + hx / 2.0, B + y + hy);
        set(9, R + x, B + y, R + hx + x, B + y + hy);
    }
    // The squares are stored before this test, so they are up to date even without a page to draw
    // on.
    if (!view()) return;
    // Corners are drawn last and so lie over the edge handles where a small box makes them
    // overlap.
    for (int n : {2, 4, 6, 8, 1, 3, 7, 9}) {
        const auto& r = handles_[std::size_t(n)];
        view()->drawRect(r[0], r[1], r[2], r[3]);
    }
}

// Pen and brush are set even when nothing is selected, so the drawing that follows starts from the
// same state either way.
void BoxFrame::BeginWithHandles() {
    if (!view()) return;
    view()->setPenStyle(ui::PenSolid);
    view()->setPenColor(0);
    view()->setBrushColor(0xFFFFFF);
    view()->setBrushStyle(ui::BrushSolid);
    if (Selected) DrawHandles();
}

}  // namespace dorn::printobjects
