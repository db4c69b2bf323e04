#include "app/attributes/export/save_dialog.h"

#include <QDateTime>

namespace dorn::exportui {

void ThrottledPump::operator()() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - last_ < 50) return;
    last_ = now;
    // Painting and timers only: a click would start a second export inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace dorn::exportui
