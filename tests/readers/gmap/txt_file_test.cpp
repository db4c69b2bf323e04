/*
 * Feeds short comma-separated texts to readTxt and checks the model it fills. The first field of a
 * line picks how the line is used: Z02 sets the reference codes, A01 and S01 each add a layer with
 * one record, Z03 gives a value for the S01 record after it, and A02 extends the A01 before it.
 * The order of the lines therefore matters.
 */
#include <gtest/gtest.h>

#include "readers/gmap/txt_file.h"

using namespace dorn::readers;
using namespace dorn::readers::gmap;

TEST(TxtFile, ReferenceCodes) {
    struct Case { const char* text; int32_t wj, xy; };
    const Case cases[] = {
        {"Z02,1,9,\n", 1, 9},
        {"Z02,1,9\n", 1, 0},          // a last field without a comma after it is empty
        {"Z02,0,12.8,x\n", 0, 12},
        {"S01,C,N,1,2,,,7,\n", 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ReaderModel m;
        readTxt(c.text, m);
        EXPECT_EQ(m.coordTypeWJ, c.wj);
        EXPECT_EQ(m.fileXyType, c.xy);
        EXPECT_EQ(m.fileType, "");
    }
}

TEST(TxtFile, ControlPoints) {
    ReaderModel m;
    readTxt("Z03,SITE,\r\n"
            "A01,K1,NAME1,10.5,20.25,f5,f6,f7,f8,f9,\r\n"
            "A02,a,b,c,d,e,f,g,\r\n"
            "\r\n"
            "Q99,ignored,\r\n"
            "A01,K1,NAME2,1,2,,,h8,h9,\r\n"
            "S01,S1,SN,3,4,,,8,s8,s9,\r\n"
            "A02,lost,\r\n",
            m);
    ASSERT_EQ(m.layers.size(), 3u);
    const ReaderLayer& a = m.layers[0];
    EXPECT_EQ(a.code, "K1");
    EXPECT_EQ(m.layers[1].code, "K1");  // no lookup: a layer each
    EXPECT_EQ(a.type, LayerPoint);
    EXPECT_EQ(a.attributeNames, std::vector<std::string>(11));
    ASSERT_EQ(a.data.size(), 1u);
    EXPECT_EQ(a.data[0].points[0].x, 10.5);
    EXPECT_EQ(a.data[0].points[0].y, 20.25);
    // Fields 1, 2, 8 and 9 of the A01, then the seven of the A02 below it, 11 in all; fields 3 and
    // 4 became the point.
    const std::vector<std::string> av{"K1", "NAME1", "f8", "f9", "a", "b", "c", "d", "e", "f", "g"};
    EXPECT_EQ(a.data[0].attributes, av);
    // This A01 has no A02 of its own, yet the places for one exist and are empty.
    EXPECT_EQ(m.layers[1].data[0].attributes[4], "");

    const ReaderLayer& s = m.layers[2];
    EXPECT_EQ(s.attributeNames.size(), 5u);
    const std::vector<std::string> sv{"SITE", "S1", "SN", "s8", "s9"};
    EXPECT_EQ(s.data[0].attributes, sv);  // the A02 after the S01 extends nothing
    EXPECT_EQ(s.data[0].points[0].x, 3);
    EXPECT_EQ(m.fileXyType, 8);
}

// The A02 is not kept for the A01 that follows it.
TEST(TxtFile, A02WithoutA01IsIgnored) {
    ReaderModel m;
    readTxt("A02,a,b,c,d,e,f,g,\nA01,K,\n", m);
    ASSERT_EQ(m.layers.size(), 1u);
    EXPECT_EQ(m.layers[0].data[0].attributes[4], "");
    EXPECT_EQ(m.layers[0].data[0].attributes[0], "K");
}
