// The library's entry points: the map control class under its ProgID.
#include "common/com/server.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

DORN_COM_SERVER(dorn::com::ClassInfo{dorn::mapcontrol::CLSID_Kelvra4, dorn::mapcontrol::kKelvra4ProgId,
                                     dorn::mapcontrol::kKelvra4TypeName, [] {
                                         // The new object is cast to its IDispatch base before
                                         // ComPtr receives it, so the smart pointer is built from
                                         // the interface pointer and the factory's return type
                                         // stays independent of the class.
                                         return dorn::com::ComPtr<dorn::com::IDispatch>(
                                             static_cast<dorn::com::IDispatch*>(
                                                 new dorn::mapcontrol::CKelvra4Ctrl()));
                                     }})
