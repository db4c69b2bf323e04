/*
 * Tallies how one polygon, the feature shown in the attribute sheet, is covered by a target layer,
 * with one grid row per result row. The button's handler fetches the feature's keys from the host
 * and passes them to CalcGArea, which can also be called directly with other keys. CalcGArea runs
 * modTally::OverlayTally, fills the grid and reports the end in a message box.
 */
#include "app/startup/main_services.h"
#include "app/analysis/tally/frmAnalizeGResult.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/startup/feedback.h"
#include "app/startup/form_support.h"
#include "app/startup/modGlobal.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn {

namespace {
namespace G = modGlobal;
using form_units::q;
}  // namespace

// Lays out the controls that TallyDialog provides; the target lists are loaded last, once the
// layout stands.
frmAnalizeGResult::frmAnalizeGResult(TallyHost& host, QWidget* parent) : TallyDialog(host, "実行", parent) {
    setWindowTitle("バッファリング面積計算結果");
    ssData->setMaxCols(2);
    ssData->setText(1, 0, "属性グループ");
    ssData->setText(2, 0, "面積(m2)");
    ssData->setColWidth(1, 20);
    ssData->setColWidth(2, 20);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("集計対象のレイヤ"), 0, 0);
    grid->addWidget(cmbAtr, 0, 1);
    grid->addWidget(new QLabel("集計する属性項目"), 1, 0);
    grid->addWidget(cmbAtrFld, 1, 1);
    grid->addWidget(cmdCalc, 1, 2);
    grid->addWidget(ssData, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    grid->addLayout(buttons, 3, 0, 1, 3);
    resize(420, 360);

    LoadTargets(modTally::TargetLayers(false));
}

// Asks the host for the feature on each click, so the run uses the one the sheet reports at that
// moment.
void frmAnalizeGResult::cmdCalc_Click() {
    const modTally::Source s = host_.SheetFeature();
    CalcGArea(s.code, s.group, s.datId);
}

void frmAnalizeGResult::CalcGArea(const std::string& code, std::int32_t grpNo, std::int32_t datID) {
    const modTally::Target target = ChosenTarget();
    // Without a target layer or an open project database nothing happens, and an earlier result
    // stays in the grid.
    if (target.code.empty() || !G::ProjDb) return;
    // Old rows go before the run, so a failed tally leaves an empty table and not the previous
    // figures.
    ssData->setMaxRows(0);
    Feedback feedback;
    // The source's value list is empty because this table has no grouping columns.
    const auto result = modTally::OverlayTally(Services()->map(), *G::ProjDb, target, {code, grpNo, datID, {}}, feedback);
    if (result.failed()) {
        ui::MsgBox(modTally::FailureText(result.error), ui::Exclamation);
        return;
    }
    // Drawing is held back while the rows are written and turned on again before the columns are
    // widened.
    ssData->setRedraw(false);
    ssData->setMaxRows(static_cast<int>(result.rows.size()));
    for (std::size_t i = 0; i < result.rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        ssData->setText(1, r, q(result.rows[i].attr));
        ssData->setText(2, r, q(modTally::AreaText(result.rows[i].area)));
    }
    ssData->setRedraw(true);
    ssData->widenColumnsToTexts();
    Services()->map().KvrReDraw();
    Services()->SetRunMode(0);
    const std::string note = modTally::CrossingNote(result);
    // The closing message appears after each successful run; a crossing note, if there is one,
    // follows on a second line.
    ui::MsgBox(note.empty() ? "終了しました。" : "終了しました。\n" + note, ui::OkOnly);
}

// With no layer chosen neither value changes.
void frmAnalizeGResult::SaveChoice() {
    const modTally::Target t = ChosenTarget();
    if (t.code.empty()) return;
    host_.CalcLCode() = t.code;
    host_.CalcAtrFld() = t.fieldPos;
}

}  // namespace dorn
