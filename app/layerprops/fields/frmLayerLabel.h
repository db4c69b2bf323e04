#pragma once
// The label settings of one layer ("ラベル設定"): whether its features are labelled with
// the values of one attribute field, and how the labels look. The labels are the texts
// of the companion layer "<code>_LABEL".
//
// Each control loads on its own, so one that cannot be filled (a missing table, a field
// number beyond the fields) leaves the others showing the stored settings, and an apply
// writes back what was stored for them.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace dorn {

class ColorSwatch;
class FontFrame;
class PageHost;

class frmLayerLabel : public QDialog {
    Q_OBJECT
public:
    explicit frmLayerLabel(PageHost& host, QWidget* parent = nullptr);

    // Set before LoadLabelSettings; -1: no layer.
    std::int32_t LayerIndex = -1;

    void LoadLabelSettings();
    // The enable rule: every label control follows "ラベルを表示する".
    void chkLab_Click();
    // Writes the label fields, rebuilds or empties the label layer and pushes the layer
    // to the map; false when a box held no usable value (nothing is written then).
    bool cmdApply_Click();

    QCheckBox* chkLab;
    QLabel* lblAtr;
    QComboBox* cmbAtr;
    FontFrame* fraFont;
    QLabel* lblColor;
    ColorSwatch* picColor;
    QCheckBox* chkLabel;
    QPushButton* cmdApply;
    QPushButton* cmdCancel;

private:
    PageHost& host_;
};

// The attribute fields that labels can use: the columns of A_<code> after Group and
// DatID, listed only when the table holds a row. Empty for a missing table.
std::vector<std::string> LabelFields(const std::string& code);

// The font a label shows: the stored one, or for none ("" or "0") "ＭＳ Ｐゴシック" when the
// list has it, else none.
std::string LabelFontName(const std::string& stored, const std::vector<std::string>& fonts);

// The label layer of a layer.
inline std::string LabelLayerCode(const std::string& code) { return code + "_LABEL"; }

// The layer panel's command: the dialog on Layers(layerIndex), modal over the main window.
void ShowLabelSettings(PageHost& host, std::int32_t layerIndex);

}  // namespace dorn
