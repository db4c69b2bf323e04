#pragma once
// The save dialog of the exports and the pump that keeps them painting while they write.

#include <QApplication>
#include <QString>
#include <optional>
#include <string>

#include "app/startup/form_support.h"
#include "common/ui/dialogs.h"

namespace dorn::exportui {

// The chosen path; nullopt when the user cancelled.
inline std::optional<std::string> askSavePath(QWidget* owner, const QString& filter, const QString& fileName = {}) {
    ui::FileDialogOptions o;
    o.filter = filter;
    o.fileName = fileName;
    o.overwritePrompt = true;
    const auto chosen = ui::showSave(owner, o);
    if (!chosen) return std::nullopt;
    return chosen->toStdString();
}

// Lets painting and timers run at most every 50 ms during a long export.
class ThrottledPump {
public:
    void operator()();

private:
    qint64 last_ = 0;
};

}  // namespace dorn::exportui
