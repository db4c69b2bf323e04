#pragma once
// frmRangePrint: the title, paper and orientation of a range print. The caller shows it
// modally and reads the three values afterwards; m_Size 0 means nothing is to be printed.
// Every showing starts from the reset values, so a cancel never returns an earlier choice.

#include <cstdint>

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dorn {

class frmRangePrint : public QDialog {
    Q_OBJECT
public:
    explicit frmRangePrint(QWidget* owner = nullptr);

    // Loads the form (values reset, lists filled, A4 and portrait chosen) and shows it.
    int exec() override;
    // The load step alone, as exec runs it.
    void Load();

    std::int32_t m_Size = 0;         // paper code: A3 8, A4 9, A5 11, B4 12, B5 13
    std::int16_t m_Orientation = 0;  // 1 portrait, 2 landscape
    QString m_Title;

    QLabel* Label1;
    QLineEdit* txtTitle;
    QLabel* Label2;
    QComboBox* cmbSize;
    QComboBox* cmbOri;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

private:
    void cmdOk_Click();
};

}  // namespace dorn
