/*
 * Turns the coordinate statement in or beside a data file into the import's coordinate and datum
 * codes. StatedSystemOfFile picks the source by kind: a tag scan for G-XML, the neighbouring .prj
 * for a shapefile, the header lines for a MIF. The MIF and .prj routes hand their text to
 * StatedSystemOfCoordSys and StatedSystemOfWkt, which both reduce a projected system to a
 * TransverseMercator that codeOf matches against the known zones. Datum and coordinate code are
 * worked out separately, so one can be set while the other stays empty.
 */
#include "app/import/stated_coordsys.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/geodesy/plane_rect.h"
#include "common/text/filename.h"
#include "readers/gmap/coordsys.h"
#include "readers/gxml/gxml_document.h"

namespace dorn::modImport {
namespace {

struct TransverseMercator {
    double lat0 = 0, lon0 = 0, scale = 0, falseEasting = 0, falseNorthing = 0;
};

// One absolute tolerance serves degrees, metres and scale factors alike: 0.99960000001 counts as
// 0.9996, while 0.9999 does not.
bool near(double a, double b) { return std::abs(a - b) < 1e-6; }

// A plane rectangular zone or a UTM zone of the import's list; other projections state
// nothing the question can show.
std::optional<std::int16_t> codeOf(const TransverseMercator& tm) {
    // The plane rectangular zones share one scale and have no false offsets, so only the origin
    // tells them apart. Once the scale and offsets fit, an unknown origin ends the search without
    // trying UTM.
    if (near(tm.scale, geodesy::kPlaneRectScale) && near(tm.falseEasting, 0) && near(tm.falseNorthing, 0)) {
        for (int zone = 1; zone <= 19; ++zone) {
            const geodesy::LatLon o = geodesy::PlaneRectOrigin(zone);
            if (near(o.lat, tm.lat0) && near(o.lon, tm.lon0)) return static_cast<std::int16_t>(zone);
        }
        return std::nullopt;
    }
    if (near(tm.scale, 0.9996) && near(tm.lat0, 0) && near(tm.falseEasting, 500000) && near(tm.falseNorthing, 0)) {
        // The central meridian is 6 * zone - 183 and the code is zone - 31: 123 degrees is zone 51
        // and code 20, 153 degrees is zone 56 and code 25.
        for (int zone = 51; zone <= 56; ++zone)
            if (near(tm.lon0, 6.0 * zone - 183)) return static_cast<std::int16_t>(zone - 31);
    }
    return std::nullopt;
}

// Changes only ASCII letters, whatever the locale, so the bytes of non-ASCII names pass through
// unaltered.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The quoted name after the first "<keyword>[" or "<keyword>(" of a lower-cased WKT.
std::optional<std::string> quotedAfter(const std::string& wkt, std::string_view keyword) {
    // A hit counts only as a whole keyword: no letter, digit or underscore before it and a bracket
    // straight after it. Otherwise the search resumes one character further on, so the same word
    // inside a quoted name does no harm.
    for (std::size_t at = wkt.find(keyword); at != std::string::npos; at = wkt.find(keyword, at + 1)) {
        std::size_t i = at + keyword.size();
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(wkt[at - 1])) || wkt[at - 1] == '_')) continue;
        if (i >= wkt.size() || (wkt[i] != '[' && wkt[i] != '(')) continue;
        const std::size_t open = wkt.find('"', i);
        const std::size_t close = open == std::string::npos ? open : wkt.find('"', open + 1);
        if (close == std::string::npos) return std::nullopt;
        return wkt.substr(open + 1, close - open - 1);
    }
    return std::nullopt;
}

// from_chars expects a decimal point in every locale but accepts no leading blanks, hence the
// skipping first. Text that is no number gives nothing rather than 0.
std::optional<double> numberAfterComma(const std::string& wkt, std::size_t from) {
    const std::size_t comma = wkt.find(',', from);
    if (comma == std::string::npos) return std::nullopt;
    std::size_t i = comma + 1;
    while (i < wkt.size() && (wkt[i] == ' ' || wkt[i] == '\t')) ++i;
    double v = 0;
    const auto r = std::from_chars(wkt.data() + i, wkt.data() + wkt.size(), v);
    if (r.ec != std::errc()) return std::nullopt;
    return v;
}

// The value of PARAMETER["name", value].
std::optional<double> parameter(const std::string& wkt, std::string_view name) {
    std::string quoted(1, '"');
    quoted.append(name).push_back('"');
    for (std::size_t at = wkt.find(quoted); at != std::string::npos; at = wkt.find(quoted, at + 1)) {
        const std::size_t open = wkt.rfind("parameter", at);
        // With "parameter[" directly before the quote the distance is 10, so the limit of 12
        // leaves room for two blanks. The same quoted name further from the keyword is passed
        // over.
        if (open == std::string::npos || at - open > 12) continue;
        return numberAfterComma(wkt, at + quoted.size());
    }
    return std::nullopt;
}

// Both names must already be lower case. The datum's own name decides first, and the spheroid is
// asked only when that name is not recognised: "d_jgd_2011" gives 1 even with a Bessel spheroid,
// while an unknown datum on Bessel gives 0.
std::optional<std::int16_t> datumOfNames(const std::string& datum, const std::string& spheroid) {
    auto has = [](const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; };
    if (has(datum, "tokyo")) return 0;
    if (has(datum, "jgd") || has(datum, "japanese_geodetic_datum") || has(datum, "wgs_1984") ||
        has(datum, "wgs84") || has(datum, "wgs 84") || has(datum, "world geodetic system 1984"))
        return 1;
    if (has(spheroid, "bessel")) return 0;
    return std::nullopt;
}

// Reads at most limit bytes and cuts the buffer to what arrived. A file that cannot be opened
// yields an empty text, not an error.
std::string readAll(const std::filesystem::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// The spatialreferencesystem attribute of the first MetricGeospace element, looked for in
// the file's first bytes, where writers put it: the document is not parsed for it. Nothing
// when the element is not found; an empty optional inside when it has no such attribute.
std::optional<std::optional<std::string>> geospaceReference(const std::filesystem::path& file) {
    const std::string text = readAll(file, 256 * 1024);
    for (std::size_t at = text.find("MetricGeospace"); at != std::string::npos; at = text.find("MetricGeospace", at + 1)) {
        // The name must follow "<" or a prefix's colon. This passes over an unprefixed closing
        // tag, where "/" stands before the name.
        if (at == 0 || (text[at - 1] != '<' && text[at - 1] != ':')) continue;
        const std::size_t end = text.find('>', at);
        // No ">" means that the tag runs past the bytes read, so its attributes cannot be judged.
        if (end == std::string::npos) return std::nullopt;
        const std::string_view tag(text.data() + at, end - at);
        constexpr std::string_view kName = "spatialreferencesystem";
        for (std::size_t n = tag.find(kName); n != std::string_view::npos; n = tag.find(kName, n + 1)) {
            std::size_t i = n + kName.size();
            while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
            if (i >= tag.size() || tag[i] != '=') continue;
            ++i;
            while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
            if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
            // The value ends at the same kind of quote that opened it, so the other kind may occur
            // inside.
            const std::size_t close = tag.find(tag[i], i + 1);
            if (close == std::string_view::npos) continue;
            return std::optional<std::string>(std::string(tag.substr(i + 1, close - i - 1)));
        }
        return std::optional<std::string>();
    }
    return std::nullopt;
}

}  // namespace

// A projection that cannot be read leaves both codes empty. A datum number not listed here leaves
// only the datum empty; the zone is still looked for.
StatedSystem StatedSystemOfCoordSys(std::string_view afterKeyword) {
    StatedSystem s;
    const auto p = readers::gmap::coordSysEarthProjection(afterKeyword);
    if (!p) return s;
    if (p->datum == 97) s.datum = 0;
    else if (p->datum == 104 || p->datum == 152) s.datum = 1;
    if (p->type == 1) {
        s.coordCode = 0;
    } else if (p->type == 8 && p->unit == "m" && p->parameters.size() >= 5) {
        const auto& v = p->parameters;
        // The clause gives the longitude of the origin before the latitude, while
        // TransverseMercator starts with the latitude, hence v[1] before v[0].
        s.coordCode = codeOf({v[1], v[0], v[2], v[3], v[4]});
    }
    return s;
}

// The text is lower-cased once at the start because every later search uses lower-case keywords.
StatedSystem StatedSystemOfWkt(std::string_view text) {
    StatedSystem s;
    const std::string wkt = lower(text);
    s.datum = datumOfNames(quotedAfter(wkt, "datum").value_or(""),
                           quotedAfter(wkt, "spheroid").value_or(quotedAfter(wkt, "ellipsoid").value_or("")));
    // The projected keywords are tested first because a projected WKT carries its geographic
    // system nested inside. Looking for "geogcs" first would report plane coordinates as
    // latitude/longitude.
    const bool projected = quotedAfter(wkt, "projcs") || quotedAfter(wkt, "projcrs");
    if (!projected) {
        if (quotedAfter(wkt, "geogcs") || quotedAfter(wkt, "geogcrs")) s.coordCode = 0;
        return s;
    }
    const std::string method = quotedAfter(wkt, "projection").value_or(quotedAfter(wkt, "method").value_or(""));
    if (method != "transverse_mercator" && method != "transverse mercator") return s;
    // The linear unit is the last UNIT of a projected system; plane data in feet is not the zone's.
    const std::size_t unit = wkt.rfind("unit[");
    // A unit standing before the projection belongs to the nested geographic system and is an
    // angle, so it says nothing about the plane coordinates.
    if (unit == std::string::npos || unit < wkt.find("projection")) return s;
    if (const auto metres = numberAfterComma(wkt, unit); !metres || !near(*metres, 1)) return s;
    TransverseMercator tm;
    const auto lat0 = parameter(wkt, "latitude_of_origin");
    const auto lon0 = parameter(wkt, "central_meridian");
    const auto k = parameter(wkt, "scale_factor");
    // Origin and scale must be stated, since a guessed value could match a wrong zone. Missing
    // false offsets count as 0, which suits the plane rectangular zones; a UTM zone needs its
    // 500000 written out.
    if (!lat0 || !lon0 || !k) return s;
    tm.lat0 = *lat0;
    tm.lon0 = *lon0;
    tm.scale = *k;
    tm.falseEasting = parameter(wkt, "false_easting").value_or(0);
    tm.falseNorthing = parameter(wkt, "false_northing").value_or(0);
    s.coordCode = codeOf(tm);
    return s;
}

// Every failure on the way, such as a missing .prj or an unreadable file, ends in an empty
// StatedSystem and not in a message.
StatedSystem StatedSystemOfFile(const std::string& path, const std::string& kind) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (kind == "GXML") {
        const auto attribute = geospaceReference(path);
        if (!attribute) return {};
        // The inner optional is passed on even when empty, so an element without the attribute
        // still gets an answer from spatialReferenceOf; only a missing element stops before it.
        const auto reference = readers::gxml::spatialReferenceOf(*attribute);
        if (!reference) return {};
        StatedSystem s;
        s.fixed = true;
        s.datum = static_cast<std::int16_t>(reference->coordTypeWJ == 0 ? 1 : 0);
        // The two numberings differ at 20: as fileXyType it means latitude/longitude, but as
        // coordCode it would mean UTM zone 51. Only 1 to 19 can be copied over; other values leave
        // the code empty.
        if (reference->fileXyType == 20) s.coordCode = 0;
        else if (reference->fileXyType >= 1 && reference->fileXyType <= 19)
            s.coordCode = static_cast<std::int16_t>(reference->fileXyType);
        return s;
    }
    if (kind == "SHP") {
        const auto prj = text::resolveNoCase(fs::path(path).replace_extension(".prj"));
        // The overload with an error code keeps a file that cannot be queried from throwing here.
        if (!prj || !fs::is_regular_file(*prj, ec)) return {};
        return StatedSystemOfWkt(readAll(*prj, 64 * 1024));
    }
    if (kind == "MIF") {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        // The clause stands in the header, before the data section.
        while (std::getline(in, line)) {
            std::string_view l(line);
            while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
            const std::string_view word = l.substr(0, l.find_first_of(" \t\r"));
            // Stopping at the data section keeps a long file from being read to its end and its
            // data lines from being taken for a clause.
            if (text::equalsNoCase(word, "Data")) break;
            if (text::equalsNoCase(word, "CoordSys")) return StatedSystemOfCoordSys(l.substr(word.size()));
        }
    }
    return {};
}

}  // namespace dorn::modImport
