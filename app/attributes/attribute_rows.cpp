/*
 * Holds table rows in compact form and sends them to a grid or a CSV file. Cell texts lie end to
 * end in one string with their end offsets beside it, so a row must receive exactly as many cells
 * as the header has columns, and the header must be set before cells are read. ShowRows chooses
 * the layout by kind, with three key columns before the values for attribute rows and none for
 * linked rows. The CSV path builds the whole text in memory first and converts it to CP932 before
 * a file is opened.
 */
#include "app/attributes/attribute_rows.h"

#include <QString>
#include <stdexcept>

#include "app/attributes/csv_text.h"
#include "app/attributes/grid_fill.h"
#include "common/text/cp932.h"
#include "common/ui/grid.h"
#include "common/ui/output_file.h"
#include "common/vb/numbers.h"

namespace dorn {

// The filter points at the global selection tables and does not copy them, so a later change to
// the selection shows through it.
RowFilter RowFilter::All() { return {false, &modGlobal::SelectionLayerList, &modGlobal::SelectionLinkList}; }

RowFilter RowFilter::Current() {
    RowFilter f = All();
    f.selectedOnly = modGlobal::SelectionFilterOn;
    return f;
}

void AttributeRows::reserve(std::size_t rows, std::size_t bytes) {
    keys_.reserve(rows);
    selected_.reserve(rows);
    ends_.reserve(rows * header.size());
    text_.reserve(bytes);
}

void AttributeRows::beginRow(Key key, bool selected) {
    keys_.push_back(std::move(key));
    selected_.push_back(selected ? 1 : 0);
}

// Only the end of each cell is stored; its start is the end of the cell before. Cells "ab", "" and
// "c" give the ends 2, 2 and 3, so the second is read as zero bytes from offset 2. Ends are
// 32-bit, hence the size test before the narrowing cast.
void AttributeRows::addCell(std::string_view text) {
    text_.append(text);
    if (text_.size() > UINT32_MAX) throw std::length_error("属性の行が大きすぎます。");
    ends_.push_back(std::uint32_t(text_.size()));
}

// Each entry of order must be a valid row from 0. The order {2, 0} gives two rows, old row 2
// first; keys and selection marks travel with their rows.
AttributeRows AttributeRows::reordered(const std::vector<int>& order) const {
    AttributeRows out;
    out.kind = kind;
    out.code = code;
    out.header = header;
    out.headerKnown = headerKnown;
    // Comes after the header is copied, because reserve() multiplies the row count by the header's
    // size.
    out.reserve(order.size(), text_.size());
    for (int from : order) {
        out.beginRow(keys_[std::size_t(from)], selected(from));
        for (int c = 0; c < columns(); ++c) out.addCell(cell(from, c));
    }
    return out;
}

namespace attributerows {
namespace {

void showAttributeRows(const AttributeRows& rows, ui::Grid& grid) {
    const int values = rows.columns();
    // Columns 1 to 3 hold code, group and data id, and values start at 4: five value columns end
    // at column 8.
    const int lastCol = values + 3;
    const int n = rows.rowCount();
    grid.setMaxCols(lastCol);
    grid.setMaxRows(0);
    for (int c = 0; c < values; ++c) grid.setTextUtf8(c + 4, 0, rows.header[std::size_t(c)]);
    for (int c = 1; c <= 3; ++c) grid.setColWidth(c, 0);
    grid.setMaxRows(n);
    gridfill::CellMarks marks(4, values);
    marks.reserveRows(n);
    const QString code = QString::fromStdString(rows.code);
    for (int r = 0; r < n; ++r) {
        const int row = r + 1;
        const AttributeRows::Key& k = rows.key(r);
        grid.setText(1, row, code);
        grid.setText(2, row, QString::number(k.group));
        grid.setText(3, row, QString::number(k.datId));
        for (int c = 0; c < values; ++c) {
            const std::string_view value = rows.cell(r, c);
            grid.setTextUtf8(c + 4, row, value);
            // An empty cell counts as numeric here, so "12" and "" still make an integer column;
            // showLinkRows makes no such allowance.
            marks.note(c + 4, row, value.empty() || vb::IsNumeric(value), value);
        }
    }
    // Without rows the range would run from row 1 back to row 0, so it is not applied.
    if (n > 0) grid.setStaticText(ui::CellRange(4, 1, lastCol, n));
    marks.markLinks(grid);
    if (n > 0) grid.setLocked(ui::CellRange(1, 1, lastCol, n), true);
    for (int c = 4; c <= lastCol; ++c) {
        if (marks.columnNumeric(c)) grid.setInteger(ui::CellRange(c, 1, c, n));
        if (grid.colWidth(c) < 12) grid.setColWidth(c, 12);
    }
}

void showLinkRows(const AttributeRows& rows, ui::Grid& grid) {
    grid.clear();
    grid.setMaxRows(0);
    // When the header is not known, the grid keeps its column count and captions from the previous
    // fill, and that count limits the cells written below.
    if (rows.headerKnown) {
        grid.setMaxCols(rows.columns());
        for (int c = 0; c < rows.columns(); ++c) grid.setTextUtf8(c + 1, 0, rows.header[std::size_t(c)]);
    }
    // Columns beyond a header kept as it was have nowhere to go.
    const int cols = std::min(rows.columns(), grid.maxCols());
    const int n = rows.rowCount();
    gridfill::CellMarks marks(1, cols);
    marks.reserveRows(n);
    grid.setMaxRows(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < cols; ++c) {
            const std::string_view value = rows.cell(r, c);
            grid.setTextUtf8(c + 1, r + 1, value);
            marks.note(c + 1, r + 1, vb::IsNumeric(value), value);
        }
    marks.staticTextWhereNotNumeric(grid);
    marks.markLinks(grid);
    // Locks up to the grid's own last column, which can lie beyond the columns filled when an
    // earlier header was kept.
    if (n > 0) grid.setLocked(ui::CellRange(1, 1, grid.maxCols(), n), true);
    for (int c = 1; c <= grid.maxCols(); ++c)
        if (marks.columnNumeric(c)) grid.setInteger(ui::CellRange(c, 1, c, n));
}

}  // namespace

void ShowRows(const AttributeRows& rows, ui::Grid& grid) {
    grid.setRedraw(false);
    if (rows.kind == AttributeRows::Kind::Attributes) showAttributeRows(rows, grid);
    else showLinkRows(rows, grid);
    grid.setRedraw(true);
}

void WriteRowsCsv(const std::filesystem::path& path, const AttributeRows& rows, std::string_view firstLine) {
    std::string text(firstLine);
    text += "\r\n";
    const int keys = rows.keyColumns();
    // One vector serves the header and every row. Its key slots are still empty when the header is
    // joined, so attribute rows with a single field "Name" get the header line ",,,Name".
    std::vector<std::string> fields(std::size_t(keys + rows.columns()));
    if (rows.headerKnown) {
        for (int c = 0; c < rows.columns(); ++c) fields[std::size_t(keys + c)] = rows.header[std::size_t(c)];
        text += csv::JoinLine(fields);
    }
    // Written even when the header is unknown, so data starts on the third line in either case,
    // provided firstLine is a single line.
    text += "\r\n";
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (keys) {
            fields[0] = rows.code;
            fields[1] = std::to_string(rows.key(r).group);
            fields[2] = std::to_string(rows.key(r).datId);
        }
        for (int c = 0; c < rows.columns(); ++c) fields[std::size_t(keys + c)] = rows.cell(r, c);
        text += csv::JoinLine(fields);
        text += "\r\n";
    }
    WriteCp932File(path, text);
}

void WriteCp932File(const std::filesystem::path& path, const std::string& utf8) {
    text::ConvertError err;
    // Conversion comes before the file is opened, so a character without a CP932 form throws with
    // nothing created or replaced.
    auto bytes = text::utf8ToCp932(utf8, &err);
    if (!bytes)
        throw std::runtime_error("CSV ファイルに書けない文字があります（" + std::to_string(err.offset) + " バイト目）。");
    ui::OutputFile out(path);
    if (!out.open()) throw std::runtime_error("ファイル '" + path.string() + "' を作成できません。\r\n" + out.error());
    out.write(bytes->data(), qint64(bytes->size()));
    if (!out.commit()) throw std::runtime_error("ファイル '" + path.string() + "' に書き込めません。\r\n" + out.error());
}

}  // namespace attributerows
}  // namespace dorn
