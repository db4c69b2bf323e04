/*
 * Shows one image on a canvas inside a scroll area. The setters and load store their value and
 * call relayout, which sizes the canvas; painting then asks imageRect where the image goes. In
 * mode 1 the canvas follows the viewport and the image is fitted and centred; otherwise the canvas
 * takes the zoomed size and the area scrolls over it.
 */
#include "picturelist/picture_viewer.h"

#include <QImageReader>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace dorn::picturelist {

class PictureViewer::Canvas : public QWidget {
public:
    explicit Canvas(PictureViewer& v) : QWidget(&v), v_(v) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!v_.image_.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(v_.imageRect(), v_.image_);
        }
    }

private:
    PictureViewer& v_;
};

PictureViewer::PictureViewer(QWidget* parent) : QScrollArea(parent) {
    // The canvas must exist before relayout runs, since that uses canvas_ without a check.
    // setWidget takes ownership of it.
    canvas_ = new Canvas(*this);
    setWidget(canvas_);
    setAlignment(Qt::AlignCenter);
    setBackColor(12648384);  // light green
    relayout();
}

void PictureViewer::setBackColor(std::uint32_t c) {
    QPalette pal = palette();
    // Red is in the low byte: 12648384 is 0xC0FFC0, giving red 192, green 255, blue 192.
    pal.setColor(QPalette::Window, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    setPalette(pal);
    setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(pal);
}

bool PictureViewer::load(const std::string& path, std::int32_t& width, std::int32_t& height) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(false);
    // Decoded into a local first, so a failed load keeps the picture on display.
    QImage img = reader.read();
    if (img.isNull()) return false;
    image_ = std::move(img);
    // At 15 twips per pixel an image 100 pixels wide reports 1500, whatever the zoom.
    width = image_.width() * tpp_;
    height = image_.height() * tpp_;
    relayout();
    return true;
}

void PictureViewer::setZoom(std::int16_t percent) {
    zoom_ = percent;
    relayout();
}

void PictureViewer::setNormal(bool normal) {
    normal_ = normal;
    relayout();
}

void PictureViewer::setMode(std::int32_t mode) {
    mode_ = mode;
    relayout();
}

QRect PictureViewer::imageRect() const {
    if (image_.isNull()) return {};
    if (mode_ == 1) {
        // A 200 x 100 image on a 400 x 300 canvas is fitted to 400 x 200 and placed at y = 50.
        const QSize fitted = image_.size().scaled(canvas_->size(), Qt::KeepAspectRatio);
        return QRect(QPoint((canvas_->width() - fitted.width()) / 2, (canvas_->height() - fitted.height()) / 2), fitted);
    }
    // Must give the same size as relayout, or the image would be cut off or leave a gap.
    return QRect(QPoint(0, 0), image_.size() * (zoom_ / 100.0));
}

void PictureViewer::relayout() {
    if (mode_ == 1) {
        setWidgetResizable(true);
    } else {
        // Switched off before resizing, as a resizable widget has its size set by the scroll area.
        setWidgetResizable(false);
        const QSize s = image_.isNull() ? QSize(0, 0) : image_.size() * (zoom_ / 100.0);
        canvas_->resize(s);
    }
    canvas_->update();
}

void PictureViewer::printTo(QPrinter& printer) const {
    if (image_.isNull()) return;
    QPainter p(&printer);
    // The page in device pixels; the fitted image starts at its top left corner and is not
    // centred.
    const QRect page = p.viewport();
    const QSize s = image_.size().scaled(page.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(page.topLeft(), s), image_);
}

void PictureViewer::print() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) printTo(printer);
}

}  // namespace dorn::picturelist
