/*
 * Checks the first-generation reader, which resolves references between elements: curves may refer
 * to points, orientable curves to curves, surfaces to curves, and features to the geometry that
 * takes their attributes. The sample is compared with XPath counts and with fixed values, and
 * small documents made by the helpers below cover one rule each. Two kinds of fault are kept apart
 * throughout: a malformed number drops one element and the read goes on, while a missing part of
 * the structure ends the read with false. Records made before such an end, or before a stop by the
 * user, stay in the lists.
 */
#include <gtest/gtest.h>

#include "app/jpgis/jpgis_import.h"
#include "tests/app/jpgis/jpgis_test_support.h"
#include "tests/support/test_paths.h"

using namespace dorn::jpgis;
using dorn::jpgis::test::ScriptedProgress;
using dorn::jpgis::test::gen1Sample;
using Strings = std::vector<std::string>;
using Doubles = std::vector<double>;

namespace {

// The name changes only the outer element, for the spelling variants; the levels inside keep their
// plain names. The coordinate text holds latitude, then longitude.
std::string point(const std::string& id, const std::string& coordinate, const std::string& name = "GM_Point") {
    return "<" + name + " id=\"" + id + "\"><GM_Point.position><DirectPosition><DirectPosition.coordinate>" +
           coordinate + "</DirectPosition.coordinate></DirectPosition></GM_Point.position></" + name + ">";
}

// An entry that starts with "ref:" becomes a column that refers to a point by id, any other entry
// a column with its own coordinate: {"1 1", "ref:p1"} gives one of each. An empty id leaves the
// attribute out altogether.
std::string curve(const std::string& id, const std::vector<std::string>& coordinates, const std::string& name = "GM_Curve") {
    std::string s = "<" + name + (id.empty() ? "" : " id=\"" + id + "\"") +
                    "><GM_Curve.segment><GM_LineString><GM_LineString.controlPoint><GM_PointArray>";
    for (const auto& c : coordinates)
        s += c.starts_with("ref:") ? "<GM_PointArray.column><GM_Position.indirect><GM_PointRef.point idref=\"" +
                                         c.substr(4) + "\"/></GM_Position.indirect></GM_PointArray.column>"
                                   : "<GM_PointArray.column><GM_Position.direct><DirectPosition.coordinate>" + c +
                                         "</DirectPosition.coordinate></GM_Position.direct></GM_PointArray.column>";
    return s + "</GM_PointArray></GM_LineString.controlPoint></GM_LineString></GM_Curve.segment></" + name + ">";
}

struct Gen1Read {
    dorn::test::TempDir dir;
    jpgis_import reader;
    bool ok = false;
    Gen1Read(const std::string& body, bool attributes = true, const std::string& head = "<?xml version=\"1.0\"?>\n") {
        dorn::test::writeFile(dir / "in.xml", head + body);
        reader.setLogFile(dir / "ImportErr.log");
        ok = reader.FileOpen(dir / "in.xml", attributes);
    }
    // Returns an empty text when no log was written, so it can be used in failure messages after a
    // read that went well.
    std::string log() const {
        return std::filesystem::exists(dir / "ImportErr.log") ? dorn::test::readFile(dir / "ImportErr.log") : "";
    }
};

std::string gi(const std::string& inner) { return "<GI><dataset>" + inner + "</dataset></GI>"; }

}  // namespace

TEST(JpgisFirstGeneration, SampleAgreesWithXPathCounts) {
    if (!dorn::jpgis::test::haveXmllint()) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    jpgis_import r;
    ASSERT_TRUE(r.FileOpen(gen1Sample(), true));
    // Points whose first two numbers are both above 0.
    const std::string c = "normalize-space(.//DirectPosition.coordinate)";
    // The appended blank lets the second number be cut out whether or not a third one follows:
    // from "35.5 139.25" the rest is "139.25 ", and the part before its blank is 139.25.
    const std::string positive = "//GM_Point[number(substring-before(" + c + ",' '))>0 and number(substring-before(concat(substring-after(" + c + ",' '),' '),' '))>0]";
    EXPECT_EQ(r.PointCount(), dorn::jpgis::test::xpathCount(gen1Sample(), positive));
    // Curves and orientable curves share one list, the curves first, as the checks of the first
    // and last id below confirm. Curves without id are left out of both counts.
    EXPECT_EQ(r.LineCount(), dorn::jpgis::test::xpathCount(gen1Sample(), "//GM_Curve[@id]") +
                                 dorn::jpgis::test::xpathCount(gen1Sample(), "//GM_OrientableCurve[@id]"));
    EXPECT_EQ(r.PolygonCount(), dorn::jpgis::test::xpathCount(gen1Sample(), "//GM_Surface"));
    using dorn::jpgis::test::xpath;
    EXPECT_EQ(r.points().front().Id, xpath(gen1Sample(), "string((" + positive + ")[1]/@id)"));
    EXPECT_EQ(r.points().back().Id, xpath(gen1Sample(), "string((" + positive + ")[last()]/@id)"));
    EXPECT_EQ(r.lines().front().Id, xpath(gen1Sample(), "string((//GM_Curve[@id])[1]/@id)"));
    EXPECT_EQ(r.lines().back().Id, xpath(gen1Sample(), "string((//GM_OrientableCurve)[last()]/@id)"));
    EXPECT_EQ(r.LayerName(), xpath(gen1Sample(), "string(//CI_Citation.title)"));
}

TEST(JpgisFirstGeneration, SampleGeometryAndAttributes) {
    jpgis_import r;
    ASSERT_TRUE(r.FileOpen(gen1Sample(), true));
    EXPECT_EQ(r.LayerName(), "河川サンプル");

    ASSERT_EQ(r.PointCount(), 3);
    const auto& p = r.points();
    EXPECT_EQ(p[0].Id, "p1");
    EXPECT_DOUBLE_EQ(p[0].X, 139.25);
    EXPECT_DOUBLE_EQ(p[0].Y, 35.5);
    EXPECT_DOUBLE_EQ(p[1].X, 139.3) << "two blanks inside the position";
    EXPECT_DOUBLE_EQ(p[2].X, 139.4) << "a third number changes nothing";
    EXPECT_DOUBLE_EQ(p[2].Y, 35.7);

    ASSERT_EQ(r.LineCount(), 5) << "the curve without id is dropped";
    const auto& l = r.lines();
    EXPECT_EQ(l[0].Id, "c1");
    // Four columns give three positions, since the reference that finds nothing adds none. The
    // second value, 139.25, is that of point p1.
    EXPECT_EQ(l[0].X, (Doubles{139.0, 139.25, 139.1})) << "direct, by reference, unresolved (none), after a tab";
    EXPECT_EQ(l[0].Y, (Doubles{35.0, 35.5, 35.1}));
    EXPECT_EQ(l[1].X, (Doubles{140.0, 140.1, 140.1}));
    // Indices 0 to 2 are the plain curves, so the orientable ones start at 3. Both are built from
    // the curve at index 1.
    EXPECT_EQ(l[3].Id, "oc1");
    EXPECT_EQ(l[3].X, (Doubles{140.1, 140.1, 140.0})) << "orientation - reverses";
    EXPECT_EQ(l[3].Y, (Doubles{36.1, 36.0, 36.0}));
    EXPECT_EQ(l[4].Id, "oc2");
    EXPECT_EQ(l[4].X, l[1].X) << "orientation + keeps the order";
    EXPECT_EQ(l[4].Y, l[1].Y);

    ASSERT_EQ(r.PolygonCount(), 1);
    const JpgisShape& s = r.polygons()[0];
    EXPECT_EQ(s.Id, "s1");
    EXPECT_EQ(s.X, (Doubles{140.0, 140.1, 140.1, 140.0, 139.95, 140.0}))
        << "the exterior's generators joined as one ring, the shared end once, no hole";
    // Read together with X, the ring starts and ends at 140.0, 36.0, so the six positions describe
    // five corners.
    EXPECT_EQ(s.Y, (Doubles{36.0, 36.0, 36.1, 36.1, 36.05, 36.0}));

    // Attributes go to the first unassigned record each feature refers to.
    EXPECT_EQ(p[0].AtrNames, (Strings{"name", "kind", "position"}));
    // An element that refers to geometry becomes an attribute too, with the id it refers to as its
    // value: position holds p1.
    EXPECT_EQ(p[0].AtrValues, (Strings{"Alpha & Co", "1", "p1"}));
    EXPECT_EQ(l[0].AtrNames, (Strings{"name", "width", "centerline"}));
    EXPECT_EQ(l[0].AtrValues, (Strings{"First, river", "5.5", "c1"})) << "the second river finds c1 taken";
    EXPECT_EQ(s.AtrValues, (Strings{"Lake", "s1"}));
    EXPECT_EQ(p[1].AtrValues, Strings{""}) << "a record no feature refers to";
    // Names and values keep the same length, one empty text each, so code that walks them in pairs
    // needs no special case for records without attributes.
    EXPECT_EQ(p[1].AtrNames, Strings{""});
}

TEST(JpgisFirstGeneration, WithoutAttributesEveryRecordHoldsOneEmptyPair) {
    jpgis_import r;
    ASSERT_TRUE(r.FileOpen(gen1Sample(), false));
    auto empty = [](const auto& rec) { return rec.AtrValues == Strings{""} && rec.AtrNames == Strings{""}; };
    for (const auto& p : r.points()) EXPECT_TRUE(empty(p)) << p.Id;
    for (const auto& l : r.lines()) EXPECT_TRUE(empty(l)) << l.Id;
    for (const auto& s : r.polygons()) EXPECT_TRUE(empty(s)) << s.Id;
}

TEST(JpgisFirstGeneration, DocumentShapes) {
    const std::string p1 = point("p1", "35.5 139.25");
    struct Case {
        const char* what;
        std::string head, body;
        bool ok;
        long points, lines;
    };
    // In the third case the two elements spelled point replace the list that held p1, so the
    // result is 2 and not 3. The last case has all its levels but no text in the coordinate: the
    // point is dropped quietly and the read still succeeds, whereas a missing level is a failure.
    const Case cases[] = {
        {"no declaration", "", gi(p1), true, 1, 0},
        {"a comment before the root", "<!-- made by hand -->\n", gi(p1), true, 1, 0},
        {"a point element empties the GM_Point list", "<?xml version='1.0'?>",
         gi(p1 + point("q1", "35.6 139.3", "point") + point("q2", "35.7 139.4", "point")), true, 2, 0},
        {"prefixed curves are not read beside unprefixed ones", "",
         "<GI xmlns:jps='u'><dataset>" + curve("c1", {"1 1", "2 2"}) + curve("j1", {"1 1"}, "jps:GM_Curve") +
             "</dataset></GI>",
         true, 0, 1},
        {"the root's prefix is the third spelling", "",
         "<g:GI xmlns:g='u'><g:dataset>" + point("p1", "35.5 139.25", "g:GM_Point") + "</g:dataset></g:GI>", true, 1, 0},
        {"a point without coordinate is dropped", "", gi("<GM_Point id='e'><a><b><DirectPosition.coordinate/></b></a></GM_Point>"),
         true, 0, 0},
    };
    for (const Case& c : cases) {
        Gen1Read r(c.body, true, c.head);
        EXPECT_EQ(r.ok, c.ok) << c.what << "\n" << r.log();
        EXPECT_EQ(r.reader.PointCount(), c.points) << c.what;
        EXPECT_EQ(r.reader.LineCount(), c.lines) << c.what;
    }
}

TEST(JpgisFirstGeneration, ReferencesThatResolveToNothing) {
    // The curve without id is dropped although its positions are good, which leaves c1 and o1 as
    // the two lines. The reference c9 of o1 matches no curve at all.
    Gen1Read r(gi(point("p1", "35.5 139.25") + curve("c1", {"ref:ghost"}) + curve("", {"1 1", "2 2"}) +
              "<GM_OrientableCurve id='o1'><GM_OrientablePrimitive.primitive idref='c9'/></GM_OrientableCurve>"
              "<GM_Surface gml_like='first' id='s1'><x><GM_Ring><GM_CompositeCurve.generator idref='ghost'/>"
              "<GM_CompositeCurve.generator idref='c1'/></GM_Ring></x></GM_Surface>"));
    ASSERT_TRUE(r.ok) << r.log();
    ASSERT_EQ(r.reader.LineCount(), 2);
    // The record is kept with a single 0 as its position instead of an empty list, so a lone 0 can
    // mean that nothing was resolved.
    EXPECT_EQ(r.reader.lines()[0].X, Doubles{0}) << "a curve whose only point reference finds nothing";
    EXPECT_EQ(r.reader.lines()[1].Id, "o1");
    EXPECT_EQ(r.reader.lines()[1].X, Doubles{0});
    ASSERT_EQ(r.reader.PolygonCount(), 1);
    EXPECT_EQ(r.reader.polygons()[0].Id, "first") << "a surface's first attribute, whatever its name";
    EXPECT_EQ(r.reader.polygons()[0].X, Doubles{0});
}

TEST(JpgisFirstGeneration, OrientableCurveTakesTheLastCurveOfItsIdAndCanComeAlone) {
    // Two curves share the id c. The orientable curve must take the later one, 5 6 7, and turn it
    // round to 7 6 5; the earlier one would give 2 1.
    Gen1Read twice(gi(curve("c", {"1 1", "2 2"}) + curve("c", {"5 5", "6 6", "7 7"}) +
                  "<GM_OrientableCurve id='o'><GM_OrientablePrimitive.orientation>−</GM_OrientablePrimitive.orientation>"
                  "<GM_OrientablePrimitive.primitive idref='c'/></GM_OrientableCurve>"));
    ASSERT_TRUE(twice.ok);
    EXPECT_EQ(twice.reader.lines()[2].X, (Doubles{7, 6, 5})) << "the minus sign also reverses";
    // Neither an orientation nor a curve is present here, and the read still succeeds with the
    // placeholder position.
    Gen1Read alone(gi("<GM_OrientableCurve id='o'><GM_OrientablePrimitive.primitive idref='c'/></GM_OrientableCurve>"));
    ASSERT_TRUE(alone.ok);
    ASSERT_EQ(alone.reader.LineCount(), 1);
    EXPECT_EQ(alone.reader.lines()[0].X, Doubles{0});
}

TEST(JpgisFirstGeneration, AttributesOfAFeatureWithOneChildStayOpen) {
    // All three features refer to p1. The first has a single child and takes nothing, so the
    // second gets the record; the third comes too late and its name appears nowhere.
    Gen1Read r(gi(point("p1", "35.5 139.25") + "<A id='f1'><geom idref='p1'/></A>" +
              "<B id='f2'><name>second</name><geom note='x' idref='p1'>t</geom></B>" +
              "<C id='f3'><name>third</name><GM_Object.CRS idref='p1'/></C>"));
    ASSERT_TRUE(r.ok);
    const JpgisPoint& p = r.reader.points()[0];
    EXPECT_EQ(p.AtrNames, (Strings{"name", "geom"})) << "f1's single child leaves p1 open for f2";
    // The geom element offers a text t, a note x and the idref p1, and only the last of these is
    // kept.
    EXPECT_EQ(p.AtrValues, (Strings{"second", "p1"})) << "the idref attribute, visited last, decides";
}

// The blanks between child elements are the file's layout: a value made of children is
// their texts joined as repeated elements are joined.
TEST(JpgisFirstGeneration, NestedValuesLeaveTheLayoutOut) {
    Gen1Read r(gi(point("p1", "35.5 139.25") +
              "<A id='f1'>\n  <kind>\n    <Kind>\n      <type>湿式</type>\n      <size> 572 </size>\n"
              "      <depth><m>100</m></depth>\n    </Kind>\n  </kind>\n  <name> 泉 の 名 </name>\n"
              "  <note note='x'>\n    <a>1</a>\n  </note>\n  <geom idref='p1'/>\n</A>"));
    ASSERT_TRUE(r.ok);
    const JpgisPoint& p = r.reader.points()[0];
    EXPECT_EQ(p.AtrNames, (Strings{"kind", "name", "note", "geom"}));
    // The texts below kind are joined by commas however deep they lie, 100 sitting one level
    // further down than 572. Blanks around a text are trimmed, those inside it stay, as in the
    // name. For note the text of its child wins over its own attribute x.
    EXPECT_EQ(p.AtrValues, (Strings{"湿式,572,100", "泉 の 名", "1", "p1"}));
}

TEST(JpgisFirstGeneration, FcodeElementsStandInWhenNoElementCarriesAnIdref) {
    // The point has no id, so the empty reference of the feature names it.
    Gen1Read r(gi("<GM_Point><GM_Point.position><DirectPosition><DirectPosition.coordinate>35.5 139.25"
              "</DirectPosition.coordinate></DirectPosition></GM_Point.position></GM_Point>"
              "<A><fcode>1</fcode><geom idref=''/></A>"));
    ASSERT_TRUE(r.ok);
    // The feature has no id and is found through its fcode child, which is also kept as an
    // ordinary attribute.
    EXPECT_EQ(r.reader.points()[0].AtrNames, (Strings{"fcode", "geom"}));
    EXPECT_EQ(r.reader.points()[0].AtrValues, (Strings{"1", ""}));
}

TEST(JpgisFirstGeneration, MalformedPositionSkipsOnlyItsFeatureWithALogEntry) {
    // The position "2" lacks its second number. That drops all of c1, including its good first
    // position, but neither c2 nor the rest of the file.
    Gen1Read r(gi(point("p1", "35.5 north") + point("p2", "35.6 139.3") + curve("c1", {"1 1", "2"}) + curve("c2", {"1 1", "2 2"})));
    ASSERT_TRUE(r.ok) << r.log();
    ASSERT_EQ(r.reader.PointCount(), 1);
    EXPECT_EQ(r.reader.points()[0].Id, "p2");
    ASSERT_EQ(r.reader.LineCount(), 1);
    EXPECT_EQ(r.reader.lines()[0].Id, "c2");
    // One entry for p1 and one for c1, while FileOpen still returns true: a caller that wants to
    // know of skipped elements has to look at the log entries.
    ASSERT_EQ(r.reader.logEntries().size(), 2u);
    EXPECT_NE(r.reader.logEntries()[0].find("id \"p1\""), std::string::npos) << r.reader.logEntries()[0];
    EXPECT_NE(r.reader.logEntries()[0].find("35.5 north"), std::string::npos);
    EXPECT_NE(r.reader.logEntries()[0].find("(line 2)"), std::string::npos) << r.reader.logEntries()[0];
    EXPECT_NE(r.log().find(" : JPGIS Import Err : " + (r.dir / "in.xml").string()), std::string::npos) << r.log();
}

TEST(JpgisFirstGeneration, FailuresAreLoggedWithTheirReasonAndPlace) {
    struct Case {
        const char* what;
        std::string body;
        const char* logged;
    };
    // Each body holds one fault in its structure, and each fault must end the read. The expected
    // text is only a part of the logged message, so the wording around it may change.
    const Case cases[] = {
        {"not well-formed", "<GI><dataset></GI>", "line 2"},
        {"a curve without point array", gi("<GM_Curve id='c'><GM_Curve.segment/></GM_Curve>"), "no point array"},
        {"a point missing a level", gi("<GM_Point id='p'><GM_Point.position/></GM_Point>"), "child element is missing"},
        {"a surface without ring", gi("<GM_Surface id='s'/>"), "no boundary ring"},
        {"a generator without attribute", gi("<GM_Surface id='s'><GM_Ring><GM_CompositeCurve.generator/></GM_Ring></GM_Surface>"),
         "no attribute"},
    };
    for (const Case& c : cases) {
        Gen1Read r(c.body);
        EXPECT_FALSE(r.ok) << c.what;
        ASSERT_EQ(r.reader.logEntries().size(), 1u) << c.what;
        EXPECT_NE(r.reader.logEntries()[0].find(c.logged), std::string::npos) << c.what << ": " << r.reader.logEntries()[0];
        const std::string log = r.log();
        // One line break in the file means one line per failure, so a message must not contain
        // line breaks of its own.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what;
    }
    jpgis_import missing;
    EXPECT_FALSE(missing.FileOpen("/nonexistent/x.xml", true));
    // No log file is set for this reader, and the entry is kept in memory all the same.
    EXPECT_EQ(missing.logEntries().size(), 1u);
}

TEST(JpgisFirstGeneration, RecordsBeforeAFailureStay) {
    // Points are read before curves, so p1 is already stored when the curve without children ends
    // the read. A result of false therefore does not mean that the lists are empty.
    Gen1Read r(gi(point("p1", "35.5 139.25") + "<GM_Curve id='c'/>"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reader.PointCount(), 1);
}

TEST(JpgisFirstGeneration, PassesShowTheirMessageAndStopAtOnceOnAbort) {
    dorn::test::TempDir dir;
    std::string body;
    for (int i = 1; i <= 20; ++i) body += point(std::string("p").append(std::to_string(i)), "35.5 139.25");
    dorn::test::writeFile(dir / "in.xml", gi(body + curve("c1", {"1 1", "2 2"})));

    ScriptedProgress progress;
    jpgis_import r;
    r.Progress = &progress;
    r.setLogFile(dir / "ImportErr.log");
    ASSERT_TRUE(r.FileOpen(dir / "in.xml", true));
    EXPECT_EQ(progress.messages, (Strings{"只今、読み込み中です。（点）しばらくお待ちください．．．",
                                          "只今、読み込み中です。（線）しばらくお待ちください．．．"}));
    // The maximum is the number of elements less one, so 20 points give 19. A single curve would
    // give 0, a bar without any length, and gets 1 instead.
    EXPECT_EQ(progress.ranges, (std::vector<long>{19, 1})) << "one element sets the maximum to 1";

    ScriptedProgress stop;
    stop.abortAfter = 10;
    jpgis_import a;
    a.Progress = &stop;
    a.setLogFile(dir / "ImportErr.log");
    EXPECT_FALSE(a.FileOpen(dir / "in.xml", true));
    EXPECT_EQ(a.PointCount(), 10);
    // The stop falls in the pass over the points, and the pass over the curves must not begin
    // after it.
    EXPECT_EQ(a.LineCount(), 0);
    EXPECT_TRUE(a.logEntries().empty()) << "a stop is not a failure";
    // Both readers use this log path, so its absence also shows that the complete read before
    // wrote nothing.
    EXPECT_FALSE(std::filesystem::exists(dir / "ImportErr.log"));
}

// One reader is used for two files. The second has no title, so the layer name of the first
// remains while the records are replaced; a caller that reuses a reader cannot take the name as
// belonging to the latest file.
TEST(JpgisFirstGeneration, EveryReadStartsFromEmptyListsAndKeepsAnEarlierTitle) {
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "b.xml", gi(point("p9", "35.5 139.25")));
    jpgis_import r;
    ASSERT_TRUE(r.FileOpen(gen1Sample(), true));
    ASSERT_TRUE(r.FileOpen(dir / "b.xml", true));
    EXPECT_EQ(r.PointCount(), 1);
    EXPECT_EQ(r.LineCount(), 0);
    EXPECT_EQ(r.LayerName(), "河川サンプル");
}
