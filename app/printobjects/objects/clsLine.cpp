/*
 * Holds a polyline, draws it, tests clicks on it, moves it as a whole and stores it with one table
 * row for each point. x_ and y_ run in parallel with a spare element 0, so point numbers start at
 * 1. A drag goes through SetDragStartXY, which saves the press and the points, and then
 * ChangeSize, which places the points from that saved state.
 */
#include "app/printobjects/objects/clsLine.h"

#include "app/printobjects/objects/stored_row.h"

#include <cmath>

#include "common/ui/page_document.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn::printobjects {

void clsLine::Draw() {
    ui::PageDocument* page = view();
    const int n = PtCount();
    if (!page || n < 2) return;
    page->setPenStyle(LineType);
    page->setPenColor(std::uint32_t(Color));
    // Only the solid style has a width; the others are drawn thin whatever the weight.
    const double kept = page->penWidth();
    if (LineType != 0) page->setPenWidthTwips(0);
    else page->setPenWidthPoints(Weight);
    page->drawLine(x_[1], y_[1], x_[2], y_[2]);
    // lineTo goes on from where the last stroke ended, so the points must follow in order after
    // the first drawLine.
    for (int i = 3; i <= n; ++i) page->lineTo(x_[std::size_t(i)], y_[std::size_t(i)]);
    // A solid line gives back the width it found; after any other style the width stays 0. The
    // markers of a selected line are drawn with the width set here.
    page->setPenWidthTwips(LineType != 0 ? 0 : kept);
    if (!Selected) return;
    page->setPenStyle(ui::PenSolid);
    page->setPenColor(0);
    page->setBrushColor(0xFFFFFF);
    page->setBrushStyle(ui::BrushSolid);
    for (int i = 1; i <= n; ++i) {
        const double x = x_[std::size_t(i)], y = y_[std::size_t(i)];
        page->drawRect(x - 5 * px(), y - 5 * py(), x + 5 * px(), y + 5 * py());
    }
}

void clsLine::SetDragStartXY(float X, float Y) {
    pressX_ = RoundTwips(X);
    pressY_ = RoundTwips(Y);
    startX_ = x_;
    startY_ = y_;
}

std::int16_t clsLine::HitTest(float X, float Y) {
    const double x = X, y = Y;
    // In twips: a weight of 2 allows 150, while a weight of 0 counts as 1 and allows 75.
    const double tolerance = 75.0 * (Weight == 0 ? 1.0 : double(Weight));
    std::int16_t result = kHitNone;
    for (int i = 1; i < PtCount(); ++i) {
        const double x1 = x_[std::size_t(i)], y1 = y_[std::size_t(i)];
        const double x2 = x_[std::size_t(i) + 1], y2 = y_[std::size_t(i) + 1];
        // The point must lie within the segment's span on each axis. An axis on which both ends
        // agree is left out, since a vertical segment would otherwise be hit only at its exact x.
        if (x1 != x2 && !(std::min(x1, x2) <= x && x <= std::max(x1, x2))) continue;
        if (y1 != y2 && !(std::min(y1, y2) <= y && y <= std::max(y1, y2))) continue;
        const double dx = x2 - x1, dy = y2 - y1;
        const double length = std::sqrt(dx * dx + dy * dy);
        // Two equal points pass both span tests, and the division below would be by zero.
        if (length == 0) continue;
        // Distance to the segment's line as cross product over length. For (0,0) to (300,400) and
        // a click at (150,150) it is 15000 / 500 = 30, a hit at weight 1.
        const double d = std::abs((y - y1) * dx - (x - x1) * dy) / length;
        if (d < tolerance) result = kHitBody;
    }
    return result;
}

void clsLine::ChangeSize(std::int16_t Position, float X, float Y) {
    // Does nothing before a press, or when points were added since, as the saved arrays then
    // differ in length.
    if (Position != kHitBody || startX_.size() != x_.size()) return;
    const double dx = double(X) - pressX_, dy = double(Y) - pressY_;
    for (std::size_t i = 1; i < x_.size(); ++i) {
        // Counted from the press and not from the last move, so rounding does not add up over a
        // drag: a point saved at 200 goes to 230 for a shift of 30 and back to 200 for a shift of
        // 0.
        x_[i] = RoundTwips(startX_[i] + dx);
        y_[i] = RoundTwips(startY_[i] + dy);
    }
}

void clsLine::SetXY(const std::vector<std::int32_t>& xs, const std::vector<std::int32_t>& ys) {
    // An empty X array lacks even the spare element, and PtCount would become -1.
    if (xs.empty() || ys.size() < xs.size()) throw vb::Error(vb::SubscriptOutOfRange);
    x_.assign(xs.begin(), xs.end());
    y_.assign(ys.begin(), ys.begin() + std::ptrdiff_t(xs.size()));
}

std::int32_t clsLine::AddXY(float x, float y) {
    x_.push_back(RoundTwips(x));
    y_.push_back(RoundTwips(y));
    return PtCount();
}

std::int32_t clsLine::GetX(int i) const {
    if (i < 0 || i > PtCount()) throw vb::Error(vb::SubscriptOutOfRange);
    return x_[std::size_t(i)];
}

std::int32_t clsLine::GetY(int i) const {
    if (i < 0 || i > PtCount()) throw vb::Error(vb::SubscriptOutOfRange);
    return y_[std::size_t(i)];
}

std::unique_ptr<PrintObject> clsLine::Clone() const {
    auto copy = std::make_unique<clsLine>();
    std::vector<std::int32_t> xs(x_.size(), 0), ys(y_.size(), 0);
    for (std::size_t i = 1; i < x_.size(); ++i) xs[i] = x_[i], ys[i] = y_[i];
    copy->SetXY(xs, ys);
    copy->Weight = Weight;
    copy->LineType = LineType;
    copy->Color = Color;
    copy->Initialize(form(), view());
    copy->Selected = false;
    return copy;
}

std::unique_ptr<PrintObject> clsLine::ReadStored(const StoredRow& rs, const ReadPlace& at) {
    using namespace stored;
    auto l = std::make_unique<clsLine>();
    l->LineType = Integer(rs, "LineType", Value(0));
    l->Weight = PenPoints(rs, "weight", Value(0));
    l->Color = Long(rs, "Color", Value(0));
    // AddXY numbers the points in reading order, so sorting by PtIndex restores the numbers that
    // WriteStored gave them.
    auto points = Open(*at.db, "T_印刷ライン座標", at.no, at.index, " ORDER BY [PtIndex]");
    for (; !points.rs->Eof(); points.rs->MoveNext())
        l->AddXY(float(Position(points.row(), "X", Value(0))), float(Position(points.row(), "Y", Value(0))));
    return l;
}

void clsLine::WriteStored(std::int32_t no, std::int32_t i, PictureStore&) {
    using namespace stored;
    const auto& l = *this;
    insert("T_印刷ライン", {"No", "Index", "LineType", "Weight", "Color"}, {no, i, l.LineType, l.Weight, l.Color});
    const int count = l.PtCount();
    for (int k = 1; k <= count; ++k)
        insert("T_印刷ライン座標", {"No", "Index", "PtIndex", "X", "Y"}, {no, i, k, l.GetX(k), l.GetY(k)});
}

}  // namespace dorn::printobjects
