#pragma once
// One new polygon from the polygons selected on the map: their common part or their
// joined area, stored in an editable polygon layer with an attribute row; the sources can
// be deleted afterwards.

#include <cstdint>
#include <string>
#include <vector>

#include "app/attributes/export/polygon_form.h"

namespace dorn {

class ExportDialogHost;

class frmPolygonBuf : public PolygonForm {
    Q_OBJECT
public:
    // Loads the dialog from the selection of this moment.
    explicit frmPolygonBuf(ExportDialogHost& host, QWidget* parent = nullptr);

    // 0 common part, 1 joined area; set by the opener.
    std::int16_t CombineMode = 0;
    std::vector<std::string> SourceCodes;
    std::vector<std::int32_t> SourceGroups;
    std::vector<std::int32_t> SourceDatIDs;
    std::vector<std::int32_t> SourcePlaces;  // each figure's place in its group: an id may name several

    void Form_Load();
    void cmbLayer_Click() override;
    void cmdFill_Click() override;
    void cmdOk_Click() override;

private:
    std::int32_t targetIndex() const;
    ExportDialogHost& host_;
};

}  // namespace dorn
