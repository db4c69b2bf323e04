/*
 * Shows a document page on a grey ground with marker lines and boxes over it, and reports mouse
 * events to its owner. Three units meet here: page twips, client twips (widget pixels times
 * twipsPerPixel(), not zoomed) and the widget's own pixels. pageOrigin() ties them together, so
 * painting and both conversions agree on where the page lies. The document is read through a plain
 * pointer at each paint, so it must stay alive while set.
 */
#include "common/ui/page_preview.h"

#include <QMouseEvent>
#include <QPainter>

#include "common/ui/page_document.h"

namespace dorn::ui {

namespace {

// The grey ground shows this many pixels round the unscrolled page.
constexpr double kMarginPixels = 10;

int buttonCode(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int shiftCode(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

}  // namespace

// Tracking makes moves arrive with no button held. The opaque attribute relies on paintEvent
// filling the whole widget.
PagePreview::PagePreview(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PagePreview::setDocument(const PageDocument* doc) {
    doc_ = doc;
    update();
}

// Zero or negative zoom is ignored, as clientToPage divides by it.
void PagePreview::setZoom(double percent) {
    if (percent > 0) zoom_ = percent;
    update();
}

void PagePreview::setScroll(double x, double y) {
    scroll_ = {x, y};
    update();
}

void PagePreview::setTwipsPerPixel(double twips) {
    if (twips > 0) twipsPerPixel_ = twips;
}

// A positive set value wins; otherwise the screen's resolution decides, 1440 / 96 = 15 at 96 dpi.
double PagePreview::twipsPerPixel() const {
    if (twipsPerPixel_ > 0) return twipsPerPixel_;
    return 1440.0 / (logicalDpiX() > 0 ? logicalDpiX() : 96);
}

// In client twips: at 15 twips a pixel the margin is 150, so a scroll of 600 puts the origin at
// -450. Zoom does not change the margin.
QPointF PagePreview::pageOrigin() const { return QPointF(kMarginPixels, kMarginPixels) * twipsPerPixel() - scroll_; }

// Converts in place. With origin 150 and zoom 200, client 3030 gives (3030 - 150) * 100 / 200 =
// 1440.
void PagePreview::clientToPage(double& x, double& y) const {
    const QPointF o = pageOrigin();
    x = (x - o.x()) * 100 / zoom_;
    y = (y - o.y()) * 100 / zoom_;
}

void PagePreview::pageToClient(double& x, double& y) const {
    const QPointF o = pageOrigin();
    x = o.x() + x * zoom_ / 100;
    y = o.y() + y * zoom_ / 100;
}

void PagePreview::setMousePointer(int code) {
    // Kept so that setMouseIcon can tell whether its cursor is showing.
    pointer_ = code;
    switch (code) {
        case 2: setCursor(Qt::CrossCursor); break;
        case 5: setCursor(Qt::SizeAllCursor); break;
        case 6: setCursor(Qt::SizeBDiagCursor); break;
        case 7: setCursor(Qt::SizeVerCursor); break;
        case 8: setCursor(Qt::SizeFDiagCursor); break;
        case 9: setCursor(Qt::SizeHorCursor); break;
        case 99: setCursor(custom_); break;
        default: setCursor(Qt::ArrowCursor); break;
    }
}

void PagePreview::setMouseIcon(const QCursor& cursor) {
    custom_ = cursor;
    if (pointer_ == 99) setCursor(custom_);
}

int PagePreview::addItem(PreviewItem::Shape shape) {
    PreviewItem i;
    i.shape = shape;
    items_.push_back(i);
    return int(items_.size()) - 1;
}

void PagePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    const double tpp = twipsPerPixel();
    if (doc_ && doc_->hasPage()) {
        const QPointF o = pageOrigin() / tpp;
        const double k = zoom_ / 100 / tpp;
        p.save();
        p.translate(o);
        p.scale(k, k);
        // Set after the scaling, so the limits are page twips and drawing past the paper stays off
        // the grey.
        p.setClipRect(QRectF(0, 0, doc_->pageWidth(), doc_->pageHeight()));
        doc_->paintPage(p);
        p.restore();
    }
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    for (const PreviewItem& i : items_) {
        if (!i.visible) continue;
        QPen pen(colorOfBgr(i.color), 0, styles[std::clamp(i.penStyle, 0, 4)]);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Items are in client twips and ignore zoom and scroll; pageToClient gives such positions
        // from page ones.
        const QPointF a(i.x1 / tpp, i.y1 / tpp), b(i.x2 / tpp, i.y2 / tpp);
        if (i.shape == PreviewItem::Shape::Line) p.drawLine(a, b);
        else p.drawRect(QRectF(a, b).normalized());
    }
}

void PagePreview::mousePressEvent(QMouseEvent* e) {
    const double t = twipsPerPixel();
    emit mouseDown(buttonCode(e->button()), shiftCode(e->modifiers()), e->position().x() * t, e->position().y() * t);
}

void PagePreview::mouseMoveEvent(QMouseEvent* e) {
    const double t = twipsPerPixel();
    // A move reports all held buttons, left and right giving 3; press and release report the one
    // that changed.
    emit mouseMove(buttonCode(e->buttons()), shiftCode(e->modifiers()), e->position().x() * t, e->position().y() * t);
}

void PagePreview::mouseReleaseEvent(QMouseEvent* e) {
    const double t = twipsPerPixel();
    emit mouseUp(buttonCode(e->button()), shiftCode(e->modifiers()), e->position().x() * t, e->position().y() * t);
}

void PagePreview::mouseDoubleClickEvent(QMouseEvent*) { emit doubleClicked(); }

}  // namespace dorn::ui
