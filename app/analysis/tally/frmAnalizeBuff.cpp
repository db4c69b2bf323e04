/*
 * Tallies areas of a target layer against the polygons chosen in the attribute list and shows them
 * in a grid. The constructor reads the list once to fill the buffer layer and the grouping fields,
 * and enables the run only if the list has rows of a known layer. A run reads the list again,
 * builds one source per chosen row with its grouping values, and passes them to
 * modTally::BufferTally. The grid's columns follow the number of fields selected and whether the
 * ID is kept.
 */
#include "app/startup/main_services.h"
#include "app/analysis/tally/frmAnalizeBuff.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/startup/feedback.h"
#include "app/startup/form_support.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn {

namespace {
namespace G = modGlobal;
using form_units::q;

// Makes a wrapped, styled label; the layout it is added to gives it a parent, which then owns it.
QLabel* note(const QString& text, const char* style) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setStyleSheet(style);
    return l;
}
}  // namespace

// The grid, the target combos and the buttons come from TallyDialog; this constructor adds the
// source side, lays everything out and fills it from the attribute list.
frmAnalizeBuff::frmAnalizeBuff(TallyHost& host, QWidget* parent) : TallyDialog(host, "実行(&E)", parent) {
    setWindowTitle("バッファリング面積集計");
    Frame2 = new QGroupBox("集計対象レイヤ");
    Frame1 = new QGroupBox("バッファリングレイヤ");
    Frame3 = new QGroupBox("※注意");
    cmbBuffLay = new QComboBox;
    // The buffer layer is set by the attribute list, so the combo only shows it.
    cmbBuffLay->setEnabled(false);
    lstBuffFld = new QListWidget;
    lstBuffFld->setSelectionMode(QAbstractItemView::MultiSelection);
    chkIsID = new QCheckBox("[ 図形ID ] を集計グループ項目に含める");
    chkIsID->setChecked(true);
    ssData->setMaxCols(3);
    ssData->setText(1, 0, "ID");
    ssData->setText(2, 0, "属性内容");
    ssData->setText(3, 0, "面積（m2）");

    const char* blue = "color: blue;";
    auto* f2 = new QGridLayout(Frame2);
    f2->addWidget(new QLabel("集計対象のレイヤ"), 0, 0);
    f2->addWidget(cmbAtr, 0, 1);
    f2->addWidget(new QLabel("集計する属性項目"), 1, 0);
    f2->addWidget(cmbAtrFld, 1, 1);
    f2->addWidget(note("※編集可能なポリゴンレイヤのみ集計対象となります。", blue), 2, 0, 1, 2);
    auto* f1 = new QGridLayout(Frame1);
    f1->addWidget(new QLabel("バッファレイヤ"), 0, 0);
    f1->addWidget(cmbBuffLay, 0, 1);
    f1->addWidget(new QLabel("集計グループ項目"), 1, 0);
    f1->addWidget(lstBuffFld, 1, 1);
    f1->addWidget(chkIsID, 2, 0, 1, 2);
    f1->addWidget(note("※属性一覧画面上のリストで選択しているポリゴンデータでバッファリング集計します。", blue), 3, 0, 1, 2);
    Frame3->setStyleSheet("QGroupBox { background-color: #FFFFE0; color: red; }");
    auto* f3 = new QVBoxLayout(Frame3);
    f3->addWidget(note("※属性一覧画面を開き、ポリゴンレイヤのリストで１つ以上選択状態にしてから画面を開いて下さい。",
                       "color: red;"));

    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(Frame1);
    top->addWidget(Frame2);
    main->addLayout(top);
    main->addWidget(Frame3);
    auto* run = new QHBoxLayout;
    run->addStretch();
    run->addWidget(cmdCalc);
    main->addLayout(run);
    main->addWidget(ssData, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    main->addLayout(buttons);
    resize(640, 520);

    // The attribute list's layer and fields.
    const ChosenRows list = host_.PaneAttributeRows();
    // Stays empty when the list is absent or has no rows; no layer then matches below, and the run
    // button is disabled.
    const std::string listCode = list.rows && list.rows->rowCount() > 0 ? list.rows->code : std::string();
    for (const LayerEntry& l : G::Layers)
        if (!l.Code.empty() && l.Code == listCode) cmbBuffLay->addItem(q(l.Name));
    if (cmbBuffLay->count() >= 1) {
        cmbBuffLay->setCurrentIndex(0);
        Frame3->hide();
    } else {
        cmdCalc->setEnabled(false);
        Frame3->show();
    }
    // Items are added in column order, so an item's position in lstBuffFld is also its value
    // column, which cmdCalc_Click relies on. All fields start selected.
    if (list.rows)
        for (int k = 0; k < list.rows->columns(); ++k) {
            lstBuffFld->addItem(q(list.rows->header[std::size_t(k)]));
            lstBuffFld->item(k)->setSelected(true);
        }

    LoadTargets(modTally::TargetLayers(true, listCode));
}

// Sets up the headings, collects the sources, runs the tally and fills the grid. Redrawing is off
// from the setup onwards, so each way out has to turn it on again.
void frmAnalizeBuff::cmdCalc_Click() {
    std::vector<std::string> names;
    std::vector<int> columns;  // value columns of the selected fields
    for (int k = 0; k < lstBuffFld->count(); ++k)
        if (lstBuffFld->item(k)->isSelected()) {
            names.push_back(lstBuffFld->item(k)->text().toStdString());
            columns.push_back(k);
        }
    const int s = static_cast<int>(names.size());
    ssData->setMaxRows(0);
    // The columns are the ID, the s grouping fields, the attribute and the area: with two fields
    // that makes five, the fields in 2 and 3, the attribute in 4 and the area in 5. Row 0 holds
    // the headings.
    ssData->setMaxCols(s + 3);
    ssData->setRedraw(false);
    for (int i = 0; i < s; ++i) ssData->setText(i + 2, 0, q(names[static_cast<std::size_t>(i)]));
    ssData->setText(1, 0, "ID");
    ssData->setText(s + 2, 0, "属性内容");
    ssData->setText(s + 3, 0, "面積（m2）");

    // The list is read afresh because the dialog is modeless and the selection may have changed
    // since it opened.
    const ChosenRows list = host_.PaneAttributeRows();
    const modTally::Target target = ChosenTarget();
    if (!list.rows || list.chosen.empty() || target.code.empty() || !G::ProjDb) {
        ssData->setRedraw(true);
        ssData->widenColumnsToTexts();
        return;
    }
    std::vector<modTally::Source> sources;
    // The values go in the order of columns, the same order as the headings, so that value k
    // belongs under heading k.
    for (int r : list.chosen) {
        modTally::Source src;
        src.code = list.rows->code;
        src.group = list.rows->key(r).group;
        src.datId = list.rows->key(r).datId;
        for (int c : columns)
            src.values.emplace_back(c < list.rows->columns() ? list.rows->cell(r, c) : std::string_view());
        sources.push_back(std::move(src));
    }
    const bool keepId = chkIsID->isChecked();
    Feedback feedback;
    const auto result = modTally::BufferTally(Services()->map(), *G::ProjDb, target, sources, keepId, feedback);
    // The map is redrawn and the run mode set to 0 before the result is checked, so a failed tally
    // gets both as well.
    Services()->map().KvrReDraw();
    Services()->SetRunMode(0);
    if (result.failed()) {
        ssData->setRedraw(true);
        ui::MsgBox(modTally::FailureText(result.error), ui::Exclamation);
        return;
    }
    // After a merge the data id column goes and every later column moves one left.
    const int shift = keepId ? 0 : 1;
    // With s = 2 and the ID dropped, four columns remain: the fields in 1 and 2, the attribute in
    // 3 and the area in 4. An empty result keeps the ID heading.
    if (!keepId && !result.rows.empty()) {
        ssData->deleteCols(1);
        ssData->setMaxCols(s + 2);
    }
    ssData->setMaxRows(static_cast<int>(result.rows.size()));
    for (std::size_t i = 0; i < result.rows.size(); ++i) {
        const auto& row = result.rows[i];
        // Result rows count from 0, but grid rows from 1, below the headings.
        const int r = static_cast<int>(i) + 1;
        if (keepId) ssData->setText(1, r, QString::number(row.datId));
        for (int k = 0; k < s; ++k) ssData->setText(k + 2 - shift, r, q(row.values[static_cast<std::size_t>(k)]));
        ssData->setText(s + 2 - shift, r, q(row.attr));
        ssData->setText(s + 3 - shift, r, q(modTally::AreaText(row.area)));
    }
    ssData->setRedraw(true);
    ssData->widenColumnsToTexts();
    // Shown last, once the grid is filled and drawing again; an empty note shows no box.
    if (const std::string note = modTally::CrossingNote(result); !note.empty()) ui::MsgBox(note, ui::OkOnly);
}

void frmAnalizeBuff::Command1_Click() {
    CopyGrid();
    ui::MsgBox("クリップボードに表の内容をコピーしました。", ui::OkOnly);
}

// With no layer chosen the code stays, and the field position is still written.
void frmAnalizeBuff::SaveChoice() {
    const modTally::Target t = ChosenTarget();
    if (!t.code.empty()) host_.CalcLCode() = t.code;
    // The stored position is the combo index plus 2: the first field gives 2, and a combo with
    // nothing selected (-1) gives 1.
    host_.CalcAtrFld() = cmbAtrFld->currentIndex() + 2;
}

}  // namespace dorn
