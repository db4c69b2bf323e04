// The text box editor: what it loads, the frame width it takes or refuses, and Cancel.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/printobjects/editors/frmPrintTextEdit.h"
#include "app/printobjects/objects/clsText.h"
#include "common/ui/dialogs.h"
#include "common/ui/formdriver.h"
#include "common/ui/messagebox.h"

namespace dorn {
namespace {

using printobjects::clsText;
using printobjects::PrintFont;

// Opens the text box editor on one text object and checks what reaches that object. The dialog
// loads its controls from the object, keeps edits to itself, and writes them back only when OK
// accepts the frame width; the callback then raises the counter once. Recorders stand in for
// message boxes and for the font and colour dialogs, so refusals can be read back and answers
// prepared in advance. Values set on the object must be in place before open(), because loading
// happens there.
struct TextEdit : ::testing::Test {
    clsText text;
    int changed = 0;
    ui::MessageBoxRecorder boxes;
    ui::DialogRecorder dialogs;
    // Each call makes a fresh dialog on the same text object and hands it to the caller. Its
    // callback refers to this fixture, so the dialog must not outlive the test.
    std::unique_ptr<frmPrintTextEdit> open() {
        auto dlg = std::make_unique<frmPrintTextEdit>(text, [this] { ++changed; });
        dlg->show();
        return dlg;
    }
    void SetUp() override {
        text.TitleText = "表題";
        // Stored with CR LF, whereas the edit box returns plain LF; tests compare both forms.
        text.Text = "一行目\r\n二行目";
        text.BorderWidth = 3;
        text.BackColor = 0x00FFEE;
        text.TitleFont->Strikethrough = true;
    }
};

TEST_F(TextEdit, LoadShowsTheObjectAndTheWidthBeforeTheList) {
    text.BorderWidth = 8;
    auto dlg = open();
    EXPECT_EQ(dlg->windowTitle(), "テキストの編集 ");
    EXPECT_EQ(dlg->txtTitle->text(), "表題");
    EXPECT_EQ(dlg->txtText->toPlainText(), "一行目\n二行目");
    EXPECT_EQ(dlg->cmbPt->currentText(), "8");  // not one of the list items
    ASSERT_EQ(dlg->cmbPt->count(), 6);
    EXPECT_EQ(dlg->cmbPt->itemText(4), "7.5");
    EXPECT_EQ(dlg->picBackColor->color(), 0x00FFEE);
    EXPECT_EQ(dlg->txtTitle->maxLength(), 127);
}

TEST_F(TextEdit, WidthIsCheckedFirstAndRoundedHalfToEven) {
    struct Case {
        const char* typed;
        // The width the object should end up with. Ties go to the even number, so 7.5 gives 8 but
        // 2.5 gives 2. Blanks around a number are accepted, a unit after it is not, and 100 is
        // still allowed while 101 is refused.
        int stored;  // 0: refused
    } cases[] = {{"7.5", 8}, {"4", 4}, {"2.5", 2}, {"100", 100}, {" 10 ", 10}, {"abc", 0}, {"", 0},
                 {"0", 0},   {"-3", 0}, {"0.4", 0}, {"101", 0}, {"1e9", 0}, {"5pt", 0}};
    for (const auto& c : cases) {
        clsText before;
        before.TitleText = text.TitleText;
        before.Text = text.Text;
        auto dlg = open();
        // The body and the border box are changed as well, so a refused width also proves that the
        // check comes before any other field is written.
        dlg->txtText->setPlainText("新しい本文");
        dlg->chkBorder->setChecked(false);
        dlg->cmbPt->setEditText(c.typed);
        // The recorder and the counter belong to the fixture and would otherwise carry over from
        // the previous case.
        boxes.clear();
        changed = 0;
        const bool ok = dlg->cmdApply_Click();
        if (c.stored) {
            EXPECT_TRUE(ok) << c.typed;
            EXPECT_EQ(text.BorderWidth, c.stored) << c.typed;
            EXPECT_EQ(text.Text, "新しい本文");
            EXPECT_FALSE(text.ShowBorder);
            EXPECT_EQ(changed, 1);
            EXPECT_TRUE(boxes.boxes().empty());
            // An accepted case has altered the shared object, so it is put back for the next one.
            // A refused case needs no such step, as nothing was written.
            text.BorderWidth = 3;
            text.Text = before.Text;
            text.ShowBorder = true;
        } else {
            EXPECT_FALSE(ok) << c.typed;
            ASSERT_EQ(boxes.boxes().size(), 1u) << c.typed;
            // Masked because the style may hold other flags besides the icon.
            EXPECT_EQ(boxes.boxes()[0].style & ui::Exclamation, ui::Exclamation);
            EXPECT_TRUE(dlg->isVisible());  // the dialog stays open
            EXPECT_EQ(text.BorderWidth, 3) << c.typed;
            EXPECT_EQ(text.Text, before.Text) << c.typed;  // nothing written
            EXPECT_TRUE(text.ShowBorder);
            EXPECT_EQ(changed, 0);
        }
    }
}

TEST_F(TextEdit, UntickedTitleDisablesItsBoxesButIsStillWritten) {
    auto dlg = open();
    EXPECT_TRUE(dlg->txtTitle->isEnabled());
    dlg->chkTitle->click();  // the box is wider than its label
    EXPECT_FALSE(dlg->txtTitle->isEnabled());
    EXPECT_FALSE(dlg->cmdFont[0]->isEnabled());
    EXPECT_TRUE(dlg->cmdFont[1]->isEnabled());
    // Disabling a box only blocks the user; setting its text from code still works, and OK writes
    // it even though the title is hidden.
    dlg->txtTitle->setText("隠れた表題");
    ui::driver::click(*dlg->cmdApply);
    EXPECT_FALSE(text.ShowTitle);
    EXPECT_EQ(text.TitleText, "隠れた表題");
    EXPECT_EQ(text.Text, "一行目\r\n二行目");  // unchanged lines keep their CR LF
    EXPECT_EQ(changed, 1);                     // OK without a change still marks the layout
}

TEST_F(TextEdit, FontsAndColoursReachTheObjectOnlyThroughOk) {
    // Keeps the pointer, not the font's values, so the later comparison tells whether OK filled
    // the existing font object or replaced it.
    const auto titleFont = text.TitleFont;
    ui::FontChoice mincho{"ＭＳ 明朝", 14, true, false, false, true};
    // The cancelled pass must come first, while the object still has its original fonts and
    // colours to compare with.
    for (bool confirm : {false, true}) {
        auto dlg = open();
        // Answers are queued before each click, because the dialog asks for them while the click
        // is being handled.
        dialogs.answer(ui::DialogAnswer::withFont(mincho));
        ui::driver::click(*dlg->cmdFont[0]);
        dialogs.answer(ui::DialogAnswer::cancel());  // a cancelled body font changes nothing
        ui::driver::click(*dlg->cmdFont[1]);
        dialogs.answer(ui::DialogAnswer::withColor(QColor(255, 0, 0)));
        dlg->picColor_Click(dlg->picTextColor);
        EXPECT_EQ(dlg->EditTitleFont().Name, "ＭＳ 明朝");
        EXPECT_EQ(dlg->EditTextFont(), *text.TextFont);
        // Red sits in the low byte, so QColor(255, 0, 0) becomes 0x0000FF.
        EXPECT_EQ(dlg->picTextColor->color(), 0x0000FF);
        ui::driver::click(confirm ? *dlg->cmdApply : *dlg->cmdCancel);
        if (!confirm) {
            EXPECT_EQ(text.TitleFont->Name, "ＭＳ Ｐゴシック");
            EXPECT_EQ(text.TextColor, 0);
            EXPECT_EQ(changed, 0);
        }
    }
    EXPECT_EQ(text.TitleFont, titleFont);  // the object keeps its own font object
    EXPECT_EQ(*text.TitleFont, (PrintFont{"ＭＳ 明朝", 14, true, false, false, true}));
    EXPECT_EQ(text.TextFont->Size, 10);
    EXPECT_EQ(text.TextColor, 0x0000FF);
    // The font dialog started from the working copy, strikethrough included.
    ASSERT_GE(dialogs.requests().size(), 1u);
    // Request 0 is the title font click of the cancelled pass, so it shows the values from SetUp.
    EXPECT_TRUE(dialogs.requests()[0].font.strikethrough);
    EXPECT_EQ(dialogs.requests()[0].font.name, "ＭＳ Ｐゴシック");
}

}  // namespace
}  // namespace dorn
