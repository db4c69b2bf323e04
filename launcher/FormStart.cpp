/*
 * Builds a fixed-size, frameless window from twip measures and paints its picture in code, so no
 * image file is loaded. Clicks reach the window through an event filter on two child labels, while
 * a repeating timer runs beside them. Both routes end in Start, where a flag lets just the first
 * call through to launch the program and close the window.
 */
#include "launcher/FormStart.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include "common/ui/fonts.h"

namespace dorn::launcher {
namespace {

// Twips of the window's layout to pixels of this screen.
int px(QWidget* w, int twips) { return (twips * w->logicalDpiX() + 720) / 1440; }

QPixmap startPicture(QSize size) {
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(22, 60, 104));
    g.setColorAt(1, QColor(86, 140, 170));
    p.fillRect(pm.rect(), g);
    // A few contour lines, as on a map.
    p.setPen(QPen(QColor(255, 255, 255, 60), 1.5));
    for (int k = 1; k <= 6; ++k)
        p.drawEllipse(QPointF(size.width() * 0.72, size.height() * 0.42), 40.0 * k, 26.0 * k);
    QFont f(QString::fromStdString(ui::substituteFontFamily("ＭＳ Ｐゴシック")));
    // The letters scale with the picture: at 96 dpi it is 363 pixels high, which gives 72.
    f.setPixelSize(size.height() / 5);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, size.height() / 6, size.width() * 3 / 5, size.height() / 3), Qt::AlignCenter, "Dorn");
    return pm;
}

}  // namespace

FormStart::FormStart(std::vector<std::string> arguments, std::string folder, Starter starter)
    : arguments_(std::move(arguments)), folder_(std::move(folder)), starter_(std::move(starter)) {
    setObjectName("FormStart");
    // The window may live on its creator's stack, as in main, so closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // At 96 dpi a pixel is 15 twips, so this gives 533 by 382. The centring below reads rect() and
    // needs the size set first.
    setFixedSize(px(this, 7995), px(this, 5730));

    titlePic_ = new QLabel(this);
    titlePic_->setObjectName("TitlePic");
    titlePic_->setGeometry(0, 0, px(this, 8010), px(this, 6015));
    titlePic_->setAutoFillBackground(true);

    tarsvikPic_ = new QLabel(this);
    tarsvikPic_->setObjectName("TarsvikPic");
    tarsvikPic_->setGeometry(px(this, 120), px(this, 120), px(this, 7695), px(this, 5445));
    tarsvikPic_->setPixmap(startPicture(tarsvikPic_->size()));
    tarsvikPic_->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so eventFilter watches its mouse events; titlePic_ is not
    // watched, and a click on the rim around the picture starts nothing.
    tarsvikPic_->installEventFilter(this);

    // Created after the picture, so it stacks above it.
    label2_ = new QLabel("Click to Start", this);
    label2_->setObjectName("Label2");
    QFont f(QString::fromStdString(ui::substituteFontFamily("ＭＳ Ｐゴシック")));
    f.setPointSize(18);
    label2_->setFont(f);
    label2_->setStyleSheet("color: white;");
    label2_->setAlignment(Qt::AlignCenter);
    label2_->setGeometry(px(this, 2880), px(this, 4920), px(this, 2055), px(this, 375));
    label2_->setCursor(Qt::PointingHandCursor);
    label2_->installEventFilter(this);

    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());

    timer_ = new QTimer(this);
    timer_->setObjectName("Timer1");
    timer_->setInterval(3000);
    connect(timer_, &QTimer::timeout, this, &FormStart::OnTimer);
    timer_->start();
}

void FormStart::OnTimer() {
    // The flag is tested before it is set: the first tick, after 3 seconds, only sets it, and the
    // second, at about 6, starts.
    if (ticked_) Start();
    ticked_ = true;
}

void FormStart::Start() {
    if (started_) return;
    started_ = true;
    timer_->stop();
    // Whether the main program starts is not looked at: the launcher ends the same way.
    const std::string program = folder_ + "/Dorn";
    // The constructor's default starter is empty and tests false, which selects startDetached.
    if (starter_) starter_(program, arguments_, folder_);
    else startDetached(program, arguments_, folder_);
    close();
}

bool FormStart::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease && (watched == tarsvikPic_ || watched == label2_)) {
        auto* m = static_cast<QMouseEvent*>(e);
        // Other buttons fall through to the base class; a left release ends here and does not
        // reach the label.
        if (m->button() == Qt::LeftButton) {
            Start();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

bool FormStart::startDetached(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& folder) {
    QStringList args;
    for (const auto& a : arguments) args << QString::fromStdString(a);
    // The arguments go as a list with no shell between, so one that holds spaces stays one
    // argument.
    return QProcess::startDetached(QString::fromStdString(program), args, QString::fromStdString(folder));
}

}  // namespace dorn::launcher
