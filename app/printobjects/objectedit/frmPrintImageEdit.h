#pragma once
// "画像の編集 ": a picture page object's file and whether it is stretched to its box. A new
// file gives the box the image's own size at screen resolution; the box keeps its place.

#include "app/printobjects/objectedit/object_edit_dialog.h"

class QGroupBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace dorn {

namespace printobjects {
class PrintForm;
class clsPic;
}  // namespace printobjects

class frmPrintImageEdit : public ObjectEditDialog {
    Q_OBJECT
public:
    // The layout window turns the image's pixels into twips.
    explicit frmPrintImageEdit(const printobjects::PrintForm& form, QWidget* parent = nullptr);

    // The picture being edited; set by the opener before the dialog is shown.
    printobjects::clsPic* m_Pic = nullptr;

    QGroupBox* Frame1 = nullptr;  // "画像設定"
    QLineEdit* txtFile = nullptr;
    QToolButton* cmdFile = nullptr;
    QRadioButton* optOption[2] = {};  // 0 keep the aspect ratio, 1 stretch

private:
    void Form_Load() override;
    bool WriteObject() override;
    void cmdFile_Click();

    const printobjects::PrintForm& form_;
};

// The picture editor on the picture; true when OK rewrote it.
bool EditPicture(QWidget* owner, const printobjects::PrintForm& form, printobjects::clsPic& picture);

}  // namespace dorn
