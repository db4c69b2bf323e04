#include "common/ui/textbox.h"

#include <algorithm>

#include "common/text/cp932.h"

namespace dorn::ui {

int cp932Bytes(const QString& text) {
    const std::string utf8 = text.toStdString();
    if (auto n = text::cp932ByteLength(utf8)) return int(*n);
    int n = 0;
    for (QChar c : text) {  // rare: some character has no CP932 form
        if (c.isLowSurrogate()) continue;
        const auto one = text::cp932ByteLength(QString(c).toStdString());
        n += one ? int(*one) : 2;
    }
    return n;
}

QString cutToCp932Bytes(const QString& text, int maxBytes) {
    return QString::fromStdString(text::cutUtf8ToCp932Bytes(text.toStdString(), std::size_t(std::max(maxBytes, 0))));
}

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, &TextBox::edited);
    // A text beyond the limit can only be a user edit about to be cut: it never becomes
    // the text to fall back to, whichever of the two signals comes first.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (maxBytes_ <= 0 || cp932Bytes(t) <= maxBytes_) last_ = t;
    });
}

void TextBox::setMaxBytes(int bytes) {
    maxBytes_ = std::max(bytes, 0);
    if (maxBytes_ > 0 && cp932Bytes(text()) > maxBytes_) QLineEdit::setText(cutToCp932Bytes(text(), maxBytes_));
}

void TextBox::setText(const QString& text) {
    QLineEdit::setText(maxBytes_ > 0 ? cutToCp932Bytes(text, maxBytes_) : text);
}

void TextBox::edited(const QString& now) {
    if (maxBytes_ <= 0 || cp932Bytes(now) <= maxBytes_) return;
    // Keep what was there and as much of the inserted part as fits.
    const QString& old = last_;
    int p = 0;
    while (p < old.size() && p < now.size() && old[p] == now[p]) ++p;
    int s = 0;
    while (s < old.size() - p && s < now.size() - p && old[old.size() - 1 - s] == now[now.size() - 1 - s]) ++s;
    const QString head = now.left(p), tail = now.right(s);
    const QString inserted = cutToCp932Bytes(now.mid(p, now.size() - p - s), maxBytes_ - cp932Bytes(head + tail));
    QLineEdit::setText(cutToCp932Bytes(head + inserted + tail, maxBytes_));
    setCursorPosition(int(head.size() + inserted.size()));
}

}  // namespace dorn::ui
