/*
 * Checks how readMif pairs the objects of a MIF text with the rows of a MID text, and how
 * splitMidRow cuts one row into values. Texts are passed in memory; layers are compared after
 * wholeLayers has run over the model, while shortfall and unread are read from the model readMif
 * filled. Rows are used up in order, also by objects that give no layer or cannot be read, so the
 * row numbers in the expected values show whether the pairing has slipped. Messages come as CP932
 * and are turned into UTF-8 before they are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/cp932.h"
#include "readers/gmap/mid_file.h"
#include "readers/gmap/mif_file.h"
#include "tests/readers/gmap/whole_layers.h"

using namespace dorn::readers;
using namespace dorn::readers::gmap;
using Values = std::vector<std::string>;

namespace {

// Names a comma as delimiter and two columns, so values with a comma of their own must be quoted
// in the rows. It ends with the Data line and an empty line, so a test can append its objects
// directly.
const char* const kHeader =
    "Version 300\n"
    "Charset \"WindowsJapanese\"\n"
    "Delimiter \",\"\n"
    "Columns 2\n"
    "  ID Integer\n"
    "  NAME Char(20)\n"
    "Data\n"
    "\n";

// A null mid becomes nullopt, which means no companion at all, whereas "" is a companion without
// rows; readMif treats the two differently. A refusal is reported together with its error text but
// does not stop the helper, so the caller still gets whatever layers the model holds.
ReaderModel wholeModelOfMif(const std::string& mif, const char* mid) {
    ReaderModel m;
    std::string error;
    EXPECT_TRUE(readMif(mif, mid ? std::optional<std::string_view>(mid) : std::nullopt, m, &error)) << error;
    return dorn::readers::test::wholeLayers(m);
}

// Layer codes in order, one per object.
std::vector<std::string> codes(const ReaderModel& m) {
    std::vector<std::string> out;
    for (const auto& l : m.layers) out.push_back(l.code);
    return out;
}

}  // namespace

TEST(MifFile, ObjectsTakeTheirRows) {
    const ReaderModel m = wholeModelOfMif(std::string(kHeader) + "Point 1 2\n    Symbol (35,0,12)\nLine 0 0 10 10\n    Pen (1,2,0)\n",
                               "1,\"A,B\"\n2,C\n");
    EXPECT_EQ(m.fileType, "MapInfo");
    // kHeader has no CoordSys clause, and 20 is the value such a file gets.
    EXPECT_EQ(m.fileXyType, 20);
    ASSERT_EQ(codes(m), (Values{"Point", "Line"}));
    const ReaderLayer& p = m.layers[0];
    EXPECT_EQ(p.type, LayerPoint);
    EXPECT_EQ(p.attributeNames, (Values{"ID", "NAME"}));
    ASSERT_EQ(p.data.size(), 1u);
    EXPECT_EQ(p.data[0].points[0].x, 1);
    EXPECT_EQ(p.data[0].points[0].y, 2);
    // The quoted comma stays inside the value. Were it taken as a delimiter, the row would give
    // three values instead of two.
    EXPECT_EQ(p.data[0].attributes, (Values{"1", "A,B"}));
    const ReaderLayer& l = m.layers[1];
    EXPECT_EQ(l.type, LayerLine);
    ASSERT_EQ(l.data[0].points.size(), 2u);
    EXPECT_EQ(l.data[0].points[1].x, 10);
    EXPECT_EQ(l.data[0].attributes, (Values{"2", "C"}));
}

TEST(MifFile, ARegionIsOneRecordOfClosedRings) {
    // The second ring does not end on its first point: it is closed by one point.
    const ReaderModel m = wholeModelOfMif(std::string(kHeader) +
                                   "Region 2\n  4\n0 0\n10 0\n10 10\n0 0\n  4\n2 2\n3 2\n3 3\n2 3\n"
                                   "    Pen (1,2,0)\n    Brush (2,16777215,16777215)\n"
                                   "    Center 5 5\n",
                               "7,R\n");
    ASSERT_EQ(m.layers.size(), 1u);
    const ReaderLayer& r = m.layers[0];
    EXPECT_EQ(r.type, LayerPolygon);
    ASSERT_EQ(r.data.size(), 1u);
    std::vector<double> xy;
    for (const auto& p : r.data[0].points) xy.insert(xy.end(), {p.x, p.y});
    // The first ring already ends on 0 0 and keeps its 4 points. The second ends on 2 3, so its
    // first point 2 2 is added again, making 5. The record then holds 9 points, or 18 numbers,
    // with the rings one after the other and no marker between them.
    EXPECT_EQ(xy, (std::vector<double>{0, 0, 10, 0, 10, 10, 0, 0, 2, 2, 3, 2, 3, 3, 2, 3, 2, 2}));
    EXPECT_EQ(r.data[0].attributes, (Values{"7", "R"}));
}

TEST(MifFile, KeywordsInAnyCaseKeepRowsAligned) {
    // The layout another common writer uses: upper-case keywords, no empty lines,
    // multi-section polylines and objects without geometry.
    const std::string mif =
        "VERSION 300\nCHARSET \"WindowsJapanese\"\nDELIMITER \",\"\n"
        "COORDSYS Earth Projection 8, 104, \"m\", 139.8333333333, 36, 0.9999, 0, 0\n"
        "COLUMNS 1\n  ID Integer\nDATA\n"
        "POINT 1 2\n    SYMBOL (35,0,12)\n"
        "NONE\n"
        "PLINE MULTIPLE 2\n  2\n0 0\n1 1\n  3\n5 5\n6 6\n7 7\n    PEN (1,2,0)\n"
        "PLINE 2\n8 8\n9 9\n"
        "Pline\n 2\n1 1\n2 2\n"
        "ARC 0 0 1 1\n  0 90\n"
        "ELLIPSE 0 0 1 1\n"
        "LINE 0 0 3 3\n"
        "REGION 1\n  3\n0 0\n1 0\n0 1\n"
        "point 4 5\n";
    const ReaderModel m = wholeModelOfMif(mif, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    EXPECT_EQ(m.fileXyType, 8);
    // Codes keep the spelling of the file, so "Pline" and "PLINE" are different codes although
    // both are read as the same kind of object. NONE, ARC and ELLIPSE give no layer.
    ASSERT_EQ(codes(m), (Values{"POINT", "PLINE", "PLINE", "Pline", "LINE", "REGION", "point"}));
    // The ten objects use up ten rows. NONE takes row 2, ARC row 6 and ELLIPSE row 7, so those
    // numbers are absent here. If one of them were skipped without its row, the objects after it
    // would each show a number too low.
    const std::vector<std::string> ids = {"1", "3", "4", "5", "8", "9", "10"};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        // The loop covers all records of a layer because the multi-section polyline has two, and
        // both must carry row 3.
        for (const auto& d : m.layers[i].data) EXPECT_EQ(d.attributes, (Values{ids[i]}));
    }
    const ReaderLayer& multi = m.layers[1];
    // Sections of a polyline become separate records, unlike the rings of a region, which are
    // joined in one. Their point counts, 2 and 3, come from the count line before each section.
    ASSERT_EQ(multi.data.size(), 2u);
    EXPECT_EQ(multi.data[0].points.size(), 2u);
    ASSERT_EQ(multi.data[1].points.size(), 3u);
    EXPECT_EQ(multi.data[1].points[2].x, 7);
    EXPECT_EQ(m.layers[3].data[0].points[1].y, 2);  // count on the line after the keyword
}

TEST(MifFile, TextObjects) {
    const std::string mif = std::string(kHeader) +
                            "Text\n    \"Hello world\"\n    100 200 110 210\n"
                            "    Font (\"ＭＳ ゴシック\",0,0,0)\n    Angle 45.5\n    Justify Center\n"
                            "Point 1 1\n"  // no empty line: the Text ends at the next object
                            "TEXT \"same line\"\n  5 6 7 8\n"
                            "\n"
                            "Point 2 2\n";
    // Four objects take four rows. The two points expect rows 2 and 4, which holds only if each
    // text has used up one row as well.
    const ReaderModel m = wholeModelOfMif(mif, "1,a\n2,b\n3,c\n4,d\n");
    ASSERT_EQ(codes(m), (Values{"Text", "Point", "TEXT", "Point"}));
    const ReaderLayer& t = m.layers[0];
    EXPECT_EQ(t.type, LayerText);
    EXPECT_TRUE(t.data.empty());  // a text takes no record, but uses up its row
    ASSERT_EQ(t.texts.size(), 1u);
    EXPECT_EQ(t.texts[0].text, "Hello world");
    // The position is the first pair of the four numbers; 110 210 is not used for x and y. In the
    // third object the string stands on the keyword line and the position still comes from the
    // line after it.
    EXPECT_EQ(t.texts[0].x, 100);
    EXPECT_EQ(t.texts[0].y, 200);
    EXPECT_EQ(t.texts[0].font, "ＭＳ ゴシック");
    EXPECT_EQ(t.texts[0].angle, 45.5);
    EXPECT_EQ(m.layers[1].data[0].attributes, (Values{"2", "b"}));
    EXPECT_EQ(m.layers[2].texts[0].text, "same line");
    EXPECT_EQ(m.layers[2].texts[0].x, 5);
    EXPECT_EQ(m.layers[3].data[0].attributes, (Values{"4", "d"}));
}

TEST(MifFile, RectanglesMultipointsAndCollections) {
    const std::string mif = std::string(kHeader) +
                            "Rect 0 0 4 3\nRoundrect 1 1 5 5 0.5\n"
                            "Roundrect 2 2 6 6\n    0.25\n    Pen (1,2,0)\n"  // radius on the next line
                            "Roundrect 3 3 7 7\n\n  1.5\n"
                            "Multipoint 2\n1 2\n3 4\n"
                            "Collection 2\n  Multipoint 1\n9 9\n  Pline 2\n0 0\n1 1\n"
                            "Point 7 7\n";
    const ReaderModel m = wholeModelOfMif(mif, "1,a\n2,b\n3,c\n4,d\n5,e\n6,f\n7,g\n");
    // Seven objects give eight layers, because the parts of a collection become layers of their
    // own and the collection itself has none.
    ASSERT_EQ(codes(m), (Values{"Rect", "Roundrect", "Roundrect", "Roundrect", "Multipoint", "Multipoint", "Pline",
                                "Point"}));
    EXPECT_EQ(m.layers[0].type, LayerPolygon);
    // A rectangle is stored as its two given corners and not as a closed ring of four, although
    // its layer has the polygon type. Code that walks polygon points has to expect this form.
    EXPECT_EQ(m.layers[0].data[0].points.size(), 2u);
    EXPECT_EQ(m.layers[0].data[0].radius, 0);
    EXPECT_EQ(m.layers[1].data[0].radius, 0.5);
    // The second and third rounded rectangles differ in where the radius stands: on the next line,
    // or after an empty line. The expected numbers follow from the index: for i = 2 the second
    // corner has x = 6 and the row is 3, for i = 3 they are 7 and 4.
    for (std::size_t i : {2u, 3u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.layers[i].type, LayerPolygon);
        ASSERT_EQ(m.layers[i].data[0].points.size(), 2u);
        EXPECT_EQ(m.layers[i].data[0].points[1].x, 4.0 + i);
        EXPECT_EQ(m.layers[i].data[0].attributes, (Values{std::to_string(i + 1), i == 2 ? "c" : "d"}));
    }
    EXPECT_EQ(m.layers[2].data[0].radius, 0.25);
    EXPECT_EQ(m.layers[3].data[0].radius, 1.5);
    // A multipoint gives one record per point inside a single layer, so the point 3 4 is found as
    // the first point of the second record.
    ASSERT_EQ(m.layers[4].data.size(), 2u);
    EXPECT_EQ(m.layers[4].type, LayerPoint);
    EXPECT_EQ(m.layers[4].data[1].points[0].y, 4);
    // Both parts of the collection share row 6. The point after them expects row 7, so a
    // collection uses one row however many parts it has.
    EXPECT_EQ(m.layers[5].data[0].attributes, (Values{"6", "f"}));
    EXPECT_EQ(m.layers[6].data[0].attributes, (Values{"6", "f"}));
    EXPECT_EQ(m.layers[7].data[0].attributes, (Values{"7", "g"}));
}

TEST(MifFile, HeaderClauses) {
    struct Case { const char* header; int32_t xy; Values columns; };
    // The number after Projection becomes fileXyType, whether or not more parameters follow. A
    // CoordSys without a projection gives 20, as does a header without CoordSys. The Columns case
    // indents its lines by a tab, by spaces and not at all, and B has no type, so a name is simply
    // the first word of its line.
    const Case cases[] = {
        {"CoordSys Earth Projection 1, 104\n", 1, {}},
        {"CoordSys Earth Projection 8,150,\"m\",138.5,0,0.9999,0,0\n", 8, {}},
        {"CoordSys NonEarth Units \"m\" Bounds (0, 0) (100, 100)\n", 20, {}},
        {"CoordSys Earth\n", 20, {}},
        {"Columns 3\n\tA Char(1)\n  B\nC Float\n", 20, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const ReaderModel m = wholeModelOfMif(std::string(c.header) + "Data\nPoint 0 0\n", nullptr);
        EXPECT_EQ(m.fileXyType, c.xy);
        ASSERT_EQ(m.layers.size(), 1u);
        EXPECT_EQ(m.layers[0].attributeNames, c.columns);
        EXPECT_TRUE(m.layers[0].data[0].attributes.empty());  // no companion, no values
    }
    // Objects before the data section are not objects.
    EXPECT_TRUE(wholeModelOfMif("Point 1 1\nData\n", "").layers.empty());
}

// An object that cannot be read is left out with its row, the lines after it read on as
// any line is; the objects left out are counted. Only a Columns clause cut short refuses
// the file.
TEST(MifFile, AnObjectThatCannotBeReadIsLeftOutWithItsRow) {
    // Each body is one object placed between Point 9 9 and Point 7 7, with three rows to go round.
    // Recovery is tested by what follows: in "Pline 3" with a single point, the Point line stands
    // where a coordinate belongs, yet it must still be read as the next object.
    const char* const cases[] = {
        "Pline Multiple\n",                          // no section count
        "Point 1\n",                                 // no y
        "Point 1 abc\n",                             // not a number
        "Line 0 0 1\n",
        "Line 0 0 10 1%0\n",
        "Roundrect 0 0 1 1\n  Pen (1,2,0)\n",
        "Region -1\n",
        "Region 1.5\n",
        "Region 99999999999999\n",                   // more rings than the file holds lines
        "Pline 2\n0 0\n1 x\n",
        "Pline 3\n0 0\n",                           // an object where a point belongs
        "Region 2\n 3\n0 0\n1 1\n2 2\n 2\n0 0\nx 1\n",
        "Text\n  \"a\"\n  1 y 2 3\n",
        // A part that cannot be read takes its collection; the parts after it take no row.
        "Collection 2\n  Region 1\n  3\n0 0\n1 x\n2 2\n  Pline 2\n0 0\n1 1\n",
    };
    for (const char* body : cases) {
        SCOPED_TRACE(body);
        ReaderModel m;
        std::string error;
        // The call must succeed even though an object is lost, since a single unreadable object
        // does not refuse the file.
        ASSERT_TRUE(readMif(std::string("Columns 1\n ID Integer\nData\nPoint 9 9\n") + body + "Point 7 7\n",
                            "1\n2\n3\n", m, &error))
            << error;
        const ReaderModel whole = dorn::readers::test::wholeLayers(m);
        ASSERT_EQ(codes(whole), (Values{"Point", "Point"}));
        EXPECT_EQ(whole.layers[0].data[0].attributes, Values{"1"});
        // Row 2 went with the object left out. Expecting 3 here shows that the row was dropped too
        // and not handed to the next object.
        EXPECT_EQ(whole.layers[1].data[0].attributes, Values{"3"});
        EXPECT_EQ(whole.layers[1].data[0].points[0].x, 7);
        // An unreadable object in the middle does not mean that the file stops short, so shortfall
        // stays empty. The loss is told in unread, which then also says how many objects were
        // read: here 1 lost and 2 read.
        EXPECT_TRUE(m.shortfall.empty());
        EXPECT_EQ(dorn::text::cp932ToUtf8(m.unread).value_or(""), "読めなかったのは 図形 1 件 です。読み込めたのは 図形 2 件です。");
    }
    // The last object stopping after its first point, as its line was cut.
    ReaderModel cut;
    ASSERT_TRUE(readMif("Columns 1\n ID Integer\nData\nPoint 9 9\nPoint 8 8\nLine 0 0", "1\n2\n3\n", cut));
    EXPECT_EQ(codes(dorn::readers::test::wholeLayers(cut)), (Values{"Point", "Point"}));
    EXPECT_EQ(dorn::text::cp932ToUtf8(cut.unread).value_or(""), "読めなかったのは 図形 1 件 です。読み込めたのは 図形 2 件です。");

    ReaderModel m;
    // The clause announces three columns but the text ends after one name. With the columns
    // unknown, no row could be matched to names, and the read is refused.
    EXPECT_FALSE(readMif("Columns 3\n A\n", std::nullopt, m));
}

// An object the end of the file cuts short: the objects before it are read, and the file
// stops short with them, its MID's rows left over or not.
TEST(MifFile, AnObjectCutShortByTheEndKeepsWhatCameBefore) {
    // These bodies stand last in the file, which changes how they are judged. A region with
    // 99999999999999 rings is an unreadable object when another object follows it, as in the test
    // above; here nothing follows, so the file is taken to end inside it.
    const struct {
        const char* body;
        Values codes;
    } cases[] = {
        {"Region 2\n 3\n0 0\n1 1\n2 2\n", {"Point"}},  // second ring missing
        {"Region 1\n 4\n0 0\n1 1\n", {"Point"}},       // ring cut short
        {"Pline 3\n0 0\n", {"Point"}},                 // points cut short
        {"Roundrect 0 0 1 1\n", {"Point"}},             // no corner radius
        {"Roundrect 0 0 1 1\n\n", {"Point"}},
        {"Region 99999999999999\n", {"Point"}},         // more rings than the file could hold
        {"Region 3e94\n", {"Point"}},
        {"Text\n", {"Point"}},                          // no string
        {"Text\n\"a\"\n", {"Point"}},                   // no position
        // The object is left out, its whole parts with it.
        {"Pline Multiple 2\n 2\n0 0\n1 1\n 3\n0 0\n", {"Point"}},
        {"Collection 2\n  Pline 2\n0 0\n1 1\n", {"Point"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Two rows match the whole point and the cut object, while three leave one over. The
        // outcome must be the same for both, so the stop is recognised from the MIF alone and does
        // not depend on a mismatch with the row count.
        for (const char* mid : {"1\n2\n", "1\n2\n3\n"}) {
            ReaderModel m;
            std::string error;
            ASSERT_TRUE(readMif(std::string("Columns 1\n ID Integer\nData\nPoint 9 9\n") + c.body, mid, m, &error)) << error;
            const ReaderModel whole = dorn::readers::test::wholeLayers(m);
            EXPECT_EQ(codes(whole), c.codes);
            EXPECT_EQ(whole.layers[0].data[0].attributes, Values{"1"});
            // The count is of what was kept, so it is 1 for the point. A polyline whose first
            // section was whole adds nothing to it.
            EXPECT_EQ(dorn::text::cp932ToUtf8(m.shortfall).value_or(""), "図形 1 件");
        }
    }
}

// Objects and rows pair in order: where one file stops before the other, what pairs up is
// kept, the objects or rows beyond it are counted, and the file tells that it stops short.
// Nothing kept is a refusal, which never says what was read.
TEST(MifFile, ObjectsAndRowsThatStopApartKeepWhatPairsUp) {
    const std::string head = "Columns 1\n ID Integer\nData\n";
    struct Case {
        const char* what;
        std::string body;
        const char* mid;
        // What readMif returns. It is false when no object could be kept, and then shortfall is
        // empty while unread still tells what was lost.
        bool read;
        Values xs;              // the x of each point kept, in order
        Values ids;             // its row
        const char* shortfall;  // what was kept, as a file that stops short tells it
        // Follows from simple counting. With objects Point, None, Point and five rows, None takes
        // row 2 without being counted as an object read, so 2 objects are kept and 5 - 3 = 2 rows
        // are left over. With four objects and three rows where the second object is unreadable,
        // rows 1 and 3 are kept, one object is unreadable and one has no row.
        const char* unread;
    } const cases[] = {
        {"whole", "Point 1 1\nNone\nPoint 2 2\n", "1\n2\n3\n", true, {"1", "2"}, {"1", "3"}, "", ""},
        {"blank lines at the end are no rows", "Point 1 1\nNone\nPoint 2 2\n", "1\n2\n3\n\n\r\n", true,
         {"1", "2"}, {"1", "3"}, "", ""},
        {"the MIF cut between objects", "Point 1 1\nNone\nPoint 2 2\n", "1\n2\n3\n4\n5\n", true, {"1", "2"},
         {"1", "3"}, "図形 2 件", "読めなかったのは 図形のない属性 2 行 です。"},
        {"the MID shorter", "Point 1 1\nPoint 2 2\nPoint 3 3\n", "1\n", true, {"1"}, {"1"}, "図形 1 件",
         "読めなかったのは 属性の行がない図形 2 件 です。"},
        {"a quote left open takes the rows after it", "Point 1 1\nPoint 2 2\nPoint 3 3\n", "1\n\"open\n3\n", true,
         {"1", "2"}, {"1", "open\n3\n"}, "図形 2 件", "読めなかったのは 属性の行がない図形 1 件 です。"},
        {"an object line written twice", "Point 1 1\nPoint 2 2\nPoint 2 2\nPoint 3 3\n", "1\n2\n3\n", true,
         {"1", "2", "2"}, {"1", "2", "3"}, "図形 3 件", "読めなかったのは 属性の行がない図形 1 件 です。"},
        {"an object that cannot be read, then the MID ends", "Point 1 1\nLine 0 0 1 x\nPoint 3 3\nPoint 4 4\n",
         "1\n2\n3\n", true, {"1", "3"}, {"1", "3"}, "図形 2 件",
         "読めなかったのは 図形 1 件、属性の行がない図形 1 件 です。"},
        {"cut inside an object, rows after it", "Point 1 1\nPline 3\n0 0\n", "1\n2\n3\n", true, {"1"}, {"1"},
         "図形 1 件", "読めなかったのは 図形のない属性 2 行 です。"},
        {"an empty MID", "Point 1 1\nPoint 2 2\n", "", false, {}, {}, "",
         "読めなかったのは 属性の行がない図形 2 件 です。"},
        {"cut inside the first object", "Pline 3\n0 0\n", "1\n", false, {}, {}, "",
         "ファイルが途中で終わっています。読めなかったのは 図形のない属性 1 行 です。"},
        {"no object can be read", "Line 0 0 1 x\nPoint 2 y\n", "1\n2\n", false, {}, {}, "",
         "読めなかったのは 図形 2 件 です。"},
        {"rows without any object", "", "1\n2\n", false, {}, {}, "", "読めなかったのは 図形のない属性 2 行 です。"},
        // A blank line of a one-column table is its empty value, the last line too; blank
        // lines after the last row are none.
        {"a blank line between rows", "Point 1 1\nPoint 2 2\nPoint 3 3\n", "1\n\n3\n", true, {"1", "2", "3"},
         {"1", "", "3"}, "", ""},
        {"a blank last line", "Point 1 1\nPoint 2 2\nPoint 3 3\n", "1\n2\n\n", true, {"1", "2", "3"},
         {"1", "2", ""}, "", ""},
        {"a blank last line, CR LF", "Point 1 1\nPoint 2 2\nPoint 3 3\n", "1\r\n2\r\n\r\n", true,
         {"1", "2", "3"}, {"1", "2", ""}, "", ""},
        {"a blank last row, blank lines after it", "Point 1 1\nPoint 2 2\nPoint 3 3\n", "1\n2\n\n\n\r\n", true,
         {"1", "2", "3"}, {"1", "2", ""}, "", ""},
        {"a last ^Z is no row", "Point 1 1\nPoint 2 2\nPoint 3 3\n", "1\n2\n\x1a", true, {"1", "2"}, {"1", "2"},
         "図形 2 件", "読めなかったのは 属性の行がない図形 1 件 です。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderModel m;
        std::string error;
        ASSERT_EQ(readMif(head + c.body, std::string_view(c.mid), m, &error), c.read) << error;
        const ReaderModel whole = dorn::readers::test::wholeLayers(m);
        Values xs, ids;
        for (const ReaderLayer& l : whole.layers) {
            // The coordinates in the bodies are whole numbers, so the cast loses nothing and gives
            // the short text used in the table. Using at() makes a layer without a record or point
            // throw here instead of reading past the end.
            xs.push_back(std::to_string(static_cast<int>(l.data.at(0).points.at(0).x)));
            // An empty row holds no values.
            ids.push_back(l.data.at(0).attributes.empty() ? "" : l.data[0].attributes[0]);
        }
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(ids, c.ids);
        // The fallback text cannot equal an expected message, so bytes that are not valid CP932
        // fail the check even where an empty message is expected.
        EXPECT_EQ(dorn::text::cp932ToUtf8(m.shortfall).value_or("<not CP932>"), c.shortfall);
        EXPECT_EQ(dorn::text::cp932ToUtf8(m.unread).value_or("<not CP932>"), c.unread);
    }
}

TEST(MidFile, FieldsAndQuoting) {
    struct Case { const char* row; const char* delimiter; Values values; };
    // Delimiters count only outside quotes, a doubled quote inside quotes stands for one, and a
    // trailing delimiter adds an empty last value, so ",," gives three. An empty row gives no
    // value at all. Delimiters may be longer than one character, as "::" shows. In the damaged
    // cases 0x83 is followed by a quote or a comma, neither of which can be the second byte of a
    // CP932 character, so it stands alone.
    const Case cases[] = {
        {"1,\"A,B\"", ",", {"1", "A,B"}},
        {"\"say \"\"hi\"\"\",2", ",", {"say \"hi\"", "2"}},
        {"\"a;b\";c", ";", {"a;b", "c"}},
        {"1\t\"x\ty\"\t", "\t", {"1", "x\ty", ""}},
        {",,", ",", {"", "", ""}},
        {"", ",", {}},
        {"a::b", "::", {"a", "b"}},
        // 0x83 0x7C is one CP932 character whose second byte is "|"
        {"\x83\x7C|b", "|", {"\x83\x7C", "b"}},
        {"\"\x95\x5C\",x", ",", {"\x95\x5C", "x"}},
        // a damaged lead byte does not swallow the quote or delimiter after it
        {"\"a\x83\",b", ",", {"a\x83", "b"}},
        {"a\x83,b", ",", {"a\x83", "b"}},
        {"\"x\ny\",\"\r\n\"", ",", {"x\ny", "\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // A fresh vector per case keeps the values of one row out of the next comparison.
        Values v;
        splitMidRow(c.row, c.delimiter, v);
        EXPECT_EQ(v, c.values);
    }
}

TEST(MifFile, TextsOfUtf8FilesComeAsCp932) {
    const std::string utf8Name = "名前";
    const std::string cp932Name = *dorn::text::utf8ToCp932(utf8Name);
    const std::string cp932Value = *dorn::text::utf8ToCp932("あ,い");
    struct Case { std::string charset; std::string name, row; std::string wantName, wantValue; };
    // The Neutral charset appears twice with the same texts in different bytes: valid UTF-8 is
    // converted, anything else is kept as CP932. The quoted values hold a comma, so the cases also
    // show that conversion and splitting do not disturb each other.
    const Case cases[] = {
        {"UTF-8", utf8Name, "\"あ,い\",\xE3\x81\x82", cp932Name, cp932Value},
        {"Neutral", utf8Name, "\"あ,い\",\xE3\x81\x82", cp932Name, cp932Value},
        {"Neutral", cp932Name, "\"" + cp932Value + "\",x", cp932Name, cp932Value},   // not UTF-8: kept
        {"WindowsJapanese", cp932Name, "\"" + cp932Value + "\",x", cp932Name, cp932Value},
        {"SomethingElse", cp932Name, "\"" + cp932Value + "\",x", cp932Name, cp932Value},  // unknown: CP932
        // Named code pages: decoded as they name them.
        {"WindowsCyrillic", "\xC8\xEC\xFF", "\"\xCC\xEE,\xF1\xEA\",x", *dorn::text::utf8ToCp932("Имя"),
         *dorn::text::utf8ToCp932("Мо,ск")},
        {"WindowsGreek", "\xC1\xC2\xC3", "\xC4\xC5,x", *dorn::text::utf8ToCp932("ΑΒΓ"), *dorn::text::utf8ToCp932("ΔΕ")},
        {"ISO8859_5", "\xB8\xDC\xEF", "\xBC\xDE,x", *dorn::text::utf8ToCp932("Имя"), *dorn::text::utf8ToCp932("Мо")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        // The name is used both as a column name and as the string of a Text object, so one case
        // checks the conversion of header and object text together; the row adds the MID side.
        const std::string mif = "Charset \"" + c.charset + "\"\nDelimiter \",\"\nColumns 2\n  " + c.name +
                                " Char(10)\n  B Char(10)\nData\nText \"" + c.name + "\"\n 1 2 3 4\nPoint 1 1\n";
        // The row "t" is there for the Text object, which uses it up without a record. The row
        // under test therefore belongs to the point in the second layer.
        const ReaderModel m = wholeModelOfMif(mif, ("t\n" + c.row + "\n").c_str());
        ASSERT_EQ(m.layers.size(), 2u);
        EXPECT_EQ(m.layers[0].texts[0].text, c.wantName);
        EXPECT_EQ(m.layers[1].attributeNames[0], c.wantName);
        ASSERT_EQ(m.layers[1].data[0].attributes.size(), 2u);
        EXPECT_EQ(m.layers[1].data[0].attributes[0], c.wantValue);
    }
    const ReaderModel m = wholeModelOfMif("Charset \"UTF-8\"\nColumns 1\n A\nData\nPoint 1 1\n", "😀\n");
    EXPECT_EQ(m.layers[0].data[0].attributes[0], "?");  // no CP932 form
    const ReaderModel latin = wholeModelOfMif("Charset \"WindowsLatin1\"\nColumns 1\n A\nData\nPoint 1 1\n", "Caf\xE9 \xD7 2\n");
    // Characters are replaced one by one: é has no CP932 form and becomes "?", while × in the same
    // value has one and is converted. The text around them is kept.
    EXPECT_EQ(latin.layers[0].data[0].attributes[0], "Caf? " + *dorn::text::utf8ToCp932("×") + " 2");
}

// A blank line cannot be a row of two or more columns, whose empty row holds delimiters:
// it is passed over and told, and every object keeps its own row.
TEST(MifFile, ABlankLineIsNoRowOfTwoColumns) {
    const std::string points = "Point 1 1\nPoint 2 2\nPoint 3 3\n";
    struct Case {
        const char* what;
        std::string header;
        const char* mid;
        std::vector<Values> rows;
        const char* unread;
    } const cases[] = {
        {"blank lines between rows", kHeader, "1,a\n\n2,b\n \t\r\n\r\n3,c\n", {{"1", "a"}, {"2", "b"}, {"3", "c"}},
         "MID の空行 3 行は属性の行ではないため読み飛ばしました。読み込めたのは 図形 3 件です。"},
        {"an empty row holds its delimiter", kHeader, "1,a\n,\n3,c\n", {{"1", "a"}, {"", ""}, {"3", "c"}}, ""},
        {"a row of a tab holds its delimiter", "Columns 2\n A\n B\nData\n", "1\ta\n\t\n3\tc\n",
         {{"1", "a"}, {"", ""}, {"3", "c"}}, ""},
        {"blank lines before the rows left over", kHeader, "1,a\n2,b\n3,c\n\n4,d\n", {{"1", "a"}, {"2", "b"}, {"3", "c"}},
         "読めなかったのは 図形のない属性 1 行 です。MID の空行 1 行は属性の行ではないため読み飛ばしました。"},
    };
    // In the first case the lines "", " \t" and "" between the rows make the 3 blank lines
    // reported, so spaces and tabs alone count as blank when the delimiter is a comma. With a tab
    // as delimiter, the same tab makes a row of two empty values. In the last case the blank line
    // is passed over and only "4,d" is counted as a row left over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderModel m;
        std::string error;
        ASSERT_TRUE(readMif(c.header + points, std::string_view(c.mid), m, &error)) << error;
        const ReaderModel whole = dorn::readers::test::wholeLayers(m);
        std::vector<Values> rows;
        for (const ReaderLayer& l : whole.layers) rows.push_back(l.data.at(0).attributes);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(dorn::text::cp932ToUtf8(m.unread).value_or("<not CP932>"), c.unread);
    }
}

TEST(MifFile, DefaultDelimiterIsTab) {
    const ReaderModel m = wholeModelOfMif("Columns 2\n A\n B\nData\nPoint 1 1\n", "x,y\tz\n");
    // The header names no delimiter, so the comma stays inside the first value and the tab
    // separates the two.
    EXPECT_EQ(m.layers[0].data[0].attributes, (Values{"x,y", "z"}));
}

// Each object's row, however its quoted fields break across lines.
TEST(MidFile, QuotedLineBreaksStayInTheirRow) {
    struct Case { const char* what; std::string mid; std::vector<Values> rows; };
    // Quotes keep line breaks as they stand, including CR LF and a lone CR, while outside quotes
    // either of them ends the row. In the doubled-quote case the second row opens with five
    // quotes: one opens the field and the other four stand for two, followed by the line break and
    // the closing quote.
    const Case cases[] = {
        {"LF and an empty line inside quotes", "1,\"MULTI\n\nLINE\",a\n2,\"MULTI\nLINE2\",b\n3,x,c\n",
         {{"1", "MULTI\n\nLINE", "a"}, {"2", "MULTI\nLINE2", "b"}, {"3", "x", "c"}}},
        {"CR LF inside quotes kept as it stands", "1,\"A\r\nB\",a\r\n2,\"\r\n\",b\r\n3,x,c\r\n",
         {{"1", "A\r\nB", "a"}, {"2", "\r\n", "b"}, {"3", "x", "c"}}},
        {"a lone CR ends a row outside quotes", "1,\"A\rB\",a\r2,y,b\r3,x,c",
         {{"1", "A\rB", "a"}, {"2", "y", "b"}, {"3", "x", "c"}}},
        {"doubled quotes beside line breaks", "1,\"say \"\"hi\"\"\n\"\"there\"\"\",a\n2,\"\"\"\"\"\n\",b\n3,x,c\n",
         {{"1", "say \"hi\"\n\"there\"", "a"}, {"2", "\"\"\n", "b"}, {"3", "x", "c"}}},
        {"the delimiter inside a broken value", "1,\"a,\nb,c\",a\n2,y,b\n3,x,c\n",
         {{"1", "a,\nb,c", "a"}, {"2", "y", "b"}, {"3", "x", "c"}}},
        {"CP932 text across lines", "1,\"\x95\x5C\n\x83\x7C\",a\n2,y,b\n3,x,c\n",
         {{"1", "\x95\x5C\n\x83\x7C", "a"}, {"2", "y", "b"}, {"3", "x", "c"}}},
    };
    // Three objects face three rows, and the broken value sits in the first row or the first two.
    // If a line break inside quotes ended a row, the later objects would receive fragments, so the
    // plain third row serves as the check on alignment.
    const std::string mif = "Delimiter \",\"\nColumns 3\n A Integer\n B Char(40)\n C Char(1)\nData\n"
                            "Pline 2\n0 0\n1 1\nPoint 2 2\nPoint 3 3\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReaderModel m = wholeModelOfMif(mif, c.mid.c_str());
        ASSERT_EQ(m.layers.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(m.layers[i].data.size(), 1u);
            EXPECT_EQ(m.layers[i].data[0].attributes, c.rows[i]);
        }
    }
}
