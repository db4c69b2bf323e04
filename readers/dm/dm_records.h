#pragma once
// The DM record grammar: element headers (E), header records (H), layer-name records (I)
// and origin records (M), each with the lines that follow it, read into the reader model.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "readers/common/reader_model.h"
#include "readers/dm/dm_fields.h"

namespace dorn::readers::dm {

// The two libraries share the grammar and differ in a few points.
enum class Flavour { Dm, SimaDm };

struct LayerNameEntry {
    int32_t number = 0;
    int32_t second = 0;  // kept as read, not used
    std::string name;    // raw CP932 bytes of the name columns
};

class DmRecords {
public:
    DmRecords(Flavour flavour, ReaderModel& model) : flavour_(flavour), model_(model) {}

    // Empties the layers and the name table and resets keys, origin and scale.
    void reset();
    // Handles one read (at most 85 bytes, no line end).
    void handle(std::string_view line);
    // Trims spare capacity of the last record once a read has ended.
    void finish();
    // After the last line: an element with fewer body lines than its header counts means
    // the file stops short; the model's shortfall then says how many elements were read.
    void checkEnd();

    const std::vector<LayerNameEntry>& layerNames() const { return names_; }
    void clearLayerNames() { names_.clear(); }

private:
    enum class Context : char { None = 0, Element = 'E', Names = 'I', Origin = 'M' };

    void elementHeader(std::string_view line);
    void elementBody(std::string_view line);
    void nameEntry(std::string_view line);
    void originLine(std::string_view line);
    std::string layerName(std::string_view line) const;
    void appendRecord(ReaderLayer& layer);
    ReaderPoint position(std::string_view line, std::size_t xCol, std::size_t yCol) const;
    // The origin in whole metres and the raw value in the file's unit make one decimal number.
    double planeX(int32_t raw) const { return scaledDecimal(int64_t(originX_) * divisor_ + raw, decimals_); }
    double planeY(int32_t raw) const { return scaledDecimal(int64_t(originY_) * divisor_ + raw, decimals_); }

    Flavour flavour_;
    ReaderModel& model_;
    std::vector<LayerNameEntry> names_;

    Context context_ = Context::None;
    std::string element_;       // element code of the current element
    std::string keyElement_ = "ZZ", keyLayer_ = "ZZZZ";
    int bodyKind_ = 0, kanji_ = 0, charCount_ = 0;
    std::size_t textBytes_ = 0;
    int32_t originX_ = 0, originY_ = 0;
    int32_t promisedLines_ = 0, bodyLines_ = 0;  // of the current element
    std::size_t elements_ = 0;
    // Elements whose body ended before the lines their header counts, and body lines whose
    // coordinates do not parse: what the file holds and was not read.
    std::size_t shortElements_ = 0, badLines_ = 0;
    int32_t divisor_ = 1;  // 10^decimals_
    int decimals_ = 0;
};

}  // namespace dorn::readers::dm
