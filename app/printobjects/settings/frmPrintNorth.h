#pragma once
// "方位設定 ": the layout's north arrow: shown or not, its angle and its border. "更新(&A)"
// applies and redraws at once; "閉じる(&C)" drops what was not applied.

#include "app/printobjects/settings/page_settings_host.h"
#include "app/printobjects/settings/settings_dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;

namespace dorn {

namespace printobjects {
class clsNorth;
}
namespace ui {
class NumberBox;
}

class frmPrintNorth : public SettingsDialog {
    Q_OBJECT
public:
    explicit frmPrintNorth(PageSettingsHost& host, QWidget* parent = nullptr);

    // The arrow being edited; set by the opener before the dialog is shown.
    printobjects::clsNorth* m_North = nullptr;

    QCheckBox* chkNorth = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    ui::NumberBox* imAngle = nullptr;
    QCheckBox* chkBorder = nullptr;

private:
    void Form_Load() override;
    void chkNorth_Click();
    void cmdApply_Click() override;

    PageSettingsHost& host_;
};

}  // namespace dorn
