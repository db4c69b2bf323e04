/*
 * Lets the user tie a layer's attribute table to an outside data file, name the fields of both
 * sides and pair their key fields. ShowLayerLink sets the layer, loads the dialog and runs it;
 * LoadLinkDialog fills the controls from the project database and the layer's link definition.
 * Edits to names and keys stay in the grids until cmdApply_Click has checked them, stored them and
 * loaded the dialog again. Importing and releasing a link act at once, without waiting for that
 * button. The last row of the key grid is an empty entry row, and the methods working on keys
 * count on it being there.
 */
#include "app/layerprops/links/frmLayerLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "app/startup/main_services.h"
#include "app/startup/form_support.h"
#include "app/attributes/modLinkTable.h"
#include "app/layerprops/fields/field_names.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/form_support.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/dialogs.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/ui/tabcontrol.h"
#include "common/vb/strings.h"
#include "app/startup/project_events.h"

namespace dorn {
namespace {

namespace G = modGlobal;
namespace L = modLayerLink;

using dorn::form_units::q;
using dorn::form_units::s;
// Used by the checks and by the storing alike, so a cell of blanks counts as empty and outer
// blanks are not stored.
std::string trimmed(const QString& t) { return vb::Trim(s(t)); }

// Row 0 holds the heading, so the texts start at row 1.
QStringList columnTexts(const ui::Grid& grid) {
    QStringList out;
    for (int r = 1; r <= grid.maxRows(); ++r) out << grid.text(1, r);
    return out;
}

bool fileExists(const std::string& path) {
    // With the error code a path that cannot be examined gives false instead of an exception. A
    // folder is not a file here.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// host is kept by reference and must outlive the dialog. Nothing of the layer is read yet:
// LayerIndex is set afterwards, and Form_Load does the filling.
frmLayerLink::frmLayerLink(modLayerLink::LinkHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setWindowTitle(QStringLiteral("属性と外部データ設定"));

    Frame4 = new QGroupBox(QStringLiteral("外部データパス"), this);
    Label4 = new QLabel(QStringLiteral("ファイル"), Frame4);
    txtPath = new QLineEdit(Frame4);
    cmdLinkPath = new QPushButton(QStringLiteral("..."), Frame4);
    cmbTable = new QComboBox(Frame4);
    chkHeader = new QCheckBox(QStringLiteral("1行目をフィールド名として取得"), Frame4);
    cmdRetr = new QPushButton(QStringLiteral("取り込み開始(&I)"), Frame4);
    cmdRelease = new QPushButton(QStringLiteral("削除(&D)"), Frame4);
    auto* source = new QGridLayout(Frame4);
    source->addWidget(Label4, 0, 0);
    source->addWidget(txtPath, 0, 1, 1, 2);
    source->addWidget(cmdLinkPath, 0, 3);
    source->addWidget(cmbTable, 1, 1, 1, 2);
    source->addWidget(chkHeader, 2, 1, 1, 2);
    source->addWidget(cmdRetr, 3, 2);
    source->addWidget(cmdRelease, 3, 3);

    ssTab = new ui::TabControl(this);
    ssLay = new ui::Grid;
    ssLnk = new ui::Grid;
    for (ui::Grid* g : {ssLay, ssLnk}) {
        g->setMaxCols(1);
        g->setMaxRows(0);
        g->setColWidth(1, 30);
    }
    ssLay->setText(1, 0, QStringLiteral("属性フィールド名"));
    ssLnk->setText(1, 0, QStringLiteral("外部データフィールド名"));
    ssTab->addTab(ssLay, QStringLiteral("属性"));
    ssTab->addTab(ssLnk, QStringLiteral("外部データ"));

    Frame3 = new QGroupBox(QStringLiteral("リンク定義"), this);
    spDef = new ui::Grid(Frame3);
    spDef->setMaxCols(2);
    spDef->setMaxRows(0);
    spDef->setColWidth(1, 16);
    spDef->setColWidth(2, 16);
    chkDBEdit = new QCheckBox(QStringLiteral("外部データ編集可"), Frame3);
    cmdEdit = new QPushButton(QStringLiteral("編集(&E)..."), Frame3);
    cmdDel = new QPushButton(QStringLiteral("行削除(&D)"), Frame3);
    auto* keys = new QGridLayout(Frame3);
    keys->addWidget(spDef, 0, 0, 1, 3);
    keys->addWidget(chkDBEdit, 1, 0);
    keys->addWidget(cmdEdit, 1, 1);
    keys->addWidget(cmdDel, 1, 2);

    cmdApply = new QPushButton(QStringLiteral("適用(&A)"), this);
    cmdCancel = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    // Qt makes the push buttons of a dialog auto-default, and Enter pressed in a field would then
    // click one of them.
    for (QPushButton* b : {cmdLinkPath, cmdRetr, cmdRelease, cmdEdit, cmdDel, cmdApply, cmdCancel}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame4);
    layout->addWidget(ssTab, 1);
    layout->addWidget(Frame3, 1);
    layout->addLayout(buttons);
    resize(560, 620);

    connect(cmdApply, &QPushButton::clicked, this, &frmLayerLink::cmdApply_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLayerLink::cmdCancel_Click);
    connect(cmdRelease, &QPushButton::clicked, this, &frmLayerLink::cmdRelease_Click);
    connect(spDef, &ui::Grid::DblClick, this, &frmLayerLink::spDef_DblClick);
    connect(spDef, &ui::Grid::LeaveCell, this, &frmLayerLink::spDef_LeaveCell);
    connect(cmdEdit, &QPushButton::clicked, this, &frmLayerLink::cmdEdit_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmLayerLink::cmdDel_Click);
    connect(cmdLinkPath, &QPushButton::clicked, this, &frmLayerLink::cmdLinkPath_Click);
    connect(txtPath, &QLineEdit::textChanged, this, &frmLayerLink::txtPath_Change);
    connect(cmdRetr, &QPushButton::clicked, this, &frmLayerLink::cmdRetr_Click);
    // Called by hand because the box starts empty and so has sent no change signal; it leaves the
    // import button disabled until there is a path.
    txtPath_Change();
}

// Gives an empty code for a position outside the table, so that callers need no range check of
// their own.
std::string frmLayerLink::layerCode() const {
    if (LayerIndex < 1 || LayerIndex > G::Layers.UBound()) return "";
    return G::Layers[std::size_t(LayerIndex)].Code;
}

void frmLayerLink::Form_Load() {
    ssTab->setCurrentTab(0);
    LoadLinkDialog();
}

// ------------------------------------------------------------------------ loading

bool frmLayerLink::LoadLinkDialog() {
    // Fills the dialog from stored data and drops what was typed but not applied. When the
    // attribute fields cannot be listed it stops there, and the controls after them keep their
    // contents.
    const std::string code = layerCode();
    if (!ListTableFields("A_" + code)) return false;
    const std::int32_t n = modFunc::FindLinkDefinition(code);
    // Null when the layer has no link yet; the uses below then fall back to empty texts and
    // unchecked boxes. It points into the project's list and is good for this call only.
    const LinkDefinition* link = n > 0 ? &G::LinkDefinitions[std::size_t(n)] : nullptr;

    txtPath->clear();
    // The path has to be in the box before the tables are listed and the source kind is followed,
    // since both read it from there.
    if (link && !link->Name.empty()) txtPath->setText(q(link->File));
    ListAccessTables(link ? link->Name : "");
    // The flag is stored as text and compared without regard to case; cmdApply_Click writes it as
    // "True" or "False".
    chkDBEdit->setChecked(link && vb::UCase(link->IsEdit) == "TRUE");
    followSourceKind();
    ShowLinkTableFields(link ? link->Table : "");

    spDef->setMaxRows(0);
    spDef->setMaxCols(2);
    spDef->setText(1, 0, QStringLiteral("属性ｷｰ"));
    spDef->setText(2, 0, QStringLiteral("外部ﾃﾞｰﾀﾘﾝｸｷｰ"));
    if (link) {
        // The number of rows follows the outside keys. When there are fewer attribute keys, the
        // left cells of the remaining rows stay blank.
        const std::int32_t keys = link->LnkKey.UBound();
        spDef->setMaxRows(keys);
        for (std::int32_t k = 1; k <= keys; ++k) {
            if (k <= link->AtrKey.UBound()) spDef->setText(1, k, q(link->AtrKey[std::size_t(k)]));
            spDef->setText(2, k, q(link->LnkKey[std::size_t(k)]));
        }
    }
    // With two stored keys the grid now has three rows, and a double-click on the third begins a
    // new key.
    appendEntryRow();
    // Key cells are not typed in: they take their text from the picker, so a key is chosen from
    // the listed fields.
    spDef->setStaticText(ui::CellRange(1, 1, 2, spDef->maxRows()));
    cmdDel->setEnabled(spDef->maxRows() > 1);
    return true;
}

bool frmLayerLink::ListTableFields(const std::string& table) {
    // Emptied before anything can fail, so the names of an earlier table do not stay on show.
    ssLay->setMaxRows(0);
    ssLay->setMaxCols(1);
    if (!G::ProjDb) return false;
    try {
        for (const std::string& name : L::AttributeFieldNames(*G::ProjDb, table)) {
            ssLay->appendRows();
            ssLay->setText(1, ssLay->maxRows(), q(name));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Shows captions by column position instead of the table's own column names; the recordset is
// opened just to learn how many columns there are. The captions are looked up by the layer's code,
// so table must be the one linked to this layer.
void frmLayerLink::ShowLinkTableFields(const std::string& table) {
    ssLnk->setMaxRows(0);
    if (!G::ProjDb || table.empty()) return;
    try {
        auto rs = G::ProjDb->OpenRecordset(dao::bracketName(table), dao::RecordsetType::ForwardOnly);
        const int fields = rs->FieldCount();
        ssLnk->setMaxCols(1);
        ssLnk->setRedraw(false);
        ssLnk->setMaxRows(fields);
        const std::string code = layerCode();
        for (int i = 1; i <= fields; ++i) ssLnk->setText(1, i, q(modLinkTable::GetLinkColumnCaption(code, i)));
        ssLnk->setRedraw(true);
    } catch (const std::exception&) {
        // Drawing may have been switched off when the error came, so it is switched on again here,
        // or the grid would stay frozen.
        ssLnk->setMaxRows(0);
        ssLnk->setRedraw(true);
    }
}

void frmLayerLink::ListAccessTables(const std::string& select) {
    const std::string path = s(txtPath->text());
    // For another kind of file the list is left as it is; followSourceKind disables it.
    if (!L::IsAccessPath(path)) return;
    cmbTable->clear();
    try {
        // Names beginning with MSys are Access's own system tables and are not offered.
        for (const std::string& name : L::ListSourceTables(path))
            if (name.compare(0, 4, "MSys") != 0) cmbTable->addItem(q(name));
    } catch (const std::exception&) {
    }
    // A combo box selects its first item by itself when it is filled, so the choice is cleared
    // before the wanted one is made.
    cmbTable->setCurrentIndex(-1);
    if (cmbTable->count() == 0) return;
    // Without a wanted name the first table is chosen. A name that is not in the list gives -1,
    // which leaves nothing selected, and the import then asks for a table.
    if (select.empty()) cmbTable->setCurrentIndex(0);
    else cmbTable->setCurrentIndex(cmbTable->findText(q(select), Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

// A table can be chosen for an Access file only, and the header row option applies to other files
// only. Has to be called after the path changes.
void frmLayerLink::followSourceKind() {
    const bool access = L::IsAccessPath(s(txtPath->text()));
    cmbTable->setEnabled(access);
    chkHeader->setEnabled(!access);
}

// Adds the empty row at the end, so that the number of keys is maxRows() - 1.
void frmLayerLink::appendEntryRow() {
    spDef->appendRows();
    spDef->setStaticText(ui::CellRange(1, spDef->maxRows(), 2, spDef->maxRows()));
}

// ------------------------------------------------------------------------ key grid

int frmLayerLink::KeyColumn() const { return spDef->activeCol(); }
// These read the grids as they stand, so the picker also offers names that were typed but not
// applied yet.
QStringList frmLayerLink::AttributeFieldNames() const { return columnTexts(*ssLay); }
QStringList frmLayerLink::LinkedFieldNames() const { return columnTexts(*ssLnk); }

void frmLayerLink::spDef_DblClick(int col, int row) {
    // Clicks on the headings, row or column 0, name no key cell.
    if (col < 1 || row < 1 || col > 2 || row > spDef->maxRows()) return;
    // The picker lists the fields of the side whose column is current.
    spDef->setActiveCell(col, row);
    const std::string text = forms::frmLinkEdit->Edit(this, *this, s(spDef->text(col, row)));
    // An empty answer means that nothing was chosen, and the cell keeps its text.
    if (text.empty()) return;
    spDef->setText(col, row, q(text));
    spDef->setActiveCell(col, row);
    // Filling a cell of the entry row turns that row into a key, so a new entry row follows: three
    // rows become four. The key's other cell is still blank, and applying is refused until it is
    // filled.
    if (row == spDef->maxRows()) {
        appendEntryRow();
        cmdDel->setEnabled(true);
    }
}

// The grid's focus moves while the dialog's widgets are taken down, after this part of the
// object is gone: its cell events must not reach the slots any more.
frmLayerLink::~frmLayerLink() { disconnect(spDef, nullptr, this, nullptr); }

// Deleting is offered on key rows but not on the entry row. A new row below 1 means that no cell
// was entered, and the button stays as it is.
void frmLayerLink::spDef_LeaveCell(int, int, int, int newRow, bool*) {
    if (newRow >= 1) cmdDel->setEnabled(newRow != spDef->maxRows());
}

// Takes the same way as a double-click on the current cell, checks included.
void frmLayerLink::cmdEdit_Click() { spDef_DblClick(spDef->activeCol(), spDef->activeRow()); }

void frmLayerLink::cmdDel_Click() {
    if (spDef->maxRows() < 2) return;
    const int row = spDef->activeRow();
    // The entry row is no key: deleting it would make the last key the entry row.
    if (row < 1 || row >= spDef->maxRows()) return;
    if (ui::MsgBox("外部リンク設定を削除します。\r\nよろしいですか？", ui::OkCancel | ui::Information, G::MainTitle) !=
        ui::ResOk)
        return;
    spDef->deleteRows(row);
    // The count is lowered by hand after the row is removed, and the entry row stays last: three
    // keys in four rows become two keys in three. The project is not changed until the user
    // applies.
    spDef->setMaxRows(spDef->maxRows() - 1);
    spDef->setStaticText(ui::CellRange(1, 1, 2, spDef->maxRows()));
    cmdDel->setEnabled(spDef->maxRows() > 1);
}

// ------------------------------------------------------------------------ apply

bool frmLayerLink::CheckLinkGrids() {
    // Shows the message, brings the faulty cell into view and gives false, so that a check can end
    // with it in one statement. A negative tab is for the key grid, which lies on no tab.
    auto refuse = [this](const char* message, ui::Grid& grid, int tab, int col, int row) {
        ui::MsgBox(message, ui::OkOnly | ui::Critical, G::MainTitle);
        if (tab >= 0) ssTab->setCurrentTab(tab);
        grid.setActiveCell(col, row);
        grid.setFocus();
        return false;
    };
    for (int r = 1; r <= ssLay->maxRows(); ++r)
        if (trimmed(ssLay->text(1, r)).empty()) return refuse("属性ﾌｨｰﾙﾄﾞ名設定に空白のデータがあります。", *ssLay, 0, 1, r);
    for (int r = 1; r <= ssLnk->maxRows(); ++r)
        if (trimmed(ssLnk->text(1, r)).empty())
            return refuse("ﾘﾝｸﾌｧｲﾙﾌｨｰﾙﾄﾞ名設定に空白のデータがあります。", *ssLnk, 1, 1, r);
    // The loop stops before the last row, because the entry row is blank by design. Both cells of
    // a key must be filled, since a key with one side ties nothing.
    for (int r = 1; r < spDef->maxRows(); ++r)
        for (int c = 1; c <= 2; ++c)
            if (trimmed(spDef->text(c, r)).empty()) return refuse("リンク定義設定に空白のデータがあります。", *spDef, -1, c, r);
    return true;
}

// The names go over by position: row r is the new name of the r-th field that ListTableFields
// listed, so rows must not be added, removed or reordered in between. Also false when no project
// database is open.
bool frmLayerLink::RenameAttributeFields(const std::string& table) {
    std::vector<std::string> names;
    for (int r = 1; r <= ssLay->maxRows(); ++r) names.push_back(trimmed(ssLay->text(1, r)));
    return G::ProjDb && L::RenameAttributeFields(*G::ProjDb, table, names);
}

void frmLayerLink::StoreLinkCaptions(LinkDefinition& link) {
    for (int r = 1; r <= ssLnk->maxRows(); ++r) {
        // Captions are stored for the places the definition has; the list is not made longer here.
        if (r > link.CategoryName.UBound()) break;
        link.CategoryName[std::size_t(r)] = trimmed(ssLnk->text(1, r));
    }
}

// The grids are checked before the first change, so a refusal leaves the project as it was and the
// typed texts in place. After that the attribute table comes first, then the link definition, then
// the reload.
void frmLayerLink::cmdApply_Click() {
    if (!CheckLinkGrids()) return;
    std::vector<std::string> names;
    for (int r = 1; r <= ssLay->maxRows(); ++r) names.push_back(trimmed(ssLay->text(1, r)));
    if (const auto refusal = fieldNames::CheckFieldNames(names)) {
        ui::MsgBox(refusal->message, ui::OkOnly | ui::Critical, G::MainTitle);
        ssTab->setCurrentTab(0);
        // The refusal counts names from 0 and the grid counts rows from 1: the third name is
        // reported as 2 and shown in row 3.
        ssLay->setActiveCell(1, int(refusal->row) + 1);
        ssLay->setFocus();
        return;
    }
    for (int r = 1; r <= ssLnk->maxRows(); ++r) {
        // A caption holding the list separator would be read back as two, which would shift those
        // after it.
        if (!L::CaptionBreaksList(trimmed(ssLnk->text(1, r)))) continue;
        ui::MsgBox("ﾘﾝｸﾌｧｲﾙﾌｨｰﾙﾄﾞ名設定に使えない文字列 \",\" があります。", ui::OkOnly | ui::Critical, G::MainTitle);
        ssTab->setCurrentTab(1);
        ssLnk->setActiveCell(1, r);
        ssLnk->setFocus();
        return;
    }

    // Starts after the checks, so the message boxes above appear without the wait cursor; it ends
    // when the method is left.
    Hourglass wait;
    const std::string code = layerCode();
    // The step that can fail comes before the link definition is touched, so on failure that stays
    // as it was and the dialog keeps its contents.
    if (!RenameAttributeFields("A_" + code)) return;
    // The data pane is filled again just when it shows this layer, as its attribute headings have
    // changed. Its layer index is held as text, hence the conversion.
    if (host_.DataPaneShown() && host_.PaneLayerIndex() == std::to_string(LayerIndex)) host_.RefillPaneAttributes();

    // Without a link definition just the attribute names are applied, and key rows in the grid are
    // dropped by the reload below.
    if (const std::int32_t n = modFunc::FindLinkDefinition(code); n > 0) {
        LinkDefinition& link = G::LinkDefinitions[std::size_t(n)];
        if (ssLnk->maxRows() >= 1) {
            StoreLinkCaptions(link);
            // Comes after the captions are stored, so that a pane showing this link is set with
            // the new ones.
            if (host_.PaneLinkName() == link.Name) host_.SetLinkData(link.Name);
        }
        link.IsEdit = chkDBEdit->isChecked() ? "True" : "False";
        const int keys = spDef->maxRows() - 1;
        // Both lists are rebuilt in step, so entry k of one belongs to entry k of the other. Three
        // rows in the grid give two keys; the entry row is not stored.
        link.AtrKey.reset();
        link.LnkKey.reset();
        for (int k = 1; k <= keys; ++k) {
            link.AtrKey.append(trimmed(spDef->text(1, k)));
            link.LnkKey.append(trimmed(spDef->text(2, k)));
        }
    }
    // Loading again shows the names and keys as they were stored, without the outer blanks.
    LoadLinkDialog();
    emit Events().contentChanged();
}

void frmLayerLink::cmdCancel_Click() { reject(); }

void frmLayerLink::cmdRelease_Click() {
    if (ui::MsgBox("リンク登録を削除します。\r\nよろしいですか？\r\n(サブレイヤ設定が外部データの設定の場合、サブレイヤ設定も消去されます)",
                   ui::OkCancel | ui::Exclamation, G::MainTitle) != ui::ResOk)
        return;
    Hourglass wait;
    L::ReleaseLink(host_, LayerIndex);
    // The link is gone by now, so the dialog is filled again before the map is redrawn; an error
    // in the redraw does not undo the release.
    LoadLinkDialog();
    try {
        Services()->map().KvrReDraw();
    } catch (const std::exception&) {
    }
}

// ------------------------------------------------------------------------ source frame

void frmLayerLink::cmdLinkPath_Click() {
    ui::FileDialogOptions o;
    o.filter = QStringLiteral("外部ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ(*.csv;*.mdb;*.mer)|*.csv;;*.mdb;*.mer");
    o.initialDir = txtPath->text().isEmpty() ? QString::fromStdString(G::AppPath().string()) : txtPath->text();
    const auto chosen = ui::showOpen(this, o);
    if (!chosen) return;
    // Setting the text also runs txtPath_Change, which enables the import button. The table list
    // comes after it because it reads the path from the box.
    txtPath->setText(*chosen);
    ListAccessTables("");
    followSourceKind();
}

void frmLayerLink::txtPath_Change() { cmdRetr->setEnabled(!txtPath->text().isEmpty()); }

void frmLayerLink::cmdRetr_Click() {
    const std::string path = s(txtPath->text());
    const std::string code = layerCode();
    // Gives nothing back, so this slot can show the message and leave in one return statement.
    auto tell = [](const char* message) { ui::MsgBox(message, ui::OkOnly | ui::Exclamation, G::MainTitle); };
    auto ask = [](const char* question) {
        return ui::MsgBox(question, ui::YesNo | ui::Information, G::MainTitle) == ui::ResYes;
    };
    try {
        std::string table;
        // Access files are linked by the chosen table; a path of any other kind is read as a text
        // file.
        if (L::IsAccessPath(path)) {
            if (!fileExists(path)) return tell("MDBﾌｧｲﾙがありません。");
            const std::string chosen = s(cmbTable->currentText());
            if (chosen.empty()) return tell("テーブルを指定してください。");
            if (!ask("このテーブルをリンクします。よろしいですか？")) return;
            // Starts after the question is answered, so the user does not answer under a wait
            // cursor; the other branch keeps the same order.
            Hourglass wait;
            table = L::RegisterAccessLink(host_, chosen, chosen, code, path);
        } else {
            if (!fileExists(path)) return tell("CSVﾌｧｲﾙがありません。");
            if (!ask("このﾌｧｲﾙを取り込みます。よろしいですか？")) return;
            const auto base = L::CsvBaseName(path);
            if (!base) return;
            Hourglass wait;
            table = L::RegisterCsvLink(host_, *base, code, path, chkHeader->isChecked());
        }
        // Just the tab of outside fields is filled again; key pairs and attribute names typed so
        // far stay in their grids. An empty table name means that no link was made, and the tab is
        // left alone.
        if (!table.empty()) ShowLinkTableFields(table);
    } catch (const std::exception&) {
    }
}

void ShowLayerLink(modLayerLink::LinkHost& host, QWidget* owner, std::int32_t layerIndex) {
    // A layer without an attribute table has no fields to tie, so no dialog appears for it.
    if (layerIndex < 1 || layerIndex > G::Layers.UBound() || !G::Layers[std::size_t(layerIndex)].HasAttrTable) return;
    frmLayerLink dialog(host, owner);
    // The position must be set before Form_Load, which finds the layer's table and link by it.
    // exec() then holds the caller until the dialog is closed.
    dialog.LayerIndex = layerIndex;
    dialog.Form_Load();
    dialog.exec();
}

}  // namespace dorn
