/*
 * Reads the second-generation sample through the reader that works on a document tree, and pins
 * down where its records differ from those of the streaming reader. Here a feature gives one kind
 * of record at most, tried as point, then polygon, then line, and a line needs two positions or
 * more. Small documents in strings then cover odd shapes, failures and a stop by the user.
 */
#include <gtest/gtest.h>

#include "app/jpgis/jpgis_import2.h"
#include "tests/app/jpgis/jpgis_test_support.h"
#include "tests/support/test_paths.h"

using namespace dorn::jpgis;
using dorn::jpgis::test::ScriptedProgress;
using dorn::jpgis::test::gen2Sample;
using Strings = std::vector<std::string>;
using Doubles = std::vector<double>;

namespace {

// Progress and log file are set before FileOpen, which does the whole read within the constructor.
// The second argument of FileOpen is true, so attributes are read as well.
struct Gen2Read {
    dorn::test::TempDir dir;
    jpgis_import2 reader;
    bool ok = false;
    explicit Gen2Read(const std::string& bytes, JpgisProgress* progress = nullptr) {
        dorn::test::writeFile(dir / "in.xml", bytes);
        reader.Progress = progress;
        reader.setLogFile(dir / "ImportErr.log");
        ok = reader.FileOpen(dir / "in.xml", true);
    }
};

}  // namespace

TEST(JpgisSecondGenerationTree, SampleAgreesWithXPathCounts) {
    if (!dorn::jpgis::test::haveXmllint()) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    jpgis_import2 r;
    ASSERT_TRUE(r.FileOpen(gen2Sample(), false));
    using dorn::jpgis::test::xpathCount;
    // Only direct children of dataset count as features here, and a point needs pos as a direct
    // child of the feature.
    const std::string spot = "//dataset/*[local-name()='Spot']";
    // Points: a direct pos whose longitude is not 0; lines: a column holder of two or more.
    EXPECT_EQ(r.PointCount(), xpathCount(gen2Sample(), spot + "[pos]"));
    // The not(pos) terms mirror the order of the tests: a feature taken as a point is not counted
    // again as a polygon or a line.
    EXPECT_EQ(r.PolygonCount(), xpathCount(gen2Sample(), spot + "[not(pos) and .//*[local-name()='GM_Polygon']]"));
    EXPECT_EQ(r.LineCount(), xpathCount(gen2Sample(), spot + "[not(pos) and not(.//*[local-name()='GM_Polygon']) and "
                                                         "count(.//*[local-name()='GM_PointArray'][1]/*) >= 2 and "
                                                         "not(.//*[local-name()='coordinate'][contains(., 'abc')])]"));
}

TEST(JpgisSecondGenerationTree, SampleRecordsAndTheirDifferencesFromTheStream) {
    jpgis_import2 r;
    ASSERT_TRUE(r.FileOpen(gen2Sample(), false));
    EXPECT_EQ(r.LayerName(), "Spot");
    ASSERT_EQ(r.PointCount(), 3);
    EXPECT_EQ(r.points()[0].Id, "");
    EXPECT_DOUBLE_EQ(r.points()[1].X, 139.3);
    EXPECT_EQ(r.points()[0].AtrNames, (Strings{"name", "kind", "pos"})) << "direct children with at most one child";
    EXPECT_EQ(r.points()[0].AtrValues, (Strings{"A&B", "1", "35.5 139.25"}));
    EXPECT_EQ(r.points()[2].Id, "s6");
    ASSERT_EQ(r.LineCount(), 1) << "a line of one position gives no record";
    EXPECT_EQ(r.lines()[0].X, (Doubles{139.0, 139.1, 139.1}));
    ASSERT_EQ(r.PolygonCount(), 1);
    // The last position repeats the first, so four positions describe a triangle.
    EXPECT_EQ(r.polygons()[0].Y, (Doubles{36.0, 36.0, 36.1, 36.0}));
    ASSERT_EQ(r.logEntries().size(), 1u);
    EXPECT_NE(r.logEntries()[0].find("id \"s5\""), std::string::npos);
}

TEST(JpgisSecondGenerationTree, Shapes) {
    const std::string head = "<GI xmlns:jps='u'><dataset>";
    const std::string tail = "</dataset></GI>";
    auto col = [](const std::string& c) { return "<jps:column><jps:coordinate>" + c + "</jps:coordinate></jps:column>"; };
    struct Case {
        const char* what;
        std::string body;
        bool ok;
        long points, lines, polygons;
    };
    // In the first case the longitude 0 rules out a point, and the two columns then make a line.
    // In the second, b sits one level deeper inside x, so only a is read.
    const Case cases[] = {
        {"a longitude of 0 is tested as a polygon, then a line",
         head + "<F id='a'><pos>35 0</pos><g><jps:A>" + col("1 1") + col("2 2") + "</jps:A></g></F>" + tail, true, 0, 1, 0},
        {"features sit beside the first one only",
         head + "<F id='a'><pos>35 139</pos></F><x><F id='b'><pos>36 139</pos></F></x>" + tail, true, 1, 0, 0},
        {"no dataset", "<GI><F/></GI>", false, 0, 0, 0},
        {"not well-formed", head + "<F>" + tail, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Gen2Read r(c.body);
        EXPECT_EQ(r.ok, c.ok) << c.what;
        EXPECT_EQ(r.reader.PointCount(), c.points) << c.what;
        EXPECT_EQ(r.reader.LineCount(), c.lines) << c.what;
        EXPECT_EQ(r.reader.PolygonCount(), c.polygons) << c.what;
        if (!c.ok) {
            // A failed read leaves exactly one entry, whether the text cannot be parsed or the
            // dataset is absent.
            EXPECT_EQ(r.reader.logEntries().size(), 1u) << c.what;
        }
    }
}

TEST(JpgisSecondGenerationTree, StopReturnsFalseAtOnce) {
    std::string body = "<GI><dataset>";
    for (int i = 0; i < 300; ++i) body.append("<F id='f").append(std::to_string(i)).append("'><pos>35 139</pos></F>");
    ScriptedProgress stop;
    stop.abortAfter = 150;
    Gen2Read r(body + "</dataset></GI>", &stop);
    EXPECT_FALSE(r.ok);
    // Progress moves one step per feature, so a stop after 150 of 300 steps leaves exactly 150
    // points. Records read before the stop are kept although FileOpen returns false.
    EXPECT_EQ(r.reader.PointCount(), 150);
    EXPECT_EQ(stop.ranges, std::vector<long>{300});
}
