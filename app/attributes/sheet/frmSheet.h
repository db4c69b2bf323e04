#pragma once
// frmSheet: the attribute sheet of one feature (or of one row of a linked table), one window
// for the whole run. Two grids on two tabs, an edit mode that writes the rows back when it is
// switched off, copies, web links and photo folders, the applications and pictures
// registered for the feature.
//
// "Loaded" is the window's life between Load and Unload (IsOpen); the object itself lives
// on, so the public variables and the remembered placement survive a close.

#include <functional>
#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "app/attributes/sheet/modSheet.h"
#include "app/startup/form_instance.h"

class QAction;
class QCheckBox;
class QMenu;
class QMenuBar;
class QPushButton;

namespace dorn {
namespace dao {
class Database;
}
namespace ui {
class Grid;
class TabControl;
}  // namespace ui

// What the caption and the borders add to the client area of the sheet and of the windows
// it opens, in twips.
inline constexpr int kSheetFrameWidth = 120, kSheetFrameHeight = 465;

class frmSheet : public QDialog {
    Q_OBJECT
public:
    explicit frmSheet(QWidget* parent = nullptr);
    ~frmSheet() override;

    // ---- the windows around the sheet; each may stay empty (nothing is done then) ----
    // After a save: the attribute data pane's lists, when it is shown.
    static inline std::function<void()> RefreshDataPane;
    // The point-coordinate editor on a feature, modal over the sheet.
    static inline std::function<void(const std::string& code, std::int32_t group, std::int32_t datId, QWidget* owner)>
        OpenEditPt;
    // The overlay area tally window, modeless over the sheet; the menu item stays disabled
    // while this is empty.
    static inline std::function<void(QWidget* owner)> OpenAreaTally;

    // ---- public variables ----
    bool IsOpen = false;
    std::int16_t CurrentTab = 0;
    std::string LayerCode;
    std::int32_t GroupNo = 0;
    std::int32_t DataID = 0;
    std::string LinkKey;

    // ---- controls ----
    ui::TabControl* tabSheet;
    ui::Grid* ssAtr;
    ui::Grid* ssLnk;
    QCheckBox* chkEdit;
    QPushButton* cmdSave;      // never shown: the change flag of ssAtr
    QPushButton* cmdSave_Lnk;  // never shown: the change flag of ssLnk
    QPushButton* cmdClose;
    QMenuBar* menuBar;
    QMenu* mnuApp;
    std::vector<QAction*> mnuAppShell;  // one item per application, then a separator
    QAction* mnuAppEdit;
    QMenu* mnuPic;
    QAction* mnuPicShow;
    QAction* mnuPicAdd;
    QMenu* mnEdit;  // popup only
    QAction* mnCopy;
    QAction* mnCopyAll;
    QAction* mnuEditPt;
    QMenu* mnBuff;
    QAction* mnCalcBuf;

    // ---- lifecycle ----
    // Load when not loaded (placement, caption, tab); the fill procedures call it.
    void EnsureLoaded();
    // Shows the loaded sheet modeless, owned by the window.
    void showOwnedBy(QWidget* owner);
    // Closes as the close button does (the unsaved-edit question included); false when the
    // user kept the sheet.
    bool Unload();

    // ---- filling (the module's procedures call these) ----
    void ApplyFeatureSheet(const modSheet::FeatureSheet& sheet, const std::string& code, std::int32_t datId,
                           std::int32_t group);
    void ApplyLinkRowSheet(const modSheet::LinkRowSheet& sheet);
    // Closes the picture list and both registration windows.
    void CloseFeatureWindows();

    // ---- members other windows call ----
    void SetEdit();
    void SetEdit_Lnk();
    // Rewrites the attribute row of that feature from ssAtr, mapped by the layout the sheet
    // was filled with. False (nothing written) when the sheet does not hold that feature, or
    // when the store was refused (the user was told).
    bool SaveData(dao::Database& db, const std::string& code, std::int32_t group, std::int32_t datId);
    // Writes ssLnk back to the linked row LinkKey of the layer's linked table; false as above.
    bool SaveLnkData(dao::Database& db, const std::string& code, std::int32_t group, std::int32_t datId);
    void LoadMenu();
    void mnuPicShow_Click();

    // ---- handlers ----
    void chkEdit_Click();
    void cmdClose_Click() { Unload(); }
    void mnuAppShell_Click(int item);
    void mnuAppEdit_Click();
    void mnuPicAdd_Click();
    void mnCopy_Click();
    void mnCopyAll_Click();
    void mnCalcBuf_Click();
    void mnuEditPt_Click();
    void ssAtr_DblClick(int col, int row);
    void ssLnk_DblClick(int col, int row);

    // Cells changed since the last fill or save, and not yet written.
    bool HasUnsavedEdits() const;
    // Asks about unsaved edits: save (true when it worked), discard (true), cancel (false).
    bool ConfirmLeave();
    // The stored Index each application item opens.
    std::vector<std::int32_t> MenuIndexes() const { return menuIndexes_; }

    // The first-load placement in twips, for tests; -1 until remembered.
    struct Placement {
        int top = -1, left = -1, height = -1, width = -1;
    };
    Placement RememberedPlacement() const { return remembered_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void reject() override;

private:
    void Form_Load();
    void Form_Unload();
    void Form_Resize();
    // Writes what the toggle writes: attribute row, linked row when changed, pane, labels.
    bool SavePending();
    void fillGrid(ui::Grid& grid, const std::vector<modSheet::SheetRow>& rows, int firstRow);
    void openLinkCell(ui::Grid& grid, int col, int row);
    void popup(int button);

    bool initialised_ = false;
    Placement remembered_;
    // The layout ssAtr was filled with: none, the feature layout (head rows), or a linked
    // row's feature (no head rows); and the feature it shows.
    enum class AttrLayout { Empty, Feature, LinkedRow };
    AttrLayout attrLayout_ = AttrLayout::Empty;
    int attrHead_ = 0;
    std::string attrCode_;
    std::int32_t attrGroup_ = 0, attrDatId_ = 0;
    // The linked table ssLnk shows and the layer whose link it is ("" when none).
    std::string linkCode_, linkTable_;
    std::vector<std::int32_t> menuIndexes_;
    bool unloading_ = false;
};

namespace forms {
inline FormInstance<frmSheet> frmSheet;
}

// Fill the one sheet of the run with what modSheet reads. ShowFeatureSheet returns false
// without a change when the layer is unknown or the user keeps unsaved edits of the sheet;
// ShowLinkRowSheet also when no link carries the name or the feature found has no
// attribute row.
bool ShowFeatureSheet(const std::string& code, std::int32_t datId, std::int32_t group);
bool ShowLinkRowSheet(const std::string& linkName, const std::vector<std::string>& row);

}  // namespace dorn
