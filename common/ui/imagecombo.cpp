/*
 * Fills a combo box with items that have an icon and no text, and translates between item numbers,
 * which start at 1, and Qt's indexes, which start at 0.
 */
#include "common/ui/imagecombo.h"

#include <QIcon>
#include <QPixmap>

namespace dorn::ui {

ImageCombo::ImageCombo(QWidget* parent, QSize pictureSize) : QComboBox(parent) {
    setIconSize(pictureSize);
    setMinimumContentsLength(0);
    setSizeAdjustPolicy(AdjustToContents);
}

QImage ImageCombo::blankPicture() const {
    QImage img(iconSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

int ImageCombo::addPicture(const QImage& picture, const QImage& selectedPicture) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(picture), QIcon::Normal);
    // List views draw a highlighted item in the Selected mode, menu-style pop-ups in Active.
    const QPixmap selected = QPixmap::fromImage(selectedPicture.isNull() ? picture : selectedPicture);
    icon.addPixmap(selected, QIcon::Selected);
    icon.addPixmap(selected, QIcon::Active);
    addItem(icon, QString());
    return count();
}

void ImageCombo::setSelectedItem(int item) {
    // Item 0 passes the test and becomes index -1, Qt's value for no selection; with 3 items, 3
    // selects index 2 and 4 is ignored.
    if (item >= 0 && item <= count()) setCurrentIndex(item - 1);
}

}  // namespace dorn::ui
