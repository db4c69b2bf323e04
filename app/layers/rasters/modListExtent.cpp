/*
 * Adds rows to a list box and keeps the widest extent so far in a dynamic property of the widget
 * itself, so the value lives exactly as long as the list.
 */
#include "app/layers/rasters/modListExtent.h"

#include <QFontMetrics>
#include <QListWidget>

namespace dorn::modListExtent {
namespace {
constexpr const char* kExtent = "horizontalExtent";
}

int HorizontalExtent(const QListWidget& listBox) { return listBox.property(kExtent).toInt(); }

void WidenListBoxExtent(QListWidget& listBox, const QString& text, std::optional<int> index) {
    auto* item = new QListWidgetItem(text);
    if (index) listBox.insertItem(*index, item);
    else listBox.addItem(item);
    const QWidget* form = listBox.window();
    const QFont font = form && form != &listBox ? form->font() : listBox.font();
    const int width = QFontMetrics(font).horizontalAdvance(text);
    const int current = HorizontalExtent(listBox);
    // With an extent of 120, a text 130 wide raises it to 134, while one 110 wide leaves it at
    // 120.
    const int extent = width + 4 > current ? width + 4 : current;
    if (extent != current) listBox.setProperty(kExtent, extent);
    // Every row as wide as the extent: the list scrolls exactly that far.
    const int height = QFontMetrics(listBox.font()).height() + 2;
    for (int i = 0; i < listBox.count(); ++i) listBox.item(i)->setSizeHint(QSize(extent, height));
}

}  // namespace dorn::modListExtent
