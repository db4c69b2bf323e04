#pragma once
// The search dialog: conditions over the attribute tables of layers or over their linked
// tables, composed one grid row at a time through the entry controls, kept as saved
// searches and run into the condition selection. One instance serves the whole run; it
// keeps its place across openings.

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

#include "app/search/find/modFind.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dorn {

class DataPaneHost;
class frmData;
namespace ui {
class Grid;
}

class frmFind : public QDialog {
    Q_OBJECT
public:
    // Form_Initialize: made once, closed and opened again as often as the user likes.
    frmFind(DataPaneHost& host, frmData& pane);

    bool IsOpen = false;
    bool IsFullLayout = false;

    QGroupBox* Frame1;
    ui::Grid* ssTitle;
    std::array<QRadioButton*, 2> optTable;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdListDel;
    QPushButton* cmdHide;
    QGroupBox* Frame2;
    QLineEdit* txtTitle;
    ui::Grid* ssFind;
    QPushButton* cmdDel;
    QComboBox* cmbLayer;
    QComboBox* cmbField;
    QComboBox* cmbOper;
    QLineEdit* txtData;
    QPushButton* cmdRegister;

    // Shows the dialog owned by that window, loading it when it is not open.
    void Open(QWidget* owner);

    void cmdHide_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDel_Click();
    void cmdRegister_Click();
    void cmdListDel_Click();
    void optTable_Click(int index);
    void cmbLayer_Click();
    void cmbField_Click();
    void cmbOper_Click();
    void txtData_Change();
    void ssFind_LeaveRow(int newRow);
    void ssTitle_LeaveCell(int newRow);

    void ListSavedSearches();
    void LoadSavedSearch(std::int32_t index);
    void ShowConditionRow(int row);

    // The kind the option selects.
    modFind::DataKind kind() const;
    // Rows 1 .. count - 1 of the grid as the search reads them.
    std::vector<modFind::Condition> Conditions() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void Form_Unload();
    void ApplyLayerChoice(int row);
    void ApplyFieldChoice(int row);
    void appendRule(int row);
    void setKindQuietly(int index);
    void fillAttributeLayers();
    void fillLinkDefinitions(bool skipUnnamed);
    void fillLinksOfLayers();
    void lockGrid();
    int activeRow() const;

    DataPaneHost& host_;
    frmData& pane_;
    bool IsFilling = true;
    std::int16_t LastLeft = -1, LastTop = -1;
};

// The one search dialog of the run, made on first use for that host and pane.
frmFind& FindDialog(DataPaneHost& host, frmData& pane);
// Wires the pane's "検索(&F)..." to the one dialog.
void InstallFindCommand(DataPaneHost& host, frmData& pane);

}  // namespace dorn
