#pragma once
// Shared body of the two DM fuzz targets: the reads a file splits into must not depend on
// how it arrives, and parsing any bytes must leave a model that can be walked.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "readers/dm/dm_lines.h"
#include "readers/dm/dm_reader.h"

namespace dorn::readers::dm::fuzz {

inline void run(Flavour flavour, const uint8_t* data, std::size_t size) {
    if (size == 0) return;
    std::size_t chunk = 1 + data[0] % 97;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string> whole, chunked;
    splitReads(bytes, true, [&](std::string_view r) { whole.emplace_back(r); });
    std::string buffer;
    for (std::size_t pos = 0; pos < bytes.size() || pos == 0; pos += chunk) {
        if (pos < bytes.size()) buffer.append(bytes.substr(pos, chunk));
        bool final = pos + chunk >= bytes.size();
        buffer.erase(0, splitReads(buffer, final, [&](std::string_view r) { chunked.emplace_back(r); }));
        if (final) break;
    }
    if (whole != chunked || !buffer.empty()) std::abort();
    for (const auto& r : whole)
        if (r.size() > kMaxRead) std::abort();

    DmReader reader(flavour);
    reader.readBytes(bytes);
    double sum = 0;
    for (const auto& layer : reader.model().layers) {
        if (layer.type < LayerPoint || layer.type > LayerDmE4) std::abort();
        if (layer.type == LayerText && layer.texts.size() != layer.data.size()) std::abort();
        for (const auto& d : layer.data) {
            for (const auto& p : d.points) sum += p.x + p.y + p.z;
            sum += d.spare.x + d.centreX + d.radius;
        }
        for (const auto& t : layer.texts) sum += t.text.size() + t.angle + t.x;
    }
    for (const auto& n : reader.layerNames())
        if (n.name.size() > 64) std::abort();
    volatile double sink = sum;
    (void)sink;
}

}  // namespace dorn::readers::dm::fuzz
