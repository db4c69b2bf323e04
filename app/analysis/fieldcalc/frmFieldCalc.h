#pragma once
// "フィールド演算": computes one attribute field of a layer from an expression, with a
// preview of the first 100 features, function lists and insertion at the caret.

#include <QDialog>

#include <array>
#include <string>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace dorn {

namespace mapcontrol {
class IKelvra4;
}
namespace ui {
class Grid;
}

class frmFieldCalc : public QDialog {
    Q_OBJECT
public:
    explicit frmFieldCalc(mapcontrol::IKelvra4& map, QWidget* parent = nullptr);

    // Set by the opener before Form_Load.
    std::string gLayCode;

    QLineEdit* Text2;
    QComboBox* cmbAtrFld;
    ui::Grid* vaSpread1;
    QListWidget* LstAtrFld;
    std::array<QRadioButton*, 4> Option1;
    QListWidget* List1;
    QPushButton* Command2;
    QPushButton* Command3;
    std::array<QPushButton*, 5> cmdCalc;
    QPlainTextEdit* txtCalc;
    QPushButton* Command4;
    QPushButton* Command1;
    QPushButton* cmdExit;
    QStatusBar* StatusBar1;

    void Form_Load();
    void SetCmdAtrFld();
    void Option1_Click(int index);
    void List1_Click();
    void Command3_Click();  // insert the selected function
    void Command2_Click();  // insert the selected field
    void cmdCalc_Click(int index);
    void Command4_Click() { evaluate(true); }
    void Command1_Click() { evaluate(false); }

private:
    void insertText(const QString& ins);
    void evaluate(bool test);
    int category() const;

    mapcontrol::IKelvra4& map_;
};

// Loads the dialog for the layer and shows it modally over the owner.
void ShowFieldCalc(mapcontrol::IKelvra4& map, QWidget* owner, const std::string& layerCode);

}  // namespace dorn
