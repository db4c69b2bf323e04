#include "app/attributes/export/frmPolygonBuf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/attributes/export/export_host.h"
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

frmPolygonBuf::frmPolygonBuf(ExportHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("作成先レイヤ"), this), 0, 0);
    cmbLayer = new QComboBox(this);
    form->addWidget(cmbLayer, 0, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("属性"), this), 1, 0);
    cmbAtr = new QComboBox(this);
    form->addWidget(cmbAtr, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("番目の図形の属性を下表に"), this), 1, 2);
    cmdFill = new QPushButton(QStringLiteral("入力"), this);
    form->addWidget(cmdFill, 1, 3);
    top->addLayout(form);
    ssAtr = new ui::Grid(this);
    ssAtr->setMaxCols(2);
    ssAtr->setText(1, 0, QStringLiteral("項目"));
    ssAtr->setText(2, 0, QStringLiteral("内容"));
    ssAtr->setStaticText(ui::CellRange::column(1));
    ssAtr->setColWidth(1, 14);
    ssAtr->setColWidth(2, 24);
    top->addWidget(ssAtr, 1);
    chkOpt = new QCheckBox(QStringLiteral("元図形を削除する"), this);
    top->addWidget(chkOpt);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOk = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    resize(420, 400);

    connect(cmbLayer, &QComboBox::currentIndexChanged, this, [this] { cmbLayer_Click(); });
    connect(cmdFill, &QPushButton::clicked, this, [this] { cmdFill_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    Form_Load();
}

void frmPolygonBuf::Form_Load() {
    Hourglass wait;
    setWindowTitle(QStringLiteral("重複した部分のポリゴンを作成"));
    mapcontrol::IKelvra4& map = host_.Map();
    const std::int32_t n = map.KvrGetActDatCnt();
    std::vector<std::string> codes(std::size_t(std::max(n, 0)) + 1);
    std::vector<std::int32_t> groups(codes.size()), ids(codes.size());
    if (n > 0) map.KvrGetActDat(codes, groups, ids);

    SourceCodes.clear();
    SourceGroups.clear();
    SourceDatIDs.clear();
    cmbAtr->clear();
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t li = modFunc::FindLayerIndexByCode(codes[std::size_t(i)]);
        if (li < 1 || G::Layers[std::size_t(li)].Type != 3) continue;
        SourceCodes.push_back(codes[std::size_t(i)]);
        SourceGroups.push_back(groups[std::size_t(i)]);
        SourceDatIDs.push_back(ids[std::size_t(i)]);
        cmbAtr->addItem(QString::number(SourceCodes.size()));
    }
    if (cmbAtr->count() > 0) cmbAtr->setCurrentIndex(0);

    int choice = -1;
    {
        QSignalBlocker block(cmbLayer);
        cmbLayer->clear();
        for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
            const LayerEntry& l = G::Layers[std::size_t(i)];
            if (l.Code.empty() || l.Type != 3 || !l.IsEdit) continue;
            cmbLayer->addItem(QString::fromStdString(l.Name), i);
            if (choice < 0 && !SourceCodes.empty() && l.Code == SourceCodes.front()) choice = cmbLayer->count() - 1;
        }
        if (choice < 0 && cmbLayer->count() > 0) choice = 0;
        cmbLayer->setCurrentIndex(choice);
    }
    // No editable polygon layer: nothing to create into.
    cmdOk->setEnabled(choice >= 0);
    if (choice >= 0) cmbLayer_Click();
}

std::int32_t frmPolygonBuf::targetIndex() const {
    const int k = cmbLayer->currentIndex();
    return k < 0 ? 0 : cmbLayer->itemData(k, IndexRole).toInt();
}

void frmPolygonBuf::cmbLayer_Click() {
    ssAtr->setMaxRows(0);
    ssAtr->setActiveCell(1, ssAtr->activeRow());
    const std::int32_t idx = targetIndex();
    if (idx < 1 || idx > G::Layers.UBound() || !G::ProjDb) return;
    try {
        auto rs = G::ProjDb->OpenRecordset("SELECT * FROM " + tableOf(G::Layers[std::size_t(idx)].Code) + " WHERE 1=0",
                                           dao::RecordsetType::ForwardOnly);
        for (int k = 2; k < rs->FieldCount(); ++k) {
            ssAtr->setMaxRows(k - 1);
            ssAtr->setText(1, k - 1, QString::fromStdString(rs->FieldName(k)));
        }
    } catch (const std::exception&) {
        // A target without its table gets no rows to fill.
    }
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
    mapcontrol::IKelvra4& map = host_.Map();
    if (map.KvrGetLayDatCnt(target.Code, 0) == 0) map.KvrAddLayer(target.Code, 0, target.Type, 0);
    std::vector<std::int32_t> ids{0};
    const std::int32_t count = map.KvrActPolygonBuffering(CombineMode, target.Code, 0, ids);
    if (count == 0 || ids.empty()) {
        reject();
        return;
    }
    dorn::SetModified(true);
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
        for (std::size_t k = 0; k < SourceCodes.size(); ++k) {
            const std::int32_t li = modFunc::FindLayerIndexByCode(SourceCodes[k]);
            if (li < 1 || !G::Layers[std::size_t(li)].IsEdit) continue;
            map.KvrDelDat(SourceCodes[k], SourceGroups[k], SourceDatIDs[k]);
            if (!G::ProjDb) continue;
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
