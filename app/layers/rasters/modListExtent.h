#pragma once
// A list box that can be scrolled sideways as far as its widest text needs.

#include <optional>

#include <QString>

class QListWidget;

namespace dorn::modListExtent {

// Adds text (at index when given) and widens the list's horizontal extent to the text's
// width, measured with the font of the list's parent window, plus 4 pixels, when that is
// more than the extent so far. The extent only grows.
void WidenListBoxExtent(QListWidget& listBox, const QString& text, std::optional<int> index = std::nullopt);

// The extent in pixels; 0 before any text.
int HorizontalExtent(const QListWidget& listBox);

}  // namespace dorn::modListExtent
