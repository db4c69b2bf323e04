#pragma once
// "バッファリング面積計算結果": the area of the attribute sheet's polygon covered by the
// polygons of a target layer, per value of one of its fields. Modeless over the sheet.

#include <cstdint>
#include <string>

#include "app/analysis/tally/tally_dialog.h"

namespace dorn {

class frmAnalizeGResult : public TallyDialog {
    Q_OBJECT
public:
    // Loads the dialog: the target layers listed, the remembered choice restored.
    explicit frmAnalizeGResult(TallyHost& host, QWidget* parent = nullptr);

    void CalcGArea(const std::string& code, std::int32_t grpNo, std::int32_t datID);
    void cmdCalc_Click() override;

protected:
    void SaveChoice() override;
};

}  // namespace dorn
