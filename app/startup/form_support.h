#pragma once
// What every form of the program measures and converts by: twips (1,440 an inch, 15 a pixel
// at the 96 dpi the forms are laid out for), text between the model's std::string and Qt,
// and the hourglass pointer for the life of a command.

#include <string>

#include <QApplication>
#include <QString>

namespace dorn {

namespace form_units {

inline constexpr int kTwipsPerPixel = 15;
// Twips to pixels, cut down; pxRound to the nearest pixel. Pixels to twips.
constexpr int px(int twips) { return twips / kTwipsPerPixel; }
constexpr int pxRound(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
constexpr int tw(int pixels) { return pixels * kTwipsPerPixel; }

inline QString q(const std::string& text) { return QString::fromStdString(text); }
inline std::string s(const QString& text) { return text.toStdString(); }

}  // namespace form_units

// The hourglass pointer until the scope ends or restore() is called, on every way out.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { restore(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
    void restore() {
        if (on_) QApplication::restoreOverrideCursor();
        on_ = false;
    }

private:
    bool on_ = true;
};

}  // namespace dorn
