/*
 * Drives the margin, scale bar and north arrow dialogs through their own widgets and checks what
 * reaches the layout. A test hands the form its data through public members, shows it, changes
 * boxes and presses a button; the members have to be set before show(), which loads them into the
 * controls. Apply writes the values back, and LayoutHost keeps the calls in order so that the
 * redraw and the change mark can be checked too. Cancel drops whatever was not applied.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/settings/frmPrintLayer.h"
#include "app/printobjects/settings/frmPrintMargin.h"
#include "app/printobjects/settings/frmPrintNorth.h"
#include "app/printobjects/settings/frmPrintScale.h"
#include "common/ui/dialogs.h"
#include "common/ui/formdriver.h"
#include "common/ui/messagebox.h"
#include "common/ui/numberbox.h"
#include "tests/app/printobjects/settings/layout_host.h"

using namespace dorn;
using dorn::testing::LayoutHost;
using dorn::testing::screenshot;
namespace drv = dorn::ui::driver;

namespace {

// What one apply of the scale or north dialog leaves in host.calls; the margin dialog records
// SetMargins ahead of these two.
const std::vector<std::string> kApplied = {"RedrawObject(True)", "SetDirty"};

// Fills the form's fields before showing it, because the boxes take their values from them on
// load. In PageMargins the fifth value goes with chkBorder and the sixth with chkWhite.
void open(frmPrintMargin& f, const PageMargins& m) {
    f.m_Left = m.Left, f.m_Right = m.Right, f.m_Top = m.Top, f.m_Bottom = m.Bottom;
    f.m_MarginType = m.MarginType, f.m_MarginShow = m.MarginShow;
    f.show();
}

}  // namespace

// A half goes to the even neighbour: 12.5 becomes 12 but 13.5 becomes 14, and 99.5 becomes 100,
// which is still within the box's limit.
TEST(PrintMargin, MarginsRoundHalvesToEven) {
    struct Case {
        const char* typed;
        std::int32_t mm;
    } cases[] = {{"12.5", 12}, {"13.5", 14}, {"12.6", 13}, {"0", 0}, {"100", 100}, {"99.5", 100}};
    // A new host for each value keeps host.calls down to the one apply checked below.
    for (const auto& c : cases) {
        LayoutHost host;
        frmPrintMargin f(host);
        open(f, {10, 10, 15, 13, false, true});
        drv::replaceText(*f.imLeft, c.typed);
        drv::replaceText(*f.imBottom, c.typed);
        drv::click(*f.cmdApply);
        EXPECT_EQ(host.margins, (PageMargins{c.mm, 10, 15, c.mm, false, true})) << c.typed;
        EXPECT_EQ(f.m_Left, c.mm);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"SetMargins", "RedrawObject(True)", "SetDirty"}));
        EXPECT_TRUE(f.isVisible());
    }
}

// chkWhite governs whether the boxes can be edited, not whether their values are written: an apply
// with it cleared still stores what the boxes hold.
TEST(PrintMargin, HiddenMarginsDisableTheBoxesYetApplyAll) {
    LayoutHost host;
    frmPrintMargin f(host);
    EXPECT_EQ(f.windowTitle(), "余白設定");
    open(f, {10, 10, 15, 13, false, false});  // a new layout
    screenshot(f, "frmPrintMargin_new");
    EXPECT_FALSE(f.chkWhite->isChecked());
    EXPECT_FALSE(f.chkBorder->isChecked());
    EXPECT_EQ(f.imTop->value(), 15);
    EXPECT_EQ(f.imBottom->value(), 13);
    EXPECT_EQ(f.imLeft->value(), 10);
    EXPECT_EQ(f.imRight->value(), 10);
    for (QWidget* w : std::initializer_list<QWidget*>{f.imTop, f.imBottom, f.imLeft, f.imRight, f.chkBorder, f.Label1[0],
                                                      f.Label1[1], f.Label1[2], f.Label1[3]})
        EXPECT_FALSE(w->isEnabled());
    drv::click(*f.chkWhite);
    EXPECT_TRUE(f.imTop->isEnabled());
    EXPECT_TRUE(f.chkBorder->isEnabled());
    drv::click(*f.chkBorder);
    drv::replaceText(*f.imRight, "22.4");
    screenshot(f, "frmPrintMargin_shown");
    // The second click clears chkWhite again, so the 22.4 typed before sits in a disabled box, and
    // the apply still rounds it to 22.
    drv::click(*f.chkWhite);
    EXPECT_FALSE(f.imRight->isEnabled());
    drv::click(*f.cmdApply);
    EXPECT_EQ(host.margins, (PageMargins{10, 22, 15, 13, true, false}));
    // Unchanged, an apply still redraws and marks.
    host.calls.clear();
    drv::click(*f.cmdApply);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"SetMargins", "RedrawObject(True)", "SetDirty"}));
    drv::click(*f.cmdCancel);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(host.margins, (PageMargins{10, 22, 15, 13, true, false}));
}

// The boxes run from 0 to 100, so 150 opens as 100 and -5 as 0. An apply with no edit then
// replaces the stored values by these bounds.
TEST(PrintMargin, StoredMarginsOutsideTheBoxesOpenAtTheirBounds) {
    LayoutHost host;
    frmPrintMargin f(host);
    open(f, {150, -5, 100, 0, true, true});
    EXPECT_EQ(f.imLeft->value(), 100);
    EXPECT_EQ(f.imRight->value(), 0);
    drv::click(*f.cmdApply);
    EXPECT_EQ(host.margins, (PageMargins{100, 0, 100, 0, true, true}));
}

// The form is given the bar's address, so the bar lives in the fixture and outlasts the forms made
// inside a test.
class PrintScaleTest : public ::testing::Test {
protected:
    LayoutHost host;
    printobjects::clsScale bar;
    ui::DialogRecorder dialogs;
    ui::MessageBoxRecorder boxes;
};

TEST_F(PrintScaleTest, NewBarOpensHiddenWithItsControlsDisabled) {
    frmPrintScale f(host);
    f.m_Scale = &bar;
    f.show();
    screenshot(f, "frmPrintScale_new");
    EXPECT_EQ(f.windowTitle(), "縮尺表示設定");
    EXPECT_FALSE(f.chkTitle->isChecked());
    EXPECT_FALSE(f.chkBorder->isChecked());
    EXPECT_EQ(f.imGrid->value(), 2);
    for (QWidget* w : std::initializer_list<QWidget*>{f.lblScale, f.imGrid, f.cmdFont[0], f.cmdFont[1]})
        EXPECT_FALSE(w->isEnabled());
    // The border box does not depend on chkTitle and stays usable while the bar is hidden.
    EXPECT_TRUE(f.chkBorder->isEnabled());
    drv::click(*f.chkTitle);
    for (QWidget* w : std::initializer_list<QWidget*>{f.lblScale, f.imGrid, f.cmdFont[0], f.cmdFont[1]})
        EXPECT_TRUE(w->isEnabled());
    screenshot(f, "frmPrintScale_shown");
    // Cleared again, the count shown is still written, and the bar hidden.
    drv::replaceText(*f.imGrid, "7");
    drv::click(*f.chkTitle);
    drv::click(*f.chkBorder);
    drv::click(*f.cmdApply);
    EXPECT_EQ(bar.Grid(), 7);
    EXPECT_FALSE(bar.Show);
    EXPECT_TRUE(bar.ShowBorder);
    EXPECT_EQ(host.calls, kApplied);
}

// The box takes 1 to 10: 0 and -3 open as 1, 12 as 10, and an apply without an edit writes that
// number into the bar.
TEST_F(PrintScaleTest, StoredCountOutsideTheBoxOpensAtItsBound) {
    for (auto [stored, shown] : {std::pair{0, 1}, std::pair{12, 10}, std::pair{-3, 1}}) {
        bar.setGrid(stored);
        bar.Show = true;
        frmPrintScale f(host);
        f.m_Scale = &bar;
        f.show();
        EXPECT_EQ(f.imGrid->value(), shown) << stored;
        drv::click(*f.cmdApply);
        EXPECT_EQ(bar.Grid(), shown);
        EXPECT_TRUE(bar.Show);  // not the box's design value
    }
}

// The form stays open while host.zoom changes, so the scale has to be read at each apply and not
// at load. Halves go to the even number: 2500.5 gives 2500, 2501.5 gives 2502.
TEST_F(PrintScaleTest, ApplyRefreshesZoomFromTheLayoutScale) {
    struct Case {
        double zoom;
        std::int32_t expected;
    } cases[] = {{2500, 2500}, {2500.5, 2500}, {2501.5, 2502}, {409.5, 410}, {850.5, 850}};
    frmPrintScale f(host);
    f.m_Scale = &bar;
    f.show();
    for (const auto& c : cases) {
        host.zoom = vb::Currency::fromDouble(c.zoom);
        drv::click(*f.cmdApply);
        EXPECT_EQ(bar.Zoom, c.expected) << c.zoom;
    }
    EXPECT_EQ(host.calls.size(), 2 * std::size(cases));
}

TEST_F(PrintScaleTest, FontsGoThroughWorkingCopies) {
    bar.Show = true;
    bar.ScaleFont->Name = "ＭＳ 明朝";
    bar.ScaleFont->Bold = true;
    // The pointers tell later whether the bar still holds the same font objects, and the copy in
    // before tells whether the scale font's values changed.
    const auto scaleFont = bar.ScaleFont, gridFont = bar.GridFont;
    const printobjects::PrintFont before = *bar.ScaleFont;
    {
        frmPrintScale f(host);
        f.m_Scale = &bar;
        f.show();
        // Cancelled: nothing changes, also not the working copy.
        drv::click(*f.cmdFont[0]);
        // No answer was queued, yet the request shows what the dialog was preset with: the bar's
        // font as copied at load.
        ASSERT_EQ(dialogs.requests().size(), 1u);
        const ui::FontChoice preset = dialogs.requests()[0].font;
        EXPECT_EQ(preset.name, "ＭＳ 明朝");
        EXPECT_TRUE(preset.bold);
        EXPECT_EQ(preset.size, 10);
        EXPECT_EQ(*f.WorkingFont(0), before);
        // Chosen but closed without applying: the bar keeps its font.
        dialogs.answer(ui::DialogAnswer::withFont({"ＭＳ ゴシック", 12.5, false, true, true, false}));
        drv::click(*f.cmdFont[0]);
        EXPECT_EQ(f.WorkingFont(0)->Name, "ＭＳ ゴシック");
        drv::click(*f.cmdCancel);
    }
    EXPECT_EQ(*bar.ScaleFont, before);
    frmPrintScale f(host);
    f.m_Scale = &bar;
    f.show();
    // After name and size the flags are bold, italic, underline and strikethrough. Button 1 sets
    // the grid font, button 0 the scale font.
    dialogs.answer(ui::DialogAnswer::withFont({"ＭＳ ゴシック", 12.5, false, true, true, false}));
    drv::click(*f.cmdFont[1]);
    drv::click(*f.cmdApply);
    // Applied into the bar's own font objects.
    EXPECT_EQ(bar.GridFont, gridFont);
    EXPECT_EQ(bar.ScaleFont, scaleFont);
    EXPECT_EQ(bar.GridFont->Name, "ＭＳ ゴシック");
    EXPECT_EQ(bar.GridFont->Size, 12.5);
    EXPECT_TRUE(bar.GridFont->Italic);
    EXPECT_TRUE(bar.GridFont->Underline);
    EXPECT_EQ(*bar.ScaleFont, before);
}

// With m_Scale unset the load puts up one message box and leaves the apply button disabled, so a
// click cannot write through the missing bar.
TEST_F(PrintScaleTest, WithoutABarTheLoadIsReportedAndNothingApplied) {
    frmPrintScale f(host);
    f.show();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    EXPECT_FALSE(f.cmdApply->isEnabled());
}

class PrintNorthTest : public ::testing::Test {
protected:
    LayoutHost host;
    printobjects::clsNorth arrow;
    ui::MessageBoxRecorder boxes;
};

TEST_F(PrintNorthTest, NewArrowOpensHiddenAndApplyShowsIt) {
    frmPrintNorth f(host);
    EXPECT_EQ(f.windowTitle(), "方位設定 ");
    f.m_North = &arrow;
    f.show();
    screenshot(f, "frmPrintNorth_new");
    EXPECT_FALSE(f.chkNorth->isChecked());
    EXPECT_EQ(f.imAngle->value(), 0);
    EXPECT_FALSE(f.chkBorder->isChecked());
    // Here the border box is tied to chkNorth together with the angle, unlike chkBorder in the
    // scale dialog.
    for (QWidget* w : std::initializer_list<QWidget*>{f.Label1, f.imAngle, f.chkBorder}) EXPECT_FALSE(w->isEnabled());
    drv::click(*f.chkNorth);
    for (QWidget* w : std::initializer_list<QWidget*>{f.Label1, f.imAngle, f.chkBorder}) EXPECT_TRUE(w->isEnabled());
    drv::replaceText(*f.imAngle, "359");
    drv::click(*f.chkBorder);
    screenshot(f, "frmPrintNorth_shown");
    drv::click(*f.cmdApply);
    EXPECT_TRUE(arrow.Show);
    EXPECT_TRUE(arrow.ShowBorder);
    EXPECT_EQ(arrow.Angle(), 359);
    EXPECT_EQ(host.calls, kApplied);
    EXPECT_TRUE(f.isVisible());
    drv::click(*f.cmdApply);
    EXPECT_EQ(arrow.Angle(), 359);
    EXPECT_EQ(host.calls.size(), 4u);
    // Changes after the last apply are dropped by closing.
    drv::replaceText(*f.imAngle, "90");
    drv::click(*f.chkNorth);
    drv::click(*f.cmdCancel);
    EXPECT_TRUE(arrow.Show);
    EXPECT_EQ(arrow.Angle(), 359);
}

// An emptied angle box counts as no new angle, so the apply hides the arrow but leaves its angle
// at 45 instead of setting 0.
TEST_F(PrintNorthTest, ClearingTheBoxHidesTheArrowAndAnEmptyAngleIsKept) {
    arrow.Show = true;
    arrow.setAngle(45);
    frmPrintNorth f(host);
    f.m_North = &arrow;
    f.show();
    EXPECT_EQ(f.imAngle->value(), 45);
    f.imAngle->clear();
    drv::click(*f.chkNorth);
    drv::click(*f.cmdApply);
    EXPECT_FALSE(arrow.Show);
    EXPECT_EQ(arrow.Angle(), 45);
}

TEST_F(PrintNorthTest, WithoutAnArrowTheLoadIsReportedAndNothingApplied) {
    frmPrintNorth f(host);
    f.show();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_FALSE(f.cmdApply->isEnabled());
    EXPECT_FALSE(f.imAngle->isEnabled());
}
