/*
 * Edits the list of files registered for the feature in the attribute sheet, and hosts the control
 * that shows pictures as thumbnails. RegistrationForm::LoadList fills the grid and adds an empty
 * entry row; the change, delete and leave-cell handlers keep that row last and set the buttons to
 * match, and cmdSave_Click writes back the rows above it. The feature is read from frmSheet at
 * each load and save, so the sheet unloads these windows whenever it is filled anew. frmPicAdd and
 * frmCallApp add only their table, their own controls and what follows a save.
 */
#include "app/attributes/sheet/frmRegister.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/startup/form_support.h"
#include "app/attributes/sheet/frmSheet.h"
#include "app/attributes/sheet/modSheet.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/com/registry.h"
#include "common/dao/dao.h"
#include "common/ui/dialogs.h"
#include "common/ui/grid.h"
#include "picturelist/ifilmo2.h"
#include "app/startup/project_events.h"

namespace dorn {

namespace G = modGlobal;

namespace {
using dorn::form_units::kTwipsPerPixel;
}  // namespace

// ------------------------------------------------------------------ the editing windows

RegistrationForm::RegistrationForm(const char* table, bool pictures, QWidget* parent)
    : QDialog(parent), table_(table), pictures_(pictures) {
    auto* outer = new QVBoxLayout(this);
    ssFile = new ui::Grid(this);
    ssFile->setMaxCols(pictures ? 3 : 2);
    ssFile->setMaxRows(1);
    ssFile->setText(1, 0, QStringLiteral("タイトル"));
    ssFile->setText(2, 0, QStringLiteral("ファイル"));
    ssFile->setColWidth(1, 16.12);
    ssFile->setColWidth(2, pictures ? 30.87 : 33.25);
    if (pictures) {
        ssFile->setText(3, 0, QString());
        ssFile->setColWidth(3, 2.25);
        ssFile->setButton(ui::CellRange::column(3), QStringLiteral("..."));
    }
    outer->addWidget(ssFile);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The button row must stay the second item of the outer layout: frmPicAdd fetches it by that
    // position to add its own button.
    outer->addLayout(buttons);
    cmdDel = new QPushButton(QStringLiteral("行削除"), this);
    cmdSave = new QPushButton(QStringLiteral("保存"), this);
    cmdQuit = new QPushButton(QStringLiteral("閉じる"), this);
    for (QPushButton* b : {cmdDel, cmdSave, cmdQuit}) {
        // Qt makes push buttons in a dialog auto-default, and Enter would then press one of them
        // while the user types in the grid.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdQuit, &QPushButton::clicked, this, [this] { cmdQuit_Click(); });
    connect(ssFile, &ui::Grid::Change, this, [this](int c, int r) { ssFile_Change(c, r); });
    connect(ssFile, &ui::Grid::LeaveCell, this,
            [this](int c, int r, int nc, int nr, bool* cancel) { ssFile_LeaveCell(c, r, nc, nr, cancel); });
    resize(pictures ? 560 : 540, 260);
}

void RegistrationForm::LoadList() {
    const frmSheet& sheet = *forms::frmSheet;
    std::vector<modSheet::RegisteredFile> rows;
    if (G::ProjDb) {
        try {
            rows = modSheet::ReadRegisteredFiles(*G::ProjDb, table_, sheet.LayerCode, sheet.GroupNo, sheet.DataID,
                                                 true);
        } catch (const dao::Error& e) {
            // After a failed read the message is shown and the window still opens, with the entry
            // row alone.
            modFunc::ShowErrorMessage(e);
        }
    }
    ssFile->setRedraw(false);
    ssFile->setMaxRows(0);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Grid row 0 holds the headings, so list entry 0 goes to row 1.
        const int r = int(k) + 1;
        ssFile->setMaxRows(r);
        ssFile->setText(1, r, QString::fromStdString(rows[k].title.value_or("")));
        ssFile->setText(2, r, QString::fromStdString(rows[k].fileName));
    }
    // With three registered files the grid now has four rows, the fourth being the entry row. The
    // other methods find it as maxRows().
    ssFile->appendRows(1);
    ssFile->setRedraw(true);
    ssFile->setActiveCell(1, 1);
    // Cell (1, 1) is active now. Without registered files that is the entry row, which cannot be
    // deleted.
    cmdDel->setEnabled(!rows.empty());
    cmdSave->setEnabled(false);
}

void RegistrationForm::ssFile_Change(int, int row) {
    // An edit in the entry row makes it a real entry, so a new empty row must follow at once;
    // otherwise cmdSave_Click would leave the typed one out.
    if (row == ssFile->maxRows()) {
        ssFile->appendRows(1);
        cmdDel->setEnabled(true);
    }
    cmdSave->setEnabled(true);
}

void RegistrationForm::ssFile_LeaveCell(int, int, int, int newRow, bool*) {
    // A negative row names no target cell, so the button keeps its state.
    if (newRow < 0) return;
    cmdDel->setEnabled(newRow != ssFile->maxRows());
}

void RegistrationForm::cmdDel_Click() {
    const int row = ssFile->activeRow();
    // The entry row is never deleted, so the grid keeps at least one row.
    if (row < 1 || row >= ssFile->maxRows()) return;
    ssFile->deleteRows(row);
    // Deleting moves the later rows up, and the row count is then cut by one. With three files and
    // the entry row, deleting row 2 leaves files in rows 1 and 2 and the entry row in row 3.
    ssFile->setMaxRows(ssFile->maxRows() - 1);
    // The row that moved up under the cursor may be the entry row, where deleting has to be off.
    cmdDel->setEnabled(ssFile->activeRow() != ssFile->maxRows());
    cmdSave->setEnabled(true);
}

void RegistrationForm::cmdSave_Click() {
    if (!G::ProjDb) return;
    const frmSheet& sheet = *forms::frmSheet;
    std::vector<std::pair<std::string, std::string>> entries;
    // Stops before the last row, which is the empty entry row. With that row alone the list is
    // empty, and the save is called with no entries.
    for (int r = 1; r < ssFile->maxRows(); ++r)
        entries.emplace_back(ssFile->text(1, r).toStdString(), ssFile->text(2, r).toStdString());
    if (!modSheet::ReplaceRegisteredFiles(*G::ProjDb, table_, sheet.LayerCode, sheet.GroupNo, sheet.DataID, entries))
        return;  // told; the grid keeps the edits and stays changed
    cmdSave->setEnabled(false);
    // Runs only after a successful save, and before other windows hear of the change.
    afterSave();
    emit Events().contentChanged();
}

frmPicAdd::frmPicAdd(QWidget* parent) : RegistrationForm("T_画像", true, parent) {
    setWindowTitle(QStringLiteral("画像登録"));
    cmdShow = new QPushButton(QStringLiteral("一覧表示..."), this);
    cmdShow->setAutoDefault(false);
    // Item 1 is the button row the base class built. At index 0 the new button stands left of the
    // stretch, apart from the other three.
    static_cast<QBoxLayout*>(layout()->itemAt(1)->layout())->insertWidget(0, cmdShow);
    connect(cmdShow, &QPushButton::clicked, this, [this] { cmdShow_Click(); });
    connect(ssFile, &ui::Grid::ButtonClicked, this, [this](int c, int r, int d) { ssFile_ButtonClicked(c, r, d); });
}

void frmPicAdd::ssFile_ButtonClicked(int, int row, int) {
    ui::FileDialogOptions o;
    o.filter = QStringLiteral("画像ファイル (*.bmp,*.jpg,*.gif,*.tif)|*.bmp;*.jpg;*.gif;*.tif|");
    const auto chosen = ui::showOpen(this, o);
    if (!chosen) return;
    ssFile->setText(2, row, *chosen);
    // Called directly so that a file picked in the dialog counts as an edit: saving is enabled,
    // and a choice made in the entry row adds a new one.
    ssFile_Change(3, row);
}

void frmPicAdd::cmdShow_Click() {
    setCursor(Qt::WaitCursor);
    // The sheet reads the pictures from the database, so rows not yet saved here do not appear in
    // the list.
    forms::frmSheet->mnuPicShow_Click();
    unsetCursor();
}

frmCallApp::frmCallApp(QWidget* parent) : RegistrationForm("T_APP呼出", false, parent) {
    setWindowTitle(QStringLiteral("アプリケーション呼び出し"));
}

// The sheet's application menu lists these registrations, so it is built again after each save.
void frmCallApp::afterSave() { forms::frmSheet->LoadMenu(); }

// ------------------------------------------------------------------ the picture list

frmFilmo::frmFilmo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("画像一覧"));
    resize(660, 460);
    const com::HRESULT hr = com::createObject(picturelist::kFilmo2ProgId, object_);
    if (com::SUCCEEDED(hr)) typed_ = com::queryInterface<picturelist::IFilmo2>(object_.get(), picturelist::IID_IFilmo2);
    if (!typed_) {
        modFunc::ShowErrorMessage("画像一覧のコントロール Filmo2Ocx.Filmo2 を作成できません。" + com::lastError(),
                                  int(hr.value));
        // With both pointers empty filmo() returns null, which is how frmSheet knows not to show
        // the window.
        object_.reset();
        return;
    }
    typed_->put_ImgWidth(200);
    typed_->put_ImgHeight(200);
    typed_->widget()->setParent(this);
    typed_->widget()->show();
}

frmFilmo::~frmFilmo() {
    // The control owns its widget: take it out of this window so that it is deleted once.
    if (typed_) typed_->widget()->setParent(nullptr);
    typed_.reset();
    object_.reset();
}

void frmFilmo::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (!typed_) return;
    // Turns the client size in pixels into the size of the whole window in twips, frame included;
    // the margins below are taken from that.
    const int W = width() * kTwipsPerPixel + kSheetFrameWidth, H = height() * kTwipsPerPixel + kSheetFrameHeight;
    QWidget* w = typed_->widget();
    // The lower bound of 0 keeps a very small window from giving the control a negative size.
    w->resize(std::max(0, (W - 120) / kTwipsPerPixel), std::max(0, (H - 400) / kTwipsPerPixel));
    w->move(0, 0);
}

}  // namespace dorn
