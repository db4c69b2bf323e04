#pragma once
// The grid's table model: one Cell (text and a style number) per cell in blocks of rows,
// the styles shared through an interned table, so a fill of 10^5 x 20 cells stays small
// and fast. Model rows and columns are the grid's data rows and columns minus one;
// the header row and the row-header column live in the same store at index 0.

#include <QAbstractTableModel>
#include <QHash>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "common/ui/grid.h"

namespace dorn::ui {

struct CellStyle {
    CellKind kind = CellKind::Edit;
    int decimals = 2;
    double min = 0, max = 0;
    QString caption;
    QStringList items;
    QRgb fore = 0, back = 0;
    bool hasFore = false, hasBack = false;
    bool underline = false;
    CellAlign align = CellAlign::Default;
    CellVAlign valign = CellVAlign::Default;
    // A font of the cell's own; the underline is the flag above.
    bool hasFont = false;
    QString fontName;
    double fontSize = 0;
    bool bold = false, italic = false, strikethrough = false;
    bool locked = false;
    quint32 picture = 0;  // the grid's picture table; 0 none
    int pictureFit = 0;
    int drawStyle = 0;
    bool operator==(const CellStyle&) const = default;
};
size_t qHash(const CellStyle& s, size_t seed = 0);

// A cell's text and style number. A short text is held inside the cell, so a fill of
// short values makes no allocation per cell: up to kInline UTF-16 units, or, as a fill from
// the database gives it, up to kInlineBytes of UTF-8, decoded only when it is read (most
// cells of a long list are never shown). A longer one is a QString shared with the one it
// was set from.
class Cell {
public:
    static constexpr int kInline = 12;
    static constexpr int kInlineBytes = 2 * kInline;

    Cell() noexcept {}
    explicit Cell(quint32 s) noexcept : style(s) {}
    Cell(const Cell& o) : style(o.style) { copyText(o); }
    Cell(Cell&& o) noexcept : style(o.style) { takeText(o); }
    Cell& operator=(const Cell& o) {
        if (this != &o) {
            dropText();
            copyText(o);
            style = o.style;
        }
        return *this;
    }
    Cell& operator=(Cell&& o) noexcept {
        if (this != &o) {
            dropText();
            takeText(o);
            style = o.style;
        }
        return *this;
    }
    ~Cell() { dropText(); }

    // The text as a string of its own (null when empty).
    QString string() const;
    // The text in place, or, held as UTF-8, decoded into scratch.
    QStringView view(QString& scratch) const;
    bool isEmpty() const { return long_ ? string_.isEmpty() : size_ == 0; }
    bool isLong() const { return long_; }
    void setText(const QString& t);
    void setText(QStringView t);
    // UTF-8 as QString::fromUtf8 reads it, without the intermediate string for short texts.
    void setUtf8(std::string_view utf8);

private:
    void setInline(const char16_t* p, int n) noexcept;
    void dropText() noexcept {
        if (long_) string_.~QString();
        long_ = false;
        utf8_ = false;
        size_ = 0;
    }
    void copyText(const Cell& o);
    void takeText(Cell& o) noexcept;

    union {
        char16_t inline_[kInline];
        char bytes_[kInlineBytes];
        QString string_;
    };
    quint8 size_ = 0;  // UTF-16 units, or bytes when utf8_
    bool long_ = false;
    bool utf8_ = false;

public:
    quint32 style = 0;
};

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(Grid* grid);
    ~GridModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int rows() const { return nRows_; }
    int cols() const { return nCols_; }
    void setRows(int n);
    void setCols(int n);

    bool valid(int col, int row) const { return col >= 0 && row >= 0 && col <= nCols_ && row <= nRows_; }
    const Cell& cell(int col, int row) const { return at(col, row); }
    const CellStyle& style(int col, int row) const { return styles_[at(col, row).style]; }
    const CellStyle& styleAt(quint32 id) const { return styles_[id]; }
    void setText(int col, int row, const QString& text);
    void setTextUtf8(int col, int row, std::string_view utf8);
    void setRowUtf8(int col, int row, std::span<const std::string_view> utf8);
    // Applies f to the style of every cell of the range (and to the column defaults when
    // the range spans every row, so rows added later take the same format).
    template <class F>
    void restyle(const CellRange& r, F f);

    void clearData();
    void deleteRows(int row, int count);
    void deleteCols(int col, int count);
    void sortBlock(int col1, int row1, int col2, int row2, const std::vector<SortKey>& keys);

    // While bulk, no change is announced; the grid resets the view once at the end.
    void beginBulk();
    void endBulk();
    bool bulk() const { return bulk_; }

    // The text a cell shows (floats with their decimals).
    QString displayText(int col, int row) const;

private:
    // Rows live in blocks of kBlockRows, each small enough to come from the heap's reused
    // memory: a growing grid neither moves its cells nor maps fresh pages for a copy.
    static constexpr int kBlockShift = 7;
    static constexpr int kBlockRows = 1 << kBlockShift;
    struct Run;
    struct FreeBlock {
        std::size_t cells = 0;
        Run* run = nullptr;  // the run the block lies in; none for the heap's
        // Whether a cell of the block may hold a QString: the cells of a block that never
        // did are given back without a walk over them.
        bool longs = false;
        void operator()(Cell* p) const noexcept;
    };
    using Block = std::unique_ptr<Cell[], FreeBlock>;
    Cell& at(int col, int row) { return rowAt(row)[col]; }
    const Cell& at(int col, int row) const { return rowAt(row)[col]; }
    Cell* rowAt(int row) const {
        return blocks_[std::size_t(row) >> kBlockShift].get() + std::size_t(row & (kBlockRows - 1)) * stride();
    }
    std::size_t stride() const { return std::size_t(nCols_) + 1; }
    bool& longsAt(int row) { return blocks_[std::size_t(row) >> kBlockShift].get_deleter().longs; }
    // After a write to a cell of the row.
    void noteLong(int row, const Cell& c) {
        if (c.isLong()) longsAt(row) = true;
    }
    // A block of empty cells, or, styled, of cells that take the column defaults: a grid
    // that grows touches its fresh cells once, not once to make them and again to style them.
    Block newBlock(std::size_t width, bool styled = false);
    Cell* takeCells(std::size_t cells, Run*& run);
    quint32 intern(const CellStyle& s);
    void changed(int col1, int row1, int col2, int row2);
    Cell freshCell(int col) const { return Cell(colDefault_[col]); }
    bool bounds(const CellRange& r, int& c1, int& r1, int& c2, int& r2) const;

    Grid* grid_;
    Run* run_ = nullptr;                    // where a large grid's next blocks come from
    std::vector<Block> blocks_;             // rows 0..nRows_, nCols_ + 1 cells each; the
                                            // cells after the last row are empty
    std::vector<quint32> colDefault_;       // style of new cells per column
    quint32 sheetDefault_ = 0;              // style of new columns
    std::vector<CellStyle> styles_;
    QHash<CellStyle, quint32> styleIds_;
    int nRows_ = 0, nCols_ = 0;
    bool bulk_ = false;
};

template <class F>
void GridModel::restyle(const CellRange& r, F f) {
    int c1, r1, c2, r2;
    if (!bounds(r, c1, r1, c2, r2)) return;
    QHash<quint32, quint32> mapped;
    auto restyled = [&](quint32 id) {
        auto it = mapped.find(id);
        if (it != mapped.end()) return *it;
        CellStyle s = styles_[id];
        f(s);
        const quint32 n = intern(s);
        mapped.insert(id, n);
        return n;
    };
    for (int row = r1; row <= r2; ++row)
        for (int col = c1; col <= c2; ++col) at(col, row).style = restyled(at(col, row).style);
    if (r.row1 < 0) {
        for (int col = c1; col <= c2; ++col) colDefault_[col] = restyled(colDefault_[col]);
        if (r.col1 < 0) sheetDefault_ = restyled(sheetDefault_);
    }
    changed(c1, r1, c2, r2);
}

}  // namespace dorn::ui
