#include "readers/gmap/mif_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "common/text/cp932.h"
#include "common/text/filename.h"
#include "readers/common/data_file.h"
#include "readers/common/polygon_points.h"
#include "readers/gmap/coordsys.h"
#include "readers/gmap/mid_file.h"
#include "readers/gmap/model_text.h"
#include "readers/gmap/number_text.h"
#include "readers/gmap/text_lines.h"

namespace dorn::readers::gmap {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return s.substr(i);
}

std::string_view trim(std::string_view s) {
    s = trimLeft(s);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Splits off the first word of s (blanks before it skipped).
std::string_view takeWord(std::string_view& s) {
    s = trimLeft(s);
    std::size_t j = 0;
    while (j < s.size() && !isBlank(s[j])) ++j;
    const std::string_view word = s.substr(0, j);
    s.remove_prefix(j);
    return word;
}

enum class Object { Other, Point, Line, Pline, Region, Text, Rect, Roundrect, Arc, Ellipse, Multipoint, Collection, Empty };

Object objectKind(std::string_view keyword) {
    static constexpr std::array<std::pair<std::string_view, Object>, 11> kinds{{
        {"Point", Object::Point},       {"Line", Object::Line},           {"Pline", Object::Pline},
        {"Region", Object::Region},     {"Text", Object::Text},           {"Rect", Object::Rect},
        {"Roundrect", Object::Roundrect}, {"Arc", Object::Arc},           {"Ellipse", Object::Ellipse},
        {"Multipoint", Object::Multipoint}, {"Collection", Object::Collection},
    }};
    for (const auto& [name, kind] : kinds)
        if (text::equalsNoCase(keyword, name)) return kind;
    if (text::equalsNoCase(keyword, "None")) return Object::Empty;  // an object without geometry
    return Object::Other;
}

// The layers of a file read with its descriptors kept: made whole from the bytes of their
// object and row, read again and parsed as they were the first time.
class MifLayerSource final : public LayerSource {
public:
    MifLayerSource(int mif, int mid) : mif_(mif), mid_(mid) {}
    ~MifLayerSource() override {
        ::close(mif_);
        if (mid_ >= 0) ::close(mid_);
    }
    MifLayerSource(const MifLayerSource&) = delete;
    MifLayerSource& operator=(const MifLayerSource&) = delete;

    bool remake(std::size_t layer, const LayerPlace& place, ReaderLayer& out) const override;

    // How the file's texts are read, as its parse found it: the delimiter from each layer on
    // (a Delimiter clause may come among the objects) and the code of its texts.
    std::vector<std::pair<std::size_t, std::string>> delimiters;
    bool utf8 = false;
    const char* codePage = nullptr;

private:
    // The bytes last read of a file: the objects are asked for in order, so one read serves many.
    struct Window {
        std::vector<char> bytes;
        std::uint64_t start = 0;
        std::size_t size = 0;
    };
    static std::string_view read(int fd, Window& w, std::uint64_t start, std::uint64_t length);

    int mif_, mid_;
    mutable Window mifWindow_, midWindow_;
};

// Whether a file, read in pieces, is UTF-8 throughout (valid) and holds a character past
// ASCII (nonAscii); a piece ends before a character that runs past it.
struct Utf8Verdict {
    bool valid = true, nonAscii = false;
};
Utf8Verdict scanUtf8(int fd) {
    Utf8Verdict v;
    std::vector<char> buf(std::size_t(1) << 20);
    std::size_t carried = 0;
    std::uint64_t at = 0;
    for (;;) {
        const std::size_t n = readAt(fd, buf.data() + carried, buf.size() - carried, at);
        const bool last = n == 0;
        at += n;
        const std::size_t have = carried + n;
        std::size_t cut = have;
        if (!last) {
            for (std::size_t k = 1; k <= 3 && k <= have; ++k) {
                const auto c = static_cast<unsigned char>(buf[have - k]);
                if (c < 0x80) break;
                if (c >= 0xC0) {
                    if (k < (c >= 0xF0 ? 4u : c >= 0xE0 ? 3u : 2u)) cut = have - k;
                    break;
                }
            }
        }
        const std::string_view piece(buf.data(), cut);
        if (std::any_of(piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            if (!isNonAsciiUtf8(piece)) return {false, v.nonAscii};
            v.nonAscii = true;
        }
        if (last) return v;
        carried = have - cut;
        std::memmove(buf.data(), buf.data() + cut, carried);
    }
}

bool filesReadAsUtf8(int mif, int mid) {
    const Utf8Verdict a = scanUtf8(mif), b = mid >= 0 ? scanUtf8(mid) : Utf8Verdict{};
    return a.valid && b.valid && (a.nonAscii || b.nonAscii);
}

// How the parser gives what it reads: held in the model's pools; placed, the model keeping
// where each object is and what it was counted to hold; or one layer of one object made
// whole again.
enum class Keep { Held, Placed, Remade };

class MifParser {
public:
    MifParser(std::string_view mif, std::optional<std::string_view> mid, ReaderModel& model,
              const std::function<void(std::size_t, std::size_t)>& consumed, MifLayerSource* source = nullptr,
              const MifFiles* files = nullptr)
        : lines_(mif, files ? files->mifSupply : TextSupply()), model_(&model), mifBytes_(mif),
          midBytes_(mid.value_or(std::string_view())), consumed_(consumed), keep_(source ? Keep::Placed : Keep::Held),
          source_(source) {
        if (mid) mid_.emplace(*mid, files ? files->midSupply : TextSupply());
        // Texts whose bytes come in as they are read cannot be looked over whole in memory.
        if (files && files->mifSupply) readsAsUtf8_ = [m = files->mif, d = mid ? files->mid : -1] { return filesReadAsUtf8(m, d); };
    }
    // Over the bytes of one object, to make its part-th layer whole into out.
    MifParser(std::string_view object, ReaderLayer& out, std::size_t part, const MifLayerSource& source,
              std::string delimiter)
        : lines_(object), columns_(out.attributeNames), delimiter_(std::move(delimiter)), mifBytes_(object),
          utf8_(source.utf8), codePage_(source.codePage), consumed_(noConsumed()), keep_(Keep::Remade), out_(&out),
          part_(part) {}

    // The object the bytes start with, given its row; false when they no longer hold the
    // layer asked for.
    bool remakeObject(std::string_view row) {
        std::string_view line;
        if (!nextContent(line)) return false;
        std::string_view rest = line;
        const std::string_view keyword = takeWord(rest);
        const Object kind = objectKind(keyword);
        if (kind == Object::Other) return false;
        if (!object(kind, keyword, rest, row)) return false;
        commitObject();
        if (made_ <= part_) return false;
        out_->data.resize(remadeRecords_);
        return true;
    }

    bool run(std::string* error) {
        std::string_view line;
        bool lastCutShort = false;  // the end of the file came inside the last object
        bool lastHadRow = false;
        while (tellConsumed(), nextLine(line)) {
            const std::string_view text = trimLeft(line);
            if (text.empty()) continue;
            std::string_view rest = text;
            const std::string_view keyword = takeWord(rest);
            if (!headerClause(keyword, rest)) return fail(error);
            if (!inData_) continue;
            const Object kind = objectKind(keyword);
            if (kind == Object::Other) continue;  // pen, brush, symbol and other clauses
            objectStart_ = static_cast<std::size_t>(line.data() - mifBytes_.data());
            bool rowless = false;
            const std::string_view row = nextRow(rowless);
            lastHadRow = !rowless && mid_.has_value();
            rowStart_ = row.empty() ? 0 : static_cast<std::size_t>(row.data() - midBytes_.data());
            rowLength_ = row.size();
            cutShort_ = false;
            // An object that cannot be read is left out, its row with it, and the lines
            // after it are read on as the rules read any line.
            if (!object(kind, keyword, rest, row)) {
                staged_.clear();
                ++leftOut_;
                lastCutShort = cutShort_;
                continue;
            }
            lastCutShort = false;
            // Rows pair with objects in order only: an object past the MID's last row would
            // take the row of none, so it is read, to go on past it, and left out.
            if (rowless) {
                staged_.clear();
                ++rowless_;
                continue;
            }
            if (!staged_.layers.empty()) ++kept_;  // an Arc or a None object makes nothing
            commitObject();
            placeObject();
        }
        // The object the end cut short is no object of the file; its row is left over.
        std::size_t rowsLeft = 0;
        if (lastCutShort) {
            --leftOut_;
            if (lastHadRow) ++rowsLeft;
        }
        if (mid_)
            for (; !mid_->atEnd(); ++rowsLeft) takeRow();
        return tellWhatWasKept(rowsLeft, lastCutShort, error);
    }

private:
    static const std::function<void(std::size_t, std::size_t)>& noConsumed() {
        static const std::function<void(std::size_t, std::size_t)> none;
        return none;
    }

    // What was kept and what was left, in words for the user. A file that ends before its
    // companion, or inside an object, stops short: the shortfall says what was kept. A file
    // of which nothing was kept, though it held objects or rows, is refused with why.
    bool tellWhatWasKept(std::size_t rowsLeft, bool cut, std::string* error) {
        std::string left;
        auto add = [&left](const std::string& what) { left += (left.empty() ? "" : "、") + what; };
        if (leftOut_ > 0) add("図形 " + std::to_string(leftOut_) + " 件");
        if (rowless_ > 0) add("属性の行がない図形 " + std::to_string(rowless_) + " 件");
        if (rowsLeft > 0) add("図形のない属性 " + std::to_string(rowsLeft) + " 行");
        const std::string lost = (left.empty() ? std::string() : "読めなかったのは " + left + " です。") +
                                 (blankRows_ > 0 ? "MID の空行 " + std::to_string(blankRows_) +
                                                       " 行は属性の行ではないため読み飛ばしました。"
                                                 : std::string());
        const bool stopsShort = cut || rowless_ > 0 || rowsLeft > 0;
        auto cp932 = [](const std::string& s) { return text::utf8ToCp932(s).value_or(std::string()); };
        if (kept_ == 0 && (stopsShort || leftOut_ > 0)) {
            problem_ = "no object of the file could be read";
            fail(error);
            model_->unread = cp932((cut ? "ファイルが途中で終わっています。" : "") + lost);
            return false;
        }
        if (stopsShort) {
            model_->shortfall = cp932("図形 " + std::to_string(kept_) + " 件");
            model_->unread = cp932(lost);
        } else if (!lost.empty()) {
            model_->unread = cp932(lost + "読み込めたのは 図形 " + std::to_string(kept_) + " 件です。");
        }
        return true;
    }

    // The layers of the object just read, placed: where the object ends is known now.
    void placeObject() {
        if (keep_ != Keep::Placed) return;
        const std::size_t end =
            pushedBack_ ? static_cast<std::size_t>(pending_.data() - mifBytes_.data()) : lines_.position();
        for (std::size_t k = 0; k < objectLayers_.size(); ++k) {
            const ObjectLayer& l = objectLayers_[k];
            if (source_->delimiters.empty() || source_->delimiters.back().second != delimiter_)
                source_->delimiters.emplace_back(model_->pooled.size(), delimiter_);
            const LayerPlace place{objectStart_, end - objectStart_, rowStart_, rowLength_, k};
            model_->pooled.addPlacedLayer(l.code, l.type, columns_, place, l.count);
        }
        objectLayers_.clear();
    }

    // Between objects of the data nothing read before is looked at again but a line
    // pushed back (the header's texts are looked at whole when the data starts).
    void tellConsumed() {
        if (!consumed_ || !inData_) return;
        const std::size_t mif = pushedBack_ ? static_cast<std::size_t>(pending_.data() - mifBytes_.data()) : lines_.position();
        const std::size_t mid = mid_ ? mid_->position() : 0;
        if (mif < toldMif_ + kTellEvery && mid < toldMid_ + kTellEvery) return;
        consumed_(mif, mid);
        toldMif_ = mif;
        toldMid_ = mid;
    }

    bool nextLine(std::string_view& line) {
        if (pushedBack_) {
            pushedBack_ = false;
            line = pending_;
            return true;
        }
        return lines_.next(line);
    }
    void pushBack(std::string_view line) {
        pending_ = line;
        pushedBack_ = true;
    }
    // The next line that is not blank, with its leading blanks removed.
    bool nextContent(std::string_view& line) {
        while (nextLine(line)) {
            line = trimLeft(line);
            if (!line.empty()) return true;
        }
        return false;
    }

    bool fail(std::string* error) {
        if (error) *error = "line " + std::to_string(lines_.lineNumber()) + ": " + problem_;
        model_->layers.clear();
        model_->pooled.clear();
        return false;
    }
    bool problem(std::string what) {
        problem_ = std::move(what);
        return false;
    }
    bool endsInside(std::string what) {
        cutShort_ = true;
        return problem(std::move(what));
    }

    // The row of the next object; rowless when the MID holds no more rows for the columns.
    // A blank line is the empty row of a one-column table, at the end of the file too.
    std::string_view nextRow(bool& rowless) {
        if (!mid_) return {};
        rowless = !columns_.empty() && (columns_.size() == 1 ? !mid_->lineLeft() : mid_->atEnd());
        return takeRow();
    }
    // The next row of the MID. A blank line is no row of a table of two or more columns,
    // whose empty row still holds its delimiters: it is passed over and counted.
    std::string_view takeRow() {
        for (;;) {
            const std::string_view row = mid_->nextRow();
            const bool blank = row.find_first_not_of(" \t") == std::string_view::npos &&
                               (delimiter_.empty() || row.find(delimiter_) == std::string_view::npos);
            if (columns_.size() < 2 || !blank || mid_->atEnd()) return row;
            ++blankRows_;
        }
    }

    // False only for a Columns clause cut short.
    bool headerClause(std::string_view keyword, std::string_view rest) {
        if (text::equalsNoCase(keyword, "Data")) {
            if (!inData_) startData();
            inData_ = true;
        } else if (text::equalsNoCase(keyword, "Charset")) {
            const std::size_t open = rest.find('"');
            const std::size_t close = open == std::string_view::npos ? open : rest.find('"', open + 1);
            if (close != std::string_view::npos) charset_ = std::string(rest.substr(open + 1, close - open - 1));
        } else if (text::equalsNoCase(keyword, "Delimiter")) {
            const std::size_t open = rest.find('"');
            const std::size_t close = open == std::string_view::npos ? open : rest.find('"', open + 1);
            if (close != std::string_view::npos) delimiter_ = std::string(rest.substr(open + 1, close - open - 1));
        } else if (text::equalsNoCase(keyword, "CoordSys")) {
            if (auto projection = coordSysProjection(rest)) model_->fileXyType = *projection;
        } else if (text::equalsNoCase(keyword, "Columns")) {
            const int32_t n = leadingInteger(rest);
            columns_.clear();
            for (int32_t i = 0; i < n; ++i) {
                std::string_view column;
                if (!nextLine(column)) return problem("the file ends inside the Columns clause");
                column = trimLeft(column);
                columns_.push_back(modelText(column.substr(0, column.find_first_of(" \t"))));
            }
        }
        return true;
    }

    // The model holds CP932. A file that says it is UTF-8, or says nothing ("Neutral", as
    // common writers label UTF-8) and reads as UTF-8, has its texts converted; so has one
    // in another named code page. Japanese and unknown names are read as CP932.
    void startData() {
        auto fits = [](std::string_view b) {
            return isNonAsciiUtf8(b) ||
                   std::all_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        };
        if (text::equalsNoCase(charset_, "UTF-8"))
            utf8_ = true;
        else if (text::equalsNoCase(charset_, "Neutral"))
            utf8_ = readsAsUtf8_ ? readsAsUtf8_()
                                 : fits(mifBytes_) && fits(midBytes_) && (isNonAsciiUtf8(mifBytes_) || isNonAsciiUtf8(midBytes_));
        else
            codePage_ = mifCharsetCodePage(charset_);
        if (source_) {
            source_->utf8 = utf8_;
            source_->codePage = codePage_;
        }
        if (converts()) {
            std::vector<std::string> converted;
            for (const std::string& c : columns_) converted.push_back(modelText(c));
            columns_ = std::move(converted);
        }
    }
    bool converts() const { return utf8_ || codePage_; }
    std::string modelText(std::string_view s) const {
        if (utf8_) return toModelText(s);
        if (codePage_) return codePageToModelText(s, codePage_);
        return std::string(s);
    }

    bool number(std::string_view& rest, double& value, const char* what) {
        const std::string_view word = takeWord(rest);
        if (word.empty()) return problem(std::string("missing ") + what);
        if (!parseNumber(word, value)) return problem("not a number: " + std::string(word));
        return true;
    }
    bool count(std::string_view& rest, std::size_t& n, const char* what) {
        double value = 0;
        if (!number(rest, value, what)) return false;
        if (value < 0 || value != std::floor(value)) return problem(std::string("bad ") + what);
        // Every point takes at least one line: a larger count cannot be filled.
        if (value > static_cast<double>(lines_.remaining())) return endsInside(std::string("the file ends inside the ") + what);
        n = static_cast<std::size_t>(value);
        return true;
    }
    bool xy(std::string_view& rest, ReaderPoint& p) {
        return number(rest, p.x, "x") && number(rest, p.y, "y");
    }
    // A line read for an object that does not hold what the object needs is given back:
    // it may begin what comes after the object.
    bool giveBack(std::string_view line) {
        pushBack(line);
        return false;
    }
    bool pointLines(std::size_t n, std::vector<ReaderPoint>& points) {
        points.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::string_view line;
            if (!nextContent(line)) return endsInside("the file ends inside a coordinate list");
            if (std::string_view words = line; !xy(words, points[i])) return giveBack(line);
        }
        return true;
    }
    // A count given after the keyword, or else on the next line.
    bool countHereOrNext(std::string_view rest, std::size_t& n, const char* what) {
        if (!trim(rest).empty()) return count(rest, n, what);
        std::string_view line;
        if (!nextContent(line)) return endsInside(std::string("the file ends before the ") + what);
        if (std::string_view words = line; !count(words, n, what)) return giveBack(line);
        return true;
    }

    // What an object makes is staged until the whole object is read: one that cannot be
    // read gives the model nothing.
    void addLayer(std::string_view keyword, int32_t type) {
        staged_.layers.push_back({keyword, type, staged_.records.size(), staged_.texts.size()});
    }
    void addRecord(std::span<const ReaderPoint> points, double radius = 0) {
        staged_.points.insert(staged_.points.end(), points.begin(), points.end());
        staged_.records.push_back({staged_.points.size(), radius});
    }
    void addText(ReaderText t) { staged_.texts.push_back(std::move(t)); }
    void commitObject() {
        const std::span<const ReaderPoint> points(staged_.points);
        std::size_t record = 0, point = 0, text = 0;
        for (std::size_t k = 0; k < staged_.layers.size(); ++k) {
            const StagedLayer& l = staged_.layers[k];
            const bool last = k + 1 == staged_.layers.size();
            const std::size_t recordEnd = last ? staged_.records.size() : staged_.layers[k + 1].firstRecord;
            const std::size_t textEnd = last ? staged_.texts.size() : staged_.layers[k + 1].firstText;
            putLayer(l.keyword, l.type);
            for (; record < recordEnd; ++record) {
                const StagedRecord& r = staged_.records[record];
                putRecord(points.subspan(point, r.pointEnd - point), r.radius);
                point = r.pointEnd;
            }
            for (; text < textEnd; ++text) putText(std::move(staged_.texts[text]));
        }
        staged_.clear();
    }

    // Every object is a layer of its own (a collection one for each part), kept in the model.
    void putLayer(std::string_view keyword, int32_t type) {
        switch (keep_) {
        case Keep::Held: model_->pooled.addLayer(keyword, type, columns_); break;
        case Keep::Placed: objectLayers_.push_back({keyword, type, {}}); break;
        case Keep::Remade:
            if (made_ == part_) {
                out_->code = std::string(keyword);
                out_->type = type;
                out_->texts.clear();
                remadeRecords_ = 0;
            }
            ++made_;
            break;
        }
    }
    bool remadeLayer() const { return made_ == part_ + 1; }
    // A record of the last layer; every record of an object takes the object's row.
    void putRecord(std::span<const ReaderPoint> points, double radius) {
        switch (keep_) {
        case Keep::Held: model_->pooled.addRecord(points, values_, radius); break;
        case Keep::Placed: {
            LayerCount& c = objectLayers_.back().count;
            ++c.records;
            c.points += points.size();
            c.fields = values_.size();
            break;
        }
        case Keep::Remade: {
            if (!remadeLayer()) break;
            if (out_->data.size() <= remadeRecords_) out_->data.resize(remadeRecords_ + 1);
            ReaderData& d = out_->data[remadeRecords_++];
            d.points.resize(points.size());
            for (std::size_t i = 0; i < points.size(); ++i) d.points[i] = {points[i].x, points[i].y, 0};
            d.attributes.assign(values_.begin(), values_.end());
            d.radius = radius;
            d.spare = {};
            d.centreX = d.centreY = 0;
            d.lineType = 0;
            break;
        }
        }
    }
    void putText(ReaderText t) {
        switch (keep_) {
        case Keep::Held: model_->pooled.addText(std::move(t)); break;
        case Keep::Placed: ++objectLayers_.back().count.texts; break;
        case Keep::Remade:
            if (remadeLayer()) out_->texts.push_back(std::move(t));
            break;
        }
    }

    bool object(Object kind, std::string_view keyword, std::string_view rest, std::string_view row) {
        // Only CP932 has second bytes that look like delimiters; other double-byte sets are
        // rare in these files.
        splitMidRow(row, delimiter_, values_, !converts());
        if (converts())
            for (std::string& v : values_) v = modelText(v);
        switch (kind) {
        case Object::Point: {
            ReaderPoint p;
            if (!xy(rest, p)) return false;
            addLayer(keyword, LayerPoint);
            addRecord({&p, 1});
            return true;
        }
        case Object::Line: {
            ReaderPoint a, b;
            if (!xy(rest, a) || !xy(rest, b)) return false;
            addLayer(keyword, LayerLine);
            const ReaderPoint ends[] = {a, b};
            addRecord(ends);
            return true;
        }
        case Object::Rect:
        case Object::Roundrect: {
            ReaderPoint a, b;
            double radius = 0;
            if (!xy(rest, a) || !xy(rest, b)) return false;
            if (kind == Object::Roundrect) {
                // Writers put the radius on the keyword line or on the line after it.
                std::string_view radiusText = rest;
                const bool ownLine = trim(rest).empty();
                if (ownLine && !nextContent(radiusText)) return endsInside("the file ends before the corner radius");
                const std::string_view radiusLine = radiusText;
                if (!number(radiusText, radius, "corner radius")) return ownLine ? giveBack(radiusLine) : false;
            }
            addLayer(keyword, LayerPolygon);
            const ReaderPoint corners[] = {a, b};
            addRecord(corners, radius);
            return true;
        }
        case Object::Pline: return pline(keyword, rest);
        case Object::Region: return region(keyword, rest);
        case Object::Multipoint: return multipoint(keyword, rest);
        case Object::Text: return textObject(keyword, rest);
        case Object::Collection: return collection(rest);
        case Object::Arc:
        case Object::Ellipse:
        case Object::Empty:
        case Object::Other: return true;
        }
        return true;
    }

    bool pline(std::string_view keyword, std::string_view rest) {
        std::string_view words = rest;
        std::size_t sections = 1;
        bool multiple = false;
        if (text::equalsNoCase(takeWord(words), "Multiple")) {
            multiple = true;
            if (!count(words, sections, "section count")) return false;
        }
        addLayer(keyword, LayerLine);
        for (std::size_t s = 0; s < sections; ++s) {
            std::size_t n = 0;
            if (!(multiple ? countHereOrNext({}, n, "point count") : countHereOrNext(rest, n, "point count")))
                return false;
            if (!pointLines(n, ring_)) return false;
            addRecord(ring_);
        }
        return true;
    }

    // One record with the points of all its rings, written in turn by the ring rule's
    // writer, so that the map finds each ring (and keeps holes open) as the file draws it.
    bool region(std::string_view keyword, std::string_view rest) {
        std::size_t rings = 0;
        if (!countHereOrNext(rest, rings, "ring count")) return false;
        addLayer(keyword, LayerPolygon);
        // The rings gather in buffers kept from object to object.
        PolygonPoints<ReaderPoint> polygon(regionPoints_);
        for (std::size_t r = 0; r < rings; ++r) {
            std::size_t n = 0;
            if (!countHereOrNext({}, n, "point count")) return false;
            if (!pointLines(n, ring_)) return false;
            polygon.ring(ring_);
        }
        polygon.finish();
        addRecord(regionPoints_);
        return true;
    }

    bool multipoint(std::string_view keyword, std::string_view rest) {
        std::size_t n = 0;
        if (!countHereOrNext(rest, n, "point count")) return false;
        if (!pointLines(n, ring_)) return false;
        addLayer(keyword, LayerPoint);
        for (const ReaderPoint& p : ring_) addRecord({&p, 1});
        return true;
    }

    // The parts of a collection are a region, a polyline and a multipoint, each taking the
    // collection's row. Any other object counts as a part and is left out; the pen, brush
    // and symbol clauses between parts count for nothing. A part that cannot be read leaves
    // the collection out, its other parts read past so that none takes a row of its own.
    bool collection(std::string_view rest) {
        std::size_t parts = 0;
        if (!countHereOrNext(rest, parts, "part count")) return false;
        bool whole = true;
        for (std::size_t i = 0; i < parts;) {
            std::string_view line;
            if (!nextContent(line)) return endsInside("the file ends inside a collection");
            std::string_view partRest = line;
            const std::string_view keyword = takeWord(partRest);
            const Object kind = objectKind(keyword);
            if (kind == Object::Other) continue;
            ++i;
            bool ok = true;
            if (kind == Object::Region) ok = region(keyword, partRest);
            else if (kind == Object::Pline) ok = pline(keyword, partRest);
            else if (kind == Object::Multipoint) ok = multipoint(keyword, partRest);
            if (!ok && cutShort_) return false;
            whole = whole && ok;
        }
        return whole;
    }

    bool textObject(std::string_view keyword, std::string_view rest) {
        std::string_view quoted = trim(rest);
        if (quoted.empty()) {
            if (!nextContent(quoted)) return endsInside("the file ends before the text");
            quoted = trim(quoted);
        }
        ReaderText t;
        if (quoted.size() >= 2) t.text = modelText(quoted.substr(1, quoted.size() - 2));
        std::string_view position;
        if (!nextContent(position)) return endsInside("the file ends before the text position");
        ReaderPoint p;
        if (std::string_view words = position; !xy(words, p)) return giveBack(position);
        t.x = p.x;
        t.y = p.y;
        // The clauses end at an empty line, the end, or the next object.
        std::string_view line;
        while (nextLine(line)) {
            std::string_view clause = trimLeft(line);
            if (clause.empty()) break;
            std::string_view words = clause;
            const std::string_view word = takeWord(words);
            if (objectKind(word) != Object::Other || text::equalsNoCase(word, "Data")) {
                pushBack(line);
                break;
            }
            if (text::equalsNoCase(word, "Font")) {
                const std::size_t open = words.find('"');
                const std::size_t close = open == std::string_view::npos ? open : words.find('"', open + 1);
                if (close != std::string_view::npos) t.font = modelText(words.substr(open + 1, close - open - 1));
            } else if (text::equalsNoCase(word, "Angle")) {
                t.angle = leadingNumber(words);
            }
        }
        addLayer(keyword, LayerText);
        addText(std::move(t));
        return true;
    }

    TextLines lines_;
    std::optional<MidFile> mid_;
    std::function<bool()> readsAsUtf8_;
    ReaderModel* model_ = nullptr;
    AttributeNames columns_;  // shared by the layers of every object
    std::vector<ReaderPoint> ring_, regionPoints_;
    struct StagedLayer {
        std::string_view keyword;
        int32_t type;
        std::size_t firstRecord, firstText;
    };
    struct StagedRecord {
        std::size_t pointEnd;
        double radius;
    };
    struct Staged {
        std::vector<StagedLayer> layers;
        std::vector<StagedRecord> records;
        std::vector<ReaderPoint> points;
        std::vector<ReaderText> texts;
        void clear() {
            layers.clear();
            records.clear();
            points.clear();
            texts.clear();
        }
    } staged_;
    std::size_t leftOut_ = 0;  // objects that could not be read
    std::string delimiter_ = "\t";  // the format's default
    bool inData_ = false;
    std::vector<std::string> values_;
    std::string_view pending_;
    bool pushedBack_ = false;
    std::string problem_;
    bool cutShort_ = false;  // the problem is the file's end inside the object
    std::string_view mifBytes_, midBytes_;
    std::string charset_;
    bool utf8_ = false;
    const char* codePage_ = nullptr;  // iconv name of another named code page
    std::size_t kept_ = 0, rowless_ = 0;  // objects kept, and those past the last row
    std::size_t blankRows_ = 0;           // blank lines of the MID passed over
    static constexpr std::size_t kTellEvery = std::size_t(1) << 20;
    const std::function<void(std::size_t, std::size_t)>& consumed_;
    std::size_t toldMif_ = 0, toldMid_ = 0;

    Keep keep_;
    // Placed: the layers of the object being read, with where it and its row start.
    struct ObjectLayer {
        std::string_view code;
        int32_t type;
        LayerCount count;
    };
    MifLayerSource* source_ = nullptr;
    std::vector<ObjectLayer> objectLayers_;
    std::size_t objectStart_ = 0, rowStart_ = 0, rowLength_ = 0;
    // Remade: the layer made whole, which of the object's layers it is, and how far it is made.
    ReaderLayer* out_ = nullptr;
    std::size_t part_ = 0, made_ = 0, remadeRecords_ = 0;
};

std::string_view MifLayerSource::read(int fd, Window& w, std::uint64_t start, std::uint64_t length) {
    constexpr std::size_t kWindow = std::size_t(1) << 18;
    if (start < w.start || start + length > w.start + w.size) {
        const std::size_t want = std::max<std::size_t>(static_cast<std::size_t>(length), kWindow);
        if (w.bytes.size() < want) w.bytes.resize(want);
        const std::size_t got = readAt(fd, w.bytes.data(), want, start);
        w.start = start;
        w.size = got;
    }
    const std::size_t from = static_cast<std::size_t>(start - w.start);
    return {w.bytes.data() + from, static_cast<std::size_t>(std::min<std::uint64_t>(length, w.size - from))};
}

bool MifLayerSource::remake(std::size_t layer, const LayerPlace& place, ReaderLayer& out) const {
    const std::string_view object = read(mif_, mifWindow_, place.objectStart, place.objectLength);
    if (object.size() != place.objectLength) return false;  // the file was cut short since
    std::string_view row;
    if (place.rowLength > 0) {
        if (mid_ < 0) return false;
        row = read(mid_, midWindow_, place.rowStart, place.rowLength);
        if (row.size() != place.rowLength) return false;
    }
    const auto from = std::upper_bound(delimiters.begin(), delimiters.end(), layer,
                                       [](std::size_t l, const auto& d) { return l < d.first; });
    MifParser parser(object, out, place.part, *this, from == delimiters.begin() ? "\t" : std::prev(from)->second);
    return parser.remakeObject(row);
}

}  // namespace

bool readMif(std::string_view mif, std::optional<std::string_view> mid, ReaderModel& model, std::string* error,
             const std::function<void(std::size_t, std::size_t)>& consumed, std::optional<MifFiles> files) {
    model.fileType = "MapInfo";
    model.fileXyType = 20;
    std::shared_ptr<MifLayerSource> source;
    if (files && files->mif >= 0) {
        // Descriptors of its own, so that the caller may close the files once they are read.
        const int mifFd = ::fcntl(files->mif, F_DUPFD_CLOEXEC, 0);
        const int midFd = files->mid >= 0 ? ::fcntl(files->mid, F_DUPFD_CLOEXEC, 0) : -1;
        if (mifFd >= 0 && (files->mid < 0 || midFd >= 0)) {
            source = std::make_shared<MifLayerSource>(mifFd, midFd);
        } else {  // held, as without the files
            if (mifFd >= 0) ::close(mifFd);
            if (midFd >= 0) ::close(midFd);
        }
    }
    MifParser parser(mif, mid, model, consumed, source.get(), files ? &*files : nullptr);
    if (!parser.run(error)) return false;
    if (source) model.pooled.setSource(std::move(source));
    return true;
}

}  // namespace dorn::readers::gmap
