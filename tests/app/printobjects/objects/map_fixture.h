#pragma once
// The page fixture with the real map control behind the recording wrapper, holding one line
// type of each kind (codes 1, 11, 21, 31 ticks, 41, ...), for the objects that draw with it.

#include <vector>

#include "app/printobjects/objects/clsLegend.h"
#include "common/com/dispatch.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/app/printobjects/objects/page_fixture.h"
#include "tests/support/recording_map.h"
#include "tests/support/test_paths.h"

namespace dorn::printobjects {

class MapPageFixture : public PageFixture {
protected:
    MapPageFixture() : ctrl(com::makeObject<mapcontrol::CKelvra4Ctrl>()), map(*ctrl) {
        ctrl->setPixelMetric(1000);
        ctrl->KvrInit();
        const auto file = (test::dataDir() / "linetypes" / "each_kind.dat").string();
        codes.resize(std::size_t(ctrl->KvrReadLineTypeData(file)));
        ctrl->KvrGetLineType(codes);
        map.clear();
    }
    void bind(clsLegend& l) { l.Initialize(&form, &map, &page, codes); }

    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl;
    test::RecordingMap map;
    std::vector<std::int32_t> codes;
};

}  // namespace dorn::printobjects
