#pragma once
// A list of pictures addressed by position (from 1) and by key, for the tree view and
// the forms' toolbars and image combos.

#include <QHash>
#include <QImage>
#include <QString>
#include <vector>

namespace dorn::ui {

class ImageList {
public:
    // False, and nothing added, when the key is not empty and already used.
    bool add(const QString& key, const QImage& image);
    // Positions count from 1; a missing position is ignored.
    void remove(int position);
    void clear() {
        items_.clear();
        positions_.clear();
    }
    int count() const { return int(items_.size()); }
    // 0 when the key is missing.
    int indexOf(const QString& key) const;
    QImage image(int position) const;
    QImage image(const QString& key) const { return image(indexOf(key)); }

private:
    struct Item {
        QString key;
        QImage image;
    };
    std::vector<Item> items_;
    QHash<QString, int> positions_;  // key -> position, for lists of thousands of pictures
};

}  // namespace dorn::ui
