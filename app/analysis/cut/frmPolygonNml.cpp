/*
 * Gathers what SplitPolygons needs: the figures selected at load, a target layer and one value for
 * each grid row. Choosing a layer sets up the grid's rows through FillFieldRows, with field names
 * in column 1 and values in column 2. cmdFill_Click can then copy values from one of the stored
 * figures, and cmdOk_Click sends column 2 from top to bottom. The values travel without their
 * names, so the row order of the grid is what ties them to the fields.
 */
#include "app/analysis/cut/frmPolygonNml.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "app/startup/main_services.h"
#include "app/startup/project_events.h"
#include "app/analysis/cut/modPolygonCut.h"
#include "app/analysis/cut/polygon_dialogs.h"
#include "app/analysis/cut/wait_feedback.h"
#include "app/attributes/export/polygon_form.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/form_support.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"

namespace dorn::analysis {

namespace G = modGlobal;

// The base constructor has finished by now, and the virtual cmbLayer_Click that Form_Load calls
// resolves to this class's override.
frmPolygonNml::frmPolygonNml(QWidget* parent) : PolygonForm(parent) { Form_Load(); }

void frmPolygonNml::Form_Load() {
    Hourglass wait;
    setWindowTitle(QStringLiteral("マルチポリゴン→単純ポリゴン化"));
    StoreSelectedPolygons(Services()->map(), SelectedCodes, SelectedGroups, SelectedDatIDs, SelectedPlaces);
    cmbAtr->clear();
    // The entries count from 1 but the combo's index from 0: the entry "3" has index 2 and stands
    // for SelectedCodes[2].
    for (std::size_t k = 1; k <= SelectedCodes.size(); ++k) cmbAtr->addItem(QString::number(k));
    if (cmbAtr->count() > 0) cmbAtr->setCurrentIndex(0);
    const int choice = FillTargetLayers(*cmbLayer, SelectedCodes.empty() ? std::string() : SelectedCodes.front());
    // A run needs both a target layer and at least one stored figure.
    cmdOk->setEnabled(choice >= 0 && !SelectedCodes.empty());
    if (choice >= 0) cmbLayer_Click();
}

void frmPolygonNml::cmbLayer_Click() { FillFieldRows(*ssAtr, ChosenLayer(*cmbLayer)); }

void frmPolygonNml::cmdFill_Click() {
    const int k = cmbAtr->currentIndex();
    // Covers an empty list, where the index is -1, and a project database that is not open.
    if (k < 0 || static_cast<std::size_t>(k) >= SelectedCodes.size() || !G::ProjDb) return;
    const std::int32_t li = modFunc::FindLayerIndexByCode(SelectedCodes[static_cast<std::size_t>(k)]);
    // Without an attribute table there is no A_ table to query, so the grid is left alone.
    if (li < 1 || !G::Layers[static_cast<std::size_t>(li)].HasAttrTable) return;
    try {
        // The row is found by group and id without the place, so stored figures that share both
        // fill in the same values.
        auto rs = G::ProjDb->OpenRecordset(
            "SELECT * FROM " + dao::bracketName("A_" + SelectedCodes[static_cast<std::size_t>(k)]) +
                " WHERE [Group] = ? AND [DatID] = ?",
            dao::RecordsetType::ForwardOnly,
            {dao::Value(SelectedGroups[static_cast<std::size_t>(k)]), dao::Value(SelectedDatIDs[static_cast<std::size_t>(k)])});
        // A figure without a row leaves the grid as it is.
        if (rs->Eof()) return;
        // By name: the two layers' fields need not stand in the same order.
        for (int r = 1; r <= ssAtr->maxRows(); ++r) {
            const std::string name = ssAtr->text(1, r).toStdString();
            // Starts after the two key columns. A grid field whose name the source table lacks
            // finds no match and keeps the value it had.
            for (int f = 2; f < rs->FieldCount(); ++f)
                if (rs->FieldName(f) == name) {
                    ssAtr->setText(2, r, QString::fromStdString(rs->Get(f).toString()));
                    break;
                }
        }
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

void frmPolygonNml::cmdOk_Click() {
    const std::int32_t target = ChosenLayer(*cmbLayer);
    if (target < 1) return;
    std::vector<std::string> values;
    // One list serves the whole run: SplitPolygons writes these same values for each new figure.
    for (int r = 1; r <= ssAtr->maxRows(); ++r) values.push_back(ssAtr->text(2, r).toStdString());
    modPolygonCut::SplitResult result;
    try {
        WaitFeedback feedback(Services()->ownerWindow());
        result = modPolygonCut::SplitPolygons(Services()->map(), G::ProjDb.get(), target,
                                              StoredFigures(SelectedCodes, SelectedGroups, SelectedDatIDs, SelectedPlaces), values,
                                              chkOpt->isChecked(), feedback);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return;
    }
    // SplitPolygons returns without new ids before it writes or deletes anything, so the source
    // figures are still there even when chkOpt is ticked.
    if (result.newIds.empty()) {
        ui::MsgBox(modPolygonCut::ResultMessage("選択された図形から作成できるポリゴンがありません。", {}, result.open),
                   ui::Exclamation, G::MainTitle);
        return;
    }
    ui::MsgBox(modPolygonCut::ResultMessage("終了しました。", result.crossings, result.open), ui::Exclamation, G::MainTitle);
    accept();
}

}  // namespace dorn::analysis
