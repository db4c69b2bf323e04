/*
 * Drives the link key dialog through its widgets and checks that three views of one key stay in
 * step: the raw text, the grid of alternating field and separator columns, and the stored KeyText.
 * In the text, fields are 1-based numbers, quoted strings are separators, and a plus sign joins
 * two fields with nothing between them. The fixture opens the dialog with a given text, and its
 * helpers turn grid and text box into strings to compare. Tests reopen the same form repeatedly,
 * so loading must replace whatever the previous text left behind.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/attributes/frmLinkEdit.h"
#include "common/ui/formdriver.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"

using namespace dorn;
namespace driver = dorn::ui::driver;

namespace {

struct Opener : LinkKeyFieldSource {
    // Picks the side being edited: with 1 the combos offer the attribute names, with 2 the linked
    // names. Change it before open().
    int column = 1;
    int KeyColumn() const override { return column; }
    QStringList AttributeFieldNames() const override { return {"名称", "番号", "枝番"}; }
    QStringList LinkedFieldNames() const override { return {"コード", "台帳番号"}; }
};

struct LinkEdit : ::testing::Test {
    Opener opener;
    frmLinkEdit form;
    void open(const std::string& text) {
        form.setOpener(&opener);
        // KeyText has to be set before Load, which fills the text box and the grid from it.
        form.KeyText = text;
        form.Load();
        form.show();
    }
    // The grid as text: a field column as its number in braces, a separator as its text.
    std::string columns() const {
        std::string out;
        for (int c = 1; c <= form.spDat->maxCols(); ++c) {
            const bool field = form.spDat->cellKind(c, 1) == ui::CellKind::ComboList;
            EXPECT_EQ(form.spDat->text(c, 0), field ? "ﾌｨｰﾙﾄﾞ名" : "区切り文字");
            // comboIndex is zero-based and the text is 1-based, hence the + 1. An index of -1, no
            // matching entry, therefore prints as {0}.
            if (field) out.append("{").append(std::to_string(form.spDat->comboIndex(c, 1) + 1)).append("}");
            else out.append("[").append(form.spDat->text(c, 1).toStdString()).append("]");
        }
        return out;
    }
    std::string raw() const { return form.txtRaw->text().toStdString(); }
};

// Text that cannot be parsed leaves the grid empty, while a dangling separator or a field 0 still
// gets its columns; none of these count as verified. The raw text survives unchanged in every
// case.
TEST_F(LinkEdit, OpeningTextsBuildTheGrid) {
    struct Case {
        const char* text;
        const char* columns;
        bool verified;
    } cases[] = {
        {"", "", false},
        {"1+2", "{1}[]{2}", true},
        {"1\"-\"2", "{1}[-]{2}", true},
        {"2\"／\"3\"-\"1", "{2}[／]{3}[-]{1}", true},
        {"1\"-\"", "{1}[-]", false},
        {"\"-\"1", "", false},
        {"名称", "", false},
        {"1\"-\"0", "{1}[-]{0}", false},
        {"3", "{3}", true},
    };
    for (const auto& c : cases) {
        open(c.text);
        EXPECT_EQ(columns(), c.columns) << c.text;
        EXPECT_EQ(form.TextVerified, c.verified) << c.text;
        EXPECT_EQ(form.cmdDel->isEnabled(), form.spDat->maxCols() > 0) << c.text;
        EXPECT_EQ(raw(), c.text);
    }
}

TEST_F(LinkEdit, FieldListsComeFromTheEditedSide) {
    open("1");
    EXPECT_EQ(form.spDat->comboItems(1, 1), (QStringList{"名称", "番号", "枝番"}));
    EXPECT_EQ(form.spDat->text(1, 1), "名称");
    opener.column = 2;
    open("2");
    EXPECT_EQ(form.spDat->comboItems(1, 1), (QStringList{"コード", "台帳番号"}));
    EXPECT_EQ(form.spDat->text(1, 1), "台帳番号");
    // A number beyond the list stays in the text when another column changes.
    open("5\"-\"1");
    // The linked list has only two names, so 5 selects nothing. Rebuilding the text from the combo
    // index alone would lose the 5.
    EXPECT_EQ(form.spDat->comboIndex(1, 1), -1);
    ASSERT_TRUE(driver::typeIntoCell(*form.spDat, 2, 1, "/"));
    EXPECT_EQ(raw(), "5\"/\"1");
}

TEST_F(LinkEdit, GridEditsRewriteTheTextOnce) {
    open("1\"-\"2");
    // Each change of the text is one parse; a grid edit must cause exactly one.
    int changes = 0;
    // Connected after open(), so the change made by loading is not counted.
    QObject::connect(form.txtRaw, &QLineEdit::textChanged, [&] { ++changes; });
    ASSERT_TRUE(driver::typeIntoCell(*form.spDat, 2, 1, "/"));
    EXPECT_EQ(raw(), "1\"/\"2");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(columns(), "{1}[/]{2}");
    // List positions count from zero: entry 2 is the third name, written as 3.
    ASSERT_TRUE(driver::pickListItem(*form.spDat, 3, 1, 2));
    EXPECT_EQ(raw(), "1\"/\"3");
    EXPECT_EQ(changes, 2);
    // Typed text is parsed into the grid.
    driver::replaceText(*form.txtRaw, "2\"・\"1");
    EXPECT_EQ(columns(), "{2}[・]{1}");
}

TEST_F(LinkEdit, AddAndDeleteColumns) {
    open("");
    driver::click(*form.cmdAdd);
    EXPECT_EQ(raw(), "1");
    EXPECT_TRUE(form.cmdDel->isEnabled());
    // On a grid that already has a field, adding brings an empty separator as well, so 1 becomes
    // 1+1 and three columns.
    driver::click(*form.cmdAdd);
    EXPECT_EQ(raw(), "1+1");
    EXPECT_EQ(columns(), "{1}[]{1}");

    struct Case {
        int active;
        // A separator never stays behind alone. Deleting column 3 or the separator in column 2
        // leaves field 1; deleting column 1 also takes the separator after it and leaves field 2.
        const char* left;
    } cases[] = {{3, "1"}, {2, "1"}, {1, "2"}};
    for (const auto& c : cases) {
        open("1\"-\"2");
        form.spDat->setActiveCell(c.active, 1);
        driver::click(*form.cmdDel);
        EXPECT_EQ(raw(), c.left) << c.active;
        EXPECT_EQ(form.spDat->maxCols(), 1) << c.active;
    }
    form.spDat->setActiveCell(1, 1);
    driver::click(*form.cmdDel);
    EXPECT_EQ(raw(), "");
    EXPECT_FALSE(form.cmdDel->isEnabled());
}

TEST_F(LinkEdit, ConfirmCancelAndUndo) {
    ui::MessageBoxRecorder boxes;
    open("1\"-\"2");
    ASSERT_TRUE(driver::typeIntoCell(*form.spDat, 2, 1, "_"));
    // Undo goes back to the text the form was opened with, in both views.
    driver::click(*form.cmdUndo);
    EXPECT_EQ(raw(), "1\"-\"2");
    EXPECT_EQ(columns(), "{1}[-]{2}");
    ASSERT_TRUE(driver::typeIntoCell(*form.spDat, 2, 1, "_"));
    driver::click(*form.cmdClose);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Closing drops the edit: KeyText changes only through cmdSet.
    EXPECT_EQ(form.KeyText, "1\"-\"2");

    open("1\"-\"2");
    ASSERT_TRUE(driver::typeIntoCell(*form.spDat, 2, 1, "/"));
    driver::click(*form.cmdSet);
    EXPECT_EQ(form.KeyText, "1\"/\"2");
    // Covers the cancelled edit above too: neither discarding changes nor setting a verified text
    // asks anything.
    EXPECT_TRUE(boxes.boxes().empty());

    // A text that is not verified is confirmed only after the question.
    open("");
    // The answer is queued before the click that raises the box.
    boxes.answer(ui::ResCancel);
    driver::click(*form.cmdSet);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "編集した文字列は正しくリンクされない可能性がありますが、\nこのまま登録しますか？");
    EXPECT_EQ(boxes.boxes()[0].style, ui::OkCancel | ui::Exclamation);
    // Cancelling the question returns to the open form, so editing can go on.
    EXPECT_TRUE(form.isVisible());
    driver::replaceText(*form.txtRaw, "1\"-\"");
    boxes.answer(ui::ResOk);
    driver::click(*form.cmdSet);
    EXPECT_EQ(form.KeyText, "1\"-\"");
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
