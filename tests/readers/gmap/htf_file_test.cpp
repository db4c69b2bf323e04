/*
 * Checks how readHtf turns text into layers. Each test passes literal text through modelOfHtf and
 * inspects the model it returns, so the tests share no file and no state. A header line decides
 * which layer a record joins and how many coordinate lines it takes. Malformed input is expected
 * to give a bounded, partly filled model.
 */
#include <gtest/gtest.h>

#include <string>

#include "readers/gmap/htf_file.h"

using namespace dorn::readers;
using namespace dorn::readers::gmap;

namespace {

ReaderModel modelOfHtf(const std::string& text) {
    ReaderModel m;
    readHtf(text, m);
    return m;
}

}  // namespace

TEST(HtfFile, LongLineRecord) {
    std::string text = "%LINE 12345 R001\r\n";
    // The lines end in CR LF and y is built as text, so the last pair, at i = 12344, reads "12344
    // 24688.5". A CR kept in the code would show in the check for R001.
    for (int i = 0; i < 12345; ++i) text += std::to_string(i) + " " + std::to_string(i * 2) + ".5\r\n";
    const ReaderModel m = modelOfHtf(text);
    EXPECT_EQ(m.fileType, "TVK");
    ASSERT_EQ(m.layers.size(), 1u);
    EXPECT_EQ(m.layers[0].code, "R001");
    EXPECT_EQ(m.layers[0].type, LayerLine);
    ASSERT_EQ(m.layers[0].data.size(), 1u);
    const auto& pts = m.layers[0].data[0].points;
    ASSERT_EQ(pts.size(), 12345u);
    EXPECT_EQ(pts[12344].x, 12344);
    EXPECT_EQ(pts[12344].y, 24688.5);
    EXPECT_EQ(pts[12344].z, 0);
}

TEST(HtfFile, PointsAndTextsShareTheirLayer) {
    const ReaderModel m = modelOfHtf(
        "%% comment\n"
        "%POINT P1\n100.5 200.25\n"
        "\n"
        "%POINT P1 NAME\n1 2\n3 4\n"
        "%POINT T9 LABEL2 ignored\n5 6\n");
    ASSERT_EQ(m.layers.size(), 2u);
    const ReaderLayer& p1 = m.layers[0];
    EXPECT_EQ(p1.code, "P1");
    EXPECT_EQ(p1.type, LayerPoint);
    ASSERT_EQ(p1.data.size(), 1u);
    EXPECT_EQ(p1.data[0].points[0].x, 100.5);
    EXPECT_EQ(p1.data[0].points[0].y, 200.25);
    ASSERT_EQ(p1.texts.size(), 1u);
    EXPECT_EQ(p1.texts[0].text, "NAME");
    // every data line after a text sets its position again
    EXPECT_EQ(p1.texts[0].x, 3);
    EXPECT_EQ(p1.texts[0].y, 4);
    // a layer first made by a text is a text layer
    EXPECT_EQ(m.layers[1].code, "T9");
    EXPECT_EQ(m.layers[1].type, LayerText);
    EXPECT_EQ(m.layers[1].texts[0].text, "LABEL2");
    EXPECT_TRUE(m.layers[1].data.empty());
}

TEST(HtfFile, AreasJoinTheirLayerAndIgnoreSurplusLines) {
    const ReaderModel m = modelOfHtf(
        "%AREA 3 R9\n0 0\n1 0\n1 1\n"
        "%AREA 2 R9\n5 5\n6 6\n7 7\n8 8\n"
        "%AREA 4 r9\n1 1\n");
    ASSERT_EQ(m.layers.size(), 2u);  // codes compare with case
    ASSERT_EQ(m.layers[0].data.size(), 2u);
    EXPECT_EQ(m.layers[0].type, LayerPolygon);
    // The second area announces 2 points but supplies 4 lines: 5 5 and 6 6 are taken, 7 7 and 8 8
    // are dropped without starting another record.
    EXPECT_EQ(m.layers[0].data[1].points.size(), 2u);
    EXPECT_EQ(m.layers[0].data[1].points[1].x, 6);
    // announced points the file does not supply stay at 0
    ASSERT_EQ(m.layers[1].data[0].points.size(), 4u);
    EXPECT_EQ(m.layers[1].data[0].points[1].x, 0);
}

TEST(HtfFile, LabelsAndHeadersWithoutCodeAddNothing) {
    const ReaderModel m = modelOfHtf(
        "%FOO X1\n1 2\n"           // unknown keyword before any header: a label
        "%LABEL A B C\n1 2\n"
        "%LINE 2\n1 2\n"           // count but no code
        "%POINT\n1 2\n"            // no space at all
        "%LINE 2 L1\n1 2\n3 4\n"
        "%XYZ 1 L2\n9 9\n");       // unknown keyword keeps the previous kind (line)
    ASSERT_EQ(m.layers.size(), 2u);
    EXPECT_EQ(m.layers[0].code, "L1");
    EXPECT_EQ(m.layers[1].code, "L2");
    EXPECT_EQ(m.layers[1].type, LayerLine);
    EXPECT_EQ(m.layers[1].data[0].points[0].x, 9);
}

TEST(HtfFile, MalformedNumbersAndHugeCounts) {
    const ReaderModel m = modelOfHtf("%LINE 2000000000 BIG\nabc 1x\n7\n%LINE -5 NEG\n1 1\n");
    ASSERT_EQ(m.layers.size(), 2u);
    const auto& big = m.layers[0].data[0].points;
    // Two lines were supplied, so at least two points must exist; how many zero points may follow
    // them is left open. "abc" reads as 0, "1x" as its leading 1, and the lone 7 leaves y at 0.
    ASSERT_GE(big.size(), 2u);
    EXPECT_LT(big.size(), 100u);  // never the claimed two billion
    EXPECT_EQ(big[0].x, 0);
    EXPECT_EQ(big[0].y, 1);
    EXPECT_EQ(big[1].x, 7);
    EXPECT_EQ(big[1].y, 0);
    EXPECT_TRUE(m.layers[1].data[0].points.empty());
}
