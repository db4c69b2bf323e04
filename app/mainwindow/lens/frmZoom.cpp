/*
 * Magnifies the map around a given centre in a modeless window, at a scale the user types or
 * spins. SetLens only stores a position and queues a zero-delay timer; flush then hands the newest
 * position to DrawLens, which lets the map control paint into an off-screen image that LensPicture
 * copies to the screen. Moves, resizes and scale changes reach DrawLens only while loaded_ is set,
 * between Form_Load and Form_Unload.
 */
#include "app/mainwindow/lens/frmZoom.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "app/startup/form_support.h"
#include "common/ui/numberbox.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::mainwindow {

namespace {

using dorn::form_units::kTwipsPerPixel;
constexpr int toPixels(double twips) { return static_cast<int>(twips / kTwipsPerPixel); }
// The design size of the window, in twips.
constexpr int kDesignWidth = 6150, kDesignHeight = 5300;

}  // namespace

void LensPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!image.isNull()) p.drawImage(0, 0, image);
    p.setPen(QPen(Qt::red, 1));
    p.drawLine(lineV);
    p.drawLine(lineH);
}

frmZoom::frmZoom(mapcontrol::IKelvra4& map, std::function<void()> onUnload, QWidget* parent)
    : QDialog(parent), map_(map), onUnload_(std::move(onUnload)) {
    setWindowTitle(QStringLiteral("部分拡大"));
    setModal(false);
    ZoomPic = new LensPicture(this);
    ZoomPic->move(0, 0);
    Label1 = new QLabel(QStringLiteral("縮尺(1/x)"), this);
    ZoomValue = new ui::NumberBox(this);
    ZoomValue->setFormat(QStringLiteral("#########0"));
    ZoomValue->setRange(0, 99999999);
    ZoomValue->setSpinButtons(true);
    Label1->setGeometry(toPixels(120), 0, toPixels(1000), toPixels(300));
    ZoomValue->setGeometry(toPixels(1200), 0, toPixels(1800), toPixels(330));
    resize(toPixels(kDesignWidth), toPixels(kDesignHeight));
    connect(ZoomValue, &ui::NumberBox::Change, this, [this] { ZoomValue_Change(); });
    connect(ZoomValue, &ui::NumberBox::SpinUp, this, [this] { ZoomValue_SpinUp(); });
    connect(ZoomValue, &ui::NumberBox::SpinDown, this, [this] { ZoomValue_SpinDown(); });
}

void frmZoom::showOwnedBy(QWidget* owner) {
    if (!loaded_) {
        // setParent replaces the window flags, so they are passed on with Qt::Dialog; otherwise
        // the lens would become a child widget inside its owner.
        if (owner && parentWidget() != owner) setParent(owner, windowFlags() | Qt::Dialog);
        Form_Load();
    }
    show();
}

void frmZoom::Form_Load() {
    loaded_ = true;
    LensX = 0;
    LensY = 0;
    pending_ = false;
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(static_cast<int>(0.02 * g.width()), static_cast<int>(0.1 * g.height()));
    }
    // The lens starts at a quarter of the map's zoom number: 10000 gives 2500, 10 gives 2.5 and so
    // 2, and 2 gives 0.5, which rounds to 0 and is raised to 1.
    LensScale = static_cast<std::int32_t>(vb::roundHalfEven(map_.get_Zoom() / 4.0));
    if (LensScale == 0) LensScale = 1;
    ZoomValue->setValue(LensScale);
}

void frmZoom::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Form_Resize();
}

void frmZoom::Form_Resize() {
    const double w = width() * kTwipsPerPixel, h = height() * kTwipsPerPixel;
    ZoomPic->resize(std::max(0, toPixels(w - 120)), std::max(0, toPixels(h - 800)));
    ZoomValue->move(ZoomValue->x(), toPixels(h - 700));
    Label1->move(Label1->x(), toPixels(h - 700));
    if (loaded_) DrawLens(LensX, LensY);
}

void frmZoom::SetLens(double x, double y) {
    pendingX_ = x;
    pendingY_ = y;
    // The queued flush will read the coordinates just stored, so three moves before the timer
    // fires give one drawing, at the third.
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] { flush(); });
}

void frmZoom::flush() {
    if (!pending_) return;
    pending_ = false;
    if (loaded_) DrawLens(pendingX_, pendingY_);
}

void frmZoom::DrawLens(double x, double y) {
    const std::int32_t wp = ZoomPic->width(), hp = ZoomPic->height();
    // At least one pixel each way, because a QImage with an empty side is null and cannot be
    // painted on.
    if (ZoomPic->image.size() != QSize(wp, hp)) ZoomPic->image = QImage(std::max(wp, 1), std::max(hp, 1), QImage::Format_RGB32);
    ZoomPic->image.fill(Qt::white);
    {
        QPainter p(&ZoomPic->image);
        // The height comes before the width in this call.
        map_.KvrUserDcDrawEx(&p, 0, 0, hp, wp, x, y, LensScale, 0);
    }
    ++draws_;
    LensX = x;
    LensY = y;
    // The cross-hair spans the middle fifth each way.
    const double w = wp, h = hp;
    // In a picture of 200 by 100 the upright line runs at x 100 from y 40 to 60, the level one at
    // y 50 from x 80 to 120.
    ZoomPic->lineV = QLineF(w / 2, 2 * h / 5, w / 2, 3 * h / 5);
    ZoomPic->lineH = QLineF(2 * w / 5, h / 2, 3 * w / 5, h / 2);
    ZoomPic->update();
}

void frmZoom::ZoomValue_Change() {
    const double v = ZoomValue->value().value_or(0);
    LensScale = vb::CLng(v);
    if (LensScale == 0) LensScale = 1;
    if (loaded_) DrawLens(LensX, LensY);
}

void frmZoom::ZoomValue_SpinUp() {
    // A value the box refuses leaves the scale and the view as they are.
    (void)ZoomValue->setValue(ZoomValue->value().value_or(0) * 1.111111111111);
}

// The factor is nearly the inverse of the one in SpinUp, so a step down and one up lead back:
// 1000, 900, about 1000.
void frmZoom::ZoomValue_SpinDown() { (void)ZoomValue->setValue(ZoomValue->value().value_or(0) * 0.9); }

void frmZoom::unload() {
    if (!loaded_) return;
    Form_Unload();
    hide();
}

void frmZoom::closeEvent(QCloseEvent* e) {
    if (loaded_) Form_Unload();
    QDialog::closeEvent(e);
}

void frmZoom::Form_Unload() {
    // Both flags are cleared before the callback: a timer still queued then draws nothing, and an
    // unload called from the callback returns at once.
    loaded_ = false;
    pending_ = false;
    if (onUnload_) onUnload_();
}

}  // namespace dorn::mainwindow
