#include <gtest/gtest.h>

#include <charconv>
#include <cstring>

#include "common/text/cp932.h"
#include "readers/dm/dm_reader.h"
#include "tests/readers/dm/dm_lines.h"
#include "tests/support/test_paths.h"

namespace dorn::readers::dm {
namespace {

using namespace dorn::readers::dm::test;

// Names, texts and messages in the model are CP932 bytes, so expected text written in UTF-8 is
// converted before comparing.
std::string cp932(const char* utf8) { return text::utf8ToCp932(utf8).value(); }

// The line that follows M: the origin's x and y in columns 0 and 7, the unit in a three-column
// field at 44.
std::string origin(long x, long y, int unit) {
    return columns({{0, num(x)}, {7, num(y)}, {14, num(0)}, {21, num(0)}, {44, num(unit, 3)}}, 56);
}

// Each call has a new reader, so nothing carries over between cases, and the model is returned as
// a copy that outlives it.
ReaderModel read(Flavour flavour, const std::string& bytes) {
    DmReader reader(flavour);
    reader.readBytes(bytes);
    return reader.model();
}

// E2 and E6 both become lines, so the type alone does not tell the element. A header without a
// body already makes a record, and an E7 makes a text beside it.
TEST(DmRecords, ElementCodesGiveLayerTypes) {
    struct Case {
        const char* element;
        int32_t type;
    } cases[] = {{"E1", LayerPolygon}, {"E2", LayerLine}, {"E3", LayerCircle}, {"E4", LayerDmE4},
                 {"E5", LayerPoint},   {"E6", LayerLine}, {"E7", LayerText},   {"E8", LayerDmE8}};
    for (const auto& c : cases) {
        ReaderModel m = read(Flavour::SimaDm, lines({header(c.element, "1234", 2)}));
        ASSERT_EQ(m.layers.size(), 1u) << c.element;
        EXPECT_EQ(m.layers[0].type, c.type) << c.element;
        EXPECT_EQ(m.layers[0].code, "1234");
        EXPECT_EQ(m.layers[0].data.size(), 1u);
        EXPECT_EQ(m.layers[0].texts.size(), c.type == LayerText ? 1u : 0u);
        EXPECT_TRUE(m.layers[0].attributeNames.empty());
    }
}

// A header joins the layer before it only if both element and layer code match. There is no search
// further back: E2 0001, E5 0002, E2 0001 gives three layers, the third with the code of the
// first.
TEST(DmRecords, ConsecutiveElementsOfOneCodeAndLayerShareALayer) {
    ReaderModel m = read(Flavour::Dm, lines({header("E2", "0001", 2), plane({{1, 2}}), header("E2", "0001", 2),
                                             plane({{3, 4}, {5, 6}})}));
    ASSERT_EQ(m.layers.size(), 1u);
    ASSERT_EQ(m.layers[0].data.size(), 2u);
    EXPECT_EQ(m.layers[0].data[0].points.size(), 1u);
    EXPECT_EQ(m.layers[0].data[1].points.size(), 2u);

    m = read(Flavour::Dm, lines({header("E2", "0001", 2), header("E5", "0002", 2), header("E2", "0001", 2)}));
    ASSERT_EQ(m.layers.size(), 3u);
    EXPECT_EQ(m.layers[2].code, "0001");
    EXPECT_EQ(m.layers[2].data.size(), 1u);

    // Same layer code, other element: a new layer.
    m = read(Flavour::Dm, lines({header("E2", "0001", 2), header("E6", "0001", 2)}));
    EXPECT_EQ(m.layers.size(), 2u);
}

TEST(DmRecords, BodyKindIsTakenFromTheElementThatStartedTheLayer) {
    // The continuing header says kind 3, but the layer's kind 2 stays.
    ReaderModel m = read(Flavour::Dm, lines({header("E2", "0001", 2), header("E2", "0001", 3), plane({{1, 2}, {3, 4}})}));
    ASSERT_EQ(m.layers[0].data.size(), 2u);
    // Kind 2 is cut into pairs of x and y, kind 3 into x, y and height, so the kept kind groups
    // this line as (1, 2) and (3, 4).
    EXPECT_EQ(m.layers[0].data[1].points.size(), 2u);
}

// Unit 1 divides a coordinate by 1000 and unit 10 by 100; with another unit, or without M, it is
// taken as it stands. 1234567 thus becomes 1234.567, 12345.67 or 1234567 before the origin is
// added. It also fills all seven columns, so fields have to be cut by column and not at spaces.
TEST(DmRecords, OriginAndUnitScalePlanePoints) {
    struct Case {
        const char* name;
        std::string prefix;
        double x, y;
    } cases[] = {
        {"no M record", "", 1234567, -765},
        {"unit 1", lines({"M", origin(0, 0, 1)}), 1234.567, -0.765},
        {"unit 10", lines({"M", origin(0, 0, 10)}), 12345.67, -7.65},
        {"other unit", lines({"M", origin(0, 0, 100)}), 1234567, -765},
        {"origin", lines({"M", origin(-50000, 20000, 1)}), -50000 + 1234.567, 20000 - 0.765},
        {"H inside M", lines({"M", "H ignored", origin(10, 20, 1)}), 10 + 1234.567, 20 - 0.765},
    };
    for (const auto& c : cases) {
        ReaderModel m = read(Flavour::SimaDm, c.prefix + lines({header("E2", "0001", 2), plane({{1234567, -765}})}));
        ASSERT_EQ(m.layers.size(), 1u) << c.name;
        ASSERT_EQ(m.layers[0].data[0].points.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(m.layers[0].data[0].points[0].x, c.x) << c.name;
        EXPECT_DOUBLE_EQ(m.layers[0].data[0].points[0].y, c.y) << c.name;
        EXPECT_EQ(m.layers[0].data[0].points[0].z, 0) << c.name;
    }
}

TEST(DmRecords, PlanePointsAreTheNearestDoublesOfTheirDecimals) {
    // Origin plus a value in the file's unit is one decimal number; read as a quotient plus a
    // sum, 109206.835 came out as 109206.83499999999.
    const auto nearest = [](const char* text) {
        double v = 0;
        // Parsing the decimal text gives its nearest double without any of the arithmetic under
        // test.
        std::from_chars(text, text + std::strlen(text), v);
        return v;
    };
    const struct {
        long ox, oy;
        int unit;
        long rx, ry;
        const char *x, *y;
    } cases[] = {
        {109000, -36000, 1, 206835, -123456, "109206.835", "-36123.456"},
        {0, 0, 1, 1, -1, "0.001", "-0.001"},
        {-50000, 20000, 10, 12345, 999, "-49876.55", "20009.99"},
        {7, 8, 100, 12, -3, "19", "5"},
    };
    for (const Flavour flavour : {Flavour::Dm, Flavour::SimaDm}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.x);
            ReaderModel m = read(flavour, lines({"M", origin(c.ox, c.oy, c.unit), header("E2", "0001", 2),
                                                 plane({{c.rx, c.ry}})}));
            ASSERT_EQ(m.layers.size(), 1u);
            ASSERT_EQ(m.layers[0].data[0].points.size(), 1u);
            // Exact comparison is the point here: EXPECT_DOUBLE_EQ would let the last bits differ
            // and miss the error. 109000 + 206835 / 1000 has to come out as the very double of
            // 109206.835.
            EXPECT_EQ(m.layers[0].data[0].points[0].x, nearest(c.x));
            EXPECT_EQ(m.layers[0].data[0].points[0].y, nearest(c.y));
        }
    }
}

// Two messages keep two failures apart. shortfall is set when the file ends before the last
// element has its lines, such as 1 of 3. unread counts elements cut short by the next header and
// lines whose coordinates are not numeric. A blank count demands no lines, and more lines than
// counted are accepted.
TEST(DmRecords, AnElementShortOfTheLinesItsHeaderCountsEndsAShortFile) {
    // Columns 31-34 of an element header count its body lines.
    const auto counted = [](const char* code, int bodyLines) {
        std::string h = header("E2", code, 2);
        // header leaves columns 31 to 34 blank, so the count can be laid over them without moving
        // x at column 35.
        h.replace(31, 4, num(bodyLines, 4));
        return h;
    };
    const std::string two = plane({{1000, 2000}, {1010, 2010}});
    const struct {
        const char* what;
        std::string file;
        const char* shortfall;
        const char* unread = "";
    } cases[] = {
        {"whole", lines({counted("0001", 2), two, two, counted("0002", 1), two}), ""},
        {"no counts", lines({header("E2", "0001", 2), two}), ""},
        {"more lines than counted", lines({counted("0001", 1), two, two}), ""},
        {"the last element cut", lines({counted("0001", 2), two, two, counted("0002", 3), two}),
         "要素 2 件（最後の要素は 1 / 3 行）"},
        {"cut after a header", lines({counted("0001", 2), two, two, counted("0002", 1)}),
         "要素 2 件（最後の要素は 0 / 1 行）"},
        {"an element short of its lines before the next", lines({counted("0001", 3), two, counted("0002", 1), two}), "",
         "読めなかったのは 本体の行が足りない要素 1 件 です。読み込めたのは 要素 2 件です。"},
        {"a coordinate that does not parse", lines({counted("0001", 2), two, "   x  1      2"}), "",
         "読めなかったのは 座標が数値でない行 1 行 です。読み込めたのは 要素 1 件です。"},
    };
    for (const Flavour flavour : {Flavour::Dm, Flavour::SimaDm}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ReaderModel m = read(flavour, c.file);
            // A line that does not parse still counts as a body line: that case has both of its
            // two lines and leaves shortfall empty.
            EXPECT_EQ(m.shortfall, cp932(c.shortfall));
            EXPECT_EQ(m.unread, cp932(c.unread));
        }
    }
}

TEST(DmRecords, OnlyTheFirstLineAfterMIsTheOriginLine) {
    ReaderModel m = read(Flavour::Dm, lines({"M", origin(100, 200, 1), origin(999, 999, 10),
                                             header("E2", "0001", 2), plane({{1000, 2000}})}));
    // 1000 in unit 1 is 1, added to 100. Had the second origin line taken over, x would be 999 +
    // 10 = 1009.
    EXPECT_DOUBLE_EQ(m.layers[0].data[0].points[0].x, 101);
    EXPECT_DOUBLE_EQ(m.layers[0].data[0].points[0].y, 202);
}

// A group is 14 columns, six to a line of 84. Blank columns read as 0 and a group of zeros is
// skipped, which is why padding adds no points; a point written as 0, 0 is skipped the same way. A
// group the line does not complete is dropped, and one that is not numeric ends the line, so the
// (4, 4) behind it is not read.
TEST(DmRecords, PlanePointGroups) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::pair<double, double>> points;
    } cases[] = {
        {"two points, blanks to column 84", plane({{10, 20}, {30, 40}}), {{10, 20}, {30, 40}}},
        {"six points", plane({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}),
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
        {"zero group skipped", plane({{1, 1}, {0, 0}, {3, 3}}), {{1, 1}, {3, 3}}},
        {"line ends inside a group", plane({{1, 1}, {2, 2}}, 0) + "  3", {{1, 1}, {2, 2}}},
        {"bad number stops", plane({{1, 1}}, 0) + "   x  1      2" + num(4) + num(4), {{1, 1}}},
        {"minus inside stops", plane({{1, 1}}, 0) + "  1-2  " + num(9), {{1, 1}}},
        {"negatives", plane({{-5, -6}}), {{-5, -6}}},
    };
    for (const auto& c : cases) {
        ReaderModel m = read(Flavour::Dm, lines({header("E1", "0001", 2), c.body}));
        const ReaderData& d = m.layers[0].data[0];
        ASSERT_EQ(d.points.size(), c.points.size()) << c.name;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(d.points[i].x, c.points[i].first) << c.name << " " << i;
            EXPECT_EQ(d.points[i].y, c.points[i].second) << c.name << " " << i;
        }
        EXPECT_EQ(d.spare.x, 0) << c.name;
    }
}

// Groups here are 21 columns: x, y and z. Origin and unit apply to x and y only, so 1500 becomes 1
// + 1.5 = 2.5 while z stays 123. The zero test looks at the values as written, so the middle group
// is dropped although the origin is not 0.
TEST(DmRecords, PointsWithHeightKeepZAsWritten) {
    std::string body = num(1500) + num(2500) + num(123) + num(0) + num(0) + num(0) + num(7) + num(8) + num(-9);
    ReaderModel m = read(Flavour::SimaDm, lines({"M", origin(1, 2, 1), header("E2", "0001", 3), body}));
    const auto& p = m.layers[0].data[0].points;
    ASSERT_EQ(p.size(), 2u);
    EXPECT_DOUBLE_EQ(p[0].x, 2.5);
    EXPECT_DOUBLE_EQ(p[0].y, 4.5);
    EXPECT_EQ(p[0].z, 123);
    EXPECT_DOUBLE_EQ(p[1].x, 1.007);
    EXPECT_EQ(p[1].z, -9);
}

TEST(DmRecords, PointElementKeepsItsHeaderPositionInTheSpareSlot) {
    ReaderModel m = read(Flavour::SimaDm, lines({"M", origin(100, 200, 1), header("E5", "0001", 2, num(1500), num(-2500)),
                                                 header("E5", "0001", 2, "   x   ", num(1000))}));
    ASSERT_EQ(m.layers.size(), 1u);
    ASSERT_EQ(m.layers[0].data.size(), 2u);
    const ReaderData& a = m.layers[0].data[0];
    EXPECT_TRUE(a.points.empty());
    EXPECT_DOUBLE_EQ(a.spare.x, 101.5);
    EXPECT_DOUBLE_EQ(a.spare.y, 197.5);
    const ReaderData& b = m.layers[0].data[1];
    EXPECT_DOUBLE_EQ(b.spare.x, 100);  // not numeric: the origin
    EXPECT_DOUBLE_EQ(b.spare.y, 201);

    // Body points take the slot and leave a fresh one behind.
    m = read(Flavour::Dm, lines({header("E5", "0001", 2, num(9), num(9)), plane({{3, 4}})}));
    ASSERT_EQ(m.layers[0].data[0].points.size(), 1u);
    EXPECT_EQ(m.layers[0].data[0].points[0].x, 3);
    EXPECT_EQ(m.layers[0].data[0].spare.x, 0);
}

TEST(DmRecords, TextElements) {
    // Three kanji as JIS pairs: 日 (0x467C), 本 (0x4B5C), and a row-0x5E cell (0x5E21).
    std::string jis = "\x46\x7C\x4B\x5C\x5E\x21";
    std::string body = columns({{0, "3"}, {1, "  45.50"}, {20, jis}, {26, "TAIL"}});
    // The body holds the box type in column 0, the angle in columns 1 to 7 and the text from
    // column 20. With the kanji flag a count of 3 means 6 bytes, so the text ends at column 25 and
    // TAIL is left out.
    ReaderModel m = read(Flavour::SimaDm, lines({"M", origin(10, 20, 1), header("E7", "7001", 4, num(1000), num(2000), 1, 3), body}));
    ASSERT_EQ(m.layers.size(), 1u);
    ASSERT_EQ(m.layers[0].texts.size(), 1u);
    const ReaderText& t = m.layers[0].texts[0];
    EXPECT_EQ(t.text, cp932("日本") + "\x9F\x9F");
    EXPECT_EQ(t.boxType, 3);
    EXPECT_DOUBLE_EQ(t.angle, 45.5);
    EXPECT_DOUBLE_EQ(t.x, 11);
    EXPECT_DOUBLE_EQ(t.y, 22);
    EXPECT_TRUE(t.font.empty());

    // Without the kanji flag the count is bytes; a continuing E7 brings its own count.
    m = read(Flavour::SimaDm, lines({header("E7", "7001", 4, num(1), num(2), 0, 5),
                                     columns({{0, "1"}, {1, "    0.0"}, {20, "ABCDEFGH"}}),
                                     header("E7", "7001", 4, num(3), num(4), 0, 2),
                                     columns({{0, "0"}, {20, "XYZ"}})}));
    ASSERT_EQ(m.layers.size(), 1u);
    ASSERT_EQ(m.layers[0].texts.size(), 2u);
    ASSERT_EQ(m.layers[0].data.size(), 2u);
    EXPECT_EQ(m.layers[0].texts[0].text, "ABCDE");
    EXPECT_EQ(m.layers[0].texts[1].text, "XY");
    EXPECT_EQ(m.layers[0].texts[1].x, 3);

    // A count beyond the line takes what is there.
    m = read(Flavour::Dm, lines({header("E7", "7001", 4, "", "", 1, 40), columns({{20, "\x30\x21\x30"}})}));
    // 40 kanji would be 80 bytes but the line has only three: one pair is converted and the odd
    // last byte stays as it is.
    EXPECT_EQ(m.layers[0].texts[0].text, "\x88\x9F\x30");
}

// An entry holds its code at column 0, a number at 4 and the name at 19, and one written as a
// blank-padded 1 names layer 0001. Spaces around a name are trimmed, the first of two entries for
// one code wins, and a layer without an entry gets a fixed name meaning undefined layer.
TEST(DmRecords, LayerNamesFromIRecords) {
    std::string names = lines({"I", columns({{0, "   1"}, {4, "   9"}, {19, "  " + cp932("道路縁") + "   "}}),
                               "H ignored, the names go on",
                               columns({{0, "  22"}, {19, cp932("建物")}}),
                               columns({{0, "  22"}, {19, "second entry of 22"}})});
    ReaderModel m = read(Flavour::SimaDm, names + lines({header("E2", "0001", 2), header("E2", "0022", 2),
                                                        header("E2", "0333", 2)}));
    ASSERT_EQ(m.layers.size(), 3u);
    EXPECT_EQ(m.layers[0].name, cp932("道路縁"));
    EXPECT_EQ(m.layers[1].name, cp932("建物"));
    EXPECT_EQ(m.layers[2].name, cp932("未定義レイヤ"));

    DmReader reader(Flavour::SimaDm);
    reader.readBytes(names);
    // Both entries for 22 stay in the table, while the H line adds none.
    ASSERT_EQ(reader.layerNames().size(), 3u);
    EXPECT_EQ(reader.layerNames()[0].second, 9);

    // The plain DM library has no names.
    m = read(Flavour::Dm, names + lines({header("E2", "0001", 2)}));
    EXPECT_TRUE(m.layers[0].name.empty());
}

// 63 letters and a two-byte kanji make 65 bytes; a plain cut at 64 would leave half of the kanji.
TEST(DmRecords, NameCutKeepsWholeCharacters) {
    // A kanji straddling the end of the 64-byte name field is dropped, not split.
    std::string name = std::string(63, 'a') + cp932("道");
    DmReader reader(Flavour::SimaDm);
    reader.readBytes(lines({"I", columns({{0, "   1"}, {19, name}})}));
    EXPECT_EQ(reader.layerNames()[0].name, std::string(63, 'a'));
}

// A circle's body is read as three pairs of x and y, although its header says kind 3. (5, 0), (0,
// 5) and (-5, 0) lie at distance 5 from the origin point, which gives centre (100, 200) and radius
// 5; points stays empty.
TEST(DmRecords, CircleThroughThreePoints) {
    std::string body = num(5000) + num(0) + num(0) + num(5000) + num(-5000) + num(0);
    std::string file = lines({"M", origin(100, 200, 1), header("E3", "0001", 3), body});
    ReaderModel m = read(Flavour::Dm, file);
    const ReaderData& d = m.layers[0].data[0];
    EXPECT_TRUE(d.points.empty());
    EXPECT_DOUBLE_EQ(d.centreX, 100);
    EXPECT_DOUBLE_EQ(d.centreY, 200);
    EXPECT_DOUBLE_EQ(d.radius, 5);

    // SIMA-DM ignores the body line of a circle.
    m = read(Flavour::SimaDm, file);
    EXPECT_EQ(m.layers[0].data[0].radius, 0);
    EXPECT_TRUE(m.layers[0].data[0].points.empty());

    // Collinear points, or a field that is not numeric: no circle.
    for (std::string bad : {num(0) + num(0) + num(1) + num(1) + num(2) + num(2),
                            num(1) + num(1) + num(1) + num(1) + num(3) + num(7),
                            num(5000) + num(0) + num(0) + num(5000) + num(-5000) + "   abc "}) {
        // Points on one line, or two that coincide, fix no single circle, so radius and centre
        // keep their 0.
        m = read(Flavour::Dm, lines({header("E3", "0001", 3), bad}));
        EXPECT_EQ(m.layers[0].data[0].radius, 0) << bad;
        EXPECT_EQ(m.layers[0].data[0].centreX, 0) << bad;
    }
}

// Body lines behind an unknown element are dropped with it, so (3, 3) does not reach the E2 before
// it. Nor does E9 end the layer: the last E2 still joins the first.
TEST(DmRecords, UnknownElementsAndStrayLinesAreIgnored) {
    ReaderModel m = read(Flavour::Dm, lines({"stray body before any header", header("E9", "0001", 2), plane({{1, 1}}),
                                             "EX", "E", header("E2", "0001", 2), plane({{2, 2}}),
                                             header("E9", "0001", 2), plane({{3, 3}}), header("E2", "0001", 2)}));
    ASSERT_EQ(m.layers.size(), 1u);
    ASSERT_EQ(m.layers[0].data.size(), 2u);
    ASSERT_EQ(m.layers[0].data[0].points.size(), 1u);
    EXPECT_EQ(m.layers[0].data[0].points[0].x, 2);
}

TEST(DmRecords, OverlongLineContinuesAsTheNextRead) {
    // 85 bytes of header then "E5..." beyond: the rest is read as a header of its own.
    std::string longLine = header("E2", "0001", 2) + std::string(85 - 56, ' ') + header("E5", "0002", 2, num(7), num(8));
    ReaderModel m = read(Flavour::Dm, lines({longLine}));
    ASSERT_EQ(m.layers.size(), 2u);
    EXPECT_EQ(m.layers[1].type, LayerPoint);
    EXPECT_EQ(m.layers[1].data[0].spare.x, 7);
}

TEST(DmReader, LifecycleOverAFile) {
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "a.dm", lines({"I", columns({{0, "   1"}, {19, "roads"}}), header("E2", "0001", 2), plane({{1, 2}})}));

    for (Flavour flavour : {Flavour::Dm, Flavour::SimaDm}) {
        DmReader reader(flavour);
        reader.model().curLayer = 4;
        reader.model().fileXyType = 9;
        reader.init();
        EXPECT_EQ(reader.model().fileXyType, 0);
        EXPECT_EQ(reader.model().curLayer, 4);  // Init keeps the selection
        EXPECT_EQ(reader.model().fileType, flavour == Flavour::Dm ? "TYPE_DM" : "TYPE_SIMADM");

        EXPECT_FALSE(reader.openFile(dir / "missing.dm"));
        // After a failed open, readFile returns normally and adds no layer.
        reader.readFile();
        EXPECT_TRUE(reader.model().layers.empty());
        EXPECT_FALSE(reader.openFile(dir.path()));  // a folder is no file

        ASSERT_TRUE(reader.openFile(dir / "a.dm"));
        reader.readFile();
        reader.closeFile();
        ASSERT_EQ(reader.model().layers.size(), 1u);
        // ReadFile appends: the same file again continues the layer.
        ASSERT_TRUE(reader.openFile(dir / "a.dm"));
        reader.readFile();
        reader.closeFile();
        EXPECT_EQ(reader.model().layers.size(), 1u);
        EXPECT_EQ(reader.model().layers[0].data.size(), 2u);

        // Only SIMA-DM gives up its layers here; DM holds them until the init below, which empties
        // either flavour.
        reader.term();
        EXPECT_EQ(reader.model().layers.size(), flavour == Flavour::Dm ? 1u : 0u);
        EXPECT_EQ(reader.layerNames().empty(), true);  // DM keeps no names at all
        reader.init();
        EXPECT_TRUE(reader.model().layers.empty());
    }
}

// Reading from a file and from bytes must both stop at the Ctrl-Z, so the E2 behind it makes no
// layer. The Ctrl-Z line must not count as a body line either, as that would replace the text of
// the E7 still open.
TEST(DmReader, CtrlZEndsTheFile) {
    std::string file = lines({header("E7", "7001", 4, num(1), num(2), 0, 3), columns({{0, "1"}, {20, "ABC"}}),
                              "\x1A", header("E2", "0002", 2)});
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "z.dm", file);
    DmReader reader(Flavour::Dm);
    ASSERT_TRUE(reader.openFile(dir / "z.dm"));
    reader.readFile();
    ReaderModel fromBytes = read(Flavour::Dm, file);
    for (const ReaderModel* m : {&reader.model(), &fromBytes}) {
        ASSERT_EQ(m->layers.size(), 1u);
        EXPECT_EQ(m->layers[0].texts[0].text, "ABC");  // not wiped by the Ctrl-Z line
    }
}

TEST(DmReader, LargeFileReadInChunksMatchesReadingBytes) {
    // More than one read buffer, so reads cross chunk boundaries.
    std::string file = lines({"M", origin(5, 6, 1)});
    // Each turn adds 58 + 86 = 144 bytes, so 15000 turns give 2160000, above the 2097152 demanded
    // below. The y values are never 0, so no group is skipped as zeros and each element has three
    // points.
    for (int i = 0; i < 15000; ++i)
        file += lines({header(i % 3 ? "E2" : "E5", i % 7 ? "0001" : "0002", 2, num(i), num(i)),
                       plane({{i + 1, 1}, {i + 2, 2}, {i + 3, 3}})});
    ASSERT_GT(file.size(), 2u << 20);
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "big.dm", file);
    DmReader fromFile(Flavour::SimaDm);
    ASSERT_TRUE(fromFile.openFile(dir / "big.dm"));
    fromFile.readFile();
    ReaderModel fromBytes = read(Flavour::SimaDm, file);
    const auto& a = fromFile.model().layers;
    ASSERT_EQ(a.size(), fromBytes.layers.size());
    std::size_t points = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].data.size(), fromBytes.layers[i].data.size());
        for (std::size_t j = 0; j < a[i].data.size(); ++j) {
            ASSERT_EQ(a[i].data[j].points.size(), fromBytes.layers[i].data[j].points.size());
            points += a[i].data[j].points.size();
            EXPECT_EQ(a[i].data[j].spare.x, fromBytes.layers[i].data[j].spare.x);
        }
    }
    // Comparing the two readers would not show points that both had lost, so the total is checked
    // as well: 15000 elements of three points.
    EXPECT_EQ(points, 45000u);
}

}  // namespace
}  // namespace dorn::readers::dm
