/*
 * Keeps pictures in a vector, with a hash from key to position beside it; both have to change
 * together, since a lookup by key reads only the hash.
 */
#include "common/ui/imagelist.h"

namespace dorn::ui {

bool ImageList::add(const QString& key, const QImage& image) {
    if (!key.isEmpty() && indexOf(key) != 0) return false;
    items_.push_back({key, image});
    // The picture is already in the vector, so count() is its position from 1.
    if (!key.isEmpty()) positions_.insert(key, count());
    return true;
}

void ImageList::remove(int position) {
    if (position < 1 || position > count()) return;
    items_.erase(items_.begin() + (position - 1));
    // The pictures behind it move up one place.
    positions_.clear();
    for (int i = 0; i < count(); ++i)
        if (!items_[std::size_t(i)].key.isEmpty()) positions_.insert(items_[std::size_t(i)].key, i + 1);
}

int ImageList::indexOf(const QString& key) const {
    if (key.isEmpty()) return 0;
    return positions_.value(key, 0);
}

QImage ImageList::image(int position) const {
    return position >= 1 && position <= count() ? items_[std::size_t(position) - 1].image : QImage();
}

}  // namespace dorn::ui
