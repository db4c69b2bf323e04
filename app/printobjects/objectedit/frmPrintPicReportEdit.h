#pragma once
// "写真票の編集 ": a picture report's header rows, picture, titles and texts, whether the
// second block shows, its text and header colours and its font; three presets fill the
// header labels and the titles at once. Nothing reaches the sheet until OK.

#include <memory>
#include <string>

#include "app/printobjects/objectedit/object_edit_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace dorn {

namespace printobjects {
class clsPicReport;
struct PrintFont;
}  // namespace printobjects
namespace ui {
class Grid;
}

class frmPrintPicReportEdit : public ObjectEditDialog {
    Q_OBJECT
public:
    explicit frmPrintPicReportEdit(QWidget* parent = nullptr);
    ~frmPrintPicReportEdit() override;

    // The sheet being edited; set by the opener before the dialog is shown.
    printobjects::clsPicReport* m_PicReport = nullptr;

    QGroupBox* Frame1 = nullptr;  // "ツール"
    QComboBox* cmbPreset = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* cmdFill = nullptr;
    QGroupBox* Frame3 = nullptr;  // "設定"
    QLabel* Label1 = nullptr;
    ColorSwatch* picTextColor = nullptr;
    QLabel* Label3 = nullptr;
    ColorSwatch* picBackColor = nullptr;
    QGroupBox* Frame2 = nullptr;  // "項目の編集"
    ui::Grid* ssHeader = nullptr;  // column 1 the labels, column 2 the texts
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDel = nullptr;
    QLineEdit* txtTitle1 = nullptr;
    QPlainTextEdit* txtText1 = nullptr;
    QLineEdit* txtTitle2 = nullptr;
    QPlainTextEdit* txtText2 = nullptr;
    QCheckBox* chkShow2 = nullptr;
    QPushButton* cmdPic = nullptr;
    QLabel* ltPic = nullptr;  // the picture's preview
    QToolButton* cmdFont = nullptr;
    // The path of the picture the sheet gets on OK.
    std::string ltPicTag;

    const printobjects::PrintFont& EditFont() const { return *EditFont_; }

private:
    void Form_Load() override;
    bool WriteObject() override;
    void PaintLabelColumn();
    void EnableDelete();
    // The picture in the preview; false when it cannot be read.
    bool ShowPicture(const std::string& path);
    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdFill_Click();
    void cmdPic_Click();

    std::shared_ptr<printobjects::PrintFont> EditFont_;
};

// The picture report editor on the sheet; true when OK rewrote it.
bool EditPicReport(QWidget* owner, printobjects::clsPicReport& sheet);

}  // namespace dorn
