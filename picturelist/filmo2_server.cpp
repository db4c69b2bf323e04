// The library's entry points: the picture-list control under its ProgID.
#include "common/com/server.h"
#include "picturelist/filmo2.h"

DORN_COM_SERVER(dorn::com::ClassInfo{dorn::picturelist::CLSID_Filmo2, dorn::picturelist::kFilmo2ProgId,
                                     dorn::picturelist::kFilmo2TypeName, [] {
                                         return dorn::com::ComPtr<dorn::com::IDispatch>(
                                             static_cast<dorn::com::IDispatch*>(new dorn::picturelist::Filmo2()));
                                     }})
