/*
 * Keeps a keyed index over a QTreeWidget. addNode creates the item, stores the key in its data and
 * records it in the hash and the insertion-order list. Lookups go from key to item through the
 * hash, while clicks and the selection go from item to key through the data. The two stay in step
 * only while nodes are added and cleared through these methods.
 */
#include "common/ui/treeview.h"

#include <QHeaderView>
#include <QPixmap>

#include "common/ui/imagelist.h"

namespace dorn::ui {

namespace {
constexpr int kKeyRole = Qt::UserRole + 1;
}

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { emit NodeClick(item->data(0, kKeyRole).toString()); });
}

void TreeView::setImageList(const ImageList* images) { images_ = images; }

bool TreeView::addNode(const QString& parentKey, const QString& key, const QString& text, const QString& imageKey) {
    // Refusals come before an item is made, so a failed call leaves the tree as it was. An empty
    // key is refused because it means the top level as a parent.
    if (key.isEmpty() || nodes_.contains(key)) return false;
    QTreeWidgetItem* parent = nullptr;
    if (!parentKey.isEmpty()) {
        parent = nodes_.value(parentKey);
        if (!parent) return false;
    }
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setData(0, kKeyRole, key);
    if (images_ && !imageKey.isEmpty()) {
        const QImage img = images_->image(imageKey);
        if (!img.isNull()) item->setIcon(0, QIcon(QPixmap::fromImage(img)));
    }
    nodes_.insert(key, item);
    order_.push_back(key);
    return true;
}

QString TreeView::itemKey(const QTreeWidgetItem* item) { return item ? item->data(0, kKeyRole).toString() : QString(); }

QString TreeView::nodeText(const QString& key) const {
    const auto* item = nodes_.value(key);
    return item ? item->text(0) : QString();
}

int TreeView::childCount(const QString& key) const {
    const auto* item = nodes_.value(key);
    return item ? item->childCount() : 0;
}

void TreeView::clearNodes() {
    // This deletes the items, so the hash must be emptied with it or it would hand out dangling
    // pointers.
    clear();
    nodes_.clear();
    order_.clear();
}

void TreeView::setNodeExpanded(const QString& key, bool expanded) {
    if (auto* item = nodes_.value(key)) item->setExpanded(expanded);
}

bool TreeView::isNodeExpanded(const QString& key) const {
    const auto* item = nodes_.value(key);
    return item && item->isExpanded();
}

bool TreeView::selectNode(const QString& key) {
    auto* item = nodes_.value(key);
    if (!item) return false;
    setCurrentItem(item);
    return true;
}

QString TreeView::selectedKey() const {
    const auto* item = currentItem();
    // An item can be current without being selected, so both are required.
    return item && item->isSelected() ? item->data(0, kKeyRole).toString() : QString();
}

}  // namespace dorn::ui
