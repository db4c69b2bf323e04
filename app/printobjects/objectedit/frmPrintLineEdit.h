#pragma once
// The line editor ("ラインの編集 "): pen style, width in points and colour of one line
// object. OK writes the three values into the line and reports the change; Cancel leaves
// the line as it was.

#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace dorn {

class ColorSwatch;

namespace printobjects {
class clsLine;
}
namespace ui {
class ImageCombo;
}

class frmPrintLineEdit : public QDialog {
    Q_OBJECT
public:
    // changed runs once OK has written the line (the layout editor's SetDirty).
    frmPrintLineEdit(printobjects::clsLine* line, std::function<void()> changed, QWidget* parent = nullptr);
    ~frmPrintLineEdit() override;

    printobjects::clsLine* m_line;
    bool m_isOk = false;

    void cmbImg_Click();
    void picColor_Click();
    // False, with a message and the dialog left open, when the width is refused.
    bool cmdApply_Click();

    QGroupBox* Frame1;
    ui::ImageCombo* cmbImg;
    QComboBox* cmbPt;
    ColorSwatch* picColor;
    QPushButton* cmdApply;
    QPushButton* cmdCancel;

private:
    void Form_Load();
    std::function<void()> changed_;
};

// The editor on the line, modal over the owner; true when it was closed with OK.
bool EditLineObject(QWidget* owner, printobjects::clsLine& line, const std::function<void()>& changed);

namespace objectedit {

// What a width box of the line and rectangle editors gives: nullopt keeps the old width
// (empty, not a number), a value above 99 is 0 (the thinnest line), and a negative number is
// refused (`refused`): it could never be hit on the page again.
struct LineWidthText {
    std::optional<float> weight;
    bool refused = false;
};
LineWidthText ParseLineWidth(const std::string& text);
// The message of a refused width.
inline constexpr const char* kNegativeWidthMessage = "線の幅には 0 以上の数値を入力してください。";

}  // namespace objectedit

}  // namespace dorn
