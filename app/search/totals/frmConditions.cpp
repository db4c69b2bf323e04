/*
 * Lets the user choose a target table and what to draw from it, then runs the query into the
 * owning window's grid. A change of target refills the field grids and drops the conditions,
 * because both refer to fields by their place in that table. A show button turns the grid contents
 * into conditions or field positions, hands them to modTotals and hides the dialog. The outcome
 * goes back through HasResult here and TargetText in the owner. Field numbers come in several
 * bases, so each hand-over between grid, list and table has its own offset.
 */
#include "app/search/totals/frmConditions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/startup/form_support.h"
#include "app/search/totals/frmTotal.h"
#include "app/startup/modFunc.h"
#include "app/startup/layer_table.h"
#include "app/startup/modGlobal.h"
#include "app/startup/form_support.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/ui/tabcontrol.h"

namespace dorn {

namespace {

using modGlobal::Layers;
using modGlobal::LinkDefinitions;

// The leading fields of an "A_" table that are never offered to the user. A place in the offered
// list plus this number is the field's index in the table: the first offered name is field 2.
constexpr int kKeyFields = 2;

using dorn::form_units::q;
using dorn::form_units::s;

// The grid takes a cell's choices as one tab-separated string. The order of the items is kept,
// since comboIndex is later used as the field's number.
QString joinTabs(const std::vector<std::string>& items) {
    QStringList list;
    for (const auto& i : items) list << q(i);
    return list.join('\t');
}

// The first layer with a code whose name is the given one; 0 when none.
std::int32_t layerByName(const std::string& name) {
    for (std::int32_t i = 1; i <= Layers.UBound(); ++i)
        if (!Layers[i].Code.empty() && Layers[i].Name == name) return i;
    return 0;
}

// The definitions are counted from 1, which leaves 0 free to mean that none was found. With two
// links of one name the first wins.
std::int32_t linkByName(const std::string& name) {
    for (std::int32_t i = 1; i <= LinkDefinitions.UBound(); ++i)
        if (LinkDefinitions[i].Name == name) return i;
    return 0;
}

// Moves from a list counted from 1 to one counted from 0: CategoryName[1] becomes element 0, which
// is also the number comboIndex gives for it and the column it stands for in the linked table.
std::vector<std::string> captionsOf(const LinkDefinition& link) {
    std::vector<std::string> out;
    for (std::int32_t k = 1; k <= link.CategoryName.UBound(); ++k) out.push_back(link.CategoryName[k]);
    return out;
}

// Throws when no project is open, so code after the call can use the reference without a null
// test.
dao::Database& projectDb() {
    if (!modGlobal::ProjDb)
        throw dao::Error(dao::err::DatabaseClosed, "プロジェクトのデータベースが開かれていません。");
    return *modGlobal::ProjDb;
}

void warn(const std::string& text) { ui::MsgBox(text, ui::OkOnly | ui::Exclamation, modGlobal::MainTitle); }

}  // namespace

// Builds the widgets, connects them and then calls Load. The connections come after all the
// widgets exist because the handlers reach across both tabs, and Load comes last because it fills
// the grids through those same handlers.
frmConditions::frmConditions(frmTotal& result) : QDialog(&result), result_(result) {
    setWindowTitle(QStringLiteral("集計条件"));
    setModal(true);

    Frame1 = new QGroupBox(QStringLiteral("対象"), this);
    optTable[0] = new QRadioButton(QStringLiteral("属性データ"), Frame1);
    optTable[1] = new QRadioButton(QStringLiteral("リンクテーブル"), Frame1);
    cmbLayer = new QComboBox(Frame1);
    cmbLayer->setMinimumWidth(260);
    auto* frameLayout = new QHBoxLayout(Frame1);
    frameLayout->addWidget(optTable[0]);
    frameLayout->addWidget(optTable[1]);
    frameLayout->addWidget(cmbLayer, 1);

    tabTotal = new ui::TabControl(this);
    auto* listPage = new QWidget;
    auto* totalPage = new QWidget;
    tabTotal->addTab(listPage, QStringLiteral("一覧表"));
    tabTotal->addTab(totalPage, QStringLiteral("集計表"));

    ssFind = new ui::Grid(listPage);
    ssFind->setMaxCols(3);
    ssFind->setText(1, 0, QStringLiteral("集計対象"));
    ssFind->setText(2, 0, QStringLiteral("条件"));
    ssFind->setText(3, 0, QStringLiteral("データ"));
    ssFind->setComboList(ui::CellRange::column(1), QString());
    // The choices for the whole column; ssFind_Change gives a row its own list once a field is
    // chosen there.
    ssFind->setComboList(ui::CellRange::column(2), QStringList{"＝", "＜", "＞", "≦", "≧"}.join('\t'));
    ssFind->setColWidth(1, 22);
    ssFind->setColWidth(2, 6);
    ssFind->setColWidth(3, 22);
    // The last row is a blank one for the next entry, and the rows above it are the conditions.
    // One row therefore means no conditions.
    ssFind->setMaxRows(1);
    cmdOK[0] = new QPushButton(QStringLiteral("表示(&D)"), listPage);
    cmdDel = new QPushButton(QStringLiteral("行削除"), listPage);
    cmdClear = new QPushButton(QStringLiteral("クリア"), listPage);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(cmdOK[0]);
    listButtons->addSpacing(12);
    listButtons->addWidget(cmdDel);
    listButtons->addWidget(cmdClear);
    listButtons->addStretch();
    auto* listLayout = new QHBoxLayout(listPage);
    listLayout->addWidget(ssFind, 1);
    listLayout->addLayout(listButtons);

    Label1 = new QLabel(QStringLiteral("グループ化する項目"), totalPage);
    ssGroup = new ui::Grid(totalPage);
    Label2 = new QLabel(QStringLiteral("集計する項目"), totalPage);
    ssDisp = new ui::Grid(totalPage);
    for (ui::Grid* g : {ssGroup, ssDisp}) {
        g->setSelectMode(ui::Grid::SelectMode::MultiRow);
        g->setMaxCols(g == ssGroup ? 1 : 2);
        g->setText(1, 0, QStringLiteral("項目"));
        g->setLocked(ui::CellRange(1, -1, -1, -1), true);
        g->setColWidth(1, 24);
    }
    // Column 2 holds each field's number for selectedFields to read back; at width 0 the user
    // doesn't see it.
    ssDisp->setColWidth(2, 0);
    chkCount = new QCheckBox(QStringLiteral("件数のカウントを表示"), totalPage);
    cmdOK[1] = new QPushButton(QStringLiteral("表示(&D)"), totalPage);
    auto* groupColumn = new QVBoxLayout;
    groupColumn->addWidget(Label1);
    groupColumn->addWidget(ssGroup, 1);
    auto* dispColumn = new QVBoxLayout;
    dispColumn->addWidget(Label2);
    dispColumn->addWidget(ssDisp, 1);
    dispColumn->addWidget(chkCount);
    auto* totalButtons = new QVBoxLayout;
    totalButtons->addWidget(cmdOK[1]);
    totalButtons->addStretch();
    auto* totalLayout = new QHBoxLayout(totalPage);
    totalLayout->addLayout(groupColumn, 1);
    totalLayout->addLayout(dispColumn, 1);
    totalLayout->addLayout(totalButtons);

    cmdCancel = new QPushButton(QStringLiteral("閉じる"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(tabTotal, 1);
    layout->addLayout(bottom);
    resize(620, 420);

    // The index is captured by value, since the loop variable is gone by the time a button is
    // clicked.
    for (int i = 0; i < 2; ++i) {
        connect(optTable[i], &QRadioButton::clicked, this, [this, i] { optTable_Click(i); });
        connect(cmdOK[i], &QPushButton::clicked, this, [this, i] { cmdOK_Click(i); });
    }
    // Unlike clicked, this signal also fires when code changes the index, which is why
    // optTable_Click blocks it while it refills the list.
    connect(cmbLayer, &QComboBox::currentIndexChanged, this, [this] { cmbLayer_Click(); });
    connect(chkCount, &QCheckBox::clicked, this, [this] { chkCount_Click(); });
    connect(ssFind, &ui::Grid::Change, this, &frmConditions::ssFind_Change);
    connect(ssFind, &ui::Grid::LeaveCell, this, &frmConditions::ssFind_LeaveCell);
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    // Hiding ends exec() without a close event, so closedByFrame_ stays false and the owner shows
    // this same dialog again with its inputs.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { hide(); });

    Load();
}

// Testing one button is enough: the two share a group box and exclude each other, so anything but
// a checked link button means attribute mode.
modTotals::TargetMode frmConditions::mode() const {
    return optTable[1]->isChecked() ? modTotals::TargetMode::Link : modTotals::TargetMode::Attribute;
}

void frmConditions::Load() {
    tabTotal->setCurrentTab(0);
    HasResult = false;
    optTable[0]->setChecked(true);
    // setChecked doesn't emit clicked, so the first fill of the list has to be asked for here.
    optTable_Click(0);
}

// Only marks the dialog as used up. exec() is still running on it at this point, so the deletion
// is left to frmTotal::Conditions, which sees the flag at its next call.
void frmConditions::closeEvent(QCloseEvent* e) {
    closedByFrame_ = true;
    HasResult = false;
    QDialog::closeEvent(e);
}

// Refills the target list for the chosen mode. Link mode lists all the definitions in order, so
// the combo index plus 1 serves as an index into LinkTables and LinkNames. Attribute mode leaves
// layers out, so there a layer has to be found by its name instead.
void frmConditions::optTable_Click(int index) {
    {
        // Clearing, adding the first item and setting the index would each run cmbLayer_Click,
        // which reads table definitions. Blocked, the grids are rebuilt once, by the call below.
        const QSignalBlocker quiet(cmbLayer);
        cmbLayer->clear();
        if (index == 1) {
            for (std::int32_t i = 1; i <= LinkDefinitions.UBound(); ++i) cmbLayer->addItem(q(LinkDefinitions[i].Name));
        } else {
            for (const auto& layer : Layers)
                if (!layer.Code.empty() && layer.HasAttrTable && modFunc::CheckAttributeTable(layer.Code))
                    cmbLayer->addItem(q(layer.Name));
        }
        cmbLayer->setCurrentIndex(cmbLayer->count() > 0 ? 0 : -1);
    }
    // An empty list leaves the grids as they were.
    if (cmbLayer->count() > 0) cmbLayer_Click();
    // Needed for an empty list, where cmbLayer_Click, which otherwise does this, is not called.
    greyTotalledFields();
}

// Reads the definition from the database at each call and throws if no project is open. A table
// with no more than the two key fields gives an empty list.
std::vector<std::string> frmConditions::attributeFields(const std::string& code) const {
    std::vector<std::string> names;
    const auto def = projectDb().GetTableDef("A_" + code);
    for (std::size_t i = kKeyFields; i < def.Fields.size(); ++i) names.push_back(def.Fields[i].Name);
    return names;
}

// Rebuilds the grids for the target now shown in the combo. They are emptied before the lookup, so
// a target that isn't found, or an error on the way, leaves no fields of the earlier target on
// offer.
void frmConditions::cmbLayer_Click() {
    const Hourglass hourglass;
    try {
        clearConditions();
        ssGroup->setMaxRows(0);
        ssDisp->setMaxRows(0);
        std::vector<std::string> fields;
        if (mode() == modTotals::TargetMode::Link) {
            // Cleared first, so that a link name without a definition doesn't keep the previous
            // target's code.
            TargetCode.clear();
            const std::int32_t link = linkByName(s(cmbLayer->currentText()));
            if (link > 0) {
                TargetCode = LinkDefinitions[link].Code;
                fields = captionsOf(LinkDefinitions[link]);
            }
        } else {
            const std::int32_t layer = layerByName(s(cmbLayer->currentText()));
            if (layer == 0) return;
            TargetCode = Layers[layer].Code;
            fields = attributeFields(TargetCode);
        }
        ssGroup->setMaxRows(int(fields.size()));
        ssDisp->setMaxRows(int(fields.size()));
        // Grid rows count from 1 and the vector from 0. With three fields, rows 1 to 3 show
        // elements 0 to 2, and the unseen column holds "1" to "3".
        for (std::size_t k = 1; k <= fields.size(); ++k) {
            ssGroup->setText(1, int(k), q(fields[k - 1]));
            ssDisp->setText(1, int(k), q(fields[k - 1]));
            ssDisp->setText(2, int(k), QString::number(k));
        }
        greyTotalledFields();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

// Gives one cell the field names of the current target to choose from. The row comes before the
// column here, while CellRange takes the column first. In link mode the definition is reached
// through the layers: the first layer whose link has the chosen name supplies the captions, and
// without such a layer the cell's list is left alone.
void frmConditions::FillFieldList(ui::Grid& grid, int row, int col) {
    if (mode() == modTotals::TargetMode::Link) {
        const std::string name = s(cmbLayer->currentText());
        for (const auto& layer : Layers) {
            if (layer.Code.empty()) continue;
            const LinkDefinition& link = LinkDefinitions[std::size_t(modFunc::FindLinkDefinition(layer.Code))];
            if (link.Name != name) continue;
            const QString items = joinTabs(captionsOf(link));
            if (!items.isEmpty()) grid.setComboList(ui::CellRange(col, row), items);
            return;
        }
        return;
    }
    const std::int32_t layer = layerByName(s(cmbLayer->currentText()));
    if (layer == 0) return;
    grid.setComboList(ui::CellRange(col, row), joinTabs(attributeFields(Layers[layer].Code)));
}

void frmConditions::clearConditions() {
    // Going through 0 rows throws away the old texts; the one row then added is the blank entry
    // row, which can't be deleted, hence the disabled button.
    ssFind->setMaxRows(0);
    ssFind->setMaxRows(1);
    cmdDel->setEnabled(false);
    FillFieldList(*ssFind, 1, 1);
}

// Keeps a blank entry row at the bottom and fits a row's operators to its field. The field's
// values are walked through FieldAllowsRanges, up to the first one that is neither number, date
// nor Null, so choosing a field in a large table can take time.
void frmConditions::ssFind_Change(int col, int row) {
    try {
        // An entry in the last row turns it into a condition: with one row, typing there adds row
        // 2, and row 1 becomes deletable. The field list goes to the new last row, so maxRows is
        // read again after the append.
        if (row == ssFind->maxRows()) {
            ssFind->appendRows();
            cmdDel->setEnabled(true);
            FillFieldList(*ssFind, ssFind->maxRows(), 1);
        }
        if (col != 1) return;
        bool ranges = false;
        if (mode() == modTotals::TargetMode::Link) {
            const auto& table = modGlobal::LinkTables[std::size_t(cmbLayer->currentIndex() + 1)];
            // In link mode the combo index is already the column index of the linked table, with
            // no key fields to skip.
            ranges = modTotals::FieldAllowsRanges(projectDb(), table, ssFind->comboIndex(1, row));
        } else {
            const std::int32_t layer = layerByName(s(cmbLayer->currentText()));
            if (layer == 0) return;
            const auto fields = attributeFields(Layers[layer].Code);
            // A text that is not one of the field names leaves the row's operators as they are. A
            // name found at place 1 is field 3 of the table.
            const auto it = std::find(fields.begin(), fields.end(), s(ssFind->text(1, row)));
            if (it == fields.end()) return;
            ranges = modTotals::FieldAllowsRanges(projectDb(), "A_" + Layers[layer].Code,
                                                  int(it - fields.begin()) + kKeyFields);
        }
        ssFind->setComboList(ui::CellRange(2, row),
                             ranges ? QStringList{"＝", "＜", "＞", "≦", "≧"}.join('\t') : QStringLiteral("＝"));
        // The operator chosen for the former field may not be in the new list, so the row goes
        // back to the one that both lists contain.
        ssFind->setText(2, row, QStringLiteral("＝"));
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

// The delete button follows the row being entered and is off on the blank last row. A negative row
// is no row, and the button then keeps its state.
void frmConditions::ssFind_LeaveCell(int, int, int, int newRow, bool*) {
    if (newRow < 0) return;
    cmdDel->setEnabled(newRow != ssFind->maxRows());
}

void frmConditions::cmdDel_Click() {
    const int row = ssFind->activeRow();
    // The blank last row has to stay, because checkConditions leaves the last row out; without it
    // a real condition would be skipped.
    if (row < 1 || row >= ssFind->maxRows()) return;
    ssFind->deleteRows(row);
    ssFind->setMaxRows(ssFind->maxRows() - 1);
    cmdDel->setEnabled(ssFind->activeRow() != ssFind->maxRows());
}

void frmConditions::cmdClear_Click() { clearConditions(); }

void frmConditions::chkCount_Click() { greyTotalledFields(); }

// A count needs no fields to total, and cmdOK_Click doesn't read ssDisp while the box is checked.
// The rows selected there are not touched, only greyed.
void frmConditions::greyTotalledFields() {
    const bool counting = chkCount->isChecked();
    ssDisp->setEnabled(!counting);
    Label2->setEnabled(!counting);
    ssDisp->setForeColor(ui::CellRange::column(1), counting ? QColor(192, 192, 192) : QColor(Qt::black));
}

// Collects the selected rows from top to bottom, which sets the column order of the result.
// Positions count from 1: a grid with a second column has them stored there, and in the one-column
// ssGroup the row number itself is the position.
std::vector<modTotals::TotalField> frmConditions::selectedFields(const ui::Grid& grid) const {
    std::vector<modTotals::TotalField> fields;
    const bool positioned = grid.maxCols() >= 2;
    for (int k = 1; k <= grid.maxRows(); ++k)
        if (grid.isRowSelected(k)) fields.push_back({positioned ? grid.text(2, k).toInt() : k, s(grid.text(1, k))});
    return fields;
}

// Turns the rows above the blank one into conditions, stopping at the first bad cell, which is
// made active for the user to correct. The vector may then be partly filled, so it is only good
// when true is returned. With no conditions the loop is skipped, and the run lists all records.
bool frmConditions::checkConditions(std::vector<modTotals::Condition>& conditions) {
    for (int r = 1; r < ssFind->maxRows(); ++r) {
        for (int c = 1; c <= ssFind->maxCols(); ++c) {
            if (ssFind->text(c, r).isEmpty()) {
                warn("データが入力されていないセルがあります。");
                ssFind->setActiveCell(c, r);
                return false;
            }
        }
        const std::string op = s(ssFind->text(2, r)), value = s(ssFind->text(3, r));
        // ＝ compares by wildcard pattern and takes any text, but the other operators read the
        // value as a number or a date, so it must be one before the run starts.
        if (op != "＝" && !modTotals::IsRangeText(value)) {
            warn("このデータで範囲集計はできません。");
            ssFind->setActiveCell(3, r);
            return false;
        }
        conditions.push_back({ssFind->comboIndex(1, r), op, value});
    }
    return true;
}

// Finds the target, checks the input and runs the list or the totals. Missing input, or a refusal
// to go on, returns with the dialog still open for correction. A run that came back hides the
// dialog even if it returned false, which HasResult then tells the owner.
void frmConditions::cmdOK_Click(int index) {
    const std::string target = s(cmbLayer->currentText());
    if (target.empty()) {
        warn("対象が選択されていません。");
        return;
    }
    try {
        const modTotals::TargetMode m = mode();
        std::string code, table, name;
        if (m == modTotals::TargetMode::Attribute) {
            if (const std::int32_t layer = layerByName(target); layer > 0) code = Layers[layer].Code;
            table = "A_" + code;
        } else {
            if (const std::int32_t link = linkByName(target); link > 0) code = LinkDefinitions[link].Code;
            // The table and name lists go by the place in the combo, counted from 1, whereas the
            // code above is found by name.
            const std::size_t at = std::size_t(cmbLayer->currentIndex() + 1);
            table = modGlobal::LinkTables[at];
            name = modGlobal::LinkNames[at];
        }
        // Has to stop here: without a code the attribute table name would be a bare "A_".
        if (code.empty()) {
            warn("対象が選択されていません。");
            return;
        }
        if (m == modTotals::TargetMode::Attribute) {
            const std::int32_t layer = modFunc::FindLayerIndexByCode(code);
            name = layer > 0 ? Layers[layer].Name : std::string();
        }
        dao::Database& db = projectDb();

        if (index == 0) {
            std::vector<modTotals::Condition> conditions;
            if (!checkConditions(conditions)) return;
            HasResult = modTotals::RunConditionList(db, table, code, m, conditions, *result_.ssTotal);
        } else {
            const auto groups = selectedFields(*ssGroup);
            if (groups.empty()) {
                warn("行が選択されていません。");
                ssGroup->setFocus();
                return;
            }
            if (chkCount->isChecked()) {
                HasResult = modTotals::RunGroupCount(db, table, m, groups, *result_.ssTotal);
            } else {
                const auto sums = selectedFields(*ssDisp);
                if (sums.empty()) {
                    warn("行が選択されていません。");
                    ssDisp->setFocus();
                    return;
                }
                // The table whose values are checked before summing, found through the TargetCode
                // that cmbLayer_Click stored; in link mode it is the table of the first definition
                // with that code.
                std::string checked = "A_" + TargetCode;
                if (m == modTotals::TargetMode::Link) {
                    checked.clear();
                    for (const auto& link : LinkDefinitions)
                        if (link.Code == TargetCode) {
                            checked = link.Table;
                            break;
                        }
                }
                bool unsuitable = false;
                for (const auto& f : sums) {
                    // From a position counted from 1 to a field index counted from 0. Position 1
                    // is field 2 in attribute mode, past the two keys, and column 0 in link mode.
                    // modTotals converts positions the same way for the sum itself.
                    const int field = m == modTotals::TargetMode::Attribute ? f.position + 1 : f.position - 1;
                    if (modTotals::FieldHasUnsuitableSumData(db, checked, field, m)) {
                        unsuitable = true;
                        // One unsuitable field is enough for the question, so it is asked once and
                        // the remaining fields aren't walked.
                        break;
                    }
                }
                if (unsuitable && ui::MsgBox("集計するデータに不適当なデータが含まれています。\r\n続行しますか？",
                                             ui::OkCancel | ui::Information, modGlobal::MainTitle) != ui::ResOk) {
                    ssDisp->setFocus();
                    return;
                }
                HasResult = modTotals::RunGroupSum(db, table, m, groups, sums, *result_.ssTotal);
            }
        }
        // Written only after the run, so input that is turned down leaves the owner's text for the
        // grid it still shows.
        result_.TargetText = code + "," + name;
        hide();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

}  // namespace dorn
