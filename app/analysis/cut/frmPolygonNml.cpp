#include "app/analysis/cut/frmPolygonNml.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/analysis/cut/analysis_host.h"
#include "app/analysis/cut/modPolygonCut.h"
#include "app/analysis/cut/polygon_dialogs.h"
#include "app/analysis/cut/wait_feedback.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project/hourglass.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"

namespace dorn::analysis {

namespace G = modGlobal;

frmPolygonNml::frmPolygonNml(AnalysisHost& host, QWidget* parent) : QDialog(parent), host_(host) {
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
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    Form_Load();
}

void frmPolygonNml::Form_Load() {
    Hourglass wait;
    setWindowTitle(QStringLiteral("マルチポリゴン→単純ポリゴン化"));
    StoreSelectedPolygons(host_.Map(), SelectedCodes, SelectedGroups, SelectedDatIDs);
    cmbAtr->clear();
    for (std::size_t k = 1; k <= SelectedCodes.size(); ++k) cmbAtr->addItem(QString::number(k));
    if (cmbAtr->count() > 0) cmbAtr->setCurrentIndex(0);
    const int choice = FillTargetLayers(*cmbLayer, SelectedCodes.empty() ? std::string() : SelectedCodes.front());
    cmdOk->setEnabled(choice >= 0 && !SelectedCodes.empty());
    if (choice >= 0) cmbLayer_Click();
}

void frmPolygonNml::cmbLayer_Click() {
    ssAtr->setMaxRows(0);
    ssAtr->setActiveCell(1, ssAtr->activeRow());
    const std::int32_t idx = ChosenLayer(*cmbLayer);
    if (idx < 1 || !G::ProjDb || !G::Layers[static_cast<std::size_t>(idx)].HasAttrTable) return;
    try {
        auto rs = G::ProjDb->OpenRecordset(
            "SELECT * FROM " + dao::bracketName("A_" + G::Layers[static_cast<std::size_t>(idx)].Code) + " WHERE 1=0",
            dao::RecordsetType::ForwardOnly);
        for (int k = 2; k < rs->FieldCount(); ++k) {
            ssAtr->setMaxRows(k - 1);
            ssAtr->setText(1, k - 1, QString::fromStdString(rs->FieldName(k)));
        }
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

void frmPolygonNml::cmdFill_Click() {
    const int k = cmbAtr->currentIndex();
    if (k < 0 || static_cast<std::size_t>(k) >= SelectedCodes.size() || !G::ProjDb) return;
    const std::int32_t li = modFunc::FindLayerIndexByCode(SelectedCodes[static_cast<std::size_t>(k)]);
    if (li < 1 || !G::Layers[static_cast<std::size_t>(li)].HasAttrTable) return;
    try {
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
    for (int r = 1; r <= ssAtr->maxRows(); ++r) values.push_back(ssAtr->text(2, r).toStdString());
    modPolygonCut::SplitResult result;
    try {
        WaitFeedback feedback(host_.MainWindow());
        result = modPolygonCut::SplitPolygons(host_.Map(), G::ProjDb.get(), target,
                                              StoredFigures(SelectedCodes, SelectedGroups, SelectedDatIDs), values,
                                              chkOpt->isChecked(), feedback);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return;
    }
    if (result.newIds.empty()) {
        ui::MsgBox("選択された図形から作成できるポリゴンがありません。", ui::Exclamation, G::MainTitle);
        return;
    }
    ui::MsgBox("終了しました。", ui::Exclamation, G::MainTitle);
    accept();
}

}  // namespace dorn::analysis
