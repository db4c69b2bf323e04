/*
 * Combines the polygons selected on the map into one new figure of an editable polygon layer and
 * stores its attribute row. The selection is read once, on construction, into four vectors that
 * run in parallel with each other and with the items of cmbAtr, so one index addresses a source in
 * all of them. Choosing a target rebuilds the field rows and then copies the chosen source's
 * contents into them. Confirming creates the polygon first, then its row, and deletes the sources
 * last if asked to.
 */
#include "app/attributes/export/frmPolygonBuf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "app/startup/main_services.h"
#include "app/attributes/export/export_host.h"
#include "app/attributes/export/polygon_form.h"
#include "app/attributes/export/save_dialog.h"
#include "app/attributes/modAttribute.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/grid.h"
#include "mapcontrol/view/control/ikelvra4.h"
#include "app/startup/project_events.h"

namespace dorn {

namespace {
namespace G = modGlobal;

std::string tableOf(const std::string& code) { return dao::bracketName("A_" + code); }
}  // namespace

// Loading runs inside the constructor, so the virtual handlers it calls are this class's own.
// CombineMode is still 0 at this time, as the opener sets it later; loading must not depend on it.
frmPolygonBuf::frmPolygonBuf(ExportDialogHost& host, QWidget* parent) : PolygonForm(parent), host_(host) { Form_Load(); }

void frmPolygonBuf::Form_Load() {
    Hourglass wait;
    setWindowTitle(QStringLiteral("重複した部分のポリゴンを作成"));
    mapcontrol::IKelvra4& map = Services()->map();
    const std::int32_t n = map.KvrGetActDatCnt();
    std::vector<std::string> codes(std::size_t(std::max(n, 0)) + 1);
    std::vector<std::int32_t> groups(codes.size()), ids(codes.size()), places(codes.size());
    if (n > 0) map.KvrGetActDatAt(codes, groups, ids, places);

    SourceCodes.clear();
    SourceGroups.clear();
    SourceDatIDs.clear();
    SourcePlaces.clear();
    cmbAtr->clear();
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t li = modFunc::FindLayerIndexByCode(codes[std::size_t(i)]);
        // Other selected figures are passed over, so the item numbers count sources and not
        // selected figures: a point followed by two polygons gives items 1 and 2.
        if (li < 1 || G::Layers[std::size_t(li)].Type != 3) continue;
        SourceCodes.push_back(codes[std::size_t(i)]);
        SourceGroups.push_back(groups[std::size_t(i)]);
        SourceDatIDs.push_back(ids[std::size_t(i)]);
        SourcePlaces.push_back(places[std::size_t(i)]);
        cmbAtr->addItem(QString::number(SourceCodes.size()));
    }
    if (cmbAtr->count() > 0) cmbAtr->setCurrentIndex(0);

    const int choice = FillTargetLayers(*cmbLayer, SourceCodes.empty() ? std::string() : SourceCodes.front());
    // No editable polygon layer: nothing to create into.
    cmdOk->setEnabled(choice >= 0);
    if (choice >= 0) cmbLayer_Click();
}

std::int32_t frmPolygonBuf::targetIndex() const { return ChosenLayer(*cmbLayer); }

void frmPolygonBuf::cmbLayer_Click() {
    // The rows must exist before the copy, which stops at the last of them.
    FillFieldRows(*ssAtr, targetIndex());
    cmdFill_Click();
}

void frmPolygonBuf::cmdFill_Click() {
    const int k0 = cmbAtr->currentIndex();
    if (k0 < 0 || std::size_t(k0) >= SourceCodes.size() || !G::ProjDb) return;
    try {
        auto rs = G::ProjDb->OpenRecordset(
            "SELECT * FROM " + tableOf(SourceCodes[std::size_t(k0)]) + " WHERE [Group] = ? AND [DatID] = ?",
            dao::RecordsetType::ForwardOnly,
            {dao::Value(SourceGroups[std::size_t(k0)]), dao::Value(SourceDatIDs[std::size_t(k0)])});
        // A source without a row leaves the grid as it is.
        if (rs->Eof()) return;
        // Fields are matched by position, not by name: column k goes to row k - 1. With three
        // target rows, columns 2 to 4 are copied and any further ones are dropped.
        for (int k = 2; k < rs->FieldCount(); ++k) {
            if (ssAtr->maxRows() < k - 1) break;
            // Null copies as empty: a 0 would become a value of the new row.
            ssAtr->setText(2, k - 1, QString::fromStdString(rs->Get(k).toString()));
        }
    } catch (const std::exception&) {
        // A source layer without its table has nothing to copy.
    }
}

void frmPolygonBuf::cmdOk_Click() {
    const std::int32_t idx = targetIndex();
    if (idx < 1 || idx > G::Layers.UBound()) return;
    const LayerEntry target = G::Layers[std::size_t(idx)];
    mapcontrol::IKelvra4& map = Services()->map();
    if (map.KvrGetLayDatCnt(target.Code, 0) == 0) map.KvrAddLayer(target.Code, 0, target.Type, 0);
    std::vector<std::int32_t> ids{0};
    const std::int32_t count = map.KvrActPolygonBuffering(CombineMode, target.Code, 0, ids);
    // Nothing was created, so the dialog closes as rejected before a row is written or a source
    // deleted.
    if (count == 0 || ids.empty()) {
        reject();
        return;
    }
    emit Events().contentChanged();
    if (target.HasAttrTable && G::ProjDb) {
        std::vector<std::string> values;
        for (int r = 1; r <= ssAtr->maxRows(); ++r) values.push_back(ssAtr->text(2, r).toStdString());
        try {
            modAttribute::InsertAttributeRow(*G::ProjDb, target.Code, 0, ids.front(), values);
        } catch (const std::exception& e) {
            modFunc::ShowErrorMessage(e);
        }
    }
    modBridge::ApplyLayerSettings(map, idx, true);
    map.KvrReDraw();
    if (chkOpt->isChecked()) {
        // From the last: the places of the sources before it in its group still hold.
        std::vector<std::int32_t> left;
        // If two sources of a group stand at places 2 and 5, deleting 2 first would move the other
        // to 4, and the stored 5 would no longer name it.
        for (std::size_t k = SourceCodes.size(); k-- > 0;) {
            const std::int32_t li = modFunc::FindLayerIndexByCode(SourceCodes[k]);
            // Sources in layers not open for editing are kept.
            if (li < 1 || !G::Layers[std::size_t(li)].IsEdit) continue;
            map.KvrDelDatAt(SourceCodes[k], SourceGroups[k], SourcePlaces[k]);
            // The row goes with the last figure of its id.
            if (!G::ProjDb || map.KvrGetDatPlaces(SourceCodes[k], SourceGroups[k], SourceDatIDs[k], left) > 0) continue;
            try {
                G::ProjDb->Execute("DELETE FROM " + tableOf(SourceCodes[k]) + " WHERE [Group] = ? AND [DatID] = ?",
                                   {dao::Value(SourceGroups[k]), dao::Value(SourceDatIDs[k])});
            } catch (const std::exception&) {
                // A source without its table has no row to remove; the next goes on.
            }
        }
    }
    accept();
}

}  // namespace dorn
