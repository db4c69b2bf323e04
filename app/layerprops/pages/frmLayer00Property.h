#pragma once
// "レイヤプロパティ": the first page of a layer of any kind but the ellipse. It shows what
// identifies the layer (kind, number of figures, attribute fields), edits the settings
// every layer has, and leads to the kind page, the deletion of all figures, the field
// editor, the rename and vertex thinning.

#include "app/layerprops/pages/frmLayerPropertyPage.h"

#include <functional>
#include <string>

namespace dorn {

namespace ui {
class Grid;
}

class frmLayer00Property : public LayerPropertyPage {
    Q_OBJECT
public:
    frmLayer00Property(PageHost& host, QWidget* parent = nullptr);

    QLineEdit* txtType;
    QLineEdit* txtDatCnt;
    ui::Grid* ssLay;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command5;
    QPushButton* cmdCut;

    // The page's loading: LoadPage, the field list, the hidden second column.
    void Form_Load();
    bool RefreshFieldList();
    bool ListTableFields(const std::string& table);

    void Command1_Click();
    // Deletes every figure of the layer and the rows of its attribute table; true when done.
    bool Command2_Click();
    void Command3_Click();
    void Command4_Click();

    // The field calculator for a layer code, modal over the owner; Command5 stays disabled
    // while this is empty.
    static inline std::function<void(const std::string& code, QWidget* owner)> OpenFieldCalc;

    // Shows one of the page's dialogs modally; tests answer them in place.
    std::function<void(QDialog&)> RunModal = [](QDialog& d) { d.exec(); };

protected:
    void LoadOwn(const LayerEntry& entry) override;
    void StoreOwn(const LayerEntry&, LayerEntry&, bool&) override {}
};

// The kind text of the general page: 1 "ポイント" ... 10 "メッシュ", "" for others.
std::string LayerKindText(std::int16_t type);

// Opens the general page of Layers(layerIndex) modally over the main window.
void ShowLayerProperty(PageHost& host, std::int32_t layerIndex);

}  // namespace dorn
