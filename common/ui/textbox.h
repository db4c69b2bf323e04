#pragma once
// The text input box of the forms: a line edit whose length limit counts the CP932 bytes
// the text takes in the files and tables it is stored in.

#include <QLineEdit>

namespace dorn::ui {

class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    // 0 means no limit. Typed or pasted text beyond the limit is cut at a character
    // boundary; characters with no CP932 form count two bytes.
    void setMaxBytes(int bytes);
    int maxBytes() const { return maxBytes_; }
    // Sets the text, cut to the limit (hides QLineEdit::setText for the same reason).
    void setText(const QString& text);

private:
    void edited(const QString& text);

    int maxBytes_ = 0;
    QString last_;
};

// Bytes the text takes in CP932, unmappable characters counted as two.
int cp932Bytes(const QString& text);
// The longest prefix of the text that takes at most maxBytes in CP932.
QString cutToCp932Bytes(const QString& text, int maxBytes);

}  // namespace dorn::ui
