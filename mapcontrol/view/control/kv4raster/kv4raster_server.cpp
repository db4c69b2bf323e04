// The raster component library.
#include "common/com/server.h"
#include "mapcontrol/view/control/kelvra4_ids.h"
#include "mapcontrol/view/control/kv4raster/kv4rast.h"

// The factory makes a new KV4Rast at each call, so two clients share no image, control points or
// rotation. The ComPtr takes it as IDispatch, the interface the clients use.
DORN_COM_SERVER(dorn::com::ClassInfo{dorn::mapcontrol::CLSID_KV4Rast, dorn::mapcontrol::kRasterProgId, "KV4Rast",
                                     [] {
                                         return dorn::com::ComPtr<dorn::com::IDispatch>(
                                             static_cast<dorn::com::IDispatch*>(new dorn::mapcontrol::KV4Rast()));
                                     }})
