#include "app/mainwindow/canvas.h"

#include <QPainter>
#include <QPaintEvent>

#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace dorn::mainwindow {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), BackColor(palette().color(QPalette::Window)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    Cls();
}

void PictureBox::Cls() {
    image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.fill(BackColor);
    update();
}

bool PictureBox::IsCleared() const {
    if (image_.size() != size().expandedTo(QSize(1, 1))) return false;
    const QRgb back = BackColor.rgb();
    for (int y = 0; y < image_.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        for (int x = 0; x < image_.width(); ++x)
            if ((line[x] | 0xFF000000u) != (back | 0xFF000000u)) return false;
    }
    return true;
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), BackColor);
    p.drawImage(QPoint(0, 0), image_);
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A persistent image grows with its box and keeps what it holds.
    if (image_.width() >= width() && image_.height() >= height()) return;
    QImage grown(image_.size().expandedTo(size()), QImage::Format_RGB32);
    grown.fill(BackColor);
    QPainter p(&grown);
    p.drawImage(QPoint(0, 0), image_);
    p.end();
    image_ = grown;
}

void DrawMapViewToDC(mapcontrol::CKelvra4Ctrl& control, PictureBox& canvas) {
    canvas.Cls();
    mapcontrol::IKelvra4& map = control;
    // The centre of the visible view, from the edges the control reports.
    const double x0 = map.KvrGetScreenPosX(0);
    const double y0 = map.KvrGetScreenPosY(control.height());
    const double x1 = map.KvrGetScreenPosX(control.width());
    const double cx = x0 + (x1 - x0) / 2.0;
    const double y1 = map.KvrGetScreenPosY(0);
    const double cy = y0 + (y1 - y0) / 2.0;
    const int bottom = canvas.height(), right = canvas.width();
    // The canvas has the display's resolution: the control's metric, not the image's rounded one.
    mapcontrol::DeviceMetric metric;
    metric.pixelMetric = control.view().pixelMetric;
    metric.dpi = control.logicalDpiX() > 0 ? control.logicalDpiX() : 96;
    {
        QPainter dc(&canvas.Image());
        // Type 0: white first, then rasters, layers and overlay objects. The typed face takes
        // y in the control's internal frame, which runs downwards.
        control.drawToUserDC(dc, mapcontrol::IntRect{0, 0, right, bottom}, cx, -cy, map.get_Zoom(), 0, &metric);
    }
    canvas.update();
}

}  // namespace dorn::mainwindow
