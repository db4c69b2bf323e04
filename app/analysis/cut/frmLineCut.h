#pragma once
// "ライン分割": the one selected line cut into pieces of the lengths typed into the grid, one
// a row. Modeless; a run leaves the dialog open for the next selection.

#include <QDialog>

class QPushButton;

namespace dorn::ui {
class Grid;
}

namespace dorn::analysis {

class frmLineCut : public QDialog {
    Q_OBJECT
public:
    explicit frmLineCut(QWidget* parent = nullptr);

    static constexpr int kRows = 1000;

    ui::Grid* spKukan;
    QPushButton* Command1;  // 実行
    QPushButton* Command2;  // シートのクリア
    QPushButton* Command3;  // 閉じる

    void Command2_Click();

private:
    void CutSelectedLine();
};

}  // namespace dorn::analysis
