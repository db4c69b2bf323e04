#pragma once
// The link of one layer's attribute table to an external table: the source (a CSV file
// imported, or a table of another database file attached or copied in), the attribute
// field names, the captions of the linked fields, the key pairs and the edit switch.

#include <QDialog>
#include <cstdint>
#include <string>

#include "app/attributes/frmLinkEdit.h"
#include "app/layerprops/links/modLayerLink.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dorn {
namespace ui {
class Grid;
class TabControl;
}  // namespace ui

class frmLayerLink : public QDialog, public LinkKeyFieldSource {
    Q_OBJECT
public:
    frmLayerLink(modLayerLink::LinkHost& host, QWidget* parent = nullptr);
    ~frmLayerLink() override;

    // Set by the opener before Form_Load.
    std::int32_t LayerIndex = 0;

    QGroupBox* Frame4;
    QLabel* Label4;
    QLineEdit* txtPath;
    QPushButton* cmdLinkPath;
    QComboBox* cmbTable;
    QCheckBox* chkHeader;
    QPushButton* cmdRetr;
    QPushButton* cmdRelease;
    ui::TabControl* ssTab;
    ui::Grid* ssLay;
    ui::Grid* ssLnk;
    QGroupBox* Frame3;
    ui::Grid* spDef;
    QCheckBox* chkDBEdit;
    QPushButton* cmdEdit;
    QPushButton* cmdDel;
    QPushButton* cmdApply;
    QPushButton* cmdCancel;

    void Form_Load();

    void cmdApply_Click();
    void cmdCancel_Click();
    void cmdRelease_Click();
    void spDef_DblClick(int col, int row);
    void spDef_LeaveCell(int col, int row, int newCol, int newRow, bool* cancel);
    void cmdEdit_Click();
    void cmdDel_Click();
    void cmdLinkPath_Click();
    void txtPath_Change();
    void cmdRetr_Click();

    // What the key picker reads of this dialog.
    int KeyColumn() const override;
    QStringList AttributeFieldNames() const override;
    QStringList LinkedFieldNames() const override;

private:
    bool LoadLinkDialog();
    bool ListTableFields(const std::string& table);
    void ShowLinkTableFields(const std::string& table);
    void ListAccessTables(const std::string& select);
    bool CheckLinkGrids();
    bool RenameAttributeFields(const std::string& table);
    void StoreLinkCaptions(LinkDefinition& link);
    void followSourceKind();
    void appendEntryRow();
    std::string layerCode() const;

    modLayerLink::LinkHost& host_;
};

// The opener's part: the dialog for Layers(layerIndex), modal over the owner. A layer
// without an attribute table opens nothing.
void ShowLayerLink(modLayerLink::LinkHost& host, QWidget* owner, std::int32_t layerIndex);

}  // namespace dorn
