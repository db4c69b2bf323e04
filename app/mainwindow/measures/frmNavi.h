#pragma once
// frmNavi: the navigator, a tool window with an overview of the whole map and a red frame
// around the part the main view shows. A click or drag in the overview moves the main
// view; the panel below takes typed coordinates to jump to.

#include <cstdint>

#include <QDialog>
#include <QImage>

#include "app/mainwindow/measures/modNavi.h"
#include "common/vb/numbers.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace dorn {

class IMainHost;

// The overview picture: shows its image and reports the mouse in its own pixels.
class NaviPicture : public QWidget {
    Q_OBJECT
public:
    explicit NaviPicture(QWidget* parent) : QWidget(parent) {}
    QImage image;

signals:
    void pressed(double x, double y);
    void dragged(double x, double y);
    void released(double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class frmNavi : public QDialog {
    Q_OBJECT
public:
    explicit frmNavi(IMainHost& host);

    // Redraws the overview and the red frame for the current main view and puts the view's
    // centre into the coordinate fields. Ends silently when the overview is not usable.
    void DrawRedLine();

    // Written by UpdateNavigatorFrame.
    double m_NaviOriX = 0;
    double m_NaviOriY = 0;
    double m_NaviWidth = 0;
    double m_NaviHeight = 0;
    vb::Currency m_Zoom;
    // Picture pixels per map unit at which the overview was drawn.
    double m_Scale = 0;
    // The canvas that receives the map control's drawing of the overview.
    QImage Pic_Canvas;

    modNavi::Mapping mapping() const;
    // The frame drawn by the last DrawRedLine (picture pixels).
    QRectF lastFrame() const { return lastFrame_; }
    bool panelOpen() const { return m_PanelOpen; }

    NaviPicture* Pic_Navi;
    QPushButton* cmdRefl;
    QToolButton* cmdHide;
    QFrame* Frame1;
    QLabel* Label1_0;
    QLabel* Label1_1;
    QLineEdit* imX;
    QLineEdit* imY;
    QPushButton* cmdJump;

    // The mouse on the overview, in its pixels.
    void JumpToOverviewPoint(double x, double y, bool finished);
    void cmdHide_Click();
    void cmdJump_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeNearMapCorner();

    IMainHost& host_;
    bool m_PanelOpen = false;
    bool m_Moving = false;
    bool placed_ = false;
    QRectF lastFrame_;
};

}  // namespace dorn
