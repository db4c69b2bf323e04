#pragma once
// One datum record as the bodies carry it, and how it enters the store.

#include "mapcontrol/store/map_data_store.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::mapcontrol::files::detail {

struct LabelFields {
    double x = 0, y = 0, z = 0;
    std::string_view fontName;  // CP932
    std::int8_t size = 0, style = 0, pos = 0;
    std::uint8_t fill = 0, underline = 0, strike = 0;
    double angle = 0;
    COLORREF foreColor = 0, backColor = 0;
    std::string_view text;  // CP932
};

// A record read from a body; the views point into the file image or the reader's buffers.
struct DatumFields {
    std::string_view code;  // CP932
    std::int32_t grpNo = 0;
    std::int32_t datID = 0;
    IntRect rect;
    std::int32_t pointCount = 0;
    std::int8_t lineTag = 0;
    bool hasMesh = false;
    bool hasLabel = false;
    const char* points = nullptr;  // pointCount x (x, y, z) doubles, unaligned
    std::int32_t hcnt = 0, vcnt = 0;
    const char* useFlags = nullptr;  // pointCount bytes
    const char* colors = nullptr;    // pointCount COLORREFs, unaligned
    LabelFields label;
};

// Puts records into the store, finding groups through the drawing order. The figures' points
// share the sink's arena; recordBytes (what the records to come take in the file, 0 when
// unknown) bounds what their points take.
class DatumSink {
public:
    explicit DatumSink(CMapDataStore& store, std::size_t recordBytes = 0) : store_(store), points_(recordBytes) {}
    // False when the record could not be stored (its layer is unknown, the drawing order is
    // full, no memory); the caller goes on or stops as its format says. runLength: for the
    // first record of a group's run, how many the run holds, so that the group's block is
    // sized once (a wrong count sizes it wrong, nothing else).
    bool store(const DatumFields& d, std::size_t runLength = 0);
    int stored() const { return stored_; }
    int refused() const { return refused_; }

private:
    CMapDataStore& store_;
    PointArena points_;
    std::string lastRawCode_;
    std::string lastCode_;
    // The group of the last record stored: records of a group come one after another.
    int lastGrpNo_ = 0;
    int lastSlot_ = -1;
    int stored_ = 0;
    int refused_ = 0;
};

// CP932 from a file into the store, in the form that writes back to the same bytes.
std::string fromFileText(std::string_view cp932);

}  // namespace dorn::mapcontrol::files::detail
