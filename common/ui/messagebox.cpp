/*
 * Turns a request for a message box into one answer. MsgBox offers the request to the installed
 * handler first, then ends the program if unanswered boxes are to abort, and only then opens a Qt
 * dialog. Handler and abort switch are process-wide state, and MessageBoxRecorder swaps the
 * handler for as long as it lives.
 */
#include "common/ui/messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace dorn::ui {
namespace {

MessageBoxHandler& handlerSlot() {
    static MessageBoxHandler handler;
    return handler;
}

bool& abortUnanswered() {
    static bool abort = false;
    return abort;
}

struct ButtonSet {
    std::vector<int> answers;
};

ButtonSet buttonsOf(int style) {
    // The low four bits name the button set: 36 is Question (32) plus YesNo (4), and 36 & 15 is 4.
    switch (style & 0xF) {
        case OkCancel: return {{ResOk, ResCancel}};
        case AbortRetryIgnore: return {{ResAbort, ResRetry, ResIgnore}};
        case YesNoCancel: return {{ResYes, ResNo, ResCancel}};
        case YesNo: return {{ResYes, ResNo}};
        case RetryCancel: return {{ResRetry, ResCancel}};
        default: return {{ResOk}};
    }
}

QString captionOf(int answer) {
    switch (answer) {
        case ResOk: return QStringLiteral("OK");
        case ResCancel: return QStringLiteral("キャンセル");
        case ResAbort: return QStringLiteral("中止(&A)");
        case ResRetry: return QStringLiteral("再試行(&R)");
        case ResIgnore: return QStringLiteral("無視(&I)");
        case ResYes: return QStringLiteral("はい(&Y)");
        default: return QStringLiteral("いいえ(&N)");
    }
}

int showDialog(const MessageBoxRequest& r) {
    // Without an application object Qt cannot make a widget.
    if (!qApp) return defaultAnswer(r.style);
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(r.title.empty() ? std::string("Dorn") : r.title));
    box.setText(QString::fromStdString(r.text));
    switch (r.style & 0x70) {
        case Critical: box.setIcon(QMessageBox::Critical); break;
        case Question: box.setIcon(QMessageBox::Question); break;
        case Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Information: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    const auto set = buttonsOf(r.style);
    std::vector<std::pair<QPushButton*, int>> buttons;
    for (int a : set.answers)
        buttons.emplace_back(box.addButton(captionOf(a), QMessageBox::AcceptRole), a);
    // Bits 8 and 9 hold the default button's index, limited to the last button: DefaultButton3 on
    // a YesNo box gives 512 >> 8 = 2, cut to 1, which is No.
    const std::size_t def = std::min<std::size_t>((r.style >> 8) & 0x3, buttons.size() - 1);
    box.setDefaultButton(buttons[def].first);
    // The buttons all have AcceptRole, so Qt finds no escape button by itself; Yes/No and
    // Abort/Retry/Ignore boxes stay without one and must be answered.
    if (set.answers.back() == ResCancel || set.answers.size() == 1)
        box.setEscapeButton(buttons.back().first);
    box.exec();
    for (auto& [b, a] : buttons)
        if (box.clickedButton() == b) return a;
    return set.answers.back() == ResCancel ? ResCancel : set.answers[def];
}

}  // namespace

int defaultAnswer(int style) {
    const auto set = buttonsOf(style);
    const std::size_t def = std::min<std::size_t>((style >> 8) & 0x3, set.answers.size() - 1);
    return set.answers[def];
}

int MsgBox(const std::string& text, int style, const std::string& title) {
    MessageBoxRequest r{text, title, style};
    // Asked before the abort switch, so a recorder still answers its boxes after
    // abortOnUnansweredBoxes.
    if (handlerSlot()) return handlerSlot()(r);
    if (abortUnanswered()) {
        std::fprintf(stderr, "A message box that no one answers: \"%s\" (title \"%s\")\n", text.c_str(), title.c_str());
        std::fflush(stderr);
        std::abort();
    }
    return showDialog(r);
}

void abortOnUnansweredBoxes() { abortUnanswered() = true; }

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler old = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return old;
}

MessageBoxRecorder::MessageBoxRecorder() {
    // The handler holds this, so recorders that overlap must go in the reverse order of their
    // making, each putting back the one before it.
    previous_ = setMessageBoxHandler([this](const MessageBoxRequest& r) {
        boxes_.push_back(r);
        if (!answers_.empty()) {
            int a = answers_.front();
            answers_.erase(answers_.begin());
            return a;
        }
        return defaultAnswer(r.style);
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { setMessageBoxHandler(std::move(previous_)); }

}  // namespace dorn::ui
