/*
 * Reads a JPGIS document into lists of points, lines and polygons and, on request, gives them
 * attributes. FileOpen loads the tree, collect sorts the wanted elements in one walk, and then the
 * passes run in a fixed order: points, curves, orientable curves, surfaces, attributes. The order
 * matters because each pass resolves references through id indexes that earlier passes filled. A
 * malformed position costs one feature, while a missing structure throws ReadFailure and ends the
 * read; the lists then keep what had been stored so far.
 */
#include "app/jpgis/jpgis_import.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "app/jpgis/jpgis_dom.h"
#include "common/xml/xml_document.h"

namespace dorn::jpgis {

namespace {

using dom::ReadFailure;

// Thrown by the progress step to leave all loops at once. It does not derive from std::exception,
// so the handlers that write to the log do not catch it.
struct Aborted {};

// The names the reader looks for, each tried as written, with "jps:" and with the root
// element's prefix; the first spelling that occurs in the document wins.
enum Kind { kTitle, kGmPoint, kPoint, kGmCurve, kOrientable, kSurface, kKinds };
// The order must match the Kind values, which index this array.
constexpr std::array<const char*, kKinds> kNames{"CI_Citation.title", "GM_Point", "point", "GM_Curve",
                                                 "GM_OrientableCurve", "GM_Surface"};

// One walk of the document sorting the elements the passes need.
struct Buckets {
    // Indexed by kind, then by spelling: 0 as written, 1 with "jps:", 2 with the root's prefix.
    // Each list is in document order.
    std::array<std::array<std::vector<xmlNode*>, 3>, kKinds> byName;
    std::vector<xmlNode*> idrefs;  // elements with a non-empty attribute "idref"
    std::vector<xmlNode*> fcodes;  // elements named "fcode"

    // Spellings are not mixed: if one "GM_Curve" occurs without a prefix, all "jps:GM_Curve"
    // elements are left aside. With no match at all the result is an empty list. The reference
    // lives as long as the Buckets object.
    const std::vector<xmlNode*>& select(Kind k) const {
        for (const auto& spelling : byName[k])
            if (!spelling.empty()) return spelling;
        return byName[k][0];
    }
};

Buckets collect(xmlNode* root, const std::string& rootPrefix) {
    Buckets b;
    std::unordered_map<std::string, std::pair<int, int>> wanted;
    for (int k = 0; k < kKinds; ++k) {
        wanted.emplace(kNames[k], std::pair{k, 0});
        wanted.emplace(std::string("jps:") + kNames[k], std::pair{k, 1});
        // emplace keeps an existing entry, so when the root's prefix is itself "jps" those names
        // stay under spelling 1.
        if (!rootPrefix.empty()) wanted.emplace(rootPrefix + ":" + kNames[k], std::pair{k, 2});
    }
    std::string q;
    xmlNode* c = root;
    while (c) {
        if (c->type == XML_ELEMENT_NODE) {
            dom::qualifiedName(c, q);
            if (auto it = wanted.find(q); it != wanted.end())
                b.byName[it->second.first][it->second.second].push_back(c);
            // This compares the qualified name, so an "fcode" with a prefix is not collected.
            if (q == "fcode") b.fcodes.push_back(c);
            for (const xmlAttr* a = c->properties; a; a = a->next) {
                // Only an "idref" without a namespace counts, and an element enters the list once
                // at most.
                if (!a->ns && a->name && std::string_view(reinterpret_cast<const char*>(a->name)) == "idref") {
                    if (!dom::attributeValue(a).empty()) b.idrefs.push_back(c);
                    break;
                }
            }
            if (c->children) {
                c = c->children;
                continue;
            }
        }
        // The walk climbs by parent links and must stop at the root, whose own siblings are not
        // part of the content.
        if (c == root) break;
        while (c != root && !c->next) c = c->parent;
        if (c == root) break;
        c = c->next;
    }
    return b;
}

// An element without an id gives an empty string. The line passes use that to drop elements nobody
// could refer to.
std::string idOf(const xmlNode* e) { return dom::attributeValue(dom::attributeByLocalName(e, "id")); }

// The attribute is taken by position, whatever its name; the second argument only words the
// message.
std::string firstAttributeValue(const xmlNode* e, const char* what) {
    const xmlAttr* a = dom::firstAttribute(e);
    if (!a) throw ReadFailure(std::string("no attribute naming the ") + what, e);
    return dom::attributeValue(a);
}

// Never returns null, so calls can be nested to go down several levels. A gap ends the whole read
// and not just the feature.
xmlNode* childOrFail(xmlNode* n, const xmlNode* feature) {
    xmlNode* c = dom::firstChild(n);
    if (!c) throw ReadFailure("an expected child element is missing", n ? n : feature);
    return c;
}

// The orientation "-" (or the minus sign) turns a curve round; "+" or none keeps it.
bool isReversed(xmlNode* holder) {
    // The first orientation child decides; later ones are not looked at.
    for (xmlNode* c = dom::firstChild(holder); c; c = dom::nextSibling(c)) {
        if (dom::localName(c) != "GM_OrientablePrimitive.orientation") continue;
        const std::string t = dom::text(c);
        return t == "-" || t == "\xE2\x88\x92";
    }
    return false;
}

}  // namespace

void jpgis_import::ErrLogOut(const std::filesystem::path& fileName, const std::string& text, bool append) {
    // The namespace must be written out: an unqualified call would find this member again and
    // recurse without end.
    jpgis::ErrLogOut(fileName, text, append);
}

bool jpgis_import::FileOpen(const std::filesystem::path& path, bool readAttributes) {
    // The lists start empty on each call, and the id indexes below are local, so ids of an earlier
    // document cannot be matched.
    points_.clear();
    lines_.clear();
    polygons_.clear();
    logEntries_.clear();

    // Id look-ups keep the tie-breaks of a scan in list order: the first point and the
    // first line for references, the last line so far for an orientable curve.
    std::unordered_map<std::string, std::size_t> firstPoint, firstLine, lastLine, firstPolygon;

    // Called once per element with its zero-based index. Events are pumped at 1, 1001, 2001 and so
    // on to keep the cost low, while the abort flag is asked every time. Without a Progress object
    // the read cannot be aborted.
    auto step = [&](long i) {
        if (!Progress) return;
        Progress->setValue(i);
        if (i % 1000 == 1) Progress->pump();
        if (Progress->abortRequested()) throw Aborted{};
    };
    auto startPass = [&](const char* message, std::size_t count) {
        if (!Progress) return;
        Progress->setMessage(message);
        // The upper end is the last index that step will report: 5 elements give 4. One element
        // would give 0, so the range is held at 1 or more.
        Progress->setRange(count < 2 ? 1 : static_cast<long>(count) - 1);
        Progress->pump();
    };
    // This only writes the log entry; the caller has to leave the element itself.
    auto skip = [&](const xmlNode* e, const std::string& why) {
        logFailure(path, dom::describe(e) + ": " + why + "; the feature was skipped");
    };

    xml::Document doc;
    try {
        if (Progress) Progress->pump();
        xml::ParseError pe;
        if (!doc.load(path, &pe)) {
            logFailure(path, pe.message + " (line " + std::to_string(pe.line) + ", column " + std::to_string(pe.column) + ")");
            return false;
        }
        xmlNode* root = doc.documentElement().raw();
        if (!root) throw ReadFailure("the document has no root element", nullptr);
        const std::string rootPrefix = root->ns && root->ns->prefix ? reinterpret_cast<const char*>(root->ns->prefix) : "";
        const Buckets b = collect(root, rootPrefix);

        if (const auto& titles = b.select(kTitle); !titles.empty()) layerName_ = dom::text(titles.front());

        // Points: a document with "point" elements keeps only those.
        for (Kind kind : {kGmPoint, kPoint}) {
            const auto& list = b.select(kind);
            if (list.empty()) continue;
            // The clearing comes after the check for an empty list, so the points of the first
            // kind survive when the second kind does not occur.
            points_.clear();
            startPass("只今、読み込み中です。（点）しばらくお待ちください．．．", list.size());
            for (std::size_t i = 0; i < list.size(); ++i) {
                step(static_cast<long>(i));
                xmlNode* e = list[i];
                double X = 0, Y = 0;
                if (dom::firstChild(e)) {
                    // The coordinate is expected three levels down, along the first child each
                    // time. An element that has children but ends before that depth stops the
                    // read; one with no children at all just keeps the position 0, 0.
                    xmlNode* c = childOrFail(childOrFail(childOrFail(e, e), e), e);
                    if (dom::localName(c) == "DirectPosition.coordinate" && dom::firstChild(c)) {
                        const std::string t = dom::text(c);
                        if (!parsePosition(t, X, Y)) {
                            skip(e, "malformed position \"" + t + "\"");
                            continue;
                        }
                    }
                }
                // Both values are still 0 when no coordinate was found, so this also drops points
                // without a position, with no log entry.
                if (X > 0 && Y > 0) {
                    JpgisPoint& p = points_.emplace_back();
                    p.Id = idOf(e);
                    p.X = X;
                    p.Y = Y;
                }
            }
        }
        // Built only now because the second kind may have replaced the whole list. emplace keeps
        // the first of several points with the same id.
        for (std::size_t i = 0; i < points_.size(); ++i) firstPoint.emplace(points_[i].Id, i);

        // Gives every stored line at least one vertex, 0, 0 when none was found, and enters it in
        // both indexes. For a repeated id firstLine keeps the older position and lastLine takes
        // the newer. Positions are stored instead of pointers because lines_ moves its elements as
        // it grows, and the id must be read before the shape is moved away.
        auto appendLine = [&](JpgisShape&& s) {
            if (s.X.empty()) {
                s.X.push_back(0);
                s.Y.push_back(0);
            }
            const std::size_t at = lines_.size();
            firstLine.emplace(s.Id, at);
            lastLine[s.Id] = at;
            lines_.push_back(std::move(s));
        };

        if (const auto& list = b.select(kGmCurve); !list.empty()) {
            startPass("只今、読み込み中です。（線）しばらくお待ちください．．．", list.size());
            for (std::size_t i = 0; i < list.size(); ++i) {
                step(static_cast<long>(i));
                xmlNode* e = list[i];
                JpgisShape s;
                s.Id = idOf(e);
                xmlNode* array = dom::FindParentOfElement(e, "GM_PointArray.column");
                if (!array) throw ReadFailure("the curve has no point array", e);
                bool malformed = false;
                // Each child of the array holds one vertex two levels further down, either as
                // coordinates or as a reference to a point.
                for (xmlNode* k = dom::firstChild(array); k && !malformed; k = dom::nextSibling(k)) {
                    xmlNode* c = childOrFail(childOrFail(k, e), e);
                    const std::string_view name = dom::localName(c);
                    if (name == "DirectPosition.coordinate") {
                        const std::string t = dom::text(c);
                        double X = 0, Y = 0;
                        if (!parsePosition(t, X, Y)) {
                            skip(e, "malformed position \"" + t + "\"");
                            malformed = true;
                            break;
                        }
                        s.X.push_back(X);
                        s.Y.push_back(Y);
                    } else if (name == "GM_PointRef.point") {
                        const std::string ref = firstAttributeValue(c, "point");
                        // A reference to a point that is not in the list adds no vertex, and the
                        // curve goes on with the others. Points dropped above are therefore
                        // missing here too.
                        if (auto it = firstPoint.find(ref); it != firstPoint.end()) {
                            s.X.push_back(points_[it->second].X);
                            s.Y.push_back(points_[it->second].Y);
                        }
                    }
                }
                // A malformed position drops the whole curve, since a line with a vertex left out
                // would have a different shape.
                if (!malformed && !s.Id.empty()) appendLine(std::move(s));
            }
        }

        if (const auto& list = b.select(kOrientable); !list.empty()) {
            startPass("只今、読み込み中です。（線その２）しばらくお待ちください．．．", list.size());
            for (std::size_t i = 0; i < list.size(); ++i) {
                step(static_cast<long>(i));
                xmlNode* e = list[i];
                JpgisShape s;
                s.Id = idOf(e);
                xmlNode* holder = dom::FindParentOfElement(e, "GM_OrientablePrimitive.primitive");
                if (!holder) throw ReadFailure("the orientable curve has no primitive", e);
                const bool reversed = isReversed(holder);
                for (xmlNode* k = dom::firstChild(holder); k; k = dom::nextSibling(k)) {
                    if (dom::localName(k) != "GM_OrientablePrimitive.primitive") continue;
                    const std::string ref = firstAttributeValue(k, "primitive");
                    // Finished orientable curves are entered in this index as well, so one may
                    // refer to another that stands before it. A reference to one further on is not
                    // found.
                    auto it = lastLine.find(ref);
                    if (it == lastLine.end()) continue;
                    const JpgisShape& src = lines_[it->second];
                    // The vertices are copied, so turning them round below leaves the source line
                    // as it is. If several primitives resolve, the last one replaces the others.
                    s.X = src.X;
                    s.Y = src.Y;
                    if (reversed) {
                        // Both arrays must be turned together to keep each X with its Y: vertices
                        // 1, 2, 3 become 3, 2, 1.
                        std::reverse(s.X.begin(), s.X.end());
                        std::reverse(s.Y.begin(), s.Y.end());
                    }
                }
                if (!s.Id.empty()) appendLine(std::move(s));
            }
        }

        if (const auto& list = b.select(kSurface); !list.empty()) {
            startPass("只今、読み込み中です。（ポリゴン）しばらくお待ちください．．．", list.size());
            for (std::size_t i = 0; i < list.size(); ++i) {
                step(static_cast<long>(i));
                xmlNode* e = list[i];
                JpgisShape s;
                // The surface's id is the value of its first attribute, and a surface without any
                // attribute ends the read.
                s.Id = firstAttributeValue(e, "surface");
                // The first ring in document order: the exterior; holes are not read.
                xmlNode* ring = dom::FindParentOfElement(e, "GM_CompositeCurve.generator");
                if (!ring) throw ReadFailure("the surface has no boundary ring", e);
                for (xmlNode* k = dom::firstChild(ring); k; k = dom::nextSibling(k)) {
                    if (dom::localName(k) != "GM_CompositeCurve.generator") continue;
                    const std::string ref = firstAttributeValue(k, "generator");
                    // Curves were entered before orientable curves, so if both use the same id the
                    // plain curve is taken.
                    auto it = firstLine.find(ref);
                    if (it == firstLine.end()) continue;
                    const JpgisShape& src = lines_[it->second];
                    // The curves are joined in the order of the references, and a shared end point
                    // is kept twice at this stage: A, B, C and C, D, A give A, B, C, C, D, A.
                    s.X.insert(s.X.end(), src.X.begin(), src.X.end());
                    s.Y.insert(s.Y.end(), src.Y.begin(), src.Y.end());
                }
                if (s.Id.empty()) continue;
                if (s.X.empty()) {
                    s.X.push_back(0);
                    s.Y.push_back(0);
                } else {
                    WritePolygonRings(s.X, s.Y);  // the curves joined are one ring
                }
                // The size before the push is the position the polygon is about to take.
                firstPolygon.emplace(s.Id, polygons_.size());
                polygons_.push_back(std::move(s));
            }
        }

        if (readAttributes) {
            // The "fcode" elements serve only when no element has a plain, non-empty "idref". The
            // look-up by local name further down can then still find one written with a prefix.
            const std::vector<xmlNode*>& list = !b.idrefs.empty() ? b.idrefs : b.fcodes;
            if (!list.empty()) {
                startPass("只今、読み込み中です。（属性）しばらくお待ちください．．．", list.size());
                for (std::size_t i = 0; i < list.size(); ++i) {
                    step(static_cast<long>(i));
                    xmlNode* n = list[i];
                    const std::string_view name = dom::localName(n);
                    if (name.starts_with("GM_") || name.starts_with("RS_") || name.starts_with("TM_")) continue;
                    // A feature is visited once for each of its listed children. With two
                    // references, to a point and to a line, the first visit fills the point; the
                    // second finds it filled and goes on to the line.
                    xmlNode* feature = n->parent;
                    // The first record, in points, lines, polygons, that one of the
                    // feature's references names and that has no attributes yet.
                    std::vector<std::string>* targetNames = nullptr;
                    std::vector<std::string>* targetValues = nullptr;
                    auto tryList = [&](auto& records, const auto& index, const std::string& ref) {
                        auto it = index.find(ref);
                        if (it == index.end()) return false;
                        auto& r = records[it->second];
                        // One entry is the mark of a record still without attributes. Any other
                        // size refuses the record, and the search moves on to the next list and
                        // then to the next reference.
                        if (r.AtrValues.size() != 1) return false;
                        targetNames = &r.AtrNames;
                        targetValues = &r.AtrValues;
                        return true;
                    };
                    std::size_t children = 0;
                    for (xmlNode* k = dom::firstChild(feature); k; k = dom::nextSibling(k)) {
                        // Counting goes on after the target is found, because the full number of
                        // children sizes the two arrays below.
                        ++children;
                        if (targetNames) continue;
                        const xmlAttr* a = dom::attributeByLocalName(k, "idref");
                        if (!a) continue;
                        const std::string ref = dom::attributeValue(a);
                        if (!tryList(points_, firstPoint, ref) && !tryList(lines_, firstLine, ref))
                            tryList(polygons_, firstPolygon, ref);
                    }
                    if (!targetNames) continue;
                    // Names and values get one slot per child, so that the same index belongs to
                    // the same attribute in both. The loop below walks the same children and so
                    // stays within that size.
                    targetNames->assign(children, std::string());
                    targetValues->assign(children, std::string());
                    std::size_t m = 0;
                    for (xmlNode* k = dom::firstChild(feature); k; k = dom::nextSibling(k), ++m) {
                        (*targetNames)[m] = std::string(dom::localName(k));
                        std::string value;
                        const xmlAttr* attrs = dom::firstAttribute(k);
                        if (!attrs) value = dom::valueText(k);
                        // An "idref" gives the id it names, another attribute gives the element's
                        // text. Each attribute overwrites the value, so with several the last one
                        // decides.
                        for (const xmlAttr* a = attrs; a; a = a->next)
                            value = std::string_view(reinterpret_cast<const char*>(a->name)) == "idref"
                                        ? dom::attributeValue(a)
                                        : dom::valueText(k);
                        (*targetValues)[m] = std::move(value);
                    }
                }
            }
        }
    } catch (const Aborted&) {
        // An abort returns false without a log entry, unlike the failures handled below.
        return false;
    } catch (const ReadFailure& f) {
        logFailure(path, f.what());
        return false;
    } catch (const std::exception& f) {
        logFailure(path, f.what());
        return false;
    }
    // True also when single features were skipped; those show only in the log.
    return true;
}

}  // namespace dorn::jpgis
