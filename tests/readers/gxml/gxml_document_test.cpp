/*
 * Tests GXmlReader on the model it fills, and the small text rules for names, colours, patterns
 * and coordinates. A document goes through init, openFile, readFile and closeFile; layers are
 * named from the categories of feature and geometry, and one of the same name and kind is filled
 * further by later reads. Names, attributes and texts come out in CP932 from both encodings tried,
 * so they are turned into UTF-8 where they hold Japanese. A document that fails to open or read
 * adds no layer.
 */
#include <gtest/gtest.h>

#include "common/text/cp932.h"
#include "readers/gxml/gxml_reader.h"
#include "tests/support/test_paths.h"

using namespace dorn::readers;
using namespace dorn::readers::gxml;
using Values = std::vector<std::string>;

namespace {

std::string utf8(const std::string& cp932) { return dorn::text::cp932ToUtf8Lossy(cp932); }

// Checks with EXPECT, as gtest's fatal assertions cannot be used in a function that returns a
// value. Each call runs init again on the same reader, which must not drop the layers read before.
GXmlReader& readFixture(GXmlReader& r, const std::filesystem::path& file) {
    EXPECT_TRUE(r.init());
    EXPECT_TRUE(r.openFile(file)) << r.lastError().message;
    EXPECT_TRUE(r.readFile());
    EXPECT_TRUE(r.closeFile());
    return r;
}

}  // namespace

TEST(GXmlDocument, LayersFromCategoriesAndGeometryKinds) {
    GXmlReader r;
    readFixture(r, dorn::test::dataDir() / "readers/gxml/features.xml");
    const ReaderModel& m = r.model();
    EXPECT_EQ(m.fileType, "TYPE_G-XML");
    EXPECT_EQ(m.fileXyType, 9);
    EXPECT_EQ(m.coordTypeWJ, 1);
    // Name and kind are gathered in one list so that a single ASSERT fixes count and order, on
    // which the indexes 0 to 4 below rely.
    std::vector<std::pair<std::string, int32_t>> layers;
    for (const auto& l : m.layers) {
        layers.emplace_back(utf8(l.name), l.type);
        EXPECT_EQ(l.code, "");
    }
    const std::vector<std::pair<std::string, int32_t>> want{
        {"施設.庁舎", LayerPoint}, {"道路.中心線", LayerLine}, {"未定義レイヤ.線", LayerLine},
        {"区域.面", LayerPolygon}, {"注記.地名", LayerText},
    };
    ASSERT_EQ(layers, want);

    const ReaderLayer& point = m.layers[0];
    ASSERT_EQ(point.data.size(), 2u);  // one record per Coordinates child
    EXPECT_EQ(point.data[0].points.size(), 1u);
    EXPECT_EQ(point.data[0].points[0].x, 100.5);
    EXPECT_EQ(point.data[0].points[0].y, 200.25);
    EXPECT_EQ(point.data[1].points[0].x, 101);
    ASSERT_EQ(point.attributeNames.size(), 1u);
    EXPECT_EQ(utf8(point.attributeNames[0]), "名称");
    // The record of the second Coordinates carries the feature's property too.
    ASSERT_EQ(point.data[1].attributes.size(), 1u);
    EXPECT_EQ(utf8(point.data[1].attributes[0]), "市役所");
    EXPECT_EQ(r.layerInfo(0, 1), 0x10);
    EXPECT_EQ(r.layerInfo(0, 2), 0x20);
    EXPECT_EQ(r.layerInfo(0, 3), 0x30);  // a PointStyle without colour changes nothing

    const ReaderLayer& road = m.layers[1];
    EXPECT_EQ(road.attributeNames, (Values{"A", "B", "C"}));
    ASSERT_EQ(road.data.size(), 2u);
    EXPECT_EQ(road.data[0].attributes, (Values{"a1", "b1", "c1"}));
    EXPECT_EQ(road.data[1].attributes, (Values{"a2", "", "c2"}));
    ASSERT_EQ(road.data[0].points.size(), 3u);
    EXPECT_EQ(road.data[0].points[2].y, 10);
    ASSERT_EQ(road.data[1].points.size(), 2u);
    EXPECT_EQ(road.data[1].points[1].x, 6);
    // the second feature's rendering rule is ignored
    EXPECT_EQ(r.layerInfo(1, 1), 0xFF);
    EXPECT_EQ(r.layerInfo(1, 2), 0x80);
    EXPECT_EQ(r.layerInfo(1, 3), 0);
    EXPECT_EQ(r.layerInfo(1, 4), 1);

    const ReaderLayer& unnamed = m.layers[2];
    ASSERT_EQ(unnamed.data[0].points.size(), 3u);
    EXPECT_EQ(unnamed.data[0].points[2].x, 3);  // a lone last number pairs with 0
    EXPECT_EQ(unnamed.data[0].points[2].y, 0);
    EXPECT_TRUE(unnamed.data[0].attributes.empty());

    const ReaderLayer& area = m.layers[3];
    ASSERT_EQ(area.data.size(), 1u);  // outer boundary only; a polygon without a ring adds nothing
    EXPECT_EQ(area.data[0].points.size(), 5u);
    EXPECT_EQ(r.layerInfo(3, 1), 0x0A);  // the face colour replaces the line colour
    EXPECT_EQ(r.layerInfo(3, 3), 0x0C);
    EXPECT_EQ(r.layerInfo(3, 4), 3);
    EXPECT_EQ(r.layerInfo(3, 5), 3);

    const ReaderLayer& names = m.layers[4];
    ASSERT_EQ(names.texts.size(), 1u);
    EXPECT_TRUE(names.attributeNames.empty());  // annotations take no properties
    EXPECT_EQ(utf8(names.texts[0].text), "霞が関");
    EXPECT_EQ(names.texts[0].x, 50);
    EXPECT_EQ(names.texts[0].y, 60);
    EXPECT_EQ(r.layerInfo(4, 1), 0);  // a six-digit colour reads as black

    // Info numbers run from 1 to 5 and layer indexes here from 0 to 4; the values just outside
    // give -1.
    for (int bad : {0, 6, -1}) EXPECT_EQ(r.layerInfo(0, bad), -1);
    EXPECT_EQ(r.layerInfo(5, 1), -1);
    EXPECT_EQ(r.layerInfo(-1, 1), -1);
}

// One reader takes three documents in turn. The same file twice gives 5 layers with twice the
// records, 2 and 2 in layer 1; the third document brings a new name and so a sixth layer.
TEST(GXmlDocument, LayersAccumulateOverReads) {
    GXmlReader r;
    const auto file = dorn::test::dataDir() / "readers/gxml/features.xml";
    readFixture(r, file);
    readFixture(r, file);
    ASSERT_EQ(r.model().layers.size(), 5u);  // same names and kinds: the same layers
    EXPECT_EQ(r.model().layers[1].data.size(), 4u);

    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "other.xml",
                          "<G><MetricGeospace spatialreferencesystem=\"4326\"><Point category=\"x\">"
                          "<Coordinates>1,2</Coordinates></Point></MetricGeospace></G>");
    readFixture(r, dir / "other.xml");
    ASSERT_EQ(r.model().layers.size(), 6u);
    // a parent of another name adds nothing to the name
    EXPECT_EQ(utf8(r.model().layers[5].name), "未定義レイヤ.x");
    // Unlike the layers, the reference codes do not pile up: the last document read replaces the 9
    // and 1 of the fixture.
    EXPECT_EQ(r.model().fileXyType, 20);
    EXPECT_EQ(r.model().coordTypeWJ, 0);
}

// 30161 and 30179 give 1 and 19, the code less 30160, so 30160 and 30180 lie just outside the
// range. No attribute at all is accepted and gives -1.
TEST(GXmlDocument, SpatialReferenceCodes) {
    struct Case { const char* attribute; bool ok; int32_t xy, wj; };
    const Case cases[] = {
        {"", true, -1, 1},
        {" spatialreferencesystem=\"4301\"", true, 20, 1},
        {" spatialreferencesystem=\"4326\"", true, 20, 0},
        {" spatialreferencesystem=\"30161\"", true, 1, 1},
        {" spatialreferencesystem=\"30179\"", true, 19, 1},
        {" spatialreferencesystem=\"30160\"", false, 0, 0},
        {" spatialreferencesystem=\"30180\"", false, 0, 0},
        {" spatialreferencesystem=\"2451\"", false, 0, 0},
        {" spatialreferencesystem=\"EPSG\"", false, 0, 0},
    };
    dorn::test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        dorn::test::writeFile(dir / "a.xml", std::string("<G><MetricGeospace") + c.attribute +
                                                 "><Point><Coordinates>1,2</Coordinates></Point></MetricGeospace></G>");
        // A new reader for each case: a refused code leaves both values at 0 and no layer, which
        // could not be seen on a reader that had already read a document.
        GXmlReader r;
        ASSERT_TRUE(r.init());
        ASSERT_TRUE(r.openFile(dir / "a.xml"));
        EXPECT_EQ(r.readFile(), c.ok);
        EXPECT_EQ(r.model().fileXyType, c.xy);
        EXPECT_EQ(r.model().coordTypeWJ, c.wj);
        EXPECT_EQ(r.model().layers.size(), c.ok ? 1u : 0u);
    }
}

TEST(GXmlDocument, DocumentsThatCannotBeRead) {
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "open.xml", "<G><MetricGeospace><Point>");
    dorn::test::writeFile(dir / "nogeo.xml", "<G><Point><Coordinates>1,2</Coordinates></Point></G>");
    GXmlReader r;
    EXPECT_FALSE(r.openFile(dir / "nogeo.xml"));  // no document object before init
    ASSERT_TRUE(r.init());
    EXPECT_FALSE(r.openFile(dir / "open.xml"));
    EXPECT_FALSE(r.lastError().message.empty());
    EXPECT_FALSE(r.readFile());
    EXPECT_FALSE(r.openFile(dir / "missing.xml"));
    ASSERT_TRUE(r.openFile(dir / "nogeo.xml"));
    // The document is well formed and opens; it is refused here because its Point is not inside a
    // MetricGeospace.
    EXPECT_FALSE(r.readFile());
    EXPECT_TRUE(r.model().layers.empty());
    EXPECT_TRUE(r.closeFile());
    EXPECT_FALSE(r.readFile());
}

TEST(GXmlDocument, TextRules) {
    struct Name { const char* raw; int32_t type; const char* shown; };
    const Name names[] = {
        {".", LayerLine, "未定義レイヤ.線"}, {"道路.中心線", LayerLine, "道路.中心線"},
        {"道路.", LayerPoint, "道路.点"},     {".庁舎", LayerPolygon, "未定義レイヤ.庁舎"},
        {"x.", LayerCircle, "x.円"},          {"x.", LayerText, "x.注記"},
    };
    // The name is split at the dot and an empty half is filled in: the first with the undefined
    // layer name, the second with a word for the kind, so 道路. as points gives 道路.点. The result is
    // compared as UTF-8 directly, while the names in the model are CP932.
    for (const Name& n : names) EXPECT_EQ(GXmlLayers::displayName(n.raw, n.type), n.shown);

    struct Colour { const char* text; int r, g, b; };
    const Colour colours[] = {
        {"#FF8000", 255, 128, 0}, {"#ff8000", 255, 128, 0}, {"#12345", 0, 0, 0},
        {"FF80001", 0, 0, 0},     {"#GG0000", 0, 0, 0},      {"", 0, 0, 0},
    };
    for (const Colour& c : colours) {
        SCOPED_TRACE(c.text);
        LayerStyle s;
        // The 9s show that a bad text sets black: parts left alone would still read 9. #12345 is a
        // digit short, and FF80001 has the right length but no # in front.
        s.red = s.green = s.blue = 9;
        s = colourOf(c.text, s);
        EXPECT_EQ(s.red, c.r);
        EXPECT_EQ(s.green, c.g);
        EXPECT_EQ(s.blue, c.b);
    }
    // The second argument is what an unknown word gives back: dash in small letters is not a known
    // pattern, so 7 returns.
    EXPECT_EQ(linePatternCode("DASHDOT", 7), 3);
    EXPECT_EQ(linePatternCode("dash", 7), 7);
    EXPECT_EQ(facePatternCode("HS_NONE", 1), 7);
    EXPECT_EQ(facePatternCode("HS_SOLID", 1), 0);
    EXPECT_EQ(facePatternCode("HATCH", 1), 1);

    EXPECT_TRUE(coordinatePairs(" , ").empty());
    // Commas and spaces both separate, and a word that is not a number reads as 0: 1e2, x and 3
    // give (100, 0) and (3, 0), the last y being filled in.
    const auto p = coordinatePairs("1e2,x 3");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].x, 100);
    EXPECT_EQ(p[0].y, 0);
    EXPECT_EQ(p[1].x, 3);
}

namespace {

// One document in the encoding it declares: escapes in categories, property names and
// values, and characters of the NEC and IBM rows of code page 932.
std::string escapesDocument(const std::string& encoding) {
    // The named, decimal and hexadecimal escapes stand for the same ampersand (hex 26 is 38), so
    // all three forms have to come out alike.
    const std::string utf8 =
        "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n"
        "<GXML><MetricGeospace spatialreferencesystem=\"4301\">\n"
        " <GeometricFeature category=\"道&amp;路①\">\n"
        "  <Property propertytypename=\"名&#38;前\">国道&#x26;1号 &lt;㈱&gt;</Property>\n"
        "  <Property propertytypename=\"&lt;種別&gt;\">Ⅲ&amp;髙</Property>\n"
        "  <Geometry><LineString category=\"中心&#x26;線\"><Coordinates>1,2 3,4</Coordinates></LineString></Geometry>\n"
        " </GeometricFeature>\n"
        " <Annotation category=\"注&amp;記&lt;\"><Coordinates>5,6</Coordinates><Content>A&amp;B&lt;①</Content></Annotation>\n"
        "</MetricGeospace></GXML>\n";
    // The bytes must match the encoding declared in the first line. The dereference relies on
    // every character above having a CP932 form.
    return encoding == "UTF-8" ? utf8 : *dorn::text::utf8ToCp932(utf8);
}

}  // namespace

TEST(GXmlDocument, EscapesAndJapaneseCharactersReachTheModel) {
    dorn::test::TempDir dir;
    for (const std::string encoding : {"UTF-8", "Shift_JIS"}) {
        SCOPED_TRACE(encoding);
        dorn::test::writeFile(dir / "doc.xml", escapesDocument(encoding));
        GXmlReader r;
        readFixture(r, dir / "doc.xml");
        const ReaderModel& m = r.model();
        ASSERT_EQ(m.layers.size(), 2u);
        const ReaderLayer& road = m.layers[0];
        EXPECT_EQ(utf8(road.name), "道&路①.中心&線");
        ASSERT_EQ(road.attributeNames.size(), 2u);
        EXPECT_EQ(utf8(road.attributeNames[0]), "名&前");
        EXPECT_EQ(utf8(road.attributeNames[1]), "<種別>");
        ASSERT_EQ(road.data.size(), 1u);
        ASSERT_EQ(road.data[0].attributes.size(), 2u);
        EXPECT_EQ(utf8(road.data[0].attributes[0]), "国道&1号 <㈱>");
        EXPECT_EQ(utf8(road.data[0].attributes[1]), "Ⅲ&髙");
        const ReaderLayer& notes = m.layers[1];
        // An annotation has no feature around it, so the first half is the default name.
        EXPECT_EQ(utf8(notes.name), "未定義レイヤ.注&記<");
        ASSERT_EQ(notes.texts.size(), 1u);
        EXPECT_EQ(utf8(notes.texts[0].text), "A&B<①");
    }
}

// A document that cannot be read whole loads nothing: no layer from the part before the
// fault.
TEST(GXmlDocument, UndecodableOrCutDocumentsFailTheLoad) {
    const std::string sjis = escapesDocument("Shift_JIS");
    const std::string utf8 = escapesDocument("UTF-8");
    // The two encodings differ in byte length, so each text gets its own offset. It lies after the
    // complete feature, which would show up as a layer if the part before the fault were kept.
    const std::size_t sjisAt = sjis.find("<Annotation"), utf8At = utf8.find("<Annotation");
    // 0x81 opens a two-byte character, but the quote after it (0x22) cannot be its second byte.
    // The cut 20 bytes further on ends inside the Annotation start tag.
    const std::pair<const char*, std::string> cases[] = {
        {"byte 0x80 in Shift_JIS", sjis.substr(0, sjisAt) + "<Annotation>\x80</Annotation>" + sjis.substr(sjisAt)},
        {"lone lead byte in Shift_JIS", sjis.substr(0, sjisAt) + "<x a=\"\x81\"/>" + sjis.substr(sjisAt)},
        {"byte 0xFF in UTF-8", utf8.substr(0, utf8At) + "<Content>\xFF</Content>" + utf8.substr(utf8At)},
        {"cut in the middle", sjis.substr(0, sjisAt + 20)},
        {"cut in the middle, UTF-8", utf8.substr(0, utf8.size() / 2)},
    };
    dorn::test::TempDir dir;
    for (const auto& [what, doc] : cases) {
        SCOPED_TRACE(what);
        dorn::test::writeFile(dir / "bad.xml", doc);
        GXmlReader r;
        ASSERT_TRUE(r.init());
        EXPECT_FALSE(r.openFile(dir / "bad.xml"));
        EXPECT_FALSE(r.lastError().message.empty());
        EXPECT_FALSE(r.readFile());
        EXPECT_TRUE(r.model().layers.empty());
    }
}
