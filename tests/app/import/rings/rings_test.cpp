// Every import that writes polygons, through its real entry point, on a small file of the
// forms whose rings a list of the rings one after another loses: a closing point written
// twice, a ring that passes its own first vertex, a bow tie drawn from its crossing vertex,
// a hole drawn from the outer ring's first vertex. What the map holds, read back by the
// ring rule, is the loops the file draws: each stored list is closed loops end to end,
// the same loops (wherever each opens), so the same even-odd fill.

#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/import/basemaps/modImportBaseMap.h"
#include "app/import/basemaps/modImportSxf.h"
#include "app/import/formats/format_imports.h"
#include "app/import/modImportConverter.h"
#include "app/import/modImportCoord.h"
#include "app/import/shape/modImportShape.h"
#include "app/jpgis/jpgis_procedures.h"
#include "app/startup/feedback.h"
#include "common/rings/polygon_rings.h"
#include "tests/app/import/formats/formats_fixture.h"
#include "tests/app/import/shapefile_writer.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;

namespace {

// The defaulted comparison orders points by x and then y. The importers have no use for it, but
// the test does: opened finds a loop's least point with it, sima keys its map by point, and the
// final check sorts whole loops by it. Equality is exact, with no tolerance.
struct XY {
    double x = 0, y = 0;
    auto operator<=>(const XY&) const = default;
};
// Lets gtest print points, and vectors of them, when a comparison fails.
std::ostream& operator<<(std::ostream& o, const XY& p) { return o << "(" << p.x << " " << p.y << ")"; }
using Ring = std::vector<XY>;

// A form: the rings a file draws, and the loops they are made of.
struct Form {
    // Serves twice: as the trace text of a failing form, and as the attribute value that the
    // shapefile, MIF and second generation JPGIS writers put in the file.
    const char* name;
    // In drawing order. The writers for one-ring formats take just the front ring, so a form with
    // more rings would lose the others there without any error.
    std::vector<Ring> rings;
    // Written as closed loops, first point repeated at the end. Their order and opening point do
    // not matter to the check, but their direction does, since nothing reverses a loop before
    // comparing.
    std::vector<Ring> loops;
};

// Five points for four corners: the repeated first point is what marks the ring as closed.
const Ring kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
// The sixth point is the extra closing point. It must not survive the import, either as a loop of
// its own or as a point left over between two rings.
const Ring kSquareTwice = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {0, 0}};
const Ring kHole = {{4, 4}, {4, 6}, {6, 6}, {6, 4}, {4, 4}};
const Ring kHoleTwice = {{4, 4}, {4, 6}, {6, 6}, {6, 4}, {4, 4}, {4, 4}};
// Lies clear of kSquare, so it is a second outer part and not a hole.
const Ring kPart = {{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}};
// Two triangles, the ring passing its first vertex between them, and a hole in the first.
const Ring kTouching = {{0, 0}, {0, 10}, {10, 10}, {0, 0}, {10, 0}, {5, -4}, {0, 0}};
// The first four points of kTouching, up to its return to (0, 0). kLobeDown starts at that same
// return, so the two loops share one point of the drawn ring.
const Ring kLobeUp = {{0, 0}, {0, 10}, {10, 10}, {0, 0}};
const Ring kLobeDown = {{0, 0}, {10, 0}, {5, -4}, {0, 0}};
// Lies inside kLobeUp, where y is greater than x, and away from its edges.
const Ring kInUp = {{1, 5}, {1, 7}, {3, 7}, {1, 5}};
// A bow tie from its crossing vertex.
const Ring kBowTie = {{5, 5}, {0, 0}, {0, 10}, {5, 5}, {10, 10}, {10, 0}, {5, 5}};
// The bow tie divided at its middle (5, 5): points one to four make this loop, and points four to
// seven make kLobeRight.
const Ring kLobeLeft = {{5, 5}, {0, 0}, {0, 10}, {5, 5}};
const Ring kLobeRight = {{5, 5}, {10, 10}, {10, 0}, {5, 5}};
// A hole from the outer ring's first vertex, and the same with its closing point twice.
const Ring kFromFirst = {{0, 0}, {3, 1}, {1, 3}, {0, 0}};
// This ring starts and ends on (0, 0), which is also where kSquare starts. Chained after kSquare,
// that one point ends the outer ring, opens the hole, closes it and is then written once more.
const Ring kFromFirstTwice = {{0, 0}, {3, 1}, {1, 3}, {0, 0}, {0, 0}};

// Formats that tell a polygon's rings apart.
const std::vector<Form> kRings = {
    {"closing points twice, then a hole and a part", {kSquareTwice, kHoleTwice, kPart}, {kSquare, kHole, kPart}},
    {"a ring passing its first vertex, then a hole", {kTouching, kInUp}, {kLobeUp, kLobeDown, kInUp}},
    {"a bow tie from its crossing vertex, then a square", {kBowTie, kPart}, {kLobeLeft, kLobeRight, kPart}},
    {"a hole from the outer ring's first vertex", {kSquare, kFromFirst}, {kSquare, kFromFirst}},
};
// Formats whose polygon is one ring.
const std::vector<Form> kOneRing = {
    {"closing point twice", {kSquareTwice}, {kSquare}},
    {"a ring passing its first vertex", {kTouching}, {kLobeUp, kLobeDown}},
    {"a bow tie from its crossing vertex", {kBowTie}, {kLobeLeft, kLobeRight}},
};
// Formats that give a polygon's rings one after another, as the ring rule reads them.
const std::vector<Form> kChained = {
    {"closing points twice, then a hole and a part", {kSquareTwice, kHoleTwice, kPart}, {kSquare, kHole, kPart}},
    {"a ring passing its first vertex", {kTouching}, {kLobeUp, kLobeDown}},
    {"a last hole from the first vertex, its closing point twice", {kSquare, kFromFirstTwice}, {kSquare, kFromFirst}},
};

// A loop without its closing point, opened at its least point: where a loop opens is no
// part of it.
Ring opened(Ring r) {
    // The closing point has to go before the rotation, which would otherwise leave it as a
    // duplicate in the middle of the loop. The size test keeps a ring of one point from being
    // emptied.
    if (r.size() > 1 && r.front() == r.back()) r.pop_back();
    // For kLobeLeft, (5,5) (0,0) (0,10) remain after the closing point is dropped, and the
    // rotation gives (0,0) (0,10) (5,5). The cyclic order is kept, so a loop stored in the
    // opposite direction still compares as different.
    std::rotate(r.begin(), std::min_element(r.begin(), r.end()), r.end());
    return r;
}

// Seventeen significant digits are enough for a double to be read back as exactly the same value,
// which the exact comparison at the end of the test depends on. Whole numbers come out without a
// decimal point.
std::string number(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// Degrees for the latitude and longitude formats: binary fractions, so that the text
// reads back the same numbers.
XY degrees(XY g) { return {139.5 + g.x / 1024, 35.5 + g.y / 1024}; }
// The point carries longitude in x and latitude in y, while the conversion is given latitude
// first, so the two are swapped in the call.
XY fromLatLon(XY lonLat) {
    XY p;
    I::ConvertLatLonToProject(lonLat.y, lonLat.x, p.x, p.y);
    return p;
}
// Passes the two values in the order the file gives them. A format that writes them the other way
// round must swap before calling this, as the drawing conversion in the test does.
XY fromFile(XY northEast) {
    XY p;
    I::ConvertFileCoordinates(northEast.x, northEast.y, p.x, p.y);
    return p;
}

// Holds one writer per file format and the reader of what the store received. Each writer turns a
// list of forms, already in the file's own coordinates, into a file under the test's data folder
// and returns the path to import.
class ImportRings : public FormatsFixture {
protected:
    // The base fixture is set up first because the registry used here comes from it. A library
    // that fails to register is a fatal failure, so the test body does not run with a missing
    // converter.
    void SetUp() override {
        FormatsFixture::SetUp();
        for (const char* lib : {"libKelvraDXF.so", "libKelvraSm.so", "libShapefileReader.so"})
            ASSERT_EQ(registry.regsvr(lib), 0) << lib;
    }

    // The polygon lists of the layer of that code, in the store's order.
    std::vector<std::vector<XY>> stored(const std::string& code, int group) {
        // One list per stored datum, including one that has no points, so the number of lists can
        // be compared with the number of forms written.
        std::vector<std::vector<XY>> out;
        // The group is part of the lookup because several imports may use the same layer code. A
        // layer that was not stored gives no lists, which the test reports as a wrong count.
        const int slot = ctrl->store().FindGroupSlot(code, group);
        if (slot < 0) return out;
        for (const auto& d : ctrl->store().group(slot).data) {
            std::vector<XY>& list = out.emplace_back();
            for (const auto& p : d.points) list.push_back({p.x, p.y});
        }
        return out;
    }
    // Gives the first layer of type 3, so a list must hold the layers of one import alone. Without
    // such a layer the code is empty.
    static std::string polygonCode(const std::vector<LayerEntry>& layers) {
        for (const LayerEntry& e : layers)
            if (e.Type == 3) return e.Code;
        return {};
    }

    // The files of each format, the forms in order, one polygon a form.
    std::string shapefile(const std::vector<Form>& forms) {
        // One record per form and one part per ring. The references r and part stay valid because
        // their vectors do not grow again until the next turn of the loop that made them.
        std::vector<ShapeRecord> records;
        for (const Form& f : forms) {
            ShapeRecord& r = records.emplace_back();
            for (const Ring& ring : f.rings) {
                ShapePart& part = r.parts.emplace_back();
                // Coordinates go in flat, x and y alternating, so a ring of six points adds twelve
                // numbers to its part.
                for (const XY& p : ring) part.xy.insert(part.xy.end(), {p.x, p.y});
            }
            r.values = {f.name};
        }
        return writeShapefile(data / "s" / "p.shp", SHPT_POLYGON, {"名称"}, records).string();
    }
    std::string mif(const std::vector<Form>& forms) {
        // The header declares the Japanese Windows character set, which is why both files are
        // converted to cp932 when written. It also declares one column, matching the single value
        // of each row in the .mid file.
        std::string body = "Version 300\nCharset \"WindowsJapanese\"\nDelimiter \",\"\n"
                           "CoordSys NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)\nColumns 1\n  名称 Char(60)\nData\n";
        // Attribute rows are tied to regions by position alone, so the two texts are built in the
        // same loop, one row per region.
        std::string mid;
        for (const Form& f : forms) {
            body += "Region " + std::to_string(f.rings.size()) + "\n";
            for (const Ring& ring : f.rings) {
                body += "  " + std::to_string(ring.size()) + "\n";
                for (const XY& p : ring) body += number(p.x) + " " + number(p.y) + "\n";
            }
            mid += std::string("\"") + f.name + "\"\n";
        }
        // The .mid file must share the .mif file's folder and base name, since the .mif path is
        // all the import is given.
        write("m/p.mid", cp932(mid));
        return write("m/p.mif", cp932(body)).string();
    }
    // A DXF file alternates a group code and its value, each on its own line, so the lists passed
    // here must keep an even number of entries.
    static std::string dxfLines(const std::vector<std::string>& codes) {
        std::string text;
        for (const std::string& c : codes) text += c + "\n";
        return text;
    }
    std::string dxfHatches(const std::vector<Form>& forms) {
        std::vector<std::string> l = {"0", "SECTION", "2", "ENTITIES"};
        for (const Form& f : forms) {
            // Group 91 announces how many boundary paths follow and must agree with the loop
            // below, as 93 must agree with the number of vertices in each path.
            l.insert(l.end(), {"0", "HATCH", "8", "H", "10", "0", "20", "0", "30", "0", "2", "SOLID", "70", "1", "71", "0",
                               "91", std::to_string(f.rings.size())});
            for (const Ring& ring : f.rings) {
                // Each ring is a path of its own, so the file itself keeps the rings apart. A
                // doubled closing point is written and counted like the others: 93 is 6 for
                // kSquareTwice.
                l.insert(l.end(), {"92", "2", "72", "0", "73", "1", "93", std::to_string(ring.size())});
                for (const XY& p : ring) l.insert(l.end(), {"10", number(p.x), "20", number(p.y)});
                l.insert(l.end(), {"97", "0"});
            }
            l.insert(l.end(), {"75", "0", "76", "1", "98", "0"});
        }
        l.insert(l.end(), {"0", "ENDSEC", "0", "EOF"});
        return write("h/p.dxf", dxfLines(l)).string();
    }
    std::string dxfPolylines(const std::vector<Form>& forms) {
        std::vector<std::string> l = {"0", "SECTION", "2", "ENTITIES"};
        for (const Form& f : forms) {
            // The entity has room for one ring, so this writer belongs with the one-ring forms.
            const Ring& ring = f.rings.front();
            // The polyline is flagged as closed and its ring lists the closing point as well, so
            // the importer meets both ways of closing at once. Group 90 counts every listed point.
            l.insert(l.end(), {"0", "LWPOLYLINE", "8", "P", "90", std::to_string(ring.size()), "70", "1"});
            for (const XY& p : ring) l.insert(l.end(), {"10", number(p.x), "20", number(p.y)});
        }
        l.insert(l.end(), {"0", "ENDSEC", "0", "EOF"});
        return write("l/p.dxf", dxfLines(l)).string();
    }
    // Lots whose corners name coordinates by number.
    std::string sima(const std::vector<Form>& forms) {
        // Shared by all lots, so a point used twice keeps one number. kSquareTwice names 1 2 3 4 1
        // 1, and kTouching after it names 1 4 3 1 2 5 1, adding only (5, -4) as a new coordinate.
        std::map<XY, int> numbers;
        // Kept as two texts because the coordinate section stands before the lots in the file,
        // while both are filled in a single pass over the corners.
        std::string points, lots;
        int lot = 0;
        for (const Form& f : forms) {
            const std::string n = std::to_string(++lot);
            lots += "D00," + n + ",L" + n + ",\n";
            for (const XY& p : f.rings.front()) {
                // The size is read before the insertion, so numbering starts at 1 and has no gaps.
                // For a point already known, nothing is inserted and its old number is used.
                auto [it, added] = numbers.try_emplace(p, static_cast<int>(numbers.size()) + 1);
                const std::string c = std::to_string(it->second);
                if (added) points += "A01," + c + ",P" + c + "," + number(p.x) + "," + number(p.y) + ",,\n";
                lots += "B01," + c + ",P" + c + ",\n";
            }
            lots += "D99,\n";
        }
        return write("sima/p.sim", cp932("G00,01,現場,\nA00,\n" + points + "A99\n" + lots)).string();
    }
    // DM elements E1 of plane points, six to a body line, seven columns a value.
    std::string dm(const std::string& name, const std::string& layer, const std::vector<Form>& forms) {
        // Pads on the left to seven columns. A longer value is not cut and would shift the columns
        // after it, so coordinates have to stay within seven characters, sign included.
        auto right = [](long v) {
            const std::string s = std::to_string(v);
            return std::string(s.size() < 7 ? 7 - s.size() : 0, ' ') + s;
        };
        std::string text;
        for (const Form& f : forms) {
            const Ring& ring = f.rings.front();
            // The head is a blank line of fixed width, and fields are placed by column. Each
            // replacement must be exactly as long as the field it covers, or the later columns
            // move.
            std::string head(56, ' ');
            head.replace(0, 2, "E1");
            head.replace(2, 4, layer);
            head[20] = '2';
            // The number of body lines, rounded up, in four columns. The 7 points of kTouching
            // give (7 + 5) / 6 = 2, padded to seven columns and cut to the last four.
            head.replace(31, 4, right(static_cast<long>((ring.size() + 5) / 6)).substr(3));
            text += head + "\r\n";
            for (std::size_t k = 0; k < ring.size(); k += 6) {
                std::string body;
                // The cast drops any fraction, so the forms must reach this writer as whole
                // numbers. The last line may hold fewer than six points.
                for (std::size_t j = k; j < std::min(ring.size(), k + 6); ++j)
                    body += right(static_cast<long>(ring[j].x)) + right(static_cast<long>(ring[j].y));
                text += body + "\r\n";
            }
        }
        return write(name, text).string();
    }
    // Areas of a grid-square file, offsets in hundredths of 1/10000 of the square's side.
    std::string htf(const std::vector<Form>& forms) {
        std::string text;
        for (const Form& f : forms) {
            // The count covers the closing points too, since one line follows for every point of
            // the ring.
            text += "%AREA " + std::to_string(f.rings.front().size()) + " 21 00\n";
            for (const XY& p : f.rings.front()) text += number(p.x) + " " + number(p.y) + "\n";
        }
        return write("533945_area.htf", text).string();
    }
    std::string gxml(const std::vector<Form>& forms) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GXML version=\"2.0\">\n"
                           "<MetricGeospace spatialreferencesystem=\"4326\">\n";
        for (const Form& f : forms) {
            text += "<GeometricFeature category=\"区域\"><Geometry><Polygon><OuterBoundary><LinearRing><Coordinates>";
            // x, here the longitude, comes first and a comma separates the pair. The JPGIS writers
            // put y first and separate with a space.
            for (const XY& p : f.rings.front()) text += number(p.x) + "," + number(p.y) + " ";
            text += "</Coordinates></LinearRing></OuterBoundary></Polygon></Geometry></GeometricFeature>\n";
        }
        return write("g/p.xml", text + "</MetricGeospace>\n</GXML>\n").string();
    }
    // First generation: a curve a ring, a surface of one exterior made of it.
    std::string jpgis1(const std::vector<Form>& forms) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GI><dataset>\n";
        // Two passes over the forms: all curves come first, then the surfaces that refer to them.
        // Both passes number from 1, so surface s2 is bounded by curve c2.
        for (std::size_t k = 0; k < forms.size(); ++k) {
            const std::string id = std::to_string(k + 1);
            text += "<GM_Curve id=\"c" + id + "\"><GM_Curve.segment><GM_LineString><GM_LineString.controlPoint><GM_PointArray>";
            // Latitude first, so y is written before x.
            for (const XY& p : forms[k].rings.front())
                text += "<GM_PointArray.column><GM_Position.direct><DirectPosition.coordinate>" + number(p.y) + " " +
                        number(p.x) + "</DirectPosition.coordinate></GM_Position.direct></GM_PointArray.column>";
            text += "</GM_PointArray></GM_LineString.controlPoint></GM_LineString></GM_Curve.segment></GM_Curve>\n";
        }
        for (std::size_t k = 0; k < forms.size(); ++k) {
            const std::string id = std::to_string(k + 1);
            text += "<GM_Surface id=\"s" + id + "\"><GM_Surface.patch><GM_Polygon><GM_Polygon.boundary><GM_SurfaceBoundary>"
                    "<GM_SurfaceBoundary.exterior><GM_Ring><GM_CompositeCurve.generator idref=\"c" + id +
                    "\"/></GM_Ring></GM_SurfaceBoundary.exterior></GM_SurfaceBoundary></GM_Polygon.boundary></GM_Polygon>"
                    "</GM_Surface.patch></GM_Surface>\n";
        }
        return write("j1/p.xml", text + "</dataset></GI>\n").string();
    }
    // Second generation: a feature a form, its first ring the exterior, the others interiors.
    std::string jpgis2(const std::string& name, const std::vector<Form>& forms) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<GI xmlns:jps=\"http://example.org/jpgis/standardSchemas2.1\"><dataset>\n";
        int id = 0;
        for (const Form& f : forms) {
            text += "<Area id=\"a" + std::to_string(++id) + "\"><name>" + f.name +
                    "</name><area><jps:GM_Surface><jps:patch><jps:GM_Polygon><jps:boundary><jps:GM_SurfaceBoundary>";
            // Rings are nested in their feature and not referred to by id. With a form of one ring
            // the result has an exterior and no interior, which is how the document tree import
            // uses it.
            for (std::size_t r = 0; r < f.rings.size(); ++r) {
                const char* role = r == 0 ? "jps:exterior" : "jps:interior";
                text += std::string("<") + role + "><jps:GM_Ring><jps:generator><jps:GM_Curve><jps:segment><jps:GM_LineString>"
                        "<jps:controlPoint><jps:GM_PointArray>";
                for (const XY& p : f.rings[r])
                    text += "<jps:column><jps:direct><jps:coordinate>" + number(p.y) + " " + number(p.x) +
                            "</jps:coordinate></jps:direct></jps:column>";
                text += std::string("</jps:GM_PointArray></jps:controlPoint></jps:GM_LineString></jps:segment></jps:GM_Curve>"
                                    "</jps:generator></jps:GM_Ring></") + role + ">";
            }
            text += "</jps:GM_SurfaceBoundary></jps:boundary></jps:GM_Polygon></jps:patch></jps:GM_Surface></area></Area>\n";
        }
        return write(name, text + "</dataset></GI>\n").string();
    }
    // A text set: a line of the polygon layer's line file a ring, a polygon naming its lines.
    std::string textSet(const std::vector<Form>& forms) {
        std::string arcs = "H,x,x,x,x,x,x,0,0\r\n", polygons = "H,x,x,x,x,x,x,0,0\r\n";
        int arc = 0, id = 0;
        for (const Form& f : forms) {
            polygons += "Xarea," + std::to_string(++id) + "\r\n";
            for (const Ring& ring : f.rings) {
                arcs += "Xa," + std::to_string(++arc) + ",6\r\n";
                for (const XY& p : ring) arcs += number(p.x) + "," + number(p.y) + "\r\n";
                polygons += std::to_string(arc) + "\r\n";
            }
        }
        write("t/a.txt", "TEXT SET\r\na\r\n\r\n\r\n\r\n\r\n9,JGD2000\r\n\r\n\r\n\r\narea.pgn\r\n");
        write("t/layer.txt", cp932("area,面,x,1,2,3,x,x,x,4,5,6\r\n"));
        write("t/area.arc", arcs);
        write("t/area.pgn", polygons);
        // The path goes back without an extension: it names the set, not one of its four files.
        return (data / "t" / "a").string();
    }
    // The scripted reader's records: every ring's points one after another.
    static std::string chained(const Ring& all, const std::string& lead) {
        // The lead is followed by a space and further points by a semicolon, so kSquare begins
        // "data id=1 0 0; 10 0; 10 10".
        std::string line = lead;
        for (std::size_t k = 0; k < all.size(); ++k) line += (k ? "; " : " ") + number(all[k].x) + " " + number(all[k].y);
        return line + "\n";
    }
    std::string script(const std::string& name, const std::string& head, const std::string& lead,
                       const std::vector<Form>& forms) {
        std::string text = head;
        int id = 0;
        for (const Form& f : forms) {
            // The rings are joined with nothing to mark where one ends. Closing points are the
            // sole clue left in the file, which makes the doubled ones and the shared first vertex
            // the hard cases.
            Ring all;
            for (const Ring& ring : f.rings) all.insert(all.end(), ring.begin(), ring.end());
            // Only a plain "data" lead is given a running id. Another lead, such as "polygon 1",
            // is repeated unchanged for each form.
            text += chained(all, lead == "data" ? "data id=" + std::to_string(++id) : lead);
        }
        return write(name, text).string();
    }
};

// Describes one import. The coordinates of a form pass through file before writing, and through
// file and then stored to give the expected result.
struct Row {
    const char* import;
    // Points at the untouched forms, which the test reads again for the expected loops after a
    // copy has been moved into the file's coordinates.
    const std::vector<Form>* forms;
    std::function<XY(XY)> file;    // a form's point as the file writes it
    std::function<XY(XY)> stored;  // what the import makes of what the file writes
    // Writes the file of the forms, imports it and gives the code of its polygons' layer.
    std::function<std::string(const std::vector<Form>&, int group)> run;
};

}  // namespace

// For each row the test moves the forms into the file's coordinates, writes and imports them under
// a group of their own, reads the stored lists back, splits them by the ring rule and compares the
// loops with the expected ones after the same conversions.
TEST_F(ImportRings, WhatEachImportWroteReadsBackAsTheLoopsTheFileDraws) {
    const auto same = [](XY p) { return p; };
    // The lowest form coordinate, -4, becomes 96, so these files hold positive whole numbers.
    const auto plus100 = [](XY p) { return XY{p.x + 100, p.y + 100}; };
    // Takes y before x, the same order in which the latitude and longitude conversion is called.
    const auto importCoordinates = [](XY p) {
        XY q;
        I::ConvertImportCoordinates(p.y, p.x, q.x, q.y);
        return q;
    };
    // The file has x before y, so the pair is swapped before it goes through the file conversion.
    const auto drawing = [](XY p) { return fromFile({p.y, p.x}); };
    // Shared by the runs through their captures. Each run that fills it resets it first, or
    // polygonCode could return the polygon layer of an earlier import.
    std::vector<LayerEntry> layers;
    Feedback none;
    const auto converter = [&](const std::string& path, const char* format, int group) {
        layers.clear();
        EXPECT_TRUE(I::ImportByConverter(map, path, format, false, db(), group, 1, layers)) << ::testing::PrintToString(shown());
        return polygonCode(layers);
    };
    const Row rows[] = {
        {"shapefile", &kRings, same, importCoordinates,
         [&](const auto& forms, int group) {
             layers.clear();
             EXPECT_TRUE(I::ImportShapefile(map, shapefile(forms), false, db(), group, 1, layers));
             return polygonCode(layers);
         }},
        {"MIF regions", &kRings, same, importCoordinates,
         [&](const auto& forms, int group) { return converter(mif(forms), "MIF", group); }},
        {"DXF hatches", &kRings, same, drawing,
         [&](const auto& forms, int group) { return converter(dxfHatches(forms), "DXF", group); }},
        {"JPGIS, second generation, streamed", &kRings, degrees, fromLatLon,
         [&](const auto& forms, int group) {
             // This import is handed a list that already holds one default entry, where the others
             // start from an empty one. The assignment also discards the previous run's layers.
             layers.assign(1, LayerEntry{});
             EXPECT_TRUE(I::ImportJpgisSax(map, jpgis2("j2/p.xml", forms), false, db(), group, 1, layers, "VER2", none));
             return polygonCode(layers);
         }},
        {"DXF closed polylines", &kOneRing, same, drawing,
         [&](const auto& forms, int group) { return converter(dxfPolylines(forms), "DXF", group); }},
        {"SIMA lots", &kOneRing, same, fromFile, [&](const auto& forms, int group) { return converter(sima(forms), "SIMA", group); }},
        {"DM", &kOneRing, plus100, fromFile,
         [&](const auto& forms, int group) {
             // This import hands back no layer list, so the code is spelled out. It contains the
             // layer number 3001 that the writer placed in the head.
             EXPECT_TRUE(I::ImportDmOrHtf(map, dm("dm/p.dm", "3001", forms), "DM", group)) << ::testing::PrintToString(shown());
             return std::string("DM30013");
         }},
        {"HTF areas", &kOneRing, plus100,
         [](XY p) {
             XY q;
             // The square's number matches the start of the file name. Offsets are divided by 100:
             // a form point (10, 0) is written as 110 100 and converted as 1.1 and 1.
             I::ConvertMeshPosition(533945, p.x / 100, p.y / 100, q.x, q.y);
             return q;
         },
         [&](const auto& forms, int group) {
             EXPECT_TRUE(I::ImportDmOrHtf(map, htf(forms), "HTF", group)) << ::testing::PrintToString(shown());
             return std::string("HTF21000");
         }},
        {"SIMA-DM", &kOneRing, plus100, fromFile,
         [&](const auto& forms, int group) {
             layers.clear();
             // Reuses the DM writer with another layer number, but goes through a different
             // import, which does return its layers.
             EXPECT_TRUE(I::ImportGXmlOrSimaDm(map, dm("sdm/p.dm", "0001", forms), "SIMADM", false, db(), group, 1, layers));
             return polygonCode(layers);
         }},
        {"G-XML", &kOneRing, degrees, fromLatLon,
         [&](const auto& forms, int group) {
             layers.clear();
             EXPECT_TRUE(I::ImportGXmlOrSimaDm(map, gxml(forms), "GXML", false, db(), group, 1, layers));
             return polygonCode(layers);
         }},
        {"JPGIS, first generation", &kOneRing, degrees, fromLatLon,
         [&](const auto& forms, int group) {
             layers.assign(1, LayerEntry{});
             EXPECT_TRUE(I::ImportJpgisDom(map, jpgis1(forms), false, db(), group, 1, layers, "VER1", none));
             return polygonCode(layers);
         }},
        {"JPGIS, second generation, document tree", &kOneRing, degrees, fromLatLon,
         [&](const auto& forms, int group) {
             layers.assign(1, LayerEntry{});
             EXPECT_TRUE(I::ImportJpgisDom(map, jpgis2("j3/p.xml", forms), false, db(), group, 1, layers, "VER2", none));
             return polygonCode(layers);
         }},
        {"text set", &kChained, plus100, fromFile,
         [&](const auto& forms, int group) {
             layers.clear();
             EXPECT_TRUE(I::ImportSdf(map, textSet(forms), group, layers)) << ::testing::PrintToString(shown());
             return polygonCode(layers);
         }},
        {"GAU", &kChained, same, [](XY p) { return fromFile({p.y / 1000, p.x / 1000}); },
         [&](const auto& forms, int group) { return converter(script("gau.scr", "layer 3\n", "data", forms), "GAU", group); }},
        {"SXF", &kChained, same, same,
         [&](const auto& forms, int group) {
             layers.clear();
             EXPECT_TRUE(I::ImportSxf(map, script("A001.p21", "layer B 1\n", "polygon 1", forms), group, 1, layers));
             return polygonCode(layers);
         }},
        {"river base map", &kChained, plus100,
         [](XY p) {
             XY q;
             // Uses the same square as the HTF row, but the offsets are passed on undivided.
             I::ConvertMeshPosition(533945, p.x, p.y, q.x, q.y);
             return q;
         },
         [&](const auto& forms, int group) {
             // The line file has a layer and no data. The polygon file's name is in upper case, so
             // its polygons arrive only if the import finds that spelling as well.
             write("533945/k-suiiki.arc", "layer 2 Y\n");
             script("533945/K-SUIIKI.PGN", "layer 3 X\n", "data", forms);
             EXPECT_TRUE(I::ImportRiverBaseMap(map, (data / "533945").string(), false, db(), "河川基盤", group));
             return std::string("KB0003");
         }},
        {"Digital Map 2500", &kChained, same, fromFile,
         [&](const auto& forms, int group) {
             write("09ld345/Road/bld.arc", "datum 0\nlayer 2\n");
             script("09ld345/Road/bld.pgn", "datum 0\nlayer 3 SD250002\n", "data", forms);
             EXPECT_TRUE(I::ImportDigitalMap2500(map, (data / "09ld345").string(), false, db(), "数値地図2500", group));
             return std::string("SD250002");
         }},
        {"Digital Map 25000", &kChained, degrees, fromLatLon,
         [&](const auto& forms, int group) {
             script("53394/a.sal", "layer 3 SD2K0004\n", "data", forms);
             // The import is given the folder, not the file, and the layer code is the one the
             // script declares.
             EXPECT_TRUE(I::ImportDigitalMap25000(map, (data / "53394").string(), false, db(), "数値地図25000", group));
             return std::string("SD2K0004");
         }},
    };
    // Raised before each run, so groups start at 1 and no two imports share one. Rows that write
    // the same layer code therefore cannot see each other's polygons.
    int group = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.import);
        ++group;
        // A copy, because its rings are changed in place. Its loops stay unconverted and are not
        // used; the expected ones are taken from the row's own forms.
        std::vector<Form> forms = *row.forms;
        for (Form& f : forms)
            for (Ring& ring : f.rings)
                for (XY& p : ring) p = row.file(p);
        boxes.clear();
        const std::string code = row.run(forms, group);
        EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
        const auto lists = stored(code, group);
        // Fatal, since the loop below indexes lists by form. It also ends the test for the rows
        // that follow. Forms and lists are matched by position, so the store must keep the file's
        // order.
        ASSERT_EQ(lists.size(), forms.size()) << code;
        for (std::size_t k = 0; k < forms.size(); ++k) {
            SCOPED_TRACE((*row.forms)[k].name);
            const std::vector<XY>& list = lists[k];
            // Pairs of a first index and an index one past the last, into the stored list.
            std::vector<std::pair<int, int>> rings;
            rings::PolygonRingsOfPoints(list, rings);
            // Loops end to end, each closed, and no point left over.
            std::vector<Ring> got;
            // Where the next ring has to begin. For kTouching the 7 drawn points must be stored as
            // 8, since the shared vertex both closes one loop and opens the next, giving [0, 4)
            // and [4, 8).
            int end = 0;
            for (auto [b, e] : rings) {
                EXPECT_EQ(b, end);
                end = e;
                EXPECT_EQ(list[std::size_t(b)], list[std::size_t(e - 1)]) << "ring [" << b << ", " << e << ") open";
                got.push_back(opened(Ring(list.begin() + b, list.begin() + e)));
            }
            // Catches points behind the last ring, such as a second closing point that was stored.
            // A list that yields no rings fails here too, unless it is empty.
            EXPECT_EQ(end, static_cast<int>(list.size()));
            std::vector<Ring> want;
            for (const Ring& loop : (*row.forms)[k].loops) {
                Ring r;
                for (const XY& p : loop) r.push_back(row.stored(row.file(p)));
                // The expected point takes the same conversions as the imported one, which is what
                // allows an exact comparison of doubles.
                want.push_back(opened(r));
            }
            // The order of loops within a polygon is left out of the comparison, but a missing,
            // extra or repeated loop still makes the two sides differ.
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << ::testing::PrintToString(list);
        }
    }
}
