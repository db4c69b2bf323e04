#pragma once
// What the two area tally windows need of the program around them: the map control, the
// main window's select mode and its remembered choice, the feature of the attribute sheet
// and the attribute list of the data pane.

#include <cstdint>
#include <string>

#include "app/analysis/tally/modTally.h"

namespace dorn::mapcontrol {
class IKelvra4;
}
namespace dorn::ui {
class Grid;
}

namespace dorn {

class TallyHost {
public:
    virtual ~TallyHost() = default;
    virtual mapcontrol::IKelvra4& Map() = 0;
    // frmMain::SetRunMode.
    virtual void SetRunMode(std::int16_t mode) = 0;
    // frmMain's m_CalcLCode and m_CalcAtrFld, shared by both windows.
    virtual std::string& CalcLCode() = 0;
    virtual std::int32_t& CalcAtrFld() = 0;
    // The feature the attribute sheet shows now (its m_LCode, m_Grp, m_Datid).
    virtual modTally::Source SheetFeature() = 0;
    // The data pane's attribute list SpDat; null when there is none.
    virtual ui::Grid* AttributeList() = 0;
};

}  // namespace dorn
