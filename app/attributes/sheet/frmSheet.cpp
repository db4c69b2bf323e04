/*
 * Shows the attributes of one feature and its linked external row on two tabs, and stores what the
 * user changes there. ShowFeatureSheet and ShowLinkRowSheet first settle pending edits through
 * ConfirmLeave, then read the data and hand it to an Apply method, which fills the grids and sets
 * the edit mode. LayerCode, GroupNo and DataID name the feature the menus work on, while the attr
 * and link fields record where the grid rows came from, so that a save can refuse rows of another
 * feature. The enabled state of the two hidden save buttons is the only record of unsaved edits.
 */
#include "app/attributes/sheet/frmSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/startup/form_support.h"
#include "app/attributes/sheet/frmRegister.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/ui/tabcontrol.h"
#include "picturelist/ifilmo2.h"
#include "app/startup/main_services.h"
#include "app/startup/project_events.h"

namespace dorn {

namespace G = modGlobal;

namespace {

using dorn::form_units::kTwipsPerPixel;
// Sizes of the whole window in twips; the frame is subtracted before they are turned into the
// client size Qt expects.
constexpr int kDesignWidth = 6765, kFirstHeight = 4800, kMinHeight = 2760;
const QColor kShade(192, 255, 255);
const QColor kWhite(255, 255, 255);
// More than a colour: the double-click handlers recognise a link cell by it.
const QColor kLinkBlue(0, 0, 255);

using dorn::form_units::px;
using dorn::form_units::tw;

using dorn::form_units::q;
std::string s8(const QString& s) { return s.toStdString(); }

// The main window's map and window, when the program has installed them.
mapcontrol::IKelvra4* SheetMap() {
    MainServices* services = Services();
    return services ? &services->map() : nullptr;
}
QWidget* SheetOwner() {
    MainServices* services = Services();
    return services ? services->ownerWindow() : nullptr;
}

}  // namespace

frmSheet::frmSheet(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSheet");
    menuBar = new QMenuBar(this);
    mnuApp = menuBar->addMenu(QStringLiteral("アプリ(&A)"));
    mnuAppEdit = mnuApp->addAction(QStringLiteral("編集...(&E)"), this, [this] { mnuAppEdit_Click(); });
    mnuPic = menuBar->addMenu(QStringLiteral("画像(&P)"));
    mnuPicShow = mnuPic->addAction(QStringLiteral("一覧表示...(&S)"), this, [this] { mnuPicShow_Click(); });
    mnuPicAdd = mnuPic->addAction(QStringLiteral("登録...(&R)"), this, [this] { mnuPicAdd_Click(); });
    mnBuff = menuBar->addMenu(QStringLiteral("バッファリング"));
    mnCalcBuf = mnBuff->addAction(QStringLiteral("面積集計(&B)"), this, [this] { mnCalcBuf_Click(); });
    // Not part of the menu bar; popup() opens it over the grids.
    mnEdit = new QMenu(QStringLiteral("編集"), this);
    mnCopy = mnEdit->addAction(QStringLiteral("コピー(&C)"), this, [this] { mnCopy_Click(); });
    mnCopyAll = mnEdit->addAction(QStringLiteral("全てコピー(&A)"), this, [this] { mnCopyAll_Click(); });
    mnEdit->addSeparator();
    mnuEditPt = mnEdit->addAction(QStringLiteral("座標の編集(&P)..."), this, [this] { mnuEditPt_Click(); });

    tabSheet = new ui::TabControl(this);
    tabSheet->setTabPosition(QTabWidget::South);
    auto page = [this](const QString& caption, const QString& h1, const QString& h2) {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(3, 3, 3, 3);
        auto* g = new ui::Grid(w);
        g->setMaxCols(2);
        g->setMaxRows(0);
        g->setText(1, 0, h1);
        g->setText(2, 0, h2);
        g->setColWidth(1, g->twipsToColWidth(2400));
        l->addWidget(g);
        tabSheet->addTab(w, caption);
        connect(g, &ui::Grid::MouseDown, this, [this](int button, int, int, int) { popup(button); });
        return g;
    };
    // The order of these two calls fixes the tab numbers used throughout: 0 for the attributes, 1
    // for the linked data.
    ssAtr = page(QStringLiteral("属性情報"), QStringLiteral("属性項目"), QStringLiteral("内容"));
    ssLnk = page(QStringLiteral("外部データ"), QStringLiteral("項目"), QStringLiteral("内容"));
    chkEdit = new QCheckBox(QStringLiteral("編集(&E)"), this);
    cmdSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    cmdSave_Lnk = new QPushButton(QStringLiteral("保存(&S)"), this);
    // The buttons stay hidden. Enabled means that the grid has edits not yet stored, which
    // HasUnsavedEdits reads.
    cmdSave->hide();
    cmdSave_Lnk->hide();
    cmdSave->setEnabled(false);
    cmdSave_Lnk->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    cmdClose->setAutoDefault(false);

    // clicked is sent for the user's clicks but not for setChecked, so code here can set the box
    // without starting a save or a reload.
    connect(chkEdit, &QCheckBox::clicked, this, [this] { chkEdit_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(ssAtr, &ui::Grid::Change, this, [this](int, int) { cmdSave->setEnabled(true); });
    connect(ssLnk, &ui::Grid::Change, this, [this](int, int) { cmdSave_Lnk->setEnabled(true); });
    connect(ssAtr, &ui::Grid::DblClick, this, [this](int c, int r) { ssAtr_DblClick(c, r); });
    connect(ssLnk, &ui::Grid::DblClick, this, [this](int c, int r) { ssLnk_DblClick(c, r); });

    setMinimumSize(px(kDesignWidth - kSheetFrameWidth), px(kMinHeight - kSheetFrameHeight));
    resize(px(kDesignWidth - kSheetFrameWidth), px(kFirstHeight - kSheetFrameHeight));
}

frmSheet::~frmSheet() = default;

// ------------------------------------------------------------------------------ lifecycle

void frmSheet::EnsureLoaded() {
    if (!IsOpen) Form_Load();
}

void frmSheet::Form_Load() {
    QWidget* main = SheetOwner();
    // Only the first load picks a starting place; later ones return to what Form_Unload
    // remembered.
    if (!initialised_) {
        initialised_ = true;
        IsOpen = false;
        remembered_ = {};
        if (main) {
            const QRect m = main->frameGeometry();
            // A third of the main window's width in and half its height down: a main window at
            // (100, 100) of 900 x 600 pixels puts the sheet at (400, 400).
            move(px(tw(m.left()) + tw(m.width()) / 3), px(tw(m.top()) + tw(m.height()) / 2));
        }
        resize(width(), px(kFirstHeight - kSheetFrameHeight));
        remembered_.height = tw(height()) + kSheetFrameHeight;
        remembered_.width = tw(width()) + kSheetFrameWidth;
        CurrentTab = 0;
    }
    IsOpen = true;
    setWindowTitle(q(G::SheetTitle));
    // A -1 in either value means that no place has been remembered, and the window stays where it
    // is.
    if (remembered_.top != -1 && remembered_.left != -1) {
        move(px(remembered_.left), px(remembered_.top));
        resize(px(remembered_.width - kSheetFrameWidth), px(remembered_.height - kSheetFrameHeight));
    }
    // The remembered tab may be hidden by now, in which case the attribute tab takes its place.
    if (!tabSheet->isTabShown(CurrentTab)) CurrentTab = 0;
    tabSheet->setCurrentTab(CurrentTab);
    // The entry works only when a handler for it has been set.
    mnCalcBuf->setEnabled(bool(OpenAreaTally));
}

// Has to run before the window is hidden, while place, size and tab are still as the user left
// them. Clearing IsOpen makes the next EnsureLoaded restore them and ends the tracking of unsaved
// edits.
void frmSheet::Form_Unload() {
    remembered_.top = tw(pos().y());
    remembered_.left = tw(pos().x());
    remembered_.height = tw(height()) + kSheetFrameHeight;
    remembered_.width = tw(width()) + kSheetFrameWidth;
    CurrentTab = std::int16_t(tabSheet->currentTab());
    if (mapcontrol::IKelvra4* map = SheetMap()) {
        map->KvrResetActiveAll();
        map->KvrReDraw();
    }
    if (MainServices* services = Services()) services->SetSelectionEnabled();
    IsOpen = false;
    if (QWidget* main = SheetOwner()) main->activateWindow();
}

void frmSheet::showOwnedBy(QWidget* owner) {
    EnsureLoaded();
    // Changing the parent hides a window in Qt, so it is done only for a new owner and always
    // before show().
    if (owner && parentWidget() != owner) setParent(owner, windowFlags() | Qt::Dialog);
    show();
    raise();
}

// False means that the user cancelled or the save failed; the sheet then stays open with its
// edits.
bool frmSheet::Unload() {
    if (!IsOpen) {
        hide();
        return true;
    }
    if (!ConfirmLeave()) return false;
    Form_Unload();
    // A close event that arrives during the hiding is accepted at once, without a second question
    // or a second Form_Unload.
    unloading_ = true;
    hide();
    unloading_ = false;
    return true;
}

void frmSheet::closeEvent(QCloseEvent* e) {
    if (unloading_ || !IsOpen) {
        e->accept();
        return;
    }
    if (!ConfirmLeave()) {
        e->ignore();
        return;
    }
    Form_Unload();
    e->accept();
}

// QDialog's own reject, reached with Esc, would hide the sheet without a close event. Going
// through close() keeps the question about unsaved edits.
void frmSheet::reject() { close(); }

void frmSheet::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Form_Resize();
}

void frmSheet::Form_Resize() {
    if (isMinimized()) return;
    // The layout below is measured in twips from the right and bottom edges of the whole window,
    // frame included.
    const int W = tw(width()) + kSheetFrameWidth, H = tw(height()) + kSheetFrameHeight;
    const int top = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, width(), top);
    // Positions are those of the client area under the menu bar.
    cmdClose->setGeometry(px(W - 1320), top + px(H - 1155), px(1185), px(330));
    chkEdit->setGeometry(px(W - 2355), top + px(H - 1155), px(1005), px(330));
    tabSheet->setGeometry(0, top, px(W - 135), px(H - 900));
    // The caption column keeps its width; the value column takes up whatever the window gains or
    // loses.
    const double valueWidth = ssAtr->twipsToColWidth(W - 3345);
    ssAtr->setColWidth(2, valueWidth);
    ssLnk->setColWidth(2, valueWidth);
}

// ------------------------------------------------------------------------------ filling

void frmSheet::CloseFeatureWindows() {
    forms::frmFilmo.unload();
    forms::frmPicAdd.unload();
    forms::frmCallApp.unload();
}

void frmSheet::fillGrid(ui::Grid& grid, const std::vector<modSheet::SheetRow>& rows, int firstRow) {
    grid.setRedraw(false);
    // firstRow counts from 1: five rows starting at row 1 need 5 + 1 - 1 = 5 grid rows.
    grid.setMaxRows(int(rows.size()) + firstRow - 1);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int r = int(k) + firstRow;
        grid.setText(1, r, q(rows[k].caption));
        const QString v = q(rows[k].value);
        grid.setText(2, r, v);
        const bool link = v.startsWith(QLatin1String("http://"), Qt::CaseSensitive);
        // Colour and underline are set for plain values too, since the cell may still carry the
        // look of a link from an earlier feature.
        grid.setForeColor(ui::CellRange(2, r), link ? kLinkBlue : QColor(0, 0, 0));
        grid.setUnderline(ui::CellRange(2, r), link);
    }
    // An empty grid has no cells to format, and the range would run from row 1 to row 0.
    if (grid.maxRows() > 0) {
        // Every cell locked: edit mode unlocks the value cells it allows.
        grid.setLocked(ui::CellRange(1, 1, 2, grid.maxRows()), true);
        grid.setBackColor(ui::CellRange(1, 1, 2, grid.maxRows()), kWhite);
    }
    grid.setRedraw(true);
}

void frmSheet::ApplyFeatureSheet(const modSheet::FeatureSheet& sheet, const std::string& code, std::int32_t datId,
                                 std::int32_t group) {
    // Set before LoadMenu, which reads the registered applications of the feature these fields
    // name.
    LayerCode = code;
    GroupNo = group;
    DataID = datId;
    // Read before tab 1 is hidden, because hiding it can change the current tab. A user who was
    // looking at linked data returns to it if the new feature has a link too.
    const int previousTab = tabSheet->currentTab();
    tabSheet->setTabShown(0, true);  // a linked row's sheet may have hidden it
    tabSheet->setTabShown(1, false);
    CurrentTab = 0;
    chkEdit->setEnabled(true);
    mnuPicAdd->setEnabled(true);
    mnuPicShow->setEnabled(true);
    mnuAppEdit->setEnabled(true);
    mnuEditPt->setEnabled(true);
    CloseFeatureWindows();
    LoadMenu();

    fillGrid(*ssAtr, sheet.attrRows, 1);
    attrLayout_ = AttrLayout::Feature;
    // The first headRows rows are shown but do not belong to the stored values: SetEdit never
    // unlocks them and SaveData skips them.
    attrHead_ = sheet.headRows;
    attrCode_ = code;
    attrGroup_ = group;
    attrDatId_ = datId;
    // A newly filled sheet has no edits, whatever the grids reported while they were being filled.
    cmdSave->setEnabled(false);
    cmdSave_Lnk->setEnabled(false);
    // Without an attribute table the cells keep the lock fillGrid gave them, even in edit mode.
    if (sheet.attrTable) SetEdit();

    // Cleared before the early return, so that a feature without a link keeps nothing of the
    // previous one; SaveLnkData then has nothing to write.
    ssLnk->setMaxRows(0);
    LinkKey.clear();
    linkCode_.clear();
    linkTable_.clear();
    if (!sheet.hasLink) {
        tabSheet->setCurrentTab(0);
        return;
    }
    tabSheet->setTabShown(1, true);
    if (previousTab == 1) tabSheet->setCurrentTab(1);
    fillGrid(*ssLnk, sheet.linkRows, 1);
    LinkKey = sheet.linkKey;
    linkCode_ = code;
    linkTable_ = sheet.linkTable;
    SetEdit_Lnk();
}

// Starts from the external row, which may or may not lead to a feature. The linked tab is filled
// in either case, the attribute tab only when the feature has its row.
void frmSheet::ApplyLinkRowSheet(const modSheet::LinkRowSheet& sheet) {
    CloseFeatureWindows();
    tabSheet->setTabShown(1, true);
    fillGrid(*ssLnk, sheet.linkRows, 1);
    LinkKey = sheet.linkKey;
    linkCode_ = sheet.linkCode;
    linkTable_ = sheet.linkTable;

    const bool found = sheet.featureFound;
    // Without a feature LayerCode, GroupNo and DataID keep their earlier values, so the toggle and
    // the menu entries below, which work on them, are switched off.
    if (found) {
        LayerCode = sheet.code;
        GroupNo = sheet.group;
        DataID = sheet.datId;
        LoadMenu();
        tabSheet->setTabShown(0, true);
    }
    chkEdit->setEnabled(found);
    mnuPicAdd->setEnabled(found);
    mnuPicShow->setEnabled(found);
    mnuAppEdit->setEnabled(found);
    mnuEditPt->setEnabled(found);
    // A found feature without its row leaves no rows behind that belong to another one.
    if (found && sheet.hasRow) {
        fillGrid(*ssAtr, sheet.attrRows, 1);
        attrLayout_ = AttrLayout::LinkedRow;
        // In this layout there are no head rows, so the stored values start at row 1.
        attrHead_ = 0;
        attrCode_ = sheet.code;
        attrGroup_ = sheet.group;
        attrDatId_ = sheet.datId;
    } else {
        ssAtr->setMaxRows(0);
        // Tells SaveData that there is nothing to write, which counts as success.
        attrLayout_ = AttrLayout::Empty;
    }
    if (!found) tabSheet->setTabShown(0, false);
    // The cells take the mode the toggle is in, as a feature's sheet does.
    SetEdit();
    SetEdit_Lnk();
}

// ------------------------------------------------------------------------------ edit mode

void frmSheet::SetEdit() {
    const bool editing = chkEdit->isChecked();
    const int rows = ssAtr->maxRows();
    if (rows > 0) {
        ssAtr->setBackColor(ui::CellRange(1, 1, 1, rows), editing ? kShade : kWhite);
        // The grid may hold fewer rows than attrHead_ says, and the ranges must not run past its
        // end.
        const int head = std::min(attrHead_, rows);
        if (head > 0) ssAtr->setBackColor(ui::CellRange(2, 1, 2, head), editing ? kShade : kWhite);
        if (head < rows && attrLayout_ != AttrLayout::Empty)
            ssAtr->setLocked(ui::CellRange(2, head + 1, 2, rows), !editing);
    }
    // Changing the mode drops the record of unsaved edits on both tabs, so anything worth keeping
    // has to be stored before.
    cmdSave->setEnabled(false);
    cmdSave_Lnk->setEnabled(false);
}

void frmSheet::SetEdit_Lnk() {
    if (linkCode_.empty()) return;
    const LinkDefinition& def = G::LinkDefinitions[std::size_t(modFunc::FindLinkDefinition(linkCode_))];
    // A link that may not be edited stays white and locked, whatever the toggle says.
    if (!modSheet::LinkEditable(def.IsEdit)) return;
    const bool editing = chkEdit->isChecked();
    if (const int rows = ssLnk->maxRows(); rows > 0) {
        ssLnk->setBackColor(ui::CellRange(1, 1, 1, rows), editing ? kShade : kWhite);
        ssLnk->setLocked(ui::CellRange(2, 1, 2, rows), !editing);
    }
    cmdSave->setEnabled(false);
    cmdSave_Lnk->setEnabled(false);
}

// Writes the value column of the attribute grid as the feature's row. The feature passed in must
// be the one the rows were loaded for.
bool frmSheet::SaveData(dao::Database& db, const std::string& code, std::int32_t group, std::int32_t datId) {
    if (attrLayout_ == AttrLayout::Empty) return true;
    // Rows of one feature are never written into another's.
    if (code != attrCode_ || group != attrGroup_ || datId != attrDatId_) return false;
    std::vector<std::string> values;
    // Starts below the head rows: with two of them and six rows in all, rows 3 to 6 give four
    // values in grid order.
    for (int r = attrHead_ + 1; r <= ssAtr->maxRows(); ++r) values.push_back(s8(ssAtr->text(2, r)));
    return modSheet::ReplaceAttributeRow(db, code, group, datId, values) != modSheet::StoreResult::Failed;
}

// The linked row is found by LinkKey, so the group and feature numbers are not used.
bool frmSheet::SaveLnkData(dao::Database& db, const std::string& code, std::int32_t, std::int32_t) {
    if (linkTable_.empty()) return true;
    const LinkDefinition& def = G::LinkDefinitions[std::size_t(modFunc::FindLinkDefinition(code))];
    // The link definitions may have changed since the grid was filled, so both the layer and the
    // table must still match.
    if (code != linkCode_ || def.Table != linkTable_) return false;
    std::vector<std::string> values;
    for (int r = 1; r <= ssLnk->maxRows(); ++r) values.push_back(s8(ssLnk->text(2, r)));
    return modSheet::StoreLinkedRow(db, code, LinkKey, values) != modSheet::StoreResult::Failed;
}

// The attribute row is written on each call, the linked row only when it was edited. The flags are
// cleared once both have succeeded, so after a failure the edits still count as unsaved and a new
// attempt writes them again.
bool frmSheet::SavePending() {
    if (!G::ProjDb) return false;
    if (!SaveData(*G::ProjDb, LayerCode, GroupNo, DataID)) return false;
    if (cmdSave_Lnk->isEnabled() && !SaveLnkData(*G::ProjDb, LayerCode, GroupNo, DataID)) return false;
    cmdSave->setEnabled(false);
    cmdSave_Lnk->setEnabled(false);
    if (RefreshDataPane) RefreshDataPane();
    // Layer indexes start at 1, so 0 means that the code is not among the layers. A label number
    // of 0 means that there is no label layer to build.
    if (const auto i = modFunc::FindLayerIndexByCode(LayerCode); i > 0) {
        const std::int32_t label = G::Layers[std::size_t(i)].AtrLabNo;
        mapcontrol::IKelvra4* map = SheetMap();
        if (label != 0 && map) modBridge::BuildLabelLayer(*map, LayerCode, label);
    }
    emit Events().contentChanged();
    return true;
}

void frmSheet::chkEdit_Click() {
    // The box has already changed when this runs, so unchecked means that the user is leaving edit
    // mode and the edits must be stored first.
    if (!chkEdit->isChecked()) {
        // A refused value keeps the sheet in edit mode with what was typed.
        if (!SavePending()) {
            chkEdit->setChecked(true);
            return;
        }
    }
    emit Events().contentChanged();
    // Reads the feature again and fills the grids, and SetEdit locks or unlocks them for the new
    // mode. After a save the flags are down, so ConfirmLeave asks nothing.
    dorn::ShowFeatureSheet(LayerCode, DataID, GroupNo);
}

bool frmSheet::HasUnsavedEdits() const { return IsOpen && (cmdSave->isEnabled() || cmdSave_Lnk->isEnabled()); }

// True when the sheet may be refilled or closed. Yes gives the result of the save, so a refused
// value also keeps the user here; No gives up the edits; Cancel changes nothing.
bool frmSheet::ConfirmLeave() {
    if (!HasUnsavedEdits()) return true;
    const int answer = ui::MsgBox("属性シートの編集内容がまだ保存されていません。\n保存しますか？",
                                  ui::YesNoCancel | ui::Question, G::MainTitle);
    if (answer == ui::ResCancel) return false;
    if (answer == ui::ResYes) return SavePending();
    // Only the flags are cleared, so the question is not asked twice. The typed text stays in the
    // cells until the grids are filled again.
    cmdSave->setEnabled(false);
    cmdSave_Lnk->setEnabled(false);
    return true;
}

// ------------------------------------------------------------------------------ menus

void frmSheet::LoadMenu() {
    for (QAction* a : mnuAppShell) {
        mnuApp->removeAction(a);
        // The deletion waits for the event loop, in case the action is still in the middle of its
        // own signal.
        a->deleteLater();
    }
    mnuAppShell.clear();
    menuIndexes_.clear();
    if (!G::ProjDb) return;
    std::vector<modSheet::RegisteredFile> rows;
    try {
        rows = modSheet::ReadRegisteredFiles(*G::ProjDb, modSheet::kApplicationTable, LayerCode, GroupNo, DataID,
                                             false);
    } catch (const dao::Error& e) {
        modFunc::ShowErrorMessage(e);
        return;
    }
    for (const auto& r : rows) {
        // A Null title reads as 0, as the menu always showed it.
        QString caption = r.title ? q(*r.title) : QStringLiteral("0");
        // Qt reads a single & in a caption as the mark of a shortcut key; doubled, it is shown as
        // it is, so R&D is passed as R&&D.
        auto* a = new QAction(caption.replace('&', QLatin1String("&&")), mnuApp);
        // Taken before the action is added, so it is the position of this entry in menuIndexes_ as
        // well: the third application gets 2.
        const int item = int(mnuAppShell.size());
        connect(a, &QAction::triggered, this, [this, item] { mnuAppShell_Click(item); });
        // Each one goes directly before the edit entry, which keeps the list order and leaves the
        // edit entry last.
        mnuApp->insertAction(mnuAppEdit, a);
        mnuAppShell.push_back(a);
        menuIndexes_.push_back(r.index);
    }
    if (!rows.empty()) {
        auto* sep = new QAction(mnuApp);
        sep->setSeparator(true);
        mnuApp->insertAction(mnuAppEdit, sep);
        // Kept with the entries so that the next call removes it. It has no counterpart in
        // menuIndexes_, which is harmless because it comes last.
        mnuAppShell.push_back(sep);
    }
}

// Reads the registrations again and looks for the stored index, so the path is the one registered
// now. If the entry has been removed since the menu was built, nothing happens.
void frmSheet::mnuAppShell_Click(int item) {
    if (item < 0 || std::size_t(item) >= menuIndexes_.size() || !G::ProjDb) return;
    const std::int32_t index = menuIndexes_[std::size_t(item)];
    try {
        for (const auto& r : modSheet::ReadRegisteredFiles(*G::ProjDb, modSheet::kApplicationTable, LayerCode, GroupNo,
                                                           DataID, false)) {
            if (r.index != index) continue;
            // The project path is passed along so that a registered name can be resolved against
            // it.
            const std::string path = modFile::CanonicalizePath(r.fileName, G::ProjFilePath);
            switch (modSheet::OpenRegisteredFile(path)) {
            case modSheet::OpenResult::Opened: break;
            case modSheet::OpenResult::Missing:
                ui::MsgBox("ファイルが存在しません", ui::Exclamation, G::MainTitle);
                break;
            case modSheet::OpenResult::Refused:
                ui::MsgBox("起動できません。　実行ファイルが無いか拡張子の関連付けがありません。", ui::Exclamation,
                           G::MainTitle);
                break;
            }
            return;
        }
    } catch (const dao::Error& e) {
        modFunc::ShowErrorMessage(e);
    }
}

void frmSheet::mnuAppEdit_Click() {
    frmCallApp& f = *forms::frmCallApp;
    if (f.parentWidget() != this) f.setParent(this, Qt::Dialog);
    // Loaded at each opening, so the window shows the rows of the sheet's present feature.
    f.LoadList();
    f.show();
    f.raise();
}

void frmSheet::mnuPicAdd_Click() {
    frmPicAdd& f = *forms::frmPicAdd;
    if (f.parentWidget() != this) f.setParent(this, Qt::Dialog);
    f.LoadList();
    f.show();
    f.raise();
}

void frmSheet::mnuPicShow_Click() {
    if (!G::ProjDb) return;
    std::vector<modSheet::RegisteredFile> rows;
    try {
        rows = modSheet::ReadRegisteredFiles(*G::ProjDb, modSheet::kPictureTable, LayerCode, GroupNo, DataID, false);
    } catch (const dao::Error& e) {
        modFunc::ShowErrorMessage(e);
        return;
    }
    if (rows.empty()) {
        ui::MsgBox("画像が登録されていません。", ui::Information, G::MainTitle);
        return;
    }
    Hourglass hourglass;
    frmFilmo& f = *forms::frmFilmo;
    if (f.parentWidget() != this) f.setParent(this, Qt::Dialog);
    if (picturelist::IFilmo2* list = f.filmo()) {
        // The window may still hold the pictures of an earlier call.
        list->FileClear();
        for (const auto& r : rows) {
            const std::string path = modFile::CanonicalizePath(r.fileName, G::ProjFilePath);
            const QFileInfo info(q(path));
            // Registered files that are not on disk are passed over without a message, so the list
            // can be shorter than the registration.
            if (!path.empty() && info.isFile()) list->FileAdd(path, r.title.value_or("0"));
        }
    }
    hourglass.restore();
    if (f.filmo()) {
        f.show();
        f.raise();
    } else {
        // Without its control the window has nothing to show, and the user has already been told
        // why.
        forms::frmFilmo.unload();
    }
}

void frmSheet::mnCalcBuf_Click() {
    if (OpenAreaTally) OpenAreaTally(this);
}

void frmSheet::mnuEditPt_Click() {
    // The toggle is off when the sheet shows an external row without a feature, and then there is
    // nothing whose points could be edited.
    if (!chkEdit->isEnabled()) return;
    if (chkEdit->isChecked()) {
        // setChecked does not send clicked, so the handler is called directly; it stores the edits
        // and reloads the sheet before the point editor opens.
        chkEdit->setChecked(false);
        chkEdit_Click();
        if (chkEdit->isChecked()) return;  // the save was refused
    }
    if (OpenEditPt) OpenEditPt(LayerCode, GroupNo, DataID, this);
}

// ------------------------------------------------------------------------------ copies, links

void frmSheet::mnCopy_Click() { (tabSheet->currentTab() == 1 ? ssLnk : ssAtr)->clipboardCopy(); }

// Selects the whole grid for the copy and then puts the user's selection back, with painting off
// so that the change does not show.
void frmSheet::mnCopyAll_Click() {
    ui::Grid& g = *(tabSheet->currentTab() == 1 ? ssLnk : ssAtr);
    g.setRedraw(false);
    const int c1 = g.selBlockCol(), r1 = g.selBlockRow(), c2 = g.selBlockCol2(), r2 = g.selBlockRow2();
    // Starts at row 0 to take the headings along.
    g.setSelBlock(1, 0, g.maxCols(), g.maxRows());
    g.clipboardCopy();
    g.setSelBlock(c1, r1, c2, r2);
    g.setRedraw(true);
}

void frmSheet::popup(int button) {
    // Only mouse button 2 opens the menu; the other buttons are left to the grid.
    if (button == 2) mnEdit->popup(QCursor::pos());
}

void frmSheet::openLinkCell(ui::Grid& grid, int col, int row) {
    // Only web addresses are link cells: nothing else is handed to the shell from here.
    modSheet::OpenUrl(QUrl(grid.text(col, row)));
}

void frmSheet::ssAtr_DblClick(int col, int row) {
    // While editing, a double click belongs to the cell, and row 0 is the heading.
    if (chkEdit->isChecked() || row < 1 || col < 1) return;
    ssAtr->setActiveCell(col, row);
    // fillGrid gave this colour to web addresses only. They are dealt with first, so they need
    // neither the folder setting nor the caption test below.
    if (ssAtr->foreColor(col, row) == kLinkBlue) {
        openLinkCell(*ssAtr, col, row);
        return;
    }
    const std::string dir = modFunc::ReadIniValue((G::AppPath() / "morvade.ini").string(), "app", "dir");
    if (dir.empty()) return;
    // Only a row with this caption names a file to open; a double click on another row does
    // nothing.
    if (ssAtr->text(1, row) != QStringLiteral("ファイル")) return;
    const auto path = modSheet::PhotoPath(dir, s8(ssAtr->text(col, row)));
    // A name that gives no path and a file that is not there get the same message.
    if (!path || !QFileInfo::exists(q(path->string()))) {
        ui::MsgBox("ファイルありません", ui::OkOnly);
        return;
    }
    modSheet::OpenUrl(QUrl::fromLocalFile(q(path->string())));
}

void frmSheet::ssLnk_DblClick(int col, int row) {
    if (chkEdit->isChecked() || row < 1 || col < 1) return;
    ssLnk->setActiveCell(col, row);
    if (ssLnk->foreColor(col, row) == kLinkBlue) openLinkCell(*ssLnk, col, row);
}

// The layer is checked first, so an unknown code neither asks about edits nor touches the sheet.
// False also means that the user chose to stay or the save failed.
bool ShowFeatureSheet(const std::string& code, std::int32_t datId, std::int32_t group) {
    frmSheet& sheet = *forms::frmSheet;
    if (modFunc::FindLayerIndexByCode(code) < 1) return false;
    if (!sheet.ConfirmLeave()) return false;
    sheet.EnsureLoaded();
    mapcontrol::IKelvra4* map = SheetMap();
    // Read only after ConfirmLeave, so that values just saved there are already in what is shown.
    sheet.ApplyFeatureSheet(modSheet::ReadFeatureSheet(map, code, datId, group), code, datId, group);
    return true;
}

bool ShowLinkRowSheet(const std::string& linkName, const std::vector<std::string>& row) {
    frmSheet& sheet = *forms::frmSheet;
    if (!sheet.ConfirmLeave()) return false;
    const modSheet::LinkRowSheet s = modSheet::ReadLinkRowSheet(linkName, row);
    // Checked before the sheet is loaded or filled, so a link without a layer leaves the present
    // contents standing.
    if (!s.layerFound) return false;
    sheet.EnsureLoaded();
    sheet.ApplyLinkRowSheet(s);
    // False for a feature that was found without its row, although the sheet is already filled by
    // then. An external row that leads to no feature counts as shown.
    return !s.featureFound || s.hasRow;
}

}  // namespace dorn
