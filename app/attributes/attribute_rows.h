#pragma once
// The rows of one layer's attribute table or of one linked table as a value: what the
// attribute pane shows, the CSV export writes and the tallies take their sources from, so
// that none of them reads another window's grid.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup/modGlobal.h"

namespace dorn::ui {
class Grid;
}

namespace dorn {

// Which rows a read keeps, and the selection that marks rows. With selectedOnly only the
// rows the selection holds are read; either way each row read knows whether it is held.
struct RowFilter {
    bool selectedOnly = false;
    const Table<SelectedFeature>* features = nullptr;
    const Table<SelectedLinkRow>* linkRows = nullptr;

    // Every row, marked by the program's selection.
    static RowFilter All();
    // The program's selection filter as it stands now.
    static RowFilter Current();
};

class AttributeRows {
public:
    enum class Kind { Attributes, Link };

    Kind kind = Kind::Attributes;
    // The layer code of attribute rows; the code of the link's layer for linked rows.
    std::string code;
    // The value columns' captions: field names, or the link's column captions. Attribute
    // rows also carry code, group and data id before them (see keyColumns).
    std::vector<std::string> header;
    // False for linked rows read under a filter that names no row of the table: a view keeps
    // the header it had.
    bool headerKnown = true;

    struct Key {
        std::int32_t group = 0;
        std::int32_t datId = 0;
        std::string linkKey;  // the primary-key text of a linked row
    };

    int rowCount() const { return int(keys_.size()); }
    int columns() const { return int(header.size()); }
    // Code, group and data id lead each attribute row in a view and in CSV.
    int keyColumns() const { return kind == Kind::Attributes ? 3 : 0; }
    const Key& key(int row) const { return keys_[std::size_t(row)]; }
    bool selected(int row) const { return selected_[std::size_t(row)] != 0; }
    // Row and column from 0; cells as the view shows them (Null as "0").
    std::string_view cell(int row, int col) const {
        const std::size_t i = std::size_t(row) * header.size() + std::size_t(col);
        const std::uint32_t begin = i ? ends_[i - 1] : 0;
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }

    // Building: a row is its key, then exactly columns() cells.
    void reserve(std::size_t rows, std::size_t bytes);
    void beginRow(Key key, bool selected);
    void addCell(std::string_view text);

    // The same rows with row i taking row order[i].
    AttributeRows reordered(const std::vector<int>& order) const;

private:
    std::vector<Key> keys_;
    std::vector<std::uint8_t> selected_;
    std::string text_;
    std::vector<std::uint32_t> ends_;
};

// What the pane's attribute tab holds now: its rows in the order shown and the rows of the
// selected block (the active row alone without a block), from 0; empty without an active row.
struct ChosenRows {
    std::shared_ptr<const AttributeRows> rows;
    std::vector<int> chosen;
};

namespace attributerows {

// The rows in a grid: captions in row 0 (keys first for attribute rows), one grid row a
// row. Attribute rows: key columns hidden, value columns static text, at least 12 wide,
// an all-numbers-or-empty column integer; linked rows: non-numeric cells static text, an
// all-numeric column integer. Cells beginning "http://" are blue and underlined; every
// cell is locked.
void ShowRows(const AttributeRows& rows, ui::Grid& grid);

// The CSV the program writes: the first line, the header line, one line a row, every
// column (keys too) joined by commas, as CP932 text with CR LF line ends; quoting as
// csv::QuoteField. Written whole or not at all: a path that cannot be written, or text
// without a CP932 form, throws std::runtime_error.
void WriteRowsCsv(const std::filesystem::path& path, const AttributeRows& rows, std::string_view firstLine);

// The one writer under every CSV: UTF-8 text to the file in CP932, whole or not at all.
void WriteCp932File(const std::filesystem::path& path, const std::string& utf8);

}  // namespace attributerows
}  // namespace dorn
