#pragma once
// The totals dialog "集計条件": the target (a layer's attribute table or a linked table),
// then on tab "一覧表" a list of conditions, or on tab "集計表" the fields to group by and
// the fields to total. Its buttons only hide it, so what the user entered stays for the
// next showing; the result window that owns it unloads it.

#include <QDialog>
#include <string>
#include <vector>

#include "app/search/totals/modTotals.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace dorn {
namespace ui {
class Grid;
class TabControl;
}  // namespace ui
class frmTotal;

class frmConditions : public QDialog {
    Q_OBJECT
public:
    explicit frmConditions(frmTotal& result);

    // False at load; the outcome of every run that reached its engine.
    bool HasResult = false;
    // Closed through its frame: the inputs are lost and the owner makes a fresh dialog.
    bool closedByFrame() const { return closedByFrame_; }

    QGroupBox* Frame1;
    QRadioButton* optTable[2];
    QComboBox* cmbLayer;
    ui::TabControl* tabTotal;
    ui::Grid* ssFind;
    QPushButton* cmdOK[2];
    QPushButton* cmdDel;
    QPushButton* cmdClear;
    QLabel* Label1;
    ui::Grid* ssGroup;
    QLabel* Label2;
    ui::Grid* ssDisp;
    QCheckBox* chkCount;
    QPushButton* cmdCancel;

    // The run of either "表示(&D)" button: 0 the condition list, 1 the group-by totals.
    void cmdOK_Click(int index);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    modTotals::TargetMode mode() const;
    void Load();
    void optTable_Click(int index);
    void cmbLayer_Click();
    void chkCount_Click();
    void ssFind_Change(int col, int row);
    void ssFind_LeaveCell(int col, int row, int newCol, int newRow, bool* cancel);
    void cmdDel_Click();
    void cmdClear_Click();
    void FillFieldList(ui::Grid& grid, int row, int col);
    void clearConditions();
    void greyTotalledFields();
    // The fields of the target's table from the third on (attribute mode).
    std::vector<std::string> attributeFields(const std::string& code) const;
    std::vector<modTotals::TotalField> selectedFields(const ui::Grid& grid) const;
    bool checkConditions(std::vector<modTotals::Condition>& conditions);

    frmTotal& result_;
    std::string TargetCode;
    bool closedByFrame_ = false;
};

}  // namespace dorn
