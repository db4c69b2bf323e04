#pragma once
// The transformer the point editors share; its datum-shift grid is loaded once a run.

#include <memory>

#include "app/startup/modGlobal.h"
#include "common/geodesy/coord_transformer.h"

namespace dorn::modGlobal {

inline const geodesy::CoordTransformer& EditTransformer() {
    if (!EditCoordTransformer) EditCoordTransformer = std::make_shared<geodesy::CoordTransformer>();
    if (!EditShiftGridLoaded) {
        EditCoordTransformer->LoadShiftParam(AppPath() / "tky2jgd.par");
        EditShiftGridLoaded = true;
    }
    return *EditCoordTransformer;
}

}  // namespace dorn::modGlobal
