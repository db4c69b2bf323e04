#pragma once
// What the attribute and linked-table grids share when they are filled: what each cell
// holds is noted while the rows are written and applied once they stand, so that a fill of
// 10^5 rows reads every value once.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ui/grid.h"

namespace dorn::gridfill {

// A cell whose text begins "http://" (exact lower case) is a link: blue and underlined.
inline bool isLinkText(std::string_view text) { return text.starts_with("http://"); }

class CellMarks {
public:
    // The value columns firstCol .. firstCol + cols - 1.
    CellMarks(int firstCol, int cols) : first_(firstCol), cols_(cols) {}
    void reserveRows(std::int64_t rows) { numeric_.reserve(std::size_t(rows) * std::size_t(cols_)); }
    // Cells are noted row by row, column by column.
    void note(int col, int row, bool numeric, std::string_view text) {
        numeric_.push_back(numeric);
        if (isLinkText(text)) links_.emplace_back(col, row);
    }
    int rows() const { return cols_ ? int(numeric_.size() / std::size_t(cols_)) : 0; }
    // At least one row, and every row's cell of the column numeric.
    bool columnNumeric(int col) const;
    // Link cells blue and underlined.
    void markLinks(ui::Grid& grid) const;
    // Runs of cells of a column that are not numeric become static text, one step a run.
    void staticTextWhereNotNumeric(ui::Grid& grid) const;

private:
    bool numericAt(int col, int row) const {
        return numeric_[std::size_t(row - 1) * std::size_t(cols_) + std::size_t(col - first_)];
    }
    int first_, cols_;
    std::vector<std::uint8_t> numeric_;
    std::vector<std::pair<int, int>> links_;
};

}  // namespace dorn::gridfill
