#pragma once
// "余白設定": the page margins of the open layout in millimetres, whether they are shown
// and whether a frame line runs along them. "更新(&A)" hands them to the layout editor and
// redraws at once; the dialog stays open until "閉じる(&C)".

#include <cstdint>

#include "app/printobjects/settings/page_settings_host.h"
#include "app/printobjects/settings/settings_dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;

namespace dorn {

namespace ui {
class NumberBox;
}

class frmPrintMargin : public SettingsDialog {
    Q_OBJECT
public:
    explicit frmPrintMargin(PageSettingsHost& host, QWidget* parent = nullptr);

    // Set by the opener before the dialog is shown; "更新(&A)" rewrites them.
    std::int32_t m_Left = 0, m_Right = 0, m_Top = 0, m_Bottom = 0;
    bool m_MarginType = false, m_MarginShow = false;

    QCheckBox* chkWhite = nullptr;
    QCheckBox* chkBorder = nullptr;
    ui::NumberBox* imTop = nullptr;
    ui::NumberBox* imBottom = nullptr;
    ui::NumberBox* imLeft = nullptr;
    ui::NumberBox* imRight = nullptr;
    QLabel* Label1[4] = {};
    QLabel* Caption[4] = {};  // the boxes' own captions "上", "下", "左", "右"
    QGroupBox* Frame1 = nullptr;

private:
    void Form_Load() override { LoadSettings(); }
    void LoadSettings();
    void chkWhite_Click();
    void cmdApply_Click() override;

    PageSettingsHost& host_;
};

}  // namespace dorn
