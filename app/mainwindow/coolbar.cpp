/*
 * Arranges child widgets as bands in rows and lets the user drag them by their grips. A band keeps
 * its number, counted from 1, as its place in bands_, while order_ lists those numbers in display
 * order, so moving a band changes order_ and the row flags only. Changes to bands end in relayout,
 * which works out rectangles and row positions anew; painting and mouse handling read these
 * results. Anything taken from placed_ is therefore outdated after a setter or moveBand has run.
 */
#include "app/mainwindow/coolbar.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

namespace dorn::mainwindow {

CoolBar::CoolBar(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    height_ = collapsedHeight_;
}

int CoolBar::add(QWidget* child, bool newRow, bool visible) {
    child->setParent(this);
    bands_.push_back(Band{child, newRow, visible, 0, 0});
    // The band has just been added, so the count is its own number: the first one gets 1. New
    // bands go to the end of the display order.
    order_.push_back(count());
    if (order_.size() == 1) bands_.back().newRow = newRow;
    relayout();
    return count();
}

void CoolBar::setBandWidth(int i, int width) {
    // Numbers start at 1 and the vector at 0; a number out of range makes at() throw. A negative
    // width becomes 0, which bandWidth reads as "use the natural width".
    bands_.at(static_cast<std::size_t>(i - 1)).width = std::max(0, width);
    relayout();
}

void CoolBar::setBandMinWidth(int i, int minWidth) {
    bands_.at(static_cast<std::size_t>(i - 1)).minWidth = std::max(0, minWidth);
    relayout();
}

void CoolBar::setBandVisible(int i, bool visible) {
    bands_.at(static_cast<std::size_t>(i - 1)).visible = visible;
    relayout();
}

void CoolBar::setBandNewRow(int i, bool newRow) {
    bands_.at(static_cast<std::size_t>(i - 1)).newRow = newRow;
    relayout();
}

int CoolBar::naturalWidth(const Band& b) const { return kGrip + 4 + (b.child ? b.child->sizeHint().width() : 0); }

int CoolBar::bandWidth(int i) const {
    const Band& b = band(i);
    // With no width set, a natural width of 150 and a minimum of 200, the result is 200. The
    // minimum also overrides a width that was set.
    return std::max(b.width > 0 ? b.width : naturalWidth(b), b.minWidth);
}

int CoolBar::position(int i) const {
    auto it = std::find(order_.begin(), order_.end(), i);
    return it == order_.end() ? 0 : static_cast<int>(it - order_.begin()) + 1;
}

int CoolBar::indexOfChild(const QWidget* w) const {
    for (int i = 1; i <= count(); ++i)
        if (band(i).child == w) return i;
    return 0;
}

// The children are hidden, not deleted, and keep the bar as their parent.
void CoolBar::clear() {
    for (Band& b : bands_)
        if (b.child) b.child->hide();
    bands_.clear();
    order_.clear();
    relayout();
}

// Puts band i in front of band "before", or at the end when that is 0. An invalid i, or a band
// placed before itself, changes nothing.
void CoolBar::moveBand(int i, int before, bool startsRow) {
    if (i < 1 || i > count() || before == i) return;
    auto at = std::find(order_.begin(), order_.end(), i);
    const std::size_t from = static_cast<std::size_t>(at - order_.begin());
    // Leaving the head of a row: the next band, when it shares that row, heads it now.
    if ((from == 0 || band(i).newRow) && from + 1 < order_.size())
        bands_[static_cast<std::size_t>(order_[from + 1] - 1)].newRow = true;
    order_.erase(at);
    // Looked up only after the erase, which makes earlier iterators into order_ unusable.
    auto target = before == 0 ? order_.end() : std::find(order_.begin(), order_.end(), before);
    order_.insert(target, i);
    bands_[static_cast<std::size_t>(i - 1)].newRow = startsRow;
    // The first band opens a row without the flag, so the flag is kept off it.
    bands_[static_cast<std::size_t>(order_.front() - 1)].newRow = false;
    relayout();
}

void CoolBar::setCollapsedHeight(int h) {
    collapsedHeight_ = std::max(1, h);
    relayout();
}

QSize CoolBar::sizeHint() const { return {width(), height_}; }

void CoolBar::relayout() {
    placed_.clear();
    rowTops_.clear();
    rowHeights_.clear();
    // Rows of visible bands in order.
    std::vector<std::vector<int>> rows;
    for (int idx : order_) {
        const Band& b = band(idx);
        if (!b.visible) {
            if (b.child) b.child->hide();
            continue;
        }
        if (rows.empty() || b.newRow) rows.emplace_back();
        rows.back().push_back(idx);
    }
    int top = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        int h = 0;
        for (int idx : rows[r]) h = std::max(h, band(idx).child ? band(idx).child->sizeHint().height() : 0);
        // Four pixels more than the tallest child, two above and two below: a child 24 high makes
        // a row of 28 and gets its 24 back as h - 4.
        h += 4;
        int x = 0;
        for (std::size_t k = 0; k < rows[r].size(); ++k) {
            const int idx = rows[r][k];
            int w = bandWidth(idx);
            // The last band of a row takes up the rest: in a bar 500 wide, after a band of 120,
            // one of 80 gets 380. It is not shrunk when the row is too long.
            if (k + 1 == rows[r].size()) w = std::max(w, width() - x);
            const QRect rect(x, top, w, h);
            placed_.push_back({idx, rect, static_cast<int>(r)});
            if (QWidget* c = band(idx).child) {
                c->setGeometry(x + kGrip + 2, top + 2, std::max(0, w - kGrip - 4), h - 4);
                c->show();
            }
            x += w;
        }
        rowTops_.push_back(top);
        rowHeights_.push_back(h);
        top += h;
    }
    const int newHeight = rows.empty() ? collapsedHeight_ : top;
    if (newHeight != height_) {
        // Stored before resizing and before the signal, so a listener reads the new value.
        // Resizing the height alone does not start another layout, as resizeEvent looks only at
        // the width.
        height_ = newHeight;
        resize(width(), height_);
        emit heightChanged(height_);
    } else if (height() != height_) {
        // The bar was given another height from outside; it goes back to its own without
        // announcing a change.
        resize(width(), height_);
    }
    update();
}

void CoolBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (e->oldSize().width() != width()) relayout();
}

void CoolBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    for (const Placed& pl : placed_) {
        // Two grooves, each a light line with a dark one beside it, at 3 and 4 and at 6 and 7
        // pixels from the band's left edge.
        const int x = pl.rect.left() + 3;
        for (int k = 0; k < 2; ++k) {
            p.setPen(light);
            p.drawLine(x + 3 * k, pl.rect.top() + 3, x + 3 * k, pl.rect.bottom() - 3);
            p.setPen(dark);
            p.drawLine(x + 3 * k + 1, pl.rect.top() + 3, x + 3 * k + 1, pl.rect.bottom() - 3);
        }
        p.setPen(dark);
        p.drawLine(pl.rect.bottomLeft(), pl.rect.bottomRight());
    }
}

void CoolBar::mousePressEvent(QMouseEvent* e) {
    dragBand_ = 0;
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    for (const Placed& pl : placed_)
        if (pl.rect.contains(pos) && pos.x() < pl.rect.left() + kGrip) {
            dragBand_ = pl.index;
            dragStart_ = pos;
            setCursor(Qt::SizeAllCursor);
        }
}

void CoolBar::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const int dragged = dragBand_;
    dragBand_ = 0;
    unsetCursor();
    if (!dragged) {
        // Button codes: 1 left, 2 right, 4 for the others. Sent only when no band was being
        // dragged.
        emit mouseButton(e->button() == Qt::RightButton ? 2 : e->button() == Qt::LeftButton ? 1 : 4, pos.x(),
                         pos.y());
        return;
    }
    if (pos == dragStart_) return;
    auto src = std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.index == dragged; });
    if (src == placed_.end()) return;
    const int rows = static_cast<int>(rowTops_.size());
    // Below the last row unless found otherwise; -1 means above the strip.
    int row = rows;
    if (pos.y() < 0) row = -1;
    else
        for (int r = 0; r < rows; ++r)
            if (pos.y() >= rowTops_[r] && pos.y() < rowTops_[r] + rowHeights_[r]) row = r;
    if (row == src->row) {
        // Along its own row the grip resizes the band in front of it.
        if (src != placed_.begin() && std::prev(src)->row == row) {
            const int prev = std::prev(src)->index;
            // A band 120 wide grows to 150 when the grip goes 30 pixels right. Going left it stops
            // at its minimum, or at room for the grip plus 4.
            setBandWidth(prev, std::max(bandWidth(prev) + pos.x() - dragStart_.x(), std::max(band(prev).minWidth, kGrip + 4)));
        }
        return;
    }
    if (row == -1) {
        // Above the strip: a row of its own in front of all others.
        const int front = order_.front();
        if (front == dragged) return;
        // The front band carries no flag, so it gets one to head the second row, or it would share
        // the row of the band placed before it.
        bands_[static_cast<std::size_t>(front - 1)].newRow = true;
        moveBand(dragged, front, false);
        return;
    }
    if (row == rows) {
        moveBand(dragged, 0, true);
        return;
    }
    int target = 0;  // moving lays the strip out anew, so nothing of placed_ is held across it
    for (const Placed& pl : placed_)
        if (pl.row == row && pl.index != dragged && pl.rect.center().x() > pos.x()) {
            target = pl.index;
            break;
        }
    if (target) {
        // In front of that band, in its row: in front of a row's head it heads the row.
        const bool heads = position(target) == 1 || band(target).newRow;
        moveBand(dragged, target, heads);
        if (heads) setBandNewRow(target, false);
        return;
    }
    // Behind the last band of that row, in front of the head of the next row.
    int last = 0;
    for (const Placed& pl : placed_)
        if (pl.row == row) last = pl.index;
    auto it = std::find(order_.begin(), order_.end(), last);
    int after = 0;
    for (auto n = std::next(it); n != order_.end(); ++n)
        if (*n != dragged) {
            after = *n;
            break;
        }
    moveBand(dragged, after, false);
}

}  // namespace dorn::mainwindow
