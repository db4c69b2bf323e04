/*
 * Turns HTF text into model layers in one pass over its lines. A line starting with % is a header
 * giving the kind, the code and, for lines and areas, a point count. It adds an unfilled record or
 * text to the layer of its code, and a pointer to that entry lets the coordinate lines below fill
 * it in place. Coordinates with no accepted header above them are dropped.
 */
#include "readers/gmap/htf_file.h"

#include <algorithm>

#include "readers/gmap/layer_index.h"
#include "readers/gmap/number_text.h"
#include "readers/gmap/text_lines.h"

namespace dorn::readers::gmap {

namespace {

enum Kind { KindLabel = 0, KindPoint = 1, KindLine = 2, KindArea = 3, KindText = 5 };

// Text from pos up to the next space (or the end), and the position after that space
// (npos when there is none).
std::string_view fieldAt(std::string_view line, std::size_t pos, std::size_t& next) {
    const std::size_t space = line.find(' ', pos);
    if (space == std::string_view::npos) {
        next = std::string_view::npos;
        return line.substr(pos);
    }
    next = space + 1;
    return line.substr(pos, space - pos);
}

void readXy(std::string_view line, double& x, double& y) {
    const std::size_t space = line.find(' ');
    x = leadingNumber(line.substr(0, space));
    y = space == std::string_view::npos ? 0.0 : leadingNumber(line.substr(space + 1));
}

}  // namespace

void readHtf(std::string_view content, ReaderModel& model) {
    model.fileType = "TVK";
    LayerIndex layers(model);
    TextLines lines(content);

    int kind = KindLabel;  // an unknown keyword before any header reads as a label: ignored
    ReaderData* record = nullptr;
    ReaderText* text = nullptr;
    std::size_t pointsRead = 0;

    std::string_view line;
    while (lines.next(line)) {
        // Skipped before the reset below, so a blank or %% line inside a coordinate list does not
        // end it.
        if (line.empty() || line.starts_with("%%")) continue;
        if (line[0] != '%') {
            double x = 0, y = 0;
            if (record) {
                // Coordinates past the record's slots are ignored; slots that get no line keep
                // their initial value.
                if (pointsRead < record->points.size()) {
                    readXy(line, x, y);
                    record->points[pointsRead++] = ReaderPoint{x, y, 0};
                }
            } else if (text) {
                readXy(line, x, y);
                text->x = x;
                text->y = y;
            }
            continue;
        }

        // Both point into vectors that a later push_back may reallocate, so they are cleared
        // before a header adds anything.
        record = nullptr;
        text = nullptr;
        pointsRead = 0;
        const std::size_t firstSpace = line.find(' ');
        if (firstSpace != std::string_view::npos) {
            const std::string_view keyword = line.substr(1, firstSpace - 1);
            if (keyword == "POINT") kind = KindPoint;
            else if (keyword == "LINE") kind = KindLine;
            else if (keyword == "AREA") kind = KindArea;
            else if (keyword == "LABEL") kind = KindLabel;
        }
        if (firstSpace == std::string_view::npos) continue;  // no code: the header adds nothing

        std::string_view code;
        std::string_view label;
        std::size_t count = 0;
        bool isText = false;
        // "%POINT 51 Oak" gives code 51 and the text Oak; "%POINT 51" gives a one-point record.
        // KindText is tested too because an unknown keyword keeps the kind of the header before
        // it.
        if (kind == KindPoint || kind == KindText) {
            std::size_t next = 0;
            code = fieldAt(line, firstSpace + 1, next);
            if (next != std::string_view::npos) {
                std::size_t after = 0;
                label = fieldAt(line, next, after);
                isText = true;
            }
            kind = isText ? KindText : KindPoint;
            count = 1;
        } else if (kind == KindLine || kind == KindArea) {
            std::size_t next = 0;
            const std::string_view countText = fieldAt(line, firstSpace + 1, next);
            count = static_cast<std::size_t>(std::max<int32_t>(0, leadingInteger(countText)));
            if (next != std::string_view::npos) code = line.substr(next);
        }
        if (code.empty()) continue;

        if (isText) {
            // Layers are matched by code alone: a text may join a layer first created for points,
            // whose type then stays.
            ReaderLayer& layer = layers.findOrAdd(code, KindText);
            ReaderText t;
            t.text = std::string(label);
            layer.texts.push_back(std::move(t));
            text = &layer.texts.back();
        } else {
            ReaderLayer& layer = layers.findOrAdd(code, kind);
            // A count larger than the rest of the file could hold is a damaged header:
            // keep the slots the file can still fill instead of allocating the claim.
            count = std::min(count, lines.remaining() + 1);
            ReaderData data;
            data.points.resize(count);
            layer.data.push_back(std::move(data));
            record = &layer.data.back();
        }
    }
}

}  // namespace dorn::readers::gmap
