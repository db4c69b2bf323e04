/*
 * Runs the modeless search dialog, in which one grid lists the saved searches and a second holds
 * the conditions of the chosen one. Picking a title loads its conditions, picking a condition row
 * loads the entry controls, and changes in those controls are written back to the active row. The
 * last row of both grids is normally a blank entry row, so the real entries are rows 1 to
 * maxRows() - 1. IsFilling is the shared guard that stops control events from writing to the grid
 * while code sets the controls. The search itself reads the condition grid, not the entry
 * controls, and then brings up the data pane with the result.
 */
#include "app/startup/main_services.h"
#include "app/startup/form_support.h"
#include "app/search/find/frmFind.h"

#include <QCloseEvent>
#include <algorithm>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "app/attributes/datapane/datapane_host.h"
#include "app/attributes/datapane/frmData.h"
#include "app/search/find/modSavedSearch.h"
#include "app/startup/frmWait.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/ui/tabcontrol.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn {
namespace G = modGlobal;

namespace {

using dorn::form_units::kTwipsPerPixel;
using dorn::form_units::px;
// The window's frame and caption, taken off the outer heights of the layouts.
constexpr int kFrameTwips = 405;

// Positions and sizes in this layout are given in twips and converted here.
void place(QWidget* w, int left, int top, int width, int height) { w->setGeometry(px(left), px(top), px(width), px(height)); }

QLabel* label(QWidget* parent, const char* text, int left, int top) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->move(px(left), px(top));
    l->adjustSize();
    return l;
}

// Clears a list without raising its Click.
void clearQuietly(QComboBox* box) {
    // Callers refill lists in the middle of a load or a choice, when a selection signal would
    // start the handlers on a half-built state.
    QSignalBlocker block(box);
    box->clear();
    box->setCurrentIndex(-1);
}

// Qt selects the first item added to an empty combo box, so the index goes back to -1 and a list
// is filled without anything being chosen. The data value carries the index of the layer, link
// definition or field behind the entry.
void addQuietly(QComboBox* box, const std::string& text, int data) {
    QSignalBlocker block(box);
    box->addItem(QString::fromStdString(text), data);
    box->setCurrentIndex(-1);
}

// Both helpers take the column before the row and carry text as UTF-8.
std::string cell(const ui::Grid* g, int col, int row) { return g->text(col, row).toStdString(); }
void setCell(ui::Grid* g, int col, int row, const std::string& text) { g->setText(col, row, QString::fromStdString(text)); }

}  // namespace

// Only builds and wires the controls; the data comes with Form_Load on each opening. The host and
// pane are kept by reference and must outlive the dialog.
frmFind::frmFind(DataPaneHost& host, frmData& pane)
    : QDialog(Services()->ownerWindow(), Qt::Dialog), host_(host), pane_(pane) {
    setWindowTitle(QStringLiteral("検索"));
    setModal(false);
    resize(px(6405), px(6480));

    Frame1 = new QGroupBox(QStringLiteral("検索条件リスト"), this);
    place(Frame1, 45, 45, 6315, 1725);
    ssTitle = new ui::Grid(Frame1);
    place(ssTitle, 135, 225, 6090, 1365);
    ssTitle->setMaxCols(1);
    ssTitle->setColWidth(1, ssTitle->twipsToColWidth(5600));
    // Row 0 is the heading, so data rows count from 1.
    ssTitle->setText(1, 0, QStringLiteral("検索タイトル"));

    const char* kinds[2] = {"属性データ", "外部データ"};
    const int optLeft[2] = {60, 1410}, optWidth[2] = {1320, 1500};
    for (int i = 0; i < 2; ++i) {
        optTable[std::size_t(i)] = new QRadioButton(QString::fromUtf8(kinds[i]), this);
        place(optTable[std::size_t(i)], optLeft[i], 1800, optWidth[i], 285);
        // Switching the option toggles both buttons, one off and one on. Reacting only to the one
        // turned on runs the change once.
        connect(optTable[std::size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optTable_Click(i);
        });
    }
    cmdOK = new QPushButton(QStringLiteral("検索(&F)"), this);
    place(cmdOK, 3060, 6030, 1440, 330);
    cmdCancel = new QPushButton(QStringLiteral("閉じる"), this);
    place(cmdCancel, 4545, 6030, 1395, 330);
    cmdListDel = new QPushButton(QStringLiteral("削除(&D)"), this);
    place(cmdListDel, 4545, 1800, 1395, 330);
    cmdHide = new QPushButton(this);
    place(cmdHide, 5985, 1800, 330, 285);

    Frame2 = new QGroupBox(QStringLiteral("■条件指定"), this);
    place(Frame2, 45, 2250, 6315, 3735);
    label(Frame2, "検索タイトル", 120, 270);
    txtTitle = new QLineEdit(Frame2);
    place(txtTitle, 1215, 210, 4995, 285);
    ssFind = new ui::Grid(Frame2);
    place(ssFind, 90, 585, 6135, 1275);
    ssFind->setMaxCols(6);
    // Columns 1 and 2 are names for the user. The search reads columns 3 to 6: operator symbol,
    // search value, layer code and field number.
    const char* headers[6] = {"レイヤ", "フィールド", "検索方法", "検索データ", "ﾚｲﾔｺｰﾄﾞ", "ﾌｨｰﾙﾄﾞ番号"};
    // All six columns in the grid's width.
    const int widths[6] = {1200, 1000, 700, 1000, 750, 700};
    for (int c = 1; c <= 6; ++c) {
        ssFind->setText(c, 0, QString::fromUtf8(headers[c - 1]));
        ssFind->setColWidth(c, ssFind->twipsToColWidth(widths[c - 1]));
    }
    cmdDel = new QPushButton(QStringLiteral("行削除(&N)"), Frame2);
    place(cmdDel, 4635, 1935, 1590, 330);
    label(Frame2, "対象レイヤ", 135, 2340);
    cmbLayer = new QComboBox(Frame2);
    place(cmbLayer, 1440, 2295, 4785, 300);
    label(Frame2, "対象フィールド", 135, 2700);
    cmbField = new QComboBox(Frame2);
    place(cmbField, 1440, 2655, 2715, 300);
    label(Frame2, "検索方法", 135, 3060);
    cmbOper = new QComboBox(Frame2);
    place(cmbOper, 1440, 3015, 1635, 300);
    label(Frame2, "検索するデータ", 135, 3420);
    txtData = new QLineEdit(Frame2);
    place(txtData, 1440, 3375, 2940, 285);
    cmdRegister = new QPushButton(QStringLiteral("条件保存(&S)"), Frame2);
    place(cmdRegister, 4650, 3330, 1560, 330);

    connect(cmdOK, &QPushButton::clicked, this, &frmFind::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFind::cmdCancel_Click);
    connect(cmdListDel, &QPushButton::clicked, this, &frmFind::cmdListDel_Click);
    connect(cmdHide, &QPushButton::clicked, this, &frmFind::cmdHide_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmFind::cmdDel_Click);
    connect(cmdRegister, &QPushButton::clicked, this, &frmFind::cmdRegister_Click);
    // An index of -1 means the selection was cleared, which is not a choice and must not touch the
    // row.
    connect(cmbLayer, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cmbLayer_Click();
    });
    connect(cmbField, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cmbField_Click();
    });
    connect(cmbOper, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cmbOper_Click();
    });
    // textChanged also fires when code sets the text, which is why ShowConditionRow blocks it.
    connect(txtData, &QLineEdit::textChanged, this, &frmFind::txtData_Change);
    connect(ssFind, &ui::Grid::LeaveRow, this, [this](int, int newRow, bool*) { ssFind_LeaveRow(newRow); });
    connect(ssTitle, &ui::Grid::LeaveCell, this,
            [this](int, int, int, int newRow, bool*) { ssTitle_LeaveCell(newRow); });
}

// Anything but a checked first button counts as external data.
modFind::DataKind frmFind::kind() const {
    return optTable[0]->isChecked() ? modFind::DataKind::Attribute : modFind::DataKind::External;
}

int frmFind::activeRow() const { return ssFind->activeRow(); }

// The last row is the entry row and is left out: with maxRows() at 3, rows 1 and 2 are returned. A
// grid of one row or none gives an empty list.
std::vector<modFind::Condition> frmFind::Conditions() const {
    std::vector<modFind::Condition> out;
    for (int r = 1; r <= ssFind->maxRows() - 1; ++r)
        out.push_back({cell(ssFind, 5, r), cell(ssFind, 6, r), cell(ssFind, 3, r), cell(ssFind, 4, r)});
    return out;
}

// ---- opening and closing ----

void frmFind::Open(QWidget* owner) {
    // Passing the window flags keeps this a separate window, since setParent without them would
    // embed it in the owner. Changing the parent also hides the widget, so show() must come after
    // it.
    if (owner && parentWidget() != owner) setParent(owner, windowFlags());
    // A dialog that is already open is only brought to the front and keeps the conditions being
    // edited.
    if (!IsOpen) Form_Load();
    show();
    raise();
    activateWindow();
}

// The order matters: titles are listed before the first search is loaded, and its rows must exist
// before row 1 is shown. IsFilling covers the whole sequence and is dropped at the end, even if
// ShowConditionRow stopped early.
void frmFind::Form_Load() {
    IsOpen = true;
    IsFilling = true;
    // The stored place is in twips, and -1 marks that none has been kept yet.
    if (LastLeft != -1 && LastTop != -1) move(LastLeft / kTwipsPerPixel, LastTop / kTwipsPerPixel);
    setKindQuietly(0);
    clearQuietly(cmbLayer);
    fillAttributeLayers();
    // Set to full so that the toggle below takes its collapsing branch and the dialog opens in the
    // small layout.
    IsFullLayout = true;
    cmdHide_Click();
    ListSavedSearches();
    ssTitle->setActiveCell(1, 1);
    LoadSavedSearch(1);
    ShowConditionRow(1);
    IsFilling = false;
}

void frmFind::Form_Unload() {
    // The place is kept in 16 bits, so larger values stop at the limit instead of wrapping. If a
    // pixel were 15 twips, x = 2200 would give 33000, be kept as 32767 and reopen at 2184.
    const auto clamp16 = [](int v) { return std::int16_t(std::clamp(v, -32768, 32767)); };
    LastLeft = clamp16(x() * kTwipsPerPixel);
    LastTop = clamp16(y() * kTwipsPerPixel);
    IsOpen = false;
    if (QWidget* main = Services()->ownerWindow()) main->activateWindow();
}

// The guard stores the place and activates the main window once per opening. The object itself
// survives the close, and the next Open loads it afresh.
void frmFind::closeEvent(QCloseEvent* e) {
    if (IsOpen) Form_Unload();
    QDialog::closeEvent(e);
}

void frmFind::cmdCancel_Click() { close(); }

void frmFind::cmdHide_Click() {
    if (IsFullLayout) {
        // 2620 - 405 leaves 2215 twips, which ends above Frame2 at 2250. The condition controls
        // are cut off by the window edge, not hidden one by one.
        resize(width(), px(2620 - kFrameTwips));
        cmdOK->move(cmdOK->x(), px(1800));
        cmdCancel->move(cmdCancel->x(), px(1800));
        cmdHide->setIcon(host_.HidePicture("On"));
        IsFullLayout = false;
    } else {
        // 6895 - 405 gives 6490 twips, enough for the button row that ends at 6075 + 330 = 6405.
        resize(width(), px(6895 - kFrameTwips));
        cmdOK->move(cmdOK->x(), px(6075));
        cmdCancel->move(cmdCancel->x(), px(6075));
        cmdHide->setIcon(host_.HidePicture("Off"));
        IsFullLayout = true;
    }
    ssTitle->setFocus();
}

// ---- the layer lists ----

void frmFind::fillAttributeLayers() {
    // Each entry keeps its layer's index, so that layers of the same name stay apart.
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
        const LayerEntry& l = G::Layers[std::size_t(i)];
        // Layers without a code or an attribute table are skipped, so list position and layer
        // index differ: if layer 1 is skipped, layer 2 stands at position 0 with data 2.
        if (!l.Code.empty() && l.HasAttrTable) addQuietly(cmbLayer, l.Name, i);
    }
}

// The entry data is the definition's index. Unnamed definitions are left out when the user
// switches the kind, but kept when a saved search is loaded.
void frmFind::fillLinkDefinitions(bool skipUnnamed) {
    for (std::int32_t k = 1; k <= G::LinkDefinitions.UBound(); ++k) {
        const LinkDefinition& d = G::LinkDefinitions[std::size_t(k)];
        if (skipUnnamed && d.Name.empty()) continue;
        addQuietly(cmbLayer, d.Name, k);
    }
}

// Walks the layers and looks up the definition for each code, so the entries follow the layer
// order, unlike fillLinkDefinitions, which follows the definitions.
void frmFind::fillLinksOfLayers() {
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
        const std::int32_t k = modFunc::FindLinkDefinition(G::Layers[std::size_t(i)].Code);
        const std::string& name = G::LinkDefinitions[std::size_t(k)].Name;
        if (!name.empty()) addQuietly(cmbLayer, name, k);
    }
}

// Raising IsFilling makes optTable_Click return at once. The former value is restored, not false,
// so a call from inside a load does not end that load's guard.
void frmFind::setKindQuietly(int index) {
    const bool was = IsFilling;
    IsFilling = true;
    optTable[std::size_t(index == 0 ? 0 : 1)]->setChecked(true);
    IsFilling = was;
}

// ---- the entry controls ----

void frmFind::appendRule(int row) {
    // Writing into the last row turns it into a condition and calls for a new blank row. With 3
    // rows, a change in row 3 makes 4, while a change in row 2 adds none.
    if (IsFilling || ssFind->maxRows() != row) return;
    ssFind->appendRows(1);
    lockGrid();
    cmdDel->setEnabled(true);
}

// Conditions are meant to be changed through the entry controls, which keep the names in step with
// the codes and numbers. Called again whenever rows are added.
void frmFind::lockGrid() { ssFind->setLocked(ui::CellRange(1, -1, 6, -1), true); }

// Rebuilds the field list for the chosen layer and writes the layer's name and code to the row.
// With no layer chosen, the field list is emptied and the row stays as it is.
void frmFind::ApplyLayerChoice(int row) {
    clearQuietly(cmbField);
    const int chosen = cmbLayer->currentIndex();
    if (chosen < 0) return;
    // The entry's data, not its position, indexes G::Layers or G::LinkDefinitions, depending on
    // the kind.
    const std::int32_t id = cmbLayer->itemData(chosen).toInt();
    try {
        if (kind() == modFind::DataKind::Attribute) {
            const LayerEntry& layer = G::Layers[std::size_t(id)];
            if (!G::ProjDb) throw std::runtime_error("no project");
            // Opened just for the column names; no record is read.
            auto rs = G::ProjDb->OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + layer.Code),
                                               dao::RecordsetType::ForwardOnly);
            // The first two columns are not offered. Column 2 becomes field number 1 at list
            // position 0, so an attribute field number is always its column less one.
            for (int f = 2; f < rs->FieldCount(); ++f) addQuietly(cmbField, rs->FieldName(f), f - 1);
            rs->Close();
            setCell(ssFind, 1, row, layer.Name);
            setCell(ssFind, 5, row, layer.Code);
        } else {
            if (id < 1 || id > G::LinkDefinitions.UBound()) return;
            const LinkDefinition& def = G::LinkDefinitions[std::size_t(id)];
            for (std::int32_t k = 1; k <= def.CategoryName.UBound(); ++k)
                addQuietly(cmbField, def.CategoryName[std::size_t(k)], k);
            const std::int32_t layer = modFunc::FindLayerIndexByCode(def.Code);
            // Thrown before the row is written, so columns 1 and 5 keep their former values.
            if (layer < 0) throw std::runtime_error("no layer");
            setCell(ssFind, 1, row, def.Name);
            setCell(ssFind, 5, row, G::Layers[std::size_t(layer)].Code);
        }
        // Appending here means the row is no longer the last when the field choice below calls
        // appendRule again, so only one blank row is added.
        appendRule(row);
        // Without fields the number becomes 0 and the names stay blank; cmdRegister_Click refuses
        // such a row because of its blank cells.
        if (cmbField->count() == 0) {
            setCell(ssFind, 2, row, "");
            setCell(ssFind, 6, row, "0");
            setCell(ssFind, 3, row, "");
            clearQuietly(cmbOper);
        } else if (!IsFilling) {
            // Raises cmbField_Click, which goes on to fill the field and operator cells. During a
            // fill this is skipped, because ShowConditionRow selects the row's own field
            // afterwards.
            cmbField->setCurrentIndex(0);
        }
    } catch (const std::exception&) {
        setCell(ssFind, 2, row, "");
        setCell(ssFind, 3, row, "");
        setCell(ssFind, 6, row, "0");
        clearQuietly(cmbOper);
    }
}

// Second link of the chain from layer to field to operator: it offers the operators that suit the
// field and records the field's name and number in the row.
void frmFind::ApplyFieldChoice(int row) {
    const int field = cmbField->currentIndex();
    if (field < 0) return;
    bool ordered = true;
    const std::int32_t id = cmbLayer->currentIndex() < 0 ? 0 : cmbLayer->itemData(cmbLayer->currentIndex()).toInt();
    try {
        if (G::ProjDb && kind() == modFind::DataKind::Attribute) {
            // List position 0 is column 2 of an attribute table, hence the offset. For a linked
            // table the position is passed unchanged.
            ordered = modFind::IsOrderedField(*G::ProjDb, "A_" + G::Layers[std::size_t(id)].Code, field + 2);
        } else if (G::ProjDb && id >= 1 && id <= G::LinkDefinitions.UBound()) {
            ordered = modFind::IsOrderedField(*G::ProjDb, G::LinkDefinitions[std::size_t(id)].Table, field);
        }
    } catch (const std::exception&) {
        // A table that cannot be read offers every operator; the search reports the table.
    }
    clearQuietly(cmbOper);
    // ShowConditionRow uses the numeric value of modFind::Operator as the position in this list,
    // so the order of the symbols must match that enum. A field without an order gets only the
    // equals sign.
    addQuietly(cmbOper, "＝", 0);
    if (ordered)
        for (const char* s : {"＜", "＞", "≦", "≧"}) addQuietly(cmbOper, s, 0);
    setCell(ssFind, 2, row, cmbField->itemText(field).toStdString());
    // Stored numbers count from 1: the third field, at position 2, is kept as "3".
    setCell(ssFind, 6, row, std::to_string(field + 1));
    appendRule(row);
    // Outside a fill this raises cmbOper_Click, so choosing a field puts the operator back to
    // equals. During a fill the handler returns and the row's operator stays.
    cmbOper->setCurrentIndex(0);
}

void frmFind::cmbLayer_Click() {
    if (IsFilling) return;
    cmbLayer->setToolTip(cmbLayer->currentText());
    ApplyLayerChoice(activeRow());
}

void frmFind::cmbField_Click() {
    if (IsFilling) return;
    ApplyFieldChoice(activeRow());
}

void frmFind::cmbOper_Click() {
    if (IsFilling) return;
    const int row = activeRow();
    ssFind->setText(3, row, cmbOper->currentText());
    appendRule(row);
}

// Runs on each change of the text. The first character typed in the entry row makes it a
// condition; later ones go to the same row and append nothing.
void frmFind::txtData_Change() {
    if (IsFilling) return;
    const int row = activeRow();
    ssFind->setText(4, row, txtData->text());
    appendRule(row);
}

// Carries a grid row into the entry controls, the reverse of the click handlers. Layer, field and
// operator go in that order because each list is built from the choice before it.
void frmFind::ShowConditionRow(int row) {
    IsFilling = true;
    {
        QSignalBlocker block(txtData);
        txtData->setText(ssFind->text(4, row));
    }
    const std::string code = cell(ssFind, 5, row);
    {
        QSignalBlocker block(cmbLayer);
        cmbLayer->setCurrentIndex(-1);
        if (!code.empty()) {
            const std::int32_t id = kind() == modFind::DataKind::Attribute ? modFunc::FindLayerIndexByCode(code)
                                                                            : modFunc::FindLinkDefinition(code);
            // Matched by index instead of name, since names may repeat. An index that is not in
            // the list gives -1 and leaves no layer selected.
            const int at = id > 0 ? cmbLayer->findData(id) : -1;
            cmbLayer->setCurrentIndex(at);
        }
    }
    ApplyLayerChoice(row);
    const std::string fieldText = cell(ssFind, 6, row);
    if (fieldText.empty()) {
        QSignalBlocker block(cmbField);
        cmbField->setCurrentIndex(-1);
    } else {
        const auto n = vb::parseNumber(fieldText);
        // The number must fall within the list just built; "3" then selects position 2. On this
        // return IsFilling stays set, so the entry controls do not write to a row they do not
        // fully show.
        if (!n || *n < 1 || *n > cmbField->count()) return;  // stays filling until a transfer completes
        {
            QSignalBlocker block(cmbField);
            cmbField->setCurrentIndex(int(*n) - 1);
        }
        // Also builds the operator list, which has to exist before the row's operator can be
        // selected.
        ApplyFieldChoice(row);
    }
    const modFind::Operator op = modFind::OperatorOfSymbol(cell(ssFind, 3, row));
    {
        QSignalBlocker block(cmbOper);
        if (op == modFind::Operator::None) {
            cmbOper->setCurrentIndex(-1);
        } else {
            // An operator the field does not offer ends the transfer here: with only the equals
            // sign listed, value 1 is not below the count of 1.
            if (static_cast<int>(op) >= cmbOper->count()) return;
            cmbOper->setCurrentIndex(static_cast<int>(op));
        }
    }
    IsFilling = false;
}

void frmFind::ssFind_LeaveRow(int newRow) {
    if (newRow == -1) return;
    // The blank entry row cannot be deleted.
    cmdDel->setEnabled(newRow != ssFind->maxRows());
    ShowConditionRow(newRow);
}

void frmFind::cmdDel_Click() {
    const int row = activeRow();
    if (row < 1 || row >= ssFind->maxRows()) return;  // the entry row stays
    ssFind->deleteRows(row);
    // The count is lowered so that the entry row is last again: deleting row 2 of 4 leaves two
    // conditions and the entry row.
    ssFind->setMaxRows(ssFind->maxRows() - 1);
    cmdDel->setEnabled(activeRow() != ssFind->maxRows());
    // The active row may now hold a different condition, so the controls are loaded again.
    ShowConditionRow(activeRow());
}

void frmFind::optTable_Click(int index) {
    if (IsFilling) return;
    std::string stored;
    try {
        // The row number in the title list serves as the number of the saved search.
        if (G::ProjDb) stored = modSavedSearch::StoredType(*G::ProjDb, ssTitle->activeRow());
    } catch (const std::exception&) {
        stored.clear();  // an unreadable kind counts as a search not yet saved
    }
    if (!stored.empty()) {
        // Asks only when the active row is a condition and the new kind differs from the saved
        // one. In the other cases a saved search's rows are cleared without a question.
        if (activeRow() != ssFind->maxRows() && stored != std::to_string(index)) {
            if (ui::MsgBox("この操作を行うと検索条件データが消去されます。\n続行しますか？", ui::OkCancel | ui::Question,
                           G::MainTitle) == ui::ResCancel) {
                // Puts the option back to the saved kind without coming through this handler
                // again.
                setKindQuietly(stored == "0" ? 0 : 1);
                return;
            }
        }
        // Going through zero rows drops the old contents, and one blank entry row is left.
        ssFind->setMaxRows(0);
        ssFind->setMaxRows(1);
        lockGrid();
    }
    clearQuietly(cmbLayer);
    clearQuietly(cmbField);
    clearQuietly(cmbOper);
    if (index == 1) fillLinkDefinitions(true);
    else fillAttributeLayers();
}

// ---- saved searches ----

void frmFind::ListSavedSearches() {
    ssTitle->setMaxRows(0);
    try {
        if (G::ProjDb) {
            int r = 0;
            for (const auto& title : modSavedSearch::ListTitles(*G::ProjDb)) {
                // Titles fill the rows from 1 in the order they are read. That order must agree
                // with the saved numbers, because loading, deleting and overwriting use the row as
                // the number.
                ssTitle->setMaxRows(++r);
                ssTitle->setText(1, r, QString::fromStdString(title));
                ssTitle->setLocked(ui::CellRange(1, r), true);
            }
        }
    } catch (const std::exception&) {
        // The list keeps the titles read so far.
    }
    // The blank last row stands for a new search, and is added even when reading the titles
    // failed.
    ssTitle->appendRows(1);
    cmdListDel->setEnabled(ssTitle->maxRows() > 1);
}

void frmFind::LoadSavedSearch(std::int32_t index) {
    ssFind->setMaxRows(0);
    try {
        std::optional<modSavedSearch::SavedSearch> s;
        if (G::ProjDb) s = modSavedSearch::Load(*G::ProjDb, index);
        // With no such search or no project, the form is reset to attribute data, an empty title
        // and a single entry row.
        if (!s) {
            setKindQuietly(0);
            txtTitle->clear();
        } else {
            setKindQuietly(s->type);
            txtTitle->setText(QString::fromStdString(s->title));
            clearQuietly(cmbLayer);
            if (s->type == 0) fillAttributeLayers();
            else fillLinkDefinitions(false);
            const bool attribute = kind() == modFind::DataKind::Attribute;
            int r = 0;
            for (const auto& c : s->conditions) {
                ssFind->setMaxRows(++r);
                setCell(ssFind, 4, r, c.data);
                if (attribute) {
                    const std::int32_t i = c.code.empty() ? -1 : modFunc::FindLayerIndexByCode(c.code);
                    // A condition whose layer is not found keeps its code but shows no name.
                    setCell(ssFind, 1, r, i > 0 ? G::Layers[std::size_t(i)].Name : std::string());
                } else {
                    setCell(ssFind, 1, r, G::LinkDefinitions[std::size_t(modFunc::FindLinkDefinition(c.code))].Name);
                }
                setCell(ssFind, 5, r, c.code);
                const auto n = vb::parseNumber(c.field);
                if (attribute) {
                    auto rs = G::ProjDb->OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + c.code),
                                                       dao::RecordsetType::ForwardOnly);
                    // The field name is filled in only when the table has a record. Number 1 names
                    // column 2, the reverse of the numbering in ApplyLayerChoice.
                    if (!rs->Eof()) {
                        // A field number that is not numeric ends the loading through the handler
                        // below.
                        if (!n) vb::raise(vb::TypeMismatch);
                        setCell(ssFind, 2, r, rs->FieldName(vb::CLng(*n) + 1));
                    }
                } else {
                    const LinkDefinition& d = G::LinkDefinitions[std::size_t(modFunc::FindLinkDefinition(c.code))];
                    if (!d.CategoryName.empty()) {
                        if (!n) vb::raise(vb::TypeMismatch);
                        // Category names count from 1, so the number is used without an offset.
                        setCell(ssFind, 2, r, d.CategoryName[std::size_t(vb::CLng(*n))]);
                    }
                }
                setCell(ssFind, 6, r, c.field);
                setCell(ssFind, 3, r, modFind::OperatorSymbol(c.op));
            }
        }
    } catch (const std::exception&) {
        return;  // the rows loaded so far stay, without the entry row
    }
    ssFind->appendRows(1);
    lockGrid();
    cmdDel->setEnabled(ssFind->maxRows() > 1);
}

// Loads the search of the new row, then rebuilds the layer list before showing row 1, because
// ShowConditionRow selects its layer from that list. For external data the list now holds the
// links of the layers instead of all definitions.
void frmFind::ssTitle_LeaveCell(int newRow) {
    if (newRow == -1) return;
    cmdListDel->setEnabled(newRow != ssTitle->maxRows());
    LoadSavedSearch(newRow);
    clearQuietly(cmbLayer);
    clearQuietly(cmbField);
    if (kind() == modFind::DataKind::External) fillLinksOfLayers();
    else fillAttributeLayers();
    ShowConditionRow(1);
    cmdDel->setEnabled(activeRow() != ssFind->maxRows());
}

void frmFind::cmdRegister_Click() {
    const std::string title = txtTitle->text().toStdString();
    if (title.empty()) {
        ui::MsgBox("検索タイトルが空白です。", ui::OkOnly | ui::Exclamation, G::MainTitle);
        txtTitle->setFocus();
        return;
    }
    // A single row is just the entry row, so there is no condition to save.
    if (ssFind->maxRows() <= 1) {
        ui::MsgBox("検索条件が空白です。", ui::OkOnly | ui::Exclamation, G::MainTitle);
        ssFind->setFocus();
        return;
    }
    const int titleRow = ssTitle->activeRow();
    if (titleRow == 0) return;
    // All six cells of each condition must be filled; the entry row is exempt.
    for (int r = 1; r <= ssFind->maxRows() - 1; ++r)
        for (int c = 1; c <= 6; ++c)
            if (ssFind->text(c, r).isEmpty()) {
                ui::MsgBox("検索条件で空白のセルがあります。", ui::OkOnly | ui::Exclamation, G::MainTitle);
                ssFind->setFocus();
                return;
            }
    if (!G::ProjDb) return;
    try {
        // The blank last row saves under a new number, any other row overwrites its own search.
        // With 3 titles, row 2 rewrites search 2 and row 4 asks for the next number.
        const std::int32_t number =
            titleRow == ssTitle->maxRows() ? modSavedSearch::NextIndex(*G::ProjDb) : titleRow;
        modSavedSearch::SavedSearch s;
        s.title = title;
        s.type = kind() == modFind::DataKind::Attribute ? 0 : 1;
        // The order here is value, code, field number, operator, which differs from the order in
        // Conditions().
        for (int r = 1; r <= ssFind->maxRows() - 1; ++r)
            s.conditions.push_back(
                {cell(ssFind, 4, r), cell(ssFind, 5, r), cell(ssFind, 6, r), modFind::OperatorOfSymbol(cell(ssFind, 3, r))});
        modSavedSearch::Save(*G::ProjDb, number, s);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return;
    }
    ListSavedSearches();
    // Listing rebuilds the rows, so the saved title is made active again.
    ssTitle->setActiveCell(1, titleRow);
    cmdListDel->setEnabled(titleRow != ssTitle->maxRows());
}

void frmFind::cmdListDel_Click() {
    const int row = ssTitle->activeRow();
    if (row < 1 || row >= ssTitle->maxRows()) return;  // the empty row is no saved search
    if (ui::MsgBox("元に戻せません。\n続行しますか？", ui::OkCancel | ui::Exclamation, G::MainTitle) == ui::ResCancel)
        return;
    if (!G::ProjDb) return;
    try {
        modSavedSearch::Delete(*G::ProjDb, row);
    } catch (const std::exception& e) {
        // Both tables were rolled back: the numbering still matches the list.
        modFunc::ShowErrorMessage(e);
        return;
    }
    // The condition grid still holds the deleted search, so the titles are read again and the
    // first search is shown in its place.
    ListSavedSearches();
    ssTitle->setActiveCell(1, 1);
    LoadSavedSearch(1);
    ShowConditionRow(1);
    cmdListDel->setEnabled(ssTitle->maxRows() > 1);
}

// ---- the search ----

void frmFind::cmdOK_Click() {
    // One scan at a time: a click that reaches the dialog while one runs starts nothing.
    if (WaitScope::active() || !G::ProjDb) return;
    // Kind and conditions are copied before the scan, so changes in the dialog while it runs do
    // not affect it.
    const modFind::DataKind searchKind = kind();
    const auto conditions = Conditions();
    setCursor(Qt::WaitCursor);
    try {
        // Lives only inside the try block, so it has already ended when an error message is shown.
        WaitScope wait(this, "只今、検索中です。しばらくお待ちください．．．");
        modFind::RunSearch(*G::ProjDb, searchKind, conditions, &wait);
    } catch (const std::exception& e) {
        unsetCursor();
        modFunc::ShowErrorMessage(e);
        return;
    }
    // Reached only after a completed search; a failed one leaves the filter flag and the selection
    // commands as they were.
    G::SelectionFilterOn = true;
    pane_.tabAtr->setCurrentTab(searchKind == modFind::DataKind::Attribute ? 0 : 1);
    // A pane already on screen is refreshed, a hidden one is made visible.
    if (host_.DataPaneShown()) pane_.SetCmbBox();
    else host_.DataPaneVisible(true);
    host_.EnableSelectionCommand(true);
    host_.CheckSelectionCommand(true);
    unsetCursor();
}

// The dialog belongs to its owner window and is deleted with it. QPointer then turns null and the
// next call makes a new one; while one exists, the arguments are ignored.
frmFind& FindDialog(DataPaneHost& host, frmData& pane) {
    static QPointer<frmFind> dialog;
    if (!dialog) dialog = new frmFind(host, pane);
    return *dialog;
}

// The handler keeps references to both objects, so neither may be destroyed while OpenFind can
// still be called.
void InstallFindCommand(DataPaneHost& host, frmData& pane) {
    pane.OpenFind = [&host, &pane](QWidget* owner) { FindDialog(host, pane).Open(owner); };
}

}  // namespace dorn
