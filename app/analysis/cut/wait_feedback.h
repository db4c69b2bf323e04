#pragma once
// The wait window over the owner while a cut runs; the scope itself is the run's feedback.

#include "app/startup/frmWait.h"

namespace dorn::analysis {

class WaitFeedback : public WaitScope {
public:
    explicit WaitFeedback(QWidget* owner, bool showProgress = true)
        : WaitScope(owner, "只今、処理中です。しばらくお待ちください．．．", false, showProgress) {}
};

}  // namespace dorn::analysis
