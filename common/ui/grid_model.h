#pragma once
// The grid's table model: one Cell (text and a style number) per cell, the styles shared
// through an interned table, so a fill of 10^5 x 20 cells stays small and fast.
// Model rows and columns are the grid's data rows and columns minus one; the header row
// and the row-header column live in the same store at index 0.

#include <QAbstractTableModel>
#include <QHash>
#include <QRgb>
#include <QString>
#include <QStringList>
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
    bool locked = false;
    quint32 picture = 0;  // the grid's picture table; 0 none
    int pictureFit = 0;
    int drawStyle = 0;
    bool operator==(const CellStyle&) const = default;
};
size_t qHash(const CellStyle& s, size_t seed = 0);

struct Cell {
    QString text;
    quint32 style = 0;
};

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(Grid* grid);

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
    const Cell& cell(int col, int row) const { return cells_[row][col]; }
    const CellStyle& style(int col, int row) const { return styles_[cells_[row][col].style]; }
    const CellStyle& styleAt(quint32 id) const { return styles_[id]; }
    void setText(int col, int row, const QString& text);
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
    quint32 intern(const CellStyle& s);
    void changed(int col1, int row1, int col2, int row2);
    Cell freshCell(int col) const { return Cell{QString(), colDefault_[col]}; }
    bool bounds(const CellRange& r, int& c1, int& r1, int& c2, int& r2) const;

    Grid* grid_;
    std::vector<std::vector<Cell>> cells_;  // [row][col], both from 0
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
        for (int col = c1; col <= c2; ++col) cells_[row][col].style = restyled(cells_[row][col].style);
    if (r.row1 < 0) {
        for (int col = c1; col <= c2; ++col) colDefault_[col] = restyled(colDefault_[col]);
        if (r.col1 < 0) sheetDefault_ = restyled(sheetDefault_);
    }
    changed(c1, r1, c2, r2);
}

}  // namespace dorn::ui
