// The object menu's commands and the Edit menu's page pictures.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QImageReader>
#include <QPushButton>

#include <filesystem>

#include "app/print/layout/kind_editors.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"
#include "common/ui/dialogs.h"
#include "tests/app/print/layout/editing_fixture.h"

namespace dorn::testing {
namespace {

using namespace printobjects;
namespace fs = std::filesystem;

// Fixture for the object menu's commands: a test adds objects to the editor's list, sets their
// Selected flags directly and triggers the menu action, then reads back the list, m_Dirty and the
// recorded message boxes. Commands that need the shown window, such as key presses, double clicks
// and property dialogs, go inside run(), while plain list commands work on the editor before it is
// shown. Answers to questions and file dialogs are queued before the trigger, because the command
// asks for them while it runs.
class Commands : public EditingFixture {
protected:
    ui::DialogRecorder dialogs;
    // Five rectangles told apart by their Left: 100, 200, ... 500.
    void five() {
        // Appended in this order, so the rectangle at list position i has Left i * 100 and order()
        // starts out as 1, 2, 3, 4, 5.
        for (int i = 1; i <= 5; ++i) add<clsRect>(i * 100, 1000);
    }
    // Reads the list from its first object to its last and turns each Left back into its number,
    // so 300 gives 3. The cast is to a reference and throws for an object that is not a BoxObject,
    // so the list must hold boxes alone.
    std::vector<std::int32_t> order() const {
        std::vector<std::int32_t> out;
        for (const auto& o : editor->m_Layout.Objects) out.push_back(dynamic_cast<BoxObject&>(*o).Left / 100);
        return out;
    }
    // Positions count from 1, as the list's indexes do. Flags already set stay set, so a test that
    // wants a fresh selection calls DeselectObj() first.
    void select(std::initializer_list<int> positions) {
        for (int i : positions) editor->m_Layout.Objects[std::size_t(i)]->Selected = true;
    }
};

TEST_F(Commands, FrontAndBackKeepEachGroupsOrder) {
    five();
    // Rectangles 2 and 4 stay selected through both commands: Back moves them to the start of the
    // list, Front then moves the same two to the end. Within the pair and within the other three
    // the order is kept.
    select({2, 4});
    editor->mnuEditBack->trigger();
    EXPECT_EQ(order(), (std::vector<std::int32_t>{2, 4, 1, 3, 5}));
    EXPECT_TRUE(editor->m_Dirty);
    editor->mnuEditFront->trigger();
    EXPECT_EQ(order(), (std::vector<std::int32_t>{1, 3, 5, 2, 4}));
    editor->DeselectObj();
    // Reset by hand so that the check below sees the mark made by this Front and not the one left
    // by the earlier moves.
    editor->m_Dirty = false;
    editor->mnuEditFront->trigger();  // no selection: the order stays, the layout is marked
    EXPECT_EQ(order(), (std::vector<std::int32_t>{1, 3, 5, 2, 4}));
    EXPECT_TRUE(editor->m_Dirty);
}

TEST_F(Commands, DeleteAsksOnceRemovesAndHidesTheNorthArrow) {
    auto& north = add<clsNorth>();
    north.Show = true;
    add<clsText>(100, 100);
    add<clsText>(200, 200);
    add<clsRect>(300, 300);
    // Position 1 is the north arrow and 2 and 3 are the texts; the rectangle at 4 stays unselected
    // and must survive.
    select({1, 2, 3});
    boxes.answer(ui::ResCancel);
    editor->mnuEditDel->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "選択されたオブジェクトを削除します。\r\nよろしいですか？");
    EXPECT_EQ(boxes.boxes()[0].style, ui::OkCancel | ui::Exclamation);
    // The count is still four and the arrow is still shown, so hiding the arrow waits for the
    // answer just as the removal does.
    EXPECT_EQ(editor->m_Layout.Objects.UBound(), 4);
    EXPECT_TRUE(north.Show);
    EXPECT_FALSE(editor->m_Dirty);

    boxes.clear();
    boxes.answer(ui::ResOk);
    editor->mnuEditDel->trigger();
    EXPECT_EQ(boxes.boxes().size(), 1u);
    // Four objects less the two texts leave two. The arrow keeps its place in the list and merely
    // loses Show, and the rectangle moves up from 4 to 2.
    ASSERT_EQ(editor->m_Layout.Objects.UBound(), 2);
    EXPECT_EQ(editor->m_Layout.Objects[1].get(), &north);
    EXPECT_FALSE(north.Show);
    EXPECT_EQ(editor->m_Layout.Objects[2]->ClassName(), "Rect");
    EXPECT_TRUE(editor->m_Dirty);

    // The north arrow alone: hidden again without a question; nothing selected: nothing.
    boxes.clear();
    // The arrow is not selected again here: the step relies on its Selected flag having outlived
    // the deletion above.
    north.Show = true;
    editor->mnuEditDel->trigger();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(north.Show);
    EXPECT_EQ(editor->m_Layout.Objects.UBound(), 2);
    editor->DeselectObj();
    editor->mnuEditDel->trigger();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(editor->m_Layout.Objects.UBound(), 2);
}

TEST_F(Commands, TheDeleteKeyReachesTheCommand) {
    add<clsText>(100, 100).Selected = true;
    run([&] {
        // Queued before the key click, because the question comes up while the key is being
        // handled.
        boxes.answer(ui::ResOk);
        QTest::keyClick(editor->VSPrv, Qt::Key_Delete);
        EXPECT_EQ(editor->m_Layout.Objects.UBound(), 0);
    });
}

TEST_F(Commands, DuplicateAppendsOnlyACopySelectedAlone) {
    add<clsText>(100, 100);
    add<clsRect>(1000, 1000);
    add<clsRect>(2000, 2000);
    editor->mnuEditCopy->trigger();  // nothing selected: nothing
    EXPECT_EQ(editor->m_Layout.Objects.UBound(), 3);
    EXPECT_FALSE(editor->m_Dirty);
    select({1});
    editor->mnuEditCopy->trigger();
    ASSERT_EQ(editor->m_Layout.Objects.UBound(), 4);
    auto& copy = dynamic_cast<clsText&>(*editor->m_Layout.Objects[4]);
    // The copy is shifted from its original, 100 + 200 = 300, so the two do not lie exactly on top
    // of each other.
    EXPECT_EQ(copy.Left, 300);
    EXPECT_TRUE(copy.Selected);
    EXPECT_FALSE(editor->m_Layout.Objects[1]->Selected);
    EXPECT_TRUE(editor->m_Dirty);
    // The north arrow has no copy.
    editor->DeselectObj();
    // Adding the arrow itself brings the list to five, so five after the command means that
    // nothing was appended.
    add<clsNorth>().Selected = true;
    editor->mnuEditCopy->trigger();
    EXPECT_EQ(editor->m_Layout.Objects.UBound(), 5);
}

TEST_F(Commands, LeaderRemovalMarksTheLayoutAndOtherClassesHaveNone) {
    auto& text = add<clsText>(100, 100);
    // A leader end away from 0, 0, so that the zeros below can only come from the command.
    text.LineX = 5000, text.LineY = 6000;
    text.Selected = true;
    editor->mnuEditLineDel->trigger();
    EXPECT_EQ(text.LineX, 0);
    EXPECT_EQ(text.LineY, 0);
    EXPECT_TRUE(editor->m_Dirty);
    editor->DeselectObj();
    add<clsRect>().Selected = true;
    editor->mnuEditLineAdd->trigger();
    // Adding a leader to a text would wait for a point to be picked; for a rectangle the editor
    // must not enter that state, or the next click would be taken for the leader's end.
    EXPECT_FALSE(editor->m_PickLinePoint);
}

TEST_F(Commands, PropertiesOpenTheClassesEditor) {
    auto& text = add<clsText>(100, 100);
    text.Selected = true;
    run([&] {
        QString title;
        // Armed before the double click, which does not return while the dialog is open. The
        // watch's timer fires inside the dialog's own event loop, reads the title and closes the
        // window, which counts as a cancel.
        onPopup([&](QWidget& w) { title = w.windowTitle(); });
        QTest::mouseDClick(editor->VSPrv, Qt::LeftButton, {}, at(200, 200));
        EXPECT_EQ(title, "テキストの編集 ");
        EXPECT_FALSE(editor->m_Dirty);  // cancelled, and the box did not move
        EXPECT_EQ(text.Left, 100);
    });
}

TEST_F(Commands, EveryClassHasItsEditorAndOkMarksTheLayout) {
    // Factories rather than objects, so that each object is added inside the loop, after
    // DeselectObj(), and is the one selected when the command runs.
    const std::pair<std::function<PrintObject&()>, const char*> cases[] = {
        {[&]() -> PrintObject& { return add<clsRect>(100, 100); }, "矩形・楕円の編集 "},
        {[&]() -> PrintObject& { return add<clsTable>(100, 100); }, "表の編集 "},
        {[&]() -> PrintObject& { return add<clsPicReport>(100, 100); }, "写真票の編集 "},
    };
    run([&] {
        for (const auto& [make, want] : cases) {
            editor->DeselectObj();
            editor->m_Dirty = false;
            make().Selected = true;
            QString title;
            onPopup([&](QWidget& w) {
                title = w.windowTitle();
                // Presses OK without changing a value: the layout is marked because the dialog was
                // accepted, not because a field differs.
                for (auto* b : w.findChildren<QPushButton*>())
                    if (b->text() == "OK") b->click();
            });
            editor->mnuEditProperty->trigger();
            EXPECT_EQ(title, want);
            EXPECT_TRUE(editor->m_Dirty) << want;
        }
    });
    for (const char* c : {"Legend", "Text", "Table", "Pic", "Line", "Rect", "PicReport", "North", "Scale"})
        EXPECT_TRUE(frmPrintMain::HasObjectEditor(c)) << c;
    // A class name without a registered editor gives false.
    EXPECT_FALSE(frmPrintMain::HasObjectEditor("Probe"));
}

// The kind table knows no editor: the properties command opens the one the editing side
// registered for the object's class, and offers none where none is registered.
TEST_F(Commands, ThePropertiesCommandOpensTheEditorRegisteredForTheClass) {
    const KindEditor* registered = KindEditorOf("Rect");
    ASSERT_NE(registered, nullptr);
    // A copy by value, which stays usable whatever the registrations below do to the entry behind
    // the pointer.
    const KindEditor kept = *registered;
    auto& rect = add<clsRect>(100, 100);
    rect.Selected = true;
    PrintObject* edited = nullptr;
    const KindEditContext* seen = nullptr;
    RegisterKindEditor("Rect", [&](const KindEditContext& c, PrintObject& o) {
        edited = &o;
        EXPECT_EQ(c.owner, editor.get());
        EXPECT_EQ(c.form, editor.get());
        // The address is kept just to show that a context was passed. It is compared with null and
        // never followed, as the context need not outlive the call.
        seen = &c;
        return true;
    });
    editor->m_Dirty = false;
    editor->mnuEditProperty->trigger();
    EXPECT_EQ(edited, &rect);
    EXPECT_NE(seen, nullptr);
    EXPECT_TRUE(editor->m_Dirty);  // the editor said it changed the object
    // Registering an empty function takes the editor away. The rectangle is still selected, so the
    // next trigger shows that the command then does nothing.
    RegisterKindEditor("Rect", nullptr);
    EXPECT_FALSE(frmPrintMain::HasObjectEditor("Rect"));
    edited = nullptr;
    editor->mnuEditProperty->trigger();
    EXPECT_EQ(edited, nullptr);
    // The registrations outlast this test, so the real editor is put back for whatever runs after
    // it in the same process.
    RegisterKindEditor("Rect", kept);
    EXPECT_TRUE(frmPrintMain::HasObjectEditor("Rect"));
}

// ---- page pictures ----

// Whether the picture shows a handle square: dark pixels where the selected text box's
// handle 9 lies (white page round it), at 300 dpi.
bool showsHandle(const QImage& img, const clsText& text) {
    // The rectangle is left, top, right, bottom in twips. With 1440 twips to the inch, a pixel at
    // 300 dpi is twips * 300 / 1440, so 2000 twips falls on pixel 416. The loops go one pixel
    // further on each side to allow for rounding.
    const auto h = text.HandleRect(9);
    int dark = 0;
    for (int y = int(h[1] * 300 / 1440.0) - 1; y <= int(h[3] * 300 / 1440.0) + 1; ++y)
        for (int x = int(h[0] * 300 / 1440.0) - 1; x <= int(h[2] * 300 / 1440.0) + 1; ++x)
            dark += qGray(img.pixel(x, y)) < 128;
    // More than ten dark pixels are asked for, so that a few stray ones are not taken for a
    // handle.
    return dark > 10;
}

TEST_F(Commands, TheJpegOfAnA4PageHasNoHandlesAndTheSelectionComesBack) {
    auto& text = add<clsText>(2000, 2000, 4000, 2000);
    auto& other = add<clsRect>(8000, 8000);
    text.Selected = other.Selected = true;
    // The second name has no suffix on purpose, to reach the bitmap branch.
    const fs::path jpg = files / "page.jpg", bmp = files / "page";
    run([&] {
        dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(jpg.string())));
        editor->mnuEditCopyFile->trigger();
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.requests()[0].file.filter, "JPEG ﾌｧｲﾙ (*.jpg)|*.jpg");
        EXPECT_TRUE(dialogs.requests()[0].file.overwritePrompt);
        // Two objects were selected, and after the picture is taken the first of them alone is
        // selected again.
        EXPECT_TRUE(text.Selected);
        EXPECT_FALSE(other.Selected);
        EXPECT_TRUE(boxes.boxes().empty());

        QImageReader reader(QString::fromStdString(jpg.string()));
        EXPECT_EQ(reader.format(), "jpeg");
        const QImage img = reader.read();
        // A4 at 300 dpi: 210 mm / 25.4 * 300 gives 2480 and 297 mm gives 3508.
        EXPECT_EQ(img.size(), QSize(2480, 3508));
        EXPECT_FALSE(showsHandle(img, text));
        // The preview is back at its own resolution with the handles.
        EXPECT_EQ(editor->Page().mapLayer().width(), 794);

        // Any other name: an 8-bit palette bitmap under the name as typed.
        dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(bmp.string())));
        editor->mnuEditCopyFile->trigger();
        // With no suffix to go by, the reader has to recognise the format from the file's content.
        QImageReader bmpReader(QString::fromStdString(bmp.string()));
        EXPECT_EQ(bmpReader.format(), "bmp");
        const QImage b = bmpReader.read();
        EXPECT_EQ(b.format(), QImage::Format_Indexed8);
        EXPECT_EQ(b.size(), QSize(2480, 3508));

        // A picture that cannot be written is reported.
        dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString((files / "none" / "p.jpg").string())));
        editor->mnuEditCopyFile->trigger();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find("書き込めませんでした"), std::string::npos);
        // Cancelled: nothing.
        editor->mnuEditCopyFile->trigger();
        // Still the one message from the failed write: no answer was queued for this dialog, which
        // counts as cancelled.
        EXPECT_EQ(boxes.boxes().size(), 1u);

        editor->mnuEditCopyClipBoard->trigger();
        const QImage clip = QApplication::clipboard()->image();
        EXPECT_EQ(clip.size(), QSize(2480, 3508));
        EXPECT_FALSE(showsHandle(clip, text));
        EXPECT_TRUE(text.Selected);
        // The editor's own page shows its handles: the check above can see one.
        EXPECT_TRUE(showsHandle(editor->Page().pageImage(300), text));
    });
}

}  // namespace
}  // namespace dorn::testing
