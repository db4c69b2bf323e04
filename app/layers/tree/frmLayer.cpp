#include "app/layers/tree/frmLayer.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

#include "app/layers/tree/modLegendIcons.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/vb/numbers.h"
#include "common/ui/tabcontrol.h"
#include "common/ui/treeview.h"

namespace dorn {
namespace {

constexpr int kTwipsPerPixel = 15;

QString q(const std::string& s) { return QString::fromStdString(s); }

// The hourglass for the scope of a command.
struct Busy {
    Busy() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QGuiApplication::restoreOverrideCursor(); }
};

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

}  // namespace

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

frmLayer::frmLayer(LayerPanelHost& host, QWidget* parent)
    : QWidget(parent ? parent : host.MainWindow(), Qt::Tool), host_(host) {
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
    menuItems.assign(17, nullptr);
    for (int i = 1; i <= 16; ++i) {
        if (i == 3 || i == 10) menuItems[i] = mnuLayerFeature->addSeparator();
        else menuItems[i] = mnuLayerFeature->addAction(kCaptions[i]);
    }
    connect(menuItems[1], &QAction::triggered, this, [this] { mnuLayerFeatureShow_Click(); });
    connect(menuItems[2], &QAction::triggered, this, [this] { mnuLayerFeatureHide_Click(); });
    connect(menuItems[8], &QAction::triggered, this, [this] { mnuLayerSubLayer_Click(); });

    connect(xTreeView, &ui::TreeView::NodeClick, this, [this](const QString& key) { xTreeView_NodeClick(key.toStdString()); });
    connect(xTreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { xTreeView_DblClick(); });
    connect(xTreeView, &QWidget::customContextMenuRequested, this, [this](QPoint at) { xTreeView_RightPress(at); });
}

void frmLayer::showEvent(QShowEvent* event) {
    if (!placed_) {
        // First use: below the main window's tool band, a little in from its left.
        placed_ = true;
        const QWidget* main = host_.MainWindow();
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

void frmLayer::Unload() {
    unloading_ = true;
    close();
}

void frmLayer::readViewState() {
    for (const auto& node : std::vector<modLayerTree::TreeNode>(tree_.Nodes())) {
        if (auto* n = tree_.Find(node.key)) n->expanded = xTreeView->isNodeExpanded(q(node.key));
    }
    tree_.selected = xTreeView->selectedKey().toStdString();
}

void frmLayer::SetNodeList() {
    Busy busy;
    lstEx->clear();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    readViewState();
    try {
        const auto icons = modLegendIcons::BuildLegendIcons(host_.Map());
        // Back to the stock pictures alone.
        imgList.clear();
        for (const auto& icon : modLegendIcons::StockPictures()) imgList.add(q(icon.key), icon.image);
        imgList32.clear();
        for (const auto& icon : icons.small)
            if (!imgList.add(q(icon.key), icon.image)) modFunc::ShowErrorMessage("キーが重複しています: " + icon.key, 35602);
        for (const auto& icon : icons.large) imgList32.add(q(icon.key), icon.image);
        modLayerTree::RebuildTree(tree_, legend_);
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
    }
    showTree();
    modLayerTree::UpdateAddFigureButton(tree_, tree_.selected, host_);
}

void frmLayer::showTree() {
    xTreeView->clearNodes();
    for (const auto& n : tree_.Nodes()) xTreeView->addNode(q(n.parent), q(n.key), q(n.text), q(n.picture));
    for (const auto& n : tree_.Nodes()) xTreeView->setNodeExpanded(q(n.key), n.expanded);
    if (!tree_.selected.empty()) xTreeView->selectNode(q(tree_.selected));
    lstEx->clear();
    for (const auto& item : legend_) {
        auto* li = new QListWidgetItem(q(item.text), lstEx);
        li->setData(Qt::UserRole, q(item.key));
        if (!item.icon.empty()) li->setIcon(QIcon(QPixmap::fromImage(imgList32.image(q(item.icon)))));
    }
}

void frmLayer::syncPictures() {
    for (const auto& n : tree_.Nodes()) {
        QTreeWidgetItem* item = xTreeView->nodeItem(q(n.key));
        if (!item) continue;
        const QImage img = n.picture.empty() ? QImage() : imgList.image(q(n.picture));
        item->setIcon(0, img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
    }
}

void frmLayer::toggle(const std::string& key, bool explicitCommand, bool show) {
    Busy busy;
    modLayerTree::ToggleNodeVisibility(tree_, key, explicitCommand, show, host_, drawBeforeToggle_);
    syncPictures();
}

void frmLayer::xTreeView_NodeClick(const std::string& key) {
    if (!tree_.Find(key)) return;
    tree_.selected = key;
    if (tree_.HasChildren(key)) {
        if (key == "Root") return;
        toggle(key, false, false);
        if (key.compare(0, modLayerTree::kRasterKey.size(), modLayerTree::kRasterKey) == 0) host_.ReloadViewRasters();
    } else {
        modLayerTree::UpdateAddFigureButton(tree_, key, host_);
    }
}

void frmLayer::xTreeView_DblClick() {
    const std::string key = xTreeView->selectedKey().toStdString();
    if (key.empty() || tree_.HasChildren(key) || key == "Root") return;
    try {
        toggle(key, false, false);
        if (key.compare(0, modLayerTree::kRasterKey.size(), modLayerTree::kRasterKey) == 0) host_.ReloadViewRasters();
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
    }
}

bool frmLayer::xTreeView_RightPress(QPoint at, bool popup) {
    QTreeWidgetItem* item = xTreeView->itemAt(at);
    if (!item) return false;
    const std::string key = item->data(0, Qt::UserRole + 1).toString().toStdString();
    modLayerTree::UpdateAddFigureButton(tree_, key, host_);
    xTreeView->selectNode(q(key));
    tree_.selected = key;
    const auto menu = modLayerTree::ContextMenuFor(tree_, key);
    if (!menu.opens) return false;
    for (int i = 1; i <= 16; ++i) {
        if (i == 3 || i == 10) continue;
        // Commands that are not part of this panel yet stay disabled rather than doing nothing.
        const bool built = i == 1 || i == 2 || i == 8;
        menuItems[i]->setEnabled(menu.enabled[i] && built);
        menuItems[i]->setText(q(menu.caption[i]));
    }
    if (popup) mnuLayerFeature->popup(xTreeView->viewport()->mapToGlobal(at));
    return true;
}

void frmLayer::mnuLayerFeatureShow_Click() {
    const auto* n = tree_.Find(tree_.selected);
    if (n && modLayerTree::ReadsOff(n->picture)) toggle(n->key, true, true);
}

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
        classNumber = static_cast<std::int32_t>(vb::Val(key.substr(key.rfind('.') + 1)));
    }
    if (!modGlobal::Layers[static_cast<std::size_t>(i)].HasAttrTable) return;
    host_.OpenSubLayerEditor(i, classNumber);
}

void frmLayer::mnuLayerFeatureHide_Click() {
    const auto* n = tree_.Find(tree_.selected);
    if (n && modLayerTree::ReadsOn(n->picture)) toggle(n->key, true, false);
}

}  // namespace dorn
