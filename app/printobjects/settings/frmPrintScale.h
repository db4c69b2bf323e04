#pragma once
// "縮尺表示設定": the layout's scale bar: shown or not, framed or not, its intervals and
// the fonts of the fraction and of the bar labels. Fonts are edited on working copies that
// reach the bar only through "更新(&A)", which applies and redraws at once.

#include <memory>

#include "app/printobjects/objects/PrintFont.h"
#include "app/printobjects/settings/page_settings_host.h"
#include "app/printobjects/settings/settings_dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace dorn {

namespace printobjects {
class clsScale;
}
namespace ui {
class NumberBox;
}

class frmPrintScale : public SettingsDialog {
    Q_OBJECT
public:
    explicit frmPrintScale(PageSettingsHost& host, QWidget* parent = nullptr);

    // The bar being edited; set by the opener before the dialog is shown.
    printobjects::clsScale* m_Scale = nullptr;

    QCheckBox* chkTitle = nullptr;
    QCheckBox* chkBorder = nullptr;
    QLabel* lblScale = nullptr;
    ui::NumberBox* imGrid = nullptr;
    QPushButton* cmdFont[2] = {};
    QGroupBox* Frame1 = nullptr;

    // The working copies: [0] the fraction's font, [1] the labels' font.
    const printobjects::PrintFont* WorkingFont(int index) const { return working_[index].get(); }

private:
    void Form_Load() override;
    void LoadSettings();
    void chkTitle_Click();
    void cmdFont_Click(int index);
    void cmdApply_Click() override;

    PageSettingsHost& host_;
    std::shared_ptr<printobjects::PrintFont> working_[2];
};

}  // namespace dorn
