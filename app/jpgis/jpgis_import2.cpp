/*
 * Loads a second-generation JPGIS file whole as a tree and walks the children of the element that
 * holds the features. The first element under the dataset fixes the feature type and the layer
 * name, and children of another name are passed over. A feature becomes a point, else a polygon,
 * else a line, and its simple properties are then written into the record just made. A malformed
 * position is logged and costs that feature alone, while a failed load or a missing dataset ends
 * the read with false.
 */
#include "app/jpgis/jpgis_import2.h"

#include <string>
#include <utility>
#include <vector>

#include "app/jpgis/jpgis_dom.h"
#include "common/xml/xml_document.h"

namespace dorn::jpgis {

namespace {

// The positions of the elements that the holder of the "column" elements holds, one
// position a column. False for a malformed one.
bool readColumns(xmlNode* holder, std::vector<double>& X, std::vector<double>& Y, std::string& bad) {
    // X and Y stay equally long because both are pushed only after the whole position has parsed.
    // On a bad one its text goes back in bad for the log, and the caller drops what was gathered.
    for (xmlNode* c = dom::firstChild(holder); c; c = dom::nextSibling(c)) {
        const std::string t = dom::joinedText(c);
        double x = 0, y = 0;
        if (!parsePosition(t, x, y)) {
            bad = t;
            return false;
        }
        X.push_back(x);
        Y.push_back(y);
    }
    return true;
}

}  // namespace

bool jpgis_import2::FileOpen(const std::filesystem::path& path, bool) {
    logEntries_.clear();
    xml::Document doc;
    xml::ParseError pe;
    if (!doc.load(path, &pe)) {
        logFailure(path, pe.message + " (line " + std::to_string(pe.line) + ", column " + std::to_string(pe.column) + ")");
        return false;
    }
    xmlNode* root = doc.documentElement().raw();
    xml::Node dataset = doc.documentElement().child("dataset");
    xmlNode* first = dataset ? dom::firstChild(dataset.raw()) : nullptr;
    while (first && first->type != XML_ELEMENT_NODE) first = dom::nextSibling(first);
    if (!first) {
        logFailure(path, dataset ? "the dataset holds no feature" : "the root element has no dataset");
        return false;
    }
    const std::string featureName(dom::localName(first));
    layerName_ = featureName;

    xmlNode* container = dom::FindParentOfElement(root, featureName);
    if (!container) return true;
    points_.clear();
    lines_.clear();
    polygons_.clear();
    // Declared outside the loop, so a feature without an id attribute takes the id of the feature
    // before it.
    std::string featureId;

    const std::size_t count = dom::childCount(container);
    if (Progress) {
        Progress->setMessage("只今、読み込み中です。しばらくお待ちください．．．");
        Progress->setRange(static_cast<long>(count));
        Progress->pump();
    }
    long i = 0;
    // i moves on for children of another name too, since the bar's range is the container's child
    // count and not the number of features.
    for (xmlNode* f = dom::firstChild(container); f; f = dom::nextSibling(f), ++i) {
        if (Progress) {
            Progress->setValue(i);
            if (i % 100 == 1) Progress->pump();
            if (Progress->abortRequested()) return false;
        }
        if (dom::localName(f) != featureName) continue;
        if (dom::firstAttribute(f)) {
            if (const xmlAttr* id = dom::attributeByLocalName(f, "id")) featureId = dom::attributeValue(id);
        }
        auto skip = [&](const std::string& bad) {
            logFailure(path, dom::describe(f) + ": malformed position \"" + bad + "\"; the feature was skipped");
        };

        // names also tells whether a record was made: null means none yet. Both pointers reach
        // into the last record of its list and stay valid because nothing more is appended before
        // the next feature starts with fresh ones.
        std::vector<std::string>* names = nullptr;
        std::vector<std::string>* values = nullptr;
        bool malformed = false;
        xmlNode* pos = nullptr;
        for (xmlNode* c = f->children; c && !pos; c = c->next)
            if (dom::localName(c) == "pos") pos = c;
        if (pos) {
            const std::string t = dom::joinedText(pos);
            double x = 0, y = 0;
            if (!parsePosition(t, x, y)) {
                skip(t);
                malformed = true;
            } else if (x != 0) {
                JpgisPoint& p = points_.emplace_back();
                p.Id = featureId;
                p.X = x;
                p.Y = y;
                names = &p.AtrNames;
                values = &p.AtrValues;
            }
        }
        auto shape = [&](xmlNode* holder, ShapeList& list) {
            if (!holder || names || malformed) return;
            std::vector<double> X, Y;
            std::string bad;
            if (!readColumns(holder, X, Y, bad)) {
                skip(bad);
                malformed = true;
                return;
            }
            // A line or ring needs two positions; with fewer no record is made and names stays
            // null.
            if (X.size() < 2) return;
            if (&list == &polygons_) WritePolygonRings(X, Y);  // the positions of one holder: one ring
            JpgisShape& s = list.emplace_back();
            s.Id = featureId;
            s.X = std::move(X);
            s.Y = std::move(Y);
            names = &s.AtrNames;
            values = &s.AtrValues;
        };
        // The polygon goes before the line because its ring positions are column elements too, and
        // the search over the whole feature would take them for a line. If a point was made above,
        // shape returns at once.
        if (xmlNode* g = dom::FindParentOfElement(f, "GM_Polygon")) shape(dom::FindParentOfElement(g, "column"), polygons_);
        if (!names && !malformed) shape(dom::FindParentOfElement(f, "column"), lines_);
        if (!names) continue;

        std::vector<std::pair<std::string, std::string>> pairs;
        for (xmlNode* c = dom::firstChild(f); c; c = dom::nextSibling(c)) {
            const std::string_view name = dom::localName(c);
            // A property with two or more children is taken as structure, not as a plain value,
            // and gives no attribute.
            if (c->type != XML_ELEMENT_NODE || dom::childCount(c) >= 2 || isSkippedProperty(name)) continue;
            pairs.emplace_back(std::string(name), dom::text(c));
        }
        if (pairs.empty()) continue;
        names->clear();
        values->clear();
        for (auto& [n, v] : pairs) {
            names->push_back(std::move(n));
            values->push_back(std::move(v));
        }
    }
    return true;
}

}  // namespace dorn::jpgis
