#pragma once
// A model with its pooled layers made whole after its own, for tests that look at the
// layers one by one.

#include "readers/common/reader_model.h"

namespace dorn::readers::test {

inline ReaderModel wholeLayers(const ReaderModel& m) {
    ReaderModel out;
    out.layers = m.layers;
    out.fileType = m.fileType;
    out.header = m.header;
    out.shortfall = m.shortfall;
    out.unread = m.unread;
    out.fileXyType = m.fileXyType;
    out.coordTypeWJ = m.coordTypeWJ;
    for (std::size_t i = 0; i < m.pooled.size(); ++i) m.pooled.layer(i, out.layers.emplace_back());
    return out;
}

}  // namespace dorn::readers::test
