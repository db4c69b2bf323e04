#pragma once
// The table page object: a title line over a grid of text cells, each with its own font,
// colours and alignment; rows and columns are sized by fractions of the table.
//
// Cells are indexed column first, row second, both from 0; row 0 and column 0 exist but
// are never drawn, edited or stored.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/printobjects/objects/PrintFont.h"
#include "app/printobjects/objects/PrintObject.h"

namespace dorn::printobjects {

// The most rows and columns a table has: what its editor can hold.
inline constexpr int kMaxTableCount = 50;

struct TableCell {
    std::string Text;
    std::shared_ptr<PrintFont> Font;  // shared with whoever gave it
    std::int32_t TextColor = 0, CellColor = 0;  // 0x00BBGGRR
    std::int16_t Align = 0;  // horizontal 0-2 + 3 x vertical 0 top, 1 bottom, 2 middle
};

class clsTable : public BoxFrame {
public:
    clsTable();

    // The leader line's target; both 0 means no leader line.
    std::int32_t LineX = 0, LineY = 0;
    bool ShowTitle = true;
    std::string TitleText = "表タイトル";
    std::shared_ptr<PrintFont> TitleFont;
    bool ShowBorder = true;  // frame, background, cell fills, grid and leader line
    bool ShowLine = true;    // the grid, with the border

    // Highest row and column index.
    std::int16_t MaxRows() const { return std::int16_t(cells_.size() - 1); }
    std::int16_t MaxCols() const { return std::int16_t(cells_.front().size() - 1); }

    // A fresh grid of rows 0..Rows and columns 0..cols: empty cells, black on black, the
    // visible ones each with a default cell font of its own. The fractions keep the
    // indexes that remain; new ones are 0. Negative counts raise error 9.
    void CreateTable(int cols, int Rows);
    // One empty cell (0, 0); the fractions stay.
    void ClearList();

    // Outside the grid: "" and no font, and setting drops the value.
    std::string GetText(int col, int row) const;
    void SetText(int col, int row, const std::string& Value);
    std::shared_ptr<PrintFont> GetTextFont(int col, int row) const;
    void SetTextFont(int col, int row, std::shared_ptr<PrintFont> Font);

    // Shares of the body's height and of the width; 0 outside their arrays.
    float GetRowHeightPt(int row) const;
    void SetRowHeightPt(int row, float RowHeight);
    float GetColWidthPt(int col) const;
    void SetColWidthPt(int col, float ColWidth);

    // False past MaxCols or MaxRows, the arguments untouched; a negative index also shows
    // the error box.
    bool GetCell(int col, int row, std::int32_t& TextColor, std::int32_t& CellColor, std::int16_t& Align) const;
    bool SetCell(int col, int row, std::int32_t TextColor, std::int32_t CellColor, std::int16_t Align);

    void Draw() override;
    std::string ClassName() const override { return "Table"; }
    std::unique_ptr<PrintObject> Clone() const override;
    // Its stored row (and child rows) as the layout's tables hold it.
    static std::unique_ptr<PrintObject> ReadStored(const StoredRow& row, const ReadPlace& at);
    void WriteStored(std::int32_t no, std::int32_t index, PictureStore& pictures) override;

protected:
    std::int32_t MinHeight() const override { return TitledMinHeight(ShowTitle, TitleBoxHeight(TitleFont.get())); }

private:
    void DrawTable();
    const TableCell* cell(int col, int row) const;
    TableCell* cell(int col, int row);

    std::vector<std::vector<TableCell>> cells_;  // [row][col]
    std::vector<float> rowFractions_, colFractions_;
};

// The font a new visible cell gets.
std::shared_ptr<PrintFont> DefaultCellFont();

}  // namespace dorn::printobjects
