#pragma once
// What the attribute and linked-table grids share when they are filled.

#include <QString>

#include "common/ui/grid.h"

namespace dorn::gridfill {

// A cell whose text begins "http://" (exact lower case) is a link: blue and underlined.
inline bool isLinkText(const QString& text) { return text.startsWith(QLatin1String("http://"), Qt::CaseSensitive); }
void markLink(ui::Grid& grid, int col, int row);

// Whether every data row of the column holds a number (or, when emptyCounts, an empty
// text); false for a grid without data rows. Stops at the first cell that is not.
bool columnIsNumeric(const ui::Grid& grid, int col, bool emptyCounts);

}  // namespace dorn::gridfill
