/*
 * Runs the page settings commands against a real frmPrintMain and checks what they leave in its
 * layout, its page and its dirty flag. The commands open modal dialogs and return only when these
 * close, so a test first queues its clicks with onDialog, then calls the command, then checks the
 * seen flag to be sure that the dialog came up. The fixture puts a selected rectangle at index 1
 * of the layout's objects. It shows which commands clear the selection, and it makes 2 the first
 * index for objects that a test adds.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "app/print/layout/frmPrintMain.h"
#include "app/print/layout/modPrint.h"
#include "app/print/layout/frmPrintMain_settings.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/settings/frmPrintLayer.h"
#include "app/printobjects/settings/frmPrintMargin.h"
#include "app/printobjects/settings/frmPrintNorth.h"
#include "app/printobjects/settings/frmPrintScale.h"
#include "app/startup/modGlobal.h"
#include "common/ui/dialogs.h"
#include "common/ui/formdriver.h"
#include "common/ui/messagebox.h"
#include "common/ui/numberbox.h"

using namespace dorn;
namespace S = dorn::modPageSettings;
namespace G = dorn::modGlobal;
namespace drv = dorn::ui::driver;
using printobjects::clsNorth;
using printobjects::clsScale;

namespace {

// Runs act on the modal dialog the next command opens, then closes it if act did not.
template <class Dialog>
void onDialog(std::function<void(Dialog&)> act, bool& seen) {
    // The timer fires once an event loop runs, which is the dialog's own loop inside the command,
    // so onDialog has to come before the command. act is captured by copy because onDialog has
    // returned by then; seen is held by reference and must live until the command is done.
    QTimer::singleShot(0, [act, &seen] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // With no modal dialog, or one of another class, seen stays false and the test's check on
        // it fails.
        if (!d) return;
        seen = true;
        act(*d);
        // Without this the command would not return when act leaves the dialog open.
        if (d->isVisible()) d->reject();
    });
}

class PageSettingsCommands : public ::testing::Test {
protected:
    void SetUp() override {
        f.m_Layout.Name = "図面";
        // The scale bar test expects this value to arrive in the bar it edits.
        f.m_Layout.Zoom = vb::Currency::fromDouble(5000);
        auto rect = std::make_unique<printobjects::clsRect>();
        rect->Initialize(&f, &f.Page());
        rect->Selected = true;
        f.m_Layout.Objects.append(std::move(rect));
    }
    void TearDown() override {
        // The layer and raster lists are global, so entries from one test would otherwise still be
        // there in the next.
        G::Layers.reset();
        G::RasterSettings.reset();
    }
    bool selected() const { return f.m_Layout.Objects[1]->Selected; }

    frmPrintMain f;
    ui::MessageBoxRecorder boxes;
    ui::DialogRecorder dialogs;
};

}  // namespace

TEST_F(PageSettingsCommands, NorthArrowIsAppendedOnceAndEditedNextTime) {
    bool seen = false;
    onDialog<frmPrintNorth>([](frmPrintNorth&) {}, seen);  // closed at once
    S::mnuSettingNorth_Click(f);
    ASSERT_TRUE(seen);
    // The arrow was added although its dialog was closed without applying; it merely stays hidden.
    ASSERT_EQ(f.m_Layout.Objects.UBound(), 2);
    // The pointer stays good for the second half, since the list holds the object through a smart
    // pointer and the same arrow is edited again.
    auto* arrow = dynamic_cast<clsNorth*>(f.m_Layout.Objects[2].get());
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->Show);
    EXPECT_FALSE(selected());  // the selection is cleared first

    // Reset, or the true from the first dialog would hide a second one that never opened.
    seen = false;
    onDialog<frmPrintNorth>(
        [&](frmPrintNorth& d) {
            EXPECT_EQ(d.m_North, arrow);
            // A click toggles the box, so this turns the hidden arrow on.
            drv::click(*d.chkNorth);
            drv::replaceText(*d.imAngle, "30");
            drv::click(*d.cmdApply);
        },
        seen);
    S::mnuSettingNorth_Click(f);
    ASSERT_TRUE(seen);
    EXPECT_EQ(f.m_Layout.Objects.UBound(), 2);
    EXPECT_TRUE(arrow->Show);
    EXPECT_EQ(arrow->Angle(), 30);
    EXPECT_TRUE(f.m_Dirty);
}

TEST_F(PageSettingsCommands, OfTwoScaleBarsTheLowerIsEditedAndZoomFollowsTheLayout) {
    for (int k = 0; k < 2; ++k) {
        auto bar = std::make_unique<clsScale>();
        bar->Initialize(&f, &f.Page());
        f.m_Layout.Objects.append(std::move(bar));
    }
    // Lower means the smaller index: the bars sit at 2 and 3, after the rectangle.
    auto* lower = dynamic_cast<clsScale*>(f.m_Layout.Objects[2].get());
    bool seen = false;
    onDialog<frmPrintScale>(
        [&](frmPrintScale& d) {
            EXPECT_EQ(d.m_Scale, lower);
            // Nothing is typed before applying, so the 5000 found in the bar afterwards comes from
            // the layout.
            drv::click(*d.cmdApply);
        },
        seen);
    S::mnuSettingScale_Click(f);
    ASSERT_TRUE(seen);
    EXPECT_EQ(f.m_Layout.Objects.UBound(), 3);
    EXPECT_EQ(lower->Zoom, 5000);
    // The second bar keeps its initial 0, which shows that only one was edited.
    EXPECT_EQ(dynamic_cast<clsScale*>(f.m_Layout.Objects[3].get())->Zoom, 0);
    EXPECT_FALSE(selected());
}

TEST_F(PageSettingsCommands, MarginsGoBothWaysAndLeaveTheSelection) {
    // Four different margins, so that two sides mixed up would be noticed.
    f.m_Layout.MLeft = 10, f.m_Layout.MRight = 11, f.m_Layout.MTop = 15, f.m_Layout.MBottom = 13;
    f.m_Layout.MarginType = true, f.m_Layout.MarginShow = true;
    bool seen = false;
    onDialog<frmPrintMargin>(
        [&](frmPrintMargin& d) {
            EXPECT_EQ(d.imRight->value(), 11);
            EXPECT_TRUE(d.chkBorder->isChecked());
            drv::replaceText(*d.imTop, "20.5");
            // The box starts checked from MarginType, so one click clears that flag; MarginShow is
            // separate and has to stay true.
            drv::click(*d.chkBorder);
            drv::click(*d.cmdApply);
        },
        seen);
    S::mnuSettingMargin_Click(f);
    ASSERT_TRUE(seen);
    // The 20.5 typed above ends up as the whole number 20, not 21.
    EXPECT_EQ(f.m_Layout.MTop, 20);
    EXPECT_EQ(f.m_Layout.MRight, 11);
    EXPECT_FALSE(f.m_Layout.MarginType);
    EXPECT_TRUE(f.m_Layout.MarginShow);
    EXPECT_TRUE(f.m_Dirty);
    // Unlike the arrow and scale bar commands, this one keeps the rectangle selected.
    EXPECT_TRUE(selected());

    // Closed without applying: nothing changes.
    seen = false;
    onDialog<frmPrintMargin>([](frmPrintMargin& d) { drv::replaceText(*d.imTop, "50"); }, seen);
    S::mnuSettingMargin_Click(f);
    EXPECT_TRUE(seen);
    EXPECT_EQ(f.m_Layout.MTop, 20);
}

TEST_F(PageSettingsCommands, LayersWriteTheLayoutArraysAndLeaveTheSelection) {
    for (const char* code : {"A", "B"}) {
        LayerEntry e;
        e.Code = code;
        e.Name = std::string("G.") + code;
        e.Type = 2;
        G::Layers.append(e);
        // The layout's flags are matched to the global layers by index, so both lists grow
        // together.
        f.m_Layout.Visibility.Layers.append({code, false});
    }
    RasterSettingEntry r;
    r.Name = "写真";
    G::RasterSettings.append(r);
    f.m_Layout.Visibility.Rasters.append({"写真", false});
    bool seen = false;
    onDialog<frmPrintLayer>(
        [&](frmPrintLayer& d) {
            // The seven nodes are the root, All, the group G shared by both layer names, the two
            // layers, the raster group and its one raster.
            EXPECT_EQ(d.Tree().Nodes().size(), 7u);
            // Everything starts hidden, so one click on All switches both layers and the raster
            // on.
            drv::clickNode(*d.xTreeView, "All");
            drv::click(*d.cmdApply);
        },
        seen);
    S::mnuSettingLayer_Click(f);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(f.m_Layout.Visibility.Layers[1].Draw);
    EXPECT_TRUE(f.m_Layout.Visibility.Layers[2].Draw);
    EXPECT_TRUE(f.m_Layout.Visibility.Rasters[1].Draw);
    EXPECT_TRUE(f.m_Dirty);
    EXPECT_TRUE(selected());
}

TEST_F(PageSettingsCommands, PrinterSetupMarksOnlyWhenConfirmedAndAlwaysRedraws) {
    // A shown arrow makes the overlay pass visible in the page's recording.
    auto arrow = std::make_unique<clsNorth>();
    arrow->Initialize(&f, &f.Page());
    arrow->Show = true;
    f.m_Layout.Objects.append(std::move(arrow));
    f.show();
    // An empty overlay at this point makes the later check prove that the command itself redrew
    // it.
    ASSERT_TRUE(f.Page().overlay().commands.empty());
    S::mnuFileSetting_Click(f);  // cancelled: the recorder's queue is empty
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].kind, ui::DialogKind::PrintSetup);
    // Cancelling leaves the layout unmarked, yet the overlay has been drawn.
    EXPECT_FALSE(f.m_Dirty);
    EXPECT_FALSE(f.Page().overlay().commands.empty());

    dialogs.answer(ui::DialogAnswer::withPrintSetup({"プリンタ2", 8, 2}));
    S::mnuFileSetting_Click(f);
    EXPECT_TRUE(f.m_Dirty);
    EXPECT_EQ(f.Page().device(), "プリンタ2");
    EXPECT_EQ(f.Page().paperSize(), 8);
    EXPECT_EQ(f.Page().orientation(), 2);
    f.hide();
}

TEST_F(PageSettingsCommands, MenuItemsAreEnabledAndReachTheirCommands) {
    for (QAction* a : {f.mnuFileSetting, f.mnuViewRef, f.mnuSettingLayer, f.mnuSettingMargin, f.mnuSettingScale,
                       f.mnuSettingNorth})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_EQ(f.mnuViewRef->shortcut(), QKeySequence(Qt::Key_F5));
    bool seen = false;
    onDialog<frmPrintScale>([](frmPrintScale&) {}, seen);
    // Goes through the menu action instead of calling the command, so the connection between them
    // is tested too. The layout has no scale bar yet, so the new one becomes the last object.
    f.mnuSettingScale->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(f.m_Layout.Objects[f.m_Layout.Objects.UBound()]->ClassName(), "Scale");
}

TEST_F(PageSettingsCommands, ObjectPropertiesOpenTheArrowAndBarEditorsOnly) {
    auto bar = std::make_unique<clsScale>();
    bar->Initialize(&f, &f.Page());
    // Taken before the move: the pointer changes hands but the bar itself stays where it is, so
    // the reference remains valid.
    clsScale& b = *bar;
    f.m_Layout.Objects.append(std::move(bar));
    bool seen = false;
    onDialog<frmPrintScale>([&](frmPrintScale& d) { EXPECT_EQ(d.m_Scale, &b); }, seen);
    EXPECT_TRUE(S::EditObjectSettings(f, b));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(selected());  // the properties command leaves the selection
    // No dialog is queued for this call, since a rectangle is turned down with false.
    EXPECT_FALSE(S::EditObjectSettings(f, *f.m_Layout.Objects[1]));  // a rectangle has its own editor
}
