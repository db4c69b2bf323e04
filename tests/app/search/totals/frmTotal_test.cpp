/*
 * Tests the totals result window in two ways. ShowTotals blocks in modal windows, so those tests
 * set up a ModalScript beforehand, whose timer plays the user from inside the blocked call and
 * whose state is checked after it returns. The other tests build the window directly, fill its
 * grid through modTotals where they need rows, and then work its menus, handlers or size. Message
 * boxes and file dialogs go to recorders, and a file answer has to be queued before the command
 * that asks for it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "app/search/totals/frmConditions.h"
#include "app/search/totals/frmTotal.h"
#include "app/search/totals/modTotals.h"
#include "common/text/cp932.h"
#include "common/ui/dialogs.h"
#include "common/ui/formdriver.h"
#include "common/ui/messagebox.h"
#include "common/ui/tabcontrol.h"
#include "tests/app/search/totals/totals_fixture.h"

using namespace dorn;
namespace driver = dorn::ui::driver;

namespace {

using Rows = std::vector<std::string>;

// Acts on the modal windows as they come up, one step a window: a step waits for a
// window of its kind on top, then acts on it from a fresh event (so that a window the
// action opens modally does not hold the script up).
class ModalScript {
public:
    struct Step {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };
    // The timer starts here and its handler uses this object, so a script must be built before the
    // modal call and live until that call returns.
    explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    // A step counts once it is handed out; its action runs in a later event.
    bool finished() const { return next_ == steps_.size(); }
    bool sawResultWindow() const { return sawResult_; }

private:
    void tick() {
        QWidget* top = QApplication::activeModalWidget();
        if (!top) return;
        // Noted before the early return below, so a result window is seen even when no step waits
        // for it or all steps are used up.
        if (qobject_cast<frmTotal*>(top)) sawResult_ = true;
        if (next_ == steps_.size() || !steps_[next_].matches(top)) return;
        // The index moves on before the action runs, so ticks during a nested modal loop already
        // look for the next step.
        auto act = steps_[next_++].act;
        // Becomes null if the window is deleted before the posted event arrives, and the action is
        // then skipped.
        QPointer<QWidget> target(top);
        QTimer::singleShot(0, [act, target] {
            if (target) act(target);
        });
    }
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool sawResult_ = false;
    QTimer timer_;
};

// Makes a step that waits for a window of type T. Other windows on top leave it pending, so the
// list of steps also fixes the order in which the windows must appear.
template <class T>
ModalScript::Step on(std::function<void(T*)> act) {
    return {[](QWidget* w) { return qobject_cast<T*>(w) != nullptr; }, [act](QWidget* w) { act(qobject_cast<T*>(w)); }};
}

struct TotalWindow : test::TotalsFixture {
    ui::MessageBoxRecorder boxes;
    ui::DialogRecorder dialogs;
};

TEST_F(TotalWindow, CancellingTheFirstDialogClosesTheWindow) {
    // Both ways end without a result: the second pass runs over a layer with no records, which
    // hides the dialog with HasResult false. Neither may bring up the result window.
    for (bool emptyRun : {false, true}) {
        ModalScript script({on<frmConditions>([&](frmConditions* d) {
            if (emptyRun) {
                driver::pickItem(*d->cmbLayer, 1);  // 層0002: a list without records
                driver::click(*d->cmdOK[0]);
            } else {
                driver::click(*d->cmdCancel);
            }
        })});
        ShowTotals(nullptr);
        EXPECT_TRUE(script.finished()) << emptyRun;
        EXPECT_FALSE(script.sawResultWindow()) << emptyRun;
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(TotalWindow, ReopenedDialogKeepsItsInputsAndItsCancelKeepsTheWindow) {
    QWidget mainWindow;
    mainWindow.setGeometry(40, 50, 900, 700);
    Rows firstResult;
    ModalScript script({
        on<frmConditions>([&](frmConditions* d) {
            // List position 3 is 区分, and the pick itself sets the operator to ＝, so only the value
            // is left to type.
            driver::pickListItem(*d->ssFind, 1, 1, 3);  // 区分 ＝ A
            driver::typeIntoCell(*d->ssFind, 3, 1, "A");
            driver::click(*d->cmdOK[0]);
        }),
        on<frmTotal>([&](frmTotal* w) {
            EXPECT_EQ(w->windowTitle(), "集計");
            EXPECT_EQ(w->geometry(), QRect(40, 50, 900, 700));
            firstResult = test::TotalsFixture::cells(*w->ssTotal);
            EXPECT_EQ(w->mnuShow->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
            // The key goes to the grid, not to the menu, so this also shows that the shortcut
            // works while the grid has the focus.
            driver::pressKey(*w->ssTotal, Qt::Key_F, Qt::ControlModifier);
        }),
        on<frmConditions>([&](frmConditions* d) {
            // Two rows are the condition written before and the blank one added beneath it.
            EXPECT_EQ(d->ssFind->maxRows(), 2);
            EXPECT_EQ(d->ssFind->text(1, 1), "区分");
            EXPECT_EQ(d->ssFind->text(3, 1), "A");
            EXPECT_TRUE(d->HasResult);
            driver::click(*d->cmdCancel);
        }),
        on<frmTotal>([&](frmTotal* w) {
            EXPECT_EQ(test::TotalsFixture::cells(*w->ssTotal), firstResult);
            // Closing the window ends the modal run, which lets ShowTotals return to the test.
            w->mnuFileClose->trigger();
        }),
    });
    ShowTotals(&mainWindow);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(firstResult, (Rows{"名称|数値|日付|区分", "甲|9.6|2008/03/31|A", "丙|15|2008/04/02|A"}));

    // The next opening starts from a fresh dialog.
    ModalScript fresh({on<frmConditions>([&](frmConditions* d) {
        EXPECT_EQ(d->ssFind->maxRows(), 1);
        EXPECT_FALSE(d->HasResult);
        driver::click(*d->cmdCancel);
    })});
    ShowTotals(&mainWindow);
    EXPECT_TRUE(fresh.finished());
}

TEST_F(TotalWindow, SpringsBackToItsLeastSizeAndTheGridFillsIt) {
    frmTotal w;
    w.show();
    w.resize(300, 200);
    QApplication::processEvents();
    // The limits are kept in twips, and 15 twips make one pixel here.
    EXPECT_EQ(w.width(), frmTotal::kMinWidthTwips / 15);
    EXPECT_EQ(w.height(), frmTotal::kMinHeightTwips / 15);
    w.resize(1000, 800);
    QApplication::processEvents();
    EXPECT_EQ(w.ssTotal->width(), 1000);
    // QRect counts its bottom edge inclusively, so a grid filling 800 pixels ends at 799.
    EXPECT_EQ(w.ssTotal->geometry().bottom(), 800 - 1);
}

TEST_F(TotalWindow, CopyAllTakesCaptionsAndRowsAndKeepsTheSelection) {
    frmTotal w;
    w.show();
    ASSERT_TRUE(modTotals::RunGroupCount(db(), "L_台帳", modTotals::TargetMode::Link, {{2, "区分"}}, *w.ssTotal));
    // Column 2, rows 2 to 3 hold the counts 1 and 2. The plain copy at the end yields just these,
    // which proves that the selection survived the full copy.
    w.ssTotal->setSelBlock(2, 2, 2, 3);
    w.mnuCopyAll->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "区分\t(Count)\r\n0\t2\r\n0\t1\r\nA\t2\r\nB\t1\r\n");
    EXPECT_EQ(w.ssTotal->selBlockCol(), 2);
    EXPECT_EQ(w.ssTotal->selBlockRow(), 2);
    EXPECT_EQ(w.ssTotal->selBlockCol2(), 2);
    EXPECT_EQ(w.ssTotal->selBlockRow2(), 3);
    EXPECT_TRUE(w.ssTotal->redraw());
    w.mnuCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "1\r\n2\r\n");
}

// The file read back by Python's csv module, as a JSON array of rows.
QJsonArray readByPython(const std::filesystem::path& dir, const std::filesystem::path& file) {
    // newline='' leaves line breaks to the csv module, which a quoted cell with a break inside
    // needs. json.dumps escapes everything outside ASCII, so the output does not depend on the
    // console's encoding.
    test::writeFile(dir / "read.py",
                    "import csv, json, sys\n"
                    "rows = list(csv.reader(open(sys.argv[1], encoding='cp932', newline='')))\n"
                    "print(json.dumps(rows))\n");
    const std::string cmd = "python3 '" + (dir / "read.py").string() + "' '" + file.string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    // A failed start gives an empty array, as does output that is no JSON, so the caller's row
    // count check catches both.
    if (!p) return {};
    std::string out;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
}

TEST_F(TotalWindow, SavedCsvReadsBackToTheGridsCells) {
    frmTotal w;
    w.TargetText = "0001,層0001";
    // Two grouping fields and one total; 区分 holds a comma, a quote and a line break.
    ASSERT_TRUE(modTotals::RunGroupSum(db(), "A_0001", modTotals::TargetMode::Attribute, {{4, "区分"}, {1, "名称"}},
                                       {{2, "数値"}}, *w.ssTotal));
    const auto file = dir / "集計.csv";
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(file.string())));
    w.mnuFileSave_Click();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].kind, ui::DialogKind::Save);
    EXPECT_EQ(dialogs.requests()[0].file.filter, "CSV ファイル (*.csv)|*.csv|全てのファイル (*.*)|*.*|");
    EXPECT_TRUE(dialogs.requests()[0].file.overwritePrompt);
    EXPECT_TRUE(dialogs.requests()[0].file.fileName.isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "出力が完了しました。");
    EXPECT_EQ(boxes.boxes()[0].style, ui::Information);

    const QJsonArray rows = readByPython(dir.path(), file);
    // Two lines more than the data rows: the target line and the captions. Grid row r is therefore
    // file row r + 1, with the captions as grid row 0.
    ASSERT_EQ(rows.size(), w.ssTotal->maxRows() + 2);
    EXPECT_EQ(rows[0].toArray(), (QJsonArray{"0001", "層0001"}));
    for (int r = 0; r <= w.ssTotal->maxRows(); ++r) {
        QJsonArray want;
        for (int c = 1; c <= w.ssTotal->maxCols(); ++c) want.append(w.ssTotal->text(c, r));
        EXPECT_EQ(rows[r + 1].toArray(), want) << r;
    }
    EXPECT_NE(test::readFile(file).find("\r\n"), std::string::npos);

    // Cancelled: nothing written, no message. Unwritable: the error box only.
    boxes.clear();
    w.mnuFileSave_Click();
    // The folder 無い does not exist, so the file cannot be opened for writing.
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString((dir / "無い" / "x.csv").string())));
    w.mnuFileSave_Click();
    // One box for both calls shows that the cancelled one added none.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    EXPECT_FALSE(QApplication::overrideCursor());

    // An empty result: the target line and the caption line.
    ASSERT_TRUE(modTotals::RunConditionList(db(), "A_0001", "0001", modTotals::TargetMode::Attribute, {{0, "＜", "5"}},
                                            *w.ssTotal));
    // The names are neither numbers nor dates, so 名称 ＜ 5 holds for no record: the run succeeds
    // with captions and no rows.
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString((dir / "empty.csv").string())));
    w.mnuFileSave_Click();
    EXPECT_EQ(test::readFile(dir / "empty.csv"), *text::utf8ToCp932("0001,層0001\r\n名称,数値,日付,区分\r\n"));
}

TEST_F(TotalWindow, RightButtonOnTheGridOpensTheEditMenu) {
    frmTotal w;
    w.show();
    ASSERT_TRUE(modTotals::RunGroupCount(db(), "L_台帳", modTotals::TargetMode::Link, {{2, "区分"}}, *w.ssTotal));
    // The click has to return with the menu still open, or the check below would not be reached.
    driver::clickCell(*w.ssTotal, 1, 1, Qt::RightButton);
    EXPECT_TRUE(w.mnuEdit->isVisible());
    w.mnuEdit->close();
}

}  // namespace
