/*
 * Both readers are created on the first processSource call, whichever flavour it asks for, and
 * every converter made here for a flavour is given that flavour's one instance.
 */
#include "readers/dm/dm_converter.h"

namespace dorn::readers::dm {

std::shared_ptr<DmSource> processSource(Flavour flavour) {
    static auto dm = std::make_shared<DmSource>(Flavour::Dm);
    static auto simadm = std::make_shared<DmSource>(Flavour::SimaDm);
    return flavour == Flavour::Dm ? dm : simadm;
}

com::ComPtr<ConverterObject> makeDmConverter(Flavour flavour) {
    return makeConverter(flavour == Flavour::Dm ? ConverterFamily::Dm : ConverterFamily::SimaDm,
                         processSource(flavour));
}

}  // namespace dorn::readers::dm
