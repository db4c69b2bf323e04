/*
 * Shows attribute rows of one layer on the first tab and rows of one linked table on the second,
 * and ties those rows to features on the map. SetCmbBox rebuilds the two boxes; a choice there or
 * a change of tab leads to fill, which reads the project database, keeps the result in rows_ and
 * shows it in the grid. The grid and rows_ must stay in the same order, since saving reads rows_
 * while clicks read the grid. Commands turn a grid row into a feature id, and modDataPane selects
 * it, jumps to it or measures it on the map control.
 */
#include "app/attributes/datapane/frmData.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QUrl>

#include "app/startup/form_support.h"
#include "app/attributes/modAttribute.h"
#include "app/attributes/sheet/frmSheet.h"
#include "app/attributes/sheet/modSheet.h"
#include "app/attributes/modLinkTable.h"
#include "app/attributes/modLinkKeys.h"
#include "app/startup/main_services.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/ui/dialogs.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/ui/tabcontrol.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn {
namespace G = modGlobal;
using modDataPane::Extent;
using modDataPane::FeatureId;

namespace {

using dorn::form_units::kTwipsPerPixel;
using dorn::form_units::px;
using dorn::form_units::tw;

// The hourglass on a window for the life of the scope.
class WindowHourglass {
public:
    // Both the flag and the cursor are read before the body sets the hourglass, so nested scopes
    // restore in turn: the inner one puts back the outer one's hourglass, the outer one the
    // original.
    explicit WindowHourglass(QWidget* w) : w_(w), had_(w->testAttribute(Qt::WA_SetCursor)), was_(w->cursor()) {
        w_->setCursor(Qt::WaitCursor);
    }
    ~WindowHourglass() {
        // A widget without a cursor of its own reports the one it inherits. Setting that back
        // would pin it to this widget, so it is unset instead.
        if (had_) w_->setCursor(was_);
        else w_->unsetCursor();
    }

private:
    QWidget* w_;
    bool had_;
    QCursor was_;
};

// No choice (index -1) reads as an empty string, which SetCmbBox can then carry as a previous
// choice that matches no ordinary name.
std::string textOf(const QComboBox* box) { return box->currentIndex() < 0 ? std::string() : box->currentText().toStdString(); }

void fillBox(QComboBox* box, const std::vector<std::string>& items) {
    // Refilling moves the current index, and no listener may react to a half-filled box.
    QSignalBlocker block(box);
    box->clear();
    for (const auto& s : items) box->addItem(QString::fromStdString(s));
    // Qt selects the first item added to an empty box. This puts the box back to no choice, so
    // that the caller decides what is chosen.
    box->setCurrentIndex(-1);
}

}  // namespace

frmData::frmData(DataPaneHost& host, QWidget* parent)
    // A dialog-type window, so the window system keeps it above the main window that owns it
    // (a plain window is not marked as owned there and falls behind on the first map click).
    : QDialog(parent ? parent : Services()->ownerWindow(),
              Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      host_(host) {
    setWindowTitle(QStringLiteral("属性データ"));
    setModal(false);
    resize(px(9600), px(3900));

    tabAtr = new ui::TabControl(this);
    const QString captions[2] = {QStringLiteral("属性一覧"), QStringLiteral("外部データ")};
    for (int t = 0; t < 2; ++t) {
        // The page has no parent yet; addTab hands it to the tab control.
        pages_[t] = new QWidget;
        tabAtr->addTab(pages_[t], captions[t]);
    }
    SpDat = new ui::Grid(pages_[0]);
    SpLnk = new ui::Grid(pages_[1]);
    cmbAtr = new QComboBox(pages_[0]);
    cmbLnk = new QComboBox(pages_[1]);
    for (int t = 0; t < 2; ++t) {
        lblInfo[t] = new QLabel(pages_[t]);
        chkIsResize[t] = new QCheckBox(QStringLiteral("選択図形拡大表示"), pages_[t]);
        connect(chkIsResize[t], &QCheckBox::clicked, this, [this, t] { chkIsResize_Click(t); });
    }
    // The pages get their size from the tab control after it: the rows under each grid
    // are placed again when they do.
    for (QWidget* page : pages_) page->installEventFilter(this);
    for (ui::Grid* g : {SpDat, SpLnk}) {
        g->setFontName(QStringLiteral("ＭＳ Ｐゴシック"), 9);
        g->move(px(90), px(90));
    }

    mnuData = new QMenu(QStringLiteral("データテーブル"), this);
    // Ties each menu entry to a member function without arguments and returns the action, so the
    // constructor can keep it for enabling later.
    auto item = [this](const char* caption, void (frmData::*handler)()) {
        QAction* a = mnuData->addAction(QString::fromUtf8(caption));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    mnuDataJump = item("ジャンプ(&J)", &frmData::mnuDataJump_Click);
    mnuDataActive = item("選択(&S)", &frmData::mnuDataActive_Click);
    mnuDataOpen = item("開く(&O)...", &frmData::mnuDataOpen_Click);
    mnuDataFind = item("検索(&F)...", &frmData::mnuDataFind_Click);
    mnuData->addSeparator();
    mnuDataSortA = item("昇順で並べ替え(&A)", &frmData::mnuDataSortA_Click);
    mnuDataSortZ = item("降順で並べ替え(&Z)", &frmData::mnuDataSortZ_Click);
    mnuData->addSeparator();
    mnuDataAll = item("全て表示(&V)", &frmData::mnuDataAll_Click);
    mnuData->addSeparator();
    mnuDataSave = item("ファイルに出力(&S)...", &frmData::mnuDataSave_Click);
    mnuBuffCalc = item("バッファリング面積集計(&B)", &frmData::mnuBuffCalc_Click);
    mnuFieldCalc = item("フィールド演算(&C)", &frmData::mnuFieldCalc_Click);
    mnuData->addSeparator();
    mnuDataClose = item("閉じる(&C)", &frmData::mnuDataClose_Click);
    // Stays disabled until a right click on SpDat has found out whether the layer allows it.
    mnuBuffCalc->setEnabled(false);

    // Qt sends activated on a user's choice and not on setCurrentIndex, so code that sets a box
    // itself must call the handler, as SetCmbBox does.
    connect(cmbAtr, &QComboBox::activated, this, [this](int) { cmbAtr_Click(); });
    connect(cmbLnk, &QComboBox::activated, this, [this](int) { cmbLnk_Click(); });
    connect(tabAtr, &ui::TabControl::Click, this, &frmData::tabAtr_Click);
    connect(SpDat, &ui::Grid::Click, this, &frmData::SpDat_Click);
    connect(SpDat, &ui::Grid::DblClick, this, &frmData::SpDat_DblClick);
    connect(SpDat, &ui::Grid::MouseUp, this, &frmData::SpDat_MouseUp);
    connect(SpLnk, &ui::Grid::DblClick, this, &frmData::SpLnk_DblClick);
    connect(SpLnk, &ui::Grid::MouseUp, this, &frmData::SpLnk_MouseUp);

    // The member hides the free function of the same name, so the call inside is qualified with
    // dorn::. Without that the function object would call itself.
    ShowLinkRowSheet = [](const std::string& linkName, const std::vector<std::string>& values) {
        if (!dorn::ShowLinkRowSheet(linkName, values)) return false;
        forms::frmSheet->tabSheet->setCurrentTab(1);
        forms::frmSheet->showOwnedBy(Services()->ownerWindow());
        return true;
    };

    // Form_Load: the bottom edge 80 twips above the main window's status bar, 120 in.
    if (QWidget* main = Services()->ownerWindow()) {
        // The position is worked out from the pane's height, so this has to come after the resize
        // above.
        const QRect f = main->frameGeometry();
        move(f.left() + px(120),
             f.top() + f.height() - frameGeometry().height() - px(host_.StatusBarHeightTwips()) - px(80));
    }
    // The boxes must exist and be connected to their grids by now; the handlers called in here
    // fill a grid only if the host says the pane is shown.
    SetCmbBox();
    ArrangePaneControls();
}

ui::Grid& frmData::currentGrid() { return tabAtr->currentTab() != 0 ? *SpLnk : *SpDat; }

// Reading the first check box is enough for both tabs, because chkIsResize_Click keeps the two
// equal.
bool frmData::zoomToSelection() const { return chkIsResize[0]->isChecked(); }

// Without an open project this does nothing. The rows are stored as a new shared, constant object
// rather than changed in place, so anyone still holding an earlier result from CurrentRows keeps
// it intact.
void frmData::fill(int tab, const std::string& source) {
    if (!G::ProjDb) return;
    ui::Grid& grid = tab == 0 ? *SpDat : *SpLnk;
    try {
        auto rows = tab == 0 ? modAttribute::ReadAttributeRows(*G::ProjDb, source, RowFilter::Current())
                             : modLinkTable::ReadLinkRows(*G::ProjDb, source, RowFilter::Current());
        // When the reader returns no rows object, the grid and the kept rows both stay as they
        // were, still matching each other.
        if (!rows) return;
        rows_[tab] = std::make_shared<const AttributeRows>(std::move(*rows));
        attributerows::ShowRows(*rows_[tab], grid);
    } catch (const std::exception& e) {
        // The exception may have left the grid with its painting switched off, so it is switched
        // on before anything else is shown.
        grid.setRedraw(true);
        if (tab == 0) {
            modFunc::ShowErrorMessage(e);
            return;
        }
        // A linked table that cannot be read shows no rows, silently.
        grid.clear();
        grid.setMaxRows(0);
        // Dropped together with the grid's rows, so that CurrentRows(1) reports null instead of
        // rows no longer on screen.
        rows_[1].reset();
    }
}

void frmData::RefillAttributes() {
    fill(0, ChosenLayerIndex());
    lblInfo_Disp(*SpDat);
}

void frmData::RefillLink(const std::string& table) {
    fill(1, table);
    lblInfo_Disp(*SpLnk);
}

ChosenRows frmData::ChosenAttributeRows() const {
    ChosenRows c{rows_[0], {}};
    // With no kept rows or no active row the block is left empty, but the rows themselves are
    // still handed over if there are any.
    if (!c.rows || SpDat->activeRow() < 1) return c;
    // Grid rows count from 1 and kept rows from 0, and the block is cut to the rows that exist. A
    // block of rows 2 to 4 over 3 kept rows gives 1 and 2.
    for (int r = std::max(SpDat->selBlockRow(), 1); r <= SpDat->selBlockRow2() && r <= c.rows->rowCount(); ++r)
        c.chosen.push_back(r - 1);
    return c;
}

void frmData::RefillAfterClear() {
    if (tabAtr->currentIndex() == 0) {
        RefillAttributes();
        SpDat->setActiveCell(1, 1);
    } else {
        SetLinkData(ChosenLinkName());
        SpLnk->setActiveCell(1, 1);
    }
}

std::string frmData::ChosenLinkName() const { return cmbLnk->currentText().toStdString(); }

void frmData::ClearLinkList() { cmbLnk->clear(); }

// Item k of the box belongs to entry k + 1, as the entries count from 1: the third item (k = 2)
// reads entry 3. The bound is checked in case the box and the list differ in length.
std::string frmData::ChosenLayerIndex() const {
    const int k = cmbAtr->currentIndex();
    if (k < 0 || k + 1 > G::AttrLayerIndexes.UBound()) return {};
    return G::AttrLayerIndexes[std::size_t(k + 1)];
}

void frmData::SetCmbBox() {
    // A rebuild asked for while one runs (from a handler it let through) runs after it.
    if (building_) {
        rebuildAgain_ = true;
        return;
    }
    building_ = true;
    do {
        rebuildAgain_ = false;
        // The choices are remembered by name, not position, because the rebuilt lists may be
        // shorter or ordered differently. They must be read before fillBox empties the boxes.
        const std::string previousLayer = textOf(cmbAtr);
        const std::string previousLink = textOf(cmbLnk);
        const modDataPane::PaneLists lists = modDataPane::BuildPaneLists();

        // The index list and the box are filled from the same result, one entry per item;
        // ChosenLayerIndex depends on that pairing.
        G::AttrLayerIndexes.reset();
        for (std::int32_t i : lists.layerIndexes) G::AttrLayerIndexes.append(std::to_string(i));
        fillBox(cmbAtr, lists.layerNames);
        fillBox(cmbLnk, lists.linkNames);

        // The previous choice where it is still listed, else the first entry; an empty box
        // empties its grid.
        const auto restore = [this](QComboBox* box, int tab, const std::vector<std::string>& items,
                                    const std::string& previous) {
            const int choice = modDataPane::ChoiceAfterRebuild(items, previous);
            if (choice < 0) {
                ui::Grid* grid = tab == 0 ? SpDat : SpLnk;
                grid->setMaxRows(0);
                grid->setMaxCols(0);
                rows_[tab].reset();
                return false;
            }
            QSignalBlocker block(box);
            box->setCurrentIndex(choice);
            return true;
        };
        // Setting the index sent no activated signal, so the handlers are called by hand. Each one
        // checks that its own tab is in front, so at most one grid is read here.
        if (restore(cmbAtr, 0, lists.layerNames, previousLayer)) cmbAtr_Click();
        if (restore(cmbLnk, 1, lists.linkNames, previousLink)) cmbLnk_Click();
    } while (rebuildAgain_);
    building_ = false;
}

void frmData::cmbAtr_Click() {
    WindowHourglass wait(this);
    // A choice on the hidden tab costs no read; tabAtr_Click fills that grid when the tab comes to
    // the front.
    if (host_.DataPaneShown() && tabAtr->currentTab() == 0 && G::ProjDb) RefillAttributes();
}

void frmData::cmbLnk_Click() {
    WindowHourglass wait(this);
    if (host_.DataPaneShown() && tabAtr->currentTab() == 1) {
        SetLinkData(textOf(cmbLnk));
        lblInfo_Disp(*SpLnk);
    }
}

// LinkNames and LinkTables run in parallel from 1. The first entry with the name wins, and if it
// has no matching table entry, nothing is filled.
void frmData::SetLinkData(const std::string& linkName) {
    for (std::int32_t k = 1; k <= G::LinkNames.UBound(); ++k) {
        if (G::LinkNames[std::size_t(k)] != linkName) continue;
        if (k <= G::LinkTables.UBound()) fill(1, G::LinkTables[std::size_t(k)]);
        return;
    }
}

void frmData::tabAtr_Click(int previousTab) {
    WindowHourglass wait(this);
    // There are two tabs, so having left the link tab means the attribute tab is now in front, and
    // the other way round.
    if (previousTab != 0) {
        RefillAttributes();
    } else {
        SetLinkData(textOf(cmbLnk));
    }
}

void frmData::lblInfo_Disp(ui::Grid& grid) {
    const QString text = QString::fromStdString(
        modDataPane::InfoText(grid.activeRow(), grid.maxRows(), grid.selBlockRow(), grid.selBlockRow2()));
    // Both labels get the text of the given grid, including the one on the hidden tab.
    for (QLabel* l : lblInfo) l->setText(text);
}

// Copies the clicked box to the other one: index 0 writes to box 1, any other index writes to box
// 0. Qt does not send clicked for setChecked, so the two handlers cannot set each other off.
void frmData::chkIsResize_Click(int index) {
    QCheckBox* from = chkIsResize[std::size_t(index != 0 ? 1 : 0)];
    QCheckBox* to = chkIsResize[std::size_t(index != 0 ? 0 : 1)];
    to->setChecked(from->isChecked());
}

void frmData::ArrangePaneControls() {
    const int formW = tw(width()), formH = tw(height());
    // A new size here can resize the pages, and eventFilter then calls this method again from
    // inside this call. That ends by itself, since setting the same geometry again sends no resize
    // event.
    if (formW - 120 > 0 && formH - 450 > 0) tabAtr->setGeometry(0, 0, px(formW - 120), px(formH - 450));
    // The pages lie below the tab strip, so the rows under each grid are placed from the
    // page's own height.
    const int tabW = tw(tabAtr->width());
    const int pageH = tw(pages_[0]->height());
    struct Row {
        ui::Grid* grid;
        QComboBox* box;
        QLabel* label;
        QCheckBox* check;
    } rows[2] = {{SpDat, cmbAtr, lblInfo[0], chkIsResize[0]}, {SpLnk, cmbLnk, lblInfo[1], chkIsResize[1]}};
    for (const Row& r : rows) {
        const int boxH = tw(r.box->sizeHint().height());
        const int lineH = tw(r.check->sizeHint().height());
        const int gridW = tabW - 270;
        // The 150 twips are 30 above the box, 30 below it and 90 at the bottom. With a page of
        // 3000, the grid at 90, a box of 300 and a line of 240, the grid gets 2220 and ends at
        // 2310; the box starts at 2340, the line at 2670, and the line ends at 2910.
        const int gridH = pageH - tw(r.grid->y()) - boxH - lineH - 150;
        // In a window too small for it the grid keeps its last size, as a zero or negative size
        // would be of no use.
        if (gridW > 0 && gridH > 0) r.grid->resize(px(gridW), px(gridH));
        const int gridBottom = tw(r.grid->y() + r.grid->height());
        r.box->setGeometry(r.grid->x(), px(gridBottom + 30), r.grid->width(), px(boxH));
        const int lineTop = gridBottom + 30 + boxH + 30;
        r.label->setGeometry(r.grid->x(), px(lineTop), px(3000), px(lineH));
        const int checkW = r.check->sizeHint().width();
        // Aligned to the grid's right edge, but never further left than the end of the 3000 twips
        // given to the label, so the two do not overlap in a narrow window.
        r.check->setGeometry(std::max(r.grid->x() + r.grid->width() - checkW, r.grid->x() + px(3000)), px(lineTop),
                             checkW, px(lineH));
    }
}

bool frmData::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Resize && (watched == pages_[0] || watched == pages_[1])) ArrangePaneControls();
    // The event is watched, not taken: the base class decides, and the page still handles its own
    // resize.
    return QDialog::eventFilter(watched, e);
}

void frmData::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    ArrangePaneControls();
}

void frmData::closeEvent(QCloseEvent* e) {
    if (!unloading_) {
        // The close box only hides the pane, which keeps its lists and grids; only the
        // program's end closes it.
        e->ignore();
        host_.DataPaneVisible(false);
        return;
    }
    QDialog::closeEvent(e);
}

void frmData::Unload() {
    // The flag has to be set before close(), because closeEvent reads it to tell the program's end
    // from a click on the close box.
    unloading_ = true;
    close();
}

// ---- commands ----

void frmData::jumpTo(const FeatureId& f) {
    mapcontrol::IKelvra4& map = Services()->map();
    // The scale is set first, so the jump that follows places the feature in the view at its final
    // scale.
    if (zoomToSelection()) ZoomToFeature(f);
    modDataPane::JumpToFeature(map, f);
}

void frmData::mnuDataJump_Click() {
    if (tabAtr->currentTab() != 0) {
        // Takes the active cell as the double-clicked one, so everything SpLnk_DblClick does
        // happens here too, including opening a cell that is a link.
        SpLnk_DblClick(SpLnk->activeCol(), SpLnk->activeRow());
        return;
    }
    if (SpDat->activeRow() < 1) return;
    if (auto f = modDataPane::RowFeature(*SpDat, SpDat->activeRow())) {
        jumpTo(*f);
        Services()->map().KvrReDraw();
        Services()->SetMap();
    }
}

void frmData::mnuDataActive_Click() {
    mapcontrol::IKelvra4& map = Services()->map();
    const bool zoom = zoomToSelection();
    Extent extent;
    const bool linkTab = tabAtr->currentTab() != 0;
    ui::Grid& grid = linkTab ? *SpLnk : *SpDat;
    // Checked before the map's selection is reset, so a command without a selected block leaves
    // that selection alone.
    if (grid.activeRow() < 1 || !grid.isBlockSelected()) return;
    map.KvrResetActiveAll();
    // The link's features are read once for the whole block: each row then finds the first
    // feature with its keys, as a double click on it would.
    std::optional<modLinkKeys::LinkedFeatureIndex> features;
    if (linkTab && G::ProjDb) {
        const std::string linkName = textOf(cmbLnk);
        for (const auto& d : G::LinkDefinitions)
            if (d.Name == linkName && !d.Code.empty()) {
                features.emplace();
                // If the index cannot be built, no row finds a feature: the loop selects nothing,
                // and the map is redrawn with its selection cleared.
                if (!features->Build(*G::ProjDb, d)) features.reset();
                break;
            }
    }
    for (int r = grid.selBlockRow(); r <= grid.selBlockRow2(); ++r) {
        std::optional<FeatureId> f;
        if (linkTab) {
            const auto* hit = features ? features->Find(modDataPane::LinkRowValues(grid, r)) : nullptr;
            if (hit && !hit->empty()) f = FeatureId{features->Code(), hit->front().Group, hit->front().DatID};
        } else {
            f = modDataPane::RowFeature(grid, r);
        }
        // A row that names no feature is skipped, and the rest of the block is still selected.
        if (!f) continue;
        modDataPane::SelectFeature(map, *f);
        if (zoom) modDataPane::ExtendExtentByFeature(map, *f, extent);
    }
    // An extent that nothing widened neither zooms nor moves the map.
    if (zoom && extent.set) {
        // One zoom and one jump for the whole block, to the middle of the extent gathered over all
        // its features, instead of one per row.
        ZoomToExtent(extent);
        map.KvrMapJumpToXY(extent.centreX(), extent.centreY());
    }
    map.KvrReDraw();
}

void frmData::mnuDataOpen_Click() {
    if (tabAtr->currentTab() == 0) {
        const int row = SpDat->activeRow();
        if (row < 1) return;
        // The host takes the id before the code and the group, unlike the member order of
        // FeatureId.
        if (auto f = modDataPane::RowFeature(*SpDat, row)) host_.ShowAttributes(f->datId, f->code, f->group, 0, 0);
        return;
    }
    if (SpLnk->activeRow() < 1) return;
    if (ShowLinkRowSheet) ShowLinkRowSheet(textOf(cmbLnk), modDataPane::LinkRowValues(*SpLnk, SpLnk->activeRow()));
}

void frmData::mnuDataFind_Click() {
    if (OpenFind) OpenFind(this);
}

void frmData::sortRows(bool ascending) {
    const int tab = tabAtr->currentTab() != 0 ? 1 : 0;
    ui::Grid& grid = currentGrid();
    // Taken before the helper column is added, so that column can never become a sort key.
    const auto keys = modDataPane::SortKeys(grid, ascending);
    const int n = grid.maxRows(), cols = grid.maxCols();
    if (keys.empty() || n < 1) return;
    const auto& rows = rows_[tab];
    // If the kept rows do not match the grid in number, no new order could be applied to them, so
    // just the grid is sorted.
    if (!rows || rows->rowCount() != n) {
        grid.sortBlock(1, 1, cols, n, keys);
        return;
    }
    // The grid sorts as it compares its cells; a column of row numbers sorted along tells
    // the kept rows their new order.
    grid.setRedraw(false);
    grid.setMaxCols(cols + 1);
    // Each row carries its old position from 0. Values c, a, b sorted upwards turn 0, 1, 2 into 1,
    // 2, 0, so order[0] = 1 says that the new first row was the second one.
    for (int r = 1; r <= n; ++r) grid.setText(cols + 1, r, QString::number(r - 1));
    grid.sortBlock(1, 1, cols + 1, n, keys);
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int r = 1; r <= n; ++r) order[std::size_t(r - 1)] = grid.text(cols + 1, r).toInt();
    // The helper column goes before painting is switched on, so the user never sees it.
    grid.setMaxCols(cols);
    grid.setRedraw(true);
    // Keeps CurrentRows, ChosenAttributeRows and the saved file in the order now on screen. The
    // old rows object is not touched, so its other holders keep the old order.
    rows_[tab] = std::make_shared<const AttributeRows>(rows->reordered(order));
}

void frmData::mnuDataAll_Click() {
    host_.CheckSelectionCommand(false);
    host_.ClearSelection();
}

void frmData::mnuDataSave_Click() {
    ui::FileDialogOptions options;
    options.filter = QStringLiteral("CSV ファイル (*.csv)|*.csv|全てのファイル (*.*)|*.*|");
    options.overwritePrompt = true;
    const auto path = ui::showSave(Services()->ownerWindow(), options);
    if (!path) return;
    try {
        // Lives inside the try block, so the normal cursor is back before the error or the
        // completion message opens.
        WindowHourglass wait(this);
        const int tab = tabAtr->currentTab() != 0 ? 1 : 0;
        AttributeRows none;
        none.kind = AttributeRows::Kind::Link;
        // Writes the kept rows, not the grid's cells. A tab that has none passes an empty set of
        // the link kind, as the writer needs an object to refer to.
        attributerows::WriteRowsCsv(path->toStdString(), rows_[tab] ? *rows_[tab] : none,
                                    textOf(tab == 0 ? cmbAtr : cmbLnk));
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return;
    }
    ui::MsgBox("出力が完了しました。", ui::OkOnly | ui::Information, G::MainTitle);
}

void frmData::mnuBuffCalc_Click() {
    if (OpenBuffCalc) OpenBuffCalc(this);
}

void frmData::mnuFieldCalc_Click() {
    // The code is read from column 1 of SpDat whichever tab is in front; with an empty cell there
    // nothing opens.
    const std::string code = SpDat->text(1, SpDat->activeRow()).toStdString();
    if (!code.empty() && OpenFieldCalc) OpenFieldCalc(this, code);
}

void frmData::mnuDataClose_Click() { host_.DataPaneVisible(false); }

void frmData::SpDat_Click(int, int) {
    const int row = SpDat->activeRow();
    if (row < 1) return;
    auto f = modDataPane::RowFeature(*SpDat, row);
    // The labels follow the click even when the row names no feature and the map is left as it is.
    lblInfo_Disp(*SpDat);
    if (!f) return;
    mapcontrol::IKelvra4& map = Services()->map();
    // Selecting adds to what is already active, so the earlier selection is cleared to leave just
    // this row's feature.
    map.KvrResetActiveAll();
    modDataPane::SelectFeature(map, *f);
    map.KvrReDraw();
}

void frmData::openIfLink(ui::Grid& grid, int col, int row) {
    // The exact blue of the text is what marks a cell as a link, so code that colours cells must
    // use this very value for links and for nothing else.
    if (grid.foreColor(col, row) != QColor(0, 0, 255)) return;
    QDesktopServices::openUrl(QUrl(grid.text(col, row)));
}

void frmData::SpDat_DblClick(int col, int row) {
    if (SpDat->activeRow() < 1) return;
    // The feature comes from the active row, while the link below is taken from the cell that was
    // double-clicked.
    if (auto f = modDataPane::RowFeature(*SpDat, SpDat->activeRow())) {
        jumpTo(*f);
        Services()->map().KvrReDraw();
        Services()->SetMap();
    }
    openIfLink(*SpDat, col, row);
}

void frmData::SpLnk_DblClick(int col, int row) {
    FeatureId f;
    // The row is checked first, so the search does not run without an active row. It fills f in
    // the order code, id, group, which differs from the order of the struct's members.
    if (SpLnk->activeRow() >= 1 &&
        modLinkKeys::FindFeaturesOfLinkedRow(modDataPane::LinkRowValues(*SpLnk, SpLnk->activeRow()), textOf(cmbLnk),
                                             f.code, f.datId, f.group)) {
        jumpTo(f);
        Services()->SetMap();
    }
    openIfLink(*SpLnk, col, row);
    lblInfo_Disp(*SpLnk);
}

void frmData::showMenu() {
    // The two functions may be set or replaced after construction, so the entries are brought up
    // to date each time the menu opens.
    mnuFieldCalc->setEnabled(bool(OpenFieldCalc));
    mnuDataFind->setEnabled(bool(OpenFind));
    mnuData->popup(QCursor::pos());
}

void frmData::SpDat_MouseUp(int button, int, int, int) {
    if (button == 2) {
        bool polygon = false;
        if (SpDat->maxRows() > 0) {
            // The grid lists a single layer, so the code in its first row stands for all rows. A
            // negative index means the code is unknown, and the entry is then disabled.
            const std::int32_t i = modFunc::FindLayerIndexByCode(SpDat->text(1, 1).toStdString());
            polygon = i >= 0 && G::Layers[std::size_t(i)].Type == 3;
        }
        mnuBuffCalc->setEnabled(polygon && OpenBuffCalc);
        showMenu();
    }
    lblInfo_Disp(*SpDat);
}

void frmData::SpLnk_MouseUp(int button, int, int, int) {
    if (button == 2) showMenu();
    lblInfo_Disp(*SpLnk);
}

void frmData::ZoomToFeature(const FeatureId& f) {
    // Starts from an empty extent. A point feature adds nothing to it, and ZoomToExtent then
    // leaves the zoom unchanged.
    Extent e;
    modDataPane::ExtendExtentByFeature(Services()->map(), f, e);
    ZoomToExtent(e);
}

void frmData::ZoomToExtent(const Extent& e) {
    if (auto zoom = modDataPane::ZoomForExtent(Services()->map(), e, host_.MapSizePixels())) Services()->map().put_Zoom(*zoom);
}

}  // namespace dorn
