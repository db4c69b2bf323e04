#include "app/attributes/export/save_dialog.h"

#include <QDateTime>

namespace dorn::exportui {

void ThrottledPump::operator()() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - last_ < 50) return;
    last_ = now;
    QApplication::processEvents();
}

}  // namespace dorn::exportui
