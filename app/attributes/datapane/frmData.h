#pragma once
// The attribute data pane: a window owned by the main window listing the attribute rows of
// one layer (first tab) or the rows of one linked table (second tab), with the pane's
// commands in its popup menu. Closing it only hides it.

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/attributes/attribute_rows.h"
#include "app/attributes/datapane/datapane_host.h"
#include "app/attributes/datapane/modDataPane.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;

namespace dorn {

namespace ui {
class Grid;
class TabControl;
}  // namespace ui

class frmData : public QDialog {
    Q_OBJECT
public:
    // Loads the pane: placed above the main window's status bar, lists built.
    explicit frmData(DataPaneHost& host, QWidget* parent = nullptr);

    ui::TabControl* tabAtr;
    ui::Grid* SpDat;
    ui::Grid* SpLnk;
    QComboBox* cmbAtr;
    QComboBox* cmbLnk;
    std::array<QLabel*, 2> lblInfo;
    std::array<QCheckBox*, 2> chkIsResize;

    QMenu* mnuData;
    QAction* mnuDataJump;
    QAction* mnuDataActive;
    QAction* mnuDataOpen;
    QAction* mnuDataFind;
    QAction* mnuDataSortA;
    QAction* mnuDataSortZ;
    QAction* mnuDataAll;
    QAction* mnuDataSave;
    QAction* mnuBuffCalc;
    QAction* mnuFieldCalc;
    QAction* mnuDataClose;

    // Windows the pane opens that live elsewhere. Unset, their commands stay disabled.
    std::function<void(QWidget* owner)> OpenFind;
    std::function<void(QWidget* owner)> OpenBuffCalc;
    std::function<void(QWidget* owner, const std::string& layerCode)> OpenFieldCalc;
    // The sheet of a linked row (values[1..n] its columns) shown on its link tab; false when
    // the sheet was not filled. The attribute sheet's own procedure unless replaced.
    std::function<bool(const std::string& linkName, const std::vector<std::string>& values)> ShowLinkRowSheet;

    // Rebuilds both boxes (and AttrLayerIndexes) from the layers, the links and the
    // selection, keeping the choices that are still listed; refills the current tab's grid
    // while the pane is shown.
    void SetCmbBox();
    // The program's end: the pane closes for good.
    void Unload();
    // Fills SpLnk with the table of the link of that name; nothing for an unknown name.
    void SetLinkData(const std::string& linkName);
    // Position and selection size of the grid into both labels.
    void lblInfo_Disp(ui::Grid& grid);

    // The chosen layer's entry of AttrLayerIndexes ("" for none).
    std::string ChosenLayerIndex() const;
    // The link box cmbLnk: its text, and emptied.
    std::string ChosenLinkName() const;
    void ClearLinkList();
    // The chosen layer's rows into SpDat and lblInfo_Disp; a linked table's rows into
    // SpLnk and lblInfo_Disp for SpLnk; after the selection filter is cleared, the current
    // tab's grid refilled with row 1 column 1 active.
    void RefillAttributes();
    void RefillLink(const std::string& table);
    void RefillAfterClear();
    // The rows a tab (0 attributes, 1 links) shows now, in the order shown; null while it
    // shows none.
    std::shared_ptr<const AttributeRows> CurrentRows(int tab) const { return rows_[tab != 0 ? 1 : 0]; }
    // The attribute tab's rows with its selected block, as the area tallies take them.
    ChosenRows ChosenAttributeRows() const;
    bool zoomToSelection() const;

    void cmbAtr_Click();
    void cmbLnk_Click();
    void tabAtr_Click(int previousTab);
    void chkIsResize_Click(int index);

    void mnuDataJump_Click();
    void mnuDataActive_Click();
    void mnuDataOpen_Click();
    void mnuDataFind_Click();
    void mnuDataSortA_Click() { sortRows(true); }
    void mnuDataSortZ_Click() { sortRows(false); }
    void mnuDataAll_Click();
    void mnuDataSave_Click();
    void mnuBuffCalc_Click();
    void mnuFieldCalc_Click();
    void mnuDataClose_Click();

    void SpDat_Click(int col, int row);
    void SpDat_DblClick(int col, int row);
    void SpDat_MouseUp(int button, int shift, int x, int y);
    void SpLnk_DblClick(int col, int row);
    void SpLnk_MouseUp(int button, int shift, int x, int y);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ArrangePaneControls();
    void ZoomToFeature(const modDataPane::FeatureId& feature);
    void ZoomToExtent(const modDataPane::Extent& extent);
    void jumpTo(const modDataPane::FeatureId& feature);
    void openIfLink(ui::Grid& grid, int col, int row);
    void sortRows(bool ascending);
    void showMenu();
    ui::Grid& currentGrid();
    // The one fill of both tabs: tab 0 the layer of that AttrLayerIndexes text, tab 1 that
    // linked table, read under the selection filter and kept as the tab's rows.
    void fill(int tab, const std::string& source);

    DataPaneHost& host_;
    QWidget* pages_[2];
    bool building_ = false;
    bool unloading_ = false;
    bool rebuildAgain_ = false;
    std::shared_ptr<const AttributeRows> rows_[2];
};

}  // namespace dorn
