/*
 * Drives the editor for rectangles and ellipses, and checks the pen samples that objectedit
 * supplies. A test sets m_Rect, shows the dialog, changes controls and presses OK or Cancel; the
 * shape must keep its values until an OK is accepted. Width text goes through a conversion that
 * stores, keeps or refuses it, and stored values the controls cannot show open on fallbacks. The
 * last test needs no dialog: it counts dark pixels in the samples to tell the line styles apart.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <limits>

#include "app/printobjects/objectedit/frmPrintRectEdit.h"
#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/printobjects/editors/editor_common.h"
#include "app/printobjects/objects/clsRect.h"
#include "common/ui/dialogs.h"
#include "common/ui/formdriver.h"
#include "common/ui/imagecombo.h"
#include "common/ui/messagebox.h"
#include "tests/app/printobjects/objectedit/edit_fixture.h"

using namespace dorn;
using printobjects::clsRect;
namespace drv = dorn::ui::driver;

namespace {

// Place and rotation are included although the editor has no control for them, so a comparison
// also shows that they were left alone.
struct RectState {
    std::int32_t Left, Top, Width, Height, Color, FillColor, RotateDeg;
    bool FillInner;
    std::int16_t Mode, LineType;
    float Weight;
    bool operator==(const RectState&) const = default;
};
RectState stateOf(const clsRect& r) {
    return {r.Left, r.Top, r.Width, r.Height, r.Color, r.FillColor, r.RotateDeg, r.FillInner, r.Mode, r.LineType, r.Weight};
}

class RectEditTest : public ::testing::Test {
protected:
    // The fill is on, the width is 2 and Mode is 0, where a new shape has no fill, width 1 and
    // Mode 1. A control left at a new shape's value is therefore noticed.
    RectEditTest() {
        rect.Left = 300;
        rect.Top = 400;
        rect.RotateDeg = 30;
        rect.Weight = 2;
        rect.Color = 0x123456;
        rect.FillColor = 0x00FF00;
        rect.FillInner = true;
        rect.Mode = 0;
    }
    void open(frmPrintRectEdit& e, clsRect& r) {
        e.m_Rect = &r;
        e.show();
    }
    // Types into the combo's own edit field, so a width need not be one of the six listed.
    void typeWidth(frmPrintRectEdit& e, const char* text) { drv::replaceText(*e.cmbPt->lineEdit(), text); }

    clsRect rect;
    ui::MessageBoxRecorder boxes;
    ui::DialogRecorder dialogs;
};

// Dark pixels along the middle row of a sample.
int inked(const QImage& img) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, img.height() / 2)) < 128;
    return n;
}

}  // namespace

// 99 is stored as typed and 100 becomes 0. Text that is no number, or empty, keeps the 2 the shape
// came with, and none of these raises a box.
TEST_F(RectEditTest, WidthTextsAsTheyAreStored) {
    struct Case {
        const char* typed;
        float stored;
    } cases[] = {{"7.5", 7.5f}, {"100", 0}, {"99", 99}, {"0", 0}, {"abc", 2}, {"", 2}, {"1", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        clsRect r = rect;
        frmPrintRectEdit e;
        open(e, r);
        typeWidth(e, c.typed);
        drv::click(*e.cmdApply);
        EXPECT_TRUE(e.m_isOk);
        EXPECT_TRUE(e.changed());
        EXPECT_FLOAT_EQ(r.Weight, c.stored);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(RectEditTest, ANegativeWidthIsRefusedAndTheDialogStays) {
    const RectState before = stateOf(rect);
    frmPrintRectEdit e;
    open(e, rect);
    // Switching the type before the refused OK shows that the check comes before any write: Mode
    // must still be 0 afterwards.
    drv::click(*e.optType[1]);
    typeWidth(e, "-1");
    drv::click(*e.cmdApply);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "線の幅には 0 以上の数値を入力してください。");
    EXPECT_TRUE(e.isVisible());
    EXPECT_FALSE(e.m_isOk);
    EXPECT_EQ(stateOf(rect), before);
    typeWidth(e, "3");
    drv::click(*e.cmdApply);
    EXPECT_FLOAT_EQ(rect.Weight, 3);
    // The choice made before the refusal was not lost; the second OK writes it together with the
    // corrected width.
    EXPECT_EQ(rect.Mode, 1);
}

TEST_F(RectEditTest, OnlyTheSolidLineTakesAWidth) {
    rect.LineType = 2;
    frmPrintRectEdit e;
    open(e, rect);
    dorn::testing::screenshot(e, "frmPrintRectEdit_dotted");
    EXPECT_EQ(e.cmbImg->itemCount(), 5);
    // Style 2 is item 3 here because selectedItem() counts from 1, while pickItem() below counts
    // from 0 like the stored style.
    EXPECT_EQ(e.cmbImg->selectedItem(), 3);
    EXPECT_FALSE(e.cmbPt->isEnabled());
    drv::pickItem(*e.cmbImg, 0);
    EXPECT_TRUE(e.cmbPt->isEnabled());
    drv::pickItem(*e.cmbImg, 4);
    EXPECT_FALSE(e.cmbPt->isEnabled());
    drv::click(*e.cmdApply);
    EXPECT_EQ(rect.LineType, 4);
}

TEST_F(RectEditTest, ANewShapeOpensAsAnEllipseWithItsOwnValues) {
    clsRect fresh;
    frmPrintRectEdit e;
    EXPECT_TRUE(e.optType[0]->isChecked());  // the design's choice
    open(e, fresh);
    dorn::testing::screenshot(e, "frmPrintRectEdit_new");
    EXPECT_EQ(e.windowTitle(), "矩形・楕円の編集 ");
    // The form starts with the other button checked, so this state can come only from loading the
    // shape.
    EXPECT_TRUE(e.optType[1]->isChecked());
    EXPECT_EQ(e.cmbPt->currentText(), "1");
    EXPECT_EQ(e.cmbPt->count(), 6);
    EXPECT_EQ(e.cmbPt->itemText(4), "7.5");
    EXPECT_TRUE(e.cmbPt->isEnabled());
    EXPECT_EQ(e.picColor->color(), 0);
    EXPECT_FALSE(e.chkFillInner->isChecked());
    EXPECT_FALSE(e.m_isOk);
    // OK without a change writes the same values and reports it.
    const RectState before = stateOf(fresh);
    drv::click(*e.cmdApply);
    EXPECT_TRUE(e.changed());
    EXPECT_EQ(stateOf(fresh), before);
}

TEST_F(RectEditTest, ColoursAndFillAreWrittenOnOkOnly) {
    const RectState before = stateOf(rect);
    frmPrintRectEdit e;
    open(e, rect);
    EXPECT_EQ(e.cmbPt->currentText(), "2");
    EXPECT_TRUE(e.optType[0]->isChecked());
    dialogs.answer(ui::DialogAnswer::cancel());
    drv::click(*e.picColor);
    EXPECT_EQ(e.picColor->color(), 0x123456);
    dialogs.answer(ui::DialogAnswer::withColor(QColor(0x10, 0x20, 0x30)));
    drv::click(*e.picFillColor);
    // Red is the lowest byte: 0x10, 0x20, 0x30 as red, green and blue are stored as 0x302010.
    EXPECT_EQ(e.picFillColor->color(), 0x302010);
    ASSERT_EQ(dialogs.requests().size(), 2u);
    // The dialog opens on the current colour, turned the other way: 0x123456 has red 0x56, green
    // 0x34 and blue 0x12.
    EXPECT_EQ(dialogs.requests()[0].color, QColor(0x56, 0x34, 0x12));
    drv::click(*e.chkFillInner);
    drv::click(*e.cmdCancel);
    EXPECT_EQ(stateOf(rect), before);

    // A second editor starts again from the stored shape, so one click on the fill box turns true
    // into false.
    frmPrintRectEdit again;
    open(again, rect);
    dialogs.answer(ui::DialogAnswer::withColor(QColor(0x10, 0x20, 0x30)));
    drv::click(*again.picFillColor);
    drv::click(*again.chkFillInner);
    drv::click(*again.cmdApply);
    EXPECT_EQ(rect.FillColor, 0x302010);
    EXPECT_FALSE(rect.FillInner);
    EXPECT_EQ(rect.Color, 0x123456);
    EXPECT_EQ(rect.RotateDeg, 30);  // not the editor's
}

// An unknown style opens as solid, and a negative or not-a-number width opens as 1, without a box.
// OK then stores what is shown: width -3 comes back as 1 and style 7 as 0, while the valid style 1
// beside the bad width is kept.
TEST_F(RectEditTest, StoredValuesOutsideTheControlsOpenOnTheirFallbacks) {
    struct Case {
        const char* what;
        std::int16_t lineType;
        float weight;
        int item;
        const char* shown;
        std::int16_t lineTypeBack;
        float weightBack;
    } cases[] = {
        {"unknown line type", 7, 2, 1, "2", 0, 2},
        {"negative line type", -1, 2, 1, "2", 0, 2},
        {"negative width", 0, -3, 1, "1", 0, 1},
        {"no number", 1, std::numeric_limits<float>::quiet_NaN(), 2, "1", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsRect r = rect;
        r.LineType = c.lineType;
        r.Weight = c.weight;
        frmPrintRectEdit e;
        open(e, r);
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(e.cmbImg->selectedItem(), c.item);
        EXPECT_EQ(e.cmbPt->currentText(), c.shown);
        EXPECT_TRUE(e.optType[0]->isChecked());
        drv::click(*e.cmdApply);
        EXPECT_EQ(r.LineType, c.lineTypeBack);
        EXPECT_FLOAT_EQ(r.Weight, c.weightBack);
        EXPECT_EQ(r.Mode, 0);
    }
}

TEST_F(RectEditTest, AFailedLoadDisablesOkAndLeavesTheShape) {
    const RectState before = stateOf(rect);
    // The steps are tried one by one against the same shape, which works because a failed load
    // must leave it untouched.
    for (const char* step : {"styles", "width", "colours"}) {
        SCOPED_TRACE(step);
        ui::MessageBoxRecorder told;
        dorn::testing::FailingLoadStep failing(step);
        frmPrintRectEdit e;
        open(e, rect);
        EXPECT_TRUE(dorn::testing::toldLoadFailure(told));
        EXPECT_FALSE(e.cmdApply->isEnabled());
        // A disabled button ignores click(), so m_isOk stays false and nothing is written.
        e.cmdApply->click();
        EXPECT_FALSE(e.m_isOk);
        EXPECT_EQ(stateOf(rect), before);
    }
}

TEST(PenStylePictures, FiveSamplesDrawnAsThePageDrawsThem) {
    const auto samples = objectedit::PenStylePictures(QSize(150, 16));
    ASSERT_EQ(samples.size(), 5u);
    const int solid = inked(samples[0]);
    // Most of the 150 pixel width must be dark for the solid line, which then serves as the upper
    // limit for the broken styles.
    EXPECT_GT(solid, 120);
    for (std::size_t k = 1; k < samples.size(); ++k) {
        EXPECT_GT(inked(samples[k]), 10) << k;
        EXPECT_LT(inked(samples[k]), solid) << k;
        // Each sample is compared with those before it, ten pairs in all, so two styles cannot
        // share one picture.
        for (std::size_t j = 0; j < k; ++j) EXPECT_NE(samples[j], samples[k]) << j << " " << k;
    }
}
