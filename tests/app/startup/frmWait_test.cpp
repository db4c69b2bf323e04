#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include "app/startup/frmWait.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"

using namespace dorn;

namespace {

struct WaitWindow : ::testing::Test {
    void SetUp() override { modGlobal::MainTitle = "Dorn"; }
    void TearDown() override {
        forms::frmWait.unload();
        modGlobal::AbortRequested = modGlobal::ImportAbortRequested = false;
    }
};

// A click as the window system delivers it, through the application's event filters.
void click(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

void key(QWidget* w, Qt::Key k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

}  // namespace

TEST_F(WaitWindow, Loading) {
    modGlobal::AbortRequested = modGlobal::ImportAbortRequested = true;
    frmWait& w = *forms::frmWait;
    EXPECT_EQ(w.windowTitle(), "Dorn");
    EXPECT_EQ(w.xLabel->text(), "");  // the design-time text is replaced
    EXPECT_FALSE(modGlobal::AbortRequested);
    EXPECT_FALSE(modGlobal::ImportAbortRequested);
    EXPECT_EQ(w.cmdAbort->text(), "中止(&A)");
    w.setMessageText("保存中です。");
    EXPECT_EQ(w.xLabel->text(), "保存中です。");
}

TEST_F(WaitWindow, SwitchesSizeTheWindow) {
    struct Step {
        const char* which;
        bool on;
        int height;
        bool abortShown, barShown;
    } steps[] = {
        {"abort", true, 1320, true, false},  {"bar", true, 1720, true, true},
        {"abort", true, 1320, true, false},  // the abort switch hides the bar again
        {"bar", true, 1720, true, true},     {"abort", false, 990, false, false},
        {"bar", false, 990, false, false},
    };
    frmWait& w = *forms::frmWait;
    w.show();
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.which) + (s.on ? " on" : " off"));
        if (std::string(s.which) == "abort")
            w.setShowAbort(s.on);
        else
            w.setShowProgBar(s.on);
        EXPECT_EQ(w.heightTwips(), s.height);
        EXPECT_EQ(w.cmdAbort->isVisible(), s.abortShown);
        EXPECT_EQ(w.progBar->isVisible(), s.barShown);
        EXPECT_FALSE(w.ShowAbort());
        EXPECT_FALSE(w.ShowProgBar());
    }
    // The button sits below the bar when the bar is shown.
    w.setShowAbort(true);
    const int above = w.cmdAbort->y();
    w.progBar->setValue(40);
    w.setShowProgBar(true);
    EXPECT_GT(w.cmdAbort->y(), above);
    EXPECT_EQ(w.progBar->value(), 0);
    EXPECT_GT(w.height(), 0);
}

TEST_F(WaitWindow, AbortQuestion) {
    frmWait& w = *forms::frmWait;
    w.setShowAbort(true);
    w.show();
    ui::MessageBoxRecorder rec;
    rec.answer(ui::ResCancel);
    w.cmdAbort->click();
    ASSERT_EQ(rec.boxes().size(), 1u);
    EXPECT_EQ(rec.boxes()[0].text, "中止します。\nよろしいですか？");
    EXPECT_EQ(rec.boxes()[0].title, "Dorn");
    EXPECT_EQ(rec.boxes()[0].style, ui::Exclamation | ui::OkCancel);
    EXPECT_FALSE(modGlobal::AbortRequested);
    EXPECT_FALSE(modGlobal::ImportAbortRequested);

    rec.answer(ui::ResOk);
    w.cmdAbort->click();
    EXPECT_TRUE(modGlobal::AbortRequested);
    EXPECT_TRUE(modGlobal::ImportAbortRequested);
    EXPECT_TRUE(w.isVisible());  // the work ends itself

    w.setShowAbort(true);  // the next operation starts clean
    EXPECT_FALSE(modGlobal::AbortRequested);
}

TEST_F(WaitWindow, ClosingHidesAndRequestsNoAbort) {
    frmWait& w = *forms::frmWait;
    w.show();
    EXPECT_TRUE(w.close());  // the program's own close (quitting) is never refused
    EXPECT_TRUE(forms::frmWait.isLoaded());
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(modGlobal::AbortRequested);
}

// Work started before its window appears (an import named on the command line) keeps the
// wait above that window, abort button included, once it does appear.
TEST_F(WaitWindow, StaysAboveAnOwnerThatIsNotShownYet) {
    for (const bool shownFirst : {true, false}) {
        SCOPED_TRACE(shownFirst);
        QWidget owner;
        if (shownFirst) owner.show();
        WaitScope scope(&owner, "只今、描画中です。", true);
        owner.show();
        QWindow* wait = forms::frmWait->windowHandle();
        ASSERT_NE(wait, nullptr);
        EXPECT_EQ(wait->transientParent(), owner.windowHandle());
    }
}

TEST_F(WaitWindow, ScopeKeepsOtherCommandsOutWhileTheWorkRuns) {
    QWidget owner;
    owner.show();
    QPushButton other("他のコマンド");
    other.show();
    int otherRuns = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherRuns; });

    ui::MessageBoxRecorder rec;
    rec.answer(ui::ResOk);
    {
        WaitScope scope(&owner, "読み込み中です。", true, true);
        EXPECT_TRUE(WaitScope::active());
        EXPECT_FALSE(owner.isEnabled());
        frmWait& w = scope.window();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.xLabel->text(), "読み込み中です。");
        EXPECT_EQ(w.heightTwips(), 1720);
        scope.setText("道路.shp");
        EXPECT_EQ(w.lblPath->text(), "道路.shp");
        // A path a project file keeps in the Windows form is shown in this system's.
        scope.setText(".\\新町\\新町.kvb");
        EXPECT_EQ(w.lblPath->text(), "新町/新町.kvb");
        scope.setRange(0, 10);
        scope.setProgress(3);
        EXPECT_EQ(w.progBar->value(), 3);

        click(&other);  // another window's command waits
        scope.pump(true);
        EXPECT_EQ(otherRuns, 0);
        click(w.cmdAbort);  // the abort button answers
        scope.pump(true);
        EXPECT_TRUE(WaitScope::aborted());
        EXPECT_EQ(rec.boxes().size(), 1u);

        {
            WaitScope inner(&owner, "次の段階です。");
        }
        EXPECT_TRUE(forms::frmWait.isLoaded());  // the inner scope leaves the window
        EXPECT_FALSE(owner.isEnabled());
    }
    EXPECT_FALSE(WaitScope::active());
    EXPECT_FALSE(forms::frmWait.isLoaded());
    EXPECT_TRUE(owner.isEnabled());
    click(&other);
    EXPECT_EQ(otherRuns, 1);
}

// A box asked over the work (the coordinate system of a dropped file) has lists whose
// drop-down is a window of its own: the user can pick from it.
TEST_F(WaitWindow, TheListOfABoxOverTheWorkAnswers) {
    QWidget owner;
    owner.show();
    WaitScope scope(&owner, "読み込み中です。", true);
    QDialog box;
    box.setModal(true);
    auto* zones = new QComboBox(&box);
    zones->addItems({"緯度経度座標系", "平面直角座標系 第1系", "平面直角座標系 第2系"});
    box.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &box);
    zones->showPopup();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    key(zones->view(), Qt::Key_Down);
    key(zones->view(), Qt::Key_Return);
    EXPECT_EQ(zones->currentIndex(), 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
