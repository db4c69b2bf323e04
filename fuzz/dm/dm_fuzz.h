/*
 * The first input byte sets a piece size and the rest is the DM file. That file goes through
 * splitReads twice, once whole and once in pieces, and then through a DmReader whose source is
 * shared with a converter object. Getters are called with indexes in and out of range before the
 * model itself is walked. A broken rule ends in abort, and the values read are summed so that each
 * read has a use.
 */
#pragma once
// Shared body of the two DM fuzz targets: the reads a file splits into must not depend on
// how it arrives, and parsing any bytes must leave a model that can be walked.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "readers/dm/dm_converter.h"
#include "readers/dm/dm_lines.h"
#include "readers/dm/dm_reader.h"

namespace dorn::readers::dm::fuzz {

inline void run(Flavour flavour, const uint8_t* data, std::size_t size) {
    if (size == 0) return;
    // Piece sizes run from 1 to 97 bytes: a first byte of 7 gives 8, and 97 wraps round to 1.
    std::size_t chunk = 1 + data[0] % 97;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string> whole, chunked;
    splitReads(bytes, true, [&](std::string_view r) { whole.emplace_back(r); });
    std::string buffer;
    // An empty file still gets one round, with final set. With 20 bytes and pieces of 8, the
    // rounds start at 0, 8 and 16, and the last is final because 24 >= 20.
    for (std::size_t pos = 0; pos < bytes.size() || pos == 0; pos += chunk) {
        if (pos < bytes.size()) buffer.append(bytes.substr(pos, chunk));
        bool final = pos + chunk >= bytes.size();
        // splitReads returns how many bytes it used up, so an unfinished read stays at the front
        // of the buffer for the next piece. The reads are copied to strings because erase moves
        // the bytes they point into.
        buffer.erase(0, splitReads(buffer, final, [&](std::string_view r) { chunked.emplace_back(r); }));
        if (final) break;
    }
    if (whole != chunked || !buffer.empty()) std::abort();
    for (const auto& r : whole)
        if (r.size() > kMaxRead) std::abort();

    auto source = std::make_shared<DmSource>(flavour);
    DmReader& reader = source->reader();
    reader.readBytes(bytes);
    double sum = 0;
    // Every member through the protocol, with indexes on and past the edges of each list.
    auto obj = makeConverter(flavour == Flavour::Dm ? ConverterFamily::Dm : ConverterFamily::SimaDm, source);
    int32_t layers = obj->GetLayerCount();
    for (int32_t i = -1; i <= layers; ++i) {
        obj->SetCurLayerIndex(i);
        sum += obj->GetLayerCode(i).size() + obj->GetLayerName(i).size() + obj->GetLayerType(i);
        int32_t records = obj->GetLayerDataCount(i), texts = obj->GetLayerTextCount(i);
        sum += obj->GetLayerAttributeName(0).size() + obj->GetLayerAttributeCount(i);
        // The cap of 64 keeps runs short; a longer list is not walked to its far edge.
        for (int32_t j = -1; j <= records && j < 64; ++j) {
            obj->SetCurDataIndex(j);
            int32_t points = obj->GetDataXyCount();
            for (int32_t m = -1; m <= points + 1 && m < 64; ++m) sum += obj->GetDataX(m) + obj->GetDataY(m) + obj->GetDataZ(m);
            sum += obj->GetDataMidX() + obj->GetDataMidY() + obj->GetDataMidR() + obj->GetDataLineType();
            sum += obj->GetDataAttribute(0).size();
        }
        for (int32_t k = -1; k <= texts && k < 64; ++k)
            sum += obj->GetDataTextInfo(k).size() + obj->GetDataTextX(k) + obj->GetDataTextY(k) +
                   obj->GetDataTextAngle(k) + obj->GetDataTextFont(k).size() + obj->GetDataTextTBType(k) +
                   obj->GetDataTextCurBPoint(k) + obj->GetDataTextCurTPoint(k);
    }
    // The model outlives the converter because source still holds the reader.
    obj.reset();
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
    // The volatile store keeps the compiler from dropping the sum and the reads behind it.
    volatile double sink = sum;
    (void)sink;
}

}  // namespace dorn::readers::dm::fuzz
