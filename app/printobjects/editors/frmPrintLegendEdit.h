#pragma once
// The legend editor ("凡例の編集 "): title, fonts, the separator between sample and text,
// the frame, and the rows in a two-column grid (sample, text). It works on a copy: the
// rows' samples live in ItemIcons, their texts in the grid, the fonts in working copies;
// OK rewrites the legend at once and reports the change, Cancel leaves it as it was.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/printobjects/objects/clsLegend.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPushButton;
class QSlider;
class QToolButton;

namespace dorn {

class frmPrintLegendEditChild;

namespace mapcontrol {
class IKelvra4;
}
namespace ui {
class Grid;
}

class frmPrintLegendEdit : public QDialog {
    Q_OBJECT
public:
    // map draws the line samples; lineTypeCodes as the program keeps them (a spare element
    // after the codes); changed runs once OK has rewritten the legend (SetDirty).
    frmPrintLegendEdit(printobjects::clsLegend& legend, mapcontrol::IKelvra4* map,
                       std::vector<std::int32_t> lineTypeCodes, std::function<void()> changed,
                       QWidget* parent = nullptr);
    ~frmPrintLegendEdit() override;

    printobjects::clsLegend* m_Legend;

    // How a double click runs the item editor, which the tests answer without waiting; by
    // default it opens modally.
    std::function<void(frmPrintLegendEditChild&)> ItemEditorRunner;

    void chkTitle_Click();
    void cmdFont_Click(int index);
    bool cmdApply_Click();

    // The grid.
    void DrawItemIcon(int row);
    void CopySelection();
    void DeleteSelection();
    void PasteSelection();
    void DeleteSelectedRows();
    void ssList_Change(int col, int row);
    void ssList_DblClick(int col, int row);
    void ssList_BeforeKeyPaste();

    // Element i belongs to grid row i; element 0 stays empty. The Text fields are unused:
    // a row's text is its grid cell.
    const std::vector<printobjects::LegendItem>& ItemIcons() const { return itemIcons_; }
    const std::vector<printobjects::LegendItem>& IconClipboard() const { return iconClipboard_; }
    const printobjects::PrintFont& EditTitleFont() const { return *titleFont_; }
    const printobjects::PrintFont& EditListFont() const { return *listFont_; }
    // The grid's last row, the empty one for a new item.
    int LastRow() const;

    QCheckBox* chkTitle;
    QLineEdit* txtTitle;
    QToolButton* cmdFont[2];
    QCheckBox* chkBorder;
    ui::Grid* ssList;
    QSlider* sldSep;
    QLabel* Lab_StrEdit;
    QPushButton* cmdApply;
    QPushButton* cmdCancel;
    QMenu* mnuEdit;
    QAction* mnuEditCut;
    QAction* mnuEditCopy;
    QAction* mnuEditPaste;
    QAction* mnuEditDelete;
    QAction* mnuEditDeleteRow;

private:
    void Form_Load();
    void DrawLineSample(QPainter* painter, const QRect& cell, int item);
    // The selected block, rows in order; whether it touches the icon and the text column.
    struct Block {
        int r1, r2;
        bool icon, text;
    };
    Block selection() const;

    mapcontrol::IKelvra4* map_;
    std::vector<std::int32_t> codes_;
    std::function<void()> changed_;
    std::vector<printobjects::LegendItem> itemIcons_, iconClipboard_;
    std::shared_ptr<printobjects::PrintFont> titleFont_, listFont_;
    std::set<std::string> toldMissing_;  // picture files already reported in this opening
};

// The separator slider's position for a share of the width (halves to even), and back.
int SeparatorSliderValue(float separateValue);
float SeparatorShare(int sliderValue);

// The properties command: the editor on the legend, modal over the owner. True when OK
// rewrote the legend.
bool EditLegendObject(QWidget* owner, printobjects::clsLegend& legend, mapcontrol::IKelvra4* map,
                      const std::vector<std::int32_t>& lineTypeCodes, const std::function<void()>& changed);

}  // namespace dorn
