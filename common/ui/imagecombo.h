#pragma once
// A drop-down list of pictures without text (line-type samples): items count from 1,
// each with a picture and the picture shown while it is highlighted. A pick by the user
// is QComboBox::activated.

#include <QComboBox>
#include <QImage>

namespace dorn::ui {

class ImageCombo : public QComboBox {
    Q_OBJECT
public:
    // Pictures of this size (150 x 16 for the line samples) make up the list.
    explicit ImageCombo(QWidget* parent = nullptr, QSize pictureSize = QSize(150, 16));

    // A blank picture of the list's size, for the caller to draw a sample into.
    QImage blankPicture() const;
    // Returns the new item's number.
    int addPicture(const QImage& picture, const QImage& selectedPicture);
    int itemCount() const { return count(); }
    // 0 when nothing is selected.
    int selectedItem() const { return currentIndex() + 1; }
    // 0 selects nothing; a number beyond the list is ignored.
    void setSelectedItem(int item);
};

}  // namespace dorn::ui
