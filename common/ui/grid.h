#pragma once
// The spreadsheet grid of the forms: a QTableView over its own table model, so a grid of
// 10^5 rows holds one small record per cell and no item objects.
//
// Addressing follows the forms: cells are (col, row); row 0 is the header row, data rows
// count from 1; column 0 is the row-header column, data columns count from 1. Wherever a
// range is taken, -1 for a column or a row means "every one" (CellRange).
//
// Writes from code never raise Change; only edits by the user (typing, a list pick) do.
// Enabling, focus and sizing are QWidget's own (setEnabled, setFocus, layouts).

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "common/ui/dialogs.h"

namespace dorn::ui {

class GridModel;

enum class CellKind {
    Edit,        // editable text (the default)
    StaticText,  // shown, never edited
    Integer,     // stored text shown as it is, right-aligned, sorts as a number
    Float,       // a number with fixed decimals inside a range
    Button,      // a push button with a caption; raises ButtonClicked
    ComboList,   // a drop-down list; the cell's text is the chosen item
    Picture,     // shows a picture, never edited
    OwnerDrawn,  // painted by the form through DrawCell, never edited
};

// How a picture cell places its picture; the flags combine. Without Stretch the picture
// keeps its own size (clipped by the cell); with it alone it fills the cell.
enum CellPictureFit : int {
    FitCentre = 1,      // centred in the cell, else from its top-left corner
    FitKeepAspect = 2,  // with Stretch: as large as fits with its proportions
    FitStretch = 4,
};
// Where a picture of that size lies in the cell.
QRectF placePicture(const QSizeF& picture, const QRectF& cell, int fit);

// Kinds whose text the user can type or pick (unless the cell is locked).
inline bool isTypedKind(CellKind k) {
    return k != CellKind::StaticText && k != CellKind::Button && k != CellKind::Picture && k != CellKind::OwnerDrawn;
}

enum class CellAlign { Default, Left, Center, Right };
// Default is the middle of the cell.
enum class CellVAlign { Default, Top, Center, Bottom };

// A block of cells; -1 in a column or row field means every column or row. A format given
// to a range whose rows are -1 also applies to the rows added later.
struct CellRange {
    int col1, row1, col2, row2;
    CellRange(int col, int row) : col1(col), row1(row), col2(col), row2(row) {}
    CellRange(int c1, int r1, int c2, int r2) : col1(c1), row1(r1), col2(c2), row2(r2) {}
    static CellRange column(int col) { return {col, -1, col, -1}; }
    static CellRange row(int row) { return {-1, row, -1, row}; }
};

struct SortKey {
    int col;
    bool ascending = true;
};

class Grid : public QTableView {
    Q_OBJECT
public:
    enum class SelectMode { Block, MultiRow };

    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // Counts of data rows and columns. Setting keeps the cells that remain; 0 removes all.
    int maxRows() const;
    int maxCols() const;
    void setMaxRows(int rows);
    void setMaxCols(int cols);
    void appendRows(int count = 1) { setMaxRows(maxRows() + count); }
    void appendCols(int count = 1) { setMaxCols(maxCols() + count); }

    // Cell text; row 0 and column 0 are the headers. Out-of-range reads give "", writes
    // are ignored. A list cell's text selects the matching item.
    QString text(int col, int row) const;
    void setText(int col, int row, const QString& text);
    // The same from UTF-8 (as QString::fromUtf8 reads it), for fills from the database.
    void setTextUtf8(int col, int row, std::string_view utf8);
    // setTextUtf8 of the cells col .. col + size - 1 of one row, for fills of whole rows;
    // the cells past the last column are ignored.
    void setRowUtf8(int col, int row, std::span<const std::string_view> utf8);

    // Cell types.
    CellKind cellKind(int col, int row) const;
    void setStaticText(const CellRange& r);
    void setEditText(const CellRange& r);
    void setInteger(const CellRange& r);
    void setFloat(const CellRange& r, int decimals, double min, double max);
    void setButton(const CellRange& r, const QString& caption);
    // Items given as one tab-separated text; the cell's choice becomes -1 unless its text
    // is one of the new items.
    void setComboList(const CellRange& r, const QString& tabSeparatedItems);
    QStringList comboItems(int col, int row) const;
    // Picture cells; equal pictures are kept once however many cells show them.
    void setPicture(const CellRange& r, const QImage& picture, int fit = FitCentre);
    // Null unless the cell is a picture cell.
    QImage cellPicture(int col, int row) const;
    int pictureFit(int col, int row) const;
    // Owner-drawn cells: drawing them raises DrawCell with the cell's draw-style number.
    void setOwnerDrawn(const CellRange& r, int drawStyle);
    int drawStyle(int col, int row) const;
    // The cell's place on the viewport in pixels; empty when it is hidden or absent.
    QRect cellRect(int col, int row) const;
    // Position of the chosen item, -1 for none; setting -1 empties the cell.
    int comboIndex(int col, int row) const;
    void setComboIndex(int col, int row, int index);

    // A locked cell cannot be edited or pressed by the user.
    bool isLocked(int col, int row) const;
    void setLocked(const CellRange& r, bool locked);

    // Colours: an invalid QColor returns the cell to the grid's palette.
    QColor foreColor(int col, int row) const;
    QColor backColor(int col, int row) const;
    void setForeColor(const CellRange& r, const QColor& c);
    void setBackColor(const CellRange& r, const QColor& c);
    bool isUnderlined(int col, int row) const;
    void setUnderline(const CellRange& r, bool on);
    CellAlign alignment(int col, int row) const;
    void setAlignment(const CellRange& r, CellAlign a);
    CellVAlign vAlignment(int col, int row) const;
    void setVAlignment(const CellRange& r, CellVAlign a);

    // Cell fonts: the six attributes, the name as stored. A cell without a font of its own
    // shows the grid's (setFontName), its underline set by setUnderline.
    bool hasCellFont(int col, int row) const;
    FontChoice cellFont(int col, int row) const;
    void setCellFont(const CellRange& r, const FontChoice& font);

    // Column widths in the grid's unit, the width of one "0" of its font; 0 hides the
    // column. A hidden column keeps its cells: they sort and copy with their rows.
    double colWidth(int col) const;
    void setColWidth(int col, double units);
    bool isColHidden(int col) const { return colWidth(col) == 0; }
    double twipsToColWidth(int twips) const;
    int colWidthToTwips(double units) const;
    // Widens each shown column to its heading and the texts of the rows in view, never
    // narrows one: a long value shows whole rather than cut at the column's edge.
    void widenColumnsToTexts();

    // The font of the whole grid, by its stored name, drawn through the font table.
    void setFontName(const QString& storedName, double pointSize);

    // Row heights in pixels; a row never given one has the default height of the grid's
    // font. The user may drag the row borders once setRowsResizable is on; the widths and
    // heights the user drags read back through colWidth and rowHeight.
    double rowHeight(int row) const;
    void setRowHeight(int row, double pixels);
    double defaultRowHeight() const;
    void setRowsResizable(bool on);

    // Repaint switch: while off, writes and count changes are not drawn; turning it back
    // on redraws once and keeps the active cell and the selection.
    bool redraw() const { return redraw_; }
    void setRedraw(bool on);

    // Empties every data cell (text and formats); counts and headers stay.
    void clear();
    // Empties the texts of the range; their formats stay.
    void clearText(const CellRange& r);

    // Rows below move up, columns right move left; the counts stay (the freed cells at
    // the end come back empty), as the forms lower the count themselves.
    void deleteRows(int row, int count = 1);
    void deleteCols(int col, int count = 1);

    // Active cell (1-based data cell). Setting it from code raises no LeaveCell.
    int activeCol() const;
    int activeRow() const;
    void setActiveCell(int col, int row);

    // Selection. Block mode: one block of cells, possibly including header rows when set
    // by code. MultiRow mode: whole rows, a click toggles a row.
    SelectMode selectMode() const { return selectMode_; }
    void setSelectMode(SelectMode m);
    bool isBlockSelected() const;
    // The block; the active cell when no block is selected.
    int selBlockCol() const;
    int selBlockRow() const;
    int selBlockCol2() const;
    int selBlockRow2() const;
    void setSelBlock(int col1, int row1, int col2, int row2);
    void clearSelection();
    bool isCellSelected(int col, int row) const;
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    void selectAllRows(bool selected);
    int selectedRowCount() const;

    // Stable sort of the rows row1..row2 over the columns col1..col2 (-1 = all) by the
    // keys in order. Integer and float cells compare as numbers (before empty ones), other
    // cells as text. Keys outside
    // the columns (column 0 among them) are skipped; with none left nothing moves.
    void sortBlock(int col1, int row1, int col2, int row2, const std::vector<SortKey>& keys);

    // The selected block as tab-separated cells, each row ended by CR LF.
    QString blockText() const;
    void clipboardCopy() const;
    // Writes CR LF / tab text into the cells from the active cell on, within the counts.
    // Raises no Change.
    void pasteText(const QString& text);
    // The same from the cell (col, row) on, e.g. a block's top-left corner.
    void pasteText(const QString& text, int col, int row);
    void clipboardPaste();

    GridModel* gridModel() const { return model_; }
    // The button cell held down by the mouse, for drawing it sunken.
    QModelIndex pressedIndex() const;

signals:
    // Raised by user edits and list picks only.
    void Change(int col, int row);
    void Click(int col, int row);
    void DblClick(int col, int row);
    // button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; x, y in pixels.
    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    // Raised before the active cell (row) moves; set *cancel to keep it. newCol and
    // newRow are -1 when the focus leaves the grid (cancel is then not possible).
    void LeaveCell(int col, int row, int newCol, int newRow, bool* cancel);
    void LeaveRow(int row, int newRow, bool* cancel);
    // Windows key code (Ctrl+V is 86 with shift 2); raised before the grid acts on the key.
    void KeyDown(int keyCode, int shift);
    void ButtonClicked(int col, int row, int buttonDown);
    // A list item was picked by the user (raised before Change).
    void ComboSelChange(int col, int row);
    // Paint an owner-drawn cell: the painter is clipped to the cell (viewport pixels) and
    // the background is already drawn.
    void DrawCell(QPainter* painter, const QRect& cell, int col, int row, int drawStyle);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    friend class GridModel;
    friend class GridDelegate;
    bool leaveTo(int newCol, int newRow);
    void applyColumnWidths();
    void applyRowHeights();
    void userResized(Qt::Orientation o, int section, int size);
    QFont fontOf(quint32 styleId) const;
    void ensureActiveCell();
    void syncBlockFromView();
    void applyBlockToView();
    void onFocusChanged(QWidget* old, QWidget* now);
    void userEdited(int col, int row, bool listPick);
    quint32 internPicture(const QImage& picture);

    GridModel* model_;
    QMetaObject::Connection focusWatch_;
    bool redraw_ = true;
    SelectMode selectMode_ = SelectMode::Block;
    std::vector<double> widths_;  // index 0 = row-header column
    std::vector<double> heights_;  // pixels by row, -1 the default; empty while all are
    bool applyingSizes_ = false;
    QString storedFontName_;
    double storedFontSize_ = 0;
    mutable QHash<quint32, QFont> cellFonts_;  // by style id, while the grid's font stays
    struct Block {
        int col1 = 0, row1 = 0, col2 = 0, row2 = 0;
        bool set = false;
    } block_;
    bool settingBlock_ = false;
    QPersistentModelIndex pressedButton_;
    int savedCol_ = 1, savedRow_ = 1;
    std::vector<int> savedRows_;
    std::vector<QImage> pictures_;                    // id 0: none
    QHash<size_t, std::vector<quint32>> pictureIds_;  // by the pixels' hash
};

// Windows virtual-key code and shift state of a Qt key event, as the forms' KeyDown
// handlers test them.
int windowsKeyCode(int qtKey);
int windowsShiftState(Qt::KeyboardModifiers m);

}  // namespace dorn::ui
