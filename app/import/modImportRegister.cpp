/*
 * Turns the new-layer records of an import into rows of G::Layers, shows them in the map control
 * and saves the table. Both entry points cut the file suffix to get a base name, let uniqueBase
 * adjust it against the table, and give registerRecords a lambda that fills the fields depending
 * on kind and type. uniqueBase has to run before the first append, because the appended rows carry
 * the same codes and would look like an earlier registration. Exceptions end in an error message
 * instead of reaching the caller.
 */
#include "app/import/modImportRegister.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <initializer_list>
#include <unordered_set>

#include "app/import/import_support.h"
#include "app/layerprops/layers/layer_names.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/modFunc.h"
#include "app/startup/layer_table.h"
#include "common/vb/random.h"

namespace dorn::modImport {

namespace G = modGlobal;

namespace {

const char* const kTextFont = "ＭＳ Ｐゴシック";

// Changes only the ASCII letters A to Z. The result serves comparison alone: callers cut the
// original string, so a base name keeps its case.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Exact, case-sensitive match, so kinds such as "S250m" and "S1Km" are found only in that
// spelling.
bool oneOf(const std::string& s, std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(), [&](const char* t) { return s == t; });
}

// Removes at most one suffix, whatever its case in the name; the list itself must be in lower
// case. "Road.SHP" gives "Road", "a.shp.txt" gives "a.shp", and a name with no listed suffix comes
// back whole.
std::string dropSuffix(std::string b, std::initializer_list<const char*> suffixes) {
    for (const char* suffix : suffixes) {
        const std::size_t n = std::char_traits<char>::length(suffix);
        if (b.size() >= n && lower(b.substr(b.size() - n)) == suffix) return b.substr(0, b.size() - n);
    }
    return b;
}

// The result has at least one part: an empty name gives one empty string, and "a." gives "a" and
// an empty string.
std::vector<std::string> splitDots(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = name.find('.', start);
        parts.push_back(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

// The base made unique against the table; false when a record's code is registered
// already (then nothing may be appended). compared() gives the parts of an existing name
// that are held against the base.
bool uniqueBase(const std::vector<LayerEntry>& layers, std::string& b,
                const std::function<std::vector<std::string>(const std::vector<std::string>&)>& compared) {
    std::unordered_set<std::string> codes;
    for (const LayerEntry& e : layers)
        if (!e.Code.empty()) codes.insert(e.Code);
    for (const LayerEntry& e : G::Layers) {
        // An entry without a name or a code takes part in neither test, that of the name nor that
        // of the code.
        if (e.Name.empty() || e.Code.empty()) continue;
        for (const std::string& part : compared(splitDots(e.Name)))
            if (part == b) {
                // One entry bumps the base at most once; the entries after it are held against the
                // bumped name.
                b = layerNames::BumpName(b);
                break;
            }
        // Tested after the names, so b may already have changed when false is returned. Both
        // callers then leave without using it.
        if (codes.count(e.Code)) return false;
    }
    return true;
}

// Pads with zeros on the left: 7 gives "007", while 1234 stays "1234".
std::string threeDigits(std::int32_t k) {
    std::string s = std::to_string(k);
    return s.size() < 3 ? std::string(3 - s.size(), '0') + s : s;
}

// Starts from a default LayerEntry, not from a copy of j. A field of the import record that is not
// named here, such as Name, Color or Draw, is lost unless the fill lambda takes it over.
LayerEntry baseRecord(const LayerEntry& j, const std::string& kind) {
    LayerEntry r;
    r.Code = j.Code;
    r.Type = j.Type;
    r.Style = j.Style;
    r.Index = j.Index;
    r.FileType = kind;
    r.PgnMode = false;
    r.MinScale = 1;
    return r;
}

// Pushes the new entries into the control with one redraw for all, then saves the table.
class Registration {
public:
    explicit Registration(mapcontrol::IKelvra4& map) : map_(map), off_(map) {}
    void push(LayerEntry entry) {
        // The row enters the table first, since the control's settings are applied by the index
        // that append returns.
        const std::int32_t k = G::Layers.append(std::move(entry));
        modBridge::ApplyLayerSettings(map_, k, false);
        // Asked for at each push, so an import without a coded record requests no redraw.
        off_.redrawAtEnd();
    }

private:
    mapcontrol::IKelvra4& map_;
    DrawingOff off_;
};

bool hasTable(const std::string& code) { return modFunc::CheckAttributeTable(code); }

// Appends a record per input record with a code, filled by fill(record, input, new index),
// pushes each into the control with one redraw for all, then saves the layer table.
template <class Fill>
void registerRecords(mapcontrol::IKelvra4& map, const std::vector<LayerEntry>& layers, const std::string& kind,
                     Fill fill) {
    {
        // The enclosing block ends reg, and with it the drawing-off scope, before the table is
        // saved.
        Registration reg(map);
        for (const LayerEntry& j : layers) {
            if (j.Code.empty()) continue;
            // The index the new row will get, needed by fill before the append. Nothing else may
            // be appended between here and push.
            const std::int32_t k = G::Layers.UBound() + 1;
            LayerEntry r = baseRecord(j, kind);
            fill(r, j, k);
            reg.push(std::move(r));
        }
    }
    modFunc::SaveLayerTable(G::ProjFilePath);
}

}  // namespace

void RegisterImportedLayers(mapcontrol::IKelvra4& map, std::vector<LayerEntry>& layers, const std::string& path,
                            const std::string& kind) {
    try {
        std::string b = dropSuffix(LastPathElement(path), {".sim", ".dxf", ".shp", ".mif", ".txt", ".lem", ".p21",
                                                           ".mem", ".sem", ".tem", ".csv"});
        // Shapefile layers carry the base as their second part, the other kinds built here as
        // their first, so both are compared: "Shape.road.Line" yields "Shape" and "road". A file
        // called "Shape" is therefore bumped too once such a layer exists.
        const bool fresh = uniqueBase(layers, b, [](const std::vector<std::string>& parts) {
            std::vector<std::string> first(parts.begin(), parts.begin() + std::min<std::size_t>(2, parts.size()));
            return first;
        });
        if (!fresh) return;
        const bool shp = kind == "SHP", sxf = kind == "SXF";
        std::int32_t records = 0;
        // Counts only records with a code, the ones registerRecords appends; the count decides
        // whether shapefile names need a geometry part.
        for (const LayerEntry& j : layers) records += j.Code.empty() ? 0 : 1;
        const auto rnd = DefaultRandom;
        registerRecords(map, layers, kind, [&](LayerEntry& r, const LayerEntry& j, std::int32_t k) {
            // A hidden SXF drawing layer stays hidden.
            r.Draw = sxf ? j.Draw : !(kind == "SIMA" && j.Type == 1);
            r.PgnStyle = 0;
            r.MaxScale = vb::Currency::fromDouble(50000000);
            r.IsActive = oneOf(kind, {"SIMA", "SHP", "DNK", "DNS", "MIF", "S5M", "S50M", "S250m", "S1Km"});
            r.IsEdit = shp && j.Type == 1;
            // The lookup by code stands last, so it runs only when attributes were asked for and
            // the kind and type can have them.
            r.HasAttrTable = G::ImportAttributes &&
                             ((kind == "SIMA" && j.Type < 5) ||
                              oneOf(kind, {"SHP", "DNK", "DNS", "MIF", "S5M", "S50M", "S250m", "S1Km"})) &&
                             hasTable(j.Code);
            if (shp && records > 1) {
                static const char* const kinds[] = {"", ".Point", ".Line", ".Polygon"};
                // The test keeps the index inside the four entries of kinds.
                if (j.Type >= 1 && j.Type <= 3) r.Name = "Shape." + b + kinds[j.Type];
                // With a random value below 1 this gives styles 0 to 6: 0.99 * 7 = 6.93 becomes 6.
                // The other branches multiply by 6 and stop at 5.
                if (j.Type == 1) r.Style = static_cast<std::int16_t>(std::floor(rnd() * 7));
            } else if (shp) {
                r.Name = "Shape." + b;
                if (j.Type == 1) r.Style = static_cast<std::int16_t>(std::floor(rnd() * 6));
            } else if (sxf) {
                // SXF names come from the record alone, so the base plays no part in them;
                // uniqueBase still matters here for its check of the codes.
                r.Name = j.Name;
                r.Index = 200;
                if (j.Type == 5) {
                    r.FontName = kTextFont;
                    r.FontSize = 10;
                    r.MaxScale = vb::Currency::fromDouble(50000);
                    r.FontPos = 2;
                    r.Style = 4;
                }
            } else {
                static const char* const kinds[] = {".その他", ".Point", ".Line", ".Polygon", ".Circle", ".Annotation"};
                // Types outside 1 to 5 fall back to the first entry, ".その他".
                r.Name = b + kinds[(j.Type >= 1 && j.Type <= 5) ? j.Type : 0];
                if (j.Type == 1) r.Style = static_cast<std::int16_t>(std::floor(rnd() * 6));
                if (j.Type == 5) {
                    r.FontName = kTextFont;
                    r.FontSize = 10;
                    r.MaxScale = vb::Currency::fromDouble(50000);
                    // Replaces the index copied from the import record with the row's own position
                    // in the table.
                    r.Index = k;
                    // A drawing's texts were placed by the import as they are drawn.
                    r.FontPos = kind == "DXF" ? kOwnTextAnchor : 2;
                }
            }
            // SXF records other than Type 5 take a line colour. In the other kinds types below 3
            // take a line colour, Type 5 keeps the colour of a default LayerEntry, and the rest
            // take an area colour.
            if (sxf)
                r.Color = j.Type == 5 ? 0 : RandomLineColour(rnd);
            else if (j.Type < 3)
                r.Color = RandomLineColour(rnd);
            else if (j.Type != 5)
                r.Color = RandomAreaColour(rnd);
        });
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

void RegisterDmXmlLayers(mapcontrol::IKelvra4& map, std::vector<LayerEntry>& layers, const std::string& path,
                         const std::string& kind) {
    try {
        std::string b = LastPathElement(path);
        // The length test keeps substr in range for short names. "x.dm" has the tail "x.dm",
        // matches neither four-character suffix and loses ".dm" through dropSuffix.
        const std::string tail4 = b.size() >= 4 ? lower(b.substr(b.size() - 4)) : std::string();
        if (tail4 == ".dmf" || tail4 == ".xml")
            b.resize(b.size() - 4);
        else
            b = dropSuffix(b, {".dm"});
        // A name of one part has no second-to-last part and never meets the base.
        const bool fresh = uniqueBase(layers, b, [](const std::vector<std::string>& parts) {
            // The base stands just before the record name with or without the "JPGIS." prefix, so
            // "town.road" and "JPGIS.town.road" both yield "town", as long as the record name has
            // no dot.
            return parts.size() >= 2 ? std::vector<std::string>{parts[parts.size() - 2]} : std::vector<std::string>{};
        });
        if (!fresh) return;
        const bool jpgis = kind == "JPGIS";
        std::unordered_set<std::string> names;
        for (const LayerEntry& e : G::Layers) names.insert(e.Name);
        const auto rnd = DefaultRandom;
        registerRecords(map, layers, kind, [&](LayerEntry& r, const LayerEntry& j, std::int32_t k) {
            r.Draw = j.Draw;
            r.PgnStyle = j.PgnStyle;
            r.MaxScale = vb::Currency::fromDouble(jpgis ? 50000000 : (j.Type == 5 ? 5000 : 500000));
            r.IsActive = kind == "GXML" || jpgis;
            r.IsEdit = false;
            // Takes over the flag the import set, without the lookup by code that
            // RegisterImportedLayers makes.
            r.HasAttrTable = (kind == "GXML" || jpgis) && j.HasAttrTable;
            if (j.Type == 5) {
                r.FontName = kTextFont;
                r.FontSize = 10;
                r.FontStyle = 4;
            }
            std::string n = b;
            n.append(".").append(j.Name);
            std::string suffix;
            // With base "town", a second record "road" at index 12 becomes "town.road_012".
            if (names.count(n) > 0) suffix.append("_").append(threeDigits(k));
            // Stays for every kind but JPGIS, where only Type 5 keeps it.
            r.Color = j.Color;
            if (jpgis) {
                r.Name = kind;
                r.Name.append(".").append(n).append(suffix);
                if (j.Type < 3)
                    r.Color = RandomLineColour(rnd);
                else if (j.Type != 5)
                    r.Color = RandomAreaColour(rnd);
            } else {
                r.Name = n + suffix;
            }
            // The set was collected before the loop, so rows added since must be entered by hand.
            names.insert(r.Name);
            names.insert(n);  // a second record of the same name is told apart under JPGIS too
        });
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

}  // namespace dorn::modImport
