/*
 * Turns the cell notes gathered during a grid fill into formatting, and tells whether a whole
 * column is numeric.
 */
#include "app/attributes/grid_fill.h"

namespace dorn::gridfill {

bool CellMarks::columnNumeric(int col) const {
    const int n = rows();
    if (n < 1 || col < first_ || col >= first_ + cols_) return false;
    for (int r = 1; r <= n; ++r)
        if (!numericAt(col, r)) return false;
    return true;
}

void CellMarks::markLinks(ui::Grid& grid) const {
    for (auto [c, r] : links_) {
        grid.setForeColor(ui::CellRange(c, r), QColor(0, 0, 255));
        grid.setUnderline(ui::CellRange(c, r), true);
    }
}

void CellMarks::staticTextWhereNotNumeric(ui::Grid& grid) const {
    const int n = rows();
    for (int c = first_; c < first_ + cols_; ++c) {
        int start = 0;
        // Goes one row past the end, where text is false, so that a run reaching the last row is
        // closed too: with text in rows 2 and 3 of 3, the range is set at r = 4.
        for (int r = 1; r <= n + 1; ++r) {
            const bool text = r <= n && !numericAt(c, r);
            if (text && !start) start = r;
            if (!text && start) {
                grid.setStaticText(ui::CellRange(c, start, c, r - 1));
                start = 0;
            }
        }
    }
}

}  // namespace dorn::gridfill
