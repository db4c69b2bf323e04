/*
 * Puts the visibility tree of layers and rasters on screen and lets the mouse and a context menu
 * switch its nodes. The state lives in tree_; the widget holds a copy of its keys, texts and
 * pictures, and the node keys link the two. A click or menu choice goes to tree_, which answers
 * with the positions whose picture changed, and showImages updates just those. The layout stays
 * untouched until cmdApply_Click hands the tree to the host.
 */
#include "app/printobjects/settings/frmPrintLayer.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "app/startup/modFunc.h"
#include "app/startup/form_support.h"
#include "common/ui/treeview.h"

namespace dorn {
namespace {

using form_units::q;

}  // namespace

frmPrintLayer::frmPrintLayer(PageSettingsHost& host, QWidget* parent) : SettingsDialog(parent), host_(host) {
    setWindowTitle("表示レイヤの設定");
    Frame1 = new QGroupBox("レイヤ");
    xTreeView = new ui::TreeView;
    xTreeView->setImageList(&imgList);
    xTreeView->setIconSize(QSize(16, 16));
    xTreeView->setUniformRowHeights(true);
    // Mouse events reach the viewport, not the tree widget itself, so the filter has to sit there.
    xTreeView->viewport()->installEventFilter(this);
    auto* frameBox = new QVBoxLayout(Frame1);
    frameBox->addWidget(xTreeView);
    cmdApply->setDefault(true);
    arrange(Frame1);
    resize(320, 420);

    mnuLayerFeature = new QMenu(this);
    mnuLayerFeatureShow = mnuLayerFeature->addAction("表示(&E)");
    mnuLayerFeatureHide = mnuLayerFeature->addAction("非表示(&D)");
    connect(mnuLayerFeatureShow, &QAction::triggered, this, [this] { mnuLayerFeatureShow_Click(); });
    connect(mnuLayerFeatureHide, &QAction::triggered, this, [this] { mnuLayerFeatureHide_Click(); });

    SetNodeList();
}

void frmPrintLayer::BuildLayerIcons() {
    imgList.clear();
    // The cache is filled from imgList by key, so it must be emptied with it, or a layer whose
    // icon was redrawn would keep its old picture.
    icons_.clear();
    for (const auto& icon : modPrintLayer::StaticImages()) imgList.add(q(icon.key), icon.image);
    for (const auto& icon : modPrintLayer::BuildLayerIcons(host_)) imgList.add(q(icon.key), icon.image);
}

// Converts an image to an icon at its first use and serves it from icons_ afterwards; a key
// without a picture gives an empty icon. The reference points into the hash, so use it before the
// next call, which may insert.
const QIcon& frmPrintLayer::iconOf(const std::string& imageKey) {
    const QString key = q(imageKey);
    auto it = icons_.find(key);
    if (it == icons_.end()) {
        const QImage img = imgList.image(key);
        it = icons_.insert(key, img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
    }
    return *it;
}

void frmPrintLayer::SetNodeList() {
    xTreeView->setUpdatesEnabled(false);
    xTreeView->clearNodes();
    try {
        BuildLayerIcons();
        tree_.SetNodeList(host_);
        const auto& nodes = tree_.Nodes();
        // Parents come ahead of their children, since tree_ appends a child under a parent it
        // already has; addNode can therefore name the parent's key.
        for (const auto& n : nodes) {
            const QString parent = n.parent < 0 ? QString() : q(nodes[static_cast<std::size_t>(n.parent)].key);
            xTreeView->addNode(parent, q(n.key), q(n.text));
            xTreeView->nodeItem(q(n.key))->setIcon(0, iconOf(n.image));
        }
        // Expanded in a second pass, once the nodes have their children.
        for (const auto& n : nodes)
            if (n.expanded) xTreeView->setNodeExpanded(q(n.key), true);
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
    }
    // Reached after an error too, as the catch above ends it there; otherwise the tree would stay
    // frozen.
    xTreeView->setUpdatesEnabled(true);
}

void frmPrintLayer::showImages(const std::vector<std::int32_t>& positions) {
    const auto& nodes = tree_.Nodes();
    for (std::int32_t p : positions) {
        const auto& n = nodes[static_cast<std::size_t>(p)];
        if (auto* item = xTreeView->nodeItem(q(n.key))) item->setIcon(0, iconOf(n.image));
    }
}

bool frmPrintLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == xTreeView->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        xTreeView_MouseUp(e->button(), e->position().toPoint());
    }
    return QDialog::eventFilter(watched, event);
}

void frmPrintLayer::xTreeView_MouseUp(Qt::MouseButton button, const QPoint& pos) {
    // Only a press on the node itself counts, not on its expander.
    QTreeWidgetItem* item = xTreeView->itemAt(pos);
    if (item && !xTreeView->visualItemRect(item).contains(pos)) item = nullptr;
    const std::int32_t node = item ? tree_.Find(ui::TreeView::itemKey(item).toStdString()) : -1;
    if (button == Qt::RightButton) {
        if (node >= 0) {
            // The menu actions run later and find their node by the selected key, so the node
            // under the mouse has to become current first.
            xTreeView->setCurrentItem(item);
            const auto popup = modPrintLayer::PopupFor(tree_.Nodes()[static_cast<std::size_t>(node)]);
            if (popup.opens) {
                mnuLayerFeatureShow->setText(q(popup.show));
                mnuLayerFeatureHide->setText(q(popup.hide));
                mnuLayerFeature->popup(xTreeView->viewport()->mapToGlobal(pos));
            }
        }
    } else if (node >= 0) {
        Hourglass hourglass;
        showImages(tree_.Click(node));
    }
    QCoreApplication::processEvents();
}

void frmPrintLayer::mnuLayerFeatureShow_Click() {
    const std::int32_t node = tree_.Find(xTreeView->selectedKey().toStdString());
    if (node < 0) return;
    Hourglass hourglass;
    showImages(tree_.ShowItem(node));
}

void frmPrintLayer::mnuLayerFeatureHide_Click() {
    const std::int32_t node = tree_.Find(xTreeView->selectedKey().toStdString());
    if (node < 0) return;
    Hourglass hourglass;
    showImages(tree_.HideItem(node));
}

void frmPrintLayer::cmdApply_Click() { tree_.Apply(host_); }

}  // namespace dorn
