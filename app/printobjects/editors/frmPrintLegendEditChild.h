#pragma once
// The symbol of one legend row ("凡例アイコン選択"): kind, point symbol, line type, fill
// style, colour, or the picture shown in its place. The caller sets the public values,
// runs the dialog and reads them back only when m_isOk is true. Line samples are drawn by
// the map control, fills by the page's fill drawing, both in the item's colour.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace dorn {

class ColorSwatch;

namespace mapcontrol {
class IKelvra4;
}
namespace ui {
class ImageCombo;
}

// Where the preview shows a picture, twips inside the box: scaled into the stretching
// image when it is larger than the box, else at its natural size from the corner.
struct PreviewPlacement {
    bool scaled = false;
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const PreviewPlacement&) const = default;
};
PreviewPlacement PlacePreview(double pictureWidth, double pictureHeight, double box);

class frmPrintLegendEditChild : public QDialog {
    Q_OBJECT
public:
    // lineTypeCodes as the program keeps them: one spare element after the codes.
    frmPrintLegendEditChild(mapcontrol::IKelvra4* map, std::vector<std::int32_t> lineTypeCodes,
                            QWidget* parent = nullptr);
    ~frmPrintLegendEditChild() override;

    std::int16_t m_Type = 0;
    std::int16_t m_Style = 0;
    std::int32_t m_Color = 0;
    std::string m_BMP;
    bool m_isOk = false;

    // Opens on the public values and waits; m_isOk tells whether OK closed it.
    int Run();
    // The opening steps alone, for a dialog shown without waiting.
    void Form_Load();

    // The kind list's choice: visibility and, for kinds 0 to 3, the style list.
    void cmbType_Click();
    void FillStyleLists(int kind);
    void ShowItemPreview(const std::string& path);
    void cmdBmpPath_Click();
    void picColor_Click();
    // False, the dialog left open, when a picture item has no picture file.
    bool cmdOk_Click();

    const PreviewPlacement& Preview() const { return preview_; }
    const std::string& PreviewPath() const { return previewPath_; }
    // The number of line types (the samples the line list shows).
    int LineTypeCount() const;

    QComboBox* cmbType;
    QComboBox* cmbStyle;
    ui::ImageCombo* cmbLStyle;
    QLabel* lblStyle;
    QLabel* lblColor;
    ColorSwatch* picColor;
    QLabel* lblIcon;
    QLabel* picPrev;
    QLabel* imgPrev;
    QToolButton* cmdBmpPath;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

private:
    // The position of the style in the list of the kind shown now (0-based), -1 for none.
    int styleListPosition() const;
    void selectStyle(int position);

    mapcontrol::IKelvra4* map_;
    std::vector<std::int32_t> codes_;
    PreviewPlacement preview_;
    std::string previewPath_;
};

}  // namespace dorn
