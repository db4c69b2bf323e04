#pragma once
// CoolBar: the band strip of the main window. Each band holds one child (a toolbar) and
// has a place in the strip's order, a new-row flag, a visible flag, a width and a minimum
// width. The user moves a band by dragging its grip to another place or row, and widens or
// narrows the band before it by dragging the grip along its own row. Widths are pixels.

#include <vector>

#include <QWidget>

namespace dorn::mainwindow {

class CoolBar : public QWidget {
    Q_OBJECT
public:
    struct Band {
        QWidget* child = nullptr;
        bool newRow = false;
        bool visible = true;
        int width = 0;     // 0: as wide as the grip and the child want
        int minWidth = 0;  // never narrower than this
    };

    explicit CoolBar(QWidget* parent = nullptr);

    // Bands in collection order, 1-based as the strip numbers them.
    int count() const { return static_cast<int>(bands_.size()); }
    const Band& band(int i) const { return bands_.at(static_cast<std::size_t>(i - 1)); }
    // Appends a band at the end of the order; returns its collection index.
    int add(QWidget* child, bool newRow, bool visible);
    void setBandWidth(int i, int width);
    void setBandMinWidth(int i, int minWidth);
    void setBandVisible(int i, bool visible);
    void setBandNewRow(int i, bool newRow);
    // The band's width as the strip reports it: the one set, never below the minimum, or the
    // natural one.
    int bandWidth(int i) const;
    // 1-based place in the order (rows read left to right, top to bottom).
    int position(int i) const;
    // The collection index of the band whose child is w; 0 when none.
    int indexOfChild(const QWidget* w) const;
    // Removes every band; the children stay children of the strip, hidden.
    void clear();

    // Moves band i in front of band before (0: to the end), starting a new row there or
    // not: what a drag does. A band that leaves the head of a row hands its new-row flag to
    // the band after it; the first band of the strip never starts a row.
    void moveBand(int i, int before, bool startsRow);

    // The height with no visible band (the main window collapses the strip to it).
    void setCollapsedHeight(int h);
    int stripHeight() const { return height_; }
    // The grip at the left end of each band, in pixels.
    static constexpr int kGrip = 9;

    QSize sizeHint() const override;

signals:
    void heightChanged(int height);
    // A mouse button released over the strip (not on a child): button 1 left, 2 right.
    void mouseButton(int button, int x, int y);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    struct Placed {
        int index;  // collection index
        QRect rect;
        int row;
    };
    void relayout();
    int naturalWidth(const Band& b) const;
    // The visible bands as laid out.
    std::vector<Placed> placed_;
    std::vector<int> rowTops_;
    std::vector<int> rowHeights_;
    std::vector<Band> bands_;
    std::vector<int> order_;  // collection indexes in position order
    int height_ = 0;
    int collapsedHeight_ = 4;
    int dragBand_ = 0;
    QPoint dragStart_;
};

}  // namespace dorn::mainwindow
