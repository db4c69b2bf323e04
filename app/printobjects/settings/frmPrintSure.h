#pragma once
// frmPrintSure: the question before printing, with the number of copies. It prints
// nothing; its opener reads m_isOk and m_Copies after it has closed.

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;

namespace dorn::ui {
class NumberBox;
}

namespace dorn {

class frmPrintSure : public QDialog {
    Q_OBJECT
public:
    explicit frmPrintSure(QWidget* owner = nullptr);

    // The load, then the modal showing.
    int exec() override;
    void Form_Load();

    bool m_isOk = false;
    // Written only by OK; kept from an earlier showing otherwise.
    std::int16_t m_Copies = 1;

    void cmdOk_Click();

    QLabel *Picture1, *Label1, *Label2, *Label4, *Label3;
    ui::NumberBox* imCopies;
    QPushButton *cmdOk, *cmdCancel;
};

}  // namespace dorn
