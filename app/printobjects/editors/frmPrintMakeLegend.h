#pragma once
// "レイヤ設定から凡例作成": a legend built from the chosen layers and sub-layer classes. The
// class styles are read once when the dialog opens; the list is rebuilt from them on every
// change of the check boxes. After OK, m_isOk is true and m_Legend holds the new legend
// for the caller to place.

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

#include "app/printobjects/editors/modMakeLegend.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace dorn {

class frmPrintMakeLegend : public QDialog {
    Q_OBJECT
public:
    // page measures the text heights; tree is the layer panel's tree (may be null); changed
    // runs once a legend is built (SetDirty).
    frmPrintMakeLegend(ui::PageDocument& page, const modLayerTree::LayerTree* tree, std::function<void()> changed,
                       QWidget* parent = nullptr);
    ~frmPrintMakeLegend() override;

    bool m_isOk = false;
    std::unique_ptr<printobjects::clsLegend> m_Legend;

    void FillLegendSourceList();
    // False, the dialog left open, when nothing is chosen or the build fails.
    bool cmdOK_Click();
    const std::vector<modMakeLegend::LegendSourceEntry>& Entries() const { return entries_; }

    QGroupBox* Frame1;
    QListWidget* lstLayer;
    QPushButton* cmdAll;
    QPushButton* cmdNone;
    QCheckBox* chkOption;
    QCheckBox* chkData[2];
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    ui::PageDocument& page_;
    const modLayerTree::LayerTree* tree_;
    std::function<void()> changed_;
    modMakeLegend::ClassStyles classes_;
    std::vector<modMakeLegend::LegendSourceEntry> entries_;
};

}  // namespace dorn
