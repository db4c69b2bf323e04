#pragma once
// FormStart: the splash of the launcher. Shows the start picture and starts the main program
// Dorn of the launcher's folder, handing on the launcher's arguments unchanged, on a click of
// the picture or the prompt, or by itself at the second tick of its timer.

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QLabel;
class QTimer;

namespace dorn::launcher {

class FormStart : public QWidget {
    Q_OBJECT
public:
    // Starts program with arguments in folder, without waiting for it.
    using Starter = std::function<bool(const std::string& program, const std::vector<std::string>& arguments,
                                       const std::string& folder)>;

    FormStart(std::vector<std::string> arguments, std::string folder, Starter starter = {});

    // The start operation: asks for the main program, then unloads the window.
    void Start();
    // One tick of Timer1.
    void OnTimer();

    QTimer* Timer1() const { return timer_; }
    QLabel* TitlePic() const { return titlePic_; }
    QLabel* TarsvikPic() const { return tarsvikPic_; }
    QLabel* Label2() const { return label2_; }
    bool started() const { return started_; }

    // Starts a program detached, as the shell's "open" does.
    static bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::vector<std::string> arguments_;
    std::string folder_;
    Starter starter_;
    QTimer* timer_ = nullptr;
    QLabel* titlePic_ = nullptr;
    QLabel* tarsvikPic_ = nullptr;
    QLabel* label2_ = nullptr;
    bool ticked_ = false;
    bool started_ = false;
};

}  // namespace dorn::launcher
