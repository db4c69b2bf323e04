/*
 * Takes the selected polygons once, while the dialog is built, and keeps them in four parallel
 * lists until the user confirms a target layer. A later change of the selection in the map
 * therefore does not reach the run. cmdOk_Click hands the stored figures to DifferencePolygons and
 * closes the dialog only when the result counts as changed. After an error, a cancel or a run
 * without overlap it stays open with the same figures, and another layer can be tried.
 */
#include "app/analysis/cut/frmPolygonBuf2.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/startup/main_services.h"
#include "app/startup/project_events.h"
#include "app/analysis/cut/modPolygonCut.h"
#include "app/analysis/cut/polygon_dialogs.h"
#include "app/analysis/cut/wait_feedback.h"
#include "app/attributes/export/polygon_form.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/form_support.h"
#include "common/ui/messagebox.h"

namespace dorn::analysis {

namespace G = modGlobal;

frmPolygonBuf2::frmPolygonBuf2(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("ポリゴン演算　DIFF処理"));
    auto* top = new QVBoxLayout(this);
    Label2 = new QLabel(
        QStringLiteral("※Diff処理は下記で指定したレイヤの図形を選択図形の範囲ポリゴンで削除演算する処理です。"), this);
    Label2->setWordWrap(true);
    top->addWidget(Label2);
    auto* row = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Diff処理対象のレイヤ"), this);
    cmbAtr = new QComboBox(this);
    cmbAtr->setMinimumWidth(197);
    row->addWidget(Label1);
    row->addWidget(cmbAtr, 1);
    top->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOk = new QPushButton(QStringLiteral("実行"), this);
    cmdExit = new QPushButton(QStringLiteral("終了(&X)"), this);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdExit);
    top->addLayout(buttons);
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { reject(); });
    // Has to come last, since it fills cmbAtr and switches cmdOk, which must both exist by then.
    Form_Load();
}

void frmPolygonBuf2::Form_Load() {
    Hourglass wait;
    // Entry k of each of the four lists belongs to the same figure, so they must stay equal in
    // length and order.
    StoreSelectedPolygons(Services()->map(), SelectedCodes, SelectedGroups, SelectedDatIDs, SelectedPlaces);
    // No editable polygon layer: nothing to run on.
    cmdOk->setEnabled(FillTargetLayers(*cmbAtr, {}) >= 0);
}

void frmPolygonBuf2::cmdOk_Click() {
    const std::int32_t target = ChosenLayer(*cmbAtr);
    if (target < 1) return;
    modPolygonCut::DifferenceResult result;
    try {
        WaitFeedback feedback(Services()->ownerWindow());
        // The places go along with the ids so that figures sharing an id stay apart.
        // DifferencePolygons needs this to leave the cutters themselves uncut when they lie in the
        // target layer.
        result = modPolygonCut::DifferencePolygons(Services()->map(), G::ProjDb.get(), target,
                                                   StoredFigures(SelectedCodes, SelectedGroups, SelectedDatIDs, SelectedPlaces),
                                                   feedback);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return;
    }
    // A cancel is only looked at while the target's figures are being examined, before the first
    // deletion or insertion, so there is nothing to undo here. Without a cancel, the message also
    // names open figures, because a figure passed over as open can be the reason why nothing was
    // cut.
    if (!result.changed()) {
        ui::MsgBox(result.canceled ? "中止しました。"
                                   : modPolygonCut::ResultMessage("対象レイヤに選択図形と重なる図形がありません。", {},
                                                                  result.open),
                   ui::Exclamation, G::MainTitle);
        return;
    }
    ui::MsgBox(modPolygonCut::ResultMessage("終了しました。", result.crossings, result.open), ui::Exclamation, G::MainTitle);
    accept();
}

}  // namespace dorn::analysis
