#include "app/import/outside/dxf_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/import/outside/code_page_names.h"
#include "common/text/cp932.h"
#include "common/text/utf8.h"
#include "readers/common/polygon_points.h"
#include "readers/gmap/model_text.h"

namespace dorn::import::outside {

namespace {

using readers::ReaderData;
using readers::ReaderLayer;
using readers::ReaderModel;
using readers::ReaderPoint;
using readers::ReaderText;

struct Pair {
    int code;
    std::string_view value;
};

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The name of an entity, a section or a table, as a group code 0 gives it; a number is none.
bool looksLikeName(std::string_view v) {
    v = trimBlanks(v);
    bool letter = false;
    for (const char c : v) {
        if (c >= 'A' && c <= 'Z') letter = true;
        else if (!((c >= '0' && c <= '9') || c == '_')) return false;
    }
    return letter;
}

// Where group codes could not be read: how many places, and the line of the first.
struct Damage {
    std::size_t places = 0, firstLine = 0;
};

// Reading stops at EOF: what follows is no part of the drawing. A group code that is no
// number loses the entity it falls in (a section or a block heading keeps its place), and
// reading goes on at the next group code 0 that names something; damage counts such places.
// A last group code without its value is dropped, and ended says so.
void tokenize(std::string_view content, std::vector<Pair>& out, std::string& ended, Damage& damage) {
    std::size_t pos = 0, lineNo = 0;
    auto nextLine = [&](std::string_view& line) {
        if (pos >= content.size()) return false;
        std::size_t end = content.find('\n', pos);
        if (end == std::string_view::npos) end = content.size();
        line = content.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = end + 1;
        ++lineNo;
        return true;
    };
    auto dropDamagedEntity = [&] {
        std::size_t k = out.size();
        while (k > 0 && out[k - 1].code != 0) --k;
        if (k == 0) return;
        const std::string_view type = trimBlanks(out[k - 1].value);
        if (type != "SECTION" && type != "BLOCK") out.resize(k - 1);
    };
    out.reserve(content.size() / 12);
    std::string_view codeLine, value;
    while (nextLine(codeLine)) {
        const std::string_view c = trimBlanks(codeLine);
        if (c.empty() && pos >= content.size()) break;  // a last line end
        int code = 0;
        auto [p, ec] = std::from_chars(c.data(), c.data() + c.size(), code);
        if (ec != std::errc() || p != c.data() + c.size()) {
            if (damage.places++ == 0) damage.firstLine = lineNo;
            dropDamagedEntity();
            // On to a line "0" whose next line names something.
            std::string_view line, name;
            bool found = false;
            while (!found && nextLine(line)) {
                if (trimBlanks(line) != "0") continue;
                const std::size_t at = pos, atLine = lineNo;
                if (nextLine(name) && looksLikeName(name)) found = true;
                else pos = at, lineNo = atLine;  // that line may be the "0" looked for
            }
            if (!found) break;
            out.push_back(Pair{0, name});
            if (trimBlanks(name) == "EOF") break;
            continue;
        }
        if (!nextLine(value)) {
            ended = "最後のグループコードに値がないままファイルが終わっていて、読み込める図形がありません。";
            break;
        }
        out.push_back(Pair{code, value});
        if (code == 0 && trimBlanks(value) == "EOF") break;
    }
}

double number(std::string_view v) {
    v = trimBlanks(v);
    double d = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (ec != std::errc() || !std::isfinite(d)) return 0;
    return d;
}

int integer(std::string_view v) {
    v = trimBlanks(v);
    int i = 0;
    std::from_chars(v.data(), v.data() + v.size(), i);
    return i;
}

// UTF-8 to CP932, a character without a CP932 form becoming "?".
std::string toCp932(std::string_view utf8) {
    if (auto whole = text::utf8ToCp932(utf8)) return *whole;
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        len = std::min(len, utf8.size() - i);
        if (auto one = text::utf8ToCp932(utf8.substr(i, len)))
            out += *one;
        else
            out += '?';
        i += len;
    }
    return out;
}

// Latin: a code page no converter reads, each byte taken as the letter of its number.
enum class Encoding { Cp932, Utf8, CodePage, Latin };

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

struct Drawing {
    Encoding encoding = Encoding::Cp932;
    std::string codePage;     // the converters' name, under Encoding::CodePage
    bool doubleByte = false;  // Chinese and Korean code pages: a lead byte and a second byte

    // From the header's $DWGCODEPAGE.
    void setCodePage(std::string_view named) {
        const std::string cp = named.empty() ? std::string("CP932") : CodePageNamed(named);
        codePage.clear();
        doubleByte = false;
        if (cp == "CP932") {
            encoding = Encoding::Cp932;
        } else if (cp == "UTF-8") {
            encoding = Encoding::Utf8;
        } else if (readers::gmap::codePageToUtf8("", cp)) {
            encoding = Encoding::CodePage;
            codePage = cp;
            doubleByte = cp == "CP936" || cp == "CP949" || cp == "CP950" || cp == "CP1361" || cp == "BIG5" ||
                         cp == "GB2312" || cp == "GBK" || cp == "JOHAB";
        } else {
            encoding = Encoding::Latin;
        }
    }
    // Whether a byte begins a character of two bytes, whose second byte may equal "\\",
    // "^", "{" or "}".
    bool leadByte(unsigned char c) const {
        if (encoding == Encoding::Cp932) return text::isCp932LeadByte(c);
        return doubleByte && c >= 0x81 && c <= 0xFE;
    }

    // The text of a value as CP932 bytes, \U+XXXX escapes read.
    std::string text(std::string_view v) const {
        const bool hasEscape = v.find("\\U+") != std::string_view::npos || v.find("\\u+") != std::string_view::npos;
        if (encoding == Encoding::Cp932 && !hasEscape) return std::string(v);
        // Some writers put UTF-8 under a Western code page; Western text is almost never
        // valid multi-byte UTF-8, so such a value is read as UTF-8. Two-byte text often is.
        const Encoding enc =
            (encoding == Encoding::Latin || (encoding == Encoding::CodePage && !doubleByte)) && validUtf8(v)
                ? Encoding::Utf8
                : encoding;
        std::string utf8;
        std::string run;  // bytes of the code page waiting for conversion
        auto flush = [&] {
            if (run.empty()) return;
            if (enc == Encoding::Cp932) utf8 += text::cp932ToUtf8Kept(run);
            else utf8 += readers::gmap::codePageToUtf8(run, codePage).value_or(std::string());
            run.clear();
        };
        for (std::size_t i = 0; i < v.size(); ++i) {
            const auto c = static_cast<unsigned char>(v[i]);
            if ((enc == Encoding::Cp932 || enc == Encoding::CodePage) && leadByte(c) && i + 1 < v.size()) {
                run += v.substr(i++, 2);
                continue;
            }
            if (c == '\\' && i + 6 < v.size() && (v[i + 1] == 'U' || v[i + 1] == 'u') && v[i + 2] == '+') {
                uint32_t cp = 0;
                auto [p, ec] = std::from_chars(v.data() + i + 3, v.data() + i + 7, cp, 16);
                if (ec == std::errc() && p == v.data() + i + 7) {
                    flush();
                    text::appendUtf8(utf8, static_cast<char32_t>(cp));
                    i += 6;
                    continue;
                }
            }
            switch (enc) {
                case Encoding::Cp932:
                case Encoding::CodePage: run += static_cast<char>(c); break;
                case Encoding::Utf8: utf8 += static_cast<char>(c); break;
                case Encoding::Latin: text::appendUtf8(utf8, c); break;
            }
        }
        flush();
        return toCp932(utf8);
    }
};

// An affine map of space, seen from above once applied: row r gives coordinate r of
// m[r][0] x + m[r][1] y + m[r][2] z + m[r][3].
struct Xform {
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    // The columns of the linear part and the move.
    static Xform of(const double* ex, const double* ey, const double* ez, const double* move) {
        Xform f;
        for (int r = 0; r < 3; ++r) {
            f.m[r][0] = ex[r];
            f.m[r][1] = ey[r];
            f.m[r][2] = ez[r];
            f.m[r][3] = move[r];
        }
        return f;
    }
    ReaderPoint apply(double x, double y, double z = 0) const {
        return {m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3], m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3],
                m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3]};
    }
    Xform then(const Xform& inner) const {  // this ∘ inner
        Xform f;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                double v = c == 3 ? m[r][3] : 0;
                for (int k = 0; k < 3; ++k) v += m[r][k] * inner.m[k][c];
                f.m[r][c] = v;
            }
        return f;
    }
    // The plan angle of a direction in the map's x-y plane, degrees in and out.
    double angleOf(double degrees) const {
        const double r = degrees * std::numbers::pi / 180;
        const double dx = m[0][0] * std::cos(r) + m[0][1] * std::sin(r), dy = m[1][0] * std::cos(r) + m[1][1] * std::sin(r);
        return std::atan2(dy, dx) * 180 / std::numbers::pi;
    }
    // The scale of a circle in the x-y plane when its plan is a circle too; nothing when it
    // becomes an ellipse (an uneven scale, a tilted plane).
    std::optional<double> circleScale() const {
        const double ux = m[0][0], uy = m[1][0], vx = m[0][1], vy = m[1][1];
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        const double tolerance = 1e-9 * std::max(lu, lv);
        if (std::fabs(lu - lv) > tolerance || std::fabs(ux * vx + uy * vy) > tolerance * std::max(lu, lv)) return std::nullopt;
        return lu;
    }
};

struct Entity {
    std::size_t begin, end;  // pairs of the entity, its (0, type) first
};

struct Block {
    double base[3] = {0, 0, 0};
    std::vector<Entity> entities;
    mutable bool open = false;       // being drawn
    mutable bool counting = false;   // its figures being counted
    mutable double figures = -1;     // per insert, once counted
};

constexpr int kMaxDepth = 64;
// What inserts may make in one file, in group codes copied (each figure counted 8 more): a
// handful of nested blocks can otherwise ask for more than memory holds.
constexpr double kMaxExpanded = 2e7;
constexpr double kStep = 5 * std::numbers::pi / 180;

// The sweep from a to b turning positively, in (0, 2 pi]; by remainder, since a file's
// angles may be far beyond one turn.
double sweepOf(double a, double b) {
    double s = std::fmod(b - a, 2 * std::numbers::pi);
    if (s <= 1e-12) s += 2 * std::numbers::pi;
    return s;
}

class Builder {
public:
    Builder(const std::vector<Pair>& pairs, const Drawing& drawing, ReaderModel& model)
        : p_(pairs), drawing_(drawing), model_(model) {}

    std::unordered_map<std::string, Block> blocks;

    // Each kind left out, with how many entities of the file it met (an entity of a block
    // counts once however often the block is inserted).
    std::vector<std::pair<std::string, std::int64_t>> skipped() const { return skipped_; }

    void emitAll(const std::vector<Entity>& entities, const Xform& xf, std::string_view insertLayer, int depth) {
        for (std::size_t i = 0; i < entities.size(); ++i) {
            const Entity& e = entities[i];
            const std::string_view type = trimBlanks(p_[e.begin].value);
            if (type == "POLYLINE") {
                std::vector<Entity> vertices;
                while (i + 1 < entities.size() && trimBlanks(p_[entities[i + 1].begin].value) == "VERTEX") vertices.push_back(entities[++i]);
                polyline(e, vertices, xf, insertLayer);
            } else if (type == "INSERT" || type == "MINSERT") {
                const std::size_t first = i + 1;
                while (i + 1 < entities.size() && trimBlanks(p_[entities[i + 1].begin].value) == "ATTRIB") ++i;
                insert(e, xf, insertLayer, depth, std::span(entities).subspan(first, i + 1 - first));
            } else {
                emit(e, xf, insertLayer, depth);
            }
        }
    }

private:
    std::string layerOf(const Entity& e, std::string_view insertLayer) const {
        std::string_view name = "0";
        for (std::size_t k = e.begin + 1; k < e.end; ++k)
            if (p_[k].code == 8) {
                name = trimBlanks(p_[k].value);
                break;
            }
        if (name == "0" && !insertLayer.empty()) return std::string(insertLayer);
        return std::string(name);
    }

    ReaderLayer& layer(const std::string& name, int32_t type) {
        std::string key = name;
        key += '\0';
        key += static_cast<char>('0' + type);
        auto it = index_.find(key);
        if (it == index_.end()) {
            ReaderLayer l;
            l.code = drawing_.text(name);
            l.name = l.code;
            l.type = type;
            model_.layers.push_back(std::move(l));
            it = index_.emplace(std::move(key), model_.layers.size() - 1).first;
        }
        return model_.layers[it->second];
    }

    // An extrusion direction made of length 1; none given is up. Scaled by its largest part
    // first, so that no square overflows.
    static void unit(double* n) {
        const double largest = std::max({std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2])});
        if (largest == 0) {
            n[0] = n[1] = 0, n[2] = 1;
            return;
        }
        for (int i = 0; i < 3; ++i) n[i] /= largest;
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int i = 0; i < 3; ++i) n[i] /= length;
    }

    // The entity's own frame (its object coordinate system) by the arbitrary-axis rule of
    // its extrusion direction (210, 220, 230), raised by its elevation (38, or else the z
    // of its first point).
    static Xform ocs(const std::vector<Pair>& p, const Entity& e, const Xform& xf) {
        double n[3] = {0, 0, 1}, elevation = 0;
        bool haveElevation = false;
        for (std::size_t k = e.begin + 1; k < e.end; ++k) {
            const int code = p[k].code;
            if (code == 210 || code == 220 || code == 230) n[(code - 210) / 10] = number(p[k].value);
            else if (code == 38) elevation = number(p[k].value), haveElevation = true;
            else if (code == 30 && !haveElevation) elevation = number(p[k].value), haveElevation = true;
        }
        unit(n);
        if (n[0] == 0 && n[1] == 0 && n[2] > 0) {  // the world's own frame
            static constexpr double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0}, ez[3] = {0, 0, 1};
            const double move[3] = {0, 0, elevation};
            return xf.then(Xform::of(ex, ey, ez, move));
        }
        auto cross = [](const double* u, const double* v, double* out) {
            out[0] = u[1] * v[2] - u[2] * v[1];
            out[1] = u[2] * v[0] - u[0] * v[2];
            out[2] = u[0] * v[1] - u[1] * v[0];
            const double l = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
            for (int i = 0; i < 3; ++i) out[i] /= l;
        };
        constexpr double kNearPole = 1.0 / 64;
        static constexpr double worldY[3] = {0, 1, 0}, worldZ[3] = {0, 0, 1};
        double ax[3], ay[3];
        cross(std::fabs(n[0]) < kNearPole && std::fabs(n[1]) < kNearPole ? worldY : worldZ, n, ax);
        cross(n, ax, ay);
        const double move[3] = {elevation * n[0], elevation * n[1], elevation * n[2]};
        return xf.then(Xform::of(ax, ay, n, move));
    }

    double value(const Entity& e, int code, double fallback = 0) const {
        for (std::size_t k = e.begin + 1; k < e.end; ++k)
            if (p_[k].code == code) return number(p_[k].value);
        return fallback;
    }
    // An integer value (flags, counts, numbers of points); 0 where it is none.
    int whole(const Entity& e, int code, int fallback = 0) const {
        for (std::size_t k = e.begin + 1; k < e.end; ++k)
            if (p_[k].code == code) return integer(p_[k].value);
        return fallback;
    }
    bool has(const Entity& e, int code) const {
        for (std::size_t k = e.begin + 1; k < e.end; ++k)
            if (p_[k].code == code) return true;
        return false;
    }

    static void arcPoints(std::vector<ReaderPoint>& out, const Xform& xf, double cx, double cy, double r, double a0,
                          double sweep, bool withFirst) {
        const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / kStep - 1e-9)));
        for (int k = withFirst ? 0 : 1; k <= n; ++k) {
            const double t = a0 + sweep * k / n;
            out.push_back(xf.apply(cx + r * std::cos(t), cy + r * std::sin(t)));
        }
    }

    // Points from (x1, y1) to (x2, y2) along a bulge, the first point left out.
    static void bulgeTo(std::vector<ReaderPoint>& out, const Xform& xf, double x1, double y1, double x2, double y2,
                        double bulge, double z2 = 0) {
        const double dx = x2 - x1, dy = y2 - y1;
        const double chord = std::fabs(bulge) < 1e-12 ? 0 : std::hypot(dx, dy);
        if (chord == 0) {
            out.push_back(xf.apply(x2, y2, z2));
            return;
        }
        const double theta = 4 * std::atan(bulge);
        const double h = chord / 2 / std::tan(theta / 2);
        const double cx = (x1 + x2) / 2 - h * dy / chord, cy = (y1 + y2) / 2 + h * dx / chord;
        const double r = std::hypot(x1 - cx, y1 - cy);
        arcPoints(out, xf, cx, cy, r, std::atan2(y1 - cy, x1 - cx), theta, false);
        out.back() = xf.apply(x2, y2);  // the end exactly where the file puts it
    }

    struct Vertex {
        double x, y, bulge, z = 0;  // z only where the line is in space, not in a plane
    };

    // A figure's one ring as its points, by the ring rule's writer.
    static void asOneRing(std::vector<ReaderPoint>& points) {
        const std::vector<ReaderPoint> ring = std::move(points);
        readers::PolygonPoints<ReaderPoint> polygon(points);
        polygon.ring(ring);
        polygon.finish();
    }

    void addPath(const std::string& layerName, const std::vector<Vertex>& v, bool closed, const Xform& xf) {
        if (v.empty()) return;
        ReaderData d;
        // One point a vertex and the closing one; only bulges add more.
        d.points.reserve(v.size() + 1);
        d.points.push_back(xf.apply(v[0].x, v[0].y, v[0].z));
        for (std::size_t k = 1; k < v.size(); ++k)
            bulgeTo(d.points, xf, v[k - 1].x, v[k - 1].y, v[k].x, v[k].y, v[k - 1].bulge, v[k].z);
        if (closed && v.size() >= 2) {
            bulgeTo(d.points, xf, v.back().x, v.back().y, v[0].x, v[0].y, v.back().bulge, v[0].z);
            d.points.back() = d.points.front();
        }
        const bool ring = closed && d.points.size() >= 4;
        if (!ring && d.points.size() < 2) return;
        if (ring) asOneRing(d.points);
        layer(layerName, ring ? readers::LayerPolygon : readers::LayerLine).data.push_back(std::move(d));
    }

    void polyline(const Entity& e, const std::vector<Entity>& vertices, const Xform& outer, std::string_view insertLayer) {
        const int flags = whole(e, 70);
        if (flags & 64) return polyface(e, vertices, outer, insertLayer);
        if (flags & 16) return skip(e, "POLYLINE (polygon mesh)");
        const Xform xf = (flags & 8) ? outer : ocs(p_, e, outer);
        std::vector<Vertex> v;
        v.reserve(vertices.size());
        for (const Entity& ve : vertices) {
            const int vf = whole(ve, 70);
            if (vf & (16 | 128)) continue;  // spline frame points, polyface records
            v.push_back({value(ve, 10), value(ve, 20), value(ve, 42), (flags & 8) ? value(ve, 30) : 0});
        }
        addPath(layerOf(e, insertLayer), v, flags & 1, xf);
    }

    // Vertices flagged 64 are the mesh's points, the others its faces: up to four point
    // numbers from 1, negative where the edge is hidden. Each face is a polygon.
    void polyface(const Entity& e, const std::vector<Entity>& vertices, const Xform& xf, std::string_view insertLayer) {
        std::vector<ReaderPoint> points;
        std::vector<const Entity*> faces;
        for (const Entity& ve : vertices) {
            if (whole(ve, 70) & 64) points.push_back(xf.apply(value(ve, 10), value(ve, 20), value(ve, 30)));
            else faces.push_back(&ve);
        }
        const std::string name = layerOf(e, insertLayer);
        for (const Entity* f : faces) {
            ReaderData d;
            for (int code : {71, 72, 73, 74}) {
                const auto index = static_cast<std::size_t>(std::abs(static_cast<long>(whole(*f, code))));
                if (index >= 1 && index <= points.size()) d.points.push_back(points[index - 1]);
            }
            if (d.points.size() < 3) continue;
            asOneRing(d.points);
            layer(name, readers::LayerPolygon).data.push_back(std::move(d));
        }
    }

    void lwpolyline(const Entity& e, const Xform& xf, std::string_view insertLayer) {
        std::vector<Vertex> v;
        v.reserve(static_cast<std::size_t>(
            std::count_if(p_.begin() + e.begin + 1, p_.begin() + e.end, [](const Pair& q) { return q.code == 10; })));
        int flags = 0;
        for (std::size_t k = e.begin + 1; k < e.end; ++k) {
            const Pair& q = p_[k];
            if (q.code == 70) flags = integer(q.value);
            else if (q.code == 10) v.push_back({number(q.value), 0, 0});
            else if (q.code == 20 && !v.empty()) v.back().y = number(q.value);
            else if (q.code == 42 && !v.empty()) v.back().bulge = number(q.value);
        }
        addPath(layerOf(e, insertLayer), v, flags & 1, xf);
    }

    // A hatch is a polygon of its boundary paths, each ring closed and written in turn by
    // the ring rule's writer so that the store keeps holes.
    void hatch(const Entity& e, const Xform& xf, std::string_view insertLayer) {
        std::size_t k = e.begin + 1;
        while (k < e.end && p_[k].code != 91) ++k;
        if (k >= e.end) return;
        const int paths = integer(p_[k++].value);
        auto expect = [&](int code) -> std::optional<std::string_view> {
            while (k < e.end && p_[k].code != code) {
                if (p_[k].code == 92) return std::nullopt;  // ran into the next path
                ++k;
            }
            if (k >= e.end) return std::nullopt;
            return p_[k++].value;
        };
        auto num = [&](int code) -> std::optional<double> {
            auto v = expect(code);
            if (!v) return std::nullopt;
            return number(*v);
        };
        ReaderData d;
        readers::PolygonPoints<ReaderPoint> polygon(d.points);
        for (int path = 0; path < paths; ++path) {
            auto flags = expect(92);
            if (!flags) return;
            std::vector<ReaderPoint> ring;
            // Edges join where their ends are within a ten-millionth of the path's size.
            struct {
                double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
                void add(const ReaderPoint& q) {
                    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
                }
                bool near(const ReaderPoint& a, const ReaderPoint& b) const {
                    return std::hypot(a.x - b.x, a.y - b.y) <= std::max(x1 - x0, y1 - y0) * 1e-7;
                }
            } extent;
            if (integer(*flags) & 2) {
                const bool bulges = integer(expect(72).value_or("0")) != 0;
                expect(73);
                const int count = integer(expect(93).value_or("0"));
                std::vector<Vertex> v;
                for (int i = 0; i < count; ++i) {
                    auto x = num(10), y = num(20);
                    if (!x || !y) return;
                    double b = 0;
                    if (bulges && k < e.end && p_[k].code == 42) b = number(p_[k++].value);
                    v.push_back({*x, *y, b});
                }
                if (v.empty()) continue;
                ring.push_back(xf.apply(v[0].x, v[0].y));
                for (std::size_t i = 1; i < v.size(); ++i) bulgeTo(ring, xf, v[i - 1].x, v[i - 1].y, v[i].x, v[i].y, v[i - 1].bulge);
                if (v.size() > 1 && (v.back().x != v[0].x || v.back().y != v[0].y))
                    bulgeTo(ring, xf, v.back().x, v.back().y, v[0].x, v[0].y, v.back().bulge);
                for (const ReaderPoint& q : ring) extent.add(q);
            } else {
                const int edges = integer(expect(93).value_or("0"));
                for (int i = 0; i < edges; ++i) {
                    const int type = integer(expect(72).value_or("0"));
                    std::vector<ReaderPoint> part;
                    if (type == 1) {
                        auto x1 = num(10), y1 = num(20), x2 = num(11), y2 = num(21);
                        if (!x1 || !y1 || !x2 || !y2) return;
                        part = {xf.apply(*x1, *y1), xf.apply(*x2, *y2)};
                    } else if (type == 2) {
                        auto cx = num(10), cy = num(20), r = num(40), a0 = num(50), a1 = num(51);
                        auto ccw = expect(73);
                        if (!cx || !cy || !r || !a0 || !a1 || !ccw) return;
                        const double toRad = std::numbers::pi / 180;
                        const double s0 = *a0 * toRad, sweep = sweepOf(s0, *a1 * toRad);
                        // Clockwise, the angles are stored mirrored: the arc runs from -a0
                        // back by the sweep from a0 to a1.
                        if (integer(*ccw) != 0) arcPoints(part, xf, *cx, *cy, *r, s0, sweep, true);
                        else arcPoints(part, xf, *cx, *cy, *r, -s0, -sweep, true);
                    } else if (type == 3) {
                        auto cx = num(10), cy = num(20), mx = num(11), my = num(21), ratio = num(40), a0 = num(50), a1 = num(51);
                        auto ccw = expect(73);
                        if (!cx || !cy || !mx || !my || !ratio || !a0 || !a1 || !ccw) return;
                        // The stored angles are angles about the centre, not parameters.
                        const double toRad = std::numbers::pi / 180;
                        const auto parameter = [&](double a) { return std::atan2(std::sin(a), std::fabs(*ratio) * std::cos(a)); };
                        const double s0 = parameter(*a0 * toRad);
                        const bool whole = sweepOf(*a0 * toRad, *a1 * toRad) >= 2 * std::numbers::pi - 1e-12;
                        const double s1 = s0 + (whole ? 2 * std::numbers::pi : sweepOf(s0, parameter(*a1 * toRad)));
                        // Clockwise, the minor axis turns the other way.
                        const double turn = integer(*ccw) != 0 ? 1 : -1;
                        const double nx = -*my * *ratio * turn, ny = *mx * *ratio * turn;
                        const int steps = std::max(1, static_cast<int>(std::ceil((s1 - s0) / kStep - 1e-9)));
                        for (int j = 0; j <= steps; ++j) {
                            const double t = s0 + (s1 - s0) * j / steps;
                            part.push_back(xf.apply(*cx + std::cos(t) * *mx + std::sin(t) * nx, *cy + std::cos(t) * *my + std::sin(t) * ny));
                        }
                    } else if (type == 4) {
                        const int degree = integer(expect(94).value_or("0"));  // checked by bSpline
                        const bool rational = integer(expect(73).value_or("0")) != 0;
                        expect(74);
                        const int knotCount = integer(expect(95).value_or("0"));
                        const int controlCount = integer(expect(96).value_or("0"));
                        std::vector<double> knots, weights;
                        std::vector<ReaderPoint> control, fit;
                        for (int j = 0; j < knotCount; ++j) {
                            auto t = num(40);
                            if (!t) return;
                            knots.push_back(*t);
                        }
                        for (int j = 0; j < controlCount; ++j) {
                            auto x = num(10), y = num(20);
                            if (!x || !y) return;
                            control.push_back({*x, *y, 0});
                            if (rational && k < e.end && p_[k].code == 42) weights.push_back(number(p_[k++].value));
                        }
                        while (rational && k < e.end && p_[k].code == 42) weights.push_back(number(p_[k++].value));
                        if (k < e.end && p_[k].code == 97) {
                            const int fitCount = integer(p_[k++].value);
                            for (int j = 0; j < fitCount; ++j) {
                                auto x = num(11), y = num(21);
                                if (!x || !y) return;
                                fit.push_back({*x, *y, 0});
                            }
                        }
                        const std::vector<ReaderPoint> curve = curveOf(degree, std::move(knots), weights, control, fit);
                        if (curve.empty()) return;
                        for (const ReaderPoint& q : curve) part.push_back(xf.apply(q.x, q.y));
                    } else {
                        return;
                    }
                    for (const ReaderPoint& q : part) extent.add(q);
                    const bool joins = !ring.empty() && extent.near(ring.back(), part.front());
                    ring.insert(ring.end(), part.begin() + (joins ? 1 : 0), part.end());
                }
            }
            if (ring.size() < 3) continue;
            if (extent.near(ring.back(), ring.front())) ring.back() = ring.front();
            else ring.push_back(ring.front());
            polygon.ring(ring);
        }
        polygon.finish();
        if (d.points.size() >= 4) layer(layerOf(e, insertLayer), readers::LayerPolygon).data.push_back(std::move(d));
    }

    // MTEXT's text without its formatting: \P (and the column and dimension breaks \N, \X)
    // and ^J a line end, \~ and ^I a space, the other carets dropped (a label holds no
    // control characters), \\ \{ \} the characters; groups, switches (\L \O \K ...) and codes
    // with a value up to their ";" (\f \H \C \W ...) dropped. A stack \S a/b; or \S a#b; is
    // written a/b, a tolerance \S a^ b; ab, an escaped character in it standing for itself.
    // Any other escaped character stands for itself.
    // In CP932 the second byte of a character may be "\\", "^", "{" or "}": such pairs are
    // passed whole.
    static std::string plainMText(std::string_view s, const Drawing& drawing) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            const auto u = static_cast<unsigned char>(c);
            if (drawing.leadByte(u) && i + 1 < s.size()) {
                out += c;
                out += s[++i];
                continue;
            }
            if (c == '{' || c == '}') continue;
            if (c == '^' && i + 1 < s.size()) {
                const char k = s[i + 1];
                if (k == ' ') out += '^', ++i;
                else if (k == 'I') out += ' ', ++i;
                else if (k == 'J') out += '\n', ++i;
                else if (k >= '@' && k <= '_') ++i;
                else out += c;
                continue;
            }
            if (c != '\\' || i + 1 >= s.size()) {
                out += c;
                continue;
            }
            const char k = s[++i];
            switch (k) {
                case 'P': case 'N': case 'X': out += '\n'; break;
                case '~': out += ' '; break;  // no-break space, which CP932 lacks
                case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': break;
                case 'U': case 'u': out += '\\'; out += k; break;  // left for the escape reader
                case 'S': {
                    const std::size_t end = std::min(s.find(';', i), s.size());
                    for (std::size_t j = i + 1; j < end; ++j) {
                        const bool escaped = s[j] == '\\' && j + 1 < end;
                        if (escaped) ++j;
                        const char d = s[j];
                        if (drawing.leadByte(static_cast<unsigned char>(d)) && j + 1 < end) {
                            out += d;
                            out += s[++j];
                        } else if (escaped || (d != '^' && d != '/' && d != '#')) {
                            out += d;
                        } else if (d != '^') {
                            out += '/';
                        }
                        if (d == '^' && j + 1 < end && s[j + 1] == ' ') ++j;  // a caret's space is part of it
                    }
                    i = end;
                    break;
                }
                case 'A': case 'C': case 'c': case 'F': case 'f': case 'H': case 'p': case 'Q': case 'T': case 'W': {
                    const std::size_t end = s.find(';', i);
                    i = end == std::string_view::npos ? s.size() : end;
                    break;
                }
                default: out += k;
            }
        }
        return out;
    }

    static std::string specials(std::string_view s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '%') {
                const char k = s[i + 2];
                const char* with = (k == 'd' || k == 'D') ? "\\U+00B0" : (k == 'p' || k == 'P') ? "\\U+00B1"
                                 : (k == 'c' || k == 'C') ? "\\U+2300" : k == '%' ? "%"
                                 : (k == 'u' || k == 'U' || k == 'o' || k == 'O') ? "" : nullptr;  // under- and overline
                if (with) {
                    out += with;
                    i += 2;
                    continue;
                }
            }
            out += s[i];
        }
        return out;
    }

    // anchor numbers the label's anchor as the map's labels do: 0-2 left top, middle and
    // bottom, 3-5 centre, 6-8 right. A tab is a space; no other control character but a
    // line end is kept.
    void addText(const std::string& layerName, const ReaderPoint& at, std::string raw, double angle, int16_t anchor) {
        ReaderText t;
        t.text = drawing_.text(raw);
        std::replace(t.text.begin(), t.text.end(), '\t', ' ');
        std::erase_if(t.text, [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F; });
        t.basePoint = anchor;
        t.x = at.x;
        t.y = at.y;
        t.angle = angle;
        layer(layerName, readers::LayerText).texts.push_back(std::move(t));
    }

    void emit(const Entity& e, const Xform& outer, std::string_view insertLayer, int depth) {
        const std::string_view type = trimBlanks(p_[e.begin].value);
        if (type == "POINT") {
            ReaderData d;
            d.points.push_back(outer.apply(value(e, 10), value(e, 20), value(e, 30)));
            layer(layerOf(e, insertLayer), readers::LayerPoint).data.push_back(std::move(d));
        } else if (type == "LINE") {
            ReaderData d;
            d.points.push_back(outer.apply(value(e, 10), value(e, 20), value(e, 30)));
            d.points.push_back(outer.apply(value(e, 11), value(e, 21), value(e, 31)));
            layer(layerOf(e, insertLayer), readers::LayerLine).data.push_back(std::move(d));
        } else if (type == "3DFACE" || type == "SOLID" || type == "TRACE") {
            corners(e, type == "3DFACE" ? outer : ocs(p_, e, outer), insertLayer, type == "3DFACE");
        } else if (type == "HATCH") {
            hatch(e, ocs(p_, e, outer), insertLayer);
        } else if (type == "LWPOLYLINE") {
            lwpolyline(e, ocs(p_, e, outer), insertLayer);
        } else if (type == "CIRCLE") {
            const Xform xf = ocs(p_, e, outer);
            ReaderData d;
            const double cx = value(e, 10), cy = value(e, 20), r = value(e, 40);
            if (const auto scale = xf.circleScale()) {
                const ReaderPoint c = xf.apply(cx, cy);
                d.centreX = c.x;
                d.centreY = c.y;
                d.radius = r * *scale;
                d.points.push_back(c);
                layer(layerOf(e, insertLayer), readers::LayerCircle).data.push_back(std::move(d));
            } else {  // the ellipse it is in plan, as a closed line
                arcPoints(d.points, xf, cx, cy, r, 0, 2 * std::numbers::pi, true);
                d.points.back() = d.points.front();
                layer(layerOf(e, insertLayer), readers::LayerLine).data.push_back(std::move(d));
            }
        } else if (type == "ARC") {
            const Xform xf = ocs(p_, e, outer);
            const double a0 = value(e, 50) * std::numbers::pi / 180;
            ReaderData d;
            arcPoints(d.points, xf, value(e, 10), value(e, 20), value(e, 40), a0, sweepOf(a0, value(e, 51) * std::numbers::pi / 180), true);
            layer(layerOf(e, insertLayer), readers::LayerLine).data.push_back(std::move(d));
        } else if (type == "TEXT") {
            text(e, outer, insertLayer, 73);
        } else if (type == "ELLIPSE") {
            ellipse(e, outer, insertLayer);
        } else if (type == "SPLINE") {
            spline(e, outer, insertLayer);
        } else if (type == "MTEXT") {
            std::string chunks, last;
            for (std::size_t k = e.begin + 1; k < e.end; ++k) {
                if (p_[k].code == 3) chunks += p_[k].value;
                else if (p_[k].code == 1) last = std::string(p_[k].value);
            }
            // Its place and its direction (11, 21, 31) are in world coordinates, its angle
            // (50) in its own frame.
            double angle = ocs(p_, e, outer).angleOf(value(e, 50));
            if (has(e, 11)) {
                const ReaderPoint o = outer.apply(0, 0), d = outer.apply(value(e, 11), value(e, 21), value(e, 31));
                angle = std::atan2(d.y - o.y, d.x - o.x) * 180 / std::numbers::pi;
            }
            // Attached at 1-9: top left, top centre, ... bottom right.
            const int attachment = std::clamp(whole(e, 71, 1), 1, 9) - 1;
            addText(layerOf(e, insertLayer), outer.apply(value(e, 10), value(e, 20), value(e, 30)),
                    specials(plainMText(chunks + last, drawing_)), angle,
                    static_cast<int16_t>(attachment % 3 * 3 + attachment / 3));
        } else if (type == "INSERT") {
            insert(e, outer, insertLayer, depth);
        } else if (type == "ATTDEF") {
            // In a block it is the template of the values its inserts carry; in the drawing
            // itself, a text.
            if (depth == 0 && !(whole(e, 70) & 1)) text(e, outer, insertLayer, 74);
        } else if (type != "VERTEX" && type != "SEQEND" && type != "ATTRIB") {
            skip(e, type);
        }
    }

    // A text, an attribute value or definition; verticalCode is where the kind keeps its
    // vertical alignment. Aligned other than left on the baseline it stands at its second
    // point, aligned or fit to its two points halfway between them, and is anchored so.
    void text(const Entity& e, const Xform& outer, std::string_view insertLayer, int verticalCode) {
        const Xform xf = ocs(p_, e, outer);
        const int horizontal = whole(e, 72), vertical = whole(e, verticalCode);
        const bool between = horizontal == 3 || horizontal == 5;
        ReaderPoint at = xf.apply(value(e, 10), value(e, 20));
        if ((horizontal != 0 || vertical != 0) && has(e, 11))
            at = between ? xf.apply((value(e, 10) + value(e, 11)) / 2, (value(e, 20) + value(e, 21)) / 2)
                         : xf.apply(value(e, 11), value(e, 21));
        const int column = horizontal == 2 ? 2 : horizontal >= 1 && horizontal <= 5 ? 1 : 0;
        const int row = horizontal == 4 ? 1 : between ? 2 : vertical == 3 ? 0 : vertical == 2 ? 1 : 2;
        std::string raw;
        for (std::size_t k = e.begin + 1; k < e.end; ++k)
            if (p_[k].code == 1) raw = specials(p_[k].value);
        // A definition in the drawing shows its default value, or else its tag.
        if (raw.empty() && trimBlanks(p_[e.begin].value) == "ATTDEF")
            for (std::size_t k = e.begin + 1; k < e.end; ++k)
                if (p_[k].code == 2) raw = specials(p_[k].value);
        addText(layerOf(e, insertLayer), at, std::move(raw), xf.angleOf(value(e, 50)), static_cast<int16_t>(column * 3 + row));
    }

    // Centre, major axis end and extrusion are in world coordinates; 41 and 42 are the
    // parameters where the curve starts and ends.
    void ellipse(const Entity& e, const Xform& xf, std::string_view insertLayer) {
        const double c[3] = {value(e, 10), value(e, 20), value(e, 30)};
        const double m[3] = {value(e, 11), value(e, 21), value(e, 31)};
        double n[3] = {value(e, 210), value(e, 220), value(e, 230, 1)};
        unit(n);
        const double ratio = value(e, 40, 1);
        const double minor[3] = {ratio * (n[1] * m[2] - n[2] * m[1]), ratio * (n[2] * m[0] - n[0] * m[2]),
                                 ratio * (n[0] * m[1] - n[1] * m[0])};
        const double t0 = value(e, 41, 0);
        const double sweep = sweepOf(t0, value(e, 42, 2 * std::numbers::pi));
        const bool round = std::fabs(sweep - 2 * std::numbers::pi) < 1e-9;
        const int steps = std::max(1, static_cast<int>(std::ceil(sweep / kStep - 1e-9)));
        ReaderData d;
        d.points.reserve(static_cast<std::size_t>(steps) + 1);
        for (int k = 0; k <= steps; ++k) {
            const double t = t0 + sweep * k / steps, ct = std::cos(t), st = std::sin(t);
            d.points.push_back(xf.apply(c[0] + ct * m[0] + st * minor[0], c[1] + ct * m[1] + st * minor[1],
                                        c[2] + ct * m[2] + st * minor[2]));
        }
        if (round) d.points.back() = d.points.front();
        layer(layerOf(e, insertLayer), readers::LayerLine).data.push_back(std::move(d));
    }

    // A spline in world coordinates: the curve of its control points, eight points to each,
    // on its knots or, where the file gives none that fit, on uniform knots clamped to its
    // ends; else the line through its fit points.
    void spline(const Entity& e, const Xform& xf, std::string_view insertLayer) {
        const int degree = whole(e, 71, 3);
        std::vector<double> knots, weights;
        std::vector<ReaderPoint> control, fit;
        for (std::size_t k = e.begin + 1; k < e.end; ++k) {
            const Pair& q = p_[k];
            switch (q.code) {
                case 40: knots.push_back(number(q.value)); break;
                case 41: weights.push_back(number(q.value)); break;
                case 10: control.push_back({number(q.value), 0, 0}); break;
                case 20: if (!control.empty()) control.back().y = number(q.value); break;
                case 30: if (!control.empty()) control.back().z = number(q.value); break;
                case 11: fit.push_back({number(q.value), 0, 0}); break;
                case 21: if (!fit.empty()) fit.back().y = number(q.value); break;
                case 31: if (!fit.empty()) fit.back().z = number(q.value); break;
                default: break;
            }
        }
        ReaderData d;
        d.points = curveOf(degree, std::move(knots), weights, control, fit);
        if (d.points.size() < 2) return;
        for (ReaderPoint& q : d.points) q = xf.apply(q.x, q.y, q.z);
        layer(layerOf(e, insertLayer), readers::LayerLine).data.push_back(std::move(d));
    }

    // The points of a spline as the comment of spline() says.
    static std::vector<ReaderPoint> curveOf(int degree, std::vector<double> knots, const std::vector<double>& weights,
                                            const std::vector<ReaderPoint>& control, const std::vector<ReaderPoint>& fit) {
        if (degree >= 1 && control.size() > static_cast<std::size_t>(degree) && knots.size() != control.size() + degree + 1)
            knots = uniformKnots(control.size(), static_cast<std::size_t>(degree));
        std::vector<ReaderPoint> out;
        if (!bSpline(out, degree, knots, weights, control, 8 * control.size())) out = fit.size() >= 2 ? fit : control;
        return out;
    }

    // 0 repeated degree + 1 times, 1, 2, ... and the last repeated so.
    static std::vector<double> uniformKnots(std::size_t controls, std::size_t degree) {
        std::vector<double> knots(controls + degree + 1);
        for (std::size_t k = 0; k < knots.size(); ++k)
            knots[k] = static_cast<double>(std::clamp(k, degree, controls) - degree);
        return knots;
    }

    // count points of the (rational where weights are given) B-spline, evenly in its
    // parameter; false where the knots do not fit the control points.
    static bool bSpline(std::vector<ReaderPoint>& out, int degree, const std::vector<double>& knots,
                        const std::vector<double>& weights, const std::vector<ReaderPoint>& control, std::size_t count) {
        const std::size_t n = control.size();
        // Drawings use low degrees; a high one would cost its square at every point.
        if (degree < 1 || degree > 16 || n < static_cast<std::size_t>(degree) + 1 || knots.size() != n + degree + 1 || count < 2)
            return false;
        const std::size_t p = static_cast<std::size_t>(degree);
        const double a = knots[p], b = knots[n];
        if (!(b > a)) return false;
        const bool rational = weights.size() == n;
        std::vector<std::array<double, 4>> h(p + 1);
        std::size_t span = p;
        out.reserve(out.size() + count);
        for (std::size_t i = 0; i < count; ++i) {
            const double t = i + 1 == count ? b : a + (b - a) * static_cast<double>(i) / static_cast<double>(count - 1);
            while (span + 1 < n && knots[span + 1] <= t) ++span;
            for (std::size_t j = 0; j <= p; ++j) {
                const ReaderPoint& c = control[span - p + j];
                const double w = rational ? weights[span - p + j] : 1;
                h[j] = {c.x * w, c.y * w, c.z * w, w};
            }
            for (std::size_t r = 1; r <= p; ++r)
                for (std::size_t j = p; j >= r; --j) {
                    const std::size_t k = span - p + j;
                    const double span_ = knots[k + p - r + 1] - knots[k];
                    const double alpha = span_ == 0 ? 0 : (t - knots[k]) / span_;
                    for (int c = 0; c < 4; ++c) h[j][c] = (1 - alpha) * h[j - 1][c] + alpha * h[j][c];
                }
            const double w = h[p][3] == 0 ? 1 : h[p][3];
            out.push_back({h[p][0] / w, h[p][1] / w, h[p][2] / w});
        }
        return true;
    }

    // Attribute values stand where the file puts them, outside the block, and move with
    // each cell of a grid.
    void insert(const Entity& e, const Xform& outer, std::string_view insertLayer, int depth,
                std::span<const Entity> attributes = {}) {
        const Xform frame = ocs(p_, e, outer);
        const std::string here = layerOf(e, insertLayer);
        auto values = [&](double dx, double dy) {
            const ReaderPoint o = frame.apply(0, 0), d = frame.apply(dx, dy);
            Xform moved = outer;
            moved.m[0][3] += d.x - o.x, moved.m[1][3] += d.y - o.y, moved.m[2][3] += d.z - o.z;
            for (const Entity& a : attributes)
                if (!(whole(a, 70) & 1)) text(a, moved, here, 74);
        };
        const std::string name = blockName(e);
        auto it = blocks.find(name);
        if (it == blocks.end()) return values(0, 0);
        const Block& block = it->second;
        auto refuse = [&](const char* why) {
            values(0, 0);
            skip(e, text::utf8ToCp932(why).value() + drawing_.text(name));
        };
        // A block met again inside itself would repeat without end; it is drawn once.
        if (block.open) return refuse("自身の中に挿入されたブロック ");
        if (depth >= kMaxDepth) return refuse("入れ子が深すぎるブロック ");
        const int columns = std::max(1, whole(e, 70, 1)), rows = std::max(1, whole(e, 71, 1));
        if (depth == 0) {  // the inserts inside were counted with it, as their attributes
            double made = std::max(1.0, figuresOf(block, 0));
            for (const Entity& a : attributes) made += static_cast<double>(a.end - a.begin) + 8;
            const double figures = made * columns * rows;
            if (expanded_ + figures > kMaxExpanded) return refuse("図形が多すぎて展開しなかったブロック ");
            expanded_ += figures;
        }
        const double sx = value(e, 41, 1), sy = value(e, 42, 1), sz = value(e, 43, 1);
        const double r = value(e, 50) * std::numbers::pi / 180;
        const double cr = std::cos(r), sr = std::sin(r);
        const double columnStep = value(e, 44), rowStep = value(e, 45);
        block.open = true;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                // T(at + R(r) (column, row) steps) R(r) S(sx, sy, sz) T(-base); the
                // insert's own z is its elevation, in its frame
                const double ox = column * columnStep, oy = row * rowStep;
                const double dx = cr * ox - sr * oy, dy = sr * ox + cr * oy;
                const double at[3] = {value(e, 10) + dx, value(e, 20) + dy, 0};
                const double ex[3] = {cr * sx, sr * sx, 0}, ey[3] = {-sr * sy, cr * sy, 0}, ez[3] = {0, 0, sz};
                const double move[3] = {at[0] - (ex[0] * block.base[0] + ey[0] * block.base[1]),
                                        at[1] - (ex[1] * block.base[0] + ey[1] * block.base[1]),
                                        at[2] - sz * block.base[2]};
                emitAll(block.entities, frame.then(Xform::of(ex, ey, ez, move)), here, depth + 1);
                values(dx, dy);
            }
        block.open = false;
    }

    std::string blockName(const Entity& e) const {
        for (std::size_t k = e.begin + 1; k < e.end; ++k)
            if (p_[k].code == 2) return std::string(trimBlanks(p_[k].value));
        return {};
    }

    // How much one insert of the block makes, in the group codes of its entities and 8 for
    // each figure, its own inserts within itself cut as they are when drawn; worked out
    // once per block.
    double figuresOf(const Block& block, int depth) {
        if (block.figures >= 0) return block.figures;
        if (block.counting || depth >= kMaxDepth) return 0;
        block.counting = true;
        double n = 0;
        for (const Entity& e : block.entities) {
            const std::string_view type = trimBlanks(p_[e.begin].value);
            if (type == "INSERT" || type == "MINSERT") {
                auto it = blocks.find(blockName(e));
                if (it != blocks.end())
                    n += std::max(1.0, figuresOf(it->second, depth + 1)) * std::max(1, whole(e, 70, 1)) * std::max(1, whole(e, 71, 1));
            } else {
                n += static_cast<double>(e.end - e.begin) + (type == "VERTEX" || type == "SEQEND" ? 0 : 8);
            }
        }
        block.counting = false;
        return block.figures = n;
    }

    // A face of three or four corners as a closed polygon in plan, or the line or point
    // that is left where corners coincide. A 3D face gives its corners round the face; a
    // solid gives its third and fourth crosswise.
    void corners(const Entity& e, const Xform& xf, std::string_view insertLayer, bool inOrder) {
        const int third = inOrder ? 12 : 13, fourth = inOrder ? 13 : 12;
        const int order[4][2] = {{10, 20}, {11, 21}, {third, third + 10}, {fourth, fourth + 10}};
        ReaderData d;
        for (const auto& [cx, cy] : order) {
            if (!has(e, cx) && !has(e, cy)) continue;
            const ReaderPoint q = xf.apply(value(e, cx), value(e, cy), inOrder ? value(e, cx + 20) : 0);
            if (!d.points.empty() && q.x == d.points.back().x && q.y == d.points.back().y) continue;
            d.points.push_back(q);
        }
        if (d.points.size() > 1 && d.points.back().x == d.points.front().x && d.points.back().y == d.points.front().y)
            d.points.pop_back();
        // Corners that coincide leave a line or a point.
        if (d.points.empty()) return;
        const auto kind = d.points.size() == 1 ? readers::LayerPoint : d.points.size() == 2 ? readers::LayerLine : readers::LayerPolygon;
        if (kind == readers::LayerPolygon) asOneRing(d.points);
        layer(layerOf(e, insertLayer), kind).data.push_back(std::move(d));
    }

    void skip(const Entity& e, std::string_view kind) {
        if (!skippedAt_.insert(e.begin).second) return;
        auto [it, added] = skippedIndex_.try_emplace(std::string(kind), skipped_.size());
        if (added) skipped_.emplace_back(std::string(kind), 0);
        ++skipped_[it->second].second;
    }

    const std::vector<Pair>& p_;
    const Drawing& drawing_;
    ReaderModel& model_;
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<std::pair<std::string, std::int64_t>> skipped_;
    std::unordered_map<std::string, std::size_t> skippedIndex_;
    std::unordered_set<std::size_t> skippedAt_;  // entities already counted
    double expanded_ = 0;  // made by inserts so far, as figuresOf counts
};

}  // namespace

bool readDxf(std::string_view content, ReaderModel& model, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (content.substr(0, 18) == "AutoCAD Binary DXF") return fail(kBinaryDxfRefused);
    std::vector<Pair> p;
    std::string ended;
    Damage damage;
    tokenize(content, p, ended, damage);

    Drawing drawing;
    std::vector<Entity> entities;
    std::unordered_map<std::string, Block> blocks;
    bool sawEof = false;
    std::size_t i = 0;
    auto entityEnd = [&](std::size_t from) {
        std::size_t k = from + 1;
        while (k < p.size() && p[k].code != 0) ++k;
        return k;
    };
    // A section whose heading is missing is known by what it holds.
    auto guessSection = [&](std::size_t at) -> std::string_view {
        if (at >= p.size()) return {};
        if (p[at].code == 9) return "HEADER";
        if (p[at].code != 0) return {};
        const std::string_view type = trimBlanks(p[at].value);
        if (type == "ENDSEC" || type == "EOF" || type == "SECTION") return {};
        if (type == "BLOCK" || type == "ENDBLK") return "BLOCKS";
        if (type == "TABLE" || type == "CLASS" || type == "DICTIONARY") return "OTHER";
        return "ENTITIES";
    };
    std::string_view section;
    bool inSection = false;
    std::optional<std::string> openBlock;
    while (i < p.size()) {
        if (p[i].code == 0) {
            const std::string_view type = trimBlanks(p[i].value);
            if (type == "EOF") {
                sawEof = true;
                break;
            }
            if (type == "SECTION") {
                inSection = true;
                openBlock.reset();
                if (i + 1 < p.size() && p[i + 1].code == 2) {
                    section = trimBlanks(p[i + 1].value);
                    i += 2;
                } else {
                    section = guessSection(++i);
                }
                continue;
            }
            if (type == "ENDSEC") {
                inSection = false;
                ++i;
                continue;
            }
            if (!inSection) {
                section = guessSection(i);
                inSection = true;
                openBlock.reset();
            }
        } else if (!inSection) {
            ++i;
            continue;
        }
        if (section == "HEADER") {
            if (p[i].code == 9 && i + 1 < p.size()) {
                const std::string_view var = trimBlanks(p[i].value), v = trimBlanks(p[i + 1].value);
                if (var == "$ACADVER" && v.size() == 6 && v.substr(0, 2) == "AC" && v >= "AC1021")
                    drawing.encoding = Encoding::Utf8;
                else if (var == "$DWGCODEPAGE" && drawing.encoding != Encoding::Utf8)
                    drawing.setCodePage(v);
            }
            ++i;
            continue;
        }
        if (p[i].code != 0) {
            ++i;
            continue;
        }
        const std::size_t end = entityEnd(i);
        const std::string_view type = trimBlanks(p[i].value);
        if (section == "ENTITIES") {
            entities.push_back({i, end});
        } else if (section == "BLOCKS") {
            if (type == "BLOCK") {
                std::string name;
                Block b;
                for (std::size_t k = i + 1; k < end; ++k) {
                    if (p[k].code == 2) name = std::string(trimBlanks(p[k].value));
                    else if (p[k].code == 10) b.base[0] = number(p[k].value);
                    else if (p[k].code == 20) b.base[1] = number(p[k].value);
                    else if (p[k].code == 30) b.base[2] = number(p[k].value);
                }
                openBlock = name;
                blocks[name] = std::move(b);
            } else if (type == "ENDBLK") {
                openBlock.reset();
            } else if (openBlock) {
                blocks[*openBlock].entities.push_back({i, end});
            }
        }
        i = end;
    }
    const bool cut = !sawEof;

    Builder builder(p, drawing, model);
    builder.blocks = std::move(blocks);
    builder.emitAll(entities, Xform{}, {}, 0);
    model.skipped = builder.skipped();
    std::size_t figures = 0, texts = 0;
    for (const ReaderLayer& l : model.layers) {
        figures += l.data.size();
        texts += l.texts.size();
    }
    const std::string read = "図形 " + std::to_string(figures) + " 個と文字 " + std::to_string(texts) + " 個";
    if (figures + texts == 0 && (cut || damage.places))
        return fail(damage.places ? "グループコードが数値でない行があり（最初は " + std::to_string(damage.firstLine) +
                                        " 行目）、読み込める図形がありません。"
                    : ended.empty() ? "EOF の前でファイルが終わっていて、読み込める図形がありません。" : ended);
    // A file that stops short gives what it holds, and says how much that is.
    if (cut) model.shortfall = text::utf8ToCp932(read).value();
    if (damage.places)
        model.unread = text::utf8ToCp932("読めなかったのは グループコードが数値でない " + std::to_string(damage.places) +
                                         " か所（最初は " + std::to_string(damage.firstLine) +
                                         " 行目）とそれを含む図形です。読み込めたのは " + read + "です。")
                           .value();
    return true;
}

}  // namespace dorn::import::outside
