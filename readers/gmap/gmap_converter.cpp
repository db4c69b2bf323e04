/*
 * Builds converter objects over one shared source, which the first call creates and later calls
 * hand out again.
 */
#include "readers/gmap/gmap_converter.h"

namespace dorn::readers::gmap {

std::shared_ptr<GmapSource> processSource() {
    static const std::shared_ptr<GmapSource> source = std::make_shared<GmapSource>();
    return source;
}

com::ComPtr<ConverterObject> makeGmapConverter() { return makeConverter(ConverterFamily::Gmap, processSource()); }

}  // namespace dorn::readers::gmap
