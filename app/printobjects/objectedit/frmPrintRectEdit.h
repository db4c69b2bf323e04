#pragma once
// "矩形・楕円の編集 ": a rectangle or ellipse page object's shape, line style, line width in
// points (for the solid line only), line colour and fill. Position, size and rotation
// change by dragging on the page.

#include <QImage>
#include <QSize>

#include <vector>

#include "app/printobjects/objectedit/object_edit_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace dorn {

namespace printobjects {
class clsRect;
}
namespace ui {
class ImageCombo;
}

class frmPrintRectEdit : public ObjectEditDialog {
    Q_OBJECT
public:
    explicit frmPrintRectEdit(QWidget* parent = nullptr);

    // The shape being edited; set by the opener before the dialog is shown.
    printobjects::clsRect* m_Rect = nullptr;
    // True once OK has been applied.
    bool m_isOk = false;

    QGroupBox* Frame1 = nullptr;  // "矩形・楕円設定"
    QRadioButton* optType[2] = {};  // 0 rectangle, 1 ellipse
    QLabel* lblStyle = nullptr;
    ui::ImageCombo* cmbImg = nullptr;  // the five pen styles, solid first
    QLabel* Label1 = nullptr;
    QComboBox* cmbPt = nullptr;  // the width in points
    QLabel* lblColor = nullptr;
    ColorSwatch* picColor = nullptr;
    QCheckBox* chkFillInner = nullptr;
    ColorSwatch* picFillColor = nullptr;

private:
    void Form_Load() override;
    void LoadObjectValues();
    bool WriteObject() override;
    void cmbImg_Click();
};

// The rectangle editor on the shape; true when OK rewrote it.
bool EditRect(QWidget* owner, printobjects::clsRect& rect);

namespace objectedit {

// One sample a pen style 0-4 (solid, dashed, dotted, dash-dot, dash-dot-dot) of the given
// size, drawn as the page draws that style.
std::vector<QImage> PenStylePictures(QSize size);

}  // namespace objectedit
}  // namespace dorn
