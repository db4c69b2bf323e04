/*
 * Fits whole cells into a surface and works out the scroll range and cell positions from the
 * resulting counts. computeGrid comes first; its rows and columns feed the other two functions,
 * which keep no state.
 */
#include "picturelist/grid_layout.h"

#include "common/vb/numbers.h"

namespace dorn::picturelist {

GridLayout computeGrid(const GridInput& in) {
    GridLayout g;
    const long long height = static_cast<long long>(vb::roundHalfEven(in.surfaceHeight));
    const long long width = static_cast<long long>(vb::roundHalfEven(in.surfaceWidth));
    const long long rowStep = in.cellHeight + 20 + (in.labelEnable ? in.captionHeight : 0);
    const long long colStep = in.cellWidth + 20;
    g.rows = rowStep > 0 ? static_cast<int>(height / rowStep) : 0;
    g.columns = colStep > 0 ? static_cast<int>(width / colStep) : 0;
    // Fit is judged on the full width, then columns are recounted beside the bar: with a step of
    // 1820 and a bar of 255, width 5500 drops from 3 columns to 2.
    if (static_cast<long long>(g.rows) * g.columns >= in.fileCount && in.scrollAuto) {
        g.scrollBarVisible = false;
    } else {
        g.scrollBarVisible = true;
        g.columns = colStep > 0 ? static_cast<int>((width - in.scrollBarWidth) / colStep) : 0;
    }
    // Keeps cellPlace from dividing by zero on a surface narrower than one cell.
    if (g.columns <= 0) g.columns = 1;
    if (g.rows < 0) g.rows = 0;
    return g;
}

int scrollMaximum(int fileCount, int columns, int rows) {
    if (columns <= 0) return 0;
    // Rounds up: 10 items in 3 columns need 4 rows, so 3 visible rows give a maximum of 1.
    const int needed = fileCount / columns + (fileCount % columns > 0 ? 1 : 0);
    return needed < rows ? 0 : needed - rows;
}

CellPlace cellPlace(int k, int columns, int cellWidth, int cellHeight, int captionHeight, bool labelEnable) {
    const int col = (k - 1) % columns, row = (k - 1) / columns;
    return CellPlace{20 + col * cellWidth, 20 + row * (cellHeight + (labelEnable ? captionHeight : 0))};
}

}  // namespace dorn::picturelist
