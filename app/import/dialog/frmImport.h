#pragma once
// The import dialog "地図を取り込む": the user picks a data kind from the system database's
// catalogue, the files or folders to read, whether attributes come too, and the coordinate
// system and datum of the data; 取り込む imports them all behind a still picture of the map.

#include <QDialog>

#include <array>
#include <string>

#include "common/ui/imagelist.h"
#include "mapcontrol/view/control/ikelvra4.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace dorn {

namespace ui {
class TreeView;
}

namespace importdlg {
class FolderTree;
class FileList;
}  // namespace importdlg

// What the dialog needs of the main window and its panels.
class ImportDialogHost {
public:
    virtual ~ImportDialogHost() = default;
    virtual void SetMapVisible(bool shown) = 0;
    virtual void SetLayerPanelEnabled(bool enabled) = 0;
    // Whether the navigator and the attribute pane are shown (their menu checks), and their
    // refreshes after an import.
    virtual bool NavigatorShown() = 0;
    virtual void UpdateNavigatorFrame() = 0;
    virtual bool DataPaneShown() = 0;
    virtual void SetCmbBox() = 0;
};

// What the dialog keeps while the program runs, across its openings.
struct ImportDialogState {
    std::string LastFolder;  // empty: the program folder
    bool Imported = false;   // the last run of this opening imported everything asked
};
ImportDialogState& ImportDialogMemory();

class frmImport : public QDialog {
    Q_OBJECT
public:
    explicit frmImport(ImportDialogHost& host, QWidget* parent = nullptr);

    // Offers the coordinate-system list, and the datum list when the project is on JGD2000.
    void SetCoordCmb(bool enable);

    QWidget* fraAll;
    QGroupBox* Frame1;
    ui::TreeView* treeMap;
    ui::ImageList imgList;
    QGroupBox* Frame2;
    importdlg::FolderTree* Dir1;
    importdlg::FileList* File1;
    QListWidget* lstKsn;
    QGroupBox* fraOption;
    std::array<QRadioButton*, 2> optFileDir;
    QCheckBox* chkAtr;
    QGroupBox* fraCoord;
    QComboBox* cmbCoordType;
    QComboBox* cmbDatum;
    std::array<QPushButton*, 2> Command1;

    // The handlers, as the controls call them.
    void treeMap_NodeClick(const std::string& key);
    void Dir1_Change();
    void File1_Click();
    void optFileDir_Click(int index);
    void Command1_Click(int index);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void BuildKindTree();
    void ApplyKindSettings(const std::string& kind);
    void FillCoordTypeList(int listKind);
    void FillFolderList();
    bool ConfirmStatedSystems(const std::string& kind);
    void runImport(const std::string& kind);

    ImportDialogHost& host_;
    bool unloaded_ = false;
};

// The one dialog: made and shown modeless, owned by owner, on the first call; raised on
// the next ones while it is open.
frmImport& ShowImportDialog(ImportDialogHost& host, QWidget* owner);
// Closes it when it is open (a drop on the layer tree).
void UnloadImportDialog();
bool ImportDialogLoaded();

}  // namespace dorn
