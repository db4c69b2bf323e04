#pragma once
// The wait window shown during long work: a message, a second line for the file at hand,
// an optional progress bar and an optional abort button. The work runs on the same
// thread; WaitScope lets window messages through between its steps so that the window
// paints and the abort button answers, and keeps every other command out meanwhile.

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <memory>
#include <string>

#include "app/startup/feedback.h"
#include "app/startup/form_instance.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace dorn {

class frmWait : public QDialog {
    Q_OBJECT
public:
    explicit frmWait(QWidget* parent = nullptr);

    QLabel* xLabel;
    QLabel* lblPath;
    QProgressBar* progBar;
    QPushButton* cmdAbort;

    const std::string& MessageText() const { return messageText_; }
    void setMessageText(const std::string& text);
    // Write-only switches: reading them always gives false.
    bool ShowAbort() const { return false; }
    void setShowAbort(bool show);
    bool ShowProgBar() const { return false; }
    void setShowProgBar(bool show);

    // The window's height in twips, as the switches set it.
    int heightTwips() const { return heightTwips_; }

protected:
    // The close box only hides the window; the work goes on.
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdAbort_Click();
    void setHeightTwips(int twips);

    std::string messageText_;
    int heightTwips_ = 990;
};

namespace forms {
// The one implicit instance.
inline FormInstance<frmWait> frmWait;
}  // namespace forms

// Long work on the user-interface thread: the owner window disabled and the wait window
// shown for the scope's life, as the view of the work's feedback: the message in the first
// line, the text (the file at hand) in the second, progress in the bar, cancel as the abort
// button sets it (AbortRequested). pump() lets pending window messages run at most every
// 50 ms (pass force to run them now), with user input reaching only the wait window and
// the boxes it opens; commands of other windows, their close boxes and their shortcuts
// wait until the scope ends. Scopes nest: an inner one leaves the owner and the window
// to the outer one.
class WaitScope : public Feedback {
public:
    explicit WaitScope(QWidget* owner, const std::string& message, bool showAbort = false, bool showProgBar = false);
    ~WaitScope() override;
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

    frmWait& window() { return *forms::frmWait; }
    void setText(const std::string& text) override;
    void setMessage(const std::string& message) override;
    void showProgress(bool shown) override;
    void setRange(int minimum, int maximum) override;
    // Moves the bar and pumps.
    void setProgress(int value) override;
    void pump(bool force = false) override;
    // AbortRequested; cancel sets it and ImportAbortRequested, as a confirmed abort does.
    bool canceled() const override;
    void cancel() override;
    // Whether the user confirmed the abort question (AbortRequested).
    static bool aborted();
    // Whether a scope is running: commands started from elsewhere can refuse.
    static bool active();

private:
    class InputGate;
    QPointer<QWidget> owner_;
    bool ownerWasEnabled_ = true;
    bool outermost_ = false;
    QElapsedTimer sincePump_;
    std::unique_ptr<InputGate> gate_;
};

}  // namespace dorn
