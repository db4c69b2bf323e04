// Layout of the thumbnail grid, scrolling by rows, selection by mouse and the events.

#include <QScrollBar>
#include <QTest>

#include "picturelist/grid_layout.h"
#include "tests/picturelist/filmo2_fixture.h"

namespace dorn::picturelist::test {
namespace {

using com::Variant;

TEST(GridLayout, RowsAndColumnsFollowTheSurfaceTheThumbnailAndTheScrollBar) {
    struct Case {
        const char* what;
        GridInput in;
        GridLayout want;
    };
    const Case cases[] = {
        // 3600 div (1350 + 20 + 195), (4800 - 255) div (1800 + 20).
        {"designed size", {4800, 3600, 1800, 1350, 195, 255, true, false, 0}, {2, 2, true}},
        {"no captions", {4800, 3600, 1800, 1350, 195, 255, false, false, 0}, {2, 2, true}},
        {"automatic, all fit", {4800, 3600, 1800, 1350, 195, 255, true, true, 4}, {2, 2, false}},
        {"automatic, full width", {3700, 3600, 1800, 1350, 195, 255, true, true, 2}, {2, 2, false}},
        {"automatic, too many", {3700, 3600, 1800, 1350, 195, 255, true, true, 5}, {2, 1, true}},
        {"narrower than a cell", {900, 3600, 1800, 1350, 195, 255, true, false, 0}, {2, 1, true}},
        {"lower than a cell", {4800, 1000, 1800, 1350, 195, 255, true, false, 0}, {0, 2, true}},
    };
    for (const Case& c : cases) {
        const GridLayout g = computeGrid(c.in);
        EXPECT_EQ(g.rows, c.want.rows) << c.what;
        EXPECT_EQ(g.columns, c.want.columns) << c.what;
        EXPECT_EQ(g.scrollBarVisible, c.want.scrollBarVisible) << c.what;
    }
    EXPECT_EQ(scrollMaximum(5, 2, 2), 1);
    EXPECT_EQ(scrollMaximum(4, 2, 2), 0);
    EXPECT_EQ(scrollMaximum(1, 2, 2), 0);
    EXPECT_EQ(scrollMaximum(9, 2, 2), 3);
    // Cells stand edge to edge, 20 twips from the left and top.
    const CellPlace p = cellPlace(4, 2, 1800, 1350, 195, true);
    EXPECT_EQ(p.x, 1820);
    EXPECT_EQ(p.y, 1565);
    EXPECT_EQ(cellPlace(3, 2, 1800, 1350, 195, false).y, 1370);
}

TEST_F(Filmo2Test, FiveItemsOnATwoByTwoPageScrollOneRow) {
    auto c = make(320, 240);
    EXPECT_EQ(c->rows(), 2);
    EXPECT_EQ(c->columns(), 2);
    for (int i = 1; i <= 5; ++i) c->FileAdd(image(numbered("", i, ".png")), numbered("t", i));
    EXPECT_EQ(c->scrollBar()->maximum(), 1);
    EXPECT_FALSE(c->scrollBar()->isHidden());
    EXPECT_EQ(c->cell(4).item, 4);
    c->scrollToRow(1);
    std::vector<int> shown;
    for (int k = 1; k <= 4; ++k) shown.push_back(c->cell(k).item);
    EXPECT_EQ(shown, (std::vector<int>{3, 4, 5, 0}));
    EXPECT_EQ(c->cell(4).caption, "");
    // Clearing lowers the range, and the page follows the bar back to the top.
    c->FileClear();
    EXPECT_EQ(c->scrollBar()->maximum(), 0);
    EXPECT_EQ(c->firstVisibleRow(), 0);
    EXPECT_EQ(c->cell(1).item, 0);
}

TEST_F(Filmo2Test, AutomaticScrollBarHidesWhileAllItemsFitAndShowsWhenTheyDoNot) {
    auto c = make(320, 240);
    c->put_ScrollMode(ScrollAuto);
    EXPECT_TRUE(c->scrollBar()->isHidden());
    for (int i = 1; i <= 4; ++i) c->FileAdd(image(numbered("", i, ".png")));
    EXPECT_TRUE(c->scrollBar()->isHidden());
    // A fifth item needs a second page: the add shows the bar at once.
    c->FileAdd(image("5.png"));
    EXPECT_FALSE(c->scrollBar()->isHidden());
    // Over the full width of 250 pixels two columns fit; with the bar there is one.
    c->resize(250, 240);
    EXPECT_EQ(c->columns(), 1);
    EXPECT_FALSE(c->scrollBar()->isHidden());
    c->FileDelete(5);
    EXPECT_TRUE(c->scrollBar()->isHidden());
    EXPECT_EQ(c->columns(), 2);
}

TEST_F(Filmo2Test, ANarrowControlStillHasOneColumn) {
    auto c = make(40, 240);
    EXPECT_EQ(c->columns(), 1);
    c->put_ImgWidth(0);  // nothing is laid out while a size is 0
    EXPECT_EQ(c->columns(), 1);
}

TEST_F(Filmo2Test, ClicksSelectCellsAndRaiseTheEvents) {
    auto c = make(320, 240);
    listen(c.get());
    const std::string a = image("a.png"), b = image("b.png"), d = image("d.png");
    c->FileAdd(a, "a");
    c->FileAdd(b, "b");
    c->FileAdd(d, "d");
    const QPoint cell1(10, 10), cell2(130, 10), cell3(10, 110), empty4(130, 110), surface(300, 230);

    QTest::mouseClick(c.get(), Qt::LeftButton, Qt::NoModifier, cell1);
    EXPECT_EQ(eventIds(), (std::vector<com::DISPID>{DISPID_Ev_MouseDown, DISPID_Ev_MouseUp, DISPID_Ev_Click}));
    EXPECT_EQ(events_[0].args[0], Variant(std::int16_t{1}));
    EXPECT_EQ(events_[0].args[2], Variant(10.0f * 15));  // twips of the control
    EXPECT_EQ(events_[2].args[0], Variant(a));
    EXPECT_EQ(c->get_FileIndex(), 1);
    EXPECT_TRUE(c->item(1).Selected);
    EXPECT_TRUE(c->cell(1).captionOpaque);

    // A plain click moves the only selection; Ctrl adds and takes away.
    QTest::mouseClick(c.get(), Qt::RightButton, Qt::NoModifier, cell2);
    EXPECT_FALSE(c->item(1).Selected);
    EXPECT_TRUE(c->item(2).Selected);
    QTest::mouseClick(c.get(), Qt::LeftButton, Qt::ControlModifier, cell3);
    EXPECT_TRUE(c->item(2).Selected);
    EXPECT_TRUE(c->item(3).Selected);
    QTest::mouseClick(c.get(), Qt::LeftButton, Qt::ControlModifier, cell2);
    EXPECT_FALSE(c->item(2).Selected);
    EXPECT_FALSE(c->cell(2).captionOpaque);
    EXPECT_TRUE(c->item(3).Selected);
    EXPECT_EQ(c->get_FileIndex(), 2);

    // Ctrl on an empty cell keeps the selection; a plain click clears it.
    QTest::mouseClick(c.get(), Qt::LeftButton, Qt::ControlModifier, empty4);
    EXPECT_TRUE(c->item(3).Selected);
    events_.clear();
    QTest::mouseClick(c.get(), Qt::LeftButton, Qt::NoModifier, empty4);
    EXPECT_FALSE(c->item(3).Selected);
    EXPECT_FALSE(c->cell(3).captionOpaque);
    EXPECT_EQ(c->get_FileIndex(), -1);
    ASSERT_EQ(events_.back().id, DISPID_Ev_Click);
    EXPECT_EQ(events_.back().args[0], Variant(std::string()));

    // The surface outside the cells raises mouse events but no click and keeps the selection.
    QTest::mouseClick(c.get(), Qt::LeftButton, Qt::NoModifier, cell1);
    events_.clear();
    QTest::mouseClick(c.get(), Qt::LeftButton, Qt::NoModifier, surface);
    EXPECT_EQ(eventIds(), (std::vector<com::DISPID>{DISPID_Ev_MouseDown, DISPID_Ev_MouseUp}));
    EXPECT_TRUE(c->item(1).Selected);

    // The current position is a cell of the page, so scrolling changes FileIndex.
    for (int i = 0; i < 3; ++i) c->FileAdd(image(numbered("more", i, ".png")));
    EXPECT_EQ(c->get_FileIndex(), 1);
    c->scrollToRow(1);
    EXPECT_EQ(c->get_FileIndex(), 3);

    // Coordinates follow the screen's twips a pixel.
    c->setTwipsPerPixel(12);
    events_.clear();
    QTest::mouseClick(c.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_[0].args[2], Variant(120.0f));
    EXPECT_EQ(events_[0].args[3], Variant(240.0f));
}

TEST_F(Filmo2Test, DoubleClickPreviewsOnlyPicturesAndThenRaisesDblClick) {
    auto c = make(320, 240);
    std::vector<std::pair<std::string, std::string>> previews;
    c->setPreviewHandler([&](const std::string& f, const std::string& t) { previews.emplace_back(f, t); });
    listen(c.get());
    const std::string pic = image("p.png"), text = textFile("notes.txt");
    c->FileAdd(pic, "写真");
    c->FileAdd(text);
    // A double click reaches the control as a press, a release and then the double click.
    auto doubleClick = [&](QPoint at) {
        QTest::mouseClick(c.get(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(c.get(), Qt::LeftButton, Qt::NoModifier, at);
    };
    doubleClick(QPoint(130, 10));  // the icon
    EXPECT_TRUE(previews.empty());
    auto dbl = std::find_if(events_.begin(), events_.end(), [](auto& e) { return e.id == DISPID_Ev_DblClick; });
    ASSERT_NE(dbl, events_.end());
    EXPECT_EQ(dbl->args[0], Variant(text));

    doubleClick(QPoint(10, 10));  // the picture
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0], std::make_pair(pic, std::string("写真")));
    // On the caption a double click only raises the event.
    doubleClick(QPoint(10, 95));
    EXPECT_EQ(previews.size(), 1u);
}

TEST_F(Filmo2Test, TooltipsKeysAndHiddenCaptions) {
    auto c = make(320, 240);
    listen(c.get());
    c->FileAdd(image("a.png"), "北側");
    EXPECT_EQ(c->toolTipAt(QPoint(10, 10)), "北側");
    EXPECT_EQ(c->toolTipAt(QPoint(10, 95)), "");  // the caption shows the title itself
    EXPECT_EQ(c->toolTipAt(QPoint(130, 10)), "");

    // Shift goes down first, then the letter with the Shift bit.
    QTest::keyClick(c.get(), 'A', Qt::ShiftModifier);
    ASSERT_EQ(eventIds(), (std::vector<com::DISPID>{DISPID_Ev_KeyDown, DISPID_Ev_KeyDown, DISPID_Ev_KeyPress,
                                                    DISPID_Ev_KeyUp, DISPID_Ev_KeyUp}));
    EXPECT_EQ(events_[0].args[0], Variant(std::int16_t{0x10}));
    EXPECT_EQ(events_[1].args[0], Variant(std::int16_t{65}));
    EXPECT_EQ(events_[1].args[1], Variant(std::int16_t{1}));
    EXPECT_EQ(events_[2].args[0], Variant(std::int16_t{'A'}));
    events_.clear();
    QTest::keyClick(c.get(), Qt::Key_Down);
    ASSERT_EQ(eventIds(), (std::vector<com::DISPID>{DISPID_Ev_KeyDown, DISPID_Ev_KeyUp}));
    EXPECT_EQ(events_[0].args[0], Variant(std::int16_t{0x28}));

    // Without captions a selection has no visible mark, yet clicks still select.
    c->put_LabelEnable(false);
    EXPECT_FALSE(c->cell(1).captionShown);
    EXPECT_EQ(c->rows(), 2);
    QTest::mouseClick(c.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(c->item(1).Selected);
}

}  // namespace
}  // namespace dorn::picturelist::test
