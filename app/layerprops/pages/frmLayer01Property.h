#pragma once
// The page of point layers ("描画設定"): a drawn symbol, or an image symbol of two bitmaps
// with an anchor and an optional magnification range.

#include <array>
#include <string>

#include "app/layerprops/pages/frmLayerPropertyPage.h"

class QComboBox;
class QLabel;
class QRadioButton;

namespace dorn {

class frmLayer01Property : public LayerPropertyPage {
    Q_OBJECT
public:
    explicit frmLayer01Property(PageHost& host, QWidget* parent = nullptr);

    void cmbStyle_Click();
    void chkBmp_Click();
    // Chooses a bitmap for the normal (0) or active (1) image and takes it into the
    // bitmap folder; the layer changes on the next apply.
    void cmdBmpPath_Click(int index);

    QComboBox* cmbStyle;
    QGroupBox* frabmp;
    QLabel* lblbmp;
    QLabel* lblbmpA;
    QLineEdit* txtbmp;
    QLineEdit* txtbmpA;
    std::array<QPushButton*, 2> cmdBmpPath;
    QCheckBox* chkBmp;
    QLabel* lblBmpShow;
    std::array<QLabel*, 2> lblTimes;  // "倍～", "倍"
    ui::NumberBox* imBMPShowMin;
    ui::NumberBox* imBMPShowMax;
    QGroupBox* fraBMPPos;
    std::array<QRadioButton*, 9> optBMPPos;

protected:
    void LoadOwn(const LayerEntry& entry) override;
    void StoreOwn(const LayerEntry& before, LayerEntry& next, bool& treeChanged) override;
    void AfterApply(const LayerEntry& entry) override;

private:
    bool isImage() const;
};

// The warning an image symbol earns, or empty, from the two bitmaps in the folder.
std::string PointImageWarning(const std::string& bmpDir, const std::string& image, const std::string& activeImage);

}  // namespace dorn
