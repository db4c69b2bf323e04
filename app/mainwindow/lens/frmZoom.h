#pragma once
// "部分拡大": a small window showing the map around the mouse at its own scale, drawn by
// the map control into the lens picture. Mouse moves arrive faster than a view can be
// drawn, so they are coalesced: only the latest position is drawn once the window system
// is idle again.

#include <QDialog>
#include <QImage>
#include <QLineF>
#include <cstdint>
#include <functional>

#include "app/mainwindow/frmMain.h"

class QLabel;

namespace dorn::mapcontrol {
class IKelvra4;
}
namespace dorn::ui {
class NumberBox;
}

namespace dorn::mainwindow {

// The picture box of the lens: the drawn view with the cross-hair over it.
class LensPicture : public QWidget {
public:
    explicit LensPicture(QWidget* parent = nullptr) : QWidget(parent) {}
    QImage image;
    QLineF lineV, lineH;  // in pixels of the picture

protected:
    void paintEvent(QPaintEvent* e) override;
};

class frmZoom : public QDialog, public LensWindow {
    Q_OBJECT
public:
    // onUnload takes the main window's check mark and button back when the lens closes.
    frmZoom(mapcontrol::IKelvra4& map, std::function<void()> onUnload, QWidget* parent = nullptr);

    // Scale denominator of the lens view, never 0.
    std::int32_t LensScale = 1;
    // The centre drawn last; (0, 0) until the first SetLens. Doubles: map coordinates of
    // millions lose whole units in single precision.
    double LensX = 0;
    double LensY = 0;

    LensPicture* ZoomPic;
    ui::NumberBox* ZoomValue;
    QLabel* Label1;

    // LensWindow: shown (loaded afresh when it was not), fed, closed.
    void showOwnedBy(QWidget* owner) override;
    // A mouse move: the lens draws the latest of them when the event queue is idle.
    void SetLens(double x, double y) override;
    void unload() override;

    // Draws now around (x, y) and remembers it as the centre.
    void DrawLens(double x, double y);
    // Draws a coalesced move still waiting, at once.
    void flush();
    bool isLoaded() const { return loaded_; }
    int draws() const { return draws_; }

    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void ZoomValue_Change();
    void ZoomValue_SpinUp();
    void ZoomValue_SpinDown();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    mapcontrol::IKelvra4& map_;
    std::function<void()> onUnload_;
    bool loaded_ = false;
    bool pending_ = false;
    double pendingX_ = 0, pendingY_ = 0;
    int draws_ = 0;
};

}  // namespace dorn::mainwindow
