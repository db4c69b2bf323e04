#pragma once
// The wait window as the view of a run's feedback: the owner kept from input meanwhile,
// the progress shown, window messages let through as the run pumps.

#include <string>

#include "app/startup/feedback.h"
#include "app/startup/frmWait.h"

namespace dorn::analysis {

class WaitFeedback : public Feedback {
public:
    explicit WaitFeedback(QWidget* owner, bool showProgress = true)
        : scope_(owner, "只今、処理中です。しばらくお待ちください．．．", false, showProgress) {}

    void setText(const std::string& text) override {
        Feedback::setText(text);
        scope_.setPath(text);
    }
    void setRange(int minimum, int maximum) override {
        Feedback::setRange(minimum, maximum);
        scope_.setRange(minimum, maximum);
    }
    void setProgress(int value) override {
        Feedback::setProgress(value);
        scope_.setProgress(value);
    }
    void pump(bool force = false) override { scope_.pump(force); }
    bool canceled() const override { return Feedback::canceled() || WaitScope::aborted(); }

private:
    WaitScope scope_;
};

}  // namespace dorn::analysis
