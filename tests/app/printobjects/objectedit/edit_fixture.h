#pragma once
// What the page-object editor tests share: recorders for the boxes and dialogs, a load
// probe that fails a named step, and the screenshot for a look by eye.

#include <QDir>
#include <QWidget>

#include <stdexcept>
#include <string>

#include "app/printobjects/objectedit/object_edit_dialog.h"
#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"

namespace dorn::testing {

// While alive, the load of every editor fails at the named step.
class FailingLoadStep {
public:
    explicit FailingLoadStep(std::string step) : step_(std::move(step)) {
        previous_ = setLoadProbe([this](const std::string& s) {
            if (s == step_) throw std::runtime_error("読み込みに失敗しました。");
        });
    }
    ~FailingLoadStep() { setLoadProbe(previous_); }

private:
    std::string step_;
    LoadProbe previous_;
};

// DORN_SCREENSHOT_DIR set: the dialog as shown.
inline void screenshot(QWidget& w, const char* name) {
    const QString dir = qEnvironmentVariable("DORN_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    w.grab().save(dir + "/" + name + ".png");
}

// The critical box of a failed load.
inline bool toldLoadFailure(const ui::MessageBoxRecorder& boxes) {
    return !boxes.boxes().empty() && boxes.boxes().back().title == "エラーメッセージ" &&
           (boxes.boxes().back().style & ui::Critical);
}

}  // namespace dorn::testing
