#include "app/attributes/grid_fill.h"

#include "common/vb/numbers.h"

namespace dorn::gridfill {

void markLink(ui::Grid& grid, int col, int row) {
    grid.setForeColor(ui::CellRange(col, row), QColor(0, 0, 255));
    grid.setUnderline(ui::CellRange(col, row), true);
}

bool columnIsNumeric(const ui::Grid& grid, int col, bool emptyCounts) {
    const int rows = grid.maxRows();
    if (rows < 1) return false;
    for (int r = 1; r <= rows; ++r) {
        const QString t = grid.text(col, r);
        if (t.isEmpty()) {
            if (!emptyCounts) return false;
            continue;
        }
        if (!vb::IsNumeric(t.toStdString())) return false;
    }
    return true;
}

}  // namespace dorn::gridfill
