/*
 * Edits the attribute fields of one layer's table in a grid, where changes wait until they are
 * applied. Row r is paired with entry r - 1 of storedNames_, the field's name in the table;
 * deleted names queue in DeletedFieldNames, and a hidden second column marks added rows with
 * "ADD". Labels, class conditions and link keys refer to fields by position after the two leading
 * columns. So an apply checks the names, changes the table and the stored conditions under one
 * savepoint, and then moves the positions held in memory.
 */
#include "app/layerprops/fields/frmLayerAtrProperty.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "app/startup/form_support.h"
#include "app/layerprops/pages/frmLayerPropertyPage.h"
#include "app/layerprops/sublayers/modSubLayerData.h"
#include "app/startup/attribute_table.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/button_row.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/vb/strings.h"
#include "app/startup/project_events.h"

namespace dorn {

namespace {

namespace G = modGlobal;

using dorn::form_units::q;

// Compares the name exactly, so a table whose name differs only in letter case does not count;
// system tables are passed over.
bool hasTableExactly(dao::Database& db, const std::string& name) {
    for (const auto& def : db.TableDefs())
        if ((def.Attributes & dao::dbSystemObject) == 0 && def.Name == name) return true;
    return false;
}

// Whether the layer's classes test its attribute table (a layer without a heading row
// has no stored classes either, so it counts as testing it).
bool conditionsTestAttributes(dao::Database& db, const std::string& code) {
    // A project without the class tables has no conditions to follow.
    if (!db.TableExists("T_サブレイヤ条件")) return false;
    if (!db.TableExists("T_サブレイヤ")) return true;
    const auto heading = modSubLayerData::ReadHeading(db, code);
    return !heading || heading->Type == 0;
}

}  // namespace

frmLayerLinkAdd::frmLayerLinkAdd(QWidget* owner) : QDialog(owner) {
    setWindowTitle("属性項目の追加");
    setModal(true);
    txtName = new QLineEdit;
    cmdOk = new QPushButton("OK");
    cmdCancel = new QPushButton("キャンセル");
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("項目名", txtName);
    top->addLayout(form);
    top->addLayout(ui::ButtonRow({cmdOk, cmdCancel}));
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Reads ItemName and ItemBoxMode, so both must be set before the call. It then empties them:
// however the box is closed without OK, the caller finds "" and takes it as no answer.
void frmLayerLinkAdd::Form_Load() {
    if (ItemBoxMode == "EDIT") {
        txtName->setText(q(ItemName));
        setWindowTitle("属性項目の編集");
    }
    ItemName.clear();
    ItemBoxMode.clear();
}

void frmLayerLinkAdd::cmdOk_Click() {
    if (!txtName->text().isEmpty()) ItemName = txtName->text().toStdString();
    accept();
}

void frmLayerLinkAdd::cmdCancel_Click() {
    ItemName.clear();
    ItemBoxMode.clear();
    reject();
}

frmLayerAtrProperty::frmLayerAtrProperty(QWidget* owner) : QDialog(owner) {
    setWindowTitle("属性設定");
    setModal(true);
    txtLCode = new QLineEdit;
    txtLName = new QLineEdit;
    txtLCode->setReadOnly(true);
    txtLName->setReadOnly(true);
    ssLay = new ui::Grid;
    cmdEdit = new QPushButton("編集(&E)...");
    cmdDel = new QPushButton("行削除(&D)");
    cmdAdd = new QPushButton("項目を最後尾に追加(&I)...");
    cmdApply = new QPushButton("適用(&A)");
    cmdCancel = new QPushButton("閉じる(&C)");

    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("レイヤコード:", txtLCode);
    form->addRow("レイヤ名:", txtLName);
    top->addLayout(form);
    auto* frame = new QGroupBox("属性一覧");
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(ssLay);
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(cmdEdit);
    rowButtons->addWidget(cmdDel);
    rowButtons->addWidget(cmdAdd);
    frameLayout->addLayout(rowButtons);
    top->addWidget(frame, 1);
    top->addLayout(ui::ButtonRow({cmdApply, cmdCancel}));

    AskItemName = [this](const std::string& mode, const std::string& name) {
        frmLayerLinkAdd box(this);
        box.ItemBoxMode = mode;
        box.ItemName = name;
        box.Form_Load();
        box.exec();
        return box.ItemName;
    };
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// LayerIndex counts from 1 and must be set first. For a layer without a table the grid stays
// empty, and the rows added to it define the new table.
void frmLayerAtrProperty::Form_Load() {
    if (LayerIndex < 1 || LayerIndex > G::Layers.UBound()) return;
    const LayerEntry& e = G::Layers[static_cast<std::size_t>(LayerIndex)];
    txtLCode->setText(q(e.Code));
    txtLName->setText(q(e.Name));
    RefreshFieldList();
    DeletedFieldNames.clear();
    ssLay->setMaxCols(2);
    ssLay->setColWidth(2, 0);
}

bool frmLayerAtrProperty::RefreshFieldList() {
    if (LayerIndex < 1 || LayerIndex > G::Layers.UBound()) return false;
    return ListTableFields("A_" + G::Layers[static_cast<std::size_t>(LayerIndex)].Code);
}

// Field k goes to row k - 1: the third column, k = 2, is row 1. A missing project or a failed read
// gives nullopt, which keeps it apart from a table without attribute fields, for which the list is
// empty.
std::optional<std::vector<std::string>> ListFieldNames(ui::Grid& grid, const std::string& table) {
    grid.setMaxRows(0);
    grid.setMaxCols(2);
    std::vector<std::string> names;
    try {
        if (!G::ProjDb) return std::nullopt;
        const auto def = G::ProjDb->GetTableDef(table);
        // The first two columns are the group and the datum id.
        for (std::size_t k = 2; k < def.Fields.size(); ++k) {
            const int r = static_cast<int>(k) - 1;
            grid.setMaxRows(r);
            grid.setText(1, r, q(def.Fields[k].Name));
            names.push_back(def.Fields[k].Name);
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return names;
}

bool frmLayerAtrProperty::ListTableFields(const std::string& table) {
    auto names = ListFieldNames(*ssLay, table);
    // Replaced even when the read failed, so that no names remain from an earlier list. Moving the
    // vector out leaves the optional engaged, so the test below still tells success from failure.
    storedNames_ = names ? std::move(*names) : std::vector<std::string>();
    if (!names) return false;
    cmdDel->setEnabled(ssLay->maxRows() != 1);
    return true;
}

// New rows go only after the last one. ChangeAttributeFields relies on this when it matches the
// rows before them with the table's fields by position.
void frmLayerAtrProperty::cmdAdd_Click() {
    const std::string name = AskItemName ? AskItemName("", "") : std::string();
    if (name.empty()) return;
    const int r = ssLay->maxRows() + 1;
    ssLay->setMaxRows(r);
    ssLay->setText(1, r, q(name));
    ssLay->setText(2, r, "ADD");
    storedNames_.emplace_back();
    cmdDel->setEnabled(r != 1);
}

// Changes only the text in the grid; storedNames_ keeps the old name, by which a later deletion
// finds the field.
void frmLayerAtrProperty::cmdEdit_Click() {
    const int r = ssLay->activeRow();
    if (r < 1 || r > ssLay->maxRows() || !AskItemName) return;
    const std::string name = AskItemName("EDIT", ssLay->text(1, r).toStdString());
    if (!name.empty()) ssLay->setText(1, r, q(name));
}

void frmLayerAtrProperty::cmdDel_Click() {
    const int rows = ssLay->maxRows();
    if (rows < 2) return;
    const int r = ssLay->activeRow();
    if (r < 1 || r > rows) return;
    const bool added = ssLay->text(2, r) == "ADD";
    const std::string stored = storedNames_[static_cast<std::size_t>(r - 1)];
    if (!added && G::ProjDb) {
        // A field still used by position elsewhere is refused, naming the uses.
        try {
            const auto def = G::ProjDb->GetTableDef("A_" + G::Layers[static_cast<std::size_t>(LayerIndex)].Code);
            std::int32_t number = 0;
            // The number comes from the table and not from the row, because rows move up after
            // queued deletions while the table is still unchanged. With fields a, b, c and a
            // already queued, c shows in row 2 but is found at k = 4 and has number 3.
            for (std::size_t k = 2; k < def.Fields.size(); ++k)
                if (def.Fields[k].Name == stored) number = static_cast<std::int32_t>(k) - 1;
            const auto uses = fieldNames::UsesOfField(ReadFieldReferences(*G::ProjDb, LayerIndex), number);
            if (number > 0 && !uses.empty()) {
                ui::MsgBox(fieldNames::FieldInUseMessage(stored, uses), ui::OkOnly | ui::Exclamation, G::MainTitle);
                return;
            }
        } catch (const std::exception& e) {
            modFunc::ShowErrorMessage(e);
            return;
        }
    }
    if (ui::MsgBox("項目削除します。\r\nよろしいですか？", ui::OkCancel | ui::Information, G::MainTitle) != ui::ResOk)
        return;
    // The name as read from the table, so a row renamed since is deleted all the same.
    if (!added) DeletedFieldNames.push_back(stored);
    ssLay->deleteRows(r);
    ssLay->setMaxRows(rows - 1);
    storedNames_.erase(storedNames_.begin() + (r - 1));
    cmdDel->setEnabled(rows - 1 != 1);
}

bool frmLayerAtrProperty::ValidateFieldNames() {
    std::vector<std::string> names;
    for (int r = 1; r <= ssLay->maxRows(); ++r) names.push_back(ssLay->text(1, r).toStdString());
    const auto refusal = fieldNames::CheckFieldNames(names);
    if (!refusal) return true;
    ui::MsgBox(refusal->message, ui::OkOnly | ui::Critical, G::MainTitle);
    ssLay->setActiveCell(1, static_cast<int>(refusal->row) + 1);
    ssLay->setFocus();
    return false;
}

// Gives the positions as they are stored, and their bases differ: a condition's [Field] counts
// from 0, while AtrLabNo counts from 1 and uses 0 for no label. An index outside the layer list
// gives empty references.
fieldNames::FieldReferences ReadFieldReferences(dao::Database& db, std::int32_t layerIndex) {
    fieldNames::FieldReferences refs;
    if (layerIndex < 1 || layerIndex > G::Layers.UBound()) return refs;
    const LayerEntry& layer = G::Layers[static_cast<std::size_t>(layerIndex)];
    refs.AtrLabNo = layer.AtrLabNo;
    if (conditionsTestAttributes(db, layer.Code)) {
        auto rs = db.OpenRecordset("SELECT [Field] FROM [T_サブレイヤ条件] WHERE [Code]=?", dao::RecordsetType::Snapshot,
                                   {layer.Code});
        for (; !rs->Eof(); rs->MoveNext()) {
            const auto f = rs->Get(0);
            refs.ConditionFields.push_back(static_cast<std::int16_t>(f.IsNull() ? 0 : f.toInt()));
        }
    }
    if (const std::int32_t link = modFunc::FindLinkDefinition(layer.Code); link > 0)
        for (const auto& key : G::LinkDefinitions[static_cast<std::size_t>(link)].AtrKey) refs.AtrKeys.push_back(key);
    return refs;
}

// Example: of the fields a, b, c, d, b is deleted, d renamed to x and e added, so the rows are a,
// c, x, e. Number 2 is noted and b dropped; the third row then meets d and renames it, e is
// appended, and conditions on c and d move down by one.
fieldNames::FieldRenumbering ChangeAttributeFields(dao::Database& db, const std::string& code,
                                                   const std::vector<std::string>& deleted,
                                                   const std::vector<FieldRow>& rows) {
    const std::string table = "A_" + code;
    auto def = db.GetTableDef(table);
    // Filled from the definition as read before any deletion, so these are old numbers even when
    // several fields go.
    std::set<std::int32_t> positions;
    for (const auto& name : deleted) {
        for (std::size_t k = 2; k < def.Fields.size(); ++k)
            if (def.Fields[k].Name == name) positions.insert(static_cast<std::int32_t>(k) - 1);
        db.DeleteField(table, name);
    }
    // Read again because the rows no longer contain the deleted fields; with the old definition,
    // each row after a gap would be compared with the wrong field.
    def = db.GetTableDef(table);
    struct Rename {
        std::string from, to;
    };
    std::vector<Rename> renames;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].added) continue;
        const std::size_t position = r + 2;
        if (position >= def.Fields.size())
            throw dao::Error(dao::err::ItemNotFound, std::string("フィールド位置 ").append(std::to_string(r + 1)).append(" がありません。"));
        if (def.Fields[position].Name != rows[r].name) renames.push_back({def.Fields[position].Name, rows[r].name});
    }
    // Names are compared without case by the database. When a new name is still held by
    // another field (names swapped or shifted along), every renamed field first takes a
    // name of its own, so that the order of the renames does not matter.
    std::set<std::string> held;
    for (const auto& f : def.Fields) held.insert(vb::LCase(f.Name));
    // A change of letter case alone is no clash, since the name held is the field's own. Swapping
    // a and b is one, as both new names are in held.
    const bool clash = std::any_of(renames.begin(), renames.end(), [&](const Rename& rn) {
        return vb::LCase(rn.to) != vb::LCase(rn.from) && held.count(vb::LCase(rn.to));
    });
    if (clash) {
        // Temporary names must miss the new names as well as the present ones, or the second round
        // of renames could run into them. They are lower case already, so held can be searched for
        // them directly.
        for (const auto& rn : renames) held.insert(vb::LCase(rn.to));
        int n = 0;
        for (auto& rn : renames) {
            std::string temp;
            do temp = "dorn_rename_" + std::to_string(++n);
            while (held.count(temp));
            db.RenameField(table, rn.from, temp);
            rn.from = temp;
        }
    }
    for (const auto& rn : renames) db.RenameField(table, rn.from, rn.to);
    // Appended last, when deletions and renames have freed their old names, so a new field may
    // take one of them.
    for (const auto& row : rows)
        if (row.added) db.AppendField(table, dao::FieldDef(row.name, dao::DataType::Text, 255));
    fieldNames::FieldRenumbering renumbering(std::move(positions));
    if (!renumbering.empty() && conditionsTestAttributes(db, code)) {
        // Ascending old numbers move down onto numbers already passed, never onto one
        // still to come, so one UPDATE per old number is enough.
        std::set<std::int32_t> fields;
        auto rs = db.OpenRecordset("SELECT [Field] FROM [T_サブレイヤ条件] WHERE [Code]=?", dao::RecordsetType::Snapshot,
                                   {code});
        // The set holds each stored number once and in ascending order, which the updates depend
        // on; null fields stay null.
        for (; !rs->Eof(); rs->MoveNext())
            if (!rs->Get(0).IsNull()) fields.insert(static_cast<std::int32_t>(rs->Get(0).toInt()));
        rs->Close();
        // A condition stores the field number less 1. With number 2 deleted, a stored 2 stands for
        // field 3, which becomes 2, so 1 is written; a stored 1 belonged to the deleted field and
        // is skipped.
        for (const std::int32_t field : fields) {
            if (renumbering.IsDeleted(field + 1)) continue;
            const std::int32_t moved = renumbering.NewNumber(field + 1) - 1;
            if (moved != field)
                db.Execute("UPDATE [T_サブレイヤ条件] SET [Field]=? WHERE [Code]=? AND [Field]=?", {moved, code, field});
        }
    }
    return renumbering;
}

// Asks first, then finishes all database work before changing anything in memory, so a cancelled
// or failed run leaves the label number and link keys matching the old fields. The grid is not
// touched, and its edits can be applied again.
bool frmLayerAtrProperty::RebuildAttributeTable(const std::string& code) {
    const int rows = ssLay->maxRows();
    if (rows == 0 || !G::ProjDb) return false;
    if (ui::MsgBox("属性テーブルを更新します。\r\nよろしいですか？", ui::OkCancel | ui::Information, G::MainTitle) !=
        ui::ResOk)
        return false;
    dao::Database& db = *G::ProjDb;
    std::vector<FieldRow> fieldRows;
    for (int r = 1; r <= rows; ++r)
        fieldRows.push_back({vb::Trim(ssLay->text(1, r).toStdString()), ssLay->text(2, r) == "ADD"});
    fieldNames::FieldRenumbering renumbering;
    try {
        // Only Release keeps the changes; an exception or the early return below leaves the block
        // without it and gives them up.
        dao::Savepoint savepoint(db);
        if (hasTableExactly(db, "A_" + code)) {
            renumbering = ChangeAttributeFields(db, code, DeletedFieldNames, fieldRows);
        } else {
            // A new table takes every row as a field, whatever its mark, and renumbering stays
            // empty because nothing was deleted from a table.
            std::vector<std::string> names;
            for (const auto& f : fieldRows) names.push_back(f.name);
            // It shows its own error and leaves no table behind.
            if (!modFunc::CreateAttributeTable(db, code, names)) return false;
        }
        savepoint.Release();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
    // The class conditions were already moved in the database, so refs carries only the label
    // number and the link keys from the global lists.
    if (!renumbering.empty()) {
        LayerEntry& layer = G::Layers[static_cast<std::size_t>(LayerIndex)];
        fieldNames::FieldReferences refs;
        refs.AtrLabNo = layer.AtrLabNo;
        const std::int32_t link = modFunc::FindLinkDefinition(code);
        if (link > 0)
            for (const auto& key : G::LinkDefinitions[static_cast<std::size_t>(link)].AtrKey) refs.AtrKeys.push_back(key);
        const auto moved = fieldNames::Renumber(refs, renumbering);
        layer.AtrLabNo = moved.AtrLabNo;
        if (link > 0) {
            auto& keys = G::LinkDefinitions[static_cast<std::size_t>(link)].AtrKey;
            // keys counts from 1 and the vector from 0; the keys were pushed in this same order,
            // so key i returns from entry i - 1.
            for (std::int32_t i = 1; i <= keys.UBound(); ++i) keys[static_cast<std::size_t>(i)] = moved.AtrKeys[static_cast<std::size_t>(i - 1)];
        }
    }
    ui::MsgBox("属性テーブルが更新されました。", ui::OkOnly | ui::Information, G::MainTitle);
    return true;
}

bool frmLayerAtrProperty::cmdApply_Click() {
    if (LayerIndex < 1 || LayerIndex > G::Layers.UBound()) return false;
    if (!ValidateFieldNames()) return false;
    BusyCursor busy;
    if (!RebuildAttributeTable(G::Layers[static_cast<std::size_t>(LayerIndex)].Code)) return false;
    // Set before the event, so that its listeners find the table recorded. If one of them throws,
    // the table change stands and the result is still true.
    G::Layers[static_cast<std::size_t>(LayerIndex)].HasAttrTable = true;
    try {
        emit Events().attributesChanged(LayerIndex);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
    // Cleared only after success, so a refused or failed apply keeps its queue for the next try.
    // The new listing also drops the "ADD" marks; if they stayed, a second apply would append the
    // same fields again.
    DeletedFieldNames.clear();
    RefreshFieldList();
    emit Events().contentChanged();
    return true;
}

void ShowAttributeFieldEditor(PageHost& host, std::int32_t layerIndex) {
    frmLayerAtrProperty dialog(host.MainWindow());
    dialog.LayerIndex = layerIndex;
    dialog.Form_Load();
    dialog.exec();
}

}  // namespace dorn
