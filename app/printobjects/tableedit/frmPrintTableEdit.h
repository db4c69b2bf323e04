#pragma once
// "表の編集 ": one table page object. The grid is the working copy of the cells (texts,
// fonts, colours, alignment, the column widths and row heights the user drags); nothing
// reaches the table until OK, which rebuilds its cells and shares from the grid at once.

#include <memory>

#include "app/printobjects/objectedit/object_edit_dialog.h"
#include "common/ui/grid.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

namespace dorn {

namespace printobjects {
class clsTable;
struct PrintFont;
}  // namespace printobjects
namespace ui {
class NumberBox;
}

class frmPrintTableEdit : public ObjectEditDialog {
    Q_OBJECT
public:
    explicit frmPrintTableEdit(QWidget* parent = nullptr);
    ~frmPrintTableEdit() override;

    // The table being edited; set by the opener before the dialog is shown.
    printobjects::clsTable* m_Table = nullptr;

    QGroupBox* Frame1 = nullptr;  // "タイトル"
    QLineEdit* txtTitle = nullptr;
    QToolButton* cmdFont[2] = {};  // 0 the title font, 1 the cell font
    QCheckBox* chkTitle = nullptr;
    QCheckBox* chkBorder = nullptr;
    QGroupBox* Frame3 = nullptr;  // "表の設定"
    QCheckBox* chkLine = nullptr;
    QLabel* lblRows = nullptr;
    QLabel* lblCols = nullptr;
    ui::NumberBox* imMaxRows = nullptr;
    ui::NumberBox* imMaxCols = nullptr;
    QGroupBox* Frame2 = nullptr;  // "項目"
    ui::Grid* ssList = nullptr;
    QGroupBox* Frame4 = nullptr;  // "セルの設定"
    QLabel* Label1 = nullptr;     // "セルの色"
    QLabel* Label2 = nullptr;     // "文字の色"
    ColorSwatch* picTextColor = nullptr;
    ColorSwatch* picBackColor = nullptr;
    QToolBar* tbHAlign = nullptr;
    QToolBar* tbVAlign = nullptr;
    QAction *Left = nullptr, *Center = nullptr, *Right = nullptr;
    QAction *Top = nullptr, *CenterL = nullptr, *Bottom = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction *mnuEditCut = nullptr, *mnuEditCopy = nullptr, *mnuEditPaste = nullptr, *mnuEditDelete = nullptr;

    // The working copy of the title font.
    const printobjects::PrintFont& TitleFont() const { return *m_TitleFont; }
    // The block the cell commands act on: the user's selection, the active cell without one.
    ui::CellRange Block() const;

private:
    void Form_Load() override;
    void LoadTable();
    bool WriteObject() override;
    void ssList_LeaveCell(int newCol, int newRow);
    void chkTitle_Click();
    void cmdFont_Click(int index);
    void picColor_Click(ColorSwatch* box);
    void align_Click(QAction* button);
    void mnuEdit_Click(QAction* item);

    std::shared_ptr<printobjects::PrintFont> m_TitleFont;
};

// The table editor on the table; true when OK rewrote it.
bool EditTable(QWidget* owner, printobjects::clsTable& table);

namespace tableedit {

// The grid's alignment of a cell code 0-8 (horizontal + 3 x vertical 0 top, 1 bottom,
// 2 middle), and the code of what a cell shows.
void AlignOfCode(int code, ui::CellAlign& h, ui::CellVAlign& v);
int CodeOfAlign(ui::CellAlign h, ui::CellVAlign v);

}  // namespace tableedit
}  // namespace dorn
