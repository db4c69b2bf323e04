// MIF/MID written by another widely used writer, read here and by its own reader: every
// object, ring and attribute must agree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "common/text/cp932.h"
#include "readers/gmap/gmap_reader.h"
#include "tests/readers/gmap/whole_layers.h"
#include "tests/support/test_paths.h"

using namespace dorn::readers;
using namespace dorn::readers::gmap;

namespace {

struct OgrFeature {
    std::vector<std::pair<std::string, std::string>> fields;
    std::string kind;                                  // the geometry's WKT keyword
    std::vector<std::vector<ReaderPoint>> sequences;   // points, parts or rings in order
};

bool onPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The innermost parenthesised coordinate lists of a WKT text.
std::vector<std::vector<ReaderPoint>> wktSequences(const std::string& wkt) {
    std::vector<std::vector<ReaderPoint>> out;
    std::size_t open = 0;
    while ((open = wkt.find('(', open)) != std::string::npos) {
        const std::size_t close = wkt.find(')', open);
        const std::size_t nested = wkt.find('(', open + 1);
        if (nested != std::string::npos && nested < close) {
            open = nested;
            continue;
        }
        std::string body = wkt.substr(open + 1, close - open - 1);
        for (char& c : body)
            if (c == ',') c = ' ';
        std::istringstream in(body);
        in.imbue(std::locale::classic());
        std::vector<ReaderPoint> seq;
        double x, y;
        while (in >> x >> y) seq.push_back(ReaderPoint{x, y, 0});
        out.push_back(std::move(seq));
        open = close;
    }
    return out;
}

std::vector<OgrFeature> parseOgrinfo(const std::string& text) {
    std::vector<OgrFeature> features;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            features.emplace_back();
            continue;
        }
        if (features.empty() || line.rfind("  ", 0) != 0) continue;
        const std::string body = line.substr(2);
        if (body.rfind("Style = ", 0) == 0) continue;
        const std::size_t type = body.find(" (");
        const std::size_t eq = body.find(") = ");
        if (type != std::string::npos && eq != std::string::npos && type < eq) {
            features.back().fields.emplace_back(body.substr(0, type), body.substr(eq + 4));
            continue;
        }
        const std::size_t space = body.find(' ');
        features.back().kind = body.substr(0, space);
        features.back().sequences = wktSequences(body);
    }
    return features;
}

int32_t layerTypeOf(const std::string& kind) {
    if (kind == "POINT") return LayerPoint;
    if (kind == "LINESTRING" || kind == "MULTILINESTRING") return LayerLine;
    if (kind == "POLYGON" || kind == "MULTIPOLYGON") return LayerPolygon;
    return -1;
}

}  // namespace

// Every object read here against the feature GDAL reads of it: kind, vertices, fields.
static void compareLayers(const ReaderModel& m, const std::vector<OgrFeature>& expected) {
    ASSERT_EQ(m.layers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("object " + std::to_string(i));
        const OgrFeature& want = expected[i];
        const ReaderLayer& got = m.layers[i];
        EXPECT_EQ(got.type, layerTypeOf(want.kind));
        ASSERT_EQ(got.attributeNames.size(), want.fields.size());
        for (std::size_t k = 0; k < want.fields.size(); ++k) EXPECT_EQ(got.attributeNames[k], want.fields[k].first);
        // A region is one record: its rings one after another, each closed, as GDAL has them.
        std::vector<std::vector<ReaderPoint>> records = want.sequences;
        if (got.type == LayerPolygon) {
            std::vector<ReaderPoint> all;
            for (const auto& ring : want.sequences) all.insert(all.end(), ring.begin(), ring.end());
            records.assign(1, all);
        }
        ASSERT_EQ(got.data.size(), records.size());
        for (std::size_t r = 0; r < got.data.size(); ++r) {
            SCOPED_TRACE("record " + std::to_string(r));
            const auto& pts = got.data[r].points;
            ASSERT_EQ(pts.size(), records[r].size());
            for (std::size_t p = 0; p < pts.size(); ++p) {
                EXPECT_NEAR(pts[p].x, records[r][p].x, 1e-9 * (1 + std::fabs(pts[p].x)));
                EXPECT_NEAR(pts[p].y, records[r][p].y, 1e-9 * (1 + std::fabs(pts[p].y)));
            }
            const auto& values = got.data[r].attributes;
            ASSERT_EQ(values.size(), want.fields.size());
            for (std::size_t k = 0; k < values.size(); ++k)
                EXPECT_EQ(dorn::text::cp932ToUtf8(values[k]).value_or("<not CP932>"), want.fields[k].second);
        }
    }
}

static ReaderModel readWhole(const std::filesystem::path& mif) {
    GmapReader reader;
    EXPECT_TRUE(reader.openFile(mif));
    EXPECT_TRUE(reader.readFile()) << reader.lastError();
    return dorn::readers::test::wholeLayers(reader.model());
}

static void compare(const std::filesystem::path& mif, const std::string& infoText) {
    std::vector<OgrFeature> expected;
    for (auto& f : parseOgrinfo(infoText))
        if (!f.kind.empty()) expected.push_back(std::move(f));  // objects without geometry are no layer here
    ASSERT_EQ(expected.size(), 7u);
    const ReaderModel m = readWhole(mif);
    EXPECT_EQ(m.fileXyType, 1);  // "CoordSys Earth Projection 1, 104"
    compareLayers(m, expected);
}

TEST(GdalCompare, MifWrittenByOgr2ogr) {
    if (!onPath("ogr2ogr") || !onPath("ogrinfo")) GTEST_SKIP() << "gdal-bin is not installed";
    // CP932 as asked, and the writer's default: UTF-8 bytes under Charset "Neutral".
    for (const char* encoding : {"-lco ENCODING=CP932", ""}) {
        SCOPED_TRACE(encoding);
        dorn::test::TempDir dir;
        const auto source = dorn::test::dataDir() / "readers/gmap/features.geojson";
        const std::string convert = std::string("ogr2ogr -f \"MapInfo File\" -dsco FORMAT=MIF ") + encoding + " '" +
                                    (dir / "out").string() + "' '" + source.string() + "' 2>&1";
        ASSERT_EQ(std::system(convert.c_str()), 0);
        const auto mif = dir / "out" / "features.mif";
        const std::string info =
            "ogrinfo -al -q '" + mif.string() + "' > '" + (dir / "info.txt").string() + "' 2>&1";
        ASSERT_EQ(std::system(info.c_str()), 0);
        compare(mif, dorn::test::readFile(dir / "info.txt"));
    }
}

namespace {

struct OgrRow {
    std::vector<std::string> values;
    std::string geometry;  // the WKT line
};

// The features `ogrinfo -al -q` prints for fields known by name and order. A text value
// holding line breaks goes on over the next lines, up to the next field or the style line
// that comes before the geometry.
std::vector<OgrRow> ogrRows(const std::string& text, const std::vector<std::string>& names) {
    std::vector<OgrRow> rows;
    std::istringstream in(text);
    std::string line;
    std::size_t next = 0;
    bool inValue = false;
    while (std::getline(in, line)) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            rows.emplace_back();
            next = 0;
            inValue = false;
            continue;
        }
        if (rows.empty()) continue;
        OgrRow& row = rows.back();
        const std::string field = next < names.size() ? "  " + names[next] + " (" : std::string();
        if (!field.empty() && line.rfind(field, 0) == 0 && line.find(") = ") != std::string::npos) {
            row.values.push_back(line.substr(line.find(") = ") + 4));
            ++next;
            inValue = true;
        } else if (line.rfind("  Style = ", 0) == 0) {
            inValue = false;
        } else if (inValue) {
            row.values.back() += "\n" + line;
        } else if (line.rfind("  ", 0) == 0 && row.geometry.empty()) {
            row.geometry = line.substr(2);
        }
    }
    return rows;
}

std::string ogrinfo(const std::filesystem::path& mif, const dorn::test::TempDir& dir) {
    const std::string cmd = "ogrinfo -al -q '" + mif.string() + "' > '" + (dir / "info.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return dorn::test::readFile(dir / "info.txt");
}

std::string withLineEnds(std::string s, const char* eol) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += eol;
        else out += c;
    }
    return out;
}

}  // namespace

// A damaged file is read past what cannot be read: the objects GDAL reads are read alike,
// with their rows, but for those whose numbers GDAL reads by their leading digits, which are
// left out here and counted; GDAL leaves out the object cut short at the end as well.
TEST(GdalCompare, DamagedObjectsAreLeftOutAndTheRestIsRead) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "gdal-bin is not installed";
    dorn::test::TempDir dir;
    const auto mif = dir / "damaged.mif";
    dorn::test::writeFile(mif, "Version 300\nCharset \"WindowsJapanese\"\nDelimiter \",\"\nColumns 2\n  ID Integer\n"
                               "  NAME Char(10)\nData\n\n"
                               "Point 1 2\n"
                               "Line 0 0 10 1%0\n"                      // left out here
                               "Pline 3\n0 0\n1 x\n2 2\n    Pen (1,2,0)\n"  // left out here
                               "Point 3 4\n    Symbol (35,0,12)\n"
                               "Region 1\n  4\n0 0\n10 0\n10 10\n0 0\n"
                               "Pline 2\n5 5\n6 6\n"
                               "Point 5 6\n"
                               "Line 0 0\n");                            // cut after its first point
    dorn::test::writeFile(dir / "damaged.mid", "1,a\n2,b\n3,c\n4,d\n5,e\n6,f\n7,g\n8,h\n");
    const std::string cmd = "ogrinfo -al -q '" + mif.string() + "' > '" + (dir / "info.txt").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<OgrFeature> gdal;
    for (auto& f : parseOgrinfo(dorn::test::readFile(dir / "info.txt")))
        if (!f.kind.empty()) gdal.push_back(std::move(f));
    ASSERT_EQ(gdal.size(), 7u);
    // "1%0" is 1 to GDAL.
    ASSERT_EQ(gdal[1].sequences.size(), 1u);
    ASSERT_EQ(gdal[1].sequences[0].size(), 2u);
    EXPECT_EQ(gdal[1].sequences[0][1].y, 1);
    std::vector<OgrFeature> expected;
    for (std::size_t i : {0, 3, 4, 5, 6}) expected.push_back(gdal[i]);
    const ReaderModel m = readWhole(mif);
    compareLayers(m, expected);
    EXPECT_EQ(dorn::text::cp932ToUtf8(m.unread).value_or(""), "読めなかったのは 図形 3 件 です。読み込めたのは 図形 5 件です。");
}

// Blank lines inside the MID of a two-column table: GDAL stops at the first; read here as
// GDAL reads the same rows without them.
TEST(GdalCompare, BlankLinesInsideTheMidAreNoRows) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "gdal-bin is not installed";
    dorn::test::TempDir dir;
    const std::string mif = "Version 300\nCharset \"WindowsJapanese\"\nDelimiter \",\"\nColumns 2\n  ID Integer\n"
                            "  NAME Char(10)\nData\n\nPoint 1 1\nPoint 2 2\nPoint 3 3\n";
    dorn::test::writeFile(dir / "clean.mif", mif);
    dorn::test::writeFile(dir / "clean.mid", "1,a\n2,b\n3,c\n");
    dorn::test::writeFile(dir / "blank.mif", mif);
    dorn::test::writeFile(dir / "blank.mid", "1,a\n\n2,b\n\r\n3,c\n");
    const std::vector<OgrRow> want = ogrRows(ogrinfo(dir / "clean.mif", dir), {"ID", "NAME"});
    ASSERT_EQ(want.size(), 3u);
    EXPECT_EQ(ogrRows(ogrinfo(dir / "blank.mif", dir), {"ID", "NAME"}).size(), 1u);

    GmapReader reader;
    ASSERT_TRUE(reader.openFile(dir / "blank.mif"));
    ASSERT_TRUE(reader.readFile()) << reader.lastError();
    const ReaderModel m = dorn::readers::test::wholeLayers(reader.model());
    ASSERT_EQ(m.layers.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(m.layers[i].data.at(0).attributes, want[i].values) << i;
    EXPECT_EQ(dorn::text::cp932ToUtf8(m.unread).value_or(""),
              "MID の空行 2 行は属性の行ではないため読み飛ばしました。読み込めたのは 図形 3 件です。");
}

// A one-column table whose last value is empty: its last line is blank, and GDAL reads it as
// the last object's value, as it is read here.
TEST(GdalCompare, TheBlankLastLineOfAOneColumnMidIsTheLastValue) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "gdal-bin is not installed";
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "one.mif", "Version 300\nDelimiter \",\"\nColumns 1\n  NAME Char(10)\nData\n\n"
                                           "Point 1 1\nPoint 2 2\nPoint 3 3\n");
    dorn::test::writeFile(dir / "one.mid", "a\nb\n\n");
    const std::vector<OgrRow> want = ogrRows(ogrinfo(dir / "one.mif", dir), {"NAME"});
    ASSERT_EQ(want.size(), 3u);
    const ReaderModel m = readWhole(dir / "one.mif");
    ASSERT_EQ(m.layers.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(m.layers[i].data.size(), 1u);
        const auto& values = m.layers[i].data[0].attributes;
        EXPECT_EQ(values.empty() ? "" : values[0], want[i].values.at(0));
        EXPECT_EQ(m.layers[i].data[0].points.at(0).x, wktSequences(want[i].geometry).at(0).at(0).x);
    }
    EXPECT_EQ(want[2].values.at(0), "");
    EXPECT_EQ(m.shortfall, "");
    EXPECT_EQ(m.unread, "");
}

// Text fields whose quotes hold line breaks, in files with LF and with CR LF line ends.
TEST(GdalCompare, MidFieldsWithLineBreaks) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "gdal-bin is not installed";
    const std::string mif =
        "Version 300\nCharset \"WindowsJapanese\"\nDelimiter \",\"\n"
        "CoordSys Earth Projection 1, 104\nColumns 3\n  ID Integer\n  NAME Char(60)\n  KIND Char(10)\nData\n\n"
        "Pline 2\n0 0\n1 1\n    Pen (1,2,0)\nPline 2\n2 2\n3 3\n    Pen (1,2,0)\n"
        "Point 4 4\n    Symbol (35,0,12)\nPoint 5 5\n    Symbol (35,0,12)\nPoint 6 6\n    Symbol (35,0,12)\n"
        "Point 7 7\n    Symbol (35,0,12)\n";
    const std::string mid = "1,\"MULTI\n\nLINE\",a\n2,\"MULTI\nLINE2\",b\n"
                            "3,\"say \"\"hi\"\"\n\"\"there\"\"\",c\n4,\"a,b\nc,d\",d\n"
                            "5,\"" + *dorn::text::utf8ToCp932("道路\n区域") + "\",e\n6,plain,f\n";
    const std::vector<std::string> names{"ID", "NAME", "KIND"};
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        dorn::test::TempDir dir;
        dorn::test::writeFile(dir / "multi.mif", withLineEnds(mif, eol));
        dorn::test::writeFile(dir / "multi.mid", withLineEnds(mid, eol));
        const std::vector<OgrRow> want = ogrRows(ogrinfo(dir / "multi.mif", dir), names);
        ASSERT_EQ(want.size(), 6u);

        GmapReader reader;
        ASSERT_TRUE(reader.openFile(dir / "multi.mif"));
        ASSERT_TRUE(reader.readFile()) << reader.lastError();
        const ReaderModel m = dorn::readers::test::wholeLayers(reader.model());
        ASSERT_EQ(m.layers.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE("object " + std::to_string(i));
            ASSERT_EQ(m.layers[i].data.size(), 1u);
            EXPECT_EQ(m.layers[i].type, layerTypeOf(want[i].geometry.substr(0, want[i].geometry.find(' '))));
            const auto& values = m.layers[i].data[0].attributes;
            ASSERT_EQ(values.size(), want[i].values.size());
            for (std::size_t k = 0; k < values.size(); ++k) {
                // A line break inside a value stays as the file writes it; the other reader
                // gives every one of them as LF.
                std::string got = dorn::text::cp932ToUtf8(values[k]).value_or("<not CP932>");
                if (eol[0] == '\r') {
                    for (std::size_t p = got.find('\n'); p != std::string::npos; p = got.find('\n', p + 1))
                        EXPECT_TRUE(p > 0 && got[p - 1] == '\r') << got;
                    std::erase(got, '\r');
                }
                EXPECT_EQ(got, want[i].values[k]);
            }
        }
        EXPECT_EQ(dorn::text::cp932ToUtf8(m.layers[1].data[0].attributes[1]).value_or(""),
                  withLineEnds("MULTI\nLINE2", eol));
    }
}

// A Roundrect whose corner number stands on the next line; the other reader draws corners
// of half that number as radius.
TEST(GdalCompare, RoundrectWithItsRadiusOnTheNextLine) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "gdal-bin is not installed";
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "rr.mif",
                          "Version 300\nDelimiter \",\"\nColumns 1\n  ID Integer\nData\n\n"
                          "Roundrect 0 0 10 4\n    1\n    Pen (1,2,0)\n    Brush (2,16777215,16777215)\n"
                          "Roundrect 20 20 30 26 2\nPoint 5 5\n");
    dorn::test::writeFile(dir / "rr.mid", "1\n2\n3\n");
    const std::vector<OgrRow> want = ogrRows(ogrinfo(dir / "rr.mif", dir), {"ID"});
    ASSERT_EQ(want.size(), 3u);
    GmapReader reader;
    ASSERT_TRUE(reader.openFile(dir / "rr.mif"));
    ASSERT_TRUE(reader.readFile()) << reader.lastError();
    const ReaderModel m = dorn::readers::test::wholeLayers(reader.model());
    ASSERT_EQ(m.layers.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(m.layers[i].data.size(), 1u);
        EXPECT_EQ(m.layers[i].data[0].attributes, std::vector<std::string>{want[i].values.at(0)});
        const auto seqs = wktSequences(want[i].geometry);
        ASSERT_EQ(seqs.size(), 1u);
        const auto& pts = m.layers[i].data[0].points;
        if (i == 2) {
            EXPECT_EQ(m.layers[i].type, LayerPoint);
            EXPECT_EQ(pts.at(0).x, seqs[0].at(0).x);
            continue;
        }
        EXPECT_EQ(m.layers[i].type, LayerPolygon);
        ASSERT_EQ(pts.size(), 2u);
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const ReaderPoint& p : seqs[0]) {
            minX = std::min(minX, p.x), minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
        }
        EXPECT_EQ(pts[0].x, minX);
        EXPECT_EQ(pts[0].y, minY);
        EXPECT_EQ(pts[1].x, maxX);
        EXPECT_EQ(pts[1].y, maxY);
        // The outline starts on the west side, where the south-west corner's arc ends.
        EXPECT_NEAR(m.layers[i].data[0].radius, 2 * (seqs[0][0].y - minY), 1e-9);
        EXPECT_GT(m.layers[i].data[0].radius, 0);
    }
}

// Every record of ours, in order, against every coordinate list of the other's features,
// with the first value of its row; records in all.
static void expectRecordsAsOgrs(const ReaderModel& m, const std::vector<OgrRow>& want, std::size_t records) {
    std::vector<std::pair<std::vector<ReaderPoint>, std::string>> got, expected;
    for (const ReaderLayer& l : m.layers)
        for (const auto& d : l.data) got.emplace_back(d.points, dorn::text::cp932ToUtf8(d.attributes.at(0)).value_or(""));
    for (const OgrRow& row : want)
        for (auto& seq : wktSequences(row.geometry)) expected.emplace_back(std::move(seq), row.values.at(0));
    ASSERT_EQ(got.size(), expected.size());
    ASSERT_EQ(got.size(), records);
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].second, expected[i].second);
        ASSERT_EQ(got[i].first.size(), expected[i].first.size());
        for (std::size_t p = 0; p < got[i].first.size(); ++p) {
            EXPECT_EQ(got[i].first[p].x, expected[i].first[p].x);
            EXPECT_EQ(got[i].first[p].y, expected[i].first[p].y);
        }
    }
}

// A collection whose parts the other reader does not all take: the Line part counts as a
// part and is left out, the clauses between parts count for nothing, and the rest of the
// collection and of the file is read as that reader reads it.
TEST(GdalCompare, CollectionWithALinePart) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "gdal-bin is not installed";
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "c.mif",
                          "Version 300\nDelimiter \",\"\nColumns 1\n  NAME Char(10)\nData\n\n"
                          "Collection 4\n  Region 1\n  4\n0 0\n0 1\n1 1\n0 0\n    Pen (1,2,0)\n"
                          "    Brush (1,0,16777215)\n  Line 0 0 5 5\n    Pen (1,2,0)\n  Pline 3\n0 0\n5 5\n6 7\n"
                          "    Pen (1,2,0)\n  Multipoint 2\n1 2\n3 4\n    Symbol (35,0,12)\n"
                          "Point 9 9\nPline 2\n1 1\n2 2\n");
    dorn::test::writeFile(dir / "c.mid", "c\np\nl\n");
    const std::vector<OgrRow> want = ogrRows(ogrinfo(dir / "c.mif", dir), {"NAME"});
    ASSERT_EQ(want.size(), 3u);
    expectRecordsAsOgrs(readWhole(dir / "c.mif"), want, 6);
}

// A MIF and MID that stop apart: the objects are read with their rows in order as far as
// both go, as the other reader reads them, and the file tells that it stops short.
TEST(GdalCompare, ObjectsAndRowsThatStopApartPairAsFarAsBothGo) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "gdal-bin is not installed";
    const std::string head = "Version 300\nDelimiter \",\"\nColumns 1\n  ID Integer\nData\n\n";
    const struct {
        const char* what;
        std::string body;
        const char* mid;
        std::size_t kept;
    } cases[] = {
        {"the MIF cut between objects", "Point 1 2\nPline 2\n0 0\n5 5\n", "1\n2\n3\n", 2},
        {"the MID shorter", "Point 1 2\nPoint 3 4\nRegion 1\n  4\n0 0\n1 0\n1 1\n0 0\n", "1\n", 1},
        {"an object line written twice", "Point 1 2\nPoint 3 4\nPoint 3 4\nPline 2\n0 0\n5 5\n", "1\n2\n3\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dorn::test::TempDir dir;
        dorn::test::writeFile(dir / "apart.mif", head + c.body);
        dorn::test::writeFile(dir / "apart.mid", c.mid);
        const std::vector<OgrRow> want = ogrRows(ogrinfo(dir / "apart.mif", dir), {"ID"});
        ASSERT_EQ(want.size(), c.kept);
        const ReaderModel m = readWhole(dir / "apart.mif");
        expectRecordsAsOgrs(m, want, c.kept);
        EXPECT_EQ(dorn::text::cp932ToUtf8(m.shortfall).value_or(""), "図形 " + std::to_string(c.kept) + " 件");
    }
}
