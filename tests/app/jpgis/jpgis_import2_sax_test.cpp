/*
 * Runs the streaming reader over the second-generation sample and over small documents built from
 * strings, then compares the point, line and polygon records it stored. Each test makes a Parse,
 * whose constructor has already read the whole input, so the assertions look only at finished
 * state: records, log entries and flags. The sample is checked both against counts that xmllint
 * takes from the same file and against fixed values. The other tests cover odd feature shapes,
 * text delivered in pieces, a truncated file, and progress with a stop halfway.
 */
#include <gtest/gtest.h>

#include "app/jpgis/jpgis_import2_sax.h"
#include "tests/app/jpgis/jpgis_test_support.h"
#include "tests/support/test_paths.h"

using namespace dorn::jpgis;
using dorn::jpgis::test::ScriptedProgress;
using dorn::jpgis::test::gen2Sample;
using Strings = std::vector<std::string>;
using Doubles = std::vector<double>;

namespace {

// One complete parse, done in the constructor. The folder is declared first and so is destroyed
// last, after the handler whose log file lies in it. The handler points at the errors member of
// the same object, so a Parse should not be copied or moved.
struct Parse {
    dorn::test::TempDir dir;
    jpgis_import2_sax handler;
    jpgis_import2_sax_err errors;
    bool ok = false;
    explicit Parse(const std::filesystem::path& file, JpgisProgress* progress = nullptr) { run(file, progress); }
    explicit Parse(const std::string& bytes, JpgisProgress* progress = nullptr) {
        dorn::test::writeFile(dir / "in.xml", bytes);
        run(dir / "in.xml", progress);
    }
    // Everything is set before parseFile, because the parser calls into the handler while it
    // reads. A failed parse shows in ok and does not throw here, so tests can still look at the
    // records and log of a broken file.
    void run(const std::filesystem::path& file, JpgisProgress* progress) {
        handler.SourcePath = file;
        handler.ReadStopped = false;
        handler.Progress = progress;
        handler.ErrorHandler = &errors;
        handler.setLogFile(dir / "ImportErr.log");
        ok = dorn::xml::parseFile(file, handler);
    }
};

std::string doc(const std::string& features) {
    return "<?xml version='1.0'?>\n<GI xmlns:jps='u'><dataset>" + features + "</dataset></GI>";
}
// The attribute text goes in as it is, so the caller writes the quotes, as in id='a'.
std::string feature(const std::string& attrs, const std::string& body, const std::string& name = "F") {
    return "<" + name + (attrs.empty() ? "" : " " + attrs) + ">" + body + "</" + name + ">";
}
// The first number is the latitude and ends up in Y, the second is the longitude and ends up in X:
// "35 139" gives X 139 and Y 35.
std::string pos(const std::string& c) { return "<pos><jps:GM_Point><coordinate>" + c + "</coordinate></jps:GM_Point></pos>"; }

}  // namespace

TEST(JpgisSax, SampleAgreesWithXPathCounts) {
    if (!dorn::jpgis::test::haveXmllint()) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    Parse p(gen2Sample());
    ASSERT_TRUE(p.ok);
    using dorn::jpgis::test::xpathCount;
    // Elements are matched by local name, since a plain name in XPath 1.0 finds only elements
    // without a namespace and the geometry elements carry a prefix.
    const std::string spot = "//*[local-name()='Spot']";
    // The leading dot keeps the search inside the feature at hand. Without it the predicate would
    // look through the whole document and hold for every Spot as soon as one polygon exists.
    const std::string polygon = ".//*[local-name()='GM_Polygon']";
    const std::string coordinate = ".//*[local-name()='coordinate']";
    EXPECT_EQ(p.handler.PointCount(), xpathCount(gen2Sample(), spot + "[.//pos]"));
    EXPECT_EQ(p.handler.PolygonCount(), xpathCount(gen2Sample(), spot + "[" + polygon + "]"));
    // Lines: the features with neither, less the one whose position is malformed.
    const long lines = xpathCount(gen2Sample(), spot + "[not(.//pos) and not(" + polygon + ")]");
    const long malformed = xpathCount(gen2Sample(), spot + "[" + coordinate + "[contains(., 'abc')]]");
    EXPECT_EQ(p.handler.LineCount(), lines - malformed);
    EXPECT_EQ(p.handler.lines().front().Id, dorn::jpgis::test::xpath(gen2Sample(), "string((" + spot + "[not(.//pos) and not(" + polygon + ")])[1]/@id)"));
    EXPECT_EQ(p.handler.lines().front().X.size(),
              static_cast<std::size_t>(xpathCount(gen2Sample(), "(" + spot + "[not(.//pos) and not(" + polygon + ")])[1]" + coordinate.substr(1))));
    EXPECT_EQ(p.handler.LayerName(), dorn::jpgis::test::xpath(gen2Sample(), "local-name(//dataset/*[1])"));
}

TEST(JpgisSax, SampleRecords) {
    Parse p(gen2Sample());
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.handler.LayerName(), "Spot");

    ASSERT_EQ(p.handler.PointCount(), 3) << "a first feature without id keeps its kind's records";
    const auto& pt = p.handler.points();
    EXPECT_EQ(pt[0].Id, "");
    EXPECT_DOUBLE_EQ(pt[0].X, 139.25);
    EXPECT_DOUBLE_EQ(pt[0].Y, 35.5);
    EXPECT_EQ(pt[0].AtrNames, (Strings{"name", "kind"})) << "life-cycle properties and jps elements are not attributes";
    EXPECT_EQ(pt[0].AtrValues, (Strings{"A&B", "1"})) << "text cut at the entity is joined";
    EXPECT_DOUBLE_EQ(pt[1].X, 139.3) << "two blanks";
    std::string longName;
    // Four characters of three bytes each in UTF-8, repeated 100 times, make 1200 bytes.
    for (int i = 0; i < 100; ++i) longName += "長い説明";
    EXPECT_EQ(pt[1].AtrValues[0], longName) << "a value longer than the parser's text buffer";
    EXPECT_EQ(pt[2].Id, "s6") << "a feature without id takes the id before it";
    EXPECT_EQ(pt[2].AtrValues, (Strings{"Borrowed id", "7"}));

    ASSERT_EQ(p.handler.LineCount(), 2);
    const auto& ln = p.handler.lines();
    EXPECT_EQ(ln[0].Id, "s3");
    EXPECT_EQ(ln[0].X, (Doubles{139.0, 139.1, 139.1}));
    EXPECT_EQ(ln[0].Y, (Doubles{35.0, 35.0, 35.1}));
    EXPECT_EQ(ln[0].AtrNames, (Strings{"name", "kind", "loc"}));
    EXPECT_EQ(ln[0].AtrValues, (Strings{"Line, three", "3", ""})) << "the geometry holder followed at once by a child";
    // The third point carries the same id, so an id does not identify a record across the lists,
    // nor does it have to be unique in the file.
    EXPECT_EQ(ln[1].Id, "s6");
    EXPECT_EQ(ln[1].X, Doubles{141.0}) << "a line of one position";

    ASSERT_EQ(p.handler.PolygonCount(), 1);
    EXPECT_EQ(p.handler.polygons()[0].X, (Doubles{140.0, 140.1, 140.1, 140.0}));
    EXPECT_EQ(p.handler.polygons()[0].AtrValues, (Strings{"Area", "4", ""}));

    // The malformed position of s5 costs one log entry and its record, but the parse as a whole
    // still succeeds.
    ASSERT_EQ(p.handler.logEntries().size(), 1u);
    EXPECT_NE(p.handler.logEntries()[0].find("id \"s5\""), std::string::npos) << p.handler.logEntries()[0];
    EXPECT_NE(p.handler.logEntries()[0].find("35.0 abc"), std::string::npos);
    EXPECT_NE(dorn::test::readFile(p.dir / "ImportErr.log").find(" : JPGIS Import Err : " + gen2Sample().string()),
              std::string::npos);
}

TEST(JpgisSax, FeatureShapes) {
    struct Case {
        const char* what;
        std::string features;
        long points, lines, polygons;
        // An expected {""} means a record without attributes, which still holds one empty name. An
        // empty list means that no record is expected and the names are not compared.
        Strings names;  // of the first record stored
    };
    const std::string ring = "<jps:GM_Polygon><coordinate>1 1</coordinate><coordinate>1 2</coordinate></jps:GM_Polygon>";
    // The counts stand in the order points, lines, polygons. A feature may add to two of them: one
    // with both a pos and a ring gives a point and a polygon. In the third case the first feature
    // fixes the type F, so b, which is a G, is passed over while a and c are stored.
    const Case cases[] = {
        {"point and polygon in one feature", feature("id='a'", "<n>v</n>" + pos("1 2") + ring), 1, 0, 1, {"n"}},
        {"no coordinate: no record", feature("id='a'", "<n>v</n><pos/>"), 0, 0, 0, {}},
        {"other feature names are ignored",
         feature("id='a'", pos("1 2")) + feature("id='b'", pos("3 4"), "G") + feature("id='c'", pos("5 6")), 2, 0, 0, {""}},
        {"the type is the first element after dataset that is no geometry mark",
         "<fid>x</fid><pos/><G id='g'>" + pos("1 2") + "</G>", 1, 0, 0, {""}},
        {"several positions in one coordinate text keep the first",
         feature("id='a'", "<coordinate>1 2 3 4</coordinate>"), 0, 1, 0, {""}},
        {"an empty value", feature("id='a'", "<n></n><m/>" + pos("1 2")), 1, 0, 0, {"n", "m"}},
    };
    for (const Case& c : cases) {
        Parse p(doc(c.features));
        EXPECT_TRUE(p.ok) << c.what;
        EXPECT_EQ(p.handler.PointCount(), c.points) << c.what;
        EXPECT_EQ(p.handler.LineCount(), c.lines) << c.what;
        EXPECT_EQ(p.handler.PolygonCount(), c.polygons) << c.what;
        if (!c.names.empty()) {
            // Points come first because the case with both kinds has its point at index 0.
            // Polygons are not looked at here, so a case that yields polygons alone must leave its
            // names empty.
            const Strings names = c.points ? p.handler.points()[0].AtrNames : p.handler.lines()[0].AtrNames;
            EXPECT_EQ(names, c.names) << c.what;
        }
    }
    Parse both(doc(feature("id='a'", "<n>v</n>" + pos("1 2") + ring)));
    EXPECT_EQ(both.handler.polygons()[0].AtrValues, Strings{"v"}) << "both records get the attributes";
    Parse empty(doc(feature("id='a'", "<n></n><m/>" + pos("1 2"))));
    EXPECT_EQ(empty.handler.points()[0].AtrValues, (Strings{"", ""}));
}

TEST(JpgisSax, TextCutAnywhereIsJoined) {
    // Character references and a CDATA section split the text into several runs.
    Parse p(doc(feature("id='a'", "<n>x&#44;y<![CDATA[<z>]]>&lt;</n><pos><coordinate>35.5&#32;139.25</coordinate></pos>")));
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.handler.PointCount(), 1);
    // The value is put together from the pieces x, a comma, y, the CDATA text <z> and a final <.
    // Taking only the last piece would leave just the <.
    EXPECT_EQ(p.handler.points()[0].AtrValues, Strings{"x,y<z><"});
    // The blank between the two numbers is itself a character reference, so the position can be
    // split into numbers only after its pieces are joined.
    EXPECT_DOUBLE_EQ(p.handler.points()[0].X, 139.25);
}

TEST(JpgisSax, TruncatedFileFailsThroughTheErrorHandler) {
    std::string bytes = dorn::test::readFile(gen2Sample());
    // Half the file leaves elements open at the end of input, which is a well-formedness error and
    // therefore fatal to the parser.
    bytes.resize(bytes.size() / 2);
    Parse p(bytes);
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.errors.hasFatal());
    ASSERT_FALSE(p.handler.logEntries().empty());
    EXPECT_NE(p.handler.logEntries().back().find("(line "), std::string::npos) << p.handler.logEntries().back();
}

TEST(JpgisSax, ProgressAgainstTheFileLinesAndAStopEndsTheParse) {
    std::string features;
    // Each feature starts with a line break and so takes a line of its own. With the declaration
    // and the line of the root element that makes 2000 + 2 = 2002 lines, the range expected below.
    for (int i = 0; i < 2000; ++i) features.append("\n").append(feature(std::string("id='f").append(std::to_string(i)).append("'"), pos("35 139")));
    const std::string bytes = doc(features);

    ScriptedProgress shown;
    Parse whole(bytes, &shown);
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.handler.PointCount(), 2000);
    EXPECT_EQ(shown.messages, Strings{"只今、読み込み中です。しばらくお待ちください．．．"});
    EXPECT_EQ(shown.ranges, std::vector<long>{2002});
    EXPECT_EQ(whole.handler.FileLineTotal, 2002);
    EXPECT_GT(shown.pumps, 10);
    EXPECT_GT(shown.lastValue, 0);
    EXPECT_LT(shown.lastValue, 2002) << "the bar stops at the line count";

    ScriptedProgress stop;
    // The stop takes hold before 20 of the 2000 features are stored, so the reader must ask for it
    // during the parse and more often than once per feature.
    stop.abortAfter = 40;
    Parse stopped(bytes, &stop);
    EXPECT_FALSE(stopped.ok) << "a stopped parse does not pass for a whole one";
    EXPECT_TRUE(stopped.handler.ReadStopped);
    EXPECT_LT(stopped.handler.PointCount(), 20);
    // A stop asked for by the user is told by ReadStopped, not by a log entry, unlike the
    // truncated file above.
    EXPECT_TRUE(stopped.handler.logEntries().empty());
}
