// The main window driven by the map control's events offscreen: zoom bounds and the status
// bar, clicks on features, the balloon, finished edits and measurements, range print, figure
// deletion, the view copied out, zoom steps, the selection filter, help and the toolbar menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <fstream>
#include <thread>

#include "app/attributes/sheet/frmSheet.h"
#include "app/attributes/sheet/modSheet.h"
#include "app/mainwindow/canvas.h"
#include "app/mainwindow/frmMain.h"
#include "app/mainwindow/measures/frmCalcDsp.h"
#include "app/mainwindow/measures/frmNavi.h"
#include "app/mainwindow/measures/modNavi.h"
#include "app/mainwindow/modMapEvents.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/text/cp932.h"
#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/app/attributes/project_fixture.h"
#include "tests/app/mainwindow/program_folder.h"
#include "tests/app/mainwindow/window_fixture.h"
#include "app/startup/project_events.h"

namespace dorn::mainwindow {
namespace {

namespace G = modGlobal;
using test::ProgramFolder;
using V = std::vector<std::string>;

// A window with a project database: layer 0001 (points, editable, with A_0001 and labels),
// layer 0002 (lines, not editable).
struct Store : test::ProjectFixture {
    void TestBody() override {}
};

struct Project {
    ProgramFolder dir;
    test::Window win;
    frmMain& w = win.w;
    ui::MessageBoxRecorder& rec = win.rec;
    Store store;
    Project() {
        store.SetUp();
        G::DbPath = store.dbFile;
        G::ProjFilePath = (dir / "p.kvp").string();
        G::MainTitle = "Dorn";
        layer("0001", mapcontrol::LTypePoint, true);
        layer("0002", mapcontrol::LTypeLine, false);
    }
    ~Project() {
        store.TearDown();
        G::AttrLayerIndexes.reset();
        modNavi::UnloadNavigator();
        G::ProjMinScale = G::ProjMaxScale = 0;
        G::ProjCoordType = 0;
        G::SheetOpenType = 0;
        G::DataClickExe.clear();
        G::ClickAppProcessId = 0;
        dorn::SetModified(false);
    }
    mapcontrol::CKelvra4Ctrl& c() { return *w.control(); }
    dao::Database& db() { return *G::ProjDb; }
    void layer(const std::string& code, std::int32_t type, bool editable) {
        LayerEntry& l = G::Layers[static_cast<std::size_t>(store.makeLayer(code, {"名称"}))];
        l.Type = static_cast<std::int16_t>(type);
        l.Draw = true;
        l.MaxScale = vb::Currency::fromDouble(100000000);
        l.IsEdit = editable;
        c().KvrAddLayer(code, 0, type, 0);
    }
    // A figure near the view's centre; the layer takes part in selections.
    void figure(const std::string& code, int id, double x, double y) {
        const auto [cx, cy] = w.viewCentre();
        x += cx;
        y += cy;
        c().KvrSetLayActMode(code, true);
        const double xs[] = {x, x + 10}, ys[] = {y, y}, zs[] = {0, 0};
        ASSERT_TRUE(c().KvrAddDatEx(code, 0, id, 0, std::span(xs, code == "0002" ? 2 : 1),
                                    std::span(ys, code == "0002" ? 2 : 1), std::span(zs, code == "0002" ? 2 : 1)));
        c().KvrReDraw();
    }
    std::vector<std::string> query(const std::string& sql) { return store.query(sql); }
    std::string panel(int i) { return w.statusPanel(i)->text().toStdString(); }
};

void moveOver(QWidget& w, int x, int y) {
    QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w.mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// ---- zoom and the status bar ----

TEST(MapEvents, TheZoomKeepsToTheProjectsBoundsAndShowsInTheStatusBar) {
    Project p;
    auto& k = p.c();
    struct Case {
        std::int32_t min, max, asked, zoom;
    } cases[] = {
        {500, 0, 300, 500},   {500, 0, 90000, 90000}, {0, 25000, 30000, 25000},
        {0, 0, 777, 777},     {5000, 1000, 300, 300},  // contradictory bounds are none
        {60000000, 0, 100, 50000000},                   // a bound the control cannot reach
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        G::ProjMinScale = c.min;
        G::ProjMaxScale = c.max;
        k.put_Zoom(c.asked);
        EXPECT_EQ(k.get_Zoom(), c.zoom);
        QApplication::processEvents();
        EXPECT_EQ(p.panel(2), "1 : " + std::to_string(c.zoom));
    }
    // A disabled window (a project loading, a measurement shown) leaves the status bar alone.
    G::ProjMinScale = G::ProjMaxScale = 0;
    p.w.setEnabled(false);
    k.put_Zoom(1234);
    QApplication::processEvents();
    EXPECT_EQ(p.panel(2), "1 : 50000000");
    // Enabled again, it shows the scale in force.
    p.w.setEnabled(true);
    EXPECT_EQ(p.panel(2), "1 : 1234");
}

// A procedure that sets the zoom, however often, runs none of the window's steps in its middle:
// the window follows the zoom it ends with, once, after it returned.
TEST(MapEvents, TheWindowFollowsAProceduresZoomOnceAfterIt) {
    Project p;
    auto& k = p.c();
    QApplication::processEvents();
    const std::string before = p.panel(2);
    p.w.GetToolBarItem("Navi", 0)->trigger();
    QApplication::processEvents();
    QRectF last = modNavi::Navigator(p.w.mainHost()).lastFrame();
    for (std::int32_t z : {2000, 3000, 4000}) {
        k.put_Zoom(z);
        EXPECT_EQ(p.panel(2), before) << z;
        EXPECT_EQ(modNavi::Navigator(p.w.mainHost()).lastFrame(), last) << z;
    }
    QApplication::processEvents();
    EXPECT_EQ(p.panel(2), "1 : 4000");
    EXPECT_NE(modNavi::Navigator(p.w.mainHost()).lastFrame(), last);
}

TEST(MapEvents, ThePointerReadOutFollowsTheProjectsCoordinates) {
    Project p;
    auto& k = p.c();
    k.KvrMapJumpToXY(12345.678, -34567.89);
    const int x = k.width() / 2, y = k.height() / 2;
    const double X = k.KvrGetScreenPosX(x), Y = k.KvrGetScreenPosY(y);
    for (std::int16_t code : {9, 22, 0}) {
        G::ProjCoordType = code;
        // A real pointer move over the control reaches the handler.
        moveOver(k, x, y);
        EXPECT_EQ(p.panel(1), *modMapEvents::PointerText(code, X, Y)) << code;
    }
    EXPECT_NE(p.panel(1).find("緯度 : "), std::string::npos);
    G::ProjCoordType = 9;
    p.w.MapMouseMove(0, 0, x, y);
    EXPECT_EQ(p.panel(1).substr(p.panel(1).size() - 6), "m  [9]");
}

// ---- clicks on features ----

// What a click leaves behind: the sheet's feature, the fold-ups of the search dialog asked for,
// and the program started for the previous feature.
struct SheetWatch {
    explicit SheetWatch(frmMain& w) {
        QObject::connect(&w, &frmMain::featureSheetShown, &context, [this] {
            // The search dialog folds up only once the sheet is on screen.
            folds.push_back(forms::frmSheet.isLoaded() && forms::frmSheet->IsOpen);
        });
    }
    ~SheetWatch() {
        modSheet::TerminateClickApp();
        if (forms::frmSheet.isLoaded()) forms::frmSheet.unload();
    }
    // The sheet open on feature 4 of group 0, or no sheet; a previous feature's program running.
    void before(bool sheetOpen) {
        if (sheetOpen) {
            ASSERT_TRUE(dorn::ShowFeatureSheet("0001", 4, 0));
            forms::frmSheet->show();
            forms::frmSheet->IsOpen = true;
        } else if (forms::frmSheet.isLoaded()) {
            forms::frmSheet.unload();
        }
        folds.clear();
        ASSERT_TRUE(modSheet::StartClickApp("sleep", {"60"}));
    }
    static bool showing(std::int32_t id, std::int32_t group) {
        return forms::frmSheet.isLoaded() && forms::frmSheet->IsOpen && forms::frmSheet->LayerCode == "0001" &&
               forms::frmSheet->DataID == id && forms::frmSheet->GroupNo == group;
    }
    QObject context;
    std::vector<bool> folds;
};

TEST(MapEvents, ClicksOpenTheSheetAsTheProjectsSheetSettingSays) {
    Project p;
    p.db().Execute("INSERT INTO [A_0001] VALUES (0, 4, '駅前'), (3, 17, '本町')");
    SheetWatch sheet(p.w);
    struct Step {
        std::int16_t openType;
        bool sheetOpen, dbl;
        bool shows;
    } steps[] = {
        {1, false, false, true},  {1, true, true, false},  // 1: single clicks; a double click adds nothing
        {0, false, false, false}, {0, false, true, true},  // 0: double clicks, then single clicks refill
        {0, true, false, true},   {2, false, true, false}, {2, true, false, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.openType) + (s.dbl ? " double" : " single"));
        G::SheetOpenType = s.openType;
        sheet.before(s.sheetOpen);
        if (s.dbl)
            p.w.OnDataDblClick(17, "0001", 3, 0, 0);
        else
            p.w.OnDataClick(17, "0001", 3, 0, 0);
        EXPECT_EQ(SheetWatch::showing(17, 3), s.shows);
        // Shown: the search dialog folded up after it, and the previous feature's program ended.
        EXPECT_EQ(sheet.folds, s.shows ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(modSheet::ClickAppRunning(), !s.shows);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Only in select mode and only for layers of the layer table.
    G::SheetOpenType = 1;
    sheet.before(false);
    p.w.SetRunMode(10);
    p.w.OnDataClick(17, "0001", 3, 0, 0);
    p.w.SetRunMode(0);
    p.w.OnDataClick(1, "DUMMY", 0, 0, 0);
    EXPECT_FALSE(forms::frmSheet.isLoaded() && forms::frmSheet->IsOpen);
    EXPECT_TRUE(sheet.folds.empty());
    EXPECT_TRUE(modSheet::ClickAppRunning());
    // Nothing to show (the open sheet's unsaved edits kept) still ends the program of the
    // previous feature.
    sheet.before(true);
    forms::frmSheet->cmdSave->setEnabled(true);
    p.rec.answer(ui::ResCancel);
    p.w.OnDataClick(17, "0001", 3, 0, 0);
    EXPECT_EQ(p.rec.boxes().size(), 1u);
    EXPECT_TRUE(SheetWatch::showing(4, 0));
    EXPECT_TRUE(sheet.folds.empty());
    EXPECT_FALSE(modSheet::ClickAppRunning());
}

TEST(MapEvents, AClickShowsTheFeaturesAttributeSheet) {
    Project p;
    p.db().Execute("INSERT INTO [A_0001] VALUES (0, 4, '駅前')");
    G::SheetOpenType = 1;
    p.w.OnDataClick(4, "0001", 0, 0, 0);
    ASSERT_TRUE(forms::frmSheet.isLoaded());
    EXPECT_TRUE(forms::frmSheet->IsOpen);
    EXPECT_EQ(forms::frmSheet->LayerCode, "0001");
    EXPECT_EQ(forms::frmSheet->DataID, 4);
    // The window's close of a project unloads it.
    p.w.unloadProjectWindows();
    EXPECT_FALSE(forms::frmSheet.isLoaded() && forms::frmSheet->IsOpen);
}

TEST(MapEvents, TheClickProgramGetsTheFeatureAsSeparateArguments) {
    Project p;
    const auto out = p.dir / "args.txt";
    {
        std::ofstream s(p.dir / "viewer");
        s << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" << out.string() << "'\n";
    }
    std::filesystem::permissions(p.dir / "viewer", std::filesystem::perms::owner_all);
    G::SheetOpenType = 1;
    G::DataClickExe = "viewer";
    p.w.OnDataClick(17, "0001", 3, 0, 0);
    EXPECT_NE(G::ClickAppProcessId, 0);
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(out);
    const std::string got{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(got, "[" + G::DbPath + "]\n[0001]\n[3]\n[17]\n");
    // A name that leaves the program folder starts nothing.
    G::ClickAppProcessId = 0;
    G::DataClickExe = "../viewer";
    p.w.OnDataClick(17, "0001", 3, 0, 0);
    EXPECT_EQ(G::ClickAppProcessId, 0);
}

// ---- balloon ----

TEST(MapEvents, TheBalloonShowsARowAndGoesWhenThePointerMovesOn) {
    Project p;
    p.db().Execute("INSERT INTO [A_0001] VALUES (0, 4, '駅前')");
    QFrame* balloon = p.w.fraBalloon();
    p.w.OnHintStart(4, "0001", 0, 100, 100);
    EXPECT_FALSE(balloon->isVisible());  // the balloon view is off
    p.w.menuItem("mnuViewBalloon")->trigger();
    EXPECT_TRUE(p.w.BalloonOn);
    EXPECT_TRUE(p.w.GetToolBarItem("Balloon", 0)->isChecked());
    const QPoint screen = p.c().mapToGlobal(QPoint(40, 30));
    p.w.OnHintStart(4, "0001", 0, screen.x(), screen.y());
    ASSERT_TRUE(balloon->isVisible());
    EXPECT_EQ(p.w.lblBalloon()->text().toStdString(), "名称=駅前");
    EXPECT_EQ(balloon->size(), p.w.lblBalloon()->size());
    // In the map's upper half it stands below the pointer.
    EXPECT_GT(balloon->y(), p.w.centralWidget()->mapFromGlobal(screen).y());
    // A feature without a row shows nothing new.
    balloon->hide();
    p.w.OnHintStart(9, "0001", 0, screen.x(), screen.y());
    EXPECT_FALSE(balloon->isVisible());
    p.w.OnHintStart(4, "0001", 0, screen.x(), screen.y());
    // The same position keeps it; a new one takes it away.
    p.w.MapMouseMove(0, 0, 40, 30);
    p.w.MapMouseMove(0, 0, 40, 30);
    p.w.OnHintStart(4, "0001", 0, screen.x(), screen.y());
    p.w.MapMouseMove(0, 0, 40, 30);
    EXPECT_TRUE(balloon->isVisible());
    p.w.MapMouseMove(0, 0, 90, 60);
    EXPECT_FALSE(balloon->isVisible());
    // Switched off, a balloon already shown stays until the pointer moves on.
    p.w.OnHintStart(4, "0001", 0, screen.x(), screen.y());
    p.w.menuItem("mnuViewBalloon")->trigger();
    EXPECT_FALSE(p.w.BalloonOn);
    EXPECT_TRUE(balloon->isVisible());
}

// ---- finished edits and measurements ----

TEST(MapEvents, AFinishedEditAddsItsAttributeRowOnceAndArmsTheModeAgain) {
    Project p;
    G::Layers[1].AtrLabNo = 1;
    p.c().KvrAddLayer("0001_LABEL", 0, mapcontrol::LTypeText, 0);
    p.figure("0001", 5, 100, 100);
    p.w.SetRunMode(101);
    p.w.OnEditorEnd("0001", 0, 5, 1, 100);
    EXPECT_EQ(p.query("SELECT [Group], [DatID], [名称] FROM [A_0001]"), V{"0|5|<null>"});
    EXPECT_TRUE(G::IsModified);
    EXPECT_EQ(p.w.CurrentRunMode, 101);
    EXPECT_TRUE(p.w.menuItem("mnuEditVectorAdd")->isChecked());
    // The label layer was rebuilt from the table (an empty name gives no label).
    EXPECT_EQ(p.c().KvrGetLayDatCnt("0001_LABEL", 0), 0);
    // A copy into an id that has its row adds none.
    p.w.SetRunMode(260);
    p.w.OnEditorEnd("0001", 0, 5, 1, 260);
    EXPECT_EQ(p.query("SELECT COUNT(*) FROM [A_0001]"), V{"1"});
    // Moves add no row; a cancelled edit changes nothing.
    dorn::SetModified(false);
    p.w.SetRunMode(250);
    p.w.OnEditorEnd("0001", 0, 6, 1, 999);
    EXPECT_FALSE(G::IsModified);
    p.w.OnEditorEnd("0001", 0, 6, 1, 250);
    EXPECT_TRUE(G::IsModified);
    EXPECT_EQ(p.query("SELECT COUNT(*) FROM [A_0001]"), V{"1"});
    // A layer without attribute table keeps the figure and gets no row, without a message.
    p.w.SetRunMode(101);
    p.rec.clear();
    p.w.OnEditorEnd("0003", 0, 1, 1, 100);
    EXPECT_TRUE(p.rec.boxes().empty());
    // In select mode an edit end is no edit of the window's.
    dorn::SetModified(false);
    p.w.SetRunMode(0);
    p.w.OnEditorEnd("0001", 0, 8, 1, 100);
    EXPECT_FALSE(G::IsModified);
    EXPECT_EQ(p.query("SELECT COUNT(*) FROM [A_0001]"), V{"1"});
}

// The parts of one feature are figures of one id: a figure the editor deleted takes the row
// only when it was the last of its id.
TEST(MapEvents, AFigureTheEditorDeletedTakesItsRowOnlyAsTheLastOfItsId) {
    Project p;
    p.figure("0001", 5, 0, 0);
    p.figure("0001", 5, 20, 0);
    p.db().Execute("INSERT INTO [A_0001] ([Group], [DatID], [名称]) VALUES (0, 5, '二つ')");
    p.w.SetRunMode(200);
    ASSERT_TRUE(p.c().KvrDelDatAt("0001", 0, 1));
    p.w.OnEditorEnd("0001", 0, 5, 0, 300);
    EXPECT_EQ(p.query("SELECT [名称] FROM [A_0001]"), V{"二つ"});
    ASSERT_TRUE(p.c().KvrDelDatAt("0001", 0, 0));
    p.w.OnEditorEnd("0001", 0, 5, 0, 300);
    EXPECT_EQ(p.query("SELECT COUNT(*) FROM [A_0001]"), V{"0"});
    EXPECT_EQ(p.w.CurrentRunMode, 200);
}

TEST(MapEvents, AFinishedMeasurementOpensTheResultOverADisabledWindow) {
    Project p;
    G::ProjCoordType = 9;
    p.w.SetRunMode(10);
    p.w.SetRunMode(2);
    // What the user drew on the work layer.
    const double xs[] = {0, 300, 300}, ys[] = {0, 0, 400}, zs[] = {0, 0, 0};
    ASSERT_TRUE(p.c().KvrAddDatEx("DUMMY", 0, 1, 0, xs, ys, zs));
    p.w.OnEditorEnd("DUMMY", 0, 1, 3, 100);
    auto* calc = p.w.findChild<frmCalcDsp*>();
    ASSERT_NE(calc, nullptr);
    EXPECT_TRUE(calc->isVisible());
    EXPECT_FALSE(p.w.isEnabled());
    EXPECT_EQ(calc->imPnt->text(), "3");
    EXPECT_EQ(calc->lblValue->text().left(3), "700");
    EXPECT_EQ(p.w.CurrentRunMode, 10);  // back to the base mode
    // Closing it enables the window and starts measuring again.
    calc->close();
    QApplication::processEvents();
    EXPECT_TRUE(p.w.isEnabled());
    EXPECT_EQ(p.w.CurrentRunMode, 2);
    // A measurement with no point opens nothing and still returns to the base mode.
    p.c().KvrDelLayDat("DUMMY");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    p.w.OnEditorEnd("DUMMY", 0, 1, 0, 999);
    EXPECT_EQ(p.w.CurrentRunMode, 10);
    EXPECT_EQ(p.w.findChild<frmCalcDsp*>(), nullptr);
}

TEST(RunModes, LeavingAnUnfinishedMeasurementMarksOnlyTheNewMode) {
    Project p;
    p.w.SetRunMode(10);
    p.w.SetRunMode(3);
    // The cancel inside the switch raises a cancelled edit end: no nested switch follows.
    p.w.SetRunMode(0);
    EXPECT_EQ(p.w.CurrentRunMode, 0);
    EXPECT_EQ(p.w.BaseRunMode, 0);
    EXPECT_TRUE(p.w.menuItem("mnuMapAttr")->isChecked());
    EXPECT_FALSE(p.w.menuItem("mnuMapPan")->isChecked());
    EXPECT_FALSE(p.w.menuItem("mnuAnalyzeArea")->isChecked());
    EXPECT_FALSE(p.w.GetToolBarItem("Pan", 0)->isChecked());
    EXPECT_EQ(p.c().get_RunMode(), 0);
}

// ---- range print and the selection switch ----

TEST(MapEvents, ARangePrintDragIsRecordedPrintedAndEndsTheMode) {
    Project p;
    int printed = 0;
    QObject::connect(&p.w, &frmMain::rangePrintRequested, &p.w, [&] {
        ++printed;
        EXPECT_EQ(p.w.CurrentRunMode, 0);
    });
    p.w.EnableRequestedCommands();
    EXPECT_TRUE(p.w.menuItem("mnuFilePrintRange")->isEnabled());
    p.w.menuItem("mnuFilePrintRange")->trigger();
    EXPECT_EQ(p.w.CurrentRunMode, 9);
    p.w.MapMouseDown(1, 0, 10, 20);
    p.w.MapMouseUp(1, 0, 110, 70);
    EXPECT_EQ(printed, 1);
    auto& k = p.c();
    EXPECT_FLOAT_EQ(p.w.RangeX[0], static_cast<float>(k.KvrGetScreenPosX(10)));
    EXPECT_FLOAT_EQ(p.w.RangeY[0], static_cast<float>(k.KvrGetScreenPosY(20)));
    EXPECT_FLOAT_EQ(p.w.RangeX[1], static_cast<float>(k.KvrGetScreenPosX(110)));
    EXPECT_FLOAT_EQ(p.w.RangeY[1], static_cast<float>(k.KvrGetScreenPosY(70)));
    EXPECT_FLOAT_EQ(p.w.RangeMouseX[1], static_cast<float>(110 * p.w.twipsPerPixelX()));
    EXPECT_FLOAT_EQ(p.w.RangeMouseY[0], static_cast<float>(20 * p.w.twipsPerPixelY()));
    // A left release in select mode prints nothing.
    p.w.MapMouseUp(1, 0, 5, 5);
    EXPECT_EQ(printed, 1);
    // The control's own button events reach the same handlers, the release after the control
    // has acted on it.
    p.w.SetRunMode(9);
    QTest::mousePress(&k, Qt::LeftButton, {}, QPoint(30, 40));
    QTest::mouseRelease(&k, Qt::LeftButton, {}, QPoint(130, 90));
    QApplication::processEvents();
    EXPECT_EQ(printed, 2);
    EXPECT_FLOAT_EQ(p.w.RangeX[0], static_cast<float>(k.KvrGetScreenPosX(30)));
    EXPECT_FLOAT_EQ(p.w.RangeY[1], static_cast<float>(k.KvrGetScreenPosY(90)));
}

TEST(MapEvents, TheSelectionSwitchFollowsTheMapsSelectionUnlessItIsOn) {
    Project p;
    p.figure("0001", 1, 0, 0);
    QAction* item = p.w.menuItem("mnuMapSelection");
    QAction* button = p.w.GetToolBarItem("Selection", 0);
    p.w.MapMouseUp(1, 0, 0, 0);
    EXPECT_FALSE(item->isEnabled());
    p.c().KvrSetActDat("0001", 0, 1);
    p.w.MapMouseUp(1, 0, 0, 0);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    // Switched on, it stays usable after the map's selection is gone.
    int panes = 0;
    QObject::connect(&p.w, &frmMain::dataPaneVisibilityRequested, &p.w,
                     [&](bool show) { panes += show ? 1 : -1; });
    p.w.EnableRequestedCommands();
    button->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(p.w.menuItem("mnuViewData")->isChecked());
    EXPECT_EQ(panes, 1);
    EXPECT_TRUE(G::SelectionFilterOn);
    ASSERT_EQ(G::SelectionLayerList.UBound(), 2);
    EXPECT_EQ(G::SelectionLayerList[1].DatID, 1);
    p.c().KvrResetActiveAll();
    p.w.MapMouseUp(1, 0, 0, 0);
    EXPECT_TRUE(item->isEnabled());
    // Off again: the filter ends, the pane stays open.
    item->trigger();
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(G::SelectionFilterOn);
    EXPECT_TRUE(G::SelectionLayerList.empty());
    EXPECT_EQ(panes, 1);
    EXPECT_FALSE(item->isEnabled());
}

// ---- figures ----

TEST(Commands, DeletingTheSelectionAsksOnceAndRemovesRowsAndFiles) {
    Project p;
    for (int id = 1; id <= 3; ++id) {
        p.figure("0001", id, id * 10.0, 0);
        p.db().Execute("INSERT INTO [A_0001] VALUES (0, ?, 'x')", {id});
        p.db().Execute("INSERT INTO [T_画像] ([LCode], [Group], [ID]) VALUES ('0001', 0, ?)", {id});
        p.db().Execute("INSERT INTO [T_APP呼出] ([LCode], [Group], [ID]) VALUES ('0001', 0, ?)", {id});
    }
    p.figure("0002", 1, 0, 50);
    auto select = [&] {
        p.c().KvrSetActDat("0001", 0, 1);
        p.c().KvrSetActDat("0001", 0, 3);
        p.c().KvrSetActDat("0002", 0, 1);
    };
    // Nothing selected.
    p.w.menuItem("mnuEditVectorDelete")->trigger();
    ASSERT_EQ(p.rec.boxes().size(), 1u);
    EXPECT_EQ(p.rec.boxes()[0].text, "選択されている図形がありません。");
    // Cancel keeps everything and the default pointer.
    select();
    p.rec.clear();
    p.rec.answer(ui::ResCancel);
    p.w.GetToolBarItem("vdelete", 0)->trigger();
    ASSERT_EQ(p.rec.boxes().size(), 1u);
    EXPECT_EQ(p.rec.boxes()[0].text, "選択された図形を削除します。\r\nよろしいですか？");
    EXPECT_EQ(p.rec.boxes()[0].style, ui::Information | ui::OkCancel);
    EXPECT_EQ(p.c().KvrGetLayDatCnt("0001", 0), 3);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(G::IsModified);
    // In pan mode the command does nothing at all.
    p.w.SetRunMode(10);
    p.rec.clear();
    p.w.DeleteSelectedFigures();
    EXPECT_TRUE(p.rec.boxes().empty());
    p.w.SetRunMode(0);
    // OK: the editable layer's figures go with their rows; the other layer keeps its own.
    select();
    p.w.DeleteSelectedFigures();
    EXPECT_EQ(p.rec.boxes().size(), 1u);
    EXPECT_EQ(p.c().KvrGetLayDatCnt("0001", 0), 1);
    EXPECT_EQ(p.c().KvrGetLayDatCnt("0002", 0), 1);
    EXPECT_EQ(p.query("SELECT [DatID] FROM [A_0001]"), V{"2"});
    EXPECT_EQ(p.query("SELECT [ID] FROM [T_画像]"), V{"2"});
    EXPECT_EQ(p.query("SELECT [ID] FROM [T_APP呼出]"), V{"2"});
    EXPECT_TRUE(G::IsModified);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Commands, PolygonOperationsCheckTheSelectionBeforeTheDialog) {
    Project p;
    std::vector<std::string> dialogs;
    auto dialog = [&](const std::string& caption, std::int16_t mode) {
        dialogs.push_back(caption + " " + std::to_string(mode));
    };
    QObject::connect(&p.w, &frmMain::polygonDialogRequested, &p.w, dialog);
    QObject::connect(&p.w, &frmMain::polygonDifferenceRequested, &p.w, dialog);
    QObject::connect(&p.w, &frmMain::polygonSplitRequested, &p.w, [&] { dialogs.push_back("split"); });
    p.w.EnableRequestedCommands();
    p.layer("0003", mapcontrol::LTypePolygon, true);
    const auto [cx, cy] = p.w.viewCentre();
    const double xs[] = {cx, cx + 10, cx + 10, cx}, ys[] = {cy, cy, cy + 10, cy}, zs[] = {0, 0, 0, 0};
    p.c().KvrSetLayActMode("0003", true);
    for (int id = 1; id <= 2; ++id) ASSERT_TRUE(p.c().KvrAddDatEx("0003", 0, id, 0, xs, ys, zs));
    p.c().KvrReDraw();
    p.figure("0002", 1, 0, 50);
    auto texts = [&] {
        V out;
        for (const auto& b : p.rec.boxes()) out.push_back(b.text);
        p.rec.clear();
        return out;
    };
    p.w.menuItem("mnuEditVectorPolygonAnd")->trigger();
    EXPECT_EQ(texts(), V{"選択されている図形がありません。"});
    p.w.menuItem("mnuEditVectorPolygonDiff")->trigger();
    EXPECT_EQ(texts(), V{"選択されている図形がありません。"});
    p.c().KvrSetActDat("0003", 0, 1);
    p.w.GetToolBarItem("vor", 0)->trigger();
    EXPECT_EQ(texts(), V{"ポリゴンが複数選択されていません。"});
    EXPECT_TRUE(dialogs.empty());
    // One polygon is enough to take a difference or split it.
    p.w.menuItem("mnuEditVectorPolygonDiff")->trigger();
    p.w.menuItem("mnuEditVectorPolygonNml")->trigger();
    EXPECT_EQ(texts(), V{});
    EXPECT_EQ(dialogs, (V{"重複した領域を除外 2", "split"}));
    dialogs.clear();
    p.c().KvrSetActDat("0003", 0, 2);
    p.c().KvrSetActDat("0002", 0, 1);
    p.w.GetToolBarItem("vor", 0)->trigger();
    EXPECT_EQ(texts(), V{"選択されたポリゴン以外の図形は無視されます。"});
    EXPECT_EQ(dialogs, V{"結合した領域のポリゴンを作成 1"});
    // No editable layer to write into.
    for (auto& l : G::Layers) l.IsEdit = false;
    p.w.menuItem("mnuEditVectorPolygonAnd")->trigger();
    EXPECT_EQ(texts(), V{"編集可能な（作成先の）レイヤがありません。"});
}

// ---- the view copied out ----

TEST(Commands, TheViewGoesToTheClipboardAtTheControlsSize) {
    Project p;
    p.w.menuItem("mnuEditCopy")->trigger();
    const QImage got = QGuiApplication::clipboard()->image();
    EXPECT_EQ(got.size(), p.c().size());
    EXPECT_EQ(got.pixel(5, 5) | 0xFF000000u, qRgb(255, 255, 255));
    EXPECT_TRUE(p.w.picCanvas()->IsCleared());
}

TEST(Commands, TheViewSavedAsABitmapGetsItsGeoReference) {
    Project p;
    G::ProjCoordType = 9;
    auto& k = p.c();
    k.KvrMapJumpToXY(-12345.5, 23456.25);
    ui::DialogRecorder dialogs;
    const auto bmp = p.dir / "a.bmp";
    std::ofstream(p.dir / "a_geo.csv") << "old";
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(bmp.string())));
    p.w.menuItem("mnuEditCopyFile")->trigger();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_TRUE(dialogs.requests()[0].file.overwritePrompt);
    EXPECT_EQ(dialogs.requests()[0].file.filter, "ﾋﾞｯﾄﾏｯﾌﾟ ﾌｧｲﾙ (*.bmp)|*.bmp|");
    const QImage saved(QString::fromStdString(bmp.string()), "BMP");
    EXPECT_EQ(saved.size(), k.size());
    std::ifstream in(p.dir / "a_geo.csv", std::ios::binary);
    const std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string expected = "0,a.bmp," + vb::CStr(k.KvrGetScreenPosX(0)) + "," +
                                 vb::CStr(k.KvrGetScreenPosY(k.height())) + "," + vb::CStr(k.KvrGetScreenPosX(k.width())) +
                                 "," + vb::CStr(k.KvrGetScreenPosY(0)) + ",0," + std::to_string(k.height()) + "," +
                                 std::to_string(k.width()) + ",0,1,1,500000\r\n";
    EXPECT_EQ(line, expected);
    // The left and right x surround the view's centre; the bottom lies below the top.
    EXPECT_LT(k.KvrGetScreenPosX(0), -12345.5);
    EXPECT_GT(k.KvrGetScreenPosX(k.width()), -12345.5);
    EXPECT_LT(k.KvrGetScreenPosY(k.height()), k.KvrGetScreenPosY(0));
    EXPECT_TRUE(p.w.picCanvas()->IsCleared());
    // Cancelled: nothing written.
    std::filesystem::remove(bmp);
    p.w.menuItem("mnuEditCopyFile")->trigger();
    EXPECT_FALSE(std::filesystem::exists(bmp));
    // A bitmap that cannot be written is reported, and no companion is written for it.
    p.rec.clear();
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString((p.dir / "no" / "b.bmp").string())));
    p.w.menuItem("mnuEditCopyFile")->trigger();
    ASSERT_EQ(p.rec.boxes().size(), 1u);
    EXPECT_NE(p.rec.boxes()[0].text.find("b.bmp"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(p.dir / "no" / "b_geo.csv"));
}

// ---- zoom steps ----

TEST(Commands, ZoomSteps) {
    Project p;
    auto& k = p.c();
    struct Case {
        std::int32_t z, in, out;
    } cases[] = {{100, 90, 111}, {10, 9, 12}, {2, 1, 3}, {1, 1, 2}, {49999999, 44999999, 50000000}};
    for (const auto& c : cases) {
        k.put_Zoom(c.z);
        ASSERT_EQ(k.get_Zoom(), c.z);
        p.w.menuItem("mnMapZoomIn")->trigger();
        EXPECT_EQ(k.get_Zoom(), c.in) << c.z;
        k.put_Zoom(c.z);
        p.w.GetToolBarItem("ZoomOut", 0)->trigger();
        EXPECT_EQ(k.get_Zoom(), c.out) << c.z;
    }
    // The keypad keys run the same steps.
    k.put_Zoom(100);
    QTest::keyClick(&k, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(k.get_Zoom(), 90);
    // Steps keep to the project's bounds.
    G::ProjMinScale = 95;
    k.put_Zoom(100);
    p.w.SetMapZoomInMode();
    EXPECT_EQ(k.get_Zoom(), 95);
    QApplication::processEvents();
    EXPECT_EQ(p.panel(2), "1 : 95");
}

// ---- help, toolbar menu, the windows of other subsystems ----

TEST(Commands, TheToolbarsRightClickOffersTheToolbarSwitches) {
    Project p;
    QMenu* bars = p.w.menu("mnuViewToolBar");
    QWidget* button = p.w.tbMain(4)->widgetForAction(p.w.GetToolBarItem("vmove", 0));
    ASSERT_NE(button, nullptr);
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_FALSE(bars->isVisible());
    for (int i = 0; i < 5; ++i) {
        QTest::mousePress(p.w.tbMain(i), Qt::RightButton, {}, QPoint(2, 2));
        EXPECT_TRUE(bars->isVisible()) << i;
        bars->hide();
    }
    QTest::mousePress(button, Qt::RightButton);
    EXPECT_TRUE(bars->isVisible());
    bars->hide();
}

TEST(Commands, EachWindowOfTheOtherSubsystemsSwitchesItsCommandsOnWhenGiven) {
    Project p;
    struct Row {
        void (frmMain::*request)();
        std::vector<const char*> items, buttons;
    } rows[] = {
        {&frmMain::importRequested, {"mnuFileImport"}, {"Import"}},
        {&frmMain::rasterRequested, {"mnuFileRaster"}, {}},
        {&frmMain::shapeExportRequested, {"mnuFileSaveShp"}, {}},
        {&frmMain::printDocumentsRequested, {"mnuFilePrintFixed"}, {"Print"}},
        {&frmMain::projectPropertiesRequested, {"mnuFileProperty"}, {}},
        {&frmMain::findRequested, {"mnuEditFind"}, {"Find"}},
        {&frmMain::addPointRequested, {"mnuEditVectorAddDlg"}, {}},
        {&frmMain::totalRequested, {"mnuViewTotal"}, {"Total"}},
        {&frmMain::bufferTallyRequested, {"mnuAnalyzeBuffer"}, {}},
        {&frmMain::lineCutRequested, {}, {"lineor"}},
    };
    auto action = [&](const char* name) { return name[0] == 'm' ? p.w.menuItem(name) : p.w.GetToolBarItem(name, 0); };
    for (const Row& r : rows) {
        for (const char* n : r.items) EXPECT_FALSE(action(n)->isEnabled()) << n;
        for (const char* n : r.buttons) EXPECT_FALSE(action(n)->isEnabled()) << n;
    }
    for (const char* n : {"mnuFileSave", "mnuEditVectorPolygonAnd", "vor", "mnuEditVectorPolygonDiff",
                          "mnuEditVectorPolygonNml", "mnuViewData", "Data", "mnuFilePrintRange"})
        EXPECT_FALSE(action(n)->isEnabled()) << n;
    for (const Row& r : rows) {
        int runs = 0;
        const auto c = QObject::connect(&p.w, r.request, &p.w, [&runs] { ++runs; });
        p.w.EnableRequestedCommands();
        for (const char* n : r.items) {
            ASSERT_TRUE(action(n)->isEnabled()) << n;
            action(n)->trigger();
        }
        for (const char* n : r.buttons) {
            ASSERT_TRUE(action(n)->isEnabled()) << n;
            action(n)->trigger();
        }
        EXPECT_EQ(runs, static_cast<int>(r.items.size() + r.buttons.size()));
        // Taken back, the window's command goes off again.
        QObject::disconnect(c);
        p.w.EnableRequestedCommands();
        for (const char* n : r.items) EXPECT_FALSE(action(n)->isEnabled()) << n;
        for (const char* n : r.buttons) EXPECT_FALSE(action(n)->isEnabled()) << n;
    }
    // The CSV export opens for the shown data only while the pane is shown.
    std::vector<int> modes;
    QObject::connect(&p.w, &frmMain::attributeExportRequested, &p.w, [&](std::int16_t m) { modes.push_back(m); });
    QObject::connect(&p.w, &frmMain::dataPaneVisibilityRequested, &p.w, [](bool) {});
    p.w.EnableRequestedCommands();
    p.w.menuItem("mnuFileSave")->trigger();
    p.w.menuItem("mnuViewData")->trigger();
    EXPECT_TRUE(p.w.GetToolBarItem("Data", 0)->isChecked());
    p.w.menuItem("mnuFileSave")->trigger();
    EXPECT_EQ(modes, (std::vector<int>{1, 0}));
    // Commands with no target yet are off: the window opens nothing silently.
    EXPECT_FALSE(action("mnuFileImport")->isEnabled());
}

TEST(Commands, TheNavigatorFollowsItsItemAndButtonAndTheZoom) {
    Project p;
    p.w.GetToolBarItem("Navi", 0)->trigger();
    EXPECT_TRUE(modNavi::NavigatorLoaded());
    EXPECT_TRUE(p.w.menuItem("mnuViewNavi")->isChecked());
    EXPECT_TRUE(p.w.GetToolBarItem("Navi", 0)->isChecked());
    p.c().put_Zoom(5000);
    QApplication::processEvents();
    const QRectF frame = modNavi::Navigator(p.w.mainHost()).lastFrame();
    p.c().put_Zoom(50000);
    QApplication::processEvents();
    EXPECT_NE(modNavi::Navigator(p.w.mainHost()).lastFrame(), frame);
    // Its close box releases both.
    modNavi::Navigator(p.w.mainHost()).close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(p.w.menuItem("mnuViewNavi")->isChecked());
    EXPECT_FALSE(p.w.GetToolBarItem("Navi", 0)->isChecked());
    p.w.menuItem("mnuViewNavi")->trigger();
    p.w.menuItem("mnuViewNavi")->trigger();
    EXPECT_FALSE(modNavi::NavigatorLoaded());
}

TEST(Commands, TheRedrawButtonReturnsToTheBaseModeTheMenuItemDoesNot) {
    Project p;
    p.w.SetRunMode(10);
    p.w.SetRunMode(250);
    p.w.menuItem("mnuMapRedraw")->trigger();
    EXPECT_EQ(p.w.CurrentRunMode, 250);
    p.w.GetToolBarItem("Redraw", 0)->trigger();
    EXPECT_EQ(p.w.CurrentRunMode, 10);
}

TEST(Commands, TheAddressSearchWithoutItsComponentSaysSo) {
    Project p;
    p.w.kvrAddr.reset();
    p.w.menuItem("mnuAddress")->trigger();
    ASSERT_EQ(p.rec.boxes().size(), 1u);
    EXPECT_EQ(p.rec.boxes()[0].text,
              "住所検索機能は一部の環境ファイルが\r\n正常にインストールされていないため使用することができません。");
    p.rec.clear();
    // A picked address is converted into the project's plane and becomes the view's centre:
    // the origin of zone IX (36°N, 139°50'E) and a point 0.01° north and east of it.
    // Expected figures from cs2cs EPSG:6668 to EPSG:6677.
    G::ProjCoordType = 9;
    const auto datum = G::ProjDatum;
    const auto importDatum = G::ImportDatumIsWorld;
    G::ProjDatum = 1;
    G::ImportDatumIsWorld = 1;
    struct Case {
        double lat, lon, x, y;  // x east, y north, metres
    } cases[] = {{36.0, 139.0 + 50.0 / 60.0, 0, 0}, {36.01, 139.0 + 50.0 / 60.0 + 0.01, 901.43, 1109.53}};
    for (const Case& c : cases) {
        p.w.kvrAddr_SelectAddress(c.lat, c.lon);
        const auto [cx, cy] = p.w.viewCentre();
        EXPECT_NEAR(cx, c.x, 1) << c.lat;
        EXPECT_NEAR(cy, c.y, 1) << c.lat;
    }
    G::ProjDatum = datum;
    G::ImportDatumIsWorld = importDatum;
}

// The system's browser as the help command reaches it.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

TEST(Commands, HelpOpensTheProgramsHelpPage) {
    Project p;
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    // Without its page the command says so rather than doing nothing.
    p.w.menuItem("mnuHelpView")->trigger();
    EXPECT_TRUE(catcher.urls.empty());
    ASSERT_EQ(p.rec.boxes().size(), 1u);
    EXPECT_EQ(p.rec.boxes()[0].text.rfind("ヘルプを表示できません。", 0), 0u);
    std::filesystem::create_directories(p.dir / "help");
    test::writeFile(p.dir / "help" / "index.html", "<html></html>");
    p.w.menuItem("mnuHelpView")->trigger();
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(catcher.urls[0].toLocalFile().toStdString(), (p.dir / "help" / "index.html").string());
    EXPECT_EQ(p.rec.boxes().size(), 1u);
    // The shipped program folder has the page.
    EXPECT_TRUE(std::filesystem::exists(test::binDir() / "help" / "index.html"));
}

}  // namespace
}  // namespace dorn::mainwindow

#include "events_test.moc"
