// The main window offscreen: the map control's start state, line types, the band layout in
// dornsys.ini, the layout on resize, the keyboard and the run modes.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "app/mainwindow/coolbar.h"
#include "app/import/open_data_file.h"
#include "app/mainwindow/frmMain.h"
#include "app/layers/tree/frmLayer.h"
#include "app/startup/modFunc.h"
#include "app/startup/project_file.h"
#include "common/text/cp932.h"
#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/app/mainwindow/program_folder.h"
#include "tests/app/mainwindow/window_fixture.h"

namespace dorn::mainwindow {
namespace {

using test::ProgramFolder;

using test::Window;

// Reads one [CBar] value straight from the settings file on disk, so a test sees what was really
// saved and not what a window still holds in memory. A key that is not in the section comes back
// as an empty string, which the tests use to show that an entry is absent.
std::string cbar(const ProgramFolder& dir, const std::string& key) {
    return modFunc::ReadIniValue((dir / "dornsys.ini").string(), "CBar", key);
}

// Band i of the strip as (toolbar index, visible, new row), in position order.
struct BandView {
    // Index k for which tbMain(k) is the band's child, or -1 when the child is none of the five
    // toolbars. A stray band then fails the comparison with the expected list instead of passing
    // for toolbar 0.
    int toolbar;
    bool visible;
    bool newRow;
    bool operator==(const BandView&) const = default;
};
// A band's index and its position are separate numbers, both counted from 1. The index stays the
// handle for band(i), while the position says where the band stands, so the outer loop walks
// positions and the inner one looks up the band that holds it. Reading the bands by index alone
// would miss a reordering.
std::vector<BandView> bandsInOrder(const frmMain& w) {
    std::vector<BandView> out;
    CoolBar* bar = w.cBar();
    for (int p = 1; p <= bar->count(); ++p)
        for (int i = 1; i <= bar->count(); ++i)
            if (bar->position(i) == p) {
                int t = -1;
                for (int k = 0; k < 5; ++k)
                    if (w.tbMain(k) == bar->band(i).child) t = k;
                out.push_back({t, bar->band(i).visible, bar->band(i).newRow});
            }
    return out;
}

// The check marks of the five toolbar menu items by toolbar index, not by band position. Compared
// together with bandsInOrder, they show that the menu and the strip agree: a toolbar that is
// hidden or has no band at all must be unchecked.
std::vector<bool> switches(const frmMain& w) {
    std::vector<bool> out;
    for (int k = 0; k < 5; ++k) out.push_back(w.menuItem("mnuViewToolBarOnOff(" + std::to_string(k) + ")")->isChecked());
    return out;
}

TEST(MainWindow, MapControlStartsInTheSystemsViewAndAgainForEveryProject) {
    ProgramFolder dir;
    Window win;
    auto* c = win.w.control();
    // Held in a lambda because the same expectations run twice on the same control, once after the
    // window has loaded and once after InitMapControl, so the two states cannot drift apart in the
    // test.
    auto check = [&] {
        EXPECT_EQ(c->get_Zoom(), 25000);
        EXPECT_EQ(c->get_AreaTop(), -10000000.0);
        EXPECT_EQ(c->get_AreaBottom(), 10000000.0);
        EXPECT_EQ(c->get_AreaLeft(), -10000000.0);
        EXPECT_EQ(c->get_AreaRight(), 10000000.0);
        EXPECT_EQ(c->rasters().count(), 100);
        EXPECT_EQ(c->wheelZoomMode(), 2);
        // The rate 1.2 lies outside what the control takes: its own factors stay.
        EXPECT_EQ(c->wheelGrowFactor(), 1.2);
        EXPECT_EQ(c->wheelShrinkFactor(), 0.8);
        EXPECT_EQ(c->get_ScrollMode(), 10);
        EXPECT_EQ(c->get_ActiveColor(), 0x00FF00FFu);
        EXPECT_EQ(c->get_ScaleBarMode(), 0);
        EXPECT_EQ(c->get_RunMode(), 0);
        EXPECT_FALSE(c->get_DebugMode());
        EXPECT_TRUE(c->KvrGetDatSelMode());
        EXPECT_EQ(c->store().layerCount(), 0);
    };
    check();
    EXPECT_TRUE(win.w.StartupOpenPending);
    EXPECT_TRUE(win.w.RasterTransparent);
    EXPECT_TRUE(win.w.menuItem("mnuViewRaster")->isChecked());
    EXPECT_FALSE(win.w.menuItem("mnuMapSelection")->isEnabled());
    EXPECT_FALSE(win.w.kvrAddr);  // no address-search component here: the window works without
    // A project was worked on; opening the next one starts from the same state.
    c->KvrMakeLayer("road", 2);
    // These calls push the control away from values that check() looks at: zoom 500 against 25000,
    // top 0 against -10000000, rasters set up with 7 against 100, and one layer against none. If
    // InitMapControl left one of them alone, the second check would fail on it.
    c->put_Zoom(500);
    c->put_AreaTop(0);
    c->KvrTermRast();
    c->KvrInitRast(7);
    win.w.InitMapControl();
    check();
    EXPECT_TRUE(win.rec.boxes().empty());
}

TEST(MainWindow, RasterSettingsAreHiddenWhenTheWindowLoads) {
    ProgramFolder dir;
    // The settings are global, so they are emptied first and filled before the window exists,
    // because loading the window is what clears Show. Entries count from 1, which is why two
    // appended entries give an upper bound of 2.
    modGlobal::RasterSettings.reset();
    modGlobal::RasterSettings.append(RasterSettingEntry{1, "a", 0, {}});
    modGlobal::RasterSettings.append(RasterSettingEntry{-1, "b", 5, {}});
    Window win;
    ASSERT_EQ(modGlobal::RasterSettings.UBound(), 2);
    EXPECT_EQ(modGlobal::RasterSettings[1].Show, 0);
    EXPECT_EQ(modGlobal::RasterSettings[2].Show, 0);
    // Only the display flag is cleared on load. The scale limit of the second entry keeps its 5,
    // so the rest of a setting survives.
    EXPECT_EQ(modGlobal::RasterSettings[2].MinScale, 5);
    modGlobal::RasterSettings.reset();
}

// The services' file choosers take Qt's form of the file kinds and show the dialog's own
// pairs: the project Save As shows the kinds it always showed, and asks before replacing.
TEST(MainWindow, TheFileChoosersShowTheKindsTheyAreGiven) {
    ProgramFolder dir;
    Window win;
    // From here the recorder stands in for the dialogs: each answer() serves the next chooser
    // call, and the request is kept for the checks below. No dialog has to be operated by hand.
    ui::DialogRecorder dialogs;
    dialogs.answer(ui::DialogAnswer::withPath("/tmp/計画.kvp"));
    const auto saved = Services()->chooseSaveFile(
        "", "/tmp/前.kvp", "KELVRA ﾌﾟﾛｼﾞｪｸﾄ ﾌｧｲﾙ (*.kvp) (*.kvp);;全てのファイル (*.*) (*.*)");
    EXPECT_EQ(saved, std::optional<std::string>("/tmp/計画.kvp"));
    dialogs.answer(ui::DialogAnswer::withPath("/tmp/a.pdf"));
    EXPECT_EQ(Services()->chooseOpenFile("開く", "/tmp", "PDF (*.pdf);;画像 (*.png *.bmp)"),
              std::optional<std::string>("/tmp/a.pdf"));
    // No answer is queued for this call, so it returns nullopt as a cancelled dialog does. It is
    // still recorded, which is why three requests are expected.
    EXPECT_EQ(Services()->chooseOpenFile("開く", "/tmp", "PDF (*.pdf)"), std::nullopt) << "no answer: cancelled";
    ASSERT_EQ(dialogs.requests().size(), 3u);
    const ui::DialogRequest& save = dialogs.requests()[0];
    EXPECT_EQ(save.kind, ui::DialogKind::Save);
    // Only the last parenthesised group of a kind becomes the pattern; an earlier one stays in the
    // label. So "... (*.kvp) (*.kvp)" turns into the label "... (*.kvp)" and the pattern "*.kvp".
    // The pairs are joined with "|", and one more "|" closes the list.
    EXPECT_EQ(save.file.filter, "KELVRA ﾌﾟﾛｼﾞｪｸﾄ ﾌｧｲﾙ (*.kvp)|*.kvp|全てのファイル (*.*)|*.*|");
    EXPECT_EQ(save.file.initialDir, "/tmp/前.kvp");
    EXPECT_TRUE(save.file.overwritePrompt);
    EXPECT_TRUE(save.file.title.isEmpty());
    const ui::DialogRequest& open = dialogs.requests()[1];
    EXPECT_EQ(open.kind, ui::DialogKind::Open);
    EXPECT_EQ(open.file.title, "開く");
    // Several patterns in one kind are parted by spaces in Qt's form and by semicolons in the
    // dialog's form: "(*.png *.bmp)" becomes "*.png;*.bmp".
    EXPECT_EQ(open.file.filter, "PDF|*.pdf|画像|*.png;*.bmp|");
}

TEST(MainWindow, LineTypeNamesStayBesideTheirCodes) {
    ProgramFolder dir;
    // Comments and a line that is no record are not line types: the names must not shift.
    test::writeFile(dir / "line.dat",
                    *text::utf8ToCp932("' comment, with, fields\r\nSYS,0,実線\r\n\r\nnot a record,x,y\r\n"
                                      "USERA,10,長破線,2,12,4\r\nUSERB,30,崖,6,5,90,0,1\nSYS,3,short"));
    // The file above mixes CRLF with a lone LF and ends without a line break, so the reader has to
    // accept both line ends and must not lose the last record. It has to be written before this
    // line, since loading the window reads it.
    Window win;
    // The codes start at element 0 and end with a spare 0, while the names start at element 1
    // behind an empty one. Code i therefore goes with name i + 1: element 1 of the codes is 10,
    // and its name 長破線 is element 2 of the names. Code that pairs the two tables has to keep this
    // shift.
    EXPECT_EQ(modGlobal::LineTypeCodes, (std::vector<std::int32_t>{0, 10, 30, 3, 0}));
    EXPECT_EQ(modGlobal::LineTypeNames, (std::vector<std::string>{"", "実線", "長破線", "崖", "short"}));
    // A file with no line types leaves both tables at element 0 alone.
    test::writeFile(dir / "line.dat", "' nothing\r\n");
    // Reading again on a window that already holds five elements must rebuild the tables. If new
    // records were only appended, the old names would remain here.
    win.w.SetLineType();
    EXPECT_EQ(modGlobal::LineTypeCodes, std::vector<std::int32_t>{0});
    EXPECT_EQ(modGlobal::LineTypeNames, std::vector<std::string>{""});
}

TEST(BandLayout, LoadsFromTheSettingsFile) {
    struct Case {
        const char* name;
        std::string section;  // the [CBar] lines
        // Expected bands in position order. A toolbar that the section does not name gets no band
        // at all, so this list can be shorter than five.
        std::vector<BandView> bands;
        // Expected menu marks by toolbar index. In the second case toolbar 3 alone is marked:
        // toolbar 0 has a band but is hidden, and the others have none.
        std::vector<bool> switches;
    };
    // The strip without a usable layout: five visible bands, each starting a row except the first,
    // whose flag stays false because it opens the strip anyway.
    const std::vector<BandView> defaults = {{0, true, false}, {1, true, true}, {2, true, true}, {3, true, true}, {4, true, true}};
    // The new-row flag is dropped for entry 1 of the file, not for the first band accepted: in the
    // third case entry 1 is skipped and toolbar 0 from entry 2 keeps its flag. In the fourth case
    // entry 3 wins over entry 4, which names toolbar 1 again. The band's false flag comes from
    // entry 3, which also shows that "True" is read as visible. An empty Visible makes entry 5
    // unusable.
    const Case cases[] = {
        {"no layout: one toolbar a row", "", defaults, {true, true, true, true, true}},
        {"saved order, first row flag ignored",
         "Index1=3\r\nWidth1=1830\r\nVisible1=1\r\nNewRow1=1\r\nIndex2=0\r\nWidth2=900\r\nVisible2=0\r\nNewRow2=0\r\n",
         {{3, true, false}, {0, false, false}},
         {false, false, false, true, false}},
        {"index out of range skipped, no defaults added",
         "Index1=7\r\nWidth1=100\r\nVisible1=1\r\nNewRow1=0\r\nIndex2=0\r\nWidth2=100\r\nVisible2=1\r\nNewRow2=1\r\n",
         {{0, true, true}},
         {true, false, false, false, false}},
        {"unreadable and repeated entries skipped",
         "Index1=abc\r\nWidth1=1\r\nVisible1=1\r\nNewRow1=0\r\nIndex2=2\r\nWidth2=x\r\nVisible2=1\r\nNewRow2=0\r\n"
         "Index3=1\r\nWidth3=600\r\nVisible3=True\r\nNewRow3=0\r\nIndex4=1\r\nWidth4=600\r\nVisible4=1\r\nNewRow4=1\r\n"
         "Index5=4\r\nWidth5=600\r\nVisible5=\r\nNewRow5=0\r\n",
         {{1, true, false}},
         {false, true, false, false, false}},
        {"nothing usable: the defaults", "Index1=-2\r\nWidth1=1\r\nVisible1=1\r\nNewRow1=0\r\n", defaults,
         {true, true, true, true, true}},
        {"the list ends at the first gap",
         "Index1=2\r\nWidth1=600\r\nVisible1=1\r\nNewRow1=0\r\nIndex3=4\r\nWidth3=600\r\nVisible3=1\r\nNewRow3=0\r\n",
         {{2, true, false}},
         {false, false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder dir;
        // The settings file must be complete before the window is made, because the layout is read
        // while the window loads. A new folder for each case keeps one layout from reaching the
        // next.
        test::writeFile(dir / "dornsys.ini", "[Kelvra]\r\nPrintImg=.\\\r\n[CBar]\r\n" + c.section);
        Window win;
        EXPECT_EQ(bandsInOrder(win.w), c.bands);
        EXPECT_EQ(switches(win.w), c.switches);
    }
}

TEST(BandLayout, ARestoredBandIsNeverNarrowerThanItsToolbar) {
    ProgramFolder dir;
    test::writeFile(dir / "dornsys.ini",
                    "[CBar]\r\nIndex1=3\r\nWidth1=15\r\nVisible1=1\r\nNewRow1=0\r\nIndex2=1\r\nWidth2=4500\r\nVisible2=1\r\nNewRow2=0\r\n");
    Window win;
    CoolBar* bar = win.w.cBar();
    // Width1 is 15 twips, which is one pixel, so the restored band has to grow to what toolbar 3
    // needs. The second band is wide enough and keeps its saved width: 4500 / 15 = 300 pixels.
    EXPECT_GE(bar->bandWidth(1), win.w.tbMain(3)->sizeHint().width());
    EXPECT_EQ(bar->bandWidth(2), 4500 / 15);
}

TEST(BandLayout, TheCloseWritesTheBandsAsTheUserSeesThem) {
    ProgramFolder dir;
    {
        // The inner block ends the first window before the file is read and before a second window
        // starts, so the later checks depend only on what the close wrote.
        Window win;
        CoolBar* bar = win.w.cBar();
        // Toolbar 3 dragged in front of toolbar 0, toolbar 2 switched off.
        bar->moveBand(bar->indexOfChild(win.w.tbMain(3)), bar->indexOfChild(win.w.tbMain(0)), false);
        win.w.menuItem("mnuViewToolBarOnOff(2)")->trigger();
        win.w.close();
    }
    // Toolbar 3 now heads the strip and toolbar 0 stands behind it in the same row, so both
    // new-row flags are 0. Toolbar 1 keeps its place as band 3, which makes the hidden toolbar 2
    // band 4 and toolbar 4 band 5.
    EXPECT_EQ(cbar(dir, "Index1"), "3");
    EXPECT_EQ(cbar(dir, "NewRow1"), "0");
    EXPECT_EQ(cbar(dir, "Index2"), "0");
    EXPECT_EQ(cbar(dir, "NewRow2"), "0");
    EXPECT_EQ(cbar(dir, "Index4"), "2");
    // A toolbar that is switched off is still written, with its place and a Visible of 0. Leaving
    // it out would lose its position, and the next start would have no band to switch on again.
    EXPECT_EQ(cbar(dir, "Visible4"), "0");
    EXPECT_EQ(cbar(dir, "Index5"), "4");
    EXPECT_EQ(cbar(dir, "Index6"), "");
    EXPECT_FALSE(cbar(dir, "Width1").empty());
    // The next start shows the same strip.
    Window again;
    EXPECT_EQ(bandsInOrder(again.w), (std::vector<BandView>{
                                          {3, true, false}, {0, true, false}, {1, true, true}, {2, false, true}, {4, true, true}}));
    EXPECT_EQ(switches(again.w), (std::vector<bool>{true, true, false, true, true}));
    // Saving rewrites the section whole.
    again.w.cBar()->clear();
    // Saving an empty strip shows that old entries are removed. If keys were only overwritten,
    // Index1 to Index5 of the earlier save would remain and bring the old bands back at the next
    // start.
    again.w.SaveCoolBarLayout();
    EXPECT_EQ(cbar(dir, "Index1"), "");
}

TEST(BandLayout, DraggingAGripMovesOrResizesTheBand) {
    // From the default strip (one toolbar a row), the grip of one toolbar dropped somewhere.
    enum Drop { FirstRowEnd, AboveStrip, BelowStrip, FrontOfRow1 };
    struct Case {
        const char* name;
        int toolbar;
        // Where the grip is released; the switch below turns it into a point in the strip's
        // coordinates. Points above or below the strip ask for a new row, points inside it join an
        // existing one.
        Drop drop;
        // The new-row flag belongs to the head of a row, so it moves when the head changes. With
        // toolbar 3 dropped in front of toolbar 1, 3 takes over the flag and 1 loses it. With
        // toolbar 0 taken away from the top, 1 becomes the first band and its flag turns false.
        std::vector<BandView> bands;
    } cases[] = {
        {"behind toolbar 0", 4, FirstRowEnd,
         {{0, true, false}, {4, true, false}, {1, true, true}, {2, true, true}, {3, true, true}}},
        {"a row of its own on top", 2, AboveStrip,
         {{2, true, false}, {0, true, true}, {1, true, true}, {3, true, true}, {4, true, true}}},
        {"a row of its own below", 0, BelowStrip,
         {{1, true, false}, {2, true, true}, {3, true, true}, {4, true, true}, {0, true, true}}},
        {"in front of a row's head", 3, FrontOfRow1,
         {{0, true, false}, {3, true, true}, {1, true, false}, {2, true, true}, {4, true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder dir;
        Window win;
        CoolBar* bar = win.w.cBar();
        QWidget* tb = win.w.tbMain(c.toolbar);
        // The grip is the strip of kGrip pixels to the left of the toolbar, outside the toolbar
        // widget itself. Two pixels into it is a safe hit, and the event goes to the bar rather
        // than to the toolbar.
        const QPoint grip(tb->geometry().left() - CoolBar::kGrip + 2, tb->geometry().center().y());
        QPoint to;
        switch (c.drop) {
        case FirstRowEnd: to = QPoint(bar->width() - 5, 5); break;
        case AboveStrip: to = QPoint(20, -5); break;
        case BelowStrip: to = QPoint(20, bar->height() + 5); break;
        case FrontOfRow1: to = QPoint(2, win.w.tbMain(1)->geometry().center().y()); break;
        }
        // Press and release are sent with no move event between them, so the bar has to work out
        // the drop from the release point alone.
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
        EXPECT_EQ(bandsInOrder(win.w), c.bands);
    }
    // Along its own row the grip widens the band in front of it, never below its minimum.
    ProgramFolder dir;
    test::writeFile(dir / "dornsys.ini",
                    "[CBar]\r\nIndex1=0\r\nWidth1=3000\r\nVisible1=1\r\nNewRow1=0\r\n"
                    "Index2=2\r\nWidth2=1500\r\nVisible2=1\r\nNewRow2=0\r\n");
    Window win;
    CoolBar* bar = win.w.cBar();
    QWidget* tb2 = win.w.tbMain(2);
    const QPoint grip(tb2->geometry().left() - CoolBar::kGrip + 2, tb2->geometry().center().y());
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    // Width1 of 3000 twips is 200 pixels, and 40 pixels to the right make it 240. The grip of
    // toolbar 2 moves along with that edge, which is why the next press is 40 pixels further on.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(40, 0));
    EXPECT_EQ(bar->bandWidth(1), 200 + 40);
    QTest::mousePress(bar, Qt::LeftButton, {}, grip + QPoint(40, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(1, grip.y()));
    // Released almost at the left border, the drag would leave the first band next to no width, so
    // it stops at the band's minimum.
    EXPECT_EQ(bar->bandWidth(1), bar->band(1).minWidth);
    // Both drags stayed within the band's own row, so they count as resizing: order and rows are
    // as loaded.
    EXPECT_EQ(bandsInOrder(win.w), (std::vector<BandView>{{0, true, false}, {2, true, false}}));
}

TEST(BandLayout, SwitchingOffTheLastToolbarCollapsesTheStrip) {
    ProgramFolder dir;
    Window win;
    CoolBar* bar = win.w.cBar();
    // Taken before anything is switched off, as the measure for the shrinking strip. Toolbar 1 has
    // a row to itself in the default layout, so hiding it must remove a whole row.
    const int full = bar->stripHeight();
    win.w.menuItem("mnuViewToolBarOnOff(1)")->trigger();
    EXPECT_FALSE(win.w.tbMain(1)->isVisible());
    EXPECT_TRUE(win.w.tbMain(0)->isVisible());
    EXPECT_LT(bar->stripHeight(), full);
    for (int k : {0, 2, 3, 4}) win.w.menuItem("mnuViewToolBarOnOff(" + std::to_string(k) + ")")->trigger();
    EXPECT_EQ(bar->stripHeight(), 4);  // 60 twips
    // Lets the pending layout run before the canvas position is read.
    QApplication::processEvents();
    // The canvas follows the strip.
    EXPECT_EQ(win.w.picCanvas()->y(), 4);
    win.w.menuItem("mnuViewToolBarOnOff(3)")->trigger();
    EXPECT_TRUE(win.w.tbMain(3)->isVisible());
    EXPECT_EQ(win.w.picCanvas()->y(), bar->stripHeight());
}

TEST(BandLayout, TheStripsPopUpMenuIsTheToolbarMenu) {
    ProgramFolder dir;
    Window win;
    QMenu* bars = win.w.menu("mnuViewToolBar");
    // The point lies three pixels from the right end of the strip, on the bar itself. The three
    // clicks part the conditions: a left click does nothing, a right click does nothing while the
    // menu's entry is hidden, and only a right click with the entry shown opens the menu.
    QTest::mouseClick(win.w.cBar(), Qt::LeftButton, {}, QPoint(win.w.cBar()->width() - 3, 3));
    EXPECT_FALSE(bars->isVisible());
    bars->menuAction()->setVisible(false);
    QTest::mouseClick(win.w.cBar(), Qt::RightButton, {}, QPoint(win.w.cBar()->width() - 3, 3));
    EXPECT_FALSE(bars->isVisible());
    bars->menuAction()->setVisible(true);
    QTest::mouseClick(win.w.cBar(), Qt::RightButton, {}, QPoint(win.w.cBar()->width() - 3, 3));
    EXPECT_TRUE(bars->isVisible());
    // The pop-up is still open when the click returns, so it is closed here and not left up while
    // the window is torn down.
    bars->hide();
}

TEST(MainLayout, Geometry) {
    // The layout is a plain calculation in twips, so it is tested with invented sizes and needs no
    // window.
    MainLayoutInput in;
    in.outerWidth = 12240;
    in.outerHeight = 8900;
    in.clientWidth = 12000;
    in.clientHeight = 8000;
    in.stripHeight = 700;
    in.statusHeight = 300;
    in.verWidth = 1200;
    in.testWidth = 1800;
    MainLayout out = ComputeMainLayout(in);
    EXPECT_EQ(out.canvasLeft, 0);
    EXPECT_EQ(out.canvasTop, 700);
    // 30 twips are kept free at the right: 12000 - 30 = 11970. The height is what strip and status
    // bar leave over: 8000 - 700 - 300 = 7000.
    EXPECT_EQ(out.canvasWidth, 11970);
    EXPECT_EQ(out.canvasHeight, 7000);
    EXPECT_EQ(out.controlWidth, 11970);
    EXPECT_EQ(out.controlHeight, 7000);
    EXPECT_EQ(out.stripWidth, 11970);
    // The two boxes are placed from different widths, both with 180 twips to spare. The version
    // picture counts from the outer width and lands at 10860; the test box counts from the canvas
    // width and lands at 9990.
    EXPECT_EQ(out.verLeft, 12240 - 1200 - 180);
    EXPECT_EQ(out.testLeft, 11970 - 1800 - 180);
    EXPECT_EQ(out.outerWidth, 12240);
    EXPECT_EQ(out.outerHeight, 8900);
    // Both outer sizes now lie under their minimum and are raised to it. The sizes passed in
    // before were large enough and came back unchanged.
    in.outerWidth = 9000;
    in.outerHeight = 100;
    out = ComputeMainLayout(in);
    EXPECT_EQ(out.outerWidth, kMinOuterWidth);
    EXPECT_EQ(out.outerHeight, kMinOuterHeight);
}

TEST(MainLayout, AResizeBelowTheMinimumSnapsBack) {
    ProgramFolder dir;
    Window win;
    win.w.resize(300, 200);
    QApplication::processEvents();
    EXPECT_GE(win.w.frameGeometry().width(), 730);   // 10,950 twips
    EXPECT_GE(win.w.frameGeometry().height(), 593);  // 8,895 twips
    win.w.resize(1000, 800);
    QApplication::processEvents();
    EXPECT_EQ(win.w.size(), QSize(1000, 800));
    // The control fills the canvas, two pixels (30 twips) short of the client's right edge.
    EXPECT_EQ(win.w.picCanvas()->width(), win.w.centralWidget()->width() - 2);
    EXPECT_EQ(win.w.control()->size(), win.w.picCanvas()->size());
    EXPECT_EQ(win.w.picCanvas()->y(), win.w.cBar()->stripHeight());
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the first row
    // below it, where the status bar must begin without a gap or an overlap.
    EXPECT_EQ(win.w.picCanvas()->geometry().bottom() + 1, win.w.statBar()->y());
    // Minimised, nothing is laid out; restored, it is.
    win.w.showMinimized();
    QApplication::processEvents();
    win.w.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(win.w.control()->size(), win.w.picCanvas()->size());
}

// A larger window shows the map in its new part at once: the map is drawn for its new size.
TEST(MainLayout, AWiderWindowDrawsTheMapInItsNewPart) {
    ProgramFolder dir;
    Window win;
    auto& w = win.w;
    w.resize(800, 600);
    QApplication::processEvents();
    mapcontrol::IKelvra4& c = *w.kvCtrl();
    c.KvrAddLayer("L1", 0, 2, 0);
    // A line through the centre of the view, far longer than the window is wide, so it must appear
    // in every column whatever width the control has. That makes the count of red columns a
    // measure of how much of the map was drawn.
    const double xs[] = {-1e7, 1e7}, ys[] = {0, 0}, zs[] = {0, 0};
    c.KvrAddDatEx("L1", 0, 1, 0, xs, ys, zs);
    c.KvrSetLayColor("L1", 0x0000FF);
    c.put_MapDraw(true);
    c.KvrMapJumpToXY(0, 0);
    c.KvrReDraw();
    QApplication::processEvents();
    // Columns of the control that show the red line.
    auto inked = [&](int from, int to) {
        // Counts columns, not pixels: the break leaves a column at its first red pixel, so a thick
        // line does not count twice. The bounds on the three channels accept shades close to red.
        const QImage image = w.control()->grab().toImage();
        int n = 0;
        for (int x = from; x < std::min(to, image.width()); ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QRgb p = image.pixel(x, y);
                if (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) {
                    ++n;
                    break;
                }
            }
        return n;
    };
    const int before = w.control()->width();
    // Confirms that the line is drawn at the old size. Without this, a failure after the resize
    // could just as well mean that the line was never visible.
    ASSERT_GT(inked(before / 4, before / 2), 0);
    w.resize(1400, 600);
    QApplication::processEvents();
    ASSERT_GT(w.control()->width(), before + 400);
    // The grown back buffer is drawn, not left with its new part blank (the blank part is
    // seen under a display; the offscreen platform paints the control afresh on a grab).
    EXPECT_EQ(w.control()->backBufferState(), 2);
    // The window grew by 600 pixels, so with 50 left out at both ends about 500 new columns are
    // looked at. More than 300 of them must show the line.
    EXPECT_GT(inked(before + 50, w.control()->width() - 50), 300);
}

TEST(Keyboard, KeypadMovesTheViewByAnEighthOfItsWidth) {
    ProgramFolder dir;
    Window win;
    auto* c = win.w.control();
    c->setPixelMetric(1000);
    // The centre as the handler takes it: half the size, rounded half to even.
    auto centre = [&] {
        return QPointF(c->KvrGetScreenPosX(static_cast<int>(vb::roundHalfEven(c->width() / 2.0))),
                       c->KvrGetScreenPosY(static_cast<int>(vb::roundHalfEven(c->height() / 2.0))));
    };
    // Jumps to the centre it already has, so that the measurements below start from a view that
    // was itself placed by a jump.
    c->KvrMapJumpToXY(centre().x(), centre().y());
    // A quarter of the width lies between the two pixels, and half of that is an eighth. For a
    // control 800 pixels wide, 400 - 200 = 200 pixels, halved to 100, which is 800 / 8.
    const double eighth = (c->KvrGetScreenPosX(c->width() / 2) - c->KvrGetScreenPosX(c->width() / 4)) / 2;
    ASSERT_GT(eighth, 0);
    // The centre pixel and the control's centre point differ by up to one pixel.
    const double pixel = c->KvrGetScreenPosX(1) - c->KvrGetScreenPosX(0);
    struct Case {
        Qt::Key key;
        // Both directions are counted in eighths of the width, vertical moves too, so a diagonal
        // key goes equally far along each axis. Positive dy is up, towards larger map coordinates.
        double dx, dy;  // in eighths
    } cases[] = {{Qt::Key_6, 1, 0}, {Qt::Key_8, 0, 1}, {Qt::Key_4, -1, 0}, {Qt::Key_2, 0, -1},
                 {Qt::Key_7, -1, 1}, {Qt::Key_9, 1, 1}, {Qt::Key_3, 1, -1}, {Qt::Key_1, -1, -1}};
    for (const Case& k : cases) {
        // Two presses in a row both act: every press reaches the handler once.
        for (int n = 0; n < 2; ++n) {
            const QPointF before = centre();
            QTest::keyClick(c, k.key, Qt::KeypadModifier);
            const QPointF after = centre();
            // An axis the key moves may be off by one pixel from rounding. An axis it does not
            // move must stay put, hence the far tighter bound of 1e-9.
            EXPECT_NEAR(after.x() - before.x(), k.dx * eighth, k.dx ? pixel : 1e-9) << k.key;
            EXPECT_NEAR(after.y() - before.y(), k.dy * eighth, k.dy ? pixel : 1e-9) << k.key;
        }
    }
    // Without the keypad (Num Lock off gives arrows), nothing moves.
    const QPointF before = centre();
    QTest::keyClick(c, Qt::Key_6);
    QTest::keyClick(c, Qt::Key_Right, Qt::KeypadModifier);
    EXPECT_EQ(centre(), before);
    EXPECT_TRUE(win.rec.boxes().empty());
}

TEST(Keyboard, EscapeReturnsToTheBaseModeAndPauseShowsTheTestBox) {
    ProgramFolder dir;
    Window win;
    auto& w = win.w;
    // Mode 10 becomes the base mode and mode 2 runs on top of it, so Escape has something to
    // return to.
    w.SetRunMode(10);
    w.SetRunMode(2);
    QTest::keyClick(w.control(), Qt::Key_Escape);
    EXPECT_EQ(w.CurrentRunMode, 10);
    QTest::keyClick(w.control(), Qt::Key_Escape);  // in pan mode: nothing
    EXPECT_EQ(w.CurrentRunMode, 10);
    EXPECT_EQ(w.control()->get_RunMode(), 10);

    EXPECT_FALSE(w.txtTest()->isVisible());
    // The box needs three Pause presses in a row. The A after the first two starts the count
    // again, so the next two are not enough and only the third after it shows the box.
    QTest::keyClick(w.control(), Qt::Key_Pause);
    QTest::keyClick(w.control(), Qt::Key_Pause);
    QTest::keyClick(w.control(), Qt::Key_A);
    QTest::keyClick(w.control(), Qt::Key_Pause);
    QTest::keyClick(w.control(), Qt::Key_Pause);
    EXPECT_FALSE(w.txtTest()->isVisible());
    QTest::keyClick(w.control(), Qt::Key_Pause);
    EXPECT_TRUE(w.txtTest()->isVisible());
}

TEST(RunModes, SwitchesKeepOneModeMarked) {
    ProgramFolder dir;
    Window win;
    auto& w = win.w;
    struct Step {
        // The steps run in order on one window, so each result depends on those before it. Mode -1
        // asks for the base mode, and only modes 0 and 10 change the base: after 10 and then 2, -1
        // leads back to 10, while after 0, 9 and 101 it leads to 0.
        std::int16_t mode;
        // What the window counts as its mode and what the control runs are different numbers.
        // Measuring distance is mode 2 in the window but 101 in the control, while adding a figure
        // is 101 in the window and leaves the control at 0 here, since no layer is selected. The
        // unknown mode 77 is taken over as it is, with nothing marked and an empty status text.
        std::int16_t current, base, controlRunMode;
        const char* item;
        const char* button;  // "" none
        const char* status;
    } steps[] = {
        {-1, 0, 0, 0, "mnuMapAttr", "Attr", "[選択モード]"},
        {10, 10, 10, 10, "mnuMapPan", "Pan", "[ドラッグ移動モード]"},
        {2, 2, 10, 101, "mnuAnalyzeExt", "Ext",
         "[距離計算モード]計算したい区間を指定し、ダブルクリックで確定してください。"},
        {-1, 10, 10, 10, "mnuMapPan", "Pan", "[ドラッグ移動モード]"},
        {0, 0, 0, 0, "mnuMapAttr", "Attr", "[選択モード]"},
        {9, 9, 0, 0, "mnuFilePrintRange", "", "[範囲印刷モード]印刷したい範囲をドラッグ指定してください。"},
        {101, 101, 0, 0, "mnuEditVectorAdd", "vadd", "[図形編集モード]追加"},
        {-1, 0, 0, 0, "mnuMapAttr", "Attr", "[選択モード]"},
        {77, 77, 0, 0, "", "", ""},
    };
    const char* modeItems[] = {"mnuMapAttr", "mnuMapPan", "mnuAnalyzeExt", "mnuAnalyzeArea", "mnuFilePrintRange",
                               "mnuEditVectorAdd", "mnuEditVectorPtMove", "mnuEditVectorPtAdd", "mnuEditVectorPtDel",
                               "mnuEditVectorMove", "mnuEditVectorCopy"};
    const char* modeButtons[] = {"Attr", "Pan", "Ext", "Area", "vadd", "vptmove", "vptadd", "vptdel", "vmove", "vcopy"};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mode);
        w.SetRunMode(s.mode);
        EXPECT_EQ(w.CurrentRunMode, s.current);
        EXPECT_EQ(w.BaseRunMode, s.base);
        EXPECT_EQ(w.control()->get_RunMode(), s.controlRunMode);
        // Checks the items that must be off as well as the one that must be on, so a mark left
        // over from the step before is caught.
        for (const char* i : modeItems) EXPECT_EQ(w.menuItem(i)->isChecked(), std::string(i) == s.item) << i;
        for (const char* b : modeButtons) EXPECT_EQ(w.GetToolBarItem(b, 0)->isChecked(), std::string(b) == s.button) << b;
        EXPECT_EQ(w.statusPanel(3)->text().toStdString(), s.status);
    }
    // The measuring modes draw on an empty work layer.
    w.SetRunMode(3);
    EXPECT_EQ(w.control()->KvrGetLayDatCnt("DUMMY", 0), 0);
    EXPECT_EQ(w.control()->get_RunMode(), 101);  // the control's add editor on the work layer
    EXPECT_EQ(w.control()->editState().code, "DUMMY");
}

TEST(RunModes, ToolbarButtonsAreFoundByTheirExactKey) {
    ProgramFolder dir;
    Window win;
    // A key that is given decides alone: "vadd" finds its button although the number beside it is
    // 3. With an empty key the number is used, and 101 leads to the same button.
    EXPECT_EQ(win.w.GetToolBarItem("vadd", 3), win.w.GetToolBarItem("", 101));
    EXPECT_NE(win.w.GetToolBarItem("vadd", 3), nullptr);
    EXPECT_EQ(win.w.GetToolBarItem("VADD", 0), nullptr);
    // Mode 9 has a menu item but no button, so callers have to expect null from one lookup and not
    // from the other. An unknown mode gives null for the menu item too.
    EXPECT_EQ(win.w.GetToolBarItem("", 9), nullptr);
    EXPECT_EQ(win.w.GetToolBarItem("sepno0", 0), nullptr);
    EXPECT_EQ(win.w.GetMenuItem(9), win.w.menuItem("mnuFilePrintRange"));
    EXPECT_EQ(win.w.GetMenuItem(77), nullptr);
}

TEST(Commands, TheWiredOnesActTheOthersAreDisabled) {
    ProgramFolder dir;
    Window win;
    auto& w = win.w;
    auto* c = w.control();
    // The fixed scales of the button "Scale".
    QAction* entry = w.scaleMenu()->findChild<QAction*>("scale_x2500");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(c->get_Zoom(), 2500);
    EXPECT_EQ(w.scaleMenu()->actions().size(), 15);
    // Transparent raster display.
    w.menuItem("mnuViewRaster")->trigger();
    EXPECT_FALSE(w.RasterTransparent);
    EXPECT_FALSE(w.menuItem("mnuViewRaster")->isChecked());
    EXPECT_EQ(c->rasterOverMap(), 0);
    w.menuItem("mnuViewRaster")->trigger();
    EXPECT_TRUE(w.menuItem("mnuViewRaster")->isChecked());
    // Rectangle zooms leave the run mode alone.
    w.SetRunMode(10);
    // The zoom rectangle sets the control's run mode to 0 while the window still counts itself in
    // mode 10. The two may differ for as long as the rectangle is being chosen.
    w.menuItem("mnMapRectZoomIn")->trigger();
    EXPECT_EQ(c->rectZoomMode(), 10);
    EXPECT_EQ(c->get_RunMode(), 0);
    EXPECT_EQ(w.CurrentRunMode, 10);
    w.GetToolBarItem("RectZoomOut", 0)->trigger();
    EXPECT_EQ(c->rectZoomMode(), 20);
    // Commands whose windows belong to other subsystems are disabled until given, never silent.
    for (const char* name : {"mnuFileImport", "mnMapLens", "mnuEditFind", "mnuViewTotal"})
        EXPECT_FALSE(w.menuItem(name)->isEnabled()) << name;
    for (const char* key : {"Lens", "lineor", "Import"}) EXPECT_FALSE(w.GetToolBarItem(key, 0)->isEnabled()) << key;
    for (const char* name : {"mnuEditVectorDelete", "mnMapZoomIn", "mnuHelpView", "mnuMapFull", "mnuEditCopy"})
        EXPECT_TRUE(w.menuItem(name)->isEnabled()) << name;
    for (const char* key : {"ZoomIn", "Full", "vdelete", "Navi", "Balloon"})
        EXPECT_TRUE(w.GetToolBarItem(key, 0)->isEnabled()) << key;
}

// 全体表示 draws the lines on each edge of the data's extent, whichever side binds the zoom,
// and fills the map: the fit leaves no more than a few pixels to spare.
TEST(Commands, TheFullViewDrawsTheLinesOnEveryEdgeOfTheExtent) {
    ProgramFolder dir;
    struct Edge {
        const char* code;
        mapcontrol::COLORREF colour;
        QRgb seen;
    };
    // A COLORREF holds red in its lowest byte, a QRgb holds it above green and blue, so 0x0000FF
    // is seen as (255, 0, 0). One layer and one colour per edge let a failure name the edge that
    // is missing.
    const Edge edges[] = {{"S", 0x0000FF, qRgb(255, 0, 0)},
                          {"N", 0x00FF00, qRgb(0, 255, 0)},
                          {"W", 0xFF0000, qRgb(0, 0, 255)},
                          {"E", 0xFF00FF, qRgb(255, 0, 255)}};
    const struct Case {
        double width, height;  // of the extent, in metres
    } cases[] = {{4000, 400}, {400, 4000}, {4321.7, 3217.3}};
    // The extents are ten times wider than high, ten times higher than wide, and nearly square
    // with uneven sizes, so both the width and the height get to bind the zoom and rounding is put
    // to the test.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.width) + " x " + std::to_string(k.height));
        Window win;
        auto& w = win.w;
        w.resize(800, 600);
        QApplication::processEvents();
        mapcontrol::IKelvra4& c = *w.kvCtrl();
        // The extent's corner far from the origin, as projected coordinates are.
        const double x0 = -23456.7, y0 = 10987.6, x1 = x0 + k.width, y1 = y0 + k.height;
        const double lines[4][4] = {{x0, y0, x1, y0}, {x0, y1, x1, y1}, {x0, y0, x0, y1}, {x1, y0, x1, y1}};
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(c.KvrAddLayer(edges[i].code, 0, 2, 0));
            const double xs[] = {lines[i][0], lines[i][2]}, ys[] = {lines[i][1], lines[i][3]}, zs[] = {0, 0};
            ASSERT_TRUE(c.KvrAddDatEx(edges[i].code, 0, 1, 0, xs, ys, zs));
            c.KvrSetLayColor(edges[i].code, edges[i].colour);
        }
        c.put_MapDraw(true);
        // The origin lies outside the extent in all three cases, so the command has to move the
        // view there as well as choose the zoom.
        c.KvrMapJumpToXY(0, 0);
        w.menuItem("mnuMapFull")->trigger();
        QApplication::processEvents();
        const QImage image = w.control()->grab().toImage();
        // The pixels of each edge's colour, as a box.
        QRect all;
        for (const Edge& e : edges) {
            QRect box;
            // Looks for the exact colour and grows a box around the hits. An edge that falls just
            // outside the picture leaves its box empty.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) == e.seen) box |= QRect(x, y, 1, 1);
            EXPECT_FALSE(box.isEmpty()) << e.code << " is not drawn";
            all |= box;
        }
        // The binding side spans the map but for a few pixels.
        const bool wide = k.width / image.width() > k.height / image.height();
        if (wide) EXPECT_GE(all.width(), image.width() - 6);
        else EXPECT_GE(all.height(), image.height() - 6);
    }
}

// Writes down the calls in order, with the coordinates cut to whole numbers, so that the test can
// compare the sequence as plain text.
struct FakeLens : LensWindow {
    std::vector<std::string> calls;
    void showOwnedBy(QWidget*) override { calls.push_back("show"); }
    void SetLens(double x, double y) override { calls.push_back("lens " + std::to_string(int(x)) + " " + std::to_string(int(y))); }
    void unload() override { calls.push_back("unload"); }
};

TEST(Commands, TheLensFollowsItsMenuItemAndButton) {
    ProgramFolder dir;
    Window win;
    FakeLens lens;
    // The lens command is disabled until it has a window to show; giving it one is what enables
    // the item and the button.
    win.w.setLensWindow(&lens);
    QAction* item = win.w.menuItem("mnMapLens");
    QAction* button = win.w.GetToolBarItem("Lens", 0);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(button->isChecked());
    button->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(button->isChecked());
    auto* c = win.w.control();
    // The centre is narrowed to float before it is cut to a whole number. Narrowing can carry a
    // value across a whole number, so leaving it out could give a text one off from the recorded
    // call.
    const std::string centre = "lens " + std::to_string(int(float(c->KvrGetScreenPosX(c->width() / 2)))) + " " +
                               std::to_string(int(float(c->KvrGetScreenPosY(c->height() / 2))));
    EXPECT_EQ(lens.calls, (std::vector<std::string>{"show", centre, "unload"}));
    // The fake is declared after the window and so is destroyed before it. Taking it back here
    // keeps the window from holding a pointer to an object that is gone.
    win.w.setLensWindow(nullptr);
}

}  // namespace
}  // namespace dorn::mainwindow

namespace dorn::mainwindow {
namespace {

TEST(RunModes, AddModeDrawsIntoTheLayerSelectedInTheTree) {
    ProgramFolder dir;
    Window win;
    auto& w = win.w;
    auto* c = w.control();
    modGlobal::Layers.reset();
    LayerEntry road;
    road.Code = "L1";
    road.Name = "交通.道路";
    road.Type = 2;
    modGlobal::Layers.append(road);
    LayerEntry empty;
    empty.Code = "L2";
    empty.Name = "空";
    empty.Type = 1;
    modGlobal::Layers.append(empty);
    // Only L1 gets a layer in the control. L2 exists in the layer table alone, which sets up the
    // case of a layer without group 0 further down.
    c->KvrAddLayer("L1", 0, 2, 0);
    const double xs[] = {0, 10}, ys[] = {0, 10}, zs[] = {0, 0};
    for (int id = 1; id <= 7; ++id) c->KvrAddDatEx("L1", 0, id, 0, xs, ys, zs);

    std::string node;
    // The lambda reads node by reference, so assigning to node later changes the selection that
    // the window sees without setting the callback again.
    w.setSelectedTreeKey([&] { return node; });
    w.SetRunMode(101);  // nothing selected: the mode shows, no editor
    EXPECT_EQ(w.CurrentRunMode, 101);
    EXPECT_EQ(w.statusPanel(3)->text().toStdString(), "[図形編集モード]追加");
    EXPECT_EQ(c->editState().code, "");

    node = "Feature.交通.道路";
    w.SetRunMode(101);
    EXPECT_EQ(c->editState().code, "L1");
    // The new figure gets the number after the highest in use: ids 1 to 7 are taken, so the editor
    // opens with 8. In the empty layer below it opens with 1, and no figure is stored yet.
    EXPECT_EQ(c->editState().datID, 8);
    // A layer without group 0 gets it first.
    node = "Feature.空";
    w.SetRunMode(101);
    EXPECT_EQ(c->editState().code, "L2");
    EXPECT_EQ(c->editState().datID, 1);
    EXPECT_EQ(c->KvrGetLayDatCnt("L2", 0), 0);
    // A node that names no layer: the error box, and the mode stays as it was.
    w.SetRunMode(0);
    node = "Feature.なし";
    w.SetRunMode(101);
    ASSERT_EQ(win.rec.boxes().size(), 1u);
    EXPECT_EQ(win.rec.boxes()[0].title, "エラーメッセージ");
    EXPECT_EQ(w.CurrentRunMode, 0);
    modGlobal::Layers.reset();
}

}  // namespace
}  // namespace dorn::mainwindow

#include "app/mainwindow/measures/frmScale.h"
#include "app/startup/dialogs/frmAbout.h"
#include "app/startup/project_events.h"

namespace dorn::mainwindow {
namespace {

// Answers the next modal dialog of type D with f once it is up.
template <class D>
void answerModal(std::function<void(D&)> f, bool* seen) {
    // A timer of 0 ms fires as soon as an event loop runs, and that is the loop of the modal
    // dialog itself. So this must be called before the command that opens the dialog, which blocks
    // until it is closed. The flag is written through the pointer later and has to live that long.
    QTimer::singleShot(0, [f, seen] {
        // Gives null when the dialog up is of another type. That one is then closed, so the test
        // fails on the flag instead of hanging in a dialog nobody answers.
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        *seen = d != nullptr;
        if (d) f(*d);
        else if (QWidget* other = QApplication::activeModalWidget()) other->close();
    });
}

TEST(Commands, TheScaleDialogSetsTheZoomWithinItsBound) {
    ProgramFolder dir;
    Window win;
    auto* c = win.w.control();
    bool seen = false;
    answerModal<frmScale>(
        [](frmScale& d) {
            EXPECT_EQ(d.xText->text(), "25000");
            // Above the upper bound on purpose: 60000000 is accepted by OK but arrives at the
            // control as 50000000.
            d.xText->setText("60000000");
            d.xOK->click();
        },
        &seen);
    win.w.menuItem("mnuMapScale")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(c->get_Zoom(), 50000000);
    // The toolbar button opens the same dialog; cancelled, nothing changes.
    answerModal<frmScale>(
        [](frmScale& d) {
            d.xText->setText("800");
            d.xCancel->click();
        },
        &seen);
    win.w.GetToolBarItem("Scale", 0)->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(c->get_Zoom(), 50000000);
}

TEST(Commands, TheVersionPictureOpensTheAboutBox) {
    ProgramFolder dir;
    Window win;
    bool seen = false;
    answerModal<frmAbout>([](frmAbout& d) { d.reject(); }, &seen);
    QTest::mouseClick(win.w.picVer(), Qt::LeftButton);
    EXPECT_TRUE(seen);
    // Reset so that the second check cannot pass on the result of the first dialog.
    seen = false;
    answerModal<frmAbout>([](frmAbout& d) { d.reject(); }, &seen);
    win.w.menuItem("mnuHelpAbout")->trigger();
    EXPECT_TRUE(seen);
}

// The close of the window asks about unsaved changes first; Cancel keeps it open, and a
// save of no open project is refused rather than written anywhere.
TEST(Commands, ClosingAsksAboutUnsavedChangesAndSaveNeedsAProject) {
    ProgramFolder dir;
    Window win;
    // A name and the changed flag are enough to bring up the question on closing. No project is
    // open, which is why the save command further down is refused.
    modGlobal::ProjName = "町";
    dorn::SetModified(true);
    win.rec.answer(ui::ResCancel);
    EXPECT_FALSE(win.w.close());
    EXPECT_TRUE(win.w.isVisible());
    EXPECT_EQ(win.rec.boxes().back().text, "町 への変更を保存しますか？");
    win.w.menuItem("mnuSaveDorn")->trigger();
    EXPECT_EQ(win.rec.boxes().back().text, "保存するプロジェクトが開かれていません。");
    // With nothing left to save the window closes without asking. Were the flag still set, the
    // close would raise the question again.
    dorn::SetModified(false);
    EXPECT_TRUE(win.w.close());
    modGlobal::ProjName.clear();
}

TEST(MainWindow, TheProjectFileReadsIntoTheWindow) {
    ProgramFolder dir;
    test::writeFile(dir / "a.kvp",
                    *text::utf8ToCp932("[Project]\r\nName=河川\r\nZoom=2500\r\nDatum=1\r\nCoodType=9\r\n[MainWindow]\r\nTitle=Dorn\r\nScaleBar=1\r\nScale=1\r\n"));
    Window win;
    if (const auto view = modFunc::LoadProjectFile((dir / "a.kvp").string())) win.w.showProject(*view);
    // The title joins the project's name with the Title entry of the file. Name=河川 and Title=Dorn
    // give "河川 - Dorn".
    EXPECT_EQ(win.w.windowTitle().toStdString(), "河川 - Dorn");
    EXPECT_EQ(win.w.control()->get_Zoom(), 2500);
    EXPECT_EQ(win.w.control()->get_ScaleBarMode(), 1);
    EXPECT_TRUE(modGlobal::ScaleFlag);
    EXPECT_EQ(win.w.statusPanel(2)->text().toStdString(), "1 : 2500");
    // The view centre the file will store is the one the window shows.
    win.w.jumpTo(1234.0, -567.0);
    const auto [x, y] = win.w.viewCentre();
    const double pixel = win.w.control()->KvrGetScreenPosX(1) - win.w.control()->KvrGetScreenPosX(0);
    // The view can be placed only as finely as the screen shows it, so the centre may differ from
    // the target by up to one pixel's worth of map units.
    EXPECT_NEAR(x, 1234.0, pixel);
    EXPECT_NEAR(y, -567.0, pixel);
}

}  // namespace
}  // namespace dorn::mainwindow

namespace dorn::mainwindow {
namespace {

TEST(Commands, TheLayerPanelFollowsItsItemButtonAndCloseBox) {
    test::ProgramFolder dir;
    LayerEntry road;
    road.Code = "R";
    road.Name = "道路.国道";
    road.Type = 2;
    road.Draw = true;
    // The layer table is global and the tree is filled from it, so it is set up before the panel
    // is first shown and emptied again at the end for the tests that follow.
    modGlobal::Layers.reset();
    modGlobal::Layers.append(road);
    Window win;
    QAction* item = win.w.menuItem("mnuViewlayer");
    QAction* button = win.w.GetToolBarItem("Layer", 0);
    // The panel is not created with the window but when it is first shown, so LayerPanel() is used
    // only after this state has changed.
    EXPECT_FALSE(win.w.LayerPanelLoaded());
    win.w.showLayerPane();  // as the program does once the start-up project is open
    ASSERT_TRUE(win.w.LayerPanelLoaded());
    EXPECT_TRUE(win.w.LayerPanel().isVisible());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(button->isChecked());
    // The node's key is "Feature." followed by the layer's name, whose own dot parts group and
    // layer: 道路.国道 is found under Feature.道路.国道.
    EXPECT_NE(win.w.LayerPanel().tree().Find("Feature.道路.国道"), nullptr);
    item->trigger();
    EXPECT_FALSE(win.w.LayerPanel().isVisible());
    EXPECT_FALSE(button->isChecked());
    button->trigger();
    EXPECT_TRUE(win.w.LayerPanel().isVisible());
    EXPECT_TRUE(item->isChecked());
    // The close box hides the panel and releases both.
    win.w.LayerPanel().close();
    EXPECT_FALSE(win.w.LayerPanel().isVisible());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(button->isChecked());
    modGlobal::Layers.reset();
}

}  // namespace
}  // namespace dorn::mainwindow

namespace dorn::mainwindow {
namespace {

TEST(Commands, ADataFileThatCannotBeImportedSaysSo) {
    test::ProgramFolder dir;
    Window win;
    // A path that names nothing, or a file of no known kind, is told with why.
    for (const auto& [name, why] : {std::pair{"missing.mif", "が見つかりません。"},
                                    std::pair{"roads.geojson", "は開くことのできない種類のファイルです。"}}) {
        const std::string path = (dir / name).string();
        // The second file is really written, so it is refused for its kind and not because it is
        // absent. The name is compared as a string_view because it is a plain character pointer
        // here, and == on pointers would compare addresses.
        if (std::string_view(name) != "missing.mif") test::writeFile(path, "{}");
        EXPECT_FALSE(modImport::OpenDataFile(*win.w.kvCtrl(), &win.w, path));
        // Stops the test when no box came up, since back() on an empty list is undefined. The
        // boxes add up over the test, so the last one is the one that counts.
        ASSERT_FALSE(win.rec.boxes().empty());
        EXPECT_EQ(win.rec.boxes().back().text, path + "\r\n" + why);
    }

    const std::string broken = (dir / "a.mif").string();
    // The kind is known and the file exists, so this fails only while its content is read. The
    // message then follows the path directly, without the line break of the two refusals above.
    test::writeFile(broken, "not a MIF file");
    EXPECT_FALSE(modImport::OpenDataFile(*win.w.kvCtrl(), &win.w, broken));
    ASSERT_FALSE(win.rec.boxes().empty());
    EXPECT_EQ(win.rec.boxes().back().text, broken + "は読み込めませんでした。");
}

}  // namespace
}  // namespace dorn::mainwindow
