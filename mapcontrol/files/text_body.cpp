// The text body: the binary body's records as comma-separated lines.

#include "mapcontrol/files/datum_store.h"
#include "mapcontrol/files/file_format.h"
#include "mapcontrol/files/file_io.h"
#include "mapcontrol/files/file_set.h"
#include "mapcontrol/files/file_writers.h"

#include "common/text/cp932.h"
#include "common/text/filename.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

namespace dorn::mapcontrol::files {

using namespace detail;

namespace {

// Lines end with LF or CR LF.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    // The line is a view into the text, without its line end; a last line that has no LF is still
    // returned.
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line = text_.substr(pos_, end - pos_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // After a last line without LF this is one past the size, which the test above and the
        // loop in onlyBlankFrom both take as the end.
        pos_ = end + 1;
        return true;
    }
    // Nothing but line ends, blanks and end-of-file marks from the start of the last line on.
    bool onlyBlankFrom(std::size_t from) const {
        for (std::size_t i = from; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c != '\r' && c != '\n' && c != ' ' && c != '\t' && c != '\x1a') return false;
        }
        return true;
    }
    // Taken before next, this is where the line that next returns begins.
    std::size_t pos() const { return pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Fields split at commas, a run of commas counting as one separator.
std::size_t splitFields(std::string_view line, std::string_view* out, std::size_t max) {
    // Stops at max fields and ignores the rest of the line. An empty field takes no slot: "P,1,,2"
    // gives three fields and so fails a caller that asks for four.
    std::size_t n = 0, i = 0;
    while (i < line.size() && n < max) {
        while (i < line.size() && line[i] == ',') ++i;
        if (i >= line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ',') ++i;
        out[n++] = line.substr(start, i - start);
    }
    return n;
}

std::string_view skipBlanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

// Leading blanks, a sign, digits; anything else ends the number; no digits give 0.
std::int32_t lenientInt(std::string_view s) {
    s = skipBlanks(s);
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        // Growth stops once v reaches 2^40: small enough that v never overflows 64 bits, however
        // many digits come, and large enough that the clamps below still see a value out of range.
        if (v < (std::int64_t{1} << 40)) v = v * 10 + (c - '0');
    }
    if (neg) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// from_chars reads a decimal point in every locale. What follows the number is ignored, so
// "1.5abc" gives 1.5, and a field that does not start with a number gives 0.
double lenientDouble(std::string_view s) {
    s = skipBlanks(s);
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) v = 0.0;
    return neg ? -v : v;
}

// The whole field must match, letter case included, unlike the header line, which is compared
// without regard to case.
bool keywordIs(std::string_view field, std::string_view kw) { return field == kw; }

}  // namespace

// A DH line announces the lines that follow it: its point count of P lines; with a mesh, one MH
// line and then as many M1 and as many M2 lines as points; with a label, one SH, FN and S line.
// When one of these is missing or has another keyword, the start of the next record can no longer
// be told, so the parse ends with false. Each complete record goes to the sink before the next is
// read.
bool ParseTextBody(CMapDataStore& store, std::string_view bytes, std::string_view version) {
    LineReader lines(bytes);
    std::string_view line;
    // Only the start of the first line is compared. The layout of the records follows the version
    // argument, not the version written after the header text.
    if (!lines.next(line) || line.size() < kTextHeader.size() ||
        !dorn::text::equalsNoCase(line.substr(0, kTextHeader.size()), kTextHeader))
        return false;
    const bool v110 = isV110(version);
    // A 1.10 line has a mesh flag before the label flag and one more field after it, which must be
    // there but is not read.
    const std::size_t dhFields = v110 ? 13 : 11;  // with the keyword
    DatumSink sink(store);
    std::vector<Point3> points;
    std::vector<std::uint8_t> useFlags;
    std::vector<COLORREF> colors;
    std::string font, text;
    std::string_view f[16];
    bool skipped = false;
    for (;;) {
        // Noted before next moves on, because the blank test has to include this very line. A
        // blank line between two records also ends the loop, and the result is false since the DH
        // line after it is not blank.
        const std::size_t lineStart = lines.pos();
        if (!lines.next(line) || line.substr(0, 2) != "DH") {
            // The end of the file, or a line that starts no record: only trailing blank lines
            // end the body cleanly.
            return lines.onlyBlankFrom(lineStart) && !skipped && sink.refused() == 0;
        }
        if (splitFields(line, f, dhFields) < dhFields) return false;
        DatumFields d;
        // f is filled again by the lines below, but its views point into bytes, so what is taken
        // here does not change with it.
        d.code = f[1];
        d.grpNo = lenientInt(f[2]);
        d.datID = lenientInt(f[3]);
        d.rect.top = lenientInt(f[4]);
        d.rect.left = lenientInt(f[5]);
        d.rect.bottom = lenientInt(f[6]);
        d.rect.right = lenientInt(f[7]);
        d.pointCount = lenientInt(f[8]);
        d.lineTag = static_cast<std::int8_t>(lenientInt(f[9]));
        if (v110) {
            d.hasMesh = lenientInt(f[10]) != 0;
            d.hasLabel = lenientInt(f[11]) != 0;
        } else {
            d.hasLabel = lenientInt(f[10]) != 0;
        }
        if (d.pointCount < 0) return false;
        bool badGrid = false;
        // Sized by the lines that come, never by the count the file states.
        points.clear();
        for (std::int32_t i = 0; i < d.pointCount; ++i) {
            if (!lines.next(line) || splitFields(line, f, 4) < 4 || !keywordIs(f[0], "P")) return false;
            points.push_back({lenientDouble(f[1]), lenientDouble(f[2]), lenientDouble(f[3])});
        }
        // Taken after the last push_back, since a growing vector moves its buffer.
        d.points = reinterpret_cast<const char*>(points.data());
        if (d.hasMesh) {
            if (!lines.next(line) || splitFields(line, f, 4) < 4 || !keywordIs(f[0], "MH")) return false;
            // The product below is formed in 64 bits, as 65536 by 65536 is 4294967296 and does not
            // fit in 32. A record without points has no grid that fits, because both sides must be
            // at least 1.
            d.hcnt = lenientInt(f[1]);
            d.vcnt = lenientInt(f[2]);
            // A grid that is not the point count leaves out this record alone: the M1 and M2
            // lines still follow the point count.
            badGrid = d.hcnt < 1 || d.vcnt < 1 || static_cast<long long>(d.hcnt) * d.vcnt != d.pointCount;
            useFlags.clear();
            colors.clear();
            for (std::int32_t i = 0; i < d.pointCount; ++i) {
                if (!lines.next(line) || splitFields(line, f, 2) < 2 || !keywordIs(f[0], "M1")) return false;
                useFlags.push_back(lenientInt(f[1]) != 0 ? 1 : 0);
            }
            for (std::int32_t i = 0; i < d.pointCount; ++i) {
                if (!lines.next(line) || splitFields(line, f, 2) < 2 || !keywordIs(f[0], "M2")) return false;
                // Colours are written as signed numbers: 4294967295 stands in the file as -1 and
                // the cast restores it. Written unsigned, it would saturate at 2147483647 in
                // lenientInt.
                colors.push_back(static_cast<COLORREF>(lenientInt(f[1])));
            }
            d.useFlags = reinterpret_cast<const char*>(useFlags.data());
            d.colors = reinterpret_cast<const char*>(colors.data());
        }
        if (d.hasLabel) {
            if (!lines.next(line) || splitFields(line, f, 13) < 13 || !keywordIs(f[0], "SH")) return false;
            LabelFields& l = d.label;
            l.x = lenientDouble(f[1]);
            l.y = lenientDouble(f[2]);
            l.z = lenientDouble(f[3]);
            l.size = static_cast<std::int8_t>(lenientInt(f[4]));
            l.style = static_cast<std::int8_t>(lenientInt(f[5]));
            l.fill = static_cast<std::uint8_t>(lenientInt(f[6]));
            l.pos = static_cast<std::int8_t>(lenientInt(f[7]));
            l.underline = static_cast<std::uint8_t>(lenientInt(f[8]));
            l.strike = static_cast<std::uint8_t>(lenientInt(f[9]));
            l.angle = lenientDouble(f[10]);
            l.foreColor = static_cast<COLORREF>(lenientInt(f[11]));
            l.backColor = static_cast<COLORREF>(lenientInt(f[12]));
            // FN and S lines are taken from behind their prefix to the line's end and not split,
            // so commas survive: "S,a,,b" gives "a,,b" and "S," an empty text.
            if (!lines.next(line) || line.substr(0, 3) != "FN,") return false;
            // The same byte limit as in the writer, so a face that buildTextBody wrote comes back
            // whole.
            font.assign(dorn::text::cutCp932(line.substr(3), kFontField - 1));
            if (!lines.next(line) || line.substr(0, 2) != "S,") return false;
            text.assign(line.substr(2));
            l.fontName = font;
            l.text = text;
        }
        // Decided only now, after the label's lines too have been consumed, so that the next read
        // starts at a DH line.
        if (badGrid)
            skipped = true;
        else
            sink.store(d);
    }
}

// The file's bytes have to live until the parse returns, because its lines and fields are views
// into them.
bool ReadTextBody(CMapDataStore& store, const std::filesystem::path& path, std::string_view version) {
    FileBytes bytes;
    if (readFile(MemberOnDisk(path), bytes) != ReadStatus::Ok) return false;
    return ParseTextBody(store, bytes.view(), version);
}

// ---------------------------------------------------------------------------------------
// Writing

namespace {

// Builds a line as one chain of calls closed by end. No separator is added by itself: each comma
// comes from c or from a literal such as "DH,".
class LineWriter {
public:
    explicit LineWriter(std::string& out) : out_(out) {}
    LineWriter& s(std::string_view v) {
        out_.append(v);
        return *this;
    }
    LineWriter& i(long long v) {
        char buf[24];
        // 24 bytes hold the longest value, 20 characters with its sign, so the result needs no
        // error test.
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, r.ptr);
        return *this;
    }
    // "%.6f"
    LineWriter& f(double v) {
        // The largest double has 309 digits before the point, 317 characters with sign, point and
        // decimals, so 400 are enough. to_chars writes a point in every locale, where a decimal
        // comma would split the field. 1.23456789 is written as 1.234568.
        char buf[400];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
        out_.append(buf, r.ptr);
        return *this;
    }
    LineWriter& c() {
        out_.push_back(',');
        return *this;
    }
    void end() { out_.append("\r\n"); }

private:
    std::string& out_;
};

// Searching bytes is right for CP932 text too: no trail byte is below 0x40, so a CR or LF is never
// half of a character.
bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

namespace detail {

// Must match ParseTextBody field by field; a change to the order or number of fields here needs
// the same change there. When it returns false, out may hold the lines built so far and is no
// complete body.
bool buildTextBody(const CMapDataStore& store, std::string_view version, WriteContext& ctx, std::string& out) {
    const bool v110 = isV110(version);
    out.clear();
    LineWriter w(out);
    w.s(kTextHeader).s(version).end();
    std::string code, font, text;
    for (int s = 0; s < store.groupCount(); ++s) {
        const GroupRecord& g = store.group(s);
        // Slots not in use are passed over before their code is encoded, so they cannot fail the
        // save.
        if (!g.inUse()) continue;
        if (!ctx.encode(g.code, code)) return false;
        // The lines have no quoting: a comma or line break in a code would shift every field.
        if (code.find(',') != std::string::npos || hasLineBreak(code)) return false;
        for (const DatumRecord& d : g.data) {
            // Settled once per record, because the flag in the DH line and the presence of the MH,
            // M1 and M2 lines must agree or the reader loses its place.
            const bool mesh = v110 && meshWritable(d, ctx);
            w.s("DH,").s(code).c().i(g.grpNo).c().i(d.datID).c();
            w.i(d.rect.top).c().i(d.rect.left).c().i(d.rect.bottom).c().i(d.rect.right).c();
            w.i(d.pointCount()).c().i(ctx.narrow8(d.lineTag, "line tag")).c();
            if (v110) w.i(mesh ? 1 : 0).c();
            w.i(d.label() ? 1 : 0);
            // The thirteenth field, without which the reader refuses a 1.10 DH line.
            if (v110) w.c().i(0);
            w.end();
            for (const Point3& p : d.points) {
                w.s("P,").f(p.x).c().f(p.y).c();
                // Negative zero compares equal as well, so it loses its sign here.
                if (p.z == 0.0)
                    w.s("0.0");
                else
                    w.f(p.z);
                w.end();
            }
            if (mesh) {
                // ParseTextBody does not use the closing 0 but asks for four fields, so it has to
                // be written.
                w.s("MH,").i(d.mesh()->hcnt).c().i(d.mesh()->vcnt).c().i(0).end();
                for (std::uint8_t u : d.mesh()->useFlags) w.s("M1,").i(u).end();
                // Signed to suit the reader's 32-bit integers; the label's two colours below are
                // written the same way.
                for (COLORREF c : d.mesh()->colors) w.s("M2,").i(static_cast<std::int32_t>(c)).end();
            }
            if (d.label()) {
                const CDatumTextLabel& l = *d.label();
                if (!ctx.encode(l.fontName, font) || !ctx.encode(l.text, text)) return false;
                // Commas may stand in both, unlike in a code, since these lines are not split; a
                // line break would end them early and leave a line the reader does not expect.
                if (hasLineBreak(font) || hasLineBreak(text)) return false;
                w.s("SH,").f(l.x).c().f(l.y).c().f(l.z).c();
                // The reader casts these to 8 bits, where 200 would turn into -56. Clamped, it is
                // written as 127 and counted in the report.
                w.i(ctx.narrow8(l.size, "label size")).c().i(ctx.narrow8(l.style, "label style")).c();
                w.i(l.fill ? 1 : 0).c().i(ctx.narrow8(l.pos, "label anchor")).c();
                w.i(l.underline ? 1 : 0).c().i(l.strike ? 1 : 0).c().f(l.angle).c();
                w.i(static_cast<std::int32_t>(l.foreColor)).c().i(static_cast<std::int32_t>(l.backColor)).end();
                // The face is already CP932 here, so the limit counts bytes as they stand in the
                // file, not characters.
                w.s("FN,").s(ctx.cutReported(font, kFontField - 1, "font face")).end();
                w.s("S,").s(text).end();
            }
        }
    }
    return true;
}

}  // namespace detail
}  // namespace dorn::mapcontrol::files
