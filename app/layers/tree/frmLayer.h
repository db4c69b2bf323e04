#pragma once
// The layer panel: a tall floating window beside the map with the layer tree on its first
// tab and the sub-layer legend on its second. Closing it only hides it, so the tree and
// the remembered layer states outlive each showing.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "app/layers/rasters/modRaster.h"
#include "app/layers/tree/modLayerTree.h"
#include "common/ui/imagelist.h"

class QListWidget;
class QMenu;
class QAction;

namespace dorn {

namespace ui {
class TabControl;
class TreeView;
}  // namespace ui

// What the panel needs of the main window beyond the services (the map, the owner window,
// the run mode, the add-figure button, the rasters of the view): its own place beside the
// window, the menu check that follows it, and the windows its commands open.
class LayerPanelHost {
public:
    virtual ~LayerPanelHost() = default;
    // The height of the main window's tool band in twips.
    virtual int BandHeightTwips() const = 0;
    // The panel was closed by the user: the menu check and the "Layer" button go off.
    virtual void LayerPanelHidden() = 0;
    // Opens the sub-layer editor modally on Layers(layerIndex); on a class node classNumber
    // is that class (9999 the catch-all), else 0.
    virtual void OpenSubLayerEditor(std::int32_t layerIndex, std::int32_t classNumber) = 0;
    // Empties the selection lists and switches the attribute filter off, then redraws the
    // map; the main window also refreshes its attribute pane.
    virtual void ClearSelection();
    // The raster layer that dropped images go to when the project has several: its 0-based
    // index, -1 when the user cancels. This asks with "読み込み先のラスタ種別を指定してください。".
    virtual std::int32_t ChooseRasterLayer(QWidget* owner);

    // ---- data files dropped on the tree ----
    // The import dialog is closed before a drop is handled.
    virtual void CloseImportDialog() {}
    // True: the current view stands still on the main window's canvas with the control
    // hidden behind it. False: the control shown again and the still picture cleared.
    virtual void ShowStillPicture(bool shown) { (void)shown; }
};

// Sizes of the panel's controls for its outer size, all in twips; never negative.
struct PanelLayout {
    int tabWidth, tabHeight, treeWidth, treeHeight, listWidth, listHeight, columnWidth;
};
PanelLayout ArrangePanelControls(int width, int height);

class frmLayer : public QWidget {
    Q_OBJECT
public:
    explicit frmLayer(LayerPanelHost& host, QWidget* parent = nullptr);

    // Rebuilds the legend pictures, the tree and the sub-layer legend from the layer table.
    void SetNodeList();

    // Closes the panel for good (the program's end); a close by the user only hides it.
    void Unload();

    // Opens the external-data link dialog modally on Layers(layerIndex); unset, the
    // command stays disabled.
    static inline std::function<void(std::int32_t layerIndex)> OpenLinkEditor;

    // The tree as data, for the commands that work on it.
    modLayerTree::LayerTree& tree() { return tree_; }
    const std::vector<modLayerTree::LegendItem>& legend() const { return legend_; }

    ui::TabControl* ssLay;
    ui::TreeView* xTreeView;
    QListWidget* lstEx;
    ui::ImageList imgList;
    ui::ImageList imgList32;
    QMenu* mnuLayerFeature;
    // Items 1..16 of the context menu (0 unused; separators included).
    std::vector<QAction*> menuItems;

    // The handlers of the tree's mouse events.
    void xTreeView_NodeClick(const std::string& key);
    void xTreeView_DblClick();
    // Sets the menu up for the node under (x, y) in the tree's viewport and returns whether
    // it opens; popup shows it there.
    bool xTreeView_RightPress(QPoint at, bool popup = true);
    void mnuLayerFeatureShow_Click();
    void mnuLayerFeatureHide_Click();
    void mnuLayerSubLayer_Click();
    // The layer dialogs: the general page (or a raster layer's properties), add, copy,
    // rename (layer, group or raster layer) and the move to another group.
    void mnuLayerProperty_Click();
    void mnuLayerAdd_Click();
    void mnuLayerCopy_Click();
    void mnuLayerRename_Click();
    void mnuLayerGrpMove_Click();
    // Deletes the selected layer, group or raster layer after the confirmation.
    void mnuLayerDel_Click();
    // Moves the selected node one place up and makes the layer table follow the tree.
    void mnuTreeMoveUp_Click();
    // Files dropped on the tree: images with world files are registered as rasters; data
    // files and folders of one kind are imported.
    void xTreeView_OLEDragDrop(const QStringList& files);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTree();
    void syncPictures();
    void readViewState();
    void toggle(const std::string& key, bool explicitCommand, bool show);
    void dropData(std::vector<std::string> files);


    LayerPanelHost& host_;
    modLayerTree::LayerTree tree_;
    std::vector<modLayerTree::LegendItem> legend_;
    std::vector<bool> drawBeforeToggle_;
    bool placed_ = false;
    bool unloading_ = false;
};

}  // namespace dorn
