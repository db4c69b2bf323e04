#pragma once
// PrintRange: the part of the map that the user dragged in range-print mode, printed on one
// page under a title. The rectangle is outlined on the map while the options are asked
// for; the page takes the rectangle's part of the canvas's still picture, at its screen
// size when it fits below the title band and shrunk evenly when it does not.
//
// Everything it needs of the main window comes through RangePrintHost, so it runs and is
// tested without one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::mainwindow {

// The drag as the mouse handlers record it: the corners in map coordinates and as
// positions on the map control in twips from its top-left corner (also the canvas's).
// Index 1 is the press and 2 the release until PrintRange orders them.
struct RangeDrag {
    float RangeMapX1 = 0, RangeMapX2 = 0, RangeMapY1 = 0, RangeMapY2 = 0;
    float RangeX1 = 0, RangeX2 = 0, RangeY1 = 0, RangeY2 = 0;
};

// What the options dialog handed back; PaperSize 0 when nothing is to be printed.
struct RangePrintChoice {
    std::int32_t PaperSize = 0;   // A3 8, A4 9, A5 11, B4 12, B5 13
    std::int16_t Orientation = 0; // 1 portrait, 2 landscape
    QString Title;
};

// The options dialog frmRangePrint, modal over the owner: its three values once it closed.
RangePrintChoice AskRangePrintOptions(QWidget* owner);

class RangePrintHost {
public:
    virtual ~RangePrintHost() = default;
    // The options dialog, modal, owned by the main window.
    virtual RangePrintChoice ShowRangePrintOptions() = 0;
    // The still picture of the current view, drawn into the canvas as DrawMapViewToDC does:
    // the canvas's persistent image afterwards.
    virtual QImage DrawMapViewToDC() = 0;
    // The main window's scale conversion: twips per pixel of the canvas.
    virtual double twipsPerPixelX() = 0;
    virtual double twipsPerPixelY() = 0;
    // The printer the page goes to. Null when the user declined (nothing is printed, no
    // message); raises when no printer can be had.
    virtual std::unique_ptr<QPrinter> OpenPrinter() = 0;
    // The main window's hourglass pointer on or off.
    virtual void setBusyPointer(bool busy) = 0;
};

// The host of the real main window: the options come from frmRangePrint, the printer is
// the system's default one (or, where the system has none, a PDF file the user names),
// and the pointer and scale are the window's own. The snapshot is the main window's.
class MainRangePrintHost : public RangePrintHost {
public:
    // The main window is the services' owner window.
    explicit MainRangePrintHost(std::function<QImage()> drawMapViewToDC);
    RangePrintChoice ShowRangePrintOptions() override;
    QImage DrawMapViewToDC() override { return drawMapViewToDC_(); }
    double twipsPerPixelX() override;
    double twipsPerPixelY() override;
    std::unique_ptr<QPrinter> OpenPrinter() override;
    void setBusyPointer(bool busy) override;

private:
    QWidget* main_;
    std::function<QImage()> drawMapViewToDC_;
    bool busy_ = false;
};

// The outline, the dialog and the page. A click without a drag does nothing at all. Any
// failure shows the standard error box; the map is redrawn whether printed or not.
void PrintRange(RangePrintHost& host, RangeDrag& drag);

// ---- the steps, for the callers that need one of them alone ----

// Each pair of corners in place, the smaller value at index 1.
void OrderRangeCorners(RangeDrag& drag);

// How a rectangle of dx x dy twips is fitted onto a printable area of W x H twips below
// the title band of 5 % of H. c: 0 fits as it is, 1 too high, 2 too wide, 3 both.
struct RangeFit {
    int c = 0;
    double A = 0;  // printed height (c > 0)
    double B = 0;  // printed width (c > 0)
    double s = 1;  // scale applied to the rectangle
};
RangeFit FitRangeToPage(double dx, double dy, double W, double H);

// Draws the page on a painter whose units are twips from the printable area's top-left:
// the source rectangle of the canvas (pixels) at (0, H x 0.05), dx x s by dy x s, pixels
// copied unchanged, and the title at 12 points centred on x = W / 2 in the band.
void PaintRangePage(QPainter& page, double W, double H, const QImage& canvas, const QRectF& source,
                    double dx, double dy, double s, const QString& title);

}  // namespace dorn::mainwindow
