// The line cut: the walk against shapely's substring, the pieces and their rows on the real
// control and project file (sqlite3), the refusals that change nothing, an injected database
// failure that takes back the whole run, the redraw pace, and the dialog's road.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <random>
#include <sstream>

#include "app/analysis/cut/frmLineCut.h"
#include "app/analysis/cut/modLineCut.h"
#include "app/startup/project_events.h"
#include "common/ui/grid.h"
#include "tests/app/analysis/cut_fixture.h"
#include "tests/app/analysis/shapely.h"

namespace dorn::testing {
namespace {

namespace L = analysis::modLineCut;

// GetLineAngle agrees here with atan2(first, second): the first argument takes the sine's place,
// so (1, -1) gives 3π/4 and (-2, 0) gives -π/2. Swapping the arguments would break these two
// cases.
TEST(LineCutRules, AngleLengthsAndChecks) {
    const double pi = std::atan(1.0) * 4;
    EXPECT_DOUBLE_EQ(L::GetLineAngle(1, 1), pi / 4);
    EXPECT_DOUBLE_EQ(L::GetLineAngle(0, -1), pi);
    // atan2 keeps the sign of a zero, so a bare atan2(-0.0, -1) would return -π. This case pins
    // the result to the same +π as the line above.
    EXPECT_DOUBLE_EQ(L::GetLineAngle(-0.0, -1), pi) << "never -pi";
    EXPECT_DOUBLE_EQ(L::GetLineAngle(-1, -1), -3 * pi / 4);
    EXPECT_DOUBLE_EQ(L::GetLineAngle(1, -1), 3 * pi / 4);
    EXPECT_DOUBLE_EQ(L::GetLineAngle(0, 0), 0);
    EXPECT_DOUBLE_EQ(L::GetLineAngle(-2, 0), -pi / 2);

    // Text that is no number is skipped, but an empty cell ends the reading: "abc" drops out and
    // 50 is still taken, while the 70 after the blank is not.
    EXPECT_EQ(L::ReadLengths({"100", "abc", "50", "", "70"}), (std::vector<double>{100, 50}));
    // A comma is taken as a thousands separator, so "2,000" is 2000, and exponents are accepted.
    EXPECT_EQ(L::ReadLengths({"1.5", "2,000", "1e2"}), (std::vector<double>{1.5, 2000, 100})) << "'.' is the decimal point";
    // With the first cell blank the list is empty, whatever stands below it.
    EXPECT_TRUE(L::ReadLengths({"", "100"}).empty());

    // CheckLengths returns the message to show, or an empty string when the lengths can be used.
    EXPECT_EQ(L::CheckLengths(std::vector<double>{}), "区間延長が入力されていません。");
    EXPECT_EQ(L::CheckLengths(std::vector<double>{100, -1}), "区間延長に負の値が入力されています。");
    EXPECT_EQ(L::CheckLengths(std::vector<double>{0, 0}), "区間延長がすべて0です。");
    // A single 0 is allowed as long as some other length is positive; only a list made wholly of
    // zeros is turned down.
    EXPECT_EQ(L::CheckLengths(std::vector<double>{100, 0, 50}), "");
}

// One polyline, as parallel x and y lists, with the lengths to cut from its start. The name
// appears in the trace when a comparison fails.
struct WalkCase {
    const char* name;
    std::vector<double> x, y, lengths;
};

std::vector<WalkCase> walkCases() {
    // The six-point line used repeatedly has segments of 50, 60, 80, 60 and 100, hence the 350 in
    // the names. With 100, 100 and 160 the request is 360, so the third piece comes out 150 long.
    std::vector<WalkCase> cases = {
        {"100, 100, 160 on 350: the third ends at the last vertex",
         {0, 30, 30, 110, 110, 210}, {0, 40, 100, 100, 160, 160}, {100, 100, 160}},
        {"100, 100, 100 on 250", {0, 120, 120}, {0, 0, 130}, {100, 100, 100}},
        {"100, 500, 100 on 250: the third is unused", {0, 120, 120}, {0, 0, 130}, {100, 500, 100}},
        {"100, 100 on 350: the rest in no piece", {0, 30, 30, 110, 110, 210}, {0, 40, 100, 100, 160, 160}, {100, 100}},
        {"a first length past the whole line", {0, 30, 30, 110, 110, 210}, {0, 40, 100, 100, 160, 160}, {400, 10}},
        {"a two-point line", {0, 100}, {0, 0}, {30, 30, 60}},
        {"a cut on a vertex", {0, 50, 50}, {0, 0, 50}, {50, 30}},
        {"a 0 between others", {0, 30, 30, 110, 110, 210}, {0, 40, 100, 100, 160, 160}, {100, 0, 50}},
    };
    // A long crooked line, many cuts of uneven lengths on long and short segments.
    std::mt19937 rng(104);
    // The generator has a fixed seed, so a failure can be repeated with the same standard library.
    std::uniform_real_distribution<double> u(0, 1);
    WalkCase r{"random", {1000}, {2000}, {}};
    for (int i = 1; i < 60; ++i) {
        // The x step lies between -24 and 56, so the line drifts right but also turns back on
        // itself; the y step lies between -40 and 40.
        r.x.push_back(r.x.back() + (u(rng) - 0.3) * 80);
        r.y.push_back(r.y.back() + (u(rng) - 0.5) * 80);
    }
    // Two hundred lengths averaging 20 ask for about 4000, roughly twice what the 59 segments can
    // be expected to measure, so the walk normally runs out of line before it runs out of lengths.
    for (int k = 0; k < 200; ++k) r.lengths.push_back(u(rng) * 40);
    cases.push_back(r);
    return cases;
}

TEST(LineCutRules, PiecesAgreeWithShapelySubstrings) {
    const auto cases = walkCases();
    std::ostringstream script;
    // Seventeen significant digits carry a double through text unchanged, so both sides cut the
    // same line at the same lengths.
    script.precision(17);
    script << "cases = []\n";
    for (const auto& c : cases) {
        script << "cases.append((" << pyPoints(c.x, c.y) << ", [";
        for (double l : c.lengths) script << l << ",";
        script << "]))\n";
    }
    // One line per case: each piece's ends and length, up to the line's end.
    script << "for pts, lengths in cases:\n"
              "    line = LineString(pts)\n"
              "    out, start = [], 0.0\n"
              "    for l in lengths:\n"
              "        if start >= line.length: break\n"
              "        end = min(start + l, line.length)\n"
              "        s = ops.substring(line, start, end)\n"
              "        c = list(s.coords)\n"
              "        out.append('%r %r %r %r %r' % (c[0][0], c[0][1], c[-1][0], c[-1][1], s.length))\n"
              "        start = end\n"
              "    print(';'.join(out))\n";
    const auto out = runShapely(script.str());
    if (!out) GTEST_SKIP() << "python3-shapely is not installed";
    // Results are matched to cases by position, so the counts must agree before anything is
    // indexed.
    ASSERT_EQ(out->size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto pieces = L::CutWalk(c.x, c.y, c.lengths);
        std::vector<std::vector<double>> expected;
        std::istringstream lines((*out)[i]);
        for (std::string p; std::getline(lines, p, ';');) {
            std::istringstream f(p);
            // The five numbers are the start x and y, the end x and y, and the length, in the
            // order the script prints them.
            std::vector<double> v(5);
            for (double& d : v) f >> d;
            expected.push_back(v);
        }
        // Equal counts also prove that lengths left over after the line's end produce no piece, as
        // the script stops there too.
        ASSERT_EQ(pieces.size(), expected.size());
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            SCOPED_TRACE(k);
            const auto& p = pieces[k];
            // Shapely returns a single point for a zero length, but CutWalk must still give a list
            // with two points.
            ASSERT_GE(p.x.size(), 2u);
            EXPECT_NEAR(p.x.front(), expected[k][0], 1e-9);
            EXPECT_NEAR(p.y.front(), expected[k][1], 1e-9);
            EXPECT_NEAR(p.x.back(), expected[k][2], 1e-9);
            EXPECT_NEAR(p.y.back(), expected[k][3], 1e-9);
            double len = 0;
            // Measuring along the piece's own points catches a missing or misplaced inner vertex,
            // which the two ends alone would not show.
            for (std::size_t j = 1; j < p.x.size(); ++j) len += std::hypot(p.x[j] - p.x[j - 1], p.y[j] - p.y[j - 1]);
            EXPECT_NEAR(len, expected[k][4], 1e-9);
        }
    }
}

TEST(LineCutRules, ShapeOfThePieces) {
    // A cut on a vertex ends the piece with that vertex twice; the next starts at it.
    auto p = L::CutWalk(std::vector<double>{0, 50, 50}, std::vector<double>{0, 0, 50}, std::vector<double>{50, 30});
    ASSERT_EQ(p.size(), 2u);
    // The vertex (50, 0) is stored once as a vertex passed and once as the cut point. Code reading
    // the pieces must therefore accept a last segment of zero length.
    EXPECT_EQ(p[0].x, (std::vector<double>{0, 50, 50}));
    EXPECT_EQ(p[0].y, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(p[1].x.front(), 50);
    EXPECT_EQ(p[1].y.front(), 0);
    // A piece running past vertices holds them; the last ends at the last vertex, nothing after.
    p = L::CutWalk(std::vector<double>{0, 30, 30, 110}, std::vector<double>{0, 40, 100, 100},
                   std::vector<double>{70, 500});
    // The segments are 50, 60 and 80. The first cut, at 70, falls 20 up the second segment at (30,
    // 60); the 500 is cut short at the line's end, 120 further on.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].x.size(), 3u);
    EXPECT_EQ(p[1].x, (std::vector<double>{30, 30, 110}));
    EXPECT_EQ(p[1].y, (std::vector<double>{60, 100, 100}));
    // A 0 makes a piece of two equal points.
    p = L::CutWalk(std::vector<double>{0, 100}, std::vector<double>{0, 0}, std::vector<double>{10, 0, 10});
    // The zero length neither stops the walk nor is dropped: its piece sits at (10, 0) and the
    // third length carries on from there.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].x, (std::vector<double>{10, 10}));
}

TEST(LineCutRules, RedrawsAtMostTenTimesASecond) {
    Feedback fb;
    auto ctrl = mapcontrol::testing::makeControl(50, 50);
    ASSERT_TRUE(ctrl->KvrInit());
    auto t = std::chrono::steady_clock::time_point{};
    // The pacer reads time through this lambda, which holds t by reference, so the loop below
    // moves the clock without waiting.
    analysis::RedrawPacer pacer(*ctrl, fb, [&t] { return t; });
    for (int i = 0; i < 100; ++i) {
        t += std::chrono::milliseconds(30);
        pacer.step();
    }
    // 3 s of work: one redraw each 100 ms at most, every fourth step of 30 ms.
    EXPECT_EQ(pacer.redraws(), 25);
}

// The shared setting is a line layer whose group 1 holds a 350 long line, id 5, and a one-point
// figure, id 9. Only the line has an attribute row.
class LineCut : public CutFixture {
protected:
    // The layer's index as layer() returns it; CutLine and entry() take this, while figures are
    // addressed by the layer code.
    std::int32_t li = 0;
    void SetUp() override {
        CutFixture::SetUp();
        li = layer("0001", 2, "道路");
        addFeature("0001", 1, 5, 2, {0, 30, 30, 110, 110, 210}, {0, 40, 100, 100, 160, 160});
        // This figure serves twice: it is too short to cut, and its id is the largest in the
        // group, so new pieces must start at 10 and not at 6.
        addFeature("0001", 1, 9, 2, {500}, {500});
        // The quote, the non-ASCII character and the Null are there to expose a copy that passes
        // the values through SQL text or turns Null into an empty string.
        attributeTable("0001", {"名称", "備考", "数量"}, {{1, 5, "O'Neil・x", dao::Value(), "12"}});
    }
    analysis::FigureRef line{"0001", 1, 5};
};

TEST_F(LineCut, PiecesCarryTheLinesRowAndMarkTheProject) {
    int layerEvents = 0;
    QObject::connect(&Events(), &ProjectEvents::layersChanged, &host.main, [&] { ++layerEvents; });
    const auto r = L::CutLine(map, G::ProjDb.get(), li, line, std::vector<double>{100, 100, 160}, feedback);
    ASSERT_TRUE(r.refusal.empty());
    EXPECT_EQ(r.pieceIds, (std::vector<std::int32_t>{10, 11, 12})) << "after the largest id of the group";
    EXPECT_EQ(ids("0001", 1), (std::vector<std::int32_t>{5, 9, 10, 11, 12})) << "the line stays";
    std::vector<double> x, y;
    points("0001", 1, 12, x, y);
    // The third piece starts at distance 200: 190 are used up at (110, 100), and 10 more lead up
    // to (110, 110). Only 150 remain of the 160 asked for.
    EXPECT_EQ(x, (std::vector<double>{110, 110, 210}));
    EXPECT_EQ(y, (std::vector<double>{110, 160, 160}));
    // Copied as stored: the quote and the "・" kept, the Null still Null.
    const std::vector<std::string> expected = {"1|5|O'Neil・x|<null>|12", "1|10|O'Neil・x|<null>|12",
                                               "1|11|O'Neil・x|<null>|12", "1|12|O'Neil・x|<null>|12"};
    EXPECT_EQ(rows("0001"), expected);
    // A second reading of the table, compared only when sqliteRows can supply one.
    if (const auto cli = sqliteRows("0001")) {
        EXPECT_EQ(*cli, expected);
    }
    EXPECT_TRUE(G::IsModified);
    // Three pieces still raise one event, so listeners refresh once for each run.
    EXPECT_EQ(layerEvents, 1);
}

TEST_F(LineCut, ALineWithoutARowGivesPiecesEmptyRows) {
    db().Execute("DELETE FROM [A_0001]");
    L::CutLine(map, G::ProjDb.get(), li, line, std::vector<double>{300}, feedback);
    // The new row holds just the group and the id; a missing source row does not stop the cut.
    EXPECT_EQ(rows("0001"), (std::vector<std::string>{"1|10|<null>|<null>|<null>"}));
    entry(li).HasAttrTable = false;
    L::CutLine(map, G::ProjDb.get(), li, line, std::vector<double>{300}, feedback);
    EXPECT_EQ(rows("0001").size(), 1u) << "a layer without a table gets figures only";
    // Both runs added a figure: the two from the fixture plus ids 10 and 11, although only the
    // first run wrote a row.
    EXPECT_EQ(map.KvrGetLayDatCnt("0001", 1), 4);
}

TEST_F(LineCut, ALineOfOnePointIsRefusedBeforeAnythingIsMade) {
    const auto r = L::CutLine(map, G::ProjDb.get(), li, {"0001", 1, 9}, std::vector<double>{100}, feedback);
    EXPECT_FALSE(r.refusal.empty());
    // The refusal must come before any write: figures, rows and the modified flag are all as the
    // fixture left them.
    EXPECT_EQ(map.KvrGetLayDatCnt("0001", 1), 2);
    EXPECT_EQ(rows("0001").size(), 1u);
    EXPECT_FALSE(G::IsModified);
}

TEST_F(LineCut, ADatabaseFailureTakesBackTheWholeRun) {
    // Four pieces need four rows, so the failure strikes part way through, when there is already
    // work to take back.
    failInsertsAfter("0001", 2);
    EXPECT_THROW(L::CutLine(map, G::ProjDb.get(), li, line, std::vector<double>{50, 50, 50, 50}, feedback), dao::Error);
    // Figures live in the map control and rows in the database, so a rollback of the database
    // alone would leave pieces behind here.
    EXPECT_EQ(ids("0001", 1), (std::vector<std::int32_t>{5, 9}));
    EXPECT_EQ(rows("0001"), (std::vector<std::string>{"1|5|O'Neil・x|<null>|12"}));
    EXPECT_FALSE(G::IsModified);
}

TEST_F(LineCut, ALongCutRedrawsAtAPace) {
    std::vector<double> x, y;
    for (int i = 0; i < 2000; ++i) {
        x.push_back(i);
        // The zigzag makes each of the 1999 segments √2 long, about 2827 in all, so the hundred
        // pieces of 25 below (2500) all fit.
        y.push_back(i % 2);
    }
    addFeature("0001", 1, 20, 2, x, y);
    auto t = std::chrono::steady_clock::time_point{};
    int calls = 0;
    const auto r = L::CutLine(map, G::ProjDb.get(), li, {"0001", 1, 20}, std::vector<double>(100, 25.0), feedback,
                              [&] {
                                  // Each reading of the clock moves it on by 1 ms, so the number
                                  // of calls is also the simulated time of the run in
                                  // milliseconds.
                                  ++calls;
                                  return t += std::chrono::milliseconds(1);
                              });
    ASSERT_EQ(r.pieceIds.size(), 100u);
    // One simulated millisecond a step: never more than ten redraws a second, plus the last.
    EXPECT_LE(r.redraws, calls / 100 + 1);
    // The lower bound guards the other side: a run that stopped redrawing would pass the upper
    // bound alone.
    EXPECT_GE(r.redraws, calls / 100 - 1);
}

TEST_F(LineCut, SelectionChecksSayWhy) {
    const std::int32_t pi = layer("0002", 3, "区画");
    addFeature("0002", 0, 1, 3, {0, 10, 10, 0}, {0, 0, 10, 0});
    const std::int32_t ro = layer("0003", 2, "参照");
    entry(ro).IsEdit = false;
    addFeature("0003", 0, 1, 2, {0, 10}, {0, 0});
    (void)pi;
    EXPECT_EQ(L::SelectedLine(map).message, "選択されている図形がありません。");
    select("0001", 1, 5);
    // One figure is a line and the other is not, yet the message is about the number: the count is
    // checked before the kind.
    select("0002", 0, 1);
    EXPECT_EQ(L::SelectedLine(map).message, "複数の図形が選択されています。");
    // Selections add up, so each case clears the earlier one first; otherwise it would get the
    // message for several figures.
    map.KvrResetActiveAll();
    select("0002", 0, 1);
    EXPECT_EQ(L::SelectedLine(map).message, "選択された図形はラインではありません。");
    map.KvrResetActiveAll();
    select("0003", 0, 1);
    // This figure is a line and the only one selected, so the layer's IsEdit flag alone causes the
    // refusal.
    EXPECT_EQ(L::SelectedLine(map).message, "選択対象のレイヤは編集不可のため作業を中止します。");
    map.KvrResetActiveAll();
    select("0001", 1, 5);
    const auto ok = L::SelectedLine(map);
    ASSERT_TRUE(ok.line);
    EXPECT_TRUE(analysis::SameFigure(*ok.line, line));
    EXPECT_EQ(ok.layerIndex, li);
}

// While the pieces go in, the window messages that run find the main window and the dialog
// closed to input: a second click starts nothing.
TEST_F(LineCut, NoSecondRunWhileOneGoesOn) {
    analysis::frmLineCut dialog(&host.main);
    select("0001", 1, 5);
    dialog.spKukan->setText(1, 1, "100");
    // Both start as true, so the test also fails if the timer does not fire during the run.
    bool mainEnabled = true, dialogEnabled = true;
    // click() returns only when the run is over, so a zero timer set beforehand gets its turn
    // inside the run, when events are processed there.
    QTimer::singleShot(0, &host.main, [&] {
        mainEnabled = host.main.isEnabled();
        dialogEnabled = dialog.isEnabled();
        // Qt ignores click() on a disabled button, and the button is disabled along with its
        // dialog. If the dialog stayed open to input, this would start a nested run.
        dialog.Command1->click();
    });
    dialog.Command1->click();
    EXPECT_FALSE(mainEnabled);
    EXPECT_FALSE(dialogEnabled);
    EXPECT_EQ(ids("0001", 1), (std::vector<std::int32_t>{5, 9, 10})) << "one run, one piece";
    // Both windows must be given back afterwards, or the program would stay locked.
    EXPECT_TRUE(host.main.isEnabled());
    EXPECT_TRUE(dialog.isEnabled());
}

TEST_F(LineCut, TheDialogRunsRefusesAndReports) {
    analysis::frmLineCut dialog;
    EXPECT_EQ(dialog.spKukan->maxRows(), analysis::frmLineCut::kRows);
    // Row 0 is the heading; lengths are entered in column 1 from row 1 down.
    EXPECT_EQ(dialog.spKukan->text(1, 0), "区間延長");
    select("0001", 1, 5);

    // A negative length: refused with its message, nothing asked or made.
    dialog.spKukan->setText(1, 1, "100");
    dialog.spKukan->setText(1, 2, "-5");
    dialog.Command1->click();
    // The single box shows that the lengths are checked before the question is asked.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"区間延長に負の値が入力されています。"}));
    EXPECT_EQ(map.KvrGetLayDatCnt("0001", 1), 2);

    // Cancel at the question: nothing made.
    boxes.clear();
    // Unreadable text is no reason to refuse: it is skipped, so the cells give 100 and 50.
    dialog.spKukan->setText(1, 2, "abc");
    dialog.spKukan->setText(1, 3, "50");
    boxes.answer(ui::ResCancel);
    dialog.Command1->click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "選択された図形を分断し、新しい図形として追加します。\r\nよろしいですか？");
    EXPECT_EQ(map.KvrGetLayDatCnt("0001", 1), 2);

    // 100, abc, 50: two pieces; the pane showing the layer is refilled, the sheet closed.
    boxes.clear();
    host.paneShown = true;
    host.paneLayer = li;
    dialog.Command1->click();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"選択された図形を分断し、新しい図形として追加します。\r\nよろしいですか？",
                                                    "終了しました。"}));
    // Ids 10 and 11 follow directly on 9, so the refused and cancelled attempts used up no ids.
    EXPECT_EQ(ids("0001", 1), (std::vector<std::int32_t>{5, 9, 10, 11}));
    EXPECT_EQ(host.paneRefills, 1);
    EXPECT_EQ(host.sheetUnloads, 1);
    EXPECT_TRUE(dialog.isEnabled()) << "the dialog answers again after the run";

    // Another layer in the pane: not refilled. Cleared grid: no length.
    host.paneLayer = li + 1;
    boxes.clear();
    dialog.Command1->click();
    // The count stays at 1 from the earlier run, because the pane now shows a different layer.
    EXPECT_EQ(host.paneRefills, 1);
    dialog.Command2_Click();
    EXPECT_EQ(dialog.spKukan->text(1, 1), "");
    boxes.clear();
    dialog.Command1->click();
    // With the grid cleared, the refusal again comes in place of the question, not after it.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"区間延長が入力されていません。"}));
}

}  // namespace
}  // namespace dorn::testing
