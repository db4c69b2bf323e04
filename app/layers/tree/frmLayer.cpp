/*
 * Shows the layer tree and the sub-layer legend in a tool window and carries out the tree's
 * clicks, context menu commands and file drops. tree_ and legend_ are the model: SetNodeList
 * rebuilds them and showTree copies them into the widgets, after readViewState has brought
 * expansion and selection back from the tree widget. The menu commands act on tree_.selected, so a
 * click or right press has to set it first. Drops arrive through eventFilter and go either to
 * modRasterDrop or to dropData. Other parts of the program learn of changes through the signals of
 * Events().
 */
#include "app/layers/tree/frmLayer.h"

#include <optional>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

#include "app/startup/form_support.h"
#include "app/layerprops/fields/frmLayerAtrProperty.h"
#include "app/import/detect_format.h"
#include "app/import/open_data_file.h"
#include "app/layerprops/fields/frmLayerLabel.h"
#include "app/layerprops/layers/frmLayerAdd.h"
#include "app/layerprops/layers/frmLayerRename.h"
#include "app/layerprops/layers/frmLoadOption.h"
#include "app/layerprops/layers/frmRasterProperty.h"
#include "app/layerprops/layers/layer_names.h"
#include "app/layerprops/pages/frmLayer00Property.h"
#include "app/layerprops/pages/modLayerPages.h"
#include "app/layers/bridge/modBridge.h"
#include "app/layers/rasters/fileDrop.h"
#include "app/layers/rasters/modRasterDrop.h"
#include "app/layers/tree/modLegendIcons.h"
#include "app/startup/drawing_off.h"
#include "app/startup/frmWait.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_events.h"
#include "app/startup/modFunc.h"
#include "app/startup/layer_table.h"
#include "common/ui/messagebox.h"
#include "common/ui/tabcontrol.h"
#include "common/ui/treeview.h"
#include "common/vb/numbers.h"
#include "app/startup/project_events.h"

namespace dorn {
namespace {

using dorn::form_units::kTwipsPerPixel;

using dorn::form_units::q;

// The hourglass for the scope of a command.
using Busy = Hourglass;

// Indexed by menu item number, the same numbers that menuItems and the menu of ContextMenuFor use.
// Entries 3 and 10 are blank because those items are separators; entry 0 only keeps the numbers
// aligned.
const char* const kCaptions[17] = {"",
                                   "表示(&E)",
                                   "非表示(&H)",
                                   "",
                                   "レイヤプロパティ(&P)",
                                   "描画設定(&R)...",
                                   "属性項目設定(&A)",
                                   "外部属性データ設定(&L)...",
                                   "サブレイヤ設定(&S)...",
                                   "ラベル設定(&T)...",
                                   "",
                                   "レイヤ追加(&I)",
                                   "レイヤ削除(&D)",
                                   "レイヤ複製(&C)",
                                   "レイヤ名の変更(&N)",
                                   "階層グループの移動(&G)",
                                   "１つ上に移動(&U)"};

// The rasters of the view looked up afresh (after the raster group was switched).
void ReloadViewRasters() {
    Services()->ClearRect();
    Services()->SetMap();
}


}  // namespace

// The lists and the filter flag are reset before the redraw, so the map is drawn with the
// selection already gone.
void LayerPanelHost::ClearSelection() {
    modGlobal::SelectionLayerList.reset();
    modGlobal::SelectionLinkList.reset();
    modGlobal::SelectionFilterOn = false;
    Services()->map().KvrReDraw();
}

std::int32_t LayerPanelHost::ChooseRasterLayer(QWidget* owner) { return AskRasterLayer(owner); }

// Works in twips. Each size comes from the one around it and is held at 0 or more, so a tiny
// window gives no negative size. A 3960 × 8550 window gives a tab of 3840 × 8190, a tree of 3780 ×
// 7800, a list of 3810 × 7830 and a column of 3710.
PanelLayout ArrangePanelControls(int width, int height) {
    auto clamp0 = [](int v) { return std::max(0, v); };
    PanelLayout l{};
    l.tabWidth = clamp0(width - 120);
    l.tabHeight = clamp0(height - 360);
    l.treeWidth = clamp0(l.tabWidth - 60);
    l.treeHeight = clamp0(l.tabHeight - 390);
    l.listWidth = clamp0(l.tabWidth - 30);
    l.listHeight = clamp0(l.tabHeight - 360);
    l.columnWidth = clamp0(l.listWidth - 100);
    return l;
}

// Sets up the widgets and the menu wiring but adds no nodes: the tree stays blank until
// SetNodeList runs. Without a parent the main window becomes the owner, which keeps this tool
// window above it.
frmLayer::frmLayer(LayerPanelHost& host, QWidget* parent)
    : QWidget(parent ? parent : Services()->ownerWindow(), Qt::Tool), host_(host) {
    setWindowTitle("レイヤ");
    resize(3960 / kTwipsPerPixel, 8550 / kTwipsPerPixel);
    ssLay = new ui::TabControl(this);
    xTreeView = new ui::TreeView;
    lstEx = new QListWidget;
    lstEx->setIconSize(QSize(32, 32));
    ssLay->addTab(xTreeView, "ﾚｲﾔ");
    ssLay->addTab(lstEx, "ｻﾌﾞﾚｲﾔ凡例");
    xTreeView->setImageList(&imgList);
    xTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    for (const auto& icon : modLegendIcons::StockPictures()) imgList.add(q(icon.key), icon.image);

    mnuLayerFeature = new QMenu(this);
    // Items 1 to 16 must exist before the connect calls below use them as senders; slot 0 stays
    // null.
    menuItems.assign(17, nullptr);
    for (int i = 1; i <= 16; ++i) {
        if (i == 3 || i == 10) menuItems[i] = mnuLayerFeature->addSeparator();
        else menuItems[i] = mnuLayerFeature->addAction(kCaptions[i]);
    }
    connect(menuItems[1], &QAction::triggered, this, [this] { mnuLayerFeatureShow_Click(); });
    connect(menuItems[2], &QAction::triggered, this, [this] { mnuLayerFeatureHide_Click(); });
    connect(menuItems[5], &QAction::triggered, this, [this] {
        // The kind page of the selected layer.
        const std::int32_t i = modLayerTree::LayerOfNode(tree_.selected);
        if (i <= 0) return;
        PageHost pages;
        modLayerPages::ShowFeaturePage(pages, i, Services()->ownerWindow());
    });
    connect(menuItems[7], &QAction::triggered, this, [this] {
        const std::int32_t i = modLayerTree::LayerOfNode(tree_.selected);
        // OpenLinkEditor is a hook that may be unset, so it is tested before the call;
        // xTreeView_RightPress greys item 7 in that case too.
        if (i <= 0 || !modGlobal::Layers[static_cast<std::size_t>(i)].HasAttrTable || !OpenLinkEditor) return;
        OpenLinkEditor(i);
    });
    connect(menuItems[8], &QAction::triggered, this, [this] { mnuLayerSubLayer_Click(); });
    connect(menuItems[9], &QAction::triggered, this, [this] {
        const std::int32_t i = modLayerTree::LayerOfNode(tree_.selected);
        if (i <= 0 || !modGlobal::Layers[static_cast<std::size_t>(i)].HasAttrTable) return;
        PageHost pages;
        ShowLabelSettings(pages, i);
    });
    connect(menuItems[4], &QAction::triggered, this, [this] { mnuLayerProperty_Click(); });
    connect(menuItems[6], &QAction::triggered, this, [this] {
        const std::int32_t i = modLayerTree::LayerOfNode(tree_.selected);
        if (i <= 0) return;
        PageHost pages;
        ShowAttributeFieldEditor(pages, i);
    });
    connect(menuItems[11], &QAction::triggered, this, [this] { mnuLayerAdd_Click(); });
    connect(menuItems[12], &QAction::triggered, this, [this] { mnuLayerDel_Click(); });
    connect(menuItems[13], &QAction::triggered, this, [this] { mnuLayerCopy_Click(); });
    connect(menuItems[14], &QAction::triggered, this, [this] { mnuLayerRename_Click(); });
    connect(menuItems[15], &QAction::triggered, this, [this] { mnuLayerGrpMove_Click(); });
    connect(menuItems[16], &QAction::triggered, this, [this] { mnuTreeMoveUp_Click(); });

    xTreeView->setAcceptDrops(true);
    xTreeView->viewport()->setAcceptDrops(true);
    // A scroll area receives drags over its contents on the viewport, not on itself, so both
    // objects accept drops and both are filtered.
    xTreeView->viewport()->installEventFilter(this);
    xTreeView->installEventFilter(this);
    connect(xTreeView, &ui::TreeView::NodeClick, this, [this](const QString& key) { xTreeView_NodeClick(key.toStdString()); });
    connect(xTreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { xTreeView_DblClick(); });
    connect(xTreeView, &QWidget::customContextMenuRequested, this, [this](QPoint at) { xTreeView_RightPress(at); });
}

// The panel is placed only once, so showing it again keeps the position the user gave it. The band
// height comes in twips and move takes pixels, hence the division.
void frmLayer::showEvent(QShowEvent* event) {
    if (!placed_) {
        // First use: below the main window's tool band, a little in from its left.
        placed_ = true;
        const QWidget* main = Services()->ownerWindow();
        if (main)
            move(main->x() + 120 / kTwipsPerPixel, main->y() + (host_.BandHeightTwips() + 700) / kTwipsPerPixel);
    }
    QWidget::showEvent(event);
}

void frmLayer::resizeEvent(QResizeEvent* event) {
    const auto l = ArrangePanelControls(width() * kTwipsPerPixel, height() * kTwipsPerPixel);
    ssLay->setGeometry(0, 0, l.tabWidth / kTwipsPerPixel, l.tabHeight / kTwipsPerPixel);
    QWidget::resizeEvent(event);
}

void frmLayer::closeEvent(QCloseEvent* event) {
    if (!unloading_) {
        // The close box hides the panel; only the program's end closes it.
        event->ignore();
        hide();
        host_.LayerPanelHidden();
        return;
    }
    QWidget::closeEvent(event);
}

// The flag goes up before close(), because close() runs closeEvent at once; the other way round
// the panel would only be hidden.
void frmLayer::Unload() {
    unloading_ = true;
    close();
}

// Copies expansion and selection from the widget into tree_, so that a rebuild can keep them. The
// loop walks its own copy of the node list while Find hands out the node in tree_ to be changed.
void frmLayer::readViewState() {
    for (const auto& node : std::vector<modLayerTree::TreeNode>(tree_.Nodes())) {
        if (auto* n = tree_.Find(node.key)) n->expanded = xTreeView->isNodeExpanded(q(node.key));
    }
    tree_.selected = xTreeView->selectedKey().toStdString();
}

// Rebuilds model and widgets. The view state is read first, because showTree later clears the
// widget and restores expansion and selection from tree_. After an exception the box is shown and
// showTree still runs with whatever the model then holds.
void frmLayer::SetNodeList() {
    Busy busy;
    lstEx->clear();
    // User input is held back while pending events run, so a click cannot start another command
    // while the panel is half cleared.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    readViewState();
    try {
        // The icons are built before the image lists are cleared, so a failure here leaves the old
        // pictures in place.
        const auto icons = modLegendIcons::BuildLegendIcons(Services()->map());
        // Back to the stock pictures alone.
        imgList.clear();
        for (const auto& icon : modLegendIcons::StockPictures()) imgList.add(q(icon.key), icon.image);
        imgList32.clear();
        // A key that clashes with a stock picture or an earlier icon is reported and the loop goes
        // on, so one duplicate does not stop the rebuild.
        for (const auto& icon : icons.small)
            if (!imgList.add(q(icon.key), icon.image)) modFunc::ShowErrorMessage("キーが重複しています: " + icon.key, 35602);
        for (const auto& icon : icons.large) imgList32.add(q(icon.key), icon.image);
        modLayerTree::RebuildTree(tree_, legend_);
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
    }
    showTree();
    modLayerTree::UpdateAddFigureButton(tree_, tree_.selected, *Services());
}

void frmLayer::showTree() {
    xTreeView->clearNodes();
    for (const auto& n : tree_.Nodes()) xTreeView->addNode(q(n.parent), q(n.key), q(n.text), q(n.picture));
    // Expansion is set in a second pass, when each node already has its children beneath it.
    for (const auto& n : tree_.Nodes()) xTreeView->setNodeExpanded(q(n.key), n.expanded);
    if (!tree_.selected.empty()) xTreeView->selectNode(q(tree_.selected));
    lstEx->clear();
    for (const auto& item : legend_) {
        auto* li = new QListWidgetItem(q(item.text), lstEx);
        li->setData(Qt::UserRole, q(item.key));
        if (!item.icon.empty()) li->setIcon(QIcon(QPixmap::fromImage(imgList32.image(q(item.icon)))));
    }
}

// Renews only the icons after a visibility change, so the nodes, their expansion and the selection
// stay as they are. A node without a picture, or whose image is null, gets an empty icon.
void frmLayer::syncPictures() {
    for (const auto& n : tree_.Nodes()) {
        QTreeWidgetItem* item = xTreeView->nodeItem(q(n.key));
        if (!item) continue;
        const QImage img = n.picture.empty() ? QImage() : imgList.image(q(n.picture));
        item->setIcon(0, img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
    }
}

// Clicks and the show and hide commands all change visibility through here. The commands pass
// explicitCommand true with the state they want in show; clicks pass false for both. The model is
// changed first, then syncPictures brings the widget into line.
void frmLayer::toggle(const std::string& key, bool explicitCommand, bool show) {
    Busy busy;
    // What is shown is saved with the project: a change of it is a change of the project.
    auto shownState = [] {
        std::vector<bool> state;
        for (const LayerEntry& l : modGlobal::Layers) state.push_back(l.Draw);
        for (const RasterSettingEntry& r : modGlobal::RasterSettings) state.push_back(r.Show != 0);
        return state;
    };
    // Taken before the toggle and compared as a whole afterwards: if a layer goes from hidden to
    // shown the vectors differ and the signal goes out, while a toggle that changes nothing leaves
    // the project unmarked.
    const std::vector<bool> before = shownState();
    modLayerTree::ToggleNodeVisibility(tree_, key, explicitCommand, show, *Services(), drawBeforeToggle_);
    syncPictures();
    if (shownState() != before) emit Events().contentChanged();
}

// A click on a node with children toggles it at once, except for Root, which is only selected. A
// leaf is selected and updates the add-figure button; its visibility waits for a double click.
void frmLayer::xTreeView_NodeClick(const std::string& key) {
    if (!tree_.Find(key)) return;
    tree_.selected = key;
    if (tree_.HasChildren(key)) {
        if (key == "Root") return;
        toggle(key, false, false);
        // Compares just the start of the key, so the raster group and the nodes beneath it both
        // match.
        if (key.compare(0, modLayerTree::kRasterKey.size(), modLayerTree::kRasterKey) == 0) ReloadViewRasters();
    } else {
        modLayerTree::UpdateAddFigureButton(tree_, key, *Services());
    }
}

// Handles leaves only. A group has already been toggled by the single click, and a second toggle
// here would undo it.
void frmLayer::xTreeView_DblClick() {
    const std::string key = xTreeView->selectedKey().toStdString();
    if (key.empty() || tree_.HasChildren(key) || key == "Root") return;
    try {
        toggle(key, false, false);
        if (key.compare(0, modLayerTree::kRasterKey.size(), modLayerTree::kRasterKey) == 0) ReloadViewRasters();
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
    }
}

// Selects the node under the pointer before the menu opens, since the commands work on
// tree_.selected. With popup false the items are prepared but no menu appears; the result tells
// whether the node has a menu.
bool frmLayer::xTreeView_RightPress(QPoint at, bool popup) {
    QTreeWidgetItem* item = xTreeView->itemAt(at);
    if (!item) return false;
    // This must be the same role under which ui::TreeView stores a node's key.
    const std::string key = item->data(0, Qt::UserRole + 1).toString().toStdString();
    modLayerTree::UpdateAddFigureButton(tree_, key, *Services());
    xTreeView->selectNode(q(key));
    tree_.selected = key;
    const auto menu = modLayerTree::ContextMenuFor(tree_, key);
    if (!menu.opens) return false;
    for (int i = 1; i <= 16; ++i) {
        if (i == 3 || i == 10) continue;
        // The commands that open the layer dialogs stay disabled until those dialogs exist;
        // the kind pages open for layers only.
        const std::int32_t layer = modLayerTree::LayerOfNode(key);
        // An item is enabled only if ContextMenuFor allows it for this node and this list allows
        // it too. Items 5, 6, 13 and 15 need a layer because their handlers return without one, so
        // on a group they are grey whatever menu.enabled says.
        const bool built = i == 1 || i == 2 || i == 4 || i == 8 || i == 9 || i == 11 || i == 12 || i == 14 ||
                           i == 16 || ((i == 5 || i == 6 || i == 13 || i == 15) && layer > 0) ||
                           (i == 7 && OpenLinkEditor);
        menuItems[i]->setEnabled(menu.enabled[i] && built);
        menuItems[i]->setText(q(menu.caption[i]));
    }
    if (popup) mnuLayerFeature->popup(xTreeView->viewport()->mapToGlobal(at));
    return true;
}

// The current state is read from the node's picture, so the command does nothing on a node that
// does not read as off.
void frmLayer::mnuLayerFeatureShow_Click() {
    const auto* n = tree_.Find(tree_.selected);
    if (n && modLayerTree::ReadsOff(n->picture)) toggle(n->key, true, true);
}

// Opens the editor for a layer with class number 0, or for a class node with that class's number
// and the layer of its parent node. Layers without an attribute table are passed over.
void frmLayer::mnuLayerSubLayer_Click() {
    const std::string& key = tree_.selected;
    std::int32_t classNumber = 0;
    std::int32_t i = modLayerTree::LayerOfNode(key);
    if (i <= 0) {
        // A class node beneath its layer: the number after the key's last ".".
        const auto* n = tree_.Find(key);
        if (!n) return;
        i = modLayerTree::LayerOfNode(n->parent);
        if (i <= 0) return;
        // For a key ending in ".12", rfind + 1 points at "12" and Val gives 12. Without a "." npos
        // + 1 wraps to 0 and the whole key is read.
        classNumber = static_cast<std::int32_t>(vb::Val(key.substr(key.rfind('.') + 1)));
    }
    if (!modGlobal::Layers[static_cast<std::size_t>(i)].HasAttrTable) return;
    host_.OpenSubLayerEditor(i, classNumber);
}

void frmLayer::mnuLayerProperty_Click() {
    const std::string& key = tree_.selected;
    PageHost pages;
    if (const std::int32_t i = modLayerTree::LayerOfNode(key); i > 0) {
        const std::int16_t type = modGlobal::Layers[static_cast<std::size_t>(i)].Type;
        // Layers of other types open nothing, and the return keeps a layer's key from being tried
        // as a raster name.
        if ((type >= 1 && type <= 5) || type == 10) ShowLayerProperty(pages, i);
        return;
    }
    const std::string raster = layerNames::RasterNameOfKey(key);
    if (raster.empty()) return;
    frmRasterProperty dialog(*Services(), Services()->ownerWindow());
    // The fields are filled before Form_Load, and Form_Load runs before exec opens the dialog. The
    // dialogs created further down keep the same order.
    dialog.RasterName = raster;
    dialog.Form_Load();
    dialog.exec();
}

// Builds the path handed to the add dialog: the raster group's name and "." for a raster node, the
// full name for a layer, and the key without kPrefix plus "." for another group. A group key of
// kPrefix + "Roads" gives "Roads.". A key no longer than the prefix leaves no name and opens
// nothing.
void frmLayer::mnuLayerAdd_Click() {
    const std::string& key = tree_.selected;
    if (!tree_.Find(key) || key.size() <= modLayerTree::kPrefix.size()) return;
    std::string path;
    if (key.compare(0, modLayerTree::kRasterKey.size(), modLayerTree::kRasterKey) == 0)
        path = std::string(layerNames::kRasterGroup) + ".";
    else if (const std::int32_t i = modLayerTree::LayerOfNode(key); i > 0)
        path = modGlobal::Layers[static_cast<std::size_t>(i)].Name;
    else
        path = key.substr(modLayerTree::kPrefix.size()) + ".";
    PageHost pages;
    frmLayerAdd dialog(pages, Services()->ownerWindow());
    dialog.NodePath = path;
    dialog.Form_Load();
    dialog.exec();
}

void frmLayer::mnuLayerCopy_Click() {
    const std::int32_t i = modLayerTree::LayerOfNode(tree_.selected);
    if (i <= 0) return;
    PageHost pages;
    frmLayerCopy dialog(pages, Services()->ownerWindow());
    dialog.LayerFullName = modGlobal::Layers[static_cast<std::size_t>(i)].Name;
    dialog.LayerIndex = i;
    dialog.Form_Load();
    dialog.exec();
}

// Each kind of node has its own dialog: a layer is passed by index, a raster node and a group by
// key. The key is copied, so it stays the same even if tree_.selected changes while a dialog runs.
void frmLayer::mnuLayerRename_Click() {
    const std::string key = tree_.selected;
    if (!tree_.Find(key)) return;
    PageHost pages;
    if (const std::int32_t i = modLayerTree::LayerOfNode(key); i > 0) {
        frmLayerRename dialog(pages, Services()->ownerWindow());
        dialog.LayerIndex = i;
        dialog.Form_Load();
        dialog.exec();
    } else if (key.compare(0, modLayerTree::kRasterKey.size(), modLayerTree::kRasterKey) == 0) {
        frmLayerRasterRename dialog(pages, Services()->ownerWindow());
        dialog.NodeKey = key;
        dialog.Form_Load();
        dialog.exec();
    } else {
        frmLayerGrpRename dialog(pages, Services()->ownerWindow());
        dialog.NodeKey = key;
        dialog.Form_Load();
        dialog.exec();
    }
}

void frmLayer::mnuLayerGrpMove_Click() {
    const std::int32_t i = modLayerTree::LayerOfNode(tree_.selected);
    if (i <= 0) return;
    PageHost pages;
    frmLayerGrpMove dialog(pages, Services()->ownerWindow());
    dialog.LayerFullName = modGlobal::Layers[static_cast<std::size_t>(i)].Name;
    dialog.LayerIndex = i;
    dialog.Form_Load();
    dialog.exec();
}

void frmLayer::mnuLayerFeatureHide_Click() {
    const auto* n = tree_.Find(tree_.selected);
    if (n && modLayerTree::ReadsOn(n->picture)) toggle(n->key, true, false);
}

void frmLayer::mnuLayerDel_Click() {
    // A copy, because the key is still needed for tree_.Remove at the end, when tree_.selected may
    // have changed.
    const std::string key = tree_.selected;
    if (!tree_.Find(key)) return;
    std::int32_t idx = 0;
    const auto kind = modLayerTree::KindOfNode(key, idx);
    const char* question = kind == modLayerTree::NodeKind::Layer    ? "このレイヤを削除します。\nよろしいですか？"
                           : kind == modLayerTree::NodeKind::Raster ? "このラスタを削除します。\nよろしいですか？"
                                                                    : "この階層グループのレイヤを全て削除します。\nよろしいですか？";
    if (ui::MsgBox(question, ui::OkCancel | ui::Exclamation, modGlobal::MainTitle) != ui::ResOk)
        return;
    Busy busy;
    bool changed = false;
    if (kind == modLayerTree::NodeKind::Raster) {
        const std::string head = modLayerTree::kRasterKey + ".";
        // The raster's name is what follows kRasterKey and the "."; a key no longer than that
        // gives an empty name.
        const std::string name = key.size() > head.size() ? key.substr(head.size()) : std::string();
        for (std::int32_t n = 1; n <= modGlobal::RasterSettings.UBound(); ++n)
            if (modGlobal::RasterSettings[static_cast<std::size_t>(n)].Name == name) {
                changed = modRaster::DeleteRasterLayer(*Services(), n);
                // The loop ends with the first match, since the deletion may have changed the
                // table it walks.
                break;
            }
    } else {
        const std::vector<std::int32_t> victims =
            kind == modLayerTree::NodeKind::Layer ? std::vector<std::int32_t>{idx}
                                                  : modLayerTree::GroupMembers(key.substr(modLayerTree::kPrefix.size()));
        // The |= form calls DeleteLayer for each victim; a short-circuiting || would skip the rest
        // after the first success.
        for (const std::int32_t i : victims) changed |= modLayerTree::DeleteLayer(Services()->map(), i);
        if (changed) host_.ClearSelection();
    }
    // When nothing was deleted the node stays in the tree and no signal goes out.
    if (!changed) return;
    Services()->map().KvrReDraw();
    tree_.Remove(key);
    emit Events().layersChanged();
}

// The order of steps matters: the node moves in the tree, the layers are sorted to match, the
// table is saved in that new order, and only then is the panel rebuilt. MoveUp returning false
// ends the command with nothing saved.
void frmLayer::mnuTreeMoveUp_Click() {
    const std::string key = tree_.selected;
    try {
        if (!tree_.MoveUp(key)) return;
        modLayerTree::ReorderLayersByTree(tree_);
        modFunc::SaveLayerTable(modGlobal::ProjFilePath);
        SetNodeList();
        setFocus();
    } catch (const std::exception&) {
        ui::MsgBox("レイヤツリー構築中に問題が発生しました。", ui::OkOnly);
    }
}

// Returning true keeps the tree widget from treating a drag or drop as its own; other events go on
// to the base class.
bool frmLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == xTreeView || watched == xTreeView->viewport()) {
        if (fileDrop::AnswerDrag(event)) return true;
        if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            const QStringList files = fileDrop::DroppedFiles(e->mimeData());
            // The paths are copied out and the drop is accepted before the handler starts, as that
            // may open dialogs and run for a long time.
            e->acceptProposedAction();
            xTreeView_OLEDragDrop(files);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmLayer::xTreeView_OLEDragDrop(const QStringList& dropped) {
    setFocus();
    std::vector<std::string> files;
    for (const QString& f : dropped) files.push_back(f.toStdString());
    host_.CloseImportDialog();
    if (files.empty()) return;
    if (!modRasterDrop::IsImageDrop(files)) return dropData(std::move(files));
    std::int32_t layer = 0;
    // With a single raster layer no question is asked and layer stays 0. A negative answer ends
    // the drop before any image is registered.
    if (modGlobal::RasterSettings.UBound() > 1) {
        layer = host_.ChooseRasterLayer(this);
        if (layer < 0) return;
    }
    modRasterDrop::ImageDropResult result;
    {
        // The wait window gives the windows back however the loop ends.
        Busy busy;
        WaitScope wait(Services()->ownerWindow(), "只今、描画中です。しばらくお待ちください．．．", true);
        result = modRasterDrop::RegisterDroppedImages(*Services(), files, layer, [&](const std::string& path) {
            // The abort is looked at before each file, so an image already being registered is
            // finished first.
            if (WaitScope::aborted()) return false;
            wait.setText(path);
            wait.pump(true);
            return true;
        });
    }
    // The flag is global; left set, it would look like an abort to the next command that reads it.
    modGlobal::AbortRequested = false;
    try {
        modRasterDrop::FinishImageDrop(*Services(), result);
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
    }
}

// Checks all the files before importing any, so a drop of mixed kinds returns with nothing
// changed. After that come the options question, the import with the panel disabled and drawing
// off, and finally the signals and the redraw.
void frmLayer::dropData(std::vector<std::string> files) {
    namespace G = modGlobal;
    std::string kind;
    try {
        // Every file must be of the first one's kind; the cleaned paths are imported. A file
        // of no kind is named, as every road that opens a data file names it.
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string k = modImport::DetectFormat(files[i]);
            if (k.empty()) return modImport::TellUnopenable(files[i]);
            if (i > 0 && k != kind) return;
            if (i == 0) kind = k;
        }
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
        return;
    }
    // A project file is opened, not imported.
    if (kind == "kvp") return;
    // files.front() needs a non-empty list, which xTreeView_OLEDragDrop makes sure of. Options are
    // asked for only when PresetImportOptions returns true, and a refusal leaves before the panel
    // is disabled.
    if (modImport::PresetImportOptions(kind) && !Services()->AskLoadOptions(kind, files.front())) return;

    QWidget* main = Services()->ownerWindow();
    mapcontrol::IKelvra4& map = Services()->map();
    try {
        Busy busy;
        // Switched off again on both the normal and the error path; a new way out of this block
        // has to do the same.
        host_.ShowStillPicture(true);
        // An optional lets reset() end this before the final redraw. When an exception leaves the
        // block, its destructor ends it before the catch code runs.
        std::optional<DrawingOff> drawingOff(std::in_place, map);
        setEnabled(false);
        {
            // One wait window for all the files; the abort is seen after the file at hand.
            WaitScope wait(main, "只今、描画中です。しばらくお待ちください．．．", true);
            // Files of this kind go through one call as a single comma-joined list: a.sdf and
            // b.sdf become "a.sdf,b.sdf". Other kinds get one call per file.
            if (kind == "SDF") {
                std::string list;
                for (const auto& f : files) list.append(list.empty() ? "" : ",").append(f);
                modImport::OpenDataFile(map, main, list);
            } else {
                for (const auto& f : files) {
                    modImport::OpenDataFile(map, main, f);
                    // Sent after each file, so an abort after the second of three still marks the
                    // project as changed.
                    emit Events().contentChanged();
                    if (G::AbortRequested) break;
                }
            }
        }
        QCoreApplication::processEvents();
        modImport::ShowImportedData(map);
        // Ended here so that the receivers of layersChanged and the KvrReDraw below work with
        // drawing restored.
        drawingOff.reset();
        emit Events().layersChanged();
        G::AbortRequested = false;
        host_.ShowStillPicture(false);
        map.KvrReDraw();
    } catch (const std::exception& err) {
        host_.ShowStillPicture(false);
        modFunc::ShowErrorMessage(err);
    }
    // Reached after success and failure alike; without it an error during import would leave the
    // panel disabled.
    setEnabled(true);
    G::AbortRequested = false;
}

}  // namespace dorn
