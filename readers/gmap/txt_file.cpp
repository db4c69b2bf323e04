/*
 * Reads the text one line at a time, splits each line at commas and acts on its first field. A01
 * and S01 each append a layer holding a single point, while A02 adds more attributes to the layer
 * of the last A01. Record order matters, because the Z03 value is carried forward into later S01
 * layers and an S01 ends the reach of the A01 before it.
 */
#include "readers/gmap/txt_file.h"

#include <vector>

#include "readers/gmap/number_text.h"
#include "readers/gmap/text_lines.h"

namespace dorn::readers::gmap {

namespace {

// Field 0 is the text before the first comma; field i is the text between the i-th and
// the next comma, so a last field without a comma after it reads as empty.
class Fields {
public:
    explicit Fields(std::string_view line) {
        // Without a comma the whole line becomes the type and no fields are stored. "A01,7,P1,"
        // gives fields "7" and "P1"; without the final comma, "P1" is not stored.
        std::size_t comma = line.find(',');
        type_ = line.substr(0, comma);
        while (comma != std::string_view::npos) {
            const std::size_t next = line.find(',', comma + 1);
            if (next == std::string_view::npos) break;
            fields_.push_back(line.substr(comma + 1, next - comma - 1));
            comma = next;
        }
    }
    std::string_view type() const { return type_; }
    // An index past the last field gives an empty view, so short records need no length checks.
    std::string_view operator[](std::size_t i) const {
        return i >= 1 && i <= fields_.size() ? fields_[i - 1] : std::string_view();
    }

private:
    std::string_view type_;
    std::vector<std::string_view> fields_;
};

// The returned reference lasts only until another layer is appended.
ReaderLayer& addPointLayer(ReaderModel& model, const Fields& f, std::size_t attributeCount) {
    ReaderLayer layer;
    layer.code = std::string(f[1]);
    layer.type = LayerPoint;
    layer.attributeNames.assign(attributeCount, std::string());
    ReaderData data;
    data.points.push_back(ReaderPoint{leadingNumber(f[3]), leadingNumber(f[4]), 0});
    data.attributes.assign(attributeCount, std::string());
    layer.data.push_back(std::move(data));
    model.layers.push_back(std::move(layer));
    return model.layers.back();
}

}  // namespace

void readTxt(std::string_view content, ReaderModel& model) {
    TextLines lines(content);
    std::string z03;
    // An index is kept, not a reference, since appending layers can move them in memory.
    std::size_t lastA01 = 0;
    bool haveA01 = false;

    std::string_view line;
    while (lines.next(line)) {
        if (line.empty()) continue;
        const Fields f(line);
        if (f.type() == "Z02") {
            model.coordTypeWJ = leadingInteger(f[1]);
            model.fileXyType = leadingInteger(f[2]);
        } else if (f.type() == "Z03") {
            z03 = std::string(f[1]);
        } else if (f.type() == "A01") {
            std::vector<std::string>& v = addPointLayer(model, f, 11).data[0].attributes;
            v[0] = std::string(f[1]);
            v[1] = std::string(f[2]);
            v[2] = std::string(f[8]);
            v[3] = std::string(f[9]);
            lastA01 = model.layers.size() - 1;
            haveA01 = true;
        } else if (f.type() == "A02") {
            if (!haveA01) continue;
            std::vector<std::string>& v = model.layers[lastA01].data[0].attributes;
            // Fields 1 to 7 go to attributes 4 to 10, after the four that A01 filled; a further
            // A02 overwrites them.
            for (std::size_t i = 0; i < 7; ++i) v[4 + i] = std::string(f[1 + i]);
        } else if (f.type() == "S01") {
            std::vector<std::string>& v = addPointLayer(model, f, 5).data[0].attributes;
            // This replaces the value taken from an earlier Z02.
            model.fileXyType = leadingInteger(f[7]);
            v[0] = z03;
            v[1] = std::string(f[1]);
            v[2] = std::string(f[2]);
            v[3] = std::string(f[8]);
            v[4] = std::string(f[9]);
            haveA01 = false;
        }
    }
}

}  // namespace dorn::readers::gmap
