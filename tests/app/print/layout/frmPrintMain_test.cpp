// The layout editor offscreen on the real map control: a new layout opened as the layout
// list opens it, the page it draws, the layout's own visibility, closing and giving the map
// back, the keys, the scale box, the changed mark and the closing question.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "app/layers/bridge/modBridge.h"
#include "app/print/layout/frmPrintMain.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/objects/clsText.h"
#include "app/printobjects/objects/print_routines.h"
#include "app/startup/project_events.h"
#include "common/ui/formdriver.h"
#include "common/vb/error.h"
#include "common/ui/page_preview.h"
#include "tests/app/print/layout/print_fixture.h"

namespace dorn::testing {
namespace {

using namespace printobjects;
namespace fs = std::filesystem;

// An object whose drawing fails.
struct Failing : PrintObject {
    // The error is raised as InvalidCall, whose number is the 5 in brackets that the overlay test
    // expects after the message in the box.
    void Draw() override { throw vb::Error(vb::InvalidCall, "描画できません"); }
    void SetDragStartXY(float, float) override {}
    std::int16_t HitTest(float, float) override { return kHitNone; }
    void ChangeSize(std::int16_t, float, float) override {}
    std::string ClassName() const override { return "Failing"; }
    std::unique_ptr<PrintObject> Clone() const override { return nullptr; }
};

// The order of use is SetUp, newLayout, then any changes to the layout or its objects, then run.
// What a test sets between newLayout and run is what the editor finds when it opens.
class Editor : public PrintFixture {
protected:
    // The indexes addLayer returned, which serve both entry() here and Visibility.Layers in the
    // tests.
    std::int32_t roads = 0, labels = 0, ranged = 0;

    void SetUp() override {
        PrintFixture::SetUp();
        G::MainTitle = "Dorn";
        mainWindow.resize(300, 200);
        mainWindow.show();
        // A road layer with lines across the view, a label-only layer with a label field and a
        // layer whose range starts at the layout's scale.
        roads = addLayer("ROAD", 2);
        // Six slanting lines, 200 units wide and 1400 high, each 150 further right than the last:
        // the first runs from x -400 to -200, the last from 350 to 550. The page picture therefore
        // has dark pixels to count wherever its centre lies near the origin.
        for (int k = 0; k < 6; ++k)
            addFeature("ROAD", 1, k + 1, 2, {-400.0 + k * 150, -200.0 + k * 150}, {-700.0, 700.0});
        labels = addLayer("LAB", 1);
        entry(labels).IsLabelOnly = true;
        entry(labels).AtrLabNo = 1;
        addFeature("LAB", 1, 1, 1, {10.0}, {10.0});
        addFeature("LAB_LABEL", 1, 1, 1, {10.0}, {20.0});
        ranged = addLayer("RNG", 1);
        // At the main map's 5000 this layer is out of its range, and at the layout's usual 10000
        // it sits exactly on the lower end. One layer thus shows both that the end is included and
        // that closing brings the main map's visibility back.
        entry(ranged).MinScale = 10000;
        entry(ranged).MaxScale = vb::Currency::fromDouble(20000);
        addFeature("RNG", 1, 1, 1, {30.0}, {30.0});
        // Two rasters, loaded by view.
        G::RasterSettings.resize(2);
        map.KvrInitRast(10);
        const std::string png = image("a.png", 1, 1);
        rasterRow(1, "RST0001", png, 0, 0, 100, 100);
        // At y 600 to 700 this image lies below the window, which at zoom 5000 reaches only 250
        // units up and down from y 25. The page frame at 10000 is about 2970 units high and does
        // take it in.
        rasterRow(2, "RST0002", png, 0, 600, 100, 700);
        G::RasterDrawMode = true;
        map.KvrMapJumpToXY(50, 25);
        map.put_Zoom(5000);
        // Applied before the editor exists, so the main map starts with the visibility of its own
        // zoom, and the state after closing can be compared with it.
        modBridge::ApplyLayerSettings(map, 0, true);
        editor = std::make_unique<frmPrintMain>(&mainWindow);
    }

    // What the layout list does for a new layout before the editor is shown.
    void newLayout(double zoom = 10000) {
        modPrint::BorrowMainMap(*services);
        // Pixel (100, 50) is the middle of the 200 x 100 window, so the layout takes over the main
        // map's centre, about (50, 25).
        editor->m_Layout.X = map.KvrGetScreenPosX(100);
        editor->m_Layout.Y = map.KvrGetScreenPosY(50);
        editor->m_Layout.Zoom = vb::Currency::fromDouble(zoom);
        editor->m_Layout.Name = "印刷設定1";
        // The number comes from the time of day in seconds: 9:00:00 gives 9 x 3600 = 32400, the
        // key the saving test looks for.
        editor->m_Layout.Number = modPrint::NewPrintNo(QTime(9, 0, 0));
        editor->ClearObj();
        editor->ClearMargin();
        editor->m_Layout.MarginShow = true;
        editor->m_Layout.MarginType = true;
        // Tests that switch a layer or raster off change these entries after this call, since it
        // fills the whole visibility anew.
        editor->m_Layout.Visibility = modPrint::LoadPrintLayers(false, 0);
    }
    // Opens the editor, runs the steps while it is shown, and closes it if they did not.
    void run(const std::function<void()>& steps, bool close = true) {
        // exec() blocks until the editor closes, so the steps are queued first and run from inside
        // its event loop. Capturing by reference is sound because run does not return before exec
        // does. An ASSERT that fails in the steps leaves only their own function, so the close
        // below still follows.
        QTimer::singleShot(0, editor.get(), [&] {
            steps();
            // Closing a changed layout asks a question, so a test that leaves the layout changed
            // queues an answer as its last step. With close set to false the steps must close the
            // editor themselves, or exec() does not return.
            if (close && editor->isVisible()) editor->close();
        });
        editor->exec();
    }
    std::string caption() const { return editor->windowTitle().toStdString(); }
    // The rectangles of the last overlay pass, left, top, right, bottom.
    std::vector<std::array<double, 4>> overlayRects() const {
        // Other overlay commands are passed over, and the rectangles keep the order in which they
        // were drawn, which the tests rely on when they index them.
        std::vector<std::array<double, 4>> out;
        for (const auto& c : editor->Page().overlay().commands)
            if (c.op == ui::PageCommand::Op::Rect) out.push_back({c.v[0], c.v[1], c.v[2], c.v[3]});
        return out;
    }
    template <class T>
    T& add() {
        // The layout takes ownership, and the reference is good only while it keeps the object, so
        // tests use it before the editor closes. Appending directly skips AddObject, so the object
        // is not moved to a cascade position.
        auto o = std::make_unique<T>();
        T& ref = *o;
        editor->m_Layout.Objects.append(std::move(o));
        return ref;
    }
};

// Follows one layout through its whole life: opening, the page and its overlay, the visibility on
// the map, closing, and the main map as it was before.
TEST_F(Editor, ANewLayoutShowsTheMapUnderItsMarginsWithTheLayoutsVisibility) {
    newLayout();
    editor->m_Layout.Visibility.Layers[static_cast<std::size_t>(roads)].Draw = true;
    // Read before the editor opens, while the map still has its own centre, for the comparison
    // after closing.
    const double savedX = map.KvrGetScreenPosX(100), savedY = map.KvrGetScreenPosY(50);
    run([&] {
        EXPECT_TRUE(editor->m_isOpen);
        EXPECT_EQ(caption(), "印刷設定1 - Dorn [定型印刷]");
        EXPECT_EQ(editor->cmbScale->currentText(), "10000");
        EXPECT_FALSE(mainWindow.isEnabled());
        EXPECT_FALSE(map.widget()->isVisible());
        // The frame is drawn at the layout's centre and scale over the whole page.
        const auto draws = rec.callsOf("KvrUserDcDrawEx");
        ASSERT_FALSE(draws.empty());
        // The last draw is taken because opening may draw more than once. Arguments count from 0:
        // 3 and 4 are the lower and right edges of the page in pixels (297 mm and 210 mm), 5 is
        // the centre's X and 7 the scale.
        const auto& d = draws.back();
        EXPECT_EQ(d.integer(3), 1123);  // bottom: A4 at 96 dots an inch
        EXPECT_EQ(d.integer(4), 794);
        EXPECT_DOUBLE_EQ(d.number(5), editor->m_Layout.X);
        EXPECT_EQ(d.integer(7), 10000);
        const QImage& mapLayer = editor->Page().mapLayer();
        // Every second pixel in both directions is sampled, a quarter of the picture. The limit of
        // 50 only tells drawn roads from a blank page, so line width and smoothing do not matter.
        int dark = 0;
        for (int y = 0; y < mapLayer.height(); y += 2)
            for (int x = 0; x < mapLayer.width(); x += 2) dark += qGray(mapLayer.pixel(x, y)) < 128;
        EXPECT_GT(dark, 50) << "the roads are on the page";
        // White margins of 10, 10, 15, 13 mm and the frame inside them.
        const double W = editor->Page().pageWidth(), H = editor->Page().pageHeight();
        const auto rects = overlayRects();
        ASSERT_EQ(rects.size(), 5u);
        // Rectangles are in twips, 1440 to the inch: 10 mm is 567, 15 mm is 850 and 13 mm is 737.
        // The strips come in the order left, right, top, bottom, and run to 1.1 times the page so
        // that no uncovered line is left at its far edges.
        EXPECT_EQ(rects[0], (std::array<double, 4>{0, 0, 567, 1.1 * H}));
        EXPECT_EQ(rects[1], (std::array<double, 4>{W - 567, 0, 1.1 * W, 1.1 * H}));
        EXPECT_EQ(rects[2], (std::array<double, 4>{0, 0, 1.1 * W, 850}));
        EXPECT_EQ(rects[3], (std::array<double, 4>{0, H - 737, 1.1 * W, 1.1 * H}));
        EXPECT_EQ(rects[4], (std::array<double, 4>{567, 850, W - 567, H - 737}));
        // The layout's visibility: labels alone for the label-only layer, the range's lower
        // end included.
        EXPECT_FALSE(layer("LAB")->display);
        EXPECT_TRUE(layer("LAB_LABEL")->display);
        EXPECT_TRUE(layer("RNG")->display);
        EXPECT_TRUE(loaded(1));
        EXPECT_TRUE(loaded(2)) << "in the page frame beyond the window";
        // To look at it on a display:
        //   xvfb-run -a sh -c 'DORN_LOOK_SECONDS=4 build/tests/print_layout_test
        //     --gtest_filter=*ANewLayout* & sleep 3; import -window root shot.png'
        if (const char* look = std::getenv("DORN_LOOK_SECONDS")) QTest::qWait(std::atoi(look) * 1000);
        // Only the saving is checked; the picture is there for a person to look at.
        const QImage shot = editor->grab().toImage();
        EXPECT_TRUE(shot.save(QString::fromStdString((test::outputDir() / "print_layout_editor.png").string())));
    });
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->m_isOpen);
    EXPECT_FALSE(editor->m_isLoad);
    // Closing drops the number 32400 that newLayout gave the layout.
    EXPECT_EQ(editor->m_Layout.Number, 0);
    EXPECT_TRUE(boxes.boxes().empty()) << "no change, no question";
    // The main map is back: its centre, zoom, visibility, drawing, window and rasters.
    EXPECT_EQ(map.get_Zoom(), 5000);
    // The window shows 1000 units over 200 pixels, so the tolerance of 5 units is one pixel.
    EXPECT_NEAR(map.KvrGetScreenPosX(100), savedX, 5);
    EXPECT_NEAR(map.KvrGetScreenPosY(50), savedY, 5);
    EXPECT_FALSE(layer("RNG")->display) << "out of its range at the main map's zoom";
    EXPECT_TRUE(layer("ROAD")->display);
    EXPECT_TRUE(map.get_MapDraw());
    EXPECT_FALSE(map.widget()->isHidden());
    EXPECT_TRUE(mainWindow.isEnabled());
    // Exactly one call of each: giving the map back must neither be left out nor run twice on the
    // way out.
    EXPECT_EQ(services->clearMapCanvasCalls, 1);
    EXPECT_EQ(services->clearRectCalls, 1);
    EXPECT_EQ(services->setMapCalls, 1);
    EXPECT_TRUE(editor->m_Layout.Visibility.Layers.empty());
}

// The layout has the main map's own scale here, so the road layer's disappearance can come only
// from the layout's visibility. Closing must show the layer again.
TEST_F(Editor, TheLayoutHidesWhatTheMainMapShows) {
    newLayout(5000);
    editor->m_Layout.Visibility.Layers[static_cast<std::size_t>(roads)].Draw = false;
    editor->m_Layout.Visibility.Rasters[1].Draw = false;
    run([&] {
        EXPECT_FALSE(layer("ROAD")->display);
        EXPECT_FALSE(layer("RNG")->display) << "below its range";
        // The layout's choice affects display alone: the image is still loaded, then kept hidden.
        EXPECT_TRUE(loaded(1));
        EXPECT_FALSE(shown(1)) << "a fresh image follows the layout";
    });
    EXPECT_TRUE(layer("ROAD")->display);
}

// The temp folder is shared, so closing may delete only the pictures copied during this session. A
// file that was there before and the folder's marker must both survive.
TEST_F(Editor, ClosingRemovesOnlyTheCopiesMadeWhileOpen) {
    newLayout();
    const fs::path others = imgDir / "temp" / "someone.else.png";
    std::ofstream(others) << "x";
    const std::string source = image("chosen.png", 4, 4);
    fs::path copy;
    run([&] {
        const auto c = CopyPictureToTemp(source);
        ASSERT_TRUE(c);
        // Kept outside the steps because the file can be checked only after the editor has closed.
        copy = *c;
    });
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(others));
    EXPECT_TRUE(fs::exists(imgDir / "temp" / "!! ここに保存しないで下さい !!"));
}

// With two objects selected, only the one with the lower index moves.
TEST_F(Editor, ArrowKeysMoveTheFirstSelectedObjectAndMarkTheLayout) {
    newLayout();
    auto& lower = add<clsText>();
    auto& upper = add<clsText>();
    lower.Selected = upper.Selected = true;
    const std::int32_t top = lower.Top, left = lower.Left;
    run([&] {
        QTest::keyClick(editor->VSPrv, Qt::Key_Down);
        QTest::keyClick(editor->VSPrv, Qt::Key_Right);
        QTest::keyClick(editor->VSPrv, Qt::Key_Right);
        // One key press moves by 15 twips, one pixel at 96 dots an inch: one press down adds 15
        // and two to the right add 30.
        EXPECT_EQ(lower.Top, top + 15);
        EXPECT_EQ(lower.Left, left + 30);
        EXPECT_EQ(upper.Top, top);
        EXPECT_TRUE(editor->m_Dirty);
        EXPECT_EQ(caption(), "印刷設定1 *- Dorn [定型印刷]");
        // Escape leaves leader placement and never closes the editor.
        editor->m_PickLinePoint = true;
        editor->VSPrv->setMousePointer(2);
        QTest::keyClick(editor->VSPrv, Qt::Key_Escape);
        EXPECT_FALSE(editor->m_PickLinePoint);
        EXPECT_EQ(editor->VSPrv->mousePointer(), 1);
        EXPECT_TRUE(editor->isVisible());
        QTest::keyPress(editor->VSPrv, Qt::Key_Control, Qt::ControlModifier);
        EXPECT_TRUE(editor->m_CtrlDown);
        QTest::keyRelease(editor->VSPrv, Qt::Key_Control);
        EXPECT_FALSE(editor->m_CtrlDown);
        // The moves changed the layout, so the close in run will ask its question; No lets the
        // editor go without saving.
        boxes.answer(ui::ResNo);
    });
}

TEST_F(Editor, TheScaleBoxTakesOnlyScales) {
    newLayout();
    run([&] {
        QLineEdit& box = *editor->cmbScale->lineEdit();
        struct Case {
            const char* typed;
            const char* shown;
            double zoom;
        };
        // Each refused entry puts the old scale back in the box and leaves the layout unmarked.
        // The last row is a valid number but equals the current scale, so it changes nothing
        // either.
        const Case refused[] = {{"abc", "10000", 10000}, {"", "10000", 10000}, {"0", "10000", 10000},
                                {"-50", "10000", 10000}, {"10000", "10000", 10000}};
        for (const Case& c : refused) {
            ui::driver::replaceText(box, QString::fromUtf8(c.typed));
            QTest::keyClick(&box, Qt::Key_Return);
            EXPECT_EQ(editor->cmbScale->currentText().toStdString(), c.shown) << c.typed;
            EXPECT_EQ(editor->m_Layout.Zoom.toDouble(), c.zoom) << c.typed;
            EXPECT_FALSE(editor->m_Dirty) << c.typed;
        }
        // Leaving the box with a new scale redraws the map frame only.
        ui::driver::replaceText(box, QStringLiteral("2500"));
        rec.clear();
        // The same event with two different reasons: a context menu takes the focus for a moment
        // and must not apply a half-typed scale, while a click on the page must.
        QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(&box, &toMenu);
        EXPECT_EQ(editor->m_Layout.Zoom.toDouble(), 10000) << "a menu over the box takes no focus";
        QFocusEvent toPage(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(&box, &toPage);
        EXPECT_EQ(editor->m_Layout.Zoom.toDouble(), 2500);
        // This flag makes the next press on a move button start no repeat; the toolbar test covers
        // that side.
        EXPECT_TRUE(editor->m_ScaleApplied);
        ASSERT_EQ(rec.count("KvrUserDcDrawEx"), 1);
        EXPECT_EQ(rec.callsOf("KvrUserDcDrawEx")[0].integer(7), 2500);
        // Choosing the preset of the current scale still marks the layout.
        editor->m_Dirty = false;
        editor->m_Layout.Zoom = vb::Currency::fromDouble(2500);
        // The third entry of the list is 2500, the scale already in force. Typing the current
        // scale leaves the layout unmarked, but picking it from the list marks it.
        ui::driver::pickItem(*editor->cmbScale, 2);
        EXPECT_EQ(editor->m_Layout.Zoom.toDouble(), 2500);
        EXPECT_TRUE(editor->m_Dirty);
        // Enter applies a different scale at once.
        ui::driver::replaceText(box, QStringLiteral("50000"));
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(editor->m_Layout.Zoom.toDouble(), 50000);
        boxes.answer(ui::ResNo);
    });
}

// The three answers are tried in one run, from the one that changes nothing to the one that
// closes. The steps close the editor themselves, so run is told not to.
TEST_F(Editor, TheClosingQuestionsAnswers) {
    newLayout();
    add<clsText>();
    run(
        [&] {
            editor->SetDirty();
            // A second call must not add a second star to the caption.
            editor->SetDirty();
            EXPECT_EQ(caption(), "印刷設定1 *- Dorn [定型印刷]");
            // Cancel keeps everything.
            boxes.answer(ui::ResCancel);
            editor->close();
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, "印刷設定1 は変更されています。\r\n保存しますか？");
            EXPECT_EQ(boxes.boxes()[0].title, "Dorn");
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(caption(), "印刷設定1 *- Dorn [定型印刷]");
            // Yes with a save that fails keeps the editor open with its changes.
            sqlite3_exec(db().handle(), "ALTER TABLE [T_印刷] RENAME TO [T_印刷_]", nullptr, nullptr, nullptr);
            boxes.answer(ui::ResYes);
            editor->close();
            EXPECT_TRUE(editor->isVisible());
            EXPECT_TRUE(editor->m_Dirty);
            sqlite3_exec(db().handle(), "ALTER TABLE [T_印刷_] RENAME TO [T_印刷]", nullptr, nullptr, nullptr);
            // Yes saves and closes.
            boxes.clear();
            boxes.answer(ui::ResYes);
            editor->close();
            EXPECT_FALSE(editor->isVisible());
        },
        false);
    // The layout's number, 32400 from nine o'clock, is the key, and the one row is the text object
    // added at the start.
    auto rs = db().OpenRecordset("SELECT COUNT(*) FROM [T_印刷テキスト] WHERE [No]=32400", dao::RecordsetType::Snapshot);
    EXPECT_EQ(rs->Get(0).toInt(), 1);
    EXPECT_TRUE(G::IsModified);
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(Editor, NoClosesWithoutWriting) {
    newLayout();
    run([&] {
        editor->SetDirty();
        boxes.answer(ui::ResNo);
        editor->close();
        EXPECT_FALSE(editor->isVisible());
    });
    // The whole table is counted, because nothing else in this test saves a layout.
    auto rs = db().OpenRecordset("SELECT COUNT(*) FROM [T_印刷]", dao::RecordsetType::Snapshot);
    EXPECT_EQ(rs->Get(0).toInt(), 0);
}

// RedrawObject returns whether the overlay was drawn. A disabled editor or a running save makes it
// return false, and passing true draws in spite of the disabled state.
TEST_F(Editor, TheOverlayPassIsSkippedWhileADialogHoldsTheEditor) {
    newLayout();
    editor->m_Layout.MLeft = editor->m_Layout.MRight = editor->m_Layout.MTop = editor->m_Layout.MBottom = 0;
    run([&] {
        const double W = editor->Page().pageWidth(), H = editor->Page().pageHeight();
        // Zero margins: strips of no width, the frame along the page's edge.
        EXPECT_TRUE(editor->RedrawObject(false));
        auto rects = overlayRects();
        ASSERT_EQ(rects.size(), 5u);
        EXPECT_EQ(rects[4], (std::array<double, 4>{0, 0, W, H}));
        editor->setEnabled(false);
        rec.clear();
        EXPECT_FALSE(editor->RedrawObject(false));
        editor->m_Layout.MarginShow = false;
        EXPECT_TRUE(editor->RedrawObject(true));
        EXPECT_TRUE(overlayRects().empty()) << "a frame only with white margins";
        EXPECT_EQ(rec.count("KvrUserDcDrawEx"), 0) << "the overlay never draws the map";
        editor->setEnabled(true);
        editor->m_Saving = true;
        EXPECT_FALSE(editor->RedrawObject(false));
        editor->m_Saving = false;
        // An object that fails to draw: the error box, false, and the page usable again.
        add<Failing>();
        EXPECT_FALSE(editor->Redraw());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        // The message is the one Failing throws, followed by its error number.
        EXPECT_EQ(boxes.boxes()[0].text, "描画できません(5)");
        EXPECT_FALSE(editor->Page().inOverlay());
        // Takes the failing object off the end again, since each later redraw would fail on it,
        // and shows that one failure leaves nothing behind.
        editor->m_Layout.Objects.resize(editor->m_Layout.Objects.UBound() - 1);
        EXPECT_TRUE(editor->Redraw());
    });
}

TEST_F(Editor, MinimizedNothingIsDrawnAndRestoredThePageIs) {
    newLayout();
    run([&] {
        rec.clear();
        editor->showMinimized();
        // The resize would normally bring a redraw; while the editor is minimized it must not.
        editor->resize(700, 600);
        QApplication::processEvents();
        EXPECT_EQ(rec.count("KvrUserDcDrawEx"), 0);
        editor->showNormal();
        QApplication::processEvents();
        // At least one draw, not exactly one, since restoring can bring more than one resize or
        // paint.
        EXPECT_GE(rec.count("KvrUserDcDrawEx"), 1);
    });
}

// Both images of the fixture now name a missing file and the third row has an unknown code, which
// makes the 3 in the message. One box sums up the failures instead of one box for each image.
TEST_F(Editor, ImagesThatCannotBeLoadedAreReportedOnce) {
    db().Execute("UPDATE [T_ラスタ] SET [FileName]='missing.png'");
    rasterRow(3, "RST9999", "x.png", 0, 0, 10, 10);  // a code of no raster: failing at every pass
    newLayout();
    run([&] {
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find("3 件"), std::string::npos) << boxes.boxes()[0].text;
        EXPECT_EQ(editor->m_Raster.zoom, 10000) << "the pass went through";
        // Forces another pass in which rows fail again; the count of boxes must stay at one.
        editor->ClearRect();
        editor->Redraw();
        EXPECT_EQ(boxes.boxes().size(), 1u);
    });
}

TEST_F(Editor, OpeningBindsLegendsToTheMainMapAndItsLineTypes) {
    newLayout();
    auto& legend = add<clsLegend>();
    // Emptied first, so the road entry is the only sample the legend draws.
    legend.ClearList();
    legend.AddList("道路", IconLine, 1, 0xFF, "");
    auto& text = add<clsText>();
    text.Selected = legend.Selected = true;
    run([&] {
        const auto lines = rec.callsOf("KvrDrawLine");
        ASSERT_FALSE(lines.empty()) << "the legend draws its line sample through the main map";
        // The legend entry stores position 1 in the list of line types, and the map must be given
        // the code found there, 11, not the position itself.
        EXPECT_EQ(lines.back().integer(9), 11) << "line type code of position 1";
        editor->m_PickLinePoint = true;
        editor->VSPrv->setMousePointer(2);
        // Deselecting also ends the placing of a leader line and restores the pointer, as Escape
        // does.
        editor->DeselectObj();
        EXPECT_FALSE(text.Selected || legend.Selected);
        EXPECT_FALSE(editor->m_PickLinePoint);
        EXPECT_EQ(editor->VSPrv->mousePointer(), 1);
    });
}

TEST_F(Editor, TheScaleBarTakesTheFramesScale) {
    newLayout(25000);
    auto& scale = add<clsScale>();
    // The object is added before opening and knows no scale of its own; opening hands it the
    // layout's 25000.
    run([&] { EXPECT_EQ(scale.Zoom, 25000); });
}

TEST_F(Editor, NewObjectsCascadeAndRestartInsideThePage) {
    struct Case {
        std::int32_t n, left, top;
    };
    // Object n goes 200 x n twips right and down while it fits. For 47 that is 9400, and 9400 +
    // 2500 = 11900 still fits the A4 width of about 11906; 48 would reach 12100. The next run
    // starts at the top again, 200 further right: 48 at (400, 200), and 47 objects later 95 at
    // (600, 200).
    const Case cases[] = {{1, 200, 200}, {3, 600, 600}, {47, 9400, 9400}, {48, 400, 200}, {49, 600, 400},
                          {95, 600, 200}};
    for (const Case& c : cases) {
        clsRect r;  // 2500 x 1500 at 0, 0 on an A4 page
        editor->FitObjectToPage(r, c.n);
        EXPECT_EQ(r.Left, c.left) << c.n;
        EXPECT_EQ(r.Top, c.top) << c.n;
        EXPECT_EQ(r.Width, 2500);
    }
    editor->ClearObj();
    editor->AddObject(std::make_unique<clsRect>());
    ASSERT_EQ(editor->m_Layout.Objects.UBound(), 1);
    // Slot 0 stays empty and objects count from 1, so UBound is also the number of objects.
    EXPECT_EQ(editor->m_Layout.Objects[0], nullptr);
    EXPECT_EQ(dynamic_cast<clsRect&>(*editor->m_Layout.Objects[1]).Left, 200);
    // AddObject leaves the layout unmarked; the Insert commands are what mark it.
    EXPECT_FALSE(editor->m_Dirty);
}

}  // namespace
}  // namespace dorn::testing
