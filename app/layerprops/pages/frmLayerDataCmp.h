#pragma once
// Vertex thinning of one layer ("座標データ間引き機能"): the angle limit and the display
// scale at which the thinned figures must still look the same.

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn {

class frmLayerDataCmp : public QDialog {
    Q_OBJECT
public:
    explicit frmLayerDataCmp(mapcontrol::IKelvra4& map, QWidget* parent = nullptr);

    // Set before showing; only the layer's code is used.
    std::int32_t LayerIndex = -1;

    // Runs the thinning and reports the counts; false when an input was refused.
    bool Command1_Click();

    QPlainTextEdit* Text3;
    QLabel* Label2;
    QLineEdit* txtKakudo;
    QLabel* Label3;
    QLabel* Label1;
    QLineEdit* txtZoom;
    QLabel* Label4;
    QPushButton* Command1;
    QPushButton* Command2;

private:
    mapcontrol::IKelvra4& map_;
};

// The pages' thinning button: the dialog on Layers(layerIndex), modal over the owner.
void ShowVertexThinning(mapcontrol::IKelvra4& map, std::int32_t layerIndex, QWidget* owner);

}  // namespace dorn
