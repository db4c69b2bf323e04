// The box frame of the page objects: handles, hit order, drags, copy placement; and the
// routines the objects share (fonts, time stamp, pop-up menu, picture copies).

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "app/printobjects/objects/PrintFont.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/print_routines.h"
#include "app/startup/modGlobal.h"
#include "app/startup/modMain.h"
#include "common/ui/page_document.h"
#include "common/vb/error.h"
#include "tests/app/printobjects/objects/page_fixture.h"
#include "tests/support/test_paths.h"

namespace dorn::printobjects {
namespace {

// A box with the handles outside it, as the scale bar, north arrow and text objects have,
// and a minimum height the test sets.
struct OutsideBox : BoxFrame {
    OutsideBox() : BoxFrame(Handles::Outside) {}
    // Draws the handles alone, and only while selected, so the record of one Draw in the tests
    // below holds nothing but handle rectangles.
    void Draw() override {
        if (Selected) DrawHandles();
    }
    std::string ClassName() const override { return "Box"; }
    std::unique_ptr<PrintObject> Clone() const override {
        auto c = std::make_unique<OutsideBox>();
        PlaceCopy(*c);
        return c;
    }
    // Zero means that the test set no minimum and the frame's own applies, which comes out as 75
    // twips in the resizing cases below. Any other value replaces it for the height alone; the
    // width keeps its 75.
    std::int32_t MinHeight() const override { return minHeight ? minHeight : BoxFrame::MinHeight(); }
    std::int32_t minHeight = 0;
};

using Frame = PageFixture;

// The box spans 1000 to 3500 across and 1000 to 2500 down. A corner handle is 150 twips square,
// ten pixels, and stands one pixel (15 twips) clear of the box: handle 1 ends at 985, handle 9
// starts at 3515, 2515.
TEST_F(Frame, OutsideHandlesAt15TwipsAPixel) {
    OutsideBox b;
    init(b);
    b.Left = 1000, b.Top = 1000, b.Width = 2500, b.Height = 1500;
    b.Selected = true;
    page.beginOverlay();
    b.Draw();
    page.endOverlay();
    using R = std::array<std::int32_t, 4>;
    EXPECT_EQ(b.HandleRect(1), (R{835, 835, 985, 985}));
    // The side handles are one pixel taller than the others. The middle of the left edge is at
    // 1750, and the handle runs from 1660 (90 above) to 1825 (75 below), 165 twips in all.
    EXPECT_EQ(b.HandleRect(4), (R{835, 1660, 985, 1825}));
    // The middle of the top edge is at 1000 + 1250 = 2250, and the handle reaches 75 twips to
    // either side of it.
    EXPECT_EQ(b.HandleRect(2), (R{2175, 835, 2325, 985}));
    EXPECT_EQ(b.HandleRect(9), (R{3515, 2515, 3665, 2665}));
    // Drawn in the order 2, 4, 6, 8, 1, 3, 7, 9.
    EXPECT_EQ(page.overlay().dump(),
              "rect 2175 835 2325 985\nrect 835 1660 985 1825\nrect 3515 1660 3665 1825\nrect 2175 2515 2325 2665\n"
              "rect 835 835 985 985\nrect 3515 835 3665 985\nrect 835 2515 985 2665\nrect 3515 2515 3665 2665\n");
}

// Both boxes span 1000 to 4000 across and 1000 to 3000 down, but the picture's handles sit centred
// on the edge while the other box keeps them outside. The same point can therefore hit a handle of
// one and the body, or nothing, of the other.
TEST_F(Frame, CentredHandlesAreTestedBeforeThePicturesBox) {
    clsPic pic;
    OutsideBox box;
    for (BoxFrame* o : std::initializer_list<BoxFrame*>{&pic, &box}) {
        init(*o);
        o->Left = 1000, o->Top = 1000, o->Width = 3000, o->Height = 2000;
        o->Selected = true;
        o->Draw();
    }
    // The last two columns are the codes expected from HitTest: 0 for a miss, 5 for the body, any
    // other digit for that handle. At 4001, 2000 the picture's handle 6 answers, while the other
    // box has a gap there between its edge at 4000 and its handle at 4015. At 4076, 3020 the
    // picture's handle has ended at 4075 and the outside handle 9 has begun.
    struct Case {
        float x, y;
        int pic, box;
    };
    // Two pixels inside the top-left corner, five pixels above and left of it, the edge,
    // one twip beyond it, the middle of the right edge just inside.
    const Case cases[] = {{1030, 1030, 1, 5}, {925, 925, 1, 1},   {4000, 3000, 9, 5}, {4001, 2000, 6, 0},
                          {4076, 3020, 0, 9}, {2500, 1500, 5, 5}, {3990, 2000, 6, 5}, {4001, 2500, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(pic.HitTest(c.x, c.y), c.pic);
        EXPECT_EQ(box.HitTest(c.x, c.y), c.box);
    }
    // Unselected: no handle answers, where they were drawn last or not.
    pic.Selected = box.Selected = false;
    // The point that gave handle 1 above now falls through to the body, and the one outside the
    // box to nothing.
    EXPECT_EQ(pic.HitTest(1030, 1030), 5);
    EXPECT_EQ(pic.HitTest(925, 925), 0);
    EXPECT_EQ(box.HitTest(925, 925), 0);
    // A fresh picture is a point at the origin.
    clsPic fresh;
    init(fresh);
    // The edges count as inside, so a box without width or height still answers at its own corner
    // and nowhere beside it.
    EXPECT_EQ(fresh.HitTest(0, 0), 5);
    EXPECT_EQ(fresh.HitTest(1, 0), 0);
}

// Each handle moves only its own edges. When the drag would make the box smaller than the minimum,
// the moving edge stops and the opposite one stays: handle 1 dragged by 2000 leaves the right edge
// at 2000, so Left becomes 2000 - 75 = 1925. Codes that name no edge of this box change nothing.
TEST_F(Frame, ResizingStopsAtTheMinimumWithTheOppositeEdgeKept) {
    struct Case {
        const char* name;
        std::int16_t handle;
        float dx, dy;
        std::int32_t minHeight;
        std::int32_t left, top, width, height;
    };
    // The box 1000, 1000, 1000 x 1000 unless said otherwise; 15 twips a pixel.
    const Case cases[] = {
        {"handle 1 past the opposite corner", 1, 2000, 2000, 0, 1925, 1925, 75, 75},
        {"handle 1 of a legend with its title term (11 points)", 1, 3000, 3000, 405, 0, 0, 0, 0},
        {"handle 9 far up and left", 9, -5000, -5000, 0, 1000, 1000, 75, 75},
        {"handle 2 down a little", 2, 0, 300, 0, 1000, 1300, 1000, 700},
        {"handle 6 out", 6, 250.5, 0, 0, 1000, 1000, 1250, 1000},
        {"handle 4 half a twip", 4, 0.5, 0, 0, 1000, 1000, 1000, 1000},
        {"handle 8 up past the top", 8, 0, -1500, 0, 1000, 1000, 1000, 75},
        {"handle 7", 7, -100, 100, 0, 900, 1000, 1100, 1100},
        {"handle 3", 3, 100, -100, 0, 1000, 900, 1100, 1100},
        {"code 0", 0, 500, 500, 0, 1000, 1000, 1000, 1000},
        {"code 10", 10, 500, 500, 0, 1000, 1000, 1000, 1000},
        {"code 101 on a box without split lines", 101, 500, 500, 0, 1000, 1000, 1000, 1000},
    };
    // Halves of a twip go to the even neighbour: handle 6 dragged by 250.5 puts the right edge at
    // 2250.5, kept as 2250, which gives a width of 1250. Handle 4 dragged by 0.5 leaves the left
    // edge at 1000 for the same reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutsideBox b;
        init(b);
        b.minHeight = c.minHeight;
        // A minimum height also marks the legend case, whose expected values stand in the loop;
        // the zeros in its left, top, width and height columns are not read.
        if (c.minHeight) {
            // The legend of the worked example: 1000, 1000, 2500 x 1500.
            b.Left = 1000, b.Top = 1000, b.Width = 2500, b.Height = 1500;
        } else {
            b.Left = 1000, b.Top = 1000, b.Width = 1000, b.Height = 1000;
        }
        // Only the distance from the press point to the drag point counts, so the press can be at
        // the top-left corner whichever handle is dragged, and dx and dy are the whole movement.
        b.SetDragStartXY(b.Left, b.Top);
        b.ChangeSize(c.handle, b.Left + c.dx, b.Top + c.dy);
        if (c.minHeight) {
            EXPECT_EQ(b.Width, 75);
            // The right edge stays at 1000 + 2500 = 3500 and the bottom edge at 1000 + 1500 =
            // 2500, so the corner stops at 3500 - 75 and 2500 - 405.
            EXPECT_EQ(b.Left, 3425);
            EXPECT_EQ(b.Height, 405);
            EXPECT_EQ(b.Top, 2095);
            continue;
        }
        EXPECT_EQ(b.Left, c.left);
        EXPECT_EQ(b.Top, c.top);
        EXPECT_EQ(b.Width, c.width);
        EXPECT_EQ(b.Height, c.height);
    }
}

// Code 5 drags the whole box. Its size stays, and its position is held so that at least 75 twips
// remain on the page: Left runs from 75 less the width up to the page width less 75, and Top
// likewise with the heights.
TEST_F(Frame, MovesKeepFivePixelsOnThePage) {
    // A4: 11,906 x 16,838 twips.
    struct Case {
        float x, y;
        std::int32_t left, top;
    };
    const Case cases[] = {
        {50000, 1000, 11906 - 75, 1000},  // far beyond the right edge
        {1000, 90000, 1000, 16838 - 75},  // beyond the bottom
        {-50000, 1000, 75 - 2000, 1000},  // far beyond the left edge: the right edge five pixels in
        {1000, -50000, 1000, 75 - 1000},  // beyond the top
        {1500.5, 1000, 1500, 1000},       // halves to even
        {1501.5, 1000, 1502, 1000},
    };
    for (const Case& c : cases) {
        OutsideBox b;
        init(b);
        b.Left = 1000, b.Top = 1000, b.Width = 2000, b.Height = 1000;
        // Pressed at the box's own corner, so the drag point is the position the box would take if
        // nothing held it back.
        b.SetDragStartXY(1000, 1000);
        b.ChangeSize(5, c.x, c.y);
        EXPECT_EQ(b.Left, c.left) << c.x;
        EXPECT_EQ(b.Top, c.top) << c.y;
        EXPECT_EQ(b.Width, 2000);
    }
    // The press point is kept in whole twips: 100.5 as 100, 101.5 as 102.
    for (auto [press, expected] : {std::pair{100.5f, 1100}, std::pair{101.5f, 1098}}) {
        OutsideBox b;
        init(b);
        b.Left = 1000;
        b.SetDragStartXY(press, 0);
        // The body follows the distance from the rounded press point: 200 - 100 moves Left from
        // 1000 to 1100, 200 - 102 moves it to 1098.
        b.ChangeSize(5, 200, 0);
        EXPECT_EQ(b.Left, expected) << press;
    }
}

// A copy goes 200 twips right of and below its original. An axis on which that passes the page
// size less 75 starts again at 200, without affecting the other. The last place that still fits
// across is 11631 + 200 = 11831; from 11632 the copy returns to 200.
TEST_F(Frame, CopiesComeBackOntoThePage) {
    struct Case {
        std::int32_t left, top, copyLeft, copyTop;
    };
    // Page 11,906 x 16,838: a copy must start at most five pixels (75) before the edge.
    const Case cases[] = {{1000, 1000, 1200, 1200}, {11700, 1000, 200, 1200}, {11631, 1000, 11831, 1200},
                          {11632, 16700, 200, 200}};
    for (const Case& c : cases) {
        clsPic pic;
        init(pic);
        pic.Left = c.left, pic.Top = c.top, pic.Width = 500, pic.Height = 400;
        pic.FileName = "/somewhere/a.jpg";
        pic.Stretch = true;
        pic.Selected = true;
        auto copy = pic.Clone();
        auto& p = dynamic_cast<clsPic&>(*copy);
        EXPECT_EQ(p.Left, c.copyLeft) << c.left;
        EXPECT_EQ(p.Top, c.copyTop) << c.top;
        EXPECT_EQ(p.Width, 500);
        EXPECT_EQ(p.Height, 400);
        EXPECT_EQ(p.FileName, "/somewhere/a.jpg");
        EXPECT_TRUE(p.Stretch);
        EXPECT_FALSE(p.Selected);
        EXPECT_EQ(p.ClassName(), "Pic");
    }
    clsPic pic;
    // The kind name of a picture is fixed: setting another one has no effect.
    pic.setClassName("Text");
    EXPECT_EQ(pic.ClassName(), "Pic");
}

// ---- fonts ----

TEST(PrintFonts, CopyFontKeepsTheTargetAndCreatesAMissingOne) {
    // The four flags stand in the order bold, italic, underline, strikethrough.
    const PrintFont bold{"ＭＳ 明朝", 10.5, true, false, true, false};
    // Starts out empty, so the first CopyFont has to create the font; the second finds one and
    // must write into it.
    std::shared_ptr<PrintFont> target;
    modFunc::CopyFont(&bold, target);
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, bold);
    // An existing target is changed in place: its holders see the change.
    std::shared_ptr<PrintFont> held = target;
    const PrintFont other{"ＭＳ Ｐゴシック", 8.123456, false, true, false, true};
    modFunc::CopyFont(&other, target);
    EXPECT_EQ(target.get(), held.get());
    EXPECT_EQ(held->Name, "ＭＳ Ｐゴシック");
    EXPECT_EQ(held->Size, 8.1235);  // four decimals
    EXPECT_TRUE(held->Italic);
    EXPECT_TRUE(held->Strikethrough);
    // A missing source must raise the VB error 91, object variable not set. Reaching the line
    // after the call is itself a failure, since a test that only caught the error would pass when
    // none came.
    try {
        modFunc::CopyFont(nullptr, target);
        ADD_FAILURE() << "a missing source font raised nothing";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 91);
    }
}

// A null font records nothing, so the dump starts with the name from the second call.
// Strikethrough is put before underline, the reverse of their order in the font's own fields.
TEST_F(Frame, SetPageFontPutsTheSixAttributesInOrder) {
    const PrintFont f{"ＭＳ ゴシック", 11, true, true, false, true};
    page.beginOverlay();
    SetPageFont(page, nullptr);
    SetPageFont(page, &f);
    page.endOverlay();
    EXPECT_EQ(page.overlay().dump(),
              "fontName \"ＭＳ ゴシック\"\nfontBold 1\nfontItalic 1\nfontSize 11\nfontStrikethrough 1\nfontUnderline 0\n");
}

// ---- time stamp, menu ----

TEST(PrintRoutines, TimeStampHasNoLeadingZeroInTheHour) {
    // Only the hour goes unpadded: 9:05:02 gives 9, 05, 02, so stamps have 13 digits before ten
    // o'clock and 14 after. Midnight keeps a single 0. Stamps of one day therefore do not sort by
    // time as text.
    EXPECT_EQ(modFunc::MakeTimeStamp(QDateTime(QDate(2015, 3, 7), QTime(9, 5, 2))), "2015030790502");
    EXPECT_EQ(modFunc::MakeTimeStamp(QDateTime(QDate(2015, 12, 31), QTime(23, 59, 59))), "20151231235959");
    EXPECT_EQ(modFunc::MakeTimeStamp(QDateTime(QDate(2015, 1, 1), QTime(0, 0, 0))), "2015010100000");
}

TEST(PrintRoutines, TheChosenMenuItemRunsBeforeTheCallerGoesOn) {
    QMenu menu;
    QAction* copy = menu.addAction("複製(&C)");
    QAction* del = menu.addAction("削除(&D)");
    std::vector<std::string> ran;
    QObject::connect(copy, &QAction::triggered, [&] { ran.push_back("copy"); });
    QObject::connect(del, &QAction::triggered, [&] { ran.push_back("delete"); });
    // The menu call below does not return until the menu closes, so the keys must be queued
    // beforehand and arrive while it is open. The first Down selects the copy item, the second the
    // delete item.
    QTimer::singleShot(50, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    QAction* chosen = modFunc::ShowSubMenuAtCursor(menu);
    ran.push_back("after");
    EXPECT_EQ(chosen, del);
    // The item's own handler must have finished by the time the call returns, which is why
    // "delete" stands before "after".
    EXPECT_EQ(ran, (std::vector<std::string>{"delete", "after"}));
    // Closed without a choice.
    QTimer::singleShot(50, [&] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape); });
    EXPECT_EQ(modFunc::ShowSubMenuAtCursor(menu), nullptr);
}

// ---- picture copies ----

class PictureCopies : public ::testing::Test {
protected:
    // The picture folder is a global, so it is saved first and pointed at this test's own
    // directory. Clearing the copies here makes the list of copies start empty, whatever ran
    // before in the same process.
    void SetUp() override {
        saved = modGlobal::PrintImgDir;
        modGlobal::PrintImgDir = (dir.path() / "print").string();
        std::filesystem::create_directories(temp());
        test::writeFile(temp() / modMain::kMarkerFileName, "");
        RemoveTempPictureCopies();
    }
    // The copies are removed while their directory still exists and the global still points to it;
    // the old folder is put back last.
    void TearDown() override {
        RemoveTempPictureCopies();
        modGlobal::PrintImgDir = saved;
    }
    std::filesystem::path temp() const { return dir.path() / "print" / "temp"; }
    test::TempDir dir;
    std::string saved;
};

// The extension is put in lower case, and a number is added until the name is free for that
// extension. b.jpg meets the copy of a.JPG and becomes _1.jpg; c.Png meets the foreign .png and
// becomes _1.png, although _1.jpg is already taken.
TEST_F(PictureCopies, TwoPicturesInOneSecondGiveTwoFilesAndNothingIsReplaced) {
    // One fixed time for all the copies, so that their stamps collide.
    const QDateTime now(QDate(2015, 3, 7), QTime(9, 5, 2));
    test::writeFile(dir / "a.JPG", "first");
    test::writeFile(dir / "b.jpg", "second");
    test::writeFile(dir / "c.Png", "third");
    // Someone else's file under the stamp name is kept as it is.
    test::writeFile(temp() / "2015030790502.png", "foreign");
    const auto a = CopyPictureToTemp(dir / "a.JPG", now);
    const auto b = CopyPictureToTemp(dir / "b.jpg", now);
    const auto c = CopyPictureToTemp(dir / "c.Png", now);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(*a, temp() / "2015030790502.jpg");
    EXPECT_EQ(*b, temp() / "2015030790502_1.jpg");
    EXPECT_EQ(*c, temp() / "2015030790502_1.png");
    EXPECT_EQ(test::readFile(*a), "first");
    EXPECT_EQ(test::readFile(*b), "second");
    EXPECT_EQ(test::readFile(*c), "third");
    EXPECT_EQ(test::readFile(temp() / "2015030790502.png"), "foreign");
    // The copies are listed in the order they were made, and the foreign file is not among them.
    EXPECT_EQ(TempPictureCopies(), (std::vector<std::filesystem::path>{*a, *b, *c}));
    EXPECT_EQ(FreeStampName(temp(), "2015030790502", ".jpg"), temp() / "2015030790502_2.jpg");
    // No file, a folder: nothing copied.
    EXPECT_FALSE(CopyPictureToTemp(dir / "missing.jpg", now));
    EXPECT_FALSE(CopyPictureToTemp(dir.path(), now));
    // Removing takes the copies only: the marker and the foreign file stay.
    RemoveTempPictureCopies();
    EXPECT_TRUE(TempPictureCopies().empty());
    EXPECT_FALSE(std::filesystem::exists(*a));
    EXPECT_FALSE(std::filesystem::exists(*c));
    EXPECT_TRUE(std::filesystem::exists(temp() / modMain::kMarkerFileName));
    EXPECT_TRUE(std::filesystem::exists(temp() / "2015030790502.png"));
}

// Removes the folder that SetUp made, marker included; the copy must bring the folder back by
// itself. The hour 10 gives a stamp of 14 digits.
TEST_F(PictureCopies, TheTempFolderIsMadeWhenMissing) {
    std::filesystem::remove_all(temp());
    test::writeFile(dir / "a.gif", "gif");
    const auto a = CopyPictureToTemp(dir / "a.gif", QDateTime(QDate(2020, 1, 2), QTime(10, 0, 0)));
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, temp() / "20200102100000.gif");
}

}  // namespace
}  // namespace dorn::printobjects
