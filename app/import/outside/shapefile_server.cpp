// ShapefileReader: shapefiles for the import, reached by class id.

#include "app/import/outside/shapefile_object.h"
#include "common/com/server.h"

namespace {
dorn::com::ClassInfo shapefileClass() {
    return {dorn::com::Guid::of(dorn::import::outside::kShapefileReaderClsid), "", "ShapefileReader",
            [] { return dorn::import::outside::makeShapefileReaderObject(); }};
}
}  // namespace

DORN_COM_SERVER(shapefileClass())
