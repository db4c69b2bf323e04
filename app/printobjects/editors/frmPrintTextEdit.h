#pragma once
// The text box editor ("テキストの編集 "): title, body, the two fonts, the colours and the
// frame. It works on copies; OK writes them into the object at once and reports the
// change, Cancel leaves the object as it was.

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace dorn {

class ColorSwatch;

namespace printobjects {
class clsText;
struct PrintFont;
}  // namespace printobjects

class frmPrintTextEdit : public QDialog {
    Q_OBJECT
public:
    // changed runs once OK has written the object (the layout editor's SetDirty).
    frmPrintTextEdit(printobjects::clsText& text, std::function<void()> changed, QWidget* parent = nullptr);
    ~frmPrintTextEdit() override;

    printobjects::clsText* m_Text;

    void chkTitle_Click();
    void cmdFont_Click(int index);
    void picColor_Click(ColorSwatch* box);
    // False, with a message and nothing written, when the frame width is not usable.
    bool cmdApply_Click();

    QCheckBox* chkTitle;
    QLineEdit* txtTitle;
    QToolButton* cmdFont[2];
    QPlainTextEdit* txtText;
    ColorSwatch* picTextColor;
    ColorSwatch* picBackColor;
    QCheckBox* chkBorder;
    ColorSwatch* picBorderColor;
    QComboBox* cmbPt;
    QPushButton* cmdApply;
    QPushButton* cmdCancel;

    const printobjects::PrintFont& EditTitleFont() const { return *titleFont_; }
    const printobjects::PrintFont& EditTextFont() const { return *textFont_; }

private:
    void Form_Load();

    std::shared_ptr<printobjects::PrintFont> titleFont_, textFont_;
    std::function<void()> changed_;
    bool crlf_ = false;
};

// The frame width a text gives: a number above 0 and at most 100 points, whole points
// with halves to even ("7.5" gives 8), at least 1. nullopt for anything else.
std::optional<std::int32_t> ParseBorderWidth(const QString& text);

// The properties command: the editor on the object, modal over the owner. True when OK
// changed the object.
bool EditTextObject(QWidget* owner, printobjects::clsText& text, const std::function<void()>& changed);

}  // namespace dorn
