#pragma once
// What the two area tally windows read of the windows around them beyond the services (the
// map control, the run mode): the main window's remembered choice, the feature of the
// attribute sheet and the attribute list of the data pane.

#include <cstdint>
#include <string>

#include "app/analysis/tally/modTally.h"

namespace dorn::ui {
class Grid;
}

namespace dorn {

class TallyHost {
public:
    virtual ~TallyHost() = default;
    // frmMain's m_CalcLCode and m_CalcAtrFld, shared by both windows.
    virtual std::string& CalcLCode() = 0;
    virtual std::int32_t& CalcAtrFld() = 0;
    // The feature the attribute sheet shows now (its m_LCode, m_Grp, m_Datid).
    virtual modTally::Source SheetFeature() = 0;
    // The data pane's attribute list SpDat; null when there is none.
    virtual ui::Grid* AttributeList() = 0;
};

}  // namespace dorn
