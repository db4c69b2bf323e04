/*
 * Shows the totals in a grid and offers them for saving or copying. Opening the window first runs
 * the conditions dialog, which writes straight into ssTotal and TargetText, and only then is the
 * window itself shown. The dialog is kept between showings so its inputs survive, and it is
 * replaced once it has been closed by its frame. This window owns it and may delete it in three
 * places, each of which leaves the pointer null or is the end of the window.
 */
#include "app/search/totals/frmTotal.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include "app/startup/form_support.h"
#include "app/attributes/modAttribute.h"
#include "app/search/totals/frmConditions.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/form_support.h"
#include "common/ui/dialogs.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"

namespace dorn {

namespace {
using dorn::form_units::kTwipsPerPixel;
}

// The window lives on the stack, so it and its conditions dialog are gone when Open returns.
void ShowTotals(QWidget* owner) {
    frmTotal window(owner);
    window.Open();
}

frmTotal::frmTotal(QWidget* owner) : QDialog(owner), owner_(owner) {
    setWindowTitle(QStringLiteral("集計"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    setMinimumSize(kMinWidthTwips / kTwipsPerPixel, kMinHeightTwips / kTwipsPerPixel);

    menuBar = new QMenuBar(this);
    mnuFile = menuBar->addMenu(QStringLiteral("ファイル(&F)"));
    mnuFileSave = mnuFile->addAction(QStringLiteral("保存(&S)..."));
    mnuFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFileSep0 = mnuFile->addSeparator();
    mnuFileClose = mnuFile->addAction(QStringLiteral("閉じる(&C)"));
    mnuEdit = menuBar->addMenu(QStringLiteral("編集(&E)"));
    mnuCopy = mnuEdit->addAction(QStringLiteral("コピー(&C)"));
    mnuCopyAll = mnuEdit->addAction(QStringLiteral("全てコピー(&A)"));
    mnuTotalmenu = menuBar->addMenu(QStringLiteral("集計(&T)"));
    mnuShow = mnuTotalmenu->addAction(QStringLiteral("条件指定画面表示(&F)..."));
    mnuShow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The shortcuts work while the menus are closed.
    addActions({mnuFileSave, mnuShow});

    ssTotal = new ui::Grid(this);
    // No rows or columns until a run sets them, so the window can be built before there is any
    // result.
    ssTotal->setMaxRows(0);
    ssTotal->setMaxCols(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menuBar);
    layout->addWidget(ssTotal);

    connect(mnuFileSave, &QAction::triggered, this, [this] { mnuFileSave_Click(); });
    connect(mnuFileClose, &QAction::triggered, this, [this] { close(); });
    connect(mnuCopy, &QAction::triggered, this, [this] { mnuCopy_Click(); });
    connect(mnuCopyAll, &QAction::triggered, this, [this] { mnuCopyAll_Click(); });
    connect(mnuShow, &QAction::triggered, this, [this] { mnuShow_Click(); });
    connect(ssTotal, &ui::Grid::MouseDown, this, &frmTotal::ssTotal_MouseDown);
}

// The dialog is also a Qt child of this window. Deleting it here takes it off the child list, so
// Qt doesn't delete it a second time; after closeEvent the pointer is null and nothing happens.
frmTotal::~frmTotal() { delete conditions_; }

// May delete the old dialog, so a reference from an earlier call must not be kept across this one.
frmConditions& frmTotal::Conditions() {
    if (conditions_ && conditions_->closedByFrame()) {
        delete conditions_;
        conditions_ = nullptr;
    }
    if (!conditions_) conditions_ = new frmConditions(*this);
    return *conditions_;
}

void frmTotal::Open() {
    Load();
    // A first dialog that ended without a result closes the totals at once.
    if (!Conditions().HasResult && IsFirstDialog) return;
    exec();
}

// Returns only when the first dialog has been hidden or closed, which is why Open can test the
// outcome right after it.
void frmTotal::Load() {
    if (owner_) setGeometry(owner_->geometry());
    IsFirstDialog = true;
    showConditions();
}

void frmTotal::showConditions() { Conditions().exec(); }

void frmTotal::closeEvent(QCloseEvent* e) {
    delete conditions_;
    // The destructor deletes the same pointer, so it must not be left pointing at the freed
    // dialog.
    conditions_ = nullptr;
    QDialog::closeEvent(e);
}

void frmTotal::mnuShow_Click() {
    IsFirstDialog = false;
    showConditions();
}

void frmTotal::mnuCopy_Click() { ssTotal->clipboardCopy(); }

// Copies by way of the selection, as clipboardCopy takes no range: selects everything, copies,
// then puts the user's selection back. Redrawing is off meanwhile, so the change isn't seen.
void frmTotal::mnuCopyAll_Click() {
    ssTotal->setRedraw(false);
    // Read before setSelBlock below overwrites the block.
    const bool hadBlock = ssTotal->isBlockSelected();
    const int c1 = ssTotal->selBlockCol(), r1 = ssTotal->selBlockRow();
    const int c2 = ssTotal->selBlockCol2(), r2 = ssTotal->selBlockRow2();
    // Starts at row 0 so that the captions are copied with the data.
    ssTotal->setSelBlock(1, 0, ssTotal->maxCols(), ssTotal->maxRows());
    ssTotal->clipboardCopy();
    if (hadBlock) ssTotal->setSelBlock(c1, r1, c2, r2);
    else ssTotal->clearSelection();
    ssTotal->setRedraw(true);
}

void frmTotal::mnuFileSave_Click() {
    ui::FileDialogOptions options;
    options.filter = QStringLiteral("CSV ファイル (*.csv)|*.csv|全てのファイル (*.*)|*.*|");
    options.overwritePrompt = true;
    const auto path = ui::showSave(this, options);
    if (!path) return;
    // Declared outside the block so the completion message comes after the Hourglass has ended,
    // and only if the writer returned true; after an error the user sees just the error.
    bool written = false;
    {
        const Hourglass hourglass;
        try {
            written = modAttribute::WriteGridCsv(path->toStdString(), *ssTotal, TargetText);
        } catch (const std::exception& e) {
            modFunc::ShowErrorMessage(e);
        }
    }
    if (written) ui::MsgBox("出力が完了しました。", ui::OkOnly | ui::Information, modGlobal::MainTitle);
}

void frmTotal::ssTotal_MouseDown(int button, int, int x, int y) {
    // The click position is relative to the grid's viewport, while popup wants screen coordinates.
    if (button == 2) mnuEdit->popup(ssTotal->viewport()->mapToGlobal(QPoint(x, y)));
}

}  // namespace dorn
