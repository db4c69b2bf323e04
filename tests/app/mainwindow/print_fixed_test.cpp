// The main window's 定型印刷 (Ctrl+P) as the program's start wires it: the layout list over
// the window, the editor after a new layout, and the default pointer when it has closed.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <functional>

#include "app/print/layout/frmPrintDocument.h"
#include "app/print/layout/frmPrintMain.h"
#include "app/print/layout/frmPrintMain_file.h"
#include "tests/app/attributes/project_fixture.h"
#include "tests/app/mainwindow/program_folder.h"
#include "tests/app/mainwindow/window_fixture.h"
#include "tests/support/on_modal.h"
#include "tests/support/test_services.h"

namespace dorn::mainwindow {
namespace {

namespace G = modGlobal;

// Borrows the project fixture's database set-up as a plain local object inside a TEST.
// testing::Test leaves TestBody pure virtual, so the empty override is what lets it be
// instantiated; gtest does not run this object, so the test calls SetUp and TearDown itself.
struct ProjectStore : test::ProjectFixture {
    void TestBody() override {}
};

using test::onModal;

TEST(PrintFixed, TheMenuItemOpensTheListThenTheEditorAndLeavesThePointerDefault) {
    test::ProgramFolder dir;
    test::Window win;
    frmMain& w = win.w;
    ProjectStore store;
    store.SetUp();
    G::MainTitle = "Dorn";
    test::TestServices services(w.kvCtrl(), w.picCanvas());
    services.owner = &w;
    frmPrintMain editor;
    QObject::connect(&w, &frmMain::printDocumentsRequested, &editor, [&] { modPrint::OpenPrintDocuments(editor); });
    w.EnableRequestedCommands();
    QAction* item = w.menuItem("mnuFilePrintFixed");
    ASSERT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), "定型印刷(&F)...");
    EXPECT_EQ(item->shortcut().toString(), "Ctrl+P");

    bool listShown = false, editorShown = false;
    // Handlers are armed before the trigger, because trigger() returns only after the dialogs have
    // closed.
    onModal<frmPrintDocument>([&](frmPrintDocument& d) {
        listShown = true;
        EXPECT_EQ(d.windowTitle(), "印刷設定の選択");
        d.cmdNew_Click();
        // Armed once cmdNew_Click has returned: the editor comes up after the list's handler,
        // still inside the same trigger().
        onModal<frmPrintMain>([&](frmPrintMain& e) {
            editorShown = true;
            EXPECT_EQ(e.parentWidget(), &w) << "owned by the main window";
            EXPECT_FALSE(w.isEnabled());
            EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
            e.close();
        });
    });
    item->trigger();
    // The expectations inside the handlers count only if the handlers ran, which these flags
    // prove.
    EXPECT_TRUE(listShown);
    EXPECT_TRUE(editorShown);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(w.kvCtrl()->get_MapDraw());
    // The main window is the editor's parent only while it is shown; afterwards the local object
    // stands alone again.
    EXPECT_EQ(editor.parentWidget(), nullptr);
    // The list closed without a choice: no editor, the pointer untouched.
    onModal<frmPrintDocument>([](frmPrintDocument& d) { d.cmdExit_Click(); });
    // No editor handler is armed this time, since cancelling the list must not load one.
    item->trigger();
    EXPECT_FALSE(editor.m_isLoad);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    store.TearDown();
}

}  // namespace
}  // namespace dorn::mainwindow
