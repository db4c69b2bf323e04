#pragma once
// The wait window over the owner while a cut runs; it is the run's feedback.

#include <memory>

#include "app/startup/wait_view.h"

class QWidget;

namespace dorn::analysis {

class WaitFeedback {
public:
    explicit WaitFeedback(QWidget* owner, bool showProgress = true)
        : wait_(ShowWait(owner, "只今、処理中です。しばらくお待ちください．．．", false, showProgress)) {}
    operator Feedback&() { return *wait_; }

private:
    std::unique_ptr<Feedback> wait_;
};

}  // namespace dorn::analysis
