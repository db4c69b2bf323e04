#pragma once
// The sub-layer editor: divides the features of one layer into classes by attribute
// conditions, proposes classes from a field, and applies them to the map.

#include <QDialog>
#include <QFrame>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/layerprops/sublayers/color_swatch.h"
#include "app/layerprops/sublayers/modSubLayerCandidates.h"
#include "app/layerprops/sublayers/modSubLayerData.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dorn::mapcontrol {
class IKelvra4;
}
namespace dorn::ui {
class Grid;
class ImageCombo;
class NumberBox;
class TabControl;
}  // namespace dorn::ui

namespace dorn {

class frmLayerSubLayer : public QDialog {
    Q_OBJECT
public:
    // refreshTree rebuilds the layer tree after an apply (the panel's SetNodeList).
    frmLayerSubLayer(mapcontrol::IKelvra4& map, std::function<void()> refreshTree, QWidget* parent = nullptr);
    ~frmLayerSubLayer() override;

    // Set before Load.
    std::int32_t LayerIndex = 0;
    // Reads the classes and fills the controls (the form's Load).
    void Load();

    void FillCList();
    void FillClrData(std::int32_t index);
    // Opening on a class node: the second tab, that class's row, that class shown.
    void ShowClass(std::int32_t index);

    const modSubLayerData::ClassTable& ClassList() const { return classList_; }
    const modSubLayerData::ConditionTable& ConditionList() const { return conditionList_; }

    // Controls outside the tabs.
    QCheckBox* chkSubLayer;
    QGroupBox* fraSL;
    ui::TabControl* tabSL;
    QPushButton* cmdApply;
    QPushButton* cmdCancel;
    // Tab 0.
    QLabel* lblAtr;
    QComboBox* cmbAtr;
    QGroupBox* Frame1;
    std::array<QRadioButton*, 2> optType;
    ui::NumberBox* imRange;
    QLabel* lblData;
    ui::Grid* ssAtr;
    QPushButton* cmdAll;
    QPushButton* cmdNone;
    QPushButton* cmdRegist;
    // Tab 1.
    QLabel* Label7;
    QLineEdit* txtTitle;
    std::array<QRadioButton*, 2> optTable;
    ui::Grid* ssList;
    QPushButton* cmdcDelRow;
    QGroupBox* Frame5;
    QLabel* Label9;
    QLineEdit* txtcName;
    ColorSwatch* piccColor;
    QLabel* Label8;
    QComboBox* cmbcStyle;
    ui::ImageCombo* cmbImg;
    QLabel* lblWidth;
    ui::NumberBox* imWeight;
    QLabel* lblFillStyle;
    QComboBox* cmbFillStyle;
    QLabel* lblFillStyleColor;
    ColorSwatch* picFillStyleColor;
    QCheckBox* chkcFillMode;
    QCheckBox* chkcPgnMode;
    QGroupBox* frabmp;
    QLabel* lblbmp;
    QLineEdit* txtbmp;
    QLabel* lblbmpA;
    QLineEdit* txtbmpA;
    std::array<QPushButton*, 2> cmdPath;
    QCheckBox* chkBmp;
    ui::NumberBox* imBMPShowMin;
    ui::NumberBox* imBMPShowMax;
    std::array<QLabel*, 2> lblBmpShow_;
    QGroupBox* lblFont;
    std::array<QRadioButton*, 9> xOption3;
    ui::Grid* sscFind;
    QPushButton* cmdcDel;

private:
    // Routines of the form.
    void InitEditorControls();
    // readHeading: the title and table option from the stored heading (not after a
    // registration, whose title and table wait for the apply).
    void InitStyleLists(bool readHeading);
    void CreateClasses(std::int16_t kind);
    bool ValidateClassInput();
    void StoreCurrentClass();
    void ListUniqueValues();
    void ListValueRanges();
    void FillConditionFieldList(ui::Grid& grid, int row, int col);
    bool IsOrderableField(bool fromAttributes, int fieldNo);
    void ResetEditor();
    std::vector<std::string> conditionFields() const;

    // Events.
    void chkSubLayer_Click();
    void cmdApply_Click();
    void optType_Click(int index);
    void optTable_Click(int index);
    void cmbAtr_Click();
    void cmbcStyle_Click();
    void chkBmp_Click();
    void cmdPath_Click(int index);
    void cmdAll_Click();
    void cmdNone_Click();
    void cmdRegist_Click();
    void cmdcDel_Click();
    void cmdcDelRow_Click();
    void ssList_LeaveRow(int row, int newRow);
    void sscFind_ComboSelChange(int col, int row);
    void sscFind_Change(int col, int row);
    void sscFind_LeaveCell(int newRow);
    void swatch_Click(ColorSwatch* swatch);

    // Chooses an option the way code does: its Click follows.
    void chooseType(int index);
    void chooseTable(int index);
    const std::string& code() const;
    std::int16_t kind() const;

    mapcontrol::IKelvra4& map_;
    std::function<void()> refreshTree_;
    modSubLayerData::ClassTable classList_;
    modSubLayerData::ConditionTable conditionList_;
    modSubLayerCandidates::OrderableCache orderable_;
    bool AskOnTableSwitch = false;
    bool IsLoading = false;
    int tableChosen_ = 0;  // the table option as it stood before a click
};

// The layer panel's command: the editor on Layers(layerIndex), on that class unless
// classNumber is 0, shown modally over the owner; refreshTree is the panel's rebuild.
void ShowSubLayerEditor(mapcontrol::IKelvra4& map, std::function<void()> refreshTree, QWidget* owner,
                        std::int32_t layerIndex, std::int32_t classNumber);

}  // namespace dorn
