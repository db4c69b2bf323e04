#pragma once
// picCanvas: the picture box that holds the map control at its top-left corner and keeps a
// persistent image. Drawing into the image lands on screen wherever the map control does
// not cover it (all of it while the control is hidden); the image can be copied or saved.

#include <cstdint>

#include <QColor>
#include <QImage>
#include <QWidget>

namespace dorn::mapcontrol {
class CKelvra4Ctrl;
}

namespace dorn::mainwindow {

class PictureBox : public QWidget {
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The persistent image; after Cls it has the box's size, filled with BackColor.
    const QImage& Image() const { return image_; }
    QImage& Image() { return image_; }
    // Empties the persistent image.
    void Cls();
    // Whether the image is as Cls leaves it (nothing drawn since).
    bool IsCleared() const;
    QColor BackColor;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage image_;
};

// Draws the map control's current view, centred where it is and at its zoom, into the
// canvas's persistent image at the control's own resolution, so the picture matches the
// screen pixel for pixel. The canvas is cleared first; a control that does not draw (not
// initialised, MapDraw off) leaves it cleared. The view of the control is not changed, and
// nothing is shown, hidden or moved.
void DrawMapViewToDC(mapcontrol::CKelvra4Ctrl& control, PictureBox& canvas);

}  // namespace dorn::mainwindow
