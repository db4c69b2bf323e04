#include "app/startup/frmWait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include "app/startup/form_support.h"
#include "app/startup/modFile.h"
#include "app/startup/modGlobal.h"
#include "app/startup/wait_view.h"
#include "common/ui/messagebox.h"

namespace dorn {
namespace {

using dorn::form_units::kTwipsPerPixel;
constexpr int kWidthTwips = 5400;
// The outer heights below include the caption; this much of them is not client area.
constexpr int kCaptionTwips = 345;

using dorn::form_units::pxRound;

int& scopeDepth() {
    static int depth = 0;
    return depth;
}

}  // namespace

frmWait::frmWait(QWidget* parent) : QDialog(parent) {
    setObjectName("frmWait");
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    xLabel = new QLabel(QString::fromUtf8("只今、読み込み中です。しばらくお待ちください．．．"), this);
    lblPath = new QLabel(this);
    progBar = new QProgressBar(this);
    cmdAbort = new QPushButton(QString::fromUtf8("中止(&A)"), this);
    xLabel->setGeometry(pxRound(120), pxRound(60), pxRound(kWidthTwips - 240), pxRound(270));
    lblPath->setGeometry(pxRound(120), pxRound(330), pxRound(kWidthTwips - 240), pxRound(270));
    progBar->setGeometry(pxRound(120), pxRound(650), pxRound(kWidthTwips - 240), pxRound(300));
    progBar->setTextVisible(false);
    cmdAbort->setGeometry(pxRound(kWidthTwips / 2 - 600), pxRound(650), pxRound(1200), pxRound(330));
    connect(cmdAbort, &QPushButton::clicked, this, [this] { cmdAbort_Click(); });
    progBar->hide();
    cmdAbort->hide();

    // Loading the window.
    setWindowTitle(QString::fromStdString(modGlobal::MainTitle));
    xLabel->setText(QString::fromStdString(messageText_));
    modGlobal::AbortRequested = false;
    modGlobal::ImportAbortRequested = false;
    setHeightTwips(990);
}

void frmWait::setMessageText(const std::string& text) {
    messageText_ = text;
    xLabel->setText(QString::fromStdString(text));
}

void frmWait::setShowAbort(bool show) {
    cmdAbort->setVisible(show);
    progBar->setVisible(false);
    cmdAbort->move(cmdAbort->x(), pxRound(650));
    setHeightTwips(show ? 1320 : 990);
    modGlobal::AbortRequested = false;
    modGlobal::ImportAbortRequested = false;
}

void frmWait::setShowProgBar(bool show) {
    progBar->setVisible(show);
    if (show) {
        cmdAbort->move(cmdAbort->x(), pxRound(1050));
        setHeightTwips(1720);
        progBar->setValue(0);
    } else {
        cmdAbort->move(cmdAbort->x(), pxRound(650));
        setHeightTwips(990);
    }
}

void frmWait::setHeightTwips(int twips) {
    heightTwips_ = twips;
    setFixedSize(pxRound(kWidthTwips), pxRound(twips - kCaptionTwips));
}

void frmWait::closeEvent(QCloseEvent* event) {
    // Only the user's close box is turned into hiding; the program closing its windows
    // (quitting, unloading) is not held up.
    if (!event->spontaneous()) return QDialog::closeEvent(event);
    event->ignore();
    hide();
}

void frmWait::cmdAbort_Click() {
    const int answer = ui::MsgBox("中止します。\nよろしいですか？", ui::Exclamation | ui::OkCancel, modGlobal::MainTitle);
    if (answer != ui::ResOk) return;
    modGlobal::ImportAbortRequested = true;
    modGlobal::AbortRequested = true;
}

// Lets user input reach only the wait window and the modal boxes opened over it.
class WaitScope::InputGate : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            return !allowed(watched);
        case QEvent::Shortcut:
            // Sent to the action or shortcut object, not to a widget: the window that
            // has the keyboard decides.
            return !allowedWindow(QApplication::activeWindow());
        case QEvent::Close:
            return event->spontaneous() && !allowed(watched);
        default:
            return false;
        }
    }

private:
    static bool allowed(QObject* watched) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return true;  // the application and other non-widgets pass
        return allowedWindow(ownerWindow(w));
    }
    // A popup (the list of a combo box, a menu) is a window of its own; it answers as the
    // window it was opened from.
    static QWidget* ownerWindow(QWidget* w) {
        QWidget* top = w->window();
        while (top->windowType() == Qt::Popup && top->parentWidget()) top = top->parentWidget()->window();
        return top;
    }
    static bool allowedWindow(QWidget* top) {
        if (!top) return false;
        if (forms::frmWait.isLoaded() && top == &*forms::frmWait) return true;
        QWidget* modal = QApplication::activeModalWidget();
        return modal && top == modal;
    }
};

WaitScope::WaitScope(QWidget* owner, const std::string& message, bool showAbort, bool showProgBar)
    : owner_(owner), outermost_(scopeDepth()++ == 0) {
    frmWait& w = *forms::frmWait;
    w.setMessageText(message);
    w.lblPath->clear();
    w.setShowAbort(showAbort);
    if (showProgBar) w.setShowProgBar(true);
    if (outermost_) {
        if (owner_) {
            ownerWasEnabled_ = owner_->isEnabled();
            owner_->setEnabled(false);
        }
        gate_ = std::make_unique<InputGate>();
        qApp->installEventFilter(gate_.get());
    }
    // Owned by the window without being its child: kept above it, but not disabled with it.
    // A window not shown yet (work on the command line runs before the main window appears)
    // is given its native window now, so the wait still stays above it when it appears.
    if (owner_) {
        owner_->window()->winId();
        w.winId();
        w.windowHandle()->setTransientParent(owner_->window()->windowHandle());
    }
    w.show();
    pump(true);
}

WaitScope::~WaitScope() {
    --scopeDepth();
    if (!outermost_) return;
    if (gate_) qApp->removeEventFilter(gate_.get());
    forms::frmWait.unload();
    if (owner_) owner_->setEnabled(ownerWasEnabled_);
}

void WaitScope::setText(const std::string& text) {
    Feedback::setText(text);
    // Project files keep their paths relative in the Windows form (".\\name.kvb"); the
    // user sees them in this system's own.
    std::string shown = modFile::NativePath(text);
    if (shown.rfind("./", 0) == 0) shown.erase(0, 2);
    window().lblPath->setText(QString::fromStdString(shown));
}

void WaitScope::setMessage(const std::string& message) {
    Feedback::setMessage(message);
    window().setMessageText(message);
}

void WaitScope::showProgress(bool shown) {
    Feedback::showProgress(shown);
    window().setShowProgBar(shown);
}

void WaitScope::setRange(int minimum, int maximum) {
    Feedback::setRange(minimum, maximum);
    window().progBar->setRange(minimum, maximum);
}

void WaitScope::setProgress(int value) {
    Feedback::setProgress(value);
    window().progBar->setValue(value);
    pump();
}

bool WaitScope::canceled() const { return modGlobal::AbortRequested; }

void WaitScope::cancel() {
    modGlobal::ImportAbortRequested = true;
    modGlobal::AbortRequested = true;
}

void WaitScope::pump(bool force) {
    if (!force && sincePump_.isValid() && sincePump_.elapsed() < 50) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    sincePump_.restart();
}

bool WaitScope::aborted() { return modGlobal::AbortRequested; }

bool WaitScope::active() { return scopeDepth() > 0; }

std::unique_ptr<Feedback> ShowWait(QWidget* owner, const std::string& message, bool showAbort, bool showProgBar) {
    return std::make_unique<WaitScope>(owner, message, showAbort, showProgBar);
}

void CloseWait() { forms::frmWait.unload(); }

}  // namespace dorn
