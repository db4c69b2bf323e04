#pragma once
// The layout editor's view of a page document: the page scaled and scrolled on a grey
// ground, line and rectangle items above it, and the mouse reported in client twips (the
// widget's own twips from its top-left corner).

#include <QCursor>
#include <QPointF>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace dorn::ui {

class PageDocument;

// A line or rectangle shown above the page, in client twips.
struct PreviewItem {
    enum class Shape { Line, Rect };
    Shape shape = Shape::Line;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a rectangle: left, top, right, bottom
    bool visible = false;
    std::uint32_t color = 0;  // 0x00BBGGRR
    int penStyle = 0;         // the page's pen styles 0-4
};

class PagePreview : public QWidget {
    Q_OBJECT
public:
    explicit PagePreview(QWidget* parent = nullptr);

    void setDocument(const PageDocument* doc);
    const PageDocument* document() const { return doc_; }

    // Percent of the page's real size.
    void setZoom(double percent);
    double zoom() const { return zoom_; }
    // How far the page is scrolled, client twips.
    void setScroll(double x, double y);
    QPointF scroll() const { return scroll_; }
    // Client twips a screen pixel; 1440 / the screen's dots per inch unless set.
    void setTwipsPerPixel(double twips);
    double twipsPerPixel() const;

    // Converted in place.
    void clientToPage(double& x, double& y) const;
    void pageToClient(double& x, double& y) const;

    // 1 arrow, 2 cross, 5 four-way, 6 NE-SW, 7 N-S, 8 NW-SE, 9 W-E, 99 the custom picture;
    // any other code the arrow.
    void setMousePointer(int code);
    int mousePointer() const { return pointer_; }
    void setMouseIcon(const QCursor& cursor);

    // Items above the page; the index is the item's handle.
    int addItem(PreviewItem::Shape shape);
    PreviewItem& item(int index) { return items_.at(std::size_t(index)); }
    std::size_t itemCount() const { return items_.size(); }
    // Shows the page and the items as they now stand.
    void refresh() { update(); }

signals:
    // Button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; x, y client twips.
    void mouseDown(int button, int shift, double x, double y);
    void mouseMove(int button, int shift, double x, double y);
    void mouseUp(int button, int shift, double x, double y);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPointF pageOrigin() const;  // client twips of the page's top-left corner

    const PageDocument* doc_ = nullptr;
    double zoom_ = 100;
    QPointF scroll_;
    double twipsPerPixel_ = 0;
    int pointer_ = 0;
    QCursor custom_;
    std::vector<PreviewItem> items_;
};

}  // namespace dorn::ui
