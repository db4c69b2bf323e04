#include "common/ui/imagelist.h"

namespace dorn::ui {

bool ImageList::add(const QString& key, const QImage& image) {
    if (!key.isEmpty() && indexOf(key) != 0) return false;
    items_.push_back({key, image});
    return true;
}

void ImageList::remove(int position) {
    if (position >= 1 && position <= count()) items_.erase(items_.begin() + (position - 1));
}

int ImageList::indexOf(const QString& key) const {
    if (key.isEmpty()) return 0;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].key == key) return int(i) + 1;
    return 0;
}

QImage ImageList::image(int position) const {
    return position >= 1 && position <= count() ? items_[position - 1].image : QImage();
}

}  // namespace dorn::ui
