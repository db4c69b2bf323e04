#pragma once
// "マルチポリゴン→単純ポリゴン化": each selected polygon figure split into one figure per
// polygon (an outer ring with its holes) in a chosen layer, each with the attribute row
// typed into the grid; the source figures can be deleted afterwards. Modal.

#include <cstdint>
#include <string>
#include <vector>

#include "app/attributes/export/polygon_form.h"

namespace dorn::analysis {

class frmPolygonNml : public PolygonForm {
    Q_OBJECT
public:
    // Loads the dialog from the selection of this moment.
    explicit frmPolygonNml(QWidget* parent = nullptr);

    std::vector<std::string> SelectedCodes;
    std::vector<std::int32_t> SelectedGroups;
    std::vector<std::int32_t> SelectedDatIDs;
    std::vector<std::int32_t> SelectedPlaces;  // each figure's place in its group: an id may name several

    void Form_Load();
    // The target layer's fields into the grid.
    void cmbLayer_Click() override;
    // The values of stored figure cmbAtr into the grid, by field name.
    void cmdFill_Click() override;
    void cmdOk_Click() override;

private:
};

}  // namespace dorn::analysis
