// The line editor: what it loads, the widths it takes, keeps or refuses, the style's
// enabling of the width, and Cancel.

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/printobjects/objectedit/frmPrintLineEdit.h"
#include "app/printobjects/objects/clsLine.h"
#include "common/ui/dialogs.h"
#include "common/ui/formdriver.h"
#include "common/ui/imagecombo.h"
#include "common/ui/messagebox.h"

namespace dorn {
namespace {

using printobjects::clsLine;

// The editor gets a pointer to the line and a callback that counts reported changes. Both belong
// to the fixture and so outlive the dialog that open() returns. The recorders exist before a
// dialog opens, so a box raised during loading is caught as well.
struct LineEdit : ::testing::Test {
    clsLine line;
    int changed = 0;
    ui::MessageBoxRecorder boxes;
    ui::DialogRecorder dialogs;
    std::unique_ptr<frmPrintLineEdit> open() {
        auto dlg = std::make_unique<frmPrintLineEdit>(&line, [this] { ++changed; });
        dlg->show();
        return dlg;
    }
    void SetUp() override { line.Weight = 1; }
};

TEST_F(LineEdit, ANewLineOpensSolidWithItsWidthAndColour) {
    line.Color = 0x0000FF;
    auto dlg = open();
    EXPECT_EQ(dlg->windowTitle(), "ラインの編集 ");
    EXPECT_EQ(dlg->cmbImg->itemCount(), 5);
    // selectedItem() counts from 1, so the solid style, stored as 0, is item 1; pickItem() counts
    // from 0.
    EXPECT_EQ(dlg->cmbImg->selectedItem(), 1);
    EXPECT_EQ(dlg->cmbPt->currentText(), "1");
    ASSERT_EQ(dlg->cmbPt->count(), 6);
    EXPECT_EQ(dlg->cmbPt->itemText(4), "7.5");
    EXPECT_TRUE(dlg->cmbPt->isEnabled());
    EXPECT_EQ(dlg->picColor->color(), 0x0000FF);
    EXPECT_FALSE(dlg->m_isOk);
}

TEST_F(LineEdit, OnlyTheSolidStyleTakesAWidth) {
    line.Weight = 7.5f;
    auto dlg = open();
    EXPECT_EQ(dlg->cmbPt->currentText(), "7.5");
    ASSERT_TRUE(ui::driver::pickItem(*dlg->cmbImg, 2));  // dotted
    EXPECT_FALSE(dlg->cmbPt->isEnabled());
    ui::driver::click(*dlg->cmdApply);
    EXPECT_EQ(line.LineType, 2);
    // The disabled width is left alone on OK: the 7.5 stays with the dotted style, ready for a
    // return to solid.
    EXPECT_FLOAT_EQ(line.Weight, 7.5f);
    EXPECT_TRUE(dlg->m_isOk);
    EXPECT_EQ(changed, 1);
}

// Text that is no number, or empty, keeps the stored width; 150 is stored as 0 while 99 is taken
// as typed; a negative number is refused with a box and the dialog stays open.
TEST_F(LineEdit, WidthsTakenKeptAndRefused) {
    struct Case {
        const char* typed;
        float stored;
        bool closes;
    } cases[] = {{"150", 0, true}, {"99", 99, true}, {"7.5", 7.5f, true}, {"0", 0, true},
                 {"abc", 4, true}, {"", 4, true},    {"-1", 4, false}};
    for (const Case& c : cases) {
        // Starting from 4, which no case types, tells a kept width from a stored one.
        line.Weight = 4;
        changed = 0;
        auto dlg = open();
        dlg->cmbPt->setEditText(QString::fromUtf8(c.typed));
        // The recorder is not emptied between cases, so the new box is counted against this
        // number.
        const std::size_t before = boxes.boxes().size();
        ui::driver::click(*dlg->cmdApply);
        EXPECT_FLOAT_EQ(line.Weight, c.stored) << c.typed;
        EXPECT_EQ(dlg->m_isOk, c.closes) << c.typed;
        EXPECT_EQ(dlg->isVisible(), !c.closes) << c.typed;
        EXPECT_EQ(changed, c.closes ? 1 : 0) << c.typed;
        EXPECT_EQ(boxes.boxes().size(), before + (c.closes ? 0 : 1)) << c.typed;
    }
}

TEST_F(LineEdit, TheColourDialogAndCancel) {
    auto dlg = open();
    dialogs.answer(ui::DialogAnswer::withColor(QColor(0, 0x80, 0xFF)));
    ui::driver::click(*dlg->picColor);
    // Colours are stored with red in the lowest byte: red 0, green 0x80 and blue 0xFF give
    // 0xFF8000.
    EXPECT_EQ(dlg->picColor->color(), 0xFF8000);
    // The one queued answer was used by the first click, so this dialog ends without a colour.
    ui::driver::click(*dlg->picColor);  // cancelled: the colour stays
    EXPECT_EQ(dlg->picColor->color(), 0xFF8000);
    dlg->cmbPt->setEditText("5");
    ui::driver::click(*dlg->cmdCancel);
    EXPECT_FALSE(dlg->m_isOk);
    EXPECT_EQ(line.Color, 0);
    EXPECT_FLOAT_EQ(line.Weight, 1);
    EXPECT_EQ(changed, 0);
}

TEST_F(LineEdit, AStyleOutsideTheListIsReportedAndTheDialogStillOpens) {
    // The list has five styles, 0 to 4. Unlike the rectangle editor, which falls back to solid
    // without a word, this one reports the value while loading.
    line.LineType = 7;
    auto dlg = open();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    EXPECT_FALSE(dlg->m_isOk);
}

}  // namespace
}  // namespace dorn
