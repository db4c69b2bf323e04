/*
 * Checks the text and file helpers of the JPGIS import, then reads records back from a filled
 * reader. Coordinate text carries Y before X, while the parsing functions and GetPoint hand out X
 * before Y, so the tests use different values for the two to catch a swap. The tests that touch
 * files each work in their own TempDir. The last test runs the longer path: an XML file is parsed
 * into jpgis_import2_sax, which keeps the records, and they are then copied out by index.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/jpgis/jpgis_import2_sax.h"
#include "app/jpgis/jpgis_records.h"
#include "tests/support/test_paths.h"

using namespace dorn::jpgis;

TEST(JpgisPosition, FirstNumberIsYSecondIsXOverAnyRunOfBlanks) {
    struct Case {
        const char* text;
        bool ok;
        double y, x;
    };
    const Case cases[] = {
        {"35.5 139.25", true, 35.5, 139.25},     {"35.5  139.25", true, 35.5, 139.25},
        {" 35.5\t139.25\n", true, 35.5, 139.25}, {"35.5\r\n139.25", true, 35.5, 139.25},
        {"35.5 139.25 12.0", true, 35.5, 139.25}, {"+35.5 -0.5", true, 35.5, -0.5},
        {"1e1 2E-1", true, 10, 0.2},               {"35.5", false, 0, 0},
        {"", false, 0, 0},                         {"35.5 abc", false, 0, 0},
        {"35,5 139,25", false, 0, 0},              {"35.5x 139", false, 0, 0},
    };
    for (const Case& c : cases) {
        double x = -1, y = -1;
        EXPECT_EQ(parsePosition(c.text, x, y), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(y, c.y) << c.text;
            EXPECT_DOUBLE_EQ(x, c.x) << c.text;
        } else {
            // The -1 set before the call is a value the failing texts could not produce, so it
            // shows an output written too early, as with "35.5 abc", where the first number is
            // good.
            EXPECT_EQ(x, -1) << "a failed parse leaves the outputs: " << c.text;
        }
    }
    std::vector<double> X, Y;
    EXPECT_TRUE(parsePositionList("35 139  36 140\n37 141", X, Y));
    EXPECT_EQ(X, (std::vector<double>{139, 140, 141}));
    EXPECT_EQ(Y, (std::vector<double>{35, 36, 37}));
    X.clear(), Y.clear();
    EXPECT_FALSE(parsePositionList("35 139 36", X, Y)) << "a number without its partner";
}

TEST(JpgisLog, LinesEndInCrLfAndAppendOrStartOver) {
    dorn::test::TempDir dir;
    const auto log = dir / "ImportErr.log";
    EXPECT_TRUE(ErrLogOut(log, "one", true));
    EXPECT_TRUE(ErrLogOut(log, "two", true));
    EXPECT_EQ(dorn::test::readFile(log), "one\r\ntwo\r\n");
    EXPECT_TRUE(ErrLogOut(log, "three", false));
    EXPECT_EQ(dorn::test::readFile(log), "three\r\n");
    EXPECT_FALSE(ErrLogOut(dir / "no-such-folder" / "x.log", "lost", true));
}

TEST(JpgisLog, GoesToTheUsersStateFolderWhenTheProgramFolderCannotBeWritten) {
    dorn::test::TempDir dir;
    EXPECT_EQ(importErrorLogPath(dir.path()), dir / "ImportErr.log");
    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    // The folder "gone" was not created, so the log path moves below XDG_STATE_HOME, and the call
    // itself creates the "dorn" folder there.
    EXPECT_EQ(importErrorLogPath(dir / "gone"), dir / "state" / "dorn" / "ImportErr.log");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "state" / "dorn"));
    ::unsetenv("XDG_STATE_HOME");
}

TEST(JpgisLines, CountedAtAnyLineEnd) {
    dorn::test::TempDir dir;
    const struct {
        const char* bytes;
        long lines;
    } cases[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"a\r\nb\r\n", 2}, {"a\rb\r", 2}, {"\n\n\n", 3},
                 {"a\r\n\r\nb", 3}};
    for (const auto& c : cases) {
        dorn::test::writeFile(dir / "f.txt", c.bytes);
        // A last line without a line end still counts, and CR LF is one end: "a\r\n\r\nb" gives 3,
        // the middle line being empty.
        EXPECT_EQ(CountFileLines(dir / "f.txt"), c.lines) << '"' << c.bytes << '"';
    }
    // -1 means the file could not be read, which keeps it apart from the 0 of an empty file.
    EXPECT_EQ(CountFileLines(""), -1);
    EXPECT_EQ(CountFileLines(dir / "missing.txt"), -1);
}

TEST(JpgisReadBack, CopiesRecordsAndRefusesIndexesOutsideTheList) {
    // A reader with one record of each kind, filled through a document.
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "a.xml",
                          "<GI><dataset><F id='a'><n>v</n><pos><coordinate>1 2</coordinate></pos></F>"
                          "</dataset></GI>");
    jpgis_import2_sax r;
    r.SourcePath = dir / "a.xml";
    ASSERT_TRUE(dorn::xml::parseFile(r.SourcePath, r));
    ASSERT_EQ(r.PointCount(), 1);
    double X = 0, Y = 0;
    // Two stale entries against one real attribute show that GetPoint replaces the lists instead
    // of appending to them.
    std::vector<std::string> values{"stale", "stale"}, names;
    r.GetPoint(0, X, Y, values, names);
    // The coordinate "1 2" is Y then X, so X is 2.
    EXPECT_EQ(X, 2);
    EXPECT_EQ(Y, 1);
    EXPECT_EQ(values, std::vector<std::string>{"v"});
    EXPECT_EQ(names, std::vector<std::string>{"n"});
    EXPECT_THROW(r.GetPoint(1, X, Y, values, names), std::out_of_range);
    EXPECT_THROW(r.GetPoint(-1, X, Y, values, names), std::out_of_range);
    std::vector<double> xs, ys;
    EXPECT_EQ(r.LineCount(), 0);
    EXPECT_THROW(r.GetLine(0, xs, ys, values, names), std::out_of_range);
    EXPECT_THROW(r.GetPolygon(0, xs, ys, values, names), std::out_of_range);
}
