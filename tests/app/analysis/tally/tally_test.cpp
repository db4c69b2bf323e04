// The overlay and buffer area tallies on the real map control: the sums per value, the
// groups visited, the keys of the rows, the merge, failures, and the two windows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include <array>
#include <climits>
#include <limits>
#include <map>
#include <sstream>

#include "common/rings/polygon_loops.h"
#include "common/rings/polygon_rings.h"
#include "common/rings/ring_area.h"
#include "mapcontrol/view/control/figure_places.h"
#include "tests/support/test_services.h"
#include "app/analysis/tally/frmAnalizeBuff.h"
#include "app/analysis/tally/frmAnalizeGResult.h"
#include "app/analysis/tally/modTally.h"
#include "app/mainwindow/measures/modMeasure.h"
#include "app/startup/feedback.h"
#include "common/ui/grid.h"
#include "tests/app/analysis/analysis_fixture.h"
#include "tests/app/analysis/holed_lists.h"
#include "tests/common/rings/ring_forms.h"
#include "tests/support/contents_fit.h"

namespace dorn {
namespace {

using modTally::AreaRow;
using test::rect;

struct Tally : test::AnalysisFixture {
    // Each list tallied as a target under one source that covers them all, and as the one
    // source under a target that covers them all: both give the list's area, and lists that
    // cross themselves nowhere are counted as no crossing.
    template <class Lists, class Area>
    void tallyEachAsTargetAndSource(const Lists& lists, Area area, double tolerance, bool crossNowhere) {
        makeLayer("SRC", mapcontrol::LTypePolygon, {"[名称] VARCHAR(50)"});
        makeLayer("TGT", mapcontrol::LTypePolygon, {"[用途] VARCHAR(50)"});
        makeLayer("ALL", mapcontrol::LTypePolygon, {"[用途] VARCHAR(50)"});
        addPolygon("SRC", 1, 1, rect(-5, -5, 105, 105));
        addPolygon("ALL", 1, 1, rect(-5, -5, 105, 105));
        addRow("ALL", 1, 1, {"全"});
        for (std::size_t k = 0; k < lists.size(); ++k) {
            const int id = static_cast<int>(k) + 1;
            addPolygon("TGT", 1, id, {lists[k].x, lists[k].y});
            addRow("TGT", 1, id, {std::to_string(k)});
            addPolygon("SRC", 1, id + 1, {lists[k].x, lists[k].y});
        }
        const auto asTargets = modTally::OverlayTally(map(), db(), {"TGT", 2}, {"SRC", 1, 1, {}}, feedback);
        ASSERT_FALSE(asTargets.failed());
        ASSERT_EQ(asTargets.rows.size(), lists.size());
        if (crossNowhere) {
            EXPECT_EQ(asTargets.crossings.count, 0);
        }
        for (std::size_t k = 0; k < lists.size(); ++k) {
            SCOPED_TRACE(lists[k].name);
            EXPECT_EQ(asTargets.rows[k].attr, std::to_string(k));
            EXPECT_NEAR(asTargets.rows[k].area, area(k), tolerance);
            const auto asSource =
                modTally::OverlayTally(map(), db(), {"ALL", 2}, {"SRC", 1, static_cast<int>(k) + 2, {}}, feedback);
            ASSERT_FALSE(asSource.failed());
            ASSERT_EQ(asSource.rows.size(), 1u);
            EXPECT_NEAR(asSource.rows[0].area, area(k), tolerance);
            if (crossNowhere) {
                EXPECT_EQ(asSource.crossings.count, 0);
            }
        }
    }
    Feedback feedback;

    // SRC holds the source square (0.5..1.5)², TGT a 2 x 2 grid of unit cells valued
    // A, A, B, C in group 1.
    void grid() {
        makeLayer("SRC", mapcontrol::LTypePolygon, {"[名称] VARCHAR(50)", "[区分] VARCHAR(50)"});
        makeLayer("TGT", mapcontrol::LTypePolygon, {"[用途] VARCHAR(50)", "[面積] DOUBLE"});
        addPolygon("SRC", 1, 1, rect(0.5, 0.5, 1.5, 1.5));
        addRow("SRC", 1, 1, {"東", "甲"});
        const char* values[] = {"A", "A", "B", "C"};
        for (int i = 0; i < 4; ++i) {
            addPolygon("TGT", 1, i + 1, rect(i % 2, i / 2, i % 2 + 1, i / 2 + 1));
            addRow("TGT", 1, i + 1, {values[i], 1.0});
        }
    }
    std::vector<std::pair<std::string, double>> pairs(const modTally::TallyResult& r) {
        std::vector<std::pair<std::string, double>> out;
        for (const AreaRow& row : r.rows) out.emplace_back(row.attr, row.area);
        return out;
    }
};

TEST_F(Tally, OverlaySumsPerValueInFirstMetOrderOverEveryGroupFromZero) {
    grid();
    // The same grid again, its cells in groups 0 and 2.
    makeLayer("TG0", mapcontrol::LTypePolygon, {"[用途] VARCHAR(50)"});
    const char* values[] = {"A", "A", "B", "C"};
    for (int i = 0; i < 4; ++i) {
        const int g = i < 2 ? 0 : 2;
        addPolygon("TG0", g, i + 1, rect(i % 2, i / 2, i % 2 + 1, i / 2 + 1));
        addRow("TG0", g, i + 1, {values[i]});
    }
    for (const char* code : {"TGT", "TG0"}) {
        SCOPED_TRACE(code);
        const auto r = modTally::OverlayTally(map(), db(), {code, 2}, {"SRC", 1, 1, {}}, feedback);
        ASSERT_FALSE(r.failed());
        const auto p = pairs(r);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(p[0].first, "A");
        EXPECT_NEAR(p[0].second, 0.5, 1e-9);
        EXPECT_EQ(p[1].first, "B");
        EXPECT_NEAR(p[1].second, 0.25, 1e-9);
        EXPECT_EQ(p[2].first, "C");
        EXPECT_NEAR(p[2].second, 0.25, 1e-9);
        // The work layers are left without features.
        EXPECT_EQ(map().KvrGetLayDatCnt(modTally::kOverlapLayer, 0), 0);
        EXPECT_EQ(map().KvrGetLayDatCnt(modTally::kSourceLayer, 0), 0);
    }
}

// A source is its row: every figure of its id (the parts of one multi-part record) counts.
TEST_F(Tally, EveryPartOfTheSourceCounts) {
    grid();
    addPolygon("SRC", 1, 1, rect(1.6, 1.6, 1.9, 1.9));  // a second part of source 1, in cell C
    const auto r = modTally::OverlayTally(map(), db(), {"TGT", 2}, {"SRC", 1, 1, {}}, feedback);
    ASSERT_FALSE(r.failed());
    const auto p = pairs(r);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0].second, 0.5, 1e-9);
    EXPECT_NEAR(p[1].second, 0.25, 1e-9);
    EXPECT_EQ(p[2].first, "C");
    EXPECT_NEAR(p[2].second, 0.25 + 0.09, 1e-9);
    const auto b = modTally::BufferTally(map(), db(), {"TGT", 2}, {{"SRC", 1, 1, {}}}, true, feedback);
    ASSERT_FALSE(b.failed());
    ASSERT_EQ(b.rows.size(), 3u);
    EXPECT_NEAR(b.rows[2].area, 0.34, 1e-9);
}

TEST_F(Tally, ValuesOfTheRowsAsTheyAre) {
    makeLayer("SRC", mapcontrol::LTypePolygon, {"[名称] VARCHAR(50)"});
    makeLayer("TGT", mapcontrol::LTypePolygon, {"[用途] VARCHAR(50)"});
    addPolygon("SRC", 1, 1, rect(0, 0, 4, 1));
    const std::vector<dao::Value> values = {"a", "A", dao::Value(), "", "ａ"};
    for (int i = 0; i < 5; ++i) addPolygon("TGT", 1, 10 + i, rect(i * 0.5, 0, i * 0.5 + 0.5, 1));
    for (int i = 0; i < 5; ++i) addRow("TGT", 1, 10 + i, {values[static_cast<std::size_t>(i)]});
    addPolygon("TGT", 1, 99, rect(3, 0, 4, 1));  // no attribute row: not counted

    auto r = modTally::OverlayTally(map(), db(), {"TGT", 2}, {"SRC", 1, 1, {}}, feedback);
    ASSERT_FALSE(r.failed());
    auto p = pairs(r);
    // Letter case and width make their own rows; Null and "" share one.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].first, "a");
    EXPECT_EQ(p[1].first, "A");
    EXPECT_EQ(p[2].first, "");
    EXPECT_NEAR(p[2].second, 1.0, 1e-9);
    EXPECT_EQ(p[3].first, "ａ");

    // With no field chosen the areas go by data id.
    r = modTally::OverlayTally(map(), db(), {"TGT", 1}, {"SRC", 1, 1, {}}, feedback);
    p = pairs(r);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].first, "10");
    EXPECT_EQ(p[4].first, "14");
}

TEST_F(Tally, TargetsThatCannotOverlap) {
    grid();
    makeLayer("LIN", mapcontrol::LTypeLine, {"[種別] VARCHAR(10)"});
    addFigure("LIN", 1, 1, mapcontrol::LTypeLine, {{0, 2}, {0, 2}});
    addRow("LIN", 1, 1, {"x"});
    struct Case {
        const char* name;
        modTally::Target target;
        modTally::Source source;
    } cases[] = {
        {"a line layer as target", {"LIN", 2}, {"SRC", 1, 1, {}}},
        {"a source that does not exist", {"TGT", 2}, {"SRC", 1, 42, {}}},
        {"a line as source", {"TGT", 2}, {"LIN", 1, 1, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = modTally::OverlayTally(map(), db(), c.target, c.source, feedback);
        EXPECT_FALSE(r.failed());
        EXPECT_TRUE(r.rows.empty());
    }
}

TEST_F(Tally, AFailingRunGivesNoRowsAndEmptiesTheWorkLayers) {
    grid();
    makeLayer("NOTAB", mapcontrol::LTypePolygon, {}, false);
    addPolygon("NOTAB", 1, 1, rect(0, 0, 1, 1));
    // A table without the key columns the rows are found by.
    makeLayer("BAD", mapcontrol::LTypePolygon, {}, false);
    exec("CREATE TABLE \"A_BAD\" (\"DatID\" INTEGER, \"区\" INTEGER, \"用途\" VARCHAR(9))");
    addPolygon("BAD", 1, 1, rect(0, 0, 1, 1));
    // The failure is told in the tally's words: the layer, the table, the field.
    struct Case {
        const char* name;
        modTally::Target target;
        const char* text;
    } cases[] = {
        {"no attribute table", {"NOTAB", 2}, "集計対象のレイヤ「層NOTAB」に属性テーブル（A_NOTAB）がありません。"},
        {"a field past the table's last", {"TGT", 9},
         "集計対象のレイヤ「層TGT」の属性テーブルに、集計する属性項目（一覧の 8 番目）がありません。"},
        {"rows that cannot be read", {"BAD", 2},
         "集計対象のレイヤ「層BAD」の属性項目「用途」を読めません（グループ 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map().KvrAddLayer(modTally::kOverlapLayer, 0, mapcontrol::LTypePolygon, 0);
        addPolygon(modTally::kOverlapLayer, 0, 1, rect(0, 0, 1, 1));
        const auto r = modTally::BufferTally(map(), db(), c.target, {{"SRC", 1, 1, {}}}, true, feedback);
        EXPECT_TRUE(r.failed());
        EXPECT_TRUE(r.rows.empty());
        EXPECT_EQ(map().KvrGetLayDatCnt(modTally::kOverlapLayer, 0), 0);
        EXPECT_TRUE(modTally::FailureText(r.error).starts_with(c.text)) << modTally::FailureText(r.error);
    }
}

// A source whose overlap with a target cannot be made (a coordinate that is not a number)
// fails the run and names the pair, rather than leave its rows out as if nothing overlapped.
TEST_F(Tally, ASourceThatCannotBeReadIsTold) {
    grid();
    addPolygon("SRC", 1, 2, {{0.5, 1.5, 1.5, std::numeric_limits<double>::quiet_NaN(), 0.5, 0.5},
                             {0.5, 0.5, 1.5, 1.2, 1.5, 0.5}});
    const auto r = modTally::OverlayTally(map(), db(), {"TGT", 2}, {"SRC", 1, 2, {}}, feedback);
    EXPECT_TRUE(r.failed());
    EXPECT_TRUE(r.rows.empty());
    EXPECT_EQ(modTally::FailureText(r.error),
              "図形の重なりを求められませんでした（レイヤ「層SRC」 グループ 1 ID 2 と レイヤ「層TGT」 グループ 1 ID 1）。"
              "ほかに 3 組あります。");
    EXPECT_EQ(map().KvrGetLayDatCnt(modTally::kOverlapLayer, 0), 0);
    // The other source is tallied as before.
    const auto fine = modTally::OverlayTally(map(), db(), {"TGT", 2}, {"SRC", 1, 1, {}}, feedback);
    ASSERT_FALSE(fine.failed());
    EXPECT_EQ(fine.rows.size(), 3u);
}

TEST_F(Tally, BufferRowsAreKeyedBySourceAndMergedOverDataIds) {
    grid();
    // A second source with the same data id in another group, and a third one.
    addPolygon("SRC", 2, 1, rect(0.25, 0.25, 0.75, 0.75));
    addPolygon("SRC", 2, 5, rect(1.25, 1.25, 1.75, 1.75));
    const std::vector<modTally::Source> sources = {
        {"SRC", 1, 1, {"東"}}, {"SRC", 2, 1, {"西"}}, {"SRC", 2, 5, {"東"}}};
    auto r = modTally::BufferTally(map(), db(), {"TGT", 2}, sources, true, feedback);
    ASSERT_FALSE(r.failed());
    ASSERT_EQ(r.rows.size(), 5u);
    // Source (1, 1): A B C; source (2, 1) A alone, its own row although its id repeats.
    EXPECT_EQ(r.rows[0].group, 1);
    EXPECT_EQ(r.rows[0].attr, "A");
    EXPECT_NEAR(r.rows[0].area, 0.5, 1e-9);
    EXPECT_EQ(r.rows[3].group, 2);
    EXPECT_EQ(r.rows[3].datId, 1);
    EXPECT_EQ(r.rows[3].values, std::vector<std::string>{"西"});
    EXPECT_NEAR(r.rows[3].area, 0.25, 1e-9);
    EXPECT_EQ(r.rows[4].datId, 5);
    EXPECT_EQ(r.rows[4].attr, "C");

    r = modTally::BufferTally(map(), db(), {"TGT", 2}, sources, false, feedback);
    ASSERT_FALSE(r.failed());
    // "東": A 0.5, B 0.25, C 0.25 + 0.25; "西": A 0.25.
    ASSERT_EQ(r.rows.size(), 4u);
    EXPECT_EQ(r.rows[2].attr, "C");
    EXPECT_NEAR(r.rows[2].area, 0.5, 1e-9);
    EXPECT_EQ(r.rows[3].values, std::vector<std::string>{"西"});
    EXPECT_NEAR(r.rows[3].area, 0.25, 1e-9);
}

// A zone pinched at its first point has both lobes in both tallies, as the drawing fills it;
// a list that never closes has no area, as source or target.
TEST_F(Tally, ZonesAreReadAsTheDrawingFillsThem) {
    makeLayer("SRC", mapcontrol::LTypePolygon, {"[名称] VARCHAR(50)"});
    makeLayer("TGT", mapcontrol::LTypePolygon, {"[用途] VARCHAR(50)"});
    // Lobes of 24 m2 each, meeting at (10, 10), the list's first point.
    addPolygon("SRC", 1, 1, {{10, 18, 18, 10, 2, 2, 10}, {10, 12, 18, 10, 8, 2, 10}});
    const char* values[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        addPolygon("TGT", 1, i + 1, rect(i % 2 * 10, i / 2 * 10, i % 2 * 10 + 10, i / 2 * 10 + 10));
        addRow("TGT", 1, i + 1, {values[i]});
    }
    const auto overlay = modTally::OverlayTally(map(), db(), {"TGT", 2}, {"SRC", 1, 1, {}}, feedback);
    ASSERT_FALSE(overlay.failed());
    const auto buffer = modTally::BufferTally(map(), db(), {"TGT", 2}, {{"SRC", 1, 1, {}}}, true, feedback);
    ASSERT_FALSE(buffer.failed());
    for (const auto& r : {overlay, buffer}) {
        std::map<std::string, double> areas;
        for (const AreaRow& row : r.rows) areas[row.attr] += row.area;
        EXPECT_EQ(areas.size(), 2u);
        EXPECT_NEAR(areas["A"], 24, 1e-9);
        EXPECT_NEAR(areas["D"], 24, 1e-9);
        EXPECT_EQ(r.crossings.count, 0) << "the lobes only touch";
    }

    addPolygon("SRC", 1, 2, {{0, 20, 20, 0}, {0, 0, 20, 20}});
    addPolygon("TGT", 1, 9, {{0, 20, 20, 0}, {0, 0, 20, 20}});
    addRow("TGT", 1, 9, {"X"});
    auto r = modTally::OverlayTally(map(), db(), {"TGT", 2}, {"SRC", 1, 2, {}}, feedback);
    ASSERT_FALSE(r.failed());
    EXPECT_TRUE(r.rows.empty());
    r = modTally::OverlayTally(map(), db(), {"TGT", 2}, {"SRC", 1, 1, {}}, feedback);
    ASSERT_FALSE(r.failed());
    for (const AreaRow& row : r.rows) EXPECT_NE(row.attr, "X");
}

// Figures that only touch themselves are not named as crossing: a hole from the outer ring's
// first vertex, two parts meeting at a vertex, a vertex that the six decimals put on the
// ring's first point. Their areas are their covers'.
TEST_F(Tally, FiguresThatOnlyTouchThemselvesAreNotNamed) {
    makeLayer("SRC", mapcontrol::LTypePolygon, {"[名称] VARCHAR(50)"});
    makeLayer("TGT", mapcontrol::LTypePolygon, {"[用途] VARCHAR(50)"});
    addPolygon("SRC", 1, 1, rect(-40, -40, 40, 40));
    struct Case {
        test::Ring ring;
        double area;
    };
    const std::vector<Case> cases = {
        {{{0, 30, 30, 0, 0, 10, 10, 0}, {0, 0, 30, 30, 0, 5, 10, 0}}, 900 - 25},
        {{{0, 10, 10, 20, 20, 10, 10, 0, 0}, {0, 0, 10, 10, 20, 20, 10, 10, 0}}, 200},
        {{{0, -10, -10, 0, 10, 10, 0}, {0, -5, 5, 1e-8, 5, -5, 0}}, 100},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        addPolygon("TGT", 1, static_cast<int>(k) + 1, cases[k].ring);
        addRow("TGT", 1, static_cast<int>(k) + 1, {std::string(1, static_cast<char>('A' + k))});
    }
    const auto r = modTally::OverlayTally(map(), db(), {"TGT", 2}, {"SRC", 1, 1, {}}, feedback);
    ASSERT_FALSE(r.failed());
    ASSERT_EQ(r.rows.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) EXPECT_NEAR(r.rows[k].area, cases[k].area, 1e-6) << k;
    EXPECT_EQ(r.crossings.count, 0);
    EXPECT_EQ(modTally::CrossingNote(r), "");
}

// Holes drawn in one list with their outer ring are holes, in a target and in the source:
// the sums are shapely's areas of the outer ring less the holes.
TEST_F(Tally, HolesDrawnInOneListAgreeWithShapely) {
    const std::vector<testing::HoledList> lists = testing::HoledLists();
    std::string script;
    for (const testing::HoledList& l : lists) script += "print(repr(" + testing::ShapelyRegion(l) + ".area))\n";
    const auto out = testing::runShapely(script);
    if (!out) GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(out->size(), lists.size());
    tallyEachAsTargetAndSource(lists, [&](std::size_t k) { return std::stod((*out)[k]); }, 1e-6, true);
}

// An antenna adds nothing, as a source and as a target, where it crosses another antenna or
// the figure outside it, and an edge walked back over a notch's mouth leaves the notch open.
TEST_F(Tally, AntennasAddNoArea) {
    const std::vector<testing::AntennaList> lists = testing::AntennaLists();
    tallyEachAsTargetAndSource(lists, [&](std::size_t k) { return lists[k].area; }, 1e-9, false);
}

// Polygons as other programs write their rings, put into a list by the writer every import
// uses: closing points written twice, the last of six holes from the first vertex with its
// closing point twice, a ring touching itself at its first vertex then a hole, a bow tie from
// its crossing vertex then a square, rings wound against the shapefile's rule. The tally, as
// target and as source, and the measure give the area shapely gives the rings' even-odd
// region, each ring made valid.
TEST_F(Tally, RingsAsOtherProgramsWriteThemMeasureAndTallyAsShapelyReadsThem) {
    using Ring = std::vector<double>;  // x0 y0 x1 y1 ...
    const Ring square = {0, 0, 0, 100, 100, 100, 100, 0, 0, 0};
    const Ring squareTwice = {0, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0, 0};
    const Ring hole = {40, 40, 60, 40, 60, 60, 40, 60, 40, 40};
    const Ring holeTwice = {40, 40, 60, 40, 60, 60, 40, 60, 40, 40, 40, 40};
    struct Form {
        const char* name;
        std::vector<Ring> rings;
    };
    std::vector<Form> forms = {
        {"an outer ring's closing point twice, then a hole", {squareTwice, hole}},
        {"a hole's closing point twice, then another hole", {square, holeTwice, {10, 10, 20, 10, 20, 20, 10, 10}}},
        {"a part's closing point twice, then a second part",
         {{0, 0, 0, 40, 40, 40, 40, 0, 0, 0, 0, 0}, {60, 0, 60, 40, 100, 40, 100, 0, 60, 0}}},
        {"six holes, the last from the first vertex, its closing point twice", {square}},
        {"a ring touching itself at its first vertex, then a hole",
         {{0, 50, 0, 100, 50, 100, 0, 50, 50, 50, 25, 30, 0, 50}, {5, 75, 15, 85, 5, 85, 5, 75}}},
        {"a bow tie from its crossing vertex, then a square",
         {{25, 25, 0, 0, 0, 50, 25, 25, 50, 50, 50, 0, 25, 25}, {60, 0, 100, 0, 100, 40, 60, 40, 60, 0}}},
        {"an outer ring and a hole wound against the rule", {{0, 0, 100, 0, 100, 100, 0, 100, 0, 0}, {40, 40, 40, 60, 60, 60, 60, 40, 40, 40}}},
        {"a second part wound like a hole", {{0, 0, 0, 40, 40, 40, 40, 0, 0, 0}, {60, 0, 100, 0, 100, 40, 60, 40, 60, 0}}},
    };
    for (const Ring& h : {Ring{20, 20, 30, 20, 30, 30, 20, 30, 20, 20}, Ring{50, 20, 60, 20, 60, 30, 50, 30, 50, 20},
                          Ring{20, 50, 30, 50, 30, 60, 20, 60, 20, 50}, Ring{50, 50, 60, 50, 60, 60, 50, 60, 50, 50},
                          Ring{70, 70, 80, 70, 80, 80, 70, 80, 70, 70}, Ring{0, 0, 10, 5, 5, 10, 0, 0, 0, 0}})
        forms[3].rings.push_back(h);
    struct Written {
        const char* name;
        std::vector<double> x, y;
    };
    std::vector<Written> lists;
    std::string script;
    for (const Form& f : forms) {
        Written& w = lists.emplace_back(Written{f.name, {}, {}});
        script += "print(repr(reduce(lambda a, b: a.symmetric_difference(b), [";
        for (const Ring& r : f.rings) {
            std::vector<double> rx, ry;
            for (std::size_t i = 0; i + 1 < r.size(); i += 2) rx.push_back(r[i]), ry.push_back(r[i + 1]);
            rings::AppendRing(w.x, w.y, rx, ry);
            script += "make_valid(Polygon(" + testing::pyPoints(rx, ry) + ")), ";
        }
        script += "]).area))\n";
    }
    const auto out = testing::runShapely(script);
    if (!out) GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(out->size(), lists.size());
    auto area = [&](std::size_t k) { return std::stod((*out)[k]); };
    for (std::size_t k = 0; k < lists.size(); ++k)
        EXPECT_NEAR(rings::PolygonArea(lists[k].x, lists[k].y), area(k), 1e-6) << lists[k].name;
    tallyEachAsTargetAndSource(lists, area, 1e-6, false);
}

// Rings that touch to within rounding, share stretches of edges or cross, turned and far
// from the origin, each ring opened at every vertex: the tally, as a target under a source
// that holds it and as a source over a target that holds it, gives the area the measure
// gives, that of the rings' even-odd region.
TEST_F(Tally, TouchingAndCrossingRingsTallyAsTheyMeasure) {
    makeLayer("SRC", mapcontrol::LTypePolygon, {"[名称] VARCHAR(50)"});
    makeLayer("TGT", mapcontrol::LTypePolygon, {"[用途] VARCHAR(50)"});
    makeLayer("ALL", mapcontrol::LTypePolygon, {"[用途] VARCHAR(50)"});
    const testing::Placing placings[] = {testing::kPlacings[1], testing::kPlacings[3], testing::kPlacings[4]};
    int id = 0;
    for (std::size_t at = 0; at < std::size(placings); ++at) {
        const testing::Placing& p = placings[at];
        std::vector<std::string> what;
        std::vector<double> want;
        const int first = id + 1;
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const testing::RingForm& f : testing::TouchingAndCrossingForms()) {
            std::size_t most = 0;
            for (const auto& r : f.rings) most = std::max(most, r.size());
            const testing::Rings rings = testing::Placed(f.rings, p);
            for (std::size_t open = 0; open < most; ++open) {
                test::Ring list;
                for (auto r : rings) {
                    std::rotate(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(open % r.size()), r.end());
                    r.push_back(r.front());
                    for (auto [x, y] : r) {
                        list.x.push_back(x), list.y.push_back(y);
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                    }
                }
                ++id;
                addPolygon("TGT", 1, id, list);
                addRow("TGT", 1, id, {std::to_string(id)});
                addPolygon("SRC", 1, id, list);
                what.push_back(std::string(f.name) + ", opened at " + std::to_string(open));
                want.push_back(f.area);
            }
        }
        // A source and a target of one box that holds every figure of the placing.
        const int box = 10000 + static_cast<int>(at);
        addPolygon("SRC", 1, box, rect(x0 - 10, y0 - 10, x1 + 10, y1 + 10));
        addPolygon("ALL", 1, box, rect(x0 - 10, y0 - 10, x1 + 10, y1 + 10));
        addRow("ALL", 1, box, {"全"});
        const double slack = 1e-9 * 1e4 + 1e-15 * (std::fabs(p.x0) + std::fabs(p.y0)) * 100;
        // Where GEOS finds no consistent noding the overlays work on the store's grid of
        // 1e-6 m, which moves an outline of some hundred metres by up to that.
        const double grid = slack + 1e-6 * 500;
        const auto asTargets = modTally::OverlayTally(map(), db(), {"TGT", 2}, {"SRC", 1, box, {}}, feedback);
        ASSERT_FALSE(asTargets.failed());
        std::map<std::string, double> rows;
        for (const AreaRow& row : asTargets.rows) rows[row.attr] = row.area;
        ASSERT_EQ(rows.size(), what.size());
        for (std::size_t k = 0; k < what.size(); ++k) {
            SCOPED_TRACE(what[k] + ", turned " + std::to_string(p.angle) + " at " + std::to_string(p.x0));
            const int figure = first + static_cast<int>(k);
            EXPECT_NEAR(modMeasure::GetFeatureArea(map(), "TGT", 1, figure), want[k], slack);
            EXPECT_NEAR(rows[std::to_string(figure)], want[k], grid);
            const auto asSource = modTally::OverlayTally(map(), db(), {"ALL", 2}, {"SRC", 1, figure, {}}, feedback);
            ASSERT_FALSE(asSource.failed());
            ASSERT_EQ(asSource.rows.size(), 1u);
            EXPECT_NEAR(asSource.rows[0].area, want[k], grid);
        }
    }
}

// A figure that crosses itself is read by its even-odd cover, as a source and as a target,
// and the run tells how many such figures it met and which was the first.
TEST_F(Tally, FiguresThatCrossThemselvesAreReadByTheirEvenOddCover) {
    makeLayer("SRC", mapcontrol::LTypePolygon, {"[名称] VARCHAR(50)"});
    makeLayer("TGT", mapcontrol::LTypePolygon, {"[用途] VARCHAR(50)"});
    const test::Ring bowTie{{0, 10, 10, 0, 0}, {0, 10, 0, 10, 0}};  // lobes of 25 m2 meeting at (5, 5)
    // Its crossing on the common corner of four cells: each cell holds half a lobe.
    addPolygon("SRC", 1, 1, bowTie);
    const char* values[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        addPolygon("TGT", 1, i + 1, rect(i % 2 * 5, i / 2 * 5, i % 2 * 5 + 5, i / 2 * 5 + 5));
        addRow("TGT", 1, i + 1, {values[i]});
    }
    auto r = modTally::OverlayTally(map(), db(), {"TGT", 2}, {"SRC", 1, 1, {}}, feedback);
    ASSERT_FALSE(r.failed());
    auto p = pairs(r);
    ASSERT_EQ(p.size(), 4u);
    for (const auto& [value, area] : p) EXPECT_NEAR(area, 12.5, 1e-9) << value;
    EXPECT_EQ(r.crossings.count, 1);
    EXPECT_EQ(r.crossings.code, "SRC");
    EXPECT_EQ(r.crossings.id, 1);
    EXPECT_EQ(modTally::CrossingNote(r),
              "自己交差する図形が 1 個あり、偶奇規則で読みました（最初の図形: レイヤ「層SRC」 グループ 1 ID 1）。");

    // As a target, under a square source and a bow-tie source: both lobes, and two figures met.
    addPolygon("TGT", 1, 9, bowTie);
    addRow("TGT", 1, 9, {"X"});
    addPolygon("SRC", 1, 2, rect(0, 0, 10, 10));
    r = modTally::BufferTally(map(), db(), {"TGT", 2}, {{"SRC", 1, 2, {}}, {"SRC", 1, 1, {}}}, true, feedback);
    ASSERT_FALSE(r.failed());
    std::map<std::pair<std::int32_t, std::string>, double> areas;
    for (const AreaRow& row : r.rows) areas[{row.datId, row.attr}] = row.area;
    EXPECT_NEAR((areas[{2, "X"}]), 50, 1e-9);
    EXPECT_NEAR((areas[{1, "X"}]), 50, 1e-9);
    EXPECT_NEAR((areas[{2, "A"}]), 25, 1e-9);
    EXPECT_EQ(r.crossings.count, 2);
    EXPECT_EQ(r.crossings.code, "TGT");
    EXPECT_EQ(r.crossings.id, 9);
    EXPECT_EQ(modTally::CrossingNote(r),
              "自己交差する図形が 2 個あり、偶奇規則で読みました（最初の図形: レイヤ「層TGT」 グループ 1 ID 9）。");

    // Without such figures there is nothing to say.
    r = modTally::OverlayTally(map(), db(), {"TGT", 2}, {"SRC", 1, 42, {}}, feedback);
    EXPECT_EQ(r.crossings.count, 0);
    EXPECT_EQ(modTally::CrossingNote(r), "");
}

// Figures whose rings meet each other or themselves only to the rounding of their coordinates
// once they are turned or moved far out, each cut by boxes along the axes: a cut corner with a
// hole along a stretch of its slanted edge (with a vertex on the stretch, at two slopes), a
// square pinched to touch itself, a bow tie, an edge walked back over a notch's mouth, and the
// last three in one list. The tally of the figure as source and as target, and the control's
// overlay with the figure as either operand, give the overlap's area as shapely reads the
// rings even-odd. Shapely reads each figure exactly: on integers near the origin, turned by
// angles whose sine and cosine are fractions; the cases hold its coordinates scaled to a
// 0.37 m grid and moved to offsets from near 0 to 1e7 m, where they round.
TEST_F(Tally, FiguresCutByTheTargetAtAnyOffsetAndTurn) {
    using Ring = std::vector<std::pair<int, int>>;
    struct Form {
        const char* name;
        std::vector<Ring> rings;
        Ring near;  // two corners of a box about the place where the rings meet
        bool repairAgrees;  // make_valid reads the rings as even-odd does
    };
    auto shifted = [](Ring r, int dx) {
        for (auto& p : r) p.first += dx;
        return r;
    };
    const Ring cutCorner = {{0, 0}, {40, 0}, {40, 25}, {25, 40}, {0, 40}, {0, 0}};
    const Ring pinched = {{0, 0}, {40, 0}, {40, 40}, {24, 40}, {20, 0}, {16, 40}, {0, 40}, {0, 0}};
    const Ring bowTie = {{0, 0}, {40, 30}, {40, 0}, {0, 30}, {0, 0}};
    const Ring walkedBack = {{0, 0},   {40, 0},  {40, 40}, {4, 40}, {28, 40},
                             {28, 12}, {12, 12}, {12, 40}, {0, 40}, {0, 0}};
    const std::vector<Form> forms = {
        {"a hole along a stretch of a cut corner", {cutCorner, {{36, 29}, {28, 27}, {30, 35}, {36, 29}}},
         {{28, 26}, {37, 36}}, true},
        {"a hole along a stretch of a cut corner, a vertex on the stretch",
         {cutCorner, {{38, 27}, {34, 31}, {30, 35}, {30, 28}, {38, 27}}}, {{29, 26}, {39, 36}}, true},
        {"a hole along a stretch of a cut corner of slope 1:2",
         {{{0, 0}, {40, 0}, {40, 20}, {20, 30}, {0, 30}, {0, 0}}, {{36, 22}, {28, 20}, {28, 26}, {36, 22}}},
         {{27, 19}, {37, 27}}, true},
        {"a square pinched to touch itself", {pinched}, {{15, -3}, {25, 6}}, true},
        {"a bow tie", {bowTie}, {{15, 10}, {25, 20}}, true},
        {"an edge walked back over a notch's mouth", {walkedBack}, {{0, 35}, {32, 44}}, false},
        {"a pinched square, a bow tie and a walk back in one list",
         {pinched, shifted(bowTie, 50), shifted(walkedBack, 100)}, {{15, -3}, {125, 44}}, false},
    };
    struct Turn {
        int cos, sin, hyp;
    };
    const Turn turns[] = {{1, 0, 1}, {0, 1, 1}, {4, 3, 5}, {12, 5, 13}, {-15, 8, 17}, {-3, -4, 5}};
    using Box = std::array<long long, 4>;  // x0 y0 x1 y1
    struct Shape {
        std::size_t form;
        const Turn* turn;
        std::vector<std::vector<std::pair<long long, long long>>> rings;  // turned, in grid units times hyp
        Box box;
    };
    auto turned = [](const Turn& t, std::pair<int, int> p) {
        const long long c = t.cos, s = t.sin;
        return std::pair<long long, long long>{c * p.first - s * p.second, s * p.first + c * p.second};
    };
    // Each turned form under three boxes that cut its extent and one about its meeting place.
    std::vector<Shape> shapes;
    std::string script =
        "def evenOdd(rings):\n"
        "    faces = list(ops.polygonize(ops.unary_union([LineString(r) for r in rings])))\n"
        "    def odd(p):\n"
        "        n = 0\n"
        "        for r in rings:\n"
        "            for (ax, ay), (bx, by) in zip(r, r[1:]):\n"
        "                if (ay > p.y) != (by > p.y) and p.x < ax + (p.y - ay) * (bx - ax) / (by - ay): n += 1\n"
        "        return n % 2 == 1\n"
        "    return ops.unary_union([f for f in faces if odd(f.representative_point())])\n"
        "def show(rings, b):\n"
        "    cut = box(*b)\n"
        "    repaired = reduce(lambda a, c: a.symmetric_difference(c), [make_valid(Polygon(r)) for r in rings])\n"
        "    print(repr(evenOdd(rings).intersection(cut).area), repr(repaired.intersection(cut).area))\n";
    for (std::size_t f = 0; f < forms.size(); ++f)
        for (const Turn& t : turns) {
            Shape s{f, &t, {}, {}};
            Box extent{LLONG_MAX, LLONG_MAX, LLONG_MIN, LLONG_MIN};
            auto widen = [](Box& b, std::pair<long long, long long> p) {
                b = {std::min(b[0], p.first), std::min(b[1], p.second), std::max(b[2], p.first),
                     std::max(b[3], p.second)};
            };
            for (const Ring& r : forms[f].rings) {
                auto& out = s.rings.emplace_back();
                for (auto p : r) out.push_back(turned(t, p)), widen(extent, out.back());
            }
            Box near{LLONG_MAX, LLONG_MAX, LLONG_MIN, LLONG_MIN};
            const auto [n0, n1] = std::pair{forms[f].near[0], forms[f].near[1]};
            for (auto p : {n0, n1, std::pair{n0.first, n1.second}, std::pair{n1.first, n0.second}})
                widen(near, turned(t, p));
            const long long w = extent[2] - extent[0], h = extent[3] - extent[1], m = t.hyp * 2;
            const Box boxes[] = {
                {extent[0] - m, extent[1] - m, extent[0] + w * 3 / 5, extent[1] + h * 3 / 5},
                {extent[0] + w * 9 / 20, extent[1] + h / 2, extent[2] + m, extent[3] + m},
                {extent[0] + w * 3 / 10, extent[1] - m, extent[0] + w * 7 / 10, extent[3] + m},
                near,
            };
            for (const Box& b : boxes) {
                s.box = b;
                shapes.push_back(s);
                script += "show([";
                for (const auto& r : s.rings) {
                    script += "[";
                    for (auto [x, y] : r) script += "(" + std::to_string(x) + ", " + std::to_string(y) + "), ";
                    script += "], ";
                }
                script += "], (" + std::to_string(b[0]) + ", " + std::to_string(b[1]) + ", " + std::to_string(b[2]) +
                          ", " + std::to_string(b[3]) + "))\n";
            }
        }
    const auto out = testing::runShapely(script);
    if (!out) GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(out->size(), shapes.size());
    std::vector<double> evenOdd;  // by shape, in grid units times hyp squared
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        std::istringstream line((*out)[k]);
        double faces = 0, repaired = 0;
        line >> faces >> repaired;
        evenOdd.push_back(faces);
        if (forms[shapes[k].form].repairAgrees) {
            EXPECT_NEAR(repaired, faces, 1e-6 * std::max(1.0, faces)) << forms[shapes[k].form].name;
        }
    }

    constexpr double kGrid = 0.37;
    const std::pair<double, double> offsets[] = {{0, 0}, {2.5e5, -8e4}, {1.23e6, -3.46e6}, {6.4e6, 9.2e6}};
    makeLayer("FIG", mapcontrol::LTypePolygon, {"[名称] VARCHAR(50)"});
    makeLayer("BOX", mapcontrol::LTypePolygon, {"[名称] VARCHAR(50)"});
    struct Case {
        std::string name;
        double area;
    };
    std::vector<Case> cases;
    for (const auto& [ox, oy] : offsets)
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            const Shape& s = shapes[k];
            const double unit = kGrid / s.turn->hyp;
            std::ostringstream name;
            name << forms[s.form].name << ", turned " << s.turn->cos << "/" << s.turn->hyp << " " << s.turn->sin << "/"
                 << s.turn->hyp << ", box " << k % 4 << ", at " << ox << " " << oy;
            cases.push_back({name.str(), evenOdd[k] * unit * unit});
            // Each case apart from the others, on a grid of 120 m cells.
            const double x0 = ox + static_cast<double>(k % 16) * 120, y0 = oy + static_cast<double>(k / 16) * 120;
            auto place = [&](long long x, long long y) {
                return std::pair{x0 + static_cast<double>(x) * unit, y0 + static_cast<double>(y) * unit};
            };
            test::Ring figure;
            for (const auto& r : s.rings)
                for (auto [x, y] : r) {
                    const auto [px, py] = place(x, y);
                    figure.x.push_back(px), figure.y.push_back(py);
                }
            const auto [bx0, by0] = place(s.box[0], s.box[1]);
            const auto [bx1, by1] = place(s.box[2], s.box[3]);
            const int id = static_cast<int>(cases.size());
            addPolygon("FIG", 1, id, figure);
            addRow("FIG", 1, id, {std::to_string(id)});
            addPolygon("BOX", 1, id, rect(bx0, by0, bx1, by1));
            addRow("BOX", 1, id, {std::to_string(id)});
        }

    // The control's overlay of all the figures with all the boxes, each way: the pieces of
    // each pair, measured ring by ring.
    auto pieces = [&](const char* a, const char* b) {
        map().KvrDelLayDat("OUT");
        map().KvrAddLayer("OUT", 1, mapcontrol::LTypePolygon, 0);
        std::vector<std::int32_t> ia, ib, ic;
        const std::int32_t n = map().KvrPolygonBuffering(0, a, 1, b, 1, "OUT", 1, ia, ib, ic);
        std::map<std::int32_t, double> area;
        std::vector<double> x, y;
        std::vector<std::pair<int, int>> rings;
        for (std::int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(ia[i], ib[i]) << "a figure met a box of another case";
            EXPECT_TRUE(mapcontrol::ReadFigure(map(), "OUT", 1, i, x, y));
            rings::PolygonRingsOf(
                static_cast<int>(x.size()), [&](int p, int q) { return x[p] == x[q] && y[p] == y[q]; }, rings);
            for (auto [from, end] : rings)
                area[ia[i]] += rings::RingArea(std::span<const double>(x).subspan(from, end - from),
                                               std::span<const double>(y).subspan(from, end - from));
        }
        return area;
    };
    const auto figureFirst = pieces("FIG", "BOX"), boxFirst = pieces("BOX", "FIG");
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const int id = static_cast<int>(k) + 1;
        const auto find = [&](const std::map<std::int32_t, double>& m) { return m.count(id) ? m.at(id) : 0.0; };
        EXPECT_NEAR(find(figureFirst), c.area, 1e-4);
        EXPECT_NEAR(find(boxFirst), c.area, 1e-4);
        // The figure as the source under the boxes, and a box as the source over the figures:
        // the one row of the case, or none where the box misses the figure.
        for (const auto& [target, source] : {std::pair{"BOX", "FIG"}, std::pair{"FIG", "BOX"}}) {
            const auto r = modTally::OverlayTally(map(), db(), {target, 2}, {source, 1, id, {}}, feedback);
            EXPECT_FALSE(r.failed()) << modTally::FailureText(r.error);
            if (c.area < 1e-9) {
                EXPECT_TRUE(r.rows.empty()) << source;
                continue;
            }
            EXPECT_EQ(r.rows.size(), 1u) << source;
            if (r.rows.size() != 1u) continue;
            EXPECT_EQ(r.rows[0].attr, std::to_string(id));
            EXPECT_NEAR(r.rows[0].area, c.area, 1e-4) << source;
        }
    }
}

// Few polygons of a group met: their rows are read by their ids; a quarter of them or more:
// the group's rows are read at once. Both give each polygon the same row as its own statement
// would, with an id of two rows, one of none, Null and "", and beside them a row whose id is
// not a whole number.
TEST_F(Tally, RowsLookedUpOneByOneOrReadWithTheGroupAgree) {
    for (const bool realId : {false, true}) {
        SCOPED_TRACE(realId);
        const std::string code = realId ? "TR" : "TW";
        makeLayer(code, mapcontrol::LTypePolygon, {"[用途] VARCHAR(50)"});
        makeLayer("S" + code, mapcontrol::LTypePolygon, {});
        // 20 unit squares two apart; SRC 1 covers them all, SRC 2..21 one each.
        addPolygon("S" + code, 1, 1, rect(-1, -1, 10, 8));
        for (int i = 0; i < 20; ++i) {
            const double x = 2 * (i % 5), y = 2 * (i / 5);
            addPolygon(code, 1, i + 1, rect(x, y, x + 1, y + 1));
            addPolygon("S" + code, 1, i + 2, rect(x - 0.5, y - 0.5, x + 1.5, y + 1.5));
            const int id = i + 1;
            if (id == 5) continue;  // no row
            if (id == 3) addRow(code, 1, id, {"X"});
            addRow(code, 1, id, {id == 6 ? dao::Value() : id == 7 ? dao::Value("") : dao::Value(id % 2 ? "A" : "B")});
        }
        if (realId) db().Execute("INSERT INTO " + dao::bracketName("A_" + code) + " VALUES (1, 5.25, 'Z')");  // near id 5, which has no row
        auto byValue = [](const modTally::TallyResult& r) {
            std::map<std::string, double> m;
            for (const AreaRow& row : r.rows) m[row.attr] += row.area;
            return m;
        };
        const auto all = modTally::OverlayTally(map(), db(), {code, 2}, {"S" + code, 1, 1, {}}, feedback);
        ASSERT_FALSE(all.failed());
        std::vector<modTally::Source> each;
        for (int i = 0; i < 20; ++i) each.push_back({"S" + code, 1, i + 2, {}});
        const auto one = modTally::BufferTally(map(), db(), {code, 2}, each, false, feedback);
        ASSERT_FALSE(one.failed());
        EXPECT_EQ(byValue(all), byValue(one));
        // One square met at a time, and runs of squares of consecutive ids: one through the id
        // of two rows, one through the id that has none beside the row that is not a whole number.
        std::vector<std::map<std::string, double>> perSquare;
        std::map<std::string, double> single;
        for (const modTally::Source& s : each) {
            perSquare.push_back(byValue(modTally::OverlayTally(map(), db(), {code, 2}, s, feedback)));
            for (const auto& [v, a] : perSquare.back()) single[v] += a;
        }
        EXPECT_EQ(single, byValue(all));
        for (auto [from, to] : {std::pair{1, 4}, {3, 7}}) {
            std::map<std::string, double> want;
            for (int k = from; k < to; ++k)
                for (const auto& [v, a] : perSquare[static_cast<std::size_t>(k)]) want[v] += a;
            const std::vector<modTally::Source> run(each.begin() + from, each.begin() + to);
            const auto r = modTally::BufferTally(map(), db(), {code, 2}, run, false, feedback);
            ASSERT_FALSE(r.failed());
            EXPECT_EQ(byValue(r), want) << from;
        }
        // Id 3 counts once, by the row the statement finds; id 5 not at all.
        const auto m = byValue(all);
        double total = 0;
        for (const auto& [v, a] : m) total += a;
        EXPECT_EQ(total, 19);
        EXPECT_EQ(m.at(""), 2);
        EXPECT_EQ(m.count("Z"), 0u);
    }
}

// A group that is most of its table is read along the table, not its index: its rows come
// in the order they were written, beside those of other groups with the same ids. Each
// polygon still gets the row its own statement finds.
TEST_F(Tally, RowsOfAGroupReadAlongTheTableAreItsOwnByTheirIds) {
    makeLayer("TS", mapcontrol::LTypePolygon, {"[用途] VARCHAR(50)"});
    makeLayer("STS", mapcontrol::LTypePolygon, {});
    addPolygon("STS", 1, 1, rect(-1, -1, 10, 8));
    for (int i = 0; i < 20; ++i) {
        const double x = 2 * (i % 5), y = 2 * (i / 5);
        addPolygon("TS", 1, i + 1, rect(x, y, x + 1, y + 1));
        addPolygon("STS", 1, i + 2, rect(x - 0.5, y - 0.5, x + 1.5, y + 1.5));
    }
    // Group 1 written from its highest id down, id 9 twice far apart and id 5 not at all;
    // group 2 in between, under id 5 and one of group 1's.
    for (int id = 20; id >= 1; --id) {
        if (id != 5) addRow("TS", 1, id, {id % 3 ? "A" : "B"});
        if (id == 12) addRow("TS", 2, 5, {"G"}), addRow("TS", 2, 9, {"G"});
    }
    addRow("TS", 1, 9, {"C"});
    auto byValue = [](const modTally::TallyResult& r) {
        std::map<std::string, double> m;
        for (const AreaRow& row : r.rows) m[row.attr] += row.area;
        return m;
    };
    const auto all = modTally::OverlayTally(map(), db(), {"TS", 2}, {"STS", 1, 1, {}}, feedback);
    ASSERT_FALSE(all.failed());
    std::map<std::string, double> single;
    for (int i = 0; i < 20; ++i) {
        const auto one = modTally::OverlayTally(map(), db(), {"TS", 2}, {"STS", 1, i + 2, {}}, feedback);
        ASSERT_FALSE(one.failed());
        for (const auto& [v, a] : byValue(one)) single[v] += a;
    }
    EXPECT_EQ(byValue(all), single);
    // Id 9 counts once, by the row its statement finds (the first written); id 5 and group
    // 2's rows not at all.
    const std::string first =
        db().OpenRecordset("SELECT [用途] FROM [A_TS] WHERE [Group]=1 AND [DatID]=9")->Get(0).toString();
    EXPECT_EQ(first, "B");
    EXPECT_EQ(byValue(all), (std::map<std::string, double>{{"A", 13}, {"B", 6}}));
}

TEST_F(Tally, TargetLayersAndTheRememberedChoice) {
    grid();
    makeLayer("LIN", mapcontrol::LTypeLine, {"[x] VARCHAR(5)"});
    const int locked = makeLayer("LOCK", mapcontrol::LTypePolygon, {"[x] VARCHAR(5)"});
    modGlobal::Layers[static_cast<std::size_t>(locked)].IsEdit = false;
    makeLayer("NOTAB", mapcontrol::LTypePolygon, {}, false);
    auto names = [](const std::vector<modTally::LayerChoice>& l) {
        std::vector<std::string> n;
        for (const auto& c : l) n.push_back(c.name);
        return n;
    };
    EXPECT_EQ(names(modTally::TargetLayers(false)), (std::vector<std::string>{"層SRC", "層TGT", "層LIN", "層LOCK"}));
    EXPECT_EQ(names(modTally::TargetLayers(true, "SRC")), std::vector<std::string>{"層TGT"});
    modGlobal::SelectionFilterOn = true;
    modGlobal::SelectionLayerList.append({"LIN", 1, 1});
    EXPECT_EQ(names(modTally::TargetLayers(false)), std::vector<std::string>{"層LIN"});
    modGlobal::SelectionFilterOn = false;

    const auto layers = modTally::TargetLayers(false);
    EXPECT_EQ(modTally::RestoreChoice(layers, "TGT", 3).layer, 1);
    EXPECT_EQ(modTally::RestoreChoice(layers, "TGT", 3).field, 1);
    EXPECT_EQ(modTally::RestoreChoice(layers, "TGT", 1).field, -1);
    EXPECT_EQ(modTally::RestoreChoice(layers, "GONE", 3).layer, -1);
}

// ---- the windows ----

struct Host : TallyHost, test::TestServices {
    explicit Host(mapcontrol::IKelvra4& m) : TestServices(&m) {}
    void SetRunMode(std::int16_t mode) override { runModes.push_back(mode); }
    std::string& CalcLCode() override { return code; }
    std::int32_t& CalcAtrFld() override { return field; }
    modTally::Source SheetFeature() override { return sheet; }
    ChosenRows PaneAttributeRows() override { return list; }

    std::vector<std::int16_t> runModes;
    std::string code;
    std::int32_t field = 0;
    modTally::Source sheet{"SRC", 1, 1, {}};
    ChosenRows list;
};

struct TallyForms : Tally {
    // The attribute rows as the data pane lists them: code, group, id, then fields.
    ChosenRows paneRows;
    void fillList(const std::vector<std::vector<std::string>>& rows) {
        auto list = std::make_shared<AttributeRows>();
        list->header = {"名称", "区分"};
        for (const auto& r : rows) {
            list->code = r[0];
            list->beginRow({std::stoi(r[1]), std::stoi(r[2]), {}}, false);
            for (std::size_t c = 3; c < r.size(); ++c) list->addCell(r[c]);
        }
        paneRows.rows = list;
    }
    static std::vector<std::string> gridRows(const ui::Grid& g) {
        std::vector<std::string> out;
        for (int r = 0; r <= g.maxRows(); ++r) {
            std::string line;
            for (int c = 1; c <= g.maxCols(); ++c) line += (c > 1 ? "|" : "") + g.text(c, r).toStdString();
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(TallyForms, OverlayWindowRunsShowsAndCopies) {
    grid();
    Host host(map());
    auto* f = new frmAnalizeGResult(host);
    ASSERT_EQ(f->cmbAtr->count(), 2);
    EXPECT_EQ(f->cmbAtr->currentIndex(), -1);
    f->cmbAtr->setCurrentIndex(1);
    ASSERT_EQ(f->cmbAtrFld->count(), 2);
    f->cmbAtrFld->setCurrentIndex(0);
    f->cmdCalc->click();
    EXPECT_EQ(gridRows(*f->ssData), (std::vector<std::string>{"属性グループ|面積(m2)", "A|0.5", "B|0.25", "C|0.25"}));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"終了しました。"});
    EXPECT_EQ(host.runModes, std::vector<std::int16_t>{0});

    f->ssData->setSelBlock(2, 2, 2, 2);
    f->Command1->click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString("属性グループ\t面積(m2)\r\nA\t0.5\r\nB\t0.25\r\nC\t0.25\r\n"));
    EXPECT_EQ(f->ssData->selBlockRow(), 2);
    EXPECT_EQ(f->ssData->selBlockCol2(), 2);

    // A target that crosses itself is named after the closing text.
    addPolygon("TGT", 1, 9, {{0.5, 1.5, 1.5, 0.5, 0.5}, {0.5, 1.5, 0.5, 1.5, 0.5}});
    addRow("TGT", 1, 9, {"X", 1.0});
    boxes.clear();
    f->cmdCalc->click();
    EXPECT_EQ(gridRows(*f->ssData).back(), "X|0.5");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"終了しました。\n自己交差する図形が 1 個あり、偶奇規則で読みました"
                                                   "（最初の図形: レイヤ「層TGT」 グループ 1 ID 9）。"});

    // A failure shows the error and leaves no rows that look like a result.
    boxes.clear();
    exec("DROP TABLE \"A_TGT\"");
    f->cmdCalc->click();
    EXPECT_EQ(f->ssData->maxRows(), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"集計対象のレイヤ「層TGT」に属性テーブル（A_TGT）がありません。"});
    f->close();
    EXPECT_EQ(host.code, "TGT");
    EXPECT_EQ(host.field, 2);
}

TEST_F(TallyForms, NonPolygonTargetGivesAnEmptyGridAndTheEndMessage) {
    grid();
    makeLayer("LIN", mapcontrol::LTypeLine, {"[種別] VARCHAR(10)"});
    addFigure("LIN", 1, 1, mapcontrol::LTypeLine, {{0, 2}, {0, 2}});
    Host host(map());
    auto* f = new frmAnalizeGResult(host);
    f->cmbAtr->setCurrentIndex(2);
    f->cmdCalc->click();
    EXPECT_EQ(f->ssData->maxRows(), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"終了しました。"});
    f->Command1->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QString("属性グループ\t面積(m2)\r\n"));
    f->close();
}

TEST_F(TallyForms, TheRememberedChoiceCrossesBothWindows) {
    grid();
    makeLayer("TG2", mapcontrol::LTypePolygon, {"[p] VARCHAR(5)", "[q] VARCHAR(5)", "[r] VARCHAR(5)"});
    fillList({{"SRC", "1", "1", "東", "甲"}});
    Host host(map());
    host.list = paneRows;
    {
        auto* f = new frmAnalizeGResult(host);
        f->cmbAtr->setCurrentIndex(2);
        f->cmbAtrFld->setCurrentIndex(2);
        f->close();
    }
    EXPECT_EQ(host.code, "TG2");
    EXPECT_EQ(host.field, 4);
    {
        auto* b = new frmAnalizeBuff(host);
        // The attribute list's own layer is no target here.
        ASSERT_EQ(b->cmbAtr->count(), 2);
        EXPECT_EQ(b->cmbAtr->currentText(), "層TG2");
        EXPECT_EQ(b->cmbAtrFld->currentText(), "r");
        b->cmbAtr->setCurrentIndex(0);
        b->cmbAtrFld->setCurrentIndex(1);
        b->close();
    }
    EXPECT_EQ(host.code, "TGT");
    EXPECT_EQ(host.field, 3);
    {
        auto* f = new frmAnalizeGResult(host);
        EXPECT_EQ(f->cmbAtr->currentText(), "層TGT");
        EXPECT_EQ(f->cmbAtrFld->currentText(), "面積");
        // Closing with no layer chosen keeps what was remembered.
        f->cmbAtr->setCurrentIndex(-1);
        f->close();
    }
    EXPECT_EQ(host.code, "TGT");
    EXPECT_EQ(host.field, 3);
}

TEST_F(TallyForms, BufferWindowGroupsBlocksAndTheActiveRow) {
    grid();
    addPolygon("SRC", 2, 1, rect(0.25, 0.25, 0.75, 0.75));
    addPolygon("SRC", 2, 5, rect(1.25, 1.25, 1.75, 1.75));
    fillList({{"SRC", "1", "1", "東", "甲"}, {"SRC", "2", "1", "西", "甲"}, {"SRC", "2", "5", "東", "甲"}});
    Host host(map());
    host.list = paneRows;
    auto* b = new frmAnalizeBuff(host);
    EXPECT_TRUE(b->Frame3->isHidden());
    EXPECT_EQ(b->cmbBuffLay->currentText(), "層SRC");
    ASSERT_EQ(b->lstBuffFld->count(), 2);
    EXPECT_TRUE(b->lstBuffFld->item(0)->isSelected());
    b->cmbAtr->setCurrentIndex(0);
    b->cmbAtrFld->setCurrentIndex(0);
    b->lstBuffFld->item(1)->setSelected(false);

    // One active row.
    host.list.chosen = {2};
    b->cmdCalc->click();
    EXPECT_EQ(gridRows(*b->ssData), (std::vector<std::string>{"ID|名称|属性内容|面積（m2）", "5|東|C|0.25"}));

    // A block of rows, data ids kept.
    host.list.chosen = {0, 1, 2};
    b->cmdCalc->click();
    EXPECT_EQ(gridRows(*b->ssData), (std::vector<std::string>{"ID|名称|属性内容|面積（m2）", "1|東|A|0.5", "1|東|B|0.25",
                                                              "1|東|C|0.25", "1|西|A|0.25", "5|東|C|0.25"}));
    // Merged over data ids: the ID column goes.
    b->chkIsID->setChecked(false);
    b->cmdCalc->click();
    EXPECT_EQ(gridRows(*b->ssData),
              (std::vector<std::string>{"名称|属性内容|面積（m2）", "東|A|0.5", "東|B|0.25", "東|C|0.5", "西|A|0.25"}));
    // No grouping field.
    b->lstBuffFld->item(0)->setSelected(false);
    b->cmdCalc->click();
    EXPECT_EQ(gridRows(*b->ssData).front(), "属性内容|面積（m2）");
    EXPECT_TRUE(boxes.boxes().empty());
    b->Command1->click();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"クリップボードに表の内容をコピーしました。"});
    // A target that crosses itself is named in a message once the rows are shown.
    addPolygon("TGT", 1, 9, {{0.5, 1.5, 1.5, 0.5, 0.5}, {0.5, 1.5, 0.5, 1.5, 0.5}});
    addRow("TGT", 1, 9, {"X", 1.0});
    boxes.clear();
    b->cmdCalc->click();
    EXPECT_EQ(gridRows(*b->ssData).back(), "X|0.5625") << "both lobes under the first source, an eighth of one under each small one";
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"自己交差する図形が 1 個あり、偶奇規則で読みました（最初の図形: "
                                                   "レイヤ「層TGT」 グループ 1 ID 9）。"});
    b->close();
}

TEST_F(TallyForms, BufferWindowWithoutAListedLayer) {
    grid();
    Host host(map());
    fillList({});
    host.list = paneRows;  // an empty list
    auto* b = new frmAnalizeBuff(host);
    EXPECT_FALSE(b->cmdCalc->isEnabled());
    EXPECT_FALSE(b->Frame3->isHidden());
    b->close();
}

// Both windows show all they hold at the size they open with, a result of long values
// included: a zone's full name and an area of twelve decimals.
TEST_F(TallyForms, BothWindowsShowAllTheyHoldAtTheirSize) {
    grid();
    addPolygon("TGT", 1, 5, rect(0.5, 0.500001, 0.623457, 1.5));  // 0.123456876543 m2
    addRow("TGT", 1, 5, {"第一種中高層住居専用地域", 1.0});
    fillList({{"SRC", "1", "1", "東", "甲"}});
    Host host(map());
    host.list = paneRows;
    host.list.chosen = {0};
    std::vector<TallyDialog*> windows{new frmAnalizeGResult(host), new frmAnalizeBuff(host)};
    for (TallyDialog* w : windows) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        w->show();
        w->cmbAtr->setCurrentIndex(w->cmbAtr->findText("層TGT"));
        w->cmbAtrFld->setCurrentIndex(0);
        w->cmdCalc->click();
        QApplication::processEvents();
        ASSERT_GE(w->ssData->maxRows(), 4);
        EXPECT_EQ(test::CutOffContents(*w), std::vector<std::string>{});
        w->close();
    }
}

}  // namespace
}  // namespace dorn
