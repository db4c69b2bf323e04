#include "readers/dm/dm_records.h"

#include <cmath>

#include "common/text/cp932.h"
#include "readers/dm/dm_fields.h"
#include "readers/dm/jis0208.h"

namespace dorn::readers::dm {
namespace {

// Layer type of an element code; -1 for codes outside E1-E8.
int32_t layerTypeOf(std::string_view element) {
    if (element.size() != 2 || element[0] != 'E') return -1;
    switch (element[1]) {
        case '1': return LayerPolygon;
        case '2': return LayerLine;
        case '3': return LayerCircle;
        case '4': return LayerDmE4;
        case '5': return LayerPoint;
        case '6': return LayerLine;
        case '7': return LayerText;
        case '8': return LayerDmE8;
        default: return -1;
    }
}

const std::string& undefinedLayerName() {
    static const std::string name = text::utf8ToCp932("未定義レイヤ").value_or(std::string());
    return name;
}

std::string_view trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A coordinate field of a body line that holds what no number is: blanks and a line that
// ends before the field are the format's padding.
bool damaged(std::string_view line, std::size_t start, std::size_t width) {
    // A field such as 12A45 counts as damage, but a misplaced minus does not, since only the
    // characters are looked at.
    for (std::size_t i = start; i < start + width && i < line.size(); ++i) {
        const char c = line[i];
        if (c != ' ' && c != '-' && (c < '0' || c > '9') && c != '\r') return true;
    }
    return false;
}

// Vectors grown by push_back keep up to twice their size; a finished record is trimmed so
// that large files stay within a small multiple of their size in memory.
void trim(ReaderData& record) {
    auto& p = record.points;
    // With 100 points a capacity of 127 is kept and 128 is shrunk, so small slack costs no
    // reallocation.
    if (p.capacity() > p.size() + p.size() / 4 + 2) p.shrink_to_fit();
}

}  // namespace

void DmRecords::reset() {
    model_.layers.clear();
    names_.clear();
    context_ = Context::None;
    element_.clear();
    // No accepted element code starts with Z, so the first header after a reset opens a new layer.
    keyElement_ = "ZZ";
    keyLayer_ = "ZZZZ";
    bodyKind_ = kanji_ = charCount_ = 0;
    textBytes_ = 0;
    originX_ = originY_ = 0;
    divisor_ = 1;
    decimals_ = 0;
    promisedLines_ = bodyLines_ = 0;
    elements_ = 0;
    shortElements_ = badLines_ = 0;
}

void DmRecords::finish() {
    if (!model_.layers.empty() && !model_.layers.back().data.empty()) trim(model_.layers.back().data.back());
}

void DmRecords::checkEnd() {
    if (shortElements_ || badLines_) {
        std::string unread;
        if (shortElements_) unread = "本体の行が足りない要素 " + std::to_string(shortElements_) + " 件";
        if (badLines_) unread += (unread.empty() ? "" : "、") + std::string("座標が数値でない行 ") + std::to_string(badLines_) + " 行";
        model_.unread = text::utf8ToCp932("読めなかったのは " + unread + " です。読み込めたのは 要素 " +
                                          std::to_string(elements_) + " 件です。")
                            .value_or(std::string());
    }
    if (bodyLines_ >= promisedLines_) return;
    const std::string read = "要素 " + std::to_string(elements_) + " 件（最後の要素は " + std::to_string(bodyLines_) +
                             " / " + std::to_string(promisedLines_) + " 行）";
    model_.shortfall = text::utf8ToCp932(read).value_or(std::string());
}

void DmRecords::handle(std::string_view line) {
    // An empty read has no record letter and goes to the current context, where it counts as a
    // body line of an open element.
    char first = line.empty() ? '\0' : line[0];
    switch (first) {
        case 'E':
            elementHeader(line);
            return;
        case 'H':
            return;
        case 'I':
            context_ = Context::Names;
            return;
        case 'M':
            context_ = Context::Origin;
            return;
        default:
            break;
    }
    switch (context_) {
        case Context::Element: elementBody(line); break;
        case Context::Names: nameEntry(line); break;
        case Context::Origin: originLine(line); break;
        case Context::None: break;
    }
}

ReaderPoint DmRecords::position(std::string_view line, std::size_t xCol, std::size_t yCol) const {
    ReaderPoint p;
    // A blank field reads as 0 and thus gives the origin too, the same as an unreadable or missing
    // one.
    p.x = isNumericField(line, xCol, 7) ? planeX(leadingInt(field(line, xCol, 7))) : originX_;
    p.y = isNumericField(line, yCol, 7) ? planeY(leadingInt(field(line, yCol, 7))) : originY_;
    return p;
}

std::string DmRecords::layerName(std::string_view line) const {
    // The first entry with the number wins. Names are looked up as headers arrive, so name records
    // must come before the elements that use them.
    int32_t number = leadingInt(field(line, 2, 4));
    for (const auto& entry : names_)
        if (entry.number == number) return std::string(trimmed(entry.name));
    return undefinedLayerName();
}

void DmRecords::appendRecord(ReaderLayer& layer) {
    if (!layer.data.empty()) trim(layer.data.back());
    layer.data.emplace_back();
}

void DmRecords::elementHeader(std::string_view line) {
    // The next element's header ends the one before, whatever lines it still owed.
    if (context_ == Context::Element && bodyLines_ < promisedLines_) ++shortElements_;
    std::string_view element = field(line, 0, 2);
    std::string_view code = field(line, 2, 4);
    int32_t type = layerTypeOf(element);
    if (type < 0) {
        // An element kind without a layer type: it and its body lines are passed over.
        context_ = Context::None;
        return;
    }
    // A header that opens a new layer does not pass through appendRecord, so the previous layer's
    // last record is trimmed here.
    finish();
    context_ = Context::Element;
    element_.assign(element);
    // Columns 31-34 count the element's body lines.
    promisedLines_ = numericInt(line, 31, 4);
    bodyLines_ = 0;
    ++elements_;
    const bool text = element_ == "E7";

    ReaderLayer* layer;
    // Only the last layer is compared: headers with codes A, A, B, A give three layers, the first
    // with two records.
    if (!model_.layers.empty() && element == keyElement_ && code == keyLayer_) {
        layer = &model_.layers.back();
        appendRecord(*layer);
        if (text) layer->texts.emplace_back();
    } else {
        model_.layers.emplace_back();
        layer = &model_.layers.back();
        keyElement_.assign(element);
        keyLayer_.assign(code);
        // Read only when a layer opens; records that join it use this body kind whatever their own
        // headers hold.
        bodyKind_ = numericInt(line, 20, 1);
        kanji_ = numericInt(line, 23, 1);
        charCount_ = numericInt(line, 27, 4);
        layer->data.emplace_back();
        if (text) layer->texts.emplace_back();
    }
    layer->code.assign(code);
    if (flavour_ == Flavour::SimaDm) layer->name = layerName(line);
    if (text) {
        // Texts in one layer can differ in length and coding, so each E7 header sets these again.
        kanji_ = numericInt(line, 23, 1);
        charCount_ = numericInt(line, 27, 4);
    }
    layer->type = type;

    if (element_ == "E5") {
        ReaderData& record = layer->data.back();
        record.centreX = record.centreY = record.radius = 0;
        record.lineType = 0;
        record.spare = position(line, 35, 42);
    } else if (text) {
        ReaderText& t = layer->texts.back();
        ReaderPoint p = position(line, 35, 42);
        t.x = p.x;
        t.y = p.y;
        // Negative counts become 0 before the cast would make them huge. A count of 5 with kanji_
        // 1 gives 10 bytes, otherwise 5.
        textBytes_ = static_cast<std::size_t>(charCount_ < 0 ? 0 : charCount_) * (kanji_ == 1 ? 2 : 1);
    }
}

void DmRecords::elementBody(std::string_view line) {
    // Counted before any return, so an unreadable line is still one the header promised.
    ++bodyLines_;
    // Clearing the model's layers, as DmReader::term can, leaves the context open with no record
    // to write to.
    if (model_.layers.empty() || model_.layers.back().data.empty()) return;
    ReaderLayer& layer = model_.layers.back();
    ReaderData& record = layer.data.back();
    auto addPoint = [&](double x, double y, double z) {
        // The point passes through spare and leaves it cleared, so a position put there by an E5
        // header is gone after the first point.
        record.spare = {x, y, z};
        record.points.push_back(record.spare);
        record.spare = {};
    };
    switch (bodyKind_) {
        case 2:
            // Six x,y pairs of 14 columns fill 84. The first pair that is cut off or does not
            // parse ends the line and keeps the points already added; only foreign characters make
            // it a bad line.
            for (std::size_t col = 0; col < 84; col += 14) {
                if (!isNumericField(line, col, 7) || !isNumericField(line, col + 7, 7)) {
                    if (damaged(line, col, 14)) ++badLines_;
                    break;
                }
                int32_t x = leadingInt(field(line, col, 7));
                int32_t y = leadingInt(field(line, col + 7, 7));
                // Blank pairs read as 0,0 and are skipped rather than ending the line, so pairs
                // after them still count.
                if (x == 0 && y == 0) continue;
                addPoint(planeX(x), planeY(y), 0);
            }
            break;
        case 3:
            if (element_ != "E3") {
                for (std::size_t col = 0; col < 84; col += 21) {
                    if (!isNumericField(line, col, 7) || !isNumericField(line, col + 7, 7) ||
                        !isNumericField(line, col + 14, 7)) {
                        if (damaged(line, col, 21)) ++badLines_;
                        break;
                    }
                    int32_t x = leadingInt(field(line, col, 7));
                    int32_t y = leadingInt(field(line, col + 7, 7));
                    int32_t z = leadingInt(field(line, col + 14, 7));
                    if (x == 0 && y == 0 && z == 0) continue;
                    addPoint(planeX(x), planeY(y), z);
                }
            } else if (flavour_ == Flavour::Dm) {
                // Three x,y pairs lie in 42 columns; one unreadable field drops the whole circle,
                // as two points do not fix it.
                int64_t raw[6];
                for (int k = 0; k < 6; ++k) {
                    if (!isNumericField(line, 7 * k, 7)) {
                        if (damaged(line, 0, 42)) ++badLines_;
                        return;
                    }
                    raw[k] = leadingInt(field(line, 7 * k, 7));
                }
                // Circle through three points, worked in the file's integer units relative
                // to the first point so that collinearity is exact and large origins cost
                // no precision.
                int64_t bx = raw[2] - raw[0], by = raw[3] - raw[1];
                int64_t cx = raw[4] - raw[0], cy = raw[5] - raw[1];
                // Seven-column values keep d below 10^15, well within int64. For (0,0), (10,0) and
                // (0,10), d is 200, ux and uy are 5 and the radius is about 7.07 units, or 0.0707
                // with divisor 100.
                int64_t d = 2 * (bx * cy - by * cx);
                if (d == 0) return;  // collinear or repeated points: no circle
                double b2 = double(bx) * bx + double(by) * by;
                double c2 = double(cx) * cx + double(cy) * cy;
                double ux = (double(cy) * b2 - double(by) * c2) / double(d);
                double uy = (double(bx) * c2 - double(cx) * b2) / double(d);
                record.centreX = planeX(static_cast<int32_t>(raw[0])) + ux / double(divisor_);
                record.centreY = planeY(static_cast<int32_t>(raw[1])) + uy / double(divisor_);
                record.radius = std::hypot(ux, uy) / double(divisor_);
            }
            break;
        case 4: {
            // Only E7 headers add texts, so body kind 4 on another element is ignored.
            if (layer.texts.empty()) return;
            ReaderText& t = layer.texts.back();
            t.boxType = static_cast<int16_t>(leadingInt(field(line, 0, 1)));
            t.angle = leadingReal(field(line, 1, 7));
            t.basePoint = t.secondPoint = 0;
            t.font.clear();
            // The text starts at column 20 and field stops at the line end, so an 85-byte read
            // gives at most 65 bytes. A second body line replaces the text of the first.
            std::string_view body = field(line, 20, textBytes_);
            t.text = kanji_ == 1 ? jisToShiftJis(body) : std::string(body);
            break;
        }
        default:
            break;
    }
}

void DmRecords::nameEntry(std::string_view line) {
    if (flavour_ != Flavour::SimaDm) return;
    LayerNameEntry entry;
    entry.number = numericInt(line, 0, 4);
    entry.second = numericInt(line, 4, 4);
    entry.name.assign(text::cutCp932(field(line, 19, 65), 64));  // no half character
    names_.push_back(std::move(entry));
}

void DmRecords::originLine(std::string_view line) {
    // A non-numeric field keeps the earlier origin, while a blank one counts as numeric and sets
    // 0.
    if (isNumericField(line, 0, 7)) originX_ = leadingInt(field(line, 0, 7));
    if (isNumericField(line, 7, 7)) originY_ = leadingInt(field(line, 7, 7));
    if (isNumericField(line, 44, 3)) {
        int32_t unit = leadingInt(field(line, 44, 3));
        // Decimals and divisor must stay in step. With unit 10, origin 12 and raw 345, planeX
        // forms 12 * 100 + 345 = 1545 with 2 decimals, so 15.45.
        decimals_ = unit == 1 ? 3 : unit == 10 ? 2 : 0;
        divisor_ = unit == 1 ? 1000 : unit == 10 ? 100 : 1;
    }
    // One line is all an origin record takes; later plain lines are dropped until a new record
    // opens.
    context_ = Context::None;
}

}  // namespace dorn::readers::dm
