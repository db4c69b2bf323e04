// The older text map files. Lines end with CR LF; the data ends at the end of the file or at
// an end-of-file mark 0x1A.

#include "mapcontrol/files/vnr_file.h"

#include "common/rings/polygon_rings.h"
#include "mapcontrol/files/datum_store.h"
#include "mapcontrol/files/file_io.h"

#include "common/text/cp932.h"
#include "common/text/filename.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace dorn::mapcontrol::files {

using namespace detail;
namespace fs = std::filesystem;

namespace {

// The longest coordinate field that coordinateLine accepts; the buffer in coordinate() is sized
// from it, so the two must change together.
constexpr std::size_t kMaxField = 63;
constexpr std::size_t kMaxReferenceLine = 115;

// Reads the number at the start of s after blanks and one optional sign, and ignores whatever
// follows: "12abc" gives 12, and an empty or non-numeric text gives 0. Values beyond 32 bits end
// at the nearest limit, so "3000000000" gives 2147483647.
std::int32_t leadingInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    // The index moves past either sign; only a minus sets neg.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    std::int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (v < (std::int64_t{1} << 40)) v = v * 10 + (s[i] - '0');
    if (neg) v = -v;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

double leadingDouble(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    // std::from_chars takes a minus but not a leading plus, so the plus is skipped here.
    if (i < s.size() && s[i] == '+') ++i;
    double v = 0;
    const auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
    // No number, or one out of range for a double, counts as 0.
    return r.ec == std::errc() ? v : 0.0;
}

// A coordinate: a sign, integer digits and up to 7 fraction digits, the fraction carrying the
// sign. Digits beyond the seventh are not part of the number.
double coordinate(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    // Precondition: s is at most kMaxField characters, which coordinateLine checks before each
    // call. The copy is at most one character longer than s, by the 0 put before a bare decimal
    // point.
    char buf[kMaxField + 4];
    std::size_t n = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        if (s[i] == '-') buf[n++] = '-';
        ++i;
    }
    const std::size_t intStart = n;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && n < kMaxField; ++i) buf[n++] = s[i];
    // Without integer digits a 0 stands in, so an empty field reads as 0 and "-.5" is converted as
    // "-0.5".
    if (n == intStart) buf[n++] = '0';
    if (i < s.size() && s[i] == '.') {
        buf[n++] = '.';
        ++i;
        // Stops after seven fraction digits: "1.123456789" is converted as 1.1234567, cut and not
        // rounded.
        for (int k = 0; k < 7 && i < s.size() && s[i] >= '0' && s[i] <= '9'; ++k, ++i) buf[n++] = s[i];
    }
    double v = 0;
    std::from_chars(buf, buf + n, v);
    return v;
}

// The outcome of each parsing step. Silent and Format both refuse the file, but ParseVnrFile shows
// a message only for Format and Memory.
enum class Fail { None, Silent, Format, Memory };

// Reads one file's data.
class VnrParser {
public:
    // The data is kept as a view and the field views point into it, so the bytes must outlive the
    // parser. An instance serves one run: neither the position nor the collected records are
    // reset.
    VnrParser(int type, std::string_view data, VnrArcSource* arcs, VnrSheet& out)
        : type_(type), data_(data), arcs_(arcs), out_(out) {}

    Fail run();

private:
    bool atEnd() const { return pos_ >= data_.size(); }
    Fail header();
    Fail recordHeader(std::vector<std::string_view>& fields, std::size_t stopAfter, std::string_view& tail);
    // Reused for each record to spare allocations. The views hold one record's fields and are
    // replaced by the next recordHeader call.
    std::vector<std::string_view> fields_;
    // Set only when recordHeader reaches a line end. In a line file it is the point count;
    // polygons() does not use it.
    std::string_view tail_;
    Fail coordinateLine(DatumRecord& d, std::size_t before, std::size_t p);
    Fail points();
    Fail arcs();
    Fail polygons();
    // Grows the record's rectangle to take in a point, in whole numbers. Top holds the smallest y
    // and bottom the largest. A record without points keeps kEmptyDatumRect.
    void widen(DatumRecord& d, double x, double y) {
        const std::int32_t ix = CMapDataStore::TruncToInt(x), iy = CMapDataStore::TruncToInt(y);
        d.rect.left = std::min(d.rect.left, ix);
        d.rect.right = std::max(d.rect.right, ix);
        d.rect.top = std::min(d.rect.top, iy);
        d.rect.bottom = std::max(d.rect.bottom, iy);
    }
    bool takeCode(std::string_view field);

    int type_;
    std::string_view data_;
    VnrArcSource* arcs_;
    VnrSheet& out_;
    // The next byte to read. Each step leaves it at the start of the following line, except in
    // point files, where the record header stops in mid-line.
    std::size_t pos_ = 0;
    std::int32_t sheet_ = 0;
    std::int32_t records_ = 0;
    // The limit on points for the whole file, not for one record. It may be negative, and then the
    // first comma of a coordinate line fails as Format.
    std::int32_t declaredPoints_ = 0;
    double extent_[4] = {0, 0, 0, 0};
    // The code as last read, kept so that fromFileText runs only when the code changes from one
    // record to the next.
    std::string rawCode_;
    std::string code_;
    // Records gather here and reach out_ only when the whole file has been read, so a failed file
    // hands over none.
    std::vector<DatumRecord> data_out_;
};

Fail VnrParser::header() {
    // The first line must begin with "FH" in either case. All failures in this method are Silent,
    // so a file of some other sort is passed over without a message.
    if (data_.size() < 2 || (data_[0] != 'F' && data_[0] != 'f') || (data_[1] != 'H' && data_[1] != 'h'))
        return Fail::Silent;
    const std::size_t end = data_.find("\r\n");
    if (end == std::string_view::npos) return Fail::Silent;
    const std::string_view line = data_.substr(0, end);
    if (line.find('\0') != std::string_view::npos) return Fail::Silent;
    // Slots the line does not fill stay empty and read as 0, so a short header is not refused for
    // its length. Fields after the eleventh are ignored.
    std::string_view f[11];
    int n = 0;
    // A run of commas counts as one separator, so empty fields take no slot: "FH,,7" puts 7 in
    // f[1]. Record header lines are split differently and keep their empty fields.
    for (std::size_t i = 0; i < line.size() && n < 11;) {
        while (i < line.size() && line[i] == ',') ++i;
        if (i >= line.size()) break;
        const std::size_t s = i;
        while (i < line.size() && line[i] != ',') ++i;
        f[n++] = line.substr(s, i - s);
    }
    sheet_ = leadingInt(f[1]);
    const std::int32_t lines = leadingInt(f[3]);
    records_ = leadingInt(f[4]);
    for (int k = 0; k < 4; ++k) extent_[k] = leadingDouble(f[7 + k]);
    if (records_ < 0) return Fail::Silent;
    // Both counts come from the file: their difference may not fit 32 bits.
    declaredPoints_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(lines) - records_ - 1, INT32_MIN, INT32_MAX));
    // In a point file the coordinates share the line with the record header, so 5 points take 6
    // lines and 6 - 5 - 1 leaves 0; the limit is then the 5 records. A line file with 11 lines and
    // 2 records keeps 11 - 2 - 1 = 8 points.
    if (declaredPoints_ == 0 && records_ > 0) declaredPoints_ = records_;
    pos_ = end + 2;
    return Fail::None;
}

// Makes the field the current layer code; false when it is too long. Records may carry different
// codes, and the last one names the layer of the whole sheet. An empty first code equals the
// initial rawCode_, so code_ stays empty and storeSheet refuses the sheet.
bool VnrParser::takeCode(std::string_view field) {
    if (field.size() > kMaxCodeBytes) return false;
    if (field != rawCode_) {
        rawCode_.assign(field);
        code_ = fromFileText(field);
    }
    return true;
}

// A record header line: the fields ended by commas, up to stopAfter of them (0: all), and
// the text after the last comma up to the CR LF. With stopAfter the scan ends right after
// that comma. The data must not end inside the line.
Fail VnrParser::recordHeader(std::vector<std::string_view>& fields, std::size_t stopAfter, std::string_view& tail) {
    fields.clear();
    std::size_t start = pos_;
    for (;;) {
        if (atEnd()) return Fail::Silent;
        const char c = data_[pos_];
        if (c == ',') {
            fields.push_back(data_.substr(start, pos_ - start));
            ++pos_;
            start = pos_;
            // pos_ now stands on the first coordinate of the same line, which is where
            // coordinateLine goes on.
            if (stopAfter && fields.size() == stopAfter) return Fail::None;
            continue;
        }
        // Only the pair CR LF ends a line; a lone CR or LF is part of the field.
        if (c == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') {
            tail = data_.substr(start, pos_ - start);
            pos_ += 2;
            // With stopAfter set, a line end here means that too few commas came before it.
            return stopAfter ? Fail::Format : Fail::None;
        }
        ++pos_;
    }
}

// Reads "x,y" or "x,y,z" up to the CR LF and adds one point to d. before is the number of points
// in the earlier records and p the index within this one; together they are checked against the
// header's limit.
Fail VnrParser::coordinateLine(DatumRecord& d, std::size_t before, std::size_t p) {
    int c = 0;
    std::size_t start = pos_;
    double x = 0, y = 0, z = 0;
    for (;;) {
        if (atEnd()) return Fail::Silent;  // a line the data cuts off
        const char ch = data_[pos_];
        if (ch == ',') {
            // With 5 points declared and 4 read before, p = 0 passes and p = 1 fails. The check
            // comes before the field is converted, so nothing is stored beyond the limit.
            if (static_cast<std::int64_t>(declaredPoints_) <= static_cast<std::int64_t>(before + p)) return Fail::Format;
            const std::string_view field = data_.substr(start, pos_ - start);
            if (field.size() > kMaxField) return Fail::Format;
            ++c;
            if (c == 1) x = coordinate(field);
            else if (c == 2) y = coordinate(field);
            else c = 0;
            ++pos_;
            start = pos_;
            continue;
        }
        if (ch == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') {
            const std::string_view field = data_.substr(start, pos_ - start);
            pos_ += 2;
            if (field.size() > kMaxField) return Fail::Format;
            if (c == 0) return Fail::Format;
            // The last field has no comma after it, so the count tells which one it is: after one
            // comma it is y, after two it is z. In "1.5,2.5," the z field is empty and z stays 0.
            if (c == 1) y = coordinate(field);
            else if (!field.empty()) z = coordinate(field);
            d.points.push_back({x, y, z});
            widen(d, x, y);
            return Fail::None;
        }
        ++pos_;
    }
}

DatumRecord freshRecord() {
    DatumRecord d;
    // Stays -1 in a line or polygon record whose header has too few commas to give an id.
    d.datID = -1;
    d.lineTag = 0;
    d.subNo = 0;
    d.inView = 1;
    d.drawn = 0;
    d.active = 0;
    d.rect = kEmptyDatumRect;
    return d;
}

// Each record is one line, "code,id,x,y" with an optional z: recordHeader takes the first two
// fields and coordinateLine the rest. Anything after the announced number of records is not read.
Fail VnrParser::points() {
    std::size_t before = 0;
    for (std::int32_t r = 0; r < records_; ++r) {
        if (Fail e = recordHeader(fields_, 2, tail_); e != Fail::None) return e;
        if (!takeCode(fields_[0])) return Fail::Format;
        DatumRecord d = freshRecord();
        d.datID = leadingInt(fields_[1]);
        if (atEnd()) return Fail::Silent;
        if (Fail e = coordinateLine(d, before, 0); e != Fail::None) return e;
        before += 1;
        data_out_.push_back(std::move(d));
    }
    return Fail::None;
}

// Each record is a header line "code,tag,id,count" followed by count coordinate lines. The count
// has no comma after it and therefore arrives in tail_. A count of 0 or less gives a record
// without points.
Fail VnrParser::arcs() {
    std::size_t before = 0;
    for (std::int32_t r = 0; r < records_; ++r) {
        if (Fail e = recordHeader(fields_, 0, tail_); e != Fail::None) return e;
        const auto& f = fields_;
        if (f.size() > 0 && !takeCode(f[0])) return Fail::Format;
        DatumRecord d = freshRecord();
        if (f.size() > 1) d.lineTag = leadingInt(f[1]);
        if (f.size() > 2) d.datID = leadingInt(f[2]);
        const std::int32_t n = leadingInt(tail_);
        // Room for the points at once, never beyond what the header allows in all nor what
        // the rest of the file can hold: a coordinate line takes at least ",\r\n".
        const std::int64_t room = std::min<std::int64_t>(
            {static_cast<std::int64_t>(n),
             static_cast<std::int64_t>(declaredPoints_) - static_cast<std::int64_t>(before),
             static_cast<std::int64_t>((data_.size() - pos_) / 3)});
        // For example, a count of 1000 with 10 points declared, 4 already read and 30 bytes left
        // reserves min(1000, 6, 10) = 6. This only sets the capacity; the limit itself is enforced
        // in coordinateLine.
        if (room > 0) d.points.reserve(static_cast<std::size_t>(room));
        for (std::int32_t p = 0; p < n; ++p) {
            if (atEnd()) return Fail::Silent;
            if (Fail e = coordinateLine(d, before, static_cast<std::size_t>(p)); e != Fail::None) return e;
        }
        before += d.points.size();
        data_out_.push_back(std::move(d));
    }
    return Fail::None;
}

// A polygon's arcs as its references name them, in order.
struct ArcWalk {
    // Borrowed from the arc source, and it must have at least one point because ChainArcs takes
    // its first and last.
    const DatumRecord* arc;
    bool forward;
};

// The points of the rings a polygon's arcs bound, each ring ending at ends[k]. An arc's end
// point is the next arc's first only when the next arc starts there; anywhere else the ring
// closes and the next arc opens another. False when they are more than a polygon holds.
bool ChainArcs(std::span<const ArcWalk> walks, std::vector<Point3>& points, std::vector<std::size_t>& ends) {
    points.clear();
    ends.clear();
    for (std::size_t k = 0; k < walks.size(); ++k) {
        const auto& pts = walks[k].arc->points;
        const std::size_t n = pts.size();
        // The i-th point in walking order; a backward arc is read from its end without being
        // copied.
        const auto at = [&](std::size_t i) { return walks[k].forward ? pts[i] : pts[n - 1 - i]; };
        bool joined = false;
        if (k + 1 < walks.size()) {
            const auto& next = walks[k + 1].arc->points;
            const Point3 start = walks[k + 1].forward ? next.front() : next.back(), end = at(n - 1);
            // Exact comparison, with z left out: end points that differ in the last digit start a
            // new ring.
            joined = start.x == end.x && start.y == end.y;
        }
        const std::size_t take = joined ? n - 1 : n;
        // The limit covers all rings of the polygon together and is checked before the arc is
        // copied.
        if (points.size() + take > kMaxVnrPolygonPoints) return false;
        for (std::size_t i = 0; i < take; ++i) points.push_back(at(i));
        if (!joined) ends.push_back(points.size());
    }
    return true;
}

Fail VnrParser::polygons() {
    // Begin needs the sheet number, so it can only run after header(). A refusal fails the file
    // before any record is read.
    if (arcs_ && !arcs_->Begin(sheet_)) return Fail::Silent;
    // Kept across records: one whose header has fewer than three commas uses the count of the
    // record before it, or 0 if none has been read.
    std::int32_t n = 0;
    std::vector<ArcWalk> walks;
    std::vector<Point3> read, written;
    std::vector<std::size_t> ends;
    for (std::int32_t r = 0; r < records_; ++r) {
        if (Fail e = recordHeader(fields_, 0, tail_); e != Fail::None) return e;
        const auto& f = fields_;
        if (f.size() > 0 && !takeCode(f[0])) return Fail::Format;
        DatumRecord d = freshRecord();
        if (f.size() > 1) d.datID = leadingInt(f[1]);
        // The count is read only when a comma follows it.
        if (f.size() > 2) n = leadingInt(f[2]);
        walks.clear();
        bool line = false;
        // Unlike a line file, a polygon file may end early: the references read so far make up the
        // last polygon.
        for (std::int32_t k = 0; k < n && !atEnd(); ++k) {
            std::size_t end = data_.find("\r\n", pos_);
            if (end == std::string_view::npos) end = data_.size();
            const std::string_view text = data_.substr(pos_, end - pos_);
            // The last line may lack its CR LF; end + 2 would then lie beyond the data.
            pos_ = std::min(end + 2, data_.size());
            if (text.size() > kMaxReferenceLine) return Fail::Format;
            const std::int32_t ref = leadingInt(text);
            // The sign gives the direction and the size gives the id: 12 walks arc 12 forward, -12
            // walks it backward. INT32_MIN has no positive counterpart in 32 bits, so it is mapped
            // to INT32_MAX instead of being negated.
            const std::int32_t id = ref == INT32_MIN ? INT32_MAX : ref < 0 ? -ref : ref;
            const DatumRecord* arc = arcs_ ? arcs_->Find(id) : nullptr;
            // A reference to an unknown or empty arc is left out, not an error. Its neighbours are
            // then compared directly, and the ring splits there unless they meet.
            if (!arc || arc->points.empty()) continue;
            walks.push_back({arc, ref > 0});
            // Arcs of a single point bound nothing. If there are no others, the polygon is still
            // stored, with its id but without points.
            line = line || arc->points.size() > 1;
        }
        if (line) {
            if (!ChainArcs(walks, read, ends)) return Fail::Format;
            if (ends.size() == 1) {
                // One ring, as the rule reads it: one whose arcs return nowhere stays open.
                rings::RewriteRings(read);
                d.points = read;
            } else {
                // Each ring written closed; a polygon none of whose rings bounds anything
                // stays as it was read.
                written.clear();
                // The step sets from to the end of the ring just written and then advances k. Ends
                // {5, 9} give points 0 to 4 and then 5 to 8.
                for (std::size_t k = 0, from = 0; k < ends.size(); from = ends[k++])
                    rings::AppendRing(written, std::span<const Point3>(read.data() + from, ends[k] - from));
                d.points = written.empty() ? read : written;
            }
            // The rectangle is taken from the points finally kept, after the rings have been
            // rewritten.
            for (const Point3& p : d.points) widen(d, p.x, p.y);
        }
        data_out_.push_back(std::move(d));
    }
    return Fail::None;
}

Fail VnrParser::run() {
    if (Fail e = header(); e != Fail::None) return e;
    // Stands when type_ is none of the three kinds.
    Fail e = Fail::Silent;
    try {
        // A record takes a line of a few bytes at least: the header's count cannot ask for more.
        data_out_.reserve(std::min<std::size_t>(static_cast<std::size_t>(records_), data_.size() / 4));
        if (type_ == LTypePoint) e = points();
        else if (type_ == LTypeLine) e = arcs();
        else if (type_ == LTypePolygon) e = polygons();
    } catch (const std::bad_alloc&) {
        return Fail::Memory;
    }
    if (e != Fail::None) return e;
    // Reached only after a complete read; out_ is not touched before this point.
    out_.sheet = sheet_;
    out_.records = records_;
    out_.declaredPoints = declaredPoints_;
    for (int k = 0; k < 4; ++k) out_.extent[k] = extent_[k];
    out_.rawCode = std::move(rawCode_);
    out_.code = std::move(code_);
    out_.data = std::move(data_out_);
    return Fail::None;
}

// The arcs of a polygon group: one named line group of the sheet, or the line groups of
// the sheet before it.
class StoreArcs : public VnrArcSource {
public:
    // Keeps a reference to the store and a view of the code, so both must outlive this object.
    StoreArcs(const CMapDataStore& store, int slot, std::string_view arcCode)
        : store_(store), slot_(slot), arcCode_(arcCode) {}
    bool Begin(std::int32_t sheet) override {
        if (!arcCode_.empty()) {
            const int pos = store_.FindIndexEntry(arcCode_, sheet);
            // A named line layer that has no group for this sheet fails the polygon file. Without
            // a name, finding no line group is accepted and the polygons simply get no points.
            if (pos < 0) return false;
            sources_.push_back(store_.indexPair(pos).group);
            return true;
        }
        // Only slots below the polygon group's own are searched, so the line files must already
        // have been loaded into lower slots.
        for (int g = 0; g < slot_ && g < store_.groupCount(); ++g) {
            const GroupRecord& gr = store_.group(g);
            if (!gr.inUse() || gr.grpNo != sheet || gr.data.empty()) continue;
            const int pos = store_.FindIndexEntry(gr.code, sheet);
            if (pos < 0) continue;
            const int layer = store_.indexPair(pos).layer;
            // Groups paired with a point or polygon layer are passed over, since their ids do not
            // name arcs.
            if (layer >= 0 && store_.layer(layer).type == LTypeLine) sources_.push_back(g);
        }
        return true;
    }
    const DatumRecord* Find(std::int32_t id) override {
        // Sources are asked in the order they were added, so when two groups hold the same id the
        // one in the lower slot wins.
        for (int g : sources_) {
            const GroupRecord& gr = store_.group(g);
            const int at = gr.ids.first(gr.data, id);
            // Points into the store's own records. It stays usable during the parse because
            // storeSheet changes the store only afterwards.
            if (at >= 0) return &gr.data[at];
        }
        return nullptr;
    }

private:
    const CMapDataStore& store_;
    int slot_;
    std::string_view arcCode_;
    std::vector<int> sources_;
};

VnrStatus status(Fail f) {
    switch (f) {
        case Fail::None: return VnrStatus::Ok;
        case Fail::Silent: return VnrStatus::Silent;
        case Fail::Format: return VnrStatus::Format;
        case Fail::Memory: return VnrStatus::Memory;
    }
    return VnrStatus::Silent;
}

// The sheet into the group at slot, its layer made when absent, and the pair indexed.
bool storeSheet(CMapDataStore& store, int slot, int type, VnrSheet& sheet) {
    // A file without records names no layer.
    if (sheet.code.empty()) return false;
    GroupRecord& g = store.groupMutable(slot);
    g.minX = sheet.extent[0];
    g.minY = sheet.extent[1];
    g.maxX = sheet.extent[2];
    g.maxY = sheet.extent[3];
    g.declaredPoints = sheet.declaredPoints;
    std::int32_t ox = 0, oy = 0;
    CMapDataStore::MeshOffsetXY(0, sheet.sheet, &ox, &oy);
    g.originX = ox;
    g.originY = oy;
    g.data = std::move(sheet.data);
    // The id lookup belongs to the records it was built from, so it must be dropped whenever data
    // is replaced; StoreArcs::Find relies on it.
    g.ids.invalidate();
    g.dataCapacity = sheet.records;
    // The group already holds the new records here, so a false from this point on does not bring
    // back its earlier content.
    if (!store.SetGroupIdentity(slot, sheet.code, sheet.sheet)) return false;
    int layer = store.FindLayer(sheet.code);
    // A new layer gets the type of this file's kind; the type of an existing one is not changed
    // here.
    if (layer < 0) layer = store.AddLayerAt(0, sheet.code, type);
    return layer >= 0 && store.AppendIndexPair(slot, layer);
}

}  // namespace

int VnrKindType(std::string_view kind) {
    if (dorn::text::equalsNoCase(kind, "pnt")) return LTypePoint;
    if (dorn::text::equalsNoCase(kind, "arc")) return LTypeLine;
    if (dorn::text::equalsNoCase(kind, "pgn")) return LTypePolygon;
    return 0;
}

VnrStatus ParseVnrSheet(std::string_view kind, std::string_view bytes, VnrArcSource* arcs, VnrSheet& sheet) {
    const int type = VnrKindType(kind);
    if (type == 0) return VnrStatus::Silent;
    // Cut before parsing, so the parser treats the mark as the end of the data wherever it stands.
    const std::size_t eof = bytes.find('\x1a');
    if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
    // Drops anything left from an earlier call. After a parse that fails the sheet is therefore
    // empty, while an unknown kind returns above and leaves it as it was.
    sheet = VnrSheet{};
    return status(VnrParser(type, bytes, arcs, sheet).run());
}

bool ParseVnrFile(CMapDataStore& store, int groupSlot, std::string_view kind, std::string_view bytes,
                  std::string_view arcCode, const VnrMessageHandler& handler) {
    if (groupSlot < 0 || groupSlot >= store.groupCount()) return false;
    const int type = VnrKindType(kind);
    if (type == 0) return false;
    if (arcCode.size() > kMaxCodeBytes + 1) return false;
    // The group's own slot is passed as the upper bound for the search for line groups.
    StoreArcs arcs(store, groupSlot, arcCode);
    VnrSheet sheet;
    // The store is changed only in the Ok case; every other status returns before storeSheet.
    switch (ParseVnrSheet(kind, bytes, &arcs, sheet)) {
        case VnrStatus::Ok: return storeSheet(store, groupSlot, type, sheet);
        case VnrStatus::Silent: return false;
        case VnrStatus::Format:
            if (handler)
                handler(store.group(groupSlot).path + "のデータに矛盾が有ります。", std::string(kVnrFormatCaption));
            return false;
        case VnrStatus::Memory:
            if (handler) handler("new memory allocateion error!", "");
            return false;
    }
    return false;
}

bool ReadVnrFile(CMapDataStore& store, int groupSlot, std::string_view arcCode, const VnrMessageHandler& handler) {
    if (groupSlot < 0 || groupSlot >= store.groupCount()) return false;
    // A copy, because the kind passed on is a view into this string while ParseVnrFile rewrites
    // the group in the store.
    const std::string path = store.group(groupSlot).path;
    if (path.size() <= 3) return false;
    // Checked before reading, so a file of another kind is refused without being opened.
    if (VnrKindType(std::string_view(path).substr(path.size() - 3)) == 0) return false;
    std::string bytes;
    if (readFile(existingSpelling(path), bytes) != ReadStatus::Ok) return false;
    return ParseVnrFile(store, groupSlot, std::string_view(path).substr(path.size() - 3), bytes, arcCode, handler);
}

void InstallVnrReader(CMapDataStore& store, VnrMessageHandler handler) {
    // The reader owns the handler, so the caller need not keep it. The path argument goes unused
    // because ReadVnrFile takes the path from the group at slot.
    store.setVnrGroupReader([handler = std::move(handler)](CMapDataStore& s, int slot, const std::string&,
                                                           std::string_view code) {
        return ReadVnrFile(s, slot, code, handler);
    });
}

bool VNRDatFileRead(CMapDataStore& store, std::string_view filename) {
    return store.LoadVnrFileAsGroup(filename, "");
}

bool VNRDatFileReadEx(CMapDataStore& store, std::string_view filename, std::string_view arcCode) {
    // The same limit as in ParseVnrFile, applied before the store is asked to load anything.
    if (arcCode.size() > kMaxCodeBytes + 1) return false;
    return store.LoadVnrFileAsGroup(filename, arcCode);
}

bool ReadVnrDirectory(CMapDataStore& store, const fs::path& folder, int type) {
    // Any type other than 1 or 2 has an empty prefix, which matches all names, including those
    // that begin with "k-" or "r-".
    const std::string prefix = type == 1 ? "k-" : type == 2 ? "r-" : "";
    std::vector<std::string> names;
    std::error_code ec;
    // An error while listing ends the loop without a report; the names found up to then are still
    // used.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified. Sorting fixes the load order within each extension.
    std::sort(names.begin(), names.end());
    std::vector<fs::path> found;
    // Line files come first because polygons take their arcs from groups that are already loaded.
    for (const char* ext : {".arc", ".pgn", ".pnt"}) {
        for (const std::string& n : names) {
            // Room for the prefix and the four characters of the extension without overlap; the
            // substr calls below depend on it.
            if (n.size() < prefix.size() + 4) continue;
            if (!dorn::text::equalsNoCase(std::string_view(n).substr(0, prefix.size()), prefix)) continue;
            if (!dorn::text::equalsNoCase(std::string_view(n).substr(n.size() - 4), ext)) continue;
            found.push_back(folder / n);
        }
    }
    if (found.empty()) return false;
    // The results are ignored, so one unreadable file does not stop the rest. True from this
    // method means that names matched, not that each file was loaded.
    for (const fs::path& p : found) store.LoadVnrFileAsGroup(p.string(), "");
    // Goes through all groups of the store, so polygon files loaded before this call get the
    // display index as well.
    for (int s = 0; s < store.groupCount(); ++s) {
        const GroupRecord& g = store.group(s);
        if (!g.inUse() || g.path.size() <= 3) continue;
        if (dorn::text::equalsNoCase(std::string_view(g.path).substr(g.path.size() - 3), "pgn"))
            store.SetLayerDisplayIndex(g.code, 9999);
    }
    store.SortIndex();
    return true;
}

}  // namespace dorn::mapcontrol::files
