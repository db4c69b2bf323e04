#pragma once
// Long work reports through one feedback object: progress, the text shown (the file at hand),
// a chance for the window to paint and take a cancel click, and whether cancel was asked.
// Procedures take a Feedback& and never a window; the wait window is one view of it. The base
// class is complete on its own (it keeps the values and never pumps), which is what tests and
// work without a window use.

#include <string>

namespace dorn {

class Feedback {
public:
    virtual ~Feedback() = default;

    virtual void setText(const std::string& text) { text_ = text; }
    const std::string& text() const { return text_; }

    // The main line above the text: what the work is doing now.
    virtual void setMessage(const std::string& message) { message_ = message; }
    const std::string& message() const { return message_; }

    // Progress is a value within a range, as a progress bar takes it.
    virtual void setRange(int minimum, int maximum) {
        minimum_ = minimum;
        maximum_ = maximum;
    }
    virtual void setProgress(int value) { value_ = value; }
    // Whether the view shows a bar for the progress at all.
    virtual void showProgress(bool shown) { progressShown_ = shown; }
    bool progressShown() const { return progressShown_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int progress() const { return value_; }

    // Lets pending window messages run; views limit this by elapsed time unless forced.
    virtual void pump(bool force = false) { (void)force; }

    // Cancel asked, by the user through the view or by the caller.
    virtual bool canceled() const { return canceled_; }
    virtual void cancel() { canceled_ = true; }

private:
    std::string message_;
    std::string text_;
    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 0;
    bool progressShown_ = false;
    bool canceled_ = false;
};

}  // namespace dorn
