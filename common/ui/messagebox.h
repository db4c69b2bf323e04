#pragma once
// Every message box of the libraries and the main program goes through MsgBox, so that
// tests can answer them without a window.

#include <functional>
#include <string>
#include <vector>

namespace dorn::ui {

// Button sets, icons and default buttons combine as in the Windows message box style.
enum MsgStyle : int {
    OkOnly = 0,
    OkCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
    DefaultButton2 = 256,
    DefaultButton3 = 512,
};

// The answers, with the Windows values.
enum MsgResult : int { ResOk = 1, ResCancel = 2, ResAbort = 3, ResRetry = 4, ResIgnore = 5, ResYes = 6, ResNo = 7 };

struct MessageBoxRequest {
    std::string text;   // UTF-8
    std::string title;  // UTF-8
    int style = OkOnly;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows the box (or hands it to the installed handler) and returns the answer.
int MsgBox(const std::string& text, int style = OkOnly, const std::string& title = "");

// Installs a handler in place of the real dialog; returns the previous one.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// For the runs no one watches, the tests and the benchmark programs: from now on a box that
// no handler takes ends the program at once with its text on standard error, where the
// real dialog would wait for a click that never comes.
void abortOnUnansweredBoxes();

// For tests: records every box and answers from a queue (the default button when empty).
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void answer(int result) { answers_.push_back(result); }
    const std::vector<MessageBoxRequest>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }

private:
    std::vector<MessageBoxRequest> boxes_;
    std::vector<int> answers_;
    MessageBoxHandler previous_;
};

// The answer a box gives when its default button is pressed.
int defaultAnswer(int style);

}  // namespace dorn::ui
