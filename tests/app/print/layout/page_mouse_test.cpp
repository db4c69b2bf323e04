// Editing on the page with the mouse: selection from the top down, drags and handles, the
// rotation key, the object menu, line drawing, the leader target and the drag outline.

#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>

#include "app/printobjects/objectedit/frmPrintLineEdit.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsText.h"
#include "tests/app/print/layout/editing_fixture.h"

namespace dorn::testing {
namespace {

using namespace printobjects;

using Page = EditingFixture;

// Counts the overlay passes: every pass draws every object once.
struct Probe : PrintObject {
    // Tests compare this count before and after an action, so only the difference matters and not
    // the passes run while setting up.
    int draws = 0;
    void Draw() override { ++draws; }
    void SetDragStartXY(float, float) override {}
    // A constant miss lets a press fall through to the objects below, although the probe is
    // appended last and so lies on top.
    std::int16_t HitTest(float, float) override { return kHitNone; }
    void ChangeSize(std::int16_t, float, float) override {}
    std::string ClassName() const override { return "Probe"; }
    std::unique_ptr<PrintObject> Clone() const override { return nullptr; }
};

// The press lands in the middle of the box, away from its handles, so it starts a move of the
// body. Going from x 3000 to 4440 adds 1440 to Left, 1500 + 1440 = 2940, and Top stays since y
// does not change. The release at the same point must not add the distance again.
TEST_F(Page, APressAMoveAndAReleaseMoveATextBox) {
    auto& text = add<clsText>(1500, 1500, 3000, 1500);
    run([&] {
        press(3000, 2250);
        EXPECT_TRUE(text.Selected);
        EXPECT_EQ(editor->m_DragHandle, kHitBody);
        moveTo(4440, 2250);
        EXPECT_EQ(text.Left, 2940);
        EXPECT_EQ(text.Top, 1500);
        EXPECT_TRUE(editor->VSPrv->item(editor->shpRect).visible);
        release(4440, 2250);
        EXPECT_EQ(text.Left, 2940);
        // Objects count from 1, so 0 means that nothing is being dragged.
        EXPECT_EQ(editor->m_DragIndex, 0);
        EXPECT_FALSE(editor->VSPrv->item(editor->shpRect).visible);
        EXPECT_EQ(caption(), "印刷設定1 *- Dorn [定型印刷]");
    });
}

TEST_F(Page, APressOnEmptyPageDeselectsAndAHeldMoveChangesNothing) {
    auto& text = add<clsText>(1500, 1500, 3000, 1500);
    text.Selected = true;
    run([&] {
        press(8000, 8000);
        EXPECT_FALSE(text.Selected);
        EXPECT_EQ(editor->m_DragIndex, 0);
        moveTo(9000, 9000);
        release(9000, 9000);
        EXPECT_EQ(text.Left, 1500);
        // Deselecting alone does not mark the layout as changed.
        EXPECT_FALSE(editor->m_Dirty);
        // A right press there opens no menu.
        bool opened = false;
        onPopup([&](QWidget&) { opened = true; });
        press(8000, 8000, Qt::RightButton);
        // The wait gives a menu time to open; without it the check could pass before one had the
        // chance.
        QTest::qWait(50);
        EXPECT_FALSE(opened);
        release(8000, 8000, Qt::RightButton);
    });
}

TEST_F(Page, TheHigherIndexWinsAndAHandleKeepsTheSelection) {
    auto& lower = add<clsText>(1000, 1000, 3000, 2000);
    auto& upper = add<clsText>(2000, 2000, 3000, 2000);
    run([&] {
        // The point lies in both boxes, as the lower covers 1000 to 4000 across and the upper
        // starts at 2000. The later object, index 2, takes the press.
        press(2500, 2500);
        EXPECT_TRUE(upper.Selected);
        EXPECT_FALSE(lower.Selected);
        EXPECT_EQ(editor->m_DragIndex, 2);
        release(2500, 2500);
        // The bottom-right handle of the selected box: a resize, the selection kept.
        const auto h = upper.HandleRect(9);
        // HandleRect gives left, top, right and bottom. The assertion makes sure there is a real
        // rectangle before its middle is used as the press point.
        ASSERT_GT(h[2], 0);
        const double hx = (h[0] + h[2]) / 2.0, hy = (h[1] + h[3]) / 2.0;
        press(hx, hy);
        EXPECT_EQ(editor->m_DragHandle, 9);
        EXPECT_TRUE(upper.Selected);
        moveTo(hx + 600, hy + 300);
        // The bottom right handle adds the movement to the size, 3000 + 600 and 2000 + 300, while
        // the opposite corner stays in place.
        EXPECT_EQ(upper.Width, 3600);
        EXPECT_EQ(upper.Height, 2300);
        EXPECT_EQ(upper.Left, 2000);
        release(hx + 600, hy + 300);
        // The body of the other one selects it alone.
        press(1200, 1200);
        EXPECT_TRUE(lower.Selected);
        EXPECT_FALSE(upper.Selected);
        release(1200, 1200);
    });
}

TEST_F(Page, CtrlHeldAtThePressTurnsARectangle) {
    auto& rect = add<clsRect>(2000, 2000, 3000, 2000);
    auto& text = add<clsText>(7000, 2000, 2000, 1000);
    run([&] {
        // The key goes to the page itself before the mouse press, which carries the same modifier.
        // The turn is decided at that press.
        QTest::keyPress(editor->VSPrv, Qt::Key_Control, Qt::ControlModifier);
        press(3500, 3000, Qt::LeftButton, Qt::ControlModifier);
        EXPECT_TRUE(rect.RotateMode);
        EXPECT_TRUE(editor->m_RotateDrag);
        release(3500, 3000);
        QTest::keyRelease(editor->VSPrv, Qt::Key_Control);
        press(3500, 3000);
        // A press without Ctrl puts the rectangle back to plain moving, so the mode does not
        // linger from the earlier drag.
        EXPECT_FALSE(rect.RotateMode);
        release(3500, 3000);
        press(8000, 2500);
        EXPECT_TRUE(text.Selected);
        release(8000, 2500);
    });
}

// The captions of the visible entries of a menu, sub-menus by their own caption.
QStringList visibleEntries(QWidget& w) {
    // A popup that is no QMenu leaves the list empty, which then fails the comparison with the
    // expected captions.
    QStringList out;
    if (auto* m = qobject_cast<QMenu*>(&w))
        for (QAction* a : m->actions())
            if (a->isVisible() && !a->isSeparator()) out << a->text();
    return out;
}

TEST_F(Page, TheObjectMenuFollowsTheClass) {
    auto& north = add<clsNorth>(1000, 1000);
    north.Show = true;
    add<clsText>(5000, 1000, 3000, 1500);
    run([&] {
        QStringList entries;
        // The handler has to be in place before the press, because the press is what opens the
        // menu.
        onPopup([&](QWidget& w) { entries = visibleEntries(w); });
        press(1500, 1500, Qt::RightButton);
        release(1500, 1500, Qt::RightButton);
        // The north arrow can be hidden but offers neither duplicate nor delete; the text box
        // below offers both, and a leader line as well.
        EXPECT_EQ(entries, (QStringList{"設定(&S)...", "非表示(&H)", "最前面へ移動(&F)", "最背面へ移動(&B)"}));
        // Emptied so that a second menu that never opened could not leave the first one's captions
        // behind.
        entries.clear();
        onPopup([&](QWidget& w) { entries = visibleEntries(w); });
        press(6000, 1500, Qt::RightButton);
        release(6000, 1500, Qt::RightButton);
        EXPECT_EQ(entries, (QStringList{"編集(&E)...", "引き出し線(&L)", "複製(&C)", "削除(&D)", "最前面へ移動(&F)",
                                        "最背面へ移動(&B)"}));
    });
}

TEST_F(Page, ALineIsDrawnPointByPointAndKeptOnlyAfterOk) {
    struct Case {
        bool ok;
        std::int32_t lines;
    } cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ok);
        // Starts each case with no objects; otherwise the line accepted in the first case would be
        // counted in the cancelled one.
        editor->ClearObj();
        run([&] {
            editor->mnuInsertLine->trigger();
            ASSERT_TRUE(editor->m_LineMode);
            // Only left clicks add points: of the five clicks the right and the middle one are
            // ignored, which leaves three.
            QTest::mouseClick(editor->VSPrv, Qt::LeftButton, {}, at(1050, 1050));
            QTest::mouseClick(editor->VSPrv, Qt::RightButton, {}, at(1500, 1000));
            QTest::mouseClick(editor->VSPrv, Qt::MiddleButton, {}, at(1500, 1000));
            QTest::mouseClick(editor->VSPrv, Qt::LeftButton, {}, at(3000, 1050));
            QTest::mouseClick(editor->VSPrv, Qt::LeftButton, {}, at(3000, 3000));
            ASSERT_EQ(editor->m_DrawLine->PtCount(), 3);
            EXPECT_TRUE(editor->VSPrv->item(editor->lineDraw).visible);
            moveTo(3900, 3900);
            // The second move shows that the loose end of the preview line follows the latest
            // pointer position, given in client coordinates.
            moveTo(4050, 4050);
            EXPECT_DOUBLE_EQ(editor->VSPrv->item(editor->lineDraw).x2, client(4050, 4050).x());
            // Registered before the double click, since the edit dialog opens while that click is
            // being handled. The answer given here decides whether the line is kept.
            onPopup([&](QWidget& w) {
                auto* dlg = qobject_cast<frmPrintLineEdit*>(&w);
                ASSERT_NE(dlg, nullptr);
                (c.ok ? dlg->cmdApply : dlg->cmdCancel)->click();
            });
            QTest::mouseDClick(editor->VSPrv, Qt::LeftButton, {}, at(3000, 3000));
            // Both answers must leave drawing mode completely: menu entry and toolbar button
            // unchecked, preview line hidden.
            EXPECT_FALSE(editor->m_LineMode);
            EXPECT_EQ(editor->m_Layout.Objects.UBound(), c.lines);
            EXPECT_FALSE(editor->mnuInsertLine->isChecked());
            EXPECT_FALSE(editor->tbButton("Line")->isChecked());
            EXPECT_FALSE(editor->VSPrv->item(editor->lineDraw).visible);
            // The count is checked again because a failed expectation does not stop the test, and
            // there would be no object to read.
            if (c.lines && editor->m_Layout.Objects.UBound() == 1) {
                auto& line = dynamic_cast<clsLine&>(*editor->m_Layout.Objects[1]);
                EXPECT_EQ(line.GetX(1), 1050);
                EXPECT_EQ(line.GetY(3), 3000);
            }
        });
    }
}

TEST_F(Page, ALineWithoutTwoDistinctPointsIsDropped) {
    run([&] {
        editor->mnuInsertLine->trigger();
        bool asked = false;
        onPopup([&](QWidget&) { asked = true; });
        QTest::mouseClick(editor->VSPrv, Qt::LeftButton, {}, at(1050, 1050));
        // The double click repeats the first point, so the line has no length. It is discarded
        // without the dialog, and drawing mode still ends.
        QTest::mouseDClick(editor->VSPrv, Qt::LeftButton, {}, at(1050, 1050));
        QTest::qWait(30);
        EXPECT_FALSE(asked);
        EXPECT_EQ(editor->m_Layout.Objects.UBound(), 0);
        EXPECT_FALSE(editor->m_LineMode);
    });
}

TEST_F(Page, TheLeaderReleaseSetsTheTargetInPageTwips) {
    auto& text = add<clsText>(1000, 1000, 3000, 1500);
    text.Selected = true;
    run([&] {
        editor->mnuEditLineAdd->trigger();
        EXPECT_TRUE(editor->m_PickLinePoint);
        EXPECT_EQ(editor->VSPrv->mousePointer(), 2);
        // Elsewhere a press on empty page deselects, as the test above shows. While the target is
        // being picked, the selection has to survive, because it tells which text gets the leader.
        press(6000, 7500);  // outside the box: nothing selected or deselected
        EXPECT_TRUE(text.Selected);
        // The move stops at 7000 but the release is at 7500, so the LineY expected below proves
        // that the release point counts and not the last move.
        moveTo(6000, 7000);
        release(6000, 7500);
        EXPECT_EQ(text.LineX, 6000);
        EXPECT_EQ(text.LineY, 7500);
        EXPECT_FALSE(editor->m_PickLinePoint);
        EXPECT_TRUE(editor->m_Dirty);
    });
}

TEST_F(Page, PointersFollowTheHitUnderThePointer) {
    auto& text = add<clsText>(1000, 1000, 3000, 1500);
    auto& report = add<clsPicReport>(6000, 1000, 4000, 3000);
    text.Selected = true;
    // Hover moves as the page reports them, no button held.
    auto hover = [&](double x, double y) {
        const QPointF c = client(x, y);
        // The page's signal is emitted directly with no button and no shift state, so the editor
        // takes it as hovering and not as a drag.
        emit editor->VSPrv->mouseMove(0, 0, c.x(), c.y());
    };
    run([&] {
        hover(2500, 1750);
        EXPECT_EQ(editor->VSPrv->mousePointer(), 5);
        const auto h = text.HandleRect(6);
        hover((h[0] + h[2]) / 2.0, (h[1] + h[3]) / 2.0);
        EXPECT_EQ(editor->VSPrv->mousePointer(), 9);
        // VSplit is a share of the width measured from the left edge; at one half the line would
        // lie at 6000 + 4000 * 0.5 = 8000.
        hover(6000 + 4000 * report.VSplit, 1500);  // not selected: the split line still
        EXPECT_EQ(editor->VSPrv->mousePointer(), 99);
        // The value 99 does not say which custom cursor is set, so its shape is checked
        // separately.
        EXPECT_EQ(editor->VSPrv->cursor().shape(), Qt::SplitHCursor);
        hover(12000, 12000);
        EXPECT_EQ(editor->VSPrv->mousePointer(), 1);
    });
}

// ---- the drag outline ----

TEST_F(Page, RotateRectPointTurnsClockwiseAboutTheCentre) {
    // Inputs are offsets from the centre and results are page positions. The rectangle set up
    // below has its centre at (1000 + 2000 / 2, 1000 + 1000 / 2) = (2000, 1500). With y pointing
    // down, a clockwise quarter turn sends (x, y) to (2000 - y, 1500 + x), so (-1000, -500) ends
    // at (2500, 500).
    struct Case {
        std::int32_t deg;
        double x, y, wantX, wantY;
    } cases[] = {
        {0, 0, 0, 2000, 1500},     {90, 0, 0, 2000, 1500},   {0, 0, 100, 2000, 1600},
        {90, 0, 100, 1900, 1500},  {90, 100, 0, 2000, 1600}, {180, -100, 0, 2100, 1500},
        {90, -1000, -500, 2500, 500}, {45, 100, 100, 2000, 1500 + 100 * std::sqrt(2.0)},
    };
    clsRect rect;
    rect.Left = 1000, rect.Top = 1000, rect.Width = 2000, rect.Height = 1000;
    for (const Case& c : cases) {
        rect.RotateDeg = c.deg;
        // The function writes the result over its arguments, so it works on copies and the case
        // keeps its inputs for the failure text.
        double x = c.x, y = c.y;
        frmPrintMain::RotateRectPoint(rect, x, y);
        EXPECT_NEAR(x, c.wantX, 1e-6) << c.deg << " " << c.x << " " << c.y;
        EXPECT_NEAR(y, c.wantY, 1e-6) << c.deg << " " << c.x << " " << c.y;
    }
}

TEST_F(Page, OutlinesOfRectanglesLinesAndSplits) {
    auto& rect = add<clsRect>(1000, 1000, 2000, 1000);
    auto& line = add<clsLine>();
    // Four points make three segments, so the outline of this line needs one item fewer than it
    // has points.
    line.AddXY(100, 100), line.AddXY(500, 100), line.AddXY(500, 900), line.AddXY(900, 900);
    auto& report = add<clsPicReport>(4000, 4000, 4000, 2000);
    auto segment = [&](std::size_t k) {
        const auto& it = editor->VSPrv->item(editor->m_OutlineLines.at(k));
        EXPECT_TRUE(it.visible);
        return std::array<double, 4>{it.x1, it.y1, it.x2, it.y2};
    };
    // Expected ends are written in page twips and converted here, since the overlay items hold
    // client coordinates. The order of the two ends matters too.
    auto expect = [&](std::size_t k, double x1, double y1, double x2, double y2) {
        const auto s = segment(k);
        const QPointF a = client(x1, y1), b = client(x2, y2);
        EXPECT_NEAR(s[0], a.x(), 1e-6) << k;
        EXPECT_NEAR(s[1], a.y(), 1e-6) << k;
        EXPECT_NEAR(s[2], b.x(), 1e-6) << k;
        EXPECT_NEAR(s[3], b.y(), 1e-6) << k;
    };
    editor->m_DragHandle = 5;
    editor->DrawDragOutline(rect);
    ASSERT_EQ(editor->m_OutlineLines.size(), 4u);
    // The sides run clockwise from the top left corner, each starting where the one before it
    // ended.
    expect(0, 1000, 1000, 3000, 1000);
    expect(1, 3000, 1000, 3000, 2000);
    expect(2, 3000, 2000, 1000, 2000);
    expect(3, 1000, 2000, 1000, 1000);
    rect.RotateDeg = 90;  // a quarter turn clockwise about (2000, 1500)
    editor->DrawDragOutline(rect);
    ASSERT_EQ(editor->m_OutlineLines.size(), 4u);
    // The former top side now runs down the right: its corners, (-1000, -500) and (1000, -500)
    // from the centre, turn to (2500, 500) and (2500, 2500). The former bottom side ends up at x
    // 1500.
    expect(0, 2500, 500, 2500, 2500);
    expect(2, 1500, 2500, 1500, 500);
    editor->ClearDragOutline();

    editor->DrawDragOutline(line);
    ASSERT_EQ(editor->m_OutlineLines.size(), 3u);
    expect(1, 500, 100, 500, 900);
    line.AddXY(1000, 1000);  // the count stays for the whole drag
    editor->DrawDragOutline(line);
    EXPECT_EQ(editor->m_OutlineLines.size(), 3u);
    editor->ClearDragOutline();

    editor->m_DragHandle = kHitVSplit;
    editor->DrawDragOutline(report);
    ASSERT_EQ(editor->m_OutlineLines.size(), 1u);
    // The split is half the width from the left edge, 4000 + 4000 * 0.5 = 6000, and spans the full
    // height of the report.
    expect(0, 6000, 4000, 6000, 6000);
    editor->m_DragHandle = kHitTextSplit;
    editor->DrawDragOutline(report);
    ASSERT_EQ(editor->m_OutlineLines.size(), 1u);
    // This line covers only the part right of the vertical split, 6000 to 8000, at three quarters
    // of the height: 4000 + 2000 * 0.75 = 5500. The outline was not cleared in between, yet there
    // is still one segment.
    expect(0, 6000, 5500, 8000, 5500);
    editor->m_DragHandle = 5;  // the box of a report moved by its body
    editor->DrawDragOutline(report);
    EXPECT_TRUE(editor->VSPrv->item(editor->shpRect).visible);
    editor->ClearDragOutline();
    // Clearing resets the list, the flag and the visible items together, so the next drag can
    // choose its own number of segments.
    EXPECT_TRUE(editor->m_OutlineLines.empty());
    EXPECT_FALSE(editor->m_OutlineShown);
    for (int item : editor->dLine) EXPECT_FALSE(editor->VSPrv->item(item).visible);
}

TEST_F(Page, ADragRendersNoMapAndRunsNoOverlayPassUntilTheRelease) {
    auto& line = add<clsLine>();
    line.Weight = 1;
    line.AddXY(1000, 1000), line.AddXY(3000, 1000), line.AddXY(3000, 3000);
    auto probe = std::make_unique<Probe>();
    // The layout takes over ownership on the append. The reference stays usable because only the
    // pointer moves, not the object.
    Probe& p = *probe;
    editor->m_Layout.Objects.append(std::move(probe));
    run([&] {
        press(2000, 1000);
        ASSERT_TRUE(line.Selected);
        // Both baselines are taken after the press, so that drawing caused by selecting the line
        // is not counted against the drag.
        const int draws = p.draws;
        const std::size_t renders = rec.callsOf("KvrUserDcDrawEx").size();
        // Twenty steps of 30 and 15 end at (2600, 1300), a movement of (600, 300), so the first
        // point goes from x 1000 to 1600.
        for (int k = 1; k <= 20; ++k) moveTo(2000 + 30 * k, 1000 + 15 * k);
        EXPECT_EQ(p.draws, draws);
        EXPECT_EQ(rec.callsOf("KvrUserDcDrawEx").size(), renders);
        EXPECT_EQ(editor->m_OutlineLines.size(), 2u);
        EXPECT_EQ(line.GetX(1), 1600);
        release(2600, 1300);
        // The release runs exactly one overlay pass to draw the line in its new place. The map
        // below has not changed, so even then it is not rendered again.
        EXPECT_EQ(p.draws, draws + 1);
        EXPECT_TRUE(editor->m_OutlineLines.empty());
        EXPECT_EQ(rec.callsOf("KvrUserDcDrawEx").size(), renders);
    });
}

}  // namespace
}  // namespace dorn::testing
