#pragma once
// A tree of nodes addressed by unique keys, each with a picture from an image list.

#include <QHash>
#include <QTreeWidget>

namespace dorn::ui {

class ImageList;

class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);

    // The pictures come from this list by key; it must outlive the tree.
    void setImageList(const ImageList* images);

    // Adds a node as the last child of parentKey (empty: at the top). False, and nothing
    // added, when the key is already used or the parent does not exist.
    bool addNode(const QString& parentKey, const QString& key, const QString& text, const QString& imageKey = {});
    bool contains(const QString& key) const { return nodes_.contains(key); }
    QString nodeText(const QString& key) const;
    int childCount(const QString& key) const;
    // Keys in the order the nodes were added.
    QStringList keys() const { return order_; }
    void clearNodes();

    void setNodeExpanded(const QString& key, bool expanded);
    bool isNodeExpanded(const QString& key) const;
    // False for a missing key.
    bool selectNode(const QString& key);
    // Empty when no node is selected.
    QString selectedKey() const;

    // The key of a node's item; empty for nullptr.
    static QString itemKey(const QTreeWidgetItem* item);

    // The node's item, for the test driver; nullptr for a missing key.
    QTreeWidgetItem* nodeItem(const QString& key) const { return nodes_.value(key); }

signals:
    // A node was clicked by the user.
    void NodeClick(const QString& key);

private:
    const ImageList* images_ = nullptr;
    QHash<QString, QTreeWidgetItem*> nodes_;
    QStringList order_;
};

}  // namespace dorn::ui
