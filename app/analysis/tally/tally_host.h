#pragma once
// What the two area tally windows read of the windows around them beyond the services (the
// map control, the run mode): the main window's remembered choice, the feature of the
// attribute sheet and the rows the data pane lists with its selection.

#include <cstdint>
#include <string>

#include "app/analysis/tally/modTally.h"
#include "app/attributes/attribute_rows.h"

namespace dorn {

class TallyHost {
public:
    virtual ~TallyHost() = default;
    // frmMain's m_CalcLCode and m_CalcAtrFld, shared by both windows.
    virtual std::string& CalcLCode() = 0;
    virtual std::int32_t& CalcAtrFld() = 0;
    // The feature the attribute sheet shows now (its m_LCode, m_Grp, m_Datid).
    virtual modTally::Source SheetFeature() = 0;
    // The attribute rows the data pane lists now and the rows chosen among them.
    virtual ChosenRows PaneAttributeRows() = 0;
};

}  // namespace dorn
