#pragma once
// The wait window as the view of long work that a procedure starts on its own: the feedback
// returned shows it over the owner for its life (WaitScope's rules: the owner disabled, other
// windows' input held back, scopes nested). Procedures reach the window only through this.

#include <memory>
#include <string>

#include "app/startup/feedback.h"

class QWidget;

namespace dorn {

std::unique_ptr<Feedback> ShowWait(QWidget* owner, const std::string& message, bool showAbort = false,
                                   bool showProgBar = false);

// Takes the wait window down if one is still up (the program's end).
void CloseWait();

}  // namespace dorn
