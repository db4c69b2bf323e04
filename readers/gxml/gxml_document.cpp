/*
 * Turns a parsed G-XML tree into layers of the reader model. The read first settles the spatial
 * reference, then makes four passes, over points, lines, polygons and annotations. In each pass an
 * element's categories form a layer name, and name and type together find or create the layer.
 * Geometries become data records carrying the properties found around them, while annotations
 * become texts. The model's layer list and extra_ run in parallel by index, and both outlive a
 * single document, so later documents extend the same layers.
 */
#include "readers/gxml/gxml_document.h"

#include <algorithm>
#include <array>

#include "common/text/cp932.h"
#include "readers/gmap/model_text.h"
#include "readers/gmap/number_text.h"

namespace dorn::readers::gxml {

using gmap::leadingInteger;
using gmap::leadingNumber;
using gmap::toModelText;
using Node = xml::ElementTree::Node;

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An absent attribute leaves the target as it was, so defaults survive.
void setIfPresent(const Node& n, const char* attribute, auto&& apply) {
    if (auto v = n.attribute(attribute)) apply(*v);
}

}  // namespace

// The code is the position in the table, so "DOT" gives 2. The match is exact, including case, and
// an unknown word returns the caller's present value.
int32_t linePatternCode(std::string_view text, int32_t unchanged) {
    static constexpr std::array<std::string_view, 4> names{"SOLID", "DASH", "DOT", "DASHDOT"};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (text == names[i]) return static_cast<int32_t>(i);
    return unchanged;
}

// Works like linePatternCode with its own table: "HS_CROSS" gives 2 and "HS_NONE" gives 7.
int32_t facePatternCode(std::string_view text, int32_t unchanged) {
    static constexpr std::array<std::string_view, 8> names{"HS_SOLID",      "HS_BDIAGONAL",  "HS_CROSS",
                                                           "HS_DIAGCROSS",  "HS_FDIAGONAL",  "HS_HORIZONTAL",
                                                           "HS_VERTICAL",   "HS_NONE"};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (text == names[i]) return static_cast<int32_t>(i);
    return unchanged;
}

LayerStyle colourOf(std::string_view text, LayerStyle style) {
    // Black is set first so that every early return below yields it. The pattern codes in the
    // style pass through untouched.
    style.red = style.green = style.blue = 0;
    if (text.size() != 7 || text[0] != '#') return style;
    int v[6];
    // All six digits are checked before a colour is stored, so a bad digit cannot leave a half-set
    // colour.
    for (int i = 0; i < 6; ++i)
        if ((v[i] = hexDigit(text[1 + i])) < 0) return style;
    // Two hex digits make one channel: "#FF8000" gives 15*16+15 = 255, 8*16+0 = 128 and 0.
    style.red = static_cast<uint8_t>(v[0] * 16 + v[1]);
    style.green = static_cast<uint8_t>(v[2] * 16 + v[3]);
    style.blue = static_cast<uint8_t>(v[4] * 16 + v[5]);
    return style;
}

// Collects the numbers first and pairs them afterwards, so it does not matter which separator
// stands between them. "1,2 3" gives (1,2) and (3,0), and a text of separators alone gives no
// points.
std::vector<ReaderPoint> coordinatePairs(std::string_view text) {
    std::vector<double> numbers;
    std::size_t i = 0;
    // Runs of separators count as one: coordinate texts are written "x,y x,y" and
    // "x, y" and across lines.
    auto separator = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < text.size()) {
        while (i < text.size() && separator(text[i])) ++i;
        // Trailing separators end the text here; without this check an empty piece would be read
        // as one more number.
        if (i >= text.size()) break;
        std::size_t j = i;
        while (j < text.size() && !separator(text[j])) ++j;
        numbers.push_back(leadingNumber(text.substr(i, j - i)));
        i = j;
    }
    std::vector<ReaderPoint> points;
    // Rounds up, so three numbers reserve room for two points.
    points.reserve((numbers.size() + 1) / 2);
    for (std::size_t k = 0; k < numbers.size(); k += 2)
        points.push_back(ReaderPoint{numbers[k], k + 1 < numbers.size() ? numbers[k + 1] : 0.0, 0});
    return points;
}

// A name is "outer.inner", and either part may be empty. "." for a point layer becomes "未定義レイヤ.点",
// "Road." for a line layer becomes "Road.線", and "Road.Center" stays as it is.
std::string GXmlLayers::displayName(const std::string& name, int32_t type) {
    std::string out;
    if (name.starts_with(".")) out = "未定義レイヤ";
    out += name;
    if (out.ends_with(".")) {
        switch (type) {
        case LayerPoint: out += "点"; break;
        case LayerLine: out += "線"; break;
        case LayerPolygon: out += "面"; break;
        case LayerCircle: out += "円"; break;
        case LayerText: out += "注記"; break;
        default: break;
        }
    }
    return out;
}

std::size_t GXmlLayers::layerFor(const std::string& name, int32_t type) {
    // The type comes first and consists of digits, so the first line break always ends it and two
    // different pairs cannot share a key.
    std::string key = std::to_string(type) + '\n' + name;
    // The present layer count is the index the new layer will get, so it must be taken before the
    // push below.
    auto [it, added] = byNameAndType_.try_emplace(std::move(key), model_.layers.size());
    if (added) {
        ReaderLayer layer;
        layer.type = type;
        layer.name = toModelText(displayName(name, type));
        model_.layers.push_back(std::move(layer));
        Extra e;
        e.name = name;
        // extra_ has to grow together with the model's layers, because addRecord and read use one
        // index for both.
        extra_.push_back(std::move(e));
    }
    return it->second;
}

// Joins the outer category, a dot and the element's own category. Under a Geometry the outer
// category is read from the grandparent, and under a GeometricFeature from that parent itself.
// "Road" outside and "Center" inside give "Road.Center"; with neither present the name is just
// ".".
std::string GXmlLayers::nameOf(const Node& element) const {
    std::string name(1, '.');
    name += element.attribute("category").value_or("");
    const Node p = element.parent();
    const std::string_view pName = p.name();
    if (pName == "Geometry") {
        if (auto c = p.parent().attribute("category")) name.insert(0, *c);
    } else if (pName == "GeometricFeature") {
        if (auto c = p.attribute("category")) name.insert(0, *c);
    }
    return name;
}

// The properties at the level of the element's parent, gathered once per level: wide
// documents would otherwise walk the same siblings for every geometry.
const GXmlLayers::Properties& GXmlLayers::propertiesOf(const Node& element) {
    // Going up two steps and then through the children visits the parent and its siblings, which
    // is where the Property elements are looked for.
    const Node level = element.parent().parent();
    // A level without properties also gets an entry, so it is not walked again.
    auto [it, added] = propertyCache_.try_emplace(level.id());
    if (added) {
        for (Node n = level.firstChild(); n; n = n.nextSibling()) {
            if (n.name() != "Property") continue;
            if (auto type = n.attribute("propertytypename")) it->second.emplace_back(std::string(*type), n.text());
        }
    }
    // The reference stays valid while further levels are added, since an unordered_map does not
    // move its elements when it grows. Clearing the cache ends it.
    return it->second;
}

// Places values by attribute name, giving each name new to the layer the next column. If the layer
// already has columns A and B and a record brings only B, its attributes are an empty string and
// the value of B. Earlier records are not widened when a column is added, so a record may hold
// fewer values than the layer has names. A name repeated within one record keeps its last value.
void GXmlLayers::addRecord(std::size_t layerIndex, const Properties& properties, std::vector<ReaderPoint> points) {
    ReaderLayer& layer = model_.layers[layerIndex];
    Extra& extra = extra_[layerIndex];
    ReaderData& data = layer.data.emplace_back();
    data.points = std::move(points);
    for (const auto& [name, value] : properties) {
        auto [it, added] = extra.attributeIndex.try_emplace(name, layer.attributeNames.size());
        if (added) layer.attributeNames.push_back(toModelText(name));
        if (data.attributes.size() <= it->second) data.attributes.resize(it->second + 1);
        data.attributes[it->second] = toModelText(value);
    }
}

// An absent attribute is accepted, but an unlisted code is refused. Codes 30161 to 30179 map to 1
// to 19, so 30169 gives 9.
std::optional<SpatialReference> spatialReferenceOf(std::optional<std::string_view> attribute) {
    if (!attribute) return SpatialReference{-1, 1};
    const int32_t code = leadingInteger(*attribute);
    if (code == 4301) return SpatialReference{20, 1};
    if (code == 4326) return SpatialReference{20, 0};
    if (code >= 30161 && code <= 30179) return SpatialReference{code - 30160, 1};
    return std::nullopt;
}

// Both refusals come before the first change to the model. Only the first MetricGeospace is
// consulted, and each accepted document replaces the model's coordinate settings while its layers
// are added to those present.
bool GXmlLayers::read(const xml::ElementTree& doc) {
    const auto geospaces = doc.getElementsByTagName("MetricGeospace");
    if (geospaces.empty()) return false;
    const auto reference = spatialReferenceOf(geospaces.front().attribute("spatialreferencesystem"));
    if (!reference) return false;
    model_.fileXyType = reference->fileXyType;
    model_.coordTypeWJ = reference->coordTypeWJ;
    // Entries are keyed by node id alone, so those of another document must not be found here.
    propertyCache_.clear();

    // The passes run by geometry kind, so new layers are numbered in that order and not in
    // document order.
    for (const Node& point : doc.getElementsByTagName("Point")) {
        const std::size_t layer = layerFor(nameOf(point), LayerPoint);
        const Properties& properties = propertiesOf(point);
        for (Node c = point.firstChild(); c; c = c.nextSibling()) {
            const std::string_view name = c.name();
            if (name == "Coordinates") {
                std::vector<ReaderPoint> pairs = coordinatePairs(c.text());
                // A point keeps its first pair only. An empty text still gives one record, with a
                // default point.
                pairs.resize(1);
                addRecord(layer, properties, std::move(pairs));
            } else if (name == "RenderingRule" && !extra_[layer].styleRead) {
                // The first RenderingRule met for a layer settles its style, even if it holds no
                // usable style. The flag persists, so rules in later documents do not change it
                // either.
                extra_[layer].styleRead = true;
                LayerStyle& style = model_.layers[layer].style;
                // Every PointStyle is visited, so the last one with a color decides.
                for (Node s = c.firstChild(); s; s = s.nextSibling())
                    if (s.name() == "PointStyle")
                        setIfPresent(s, "color", [&](std::string_view v) { style = colourOf(v, style); });
            }
        }
    }

    for (const Node& line : doc.getElementsByTagName("LineString")) {
        const std::size_t layer = layerFor(nameOf(line), LayerLine);
        const Properties& properties = propertiesOf(line);
        for (Node c = line.firstChild(); c; c = c.nextSibling()) {
            const std::string_view name = c.name();
            if (name == "Coordinates") {
                // Each Coordinates child becomes a record of its own, with the same properties.
                addRecord(layer, properties, coordinatePairs(c.text()));
            } else if (name == "RenderingRule" && !extra_[layer].styleRead) {
                extra_[layer].styleRead = true;
                LayerStyle& style = model_.layers[layer].style;
                if (const Node s = c.child("LineStyle")) {
                    setIfPresent(s, "color", [&](std::string_view v) { style = colourOf(v, style); });
                    // The present pattern is passed in as the fallback for an unknown word.
                    setIfPresent(s, "linepattern",
                                 [&](std::string_view v) { style.linePattern = linePatternCode(v, style.linePattern); });
                }
            }
        }
    }

    for (const Node& polygon : doc.getElementsByTagName("Polygon")) {
        const std::size_t layer = layerFor(nameOf(polygon), LayerPolygon);
        const Properties& properties = propertiesOf(polygon);
        // The chained calls rely on an absent child giving an empty node that can be asked again.
        // Only the outer ring is read.
        if (const Node coords = polygon.child("OuterBoundary").child("LinearRing").child("Coordinates"))
            addRecord(layer, properties, coordinatePairs(coords.text()));
        const Node rule = polygon.child("RenderingRule");
        if (rule && !extra_[layer].styleRead) {
            extra_[layer].styleRead = true;
            LayerStyle& style = model_.layers[layer].style;
            if (const Node s = rule.child("LineStyle")) {
                setIfPresent(s, "color", [&](std::string_view v) { style = colourOf(v, style); });
                setIfPresent(s, "linepattern",
                             [&](std::string_view v) { style.linePattern = linePatternCode(v, style.linePattern); });
            }
            // The style has one colour, so a foregroundcolor here replaces the line colour set
            // just above. Swapping the two blocks would change the result.
            if (const Node s = rule.child("FaceStyle")) {
                setIfPresent(s, "foregroundcolor", [&](std::string_view v) { style = colourOf(v, style); });
                setIfPresent(s, "facepattern",
                             [&](std::string_view v) { style.facePattern = facePatternCode(v, style.facePattern); });
            }
        }
    }

    for (const Node& annotation : doc.getElementsByTagName("Annotation")) {
        const std::size_t layer = layerFor(nameOf(annotation), LayerText);
        // The text entry is added before its children are looked at, so an annotation without
        // Coordinates or Content still counts.
        ReaderText& text = model_.layers[layer].texts.emplace_back();
        if (const Node c = annotation.child("Coordinates")) {
            const auto pairs = coordinatePairs(c.text());
            if (!pairs.empty()) {
                text.x = pairs[0].x;
                text.y = pairs[0].y;
            }
        }
        if (const Node c = annotation.child("Content")) text.text = toModelText(c.text());
        const Node rule = annotation.child("RenderingRule");
        if (rule && !extra_[layer].styleRead) {
            extra_[layer].styleRead = true;
            LayerStyle& style = model_.layers[layer].style;
            if (const Node s = rule.child("TextStyle"))
                setIfPresent(s, "foregroundcolor", [&](std::string_view v) { style = colourOf(v, style); });
        }
    }
    // Releases the collected properties, which are of no use once this document is done.
    propertyCache_.clear();
    return true;
}

}  // namespace dorn::readers::gxml
