#include "app/analysis/tally/frmAnalizeGResult.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/startup/feedback.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn {

namespace {
namespace G = modGlobal;
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

namespace tallyform {

void FillTargets(QComboBox& cmbAtr, std::vector<std::string>& layerIndexList,
                 const std::vector<modTally::LayerChoice>& layers) {
    const QSignalBlocker quiet(&cmbAtr);
    cmbAtr.clear();
    layerIndexList.assign(1, std::string());
    for (const auto& l : layers) {
        layerIndexList.push_back(std::to_string(l.index));
        cmbAtr.addItem(q(l.name));
        QApplication::processEvents();
    }
    cmbAtr.setCurrentIndex(-1);
}

// Choosing the layer refills the field list through the box's handler.
void RestoreChoice(TallyHost& host, QComboBox& cmbAtr, QComboBox& cmbAtrFld,
                   const std::vector<modTally::LayerChoice>& layers) {
    if (host.CalcLCode().empty()) return;
    const auto pick = modTally::RestoreChoice(layers, host.CalcLCode(), host.CalcAtrFld());
    if (pick.layer < 0) return;
    cmbAtr.setCurrentIndex(pick.layer);
    if (pick.field >= 0 && pick.field < cmbAtrFld.count()) cmbAtrFld.setCurrentIndex(pick.field);
}

void FillFields(QComboBox& cmbAtrFld, const std::string& layerIndexText) {
    cmbAtrFld.clear();
    const auto n = vb::parseNumber(layerIndexText);
    if (!n || !G::ProjDb || *n < 1 || *n > G::Layers.UBound()) return;
    const auto fields = modTally::AttributeFields(*G::ProjDb, G::Layers[static_cast<std::size_t>(*n)].Code);
    if (!fields) return;
    for (const auto& f : *fields) cmbAtrFld.addItem(q(f));
    cmbAtrFld.setCurrentIndex(-1);
}

modTally::Target ChosenTarget(const QComboBox& cmbAtr, const QComboBox& cmbAtrFld,
                              const std::vector<std::string>& layerIndexList) {
    modTally::Target t;
    const int k = cmbAtr.currentIndex() + 1;
    if (k < 1 || k >= static_cast<int>(layerIndexList.size())) return t;
    t.code = G::Layers[static_cast<std::size_t>(std::stoi(layerIndexList[static_cast<std::size_t>(k)]))].Code;
    t.fieldPos = cmbAtrFld.currentIndex() + 2;
    return t;
}

void CopyGrid(ui::Grid& grid) {
    grid.setRedraw(false);
    const bool block = grid.isBlockSelected();
    const int c1 = grid.selBlockCol(), r1 = grid.selBlockRow(), c2 = grid.selBlockCol2(), r2 = grid.selBlockRow2();
    grid.setSelBlock(1, 0, grid.maxCols(), grid.maxRows());
    grid.clipboardCopy();
    if (block) grid.setSelBlock(c1, r1, c2, r2);
    else grid.clearSelection();
    grid.setRedraw(true);
}

}  // namespace tallyform

frmAnalizeGResult::frmAnalizeGResult(TallyHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setWindowTitle("バッファリング面積計算結果");
    setAttribute(Qt::WA_DeleteOnClose);
    cmbAtr = new QComboBox;
    cmbAtrFld = new QComboBox;
    cmdCalc = new QPushButton("実行");
    Command1 = new QPushButton("内容をコピー(&C)");
    cmdExit = new QPushButton("終了(&X)");
    ssData = new ui::Grid;
    ssData->setMaxCols(2);
    ssData->setMaxRows(0);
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

    connect(cmbAtr, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i + 1 < static_cast<int>(LayerIndexList.size()))
            SetCmdAtrFld(LayerIndexList[static_cast<std::size_t>(i + 1)]);
    });
    connect(cmdCalc, &QPushButton::clicked, this, [this] { cmdCalc_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    const auto layers = modTally::TargetLayers(false);
    tallyform::FillTargets(*cmbAtr, LayerIndexList, layers);
    tallyform::RestoreChoice(host_, *cmbAtr, *cmbAtrFld, layers);
}

void frmAnalizeGResult::SetCmdAtrFld(const std::string& layerIndexText) {
    tallyform::FillFields(*cmbAtrFld, layerIndexText);
}

void frmAnalizeGResult::cmdCalc_Click() {
    const modTally::Source s = host_.SheetFeature();
    CalcGArea(s.code, s.group, s.datId);
}

void frmAnalizeGResult::CalcGArea(const std::string& code, std::int32_t grpNo, std::int32_t datID) {
    const modTally::Target target = tallyform::ChosenTarget(*cmbAtr, *cmbAtrFld, LayerIndexList);
    if (target.code.empty() || !G::ProjDb) return;
    ssData->setMaxRows(0);
    Feedback feedback;
    const auto result = modTally::OverlayTally(host_.Map(), *G::ProjDb, target, {code, grpNo, datID, {}}, feedback);
    if (result.failed()) {
        try {
            std::rethrow_exception(result.error);
        } catch (const std::exception& e) {
            modFunc::ShowErrorMessage(e);
        }
        return;
    }
    ssData->setRedraw(false);
    ssData->setMaxRows(static_cast<int>(result.rows.size()));
    for (std::size_t i = 0; i < result.rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        ssData->setText(1, r, q(result.rows[i].attr));
        ssData->setText(2, r, q(modTally::AreaText(result.rows[i].area)));
    }
    ssData->setRedraw(true);
    host_.Map().KvrReDraw();
    host_.SetRunMode(0);
    ui::MsgBox("終了しました。", ui::OkOnly);
}

void frmAnalizeGResult::Command1_Click() { tallyform::CopyGrid(*ssData); }

void frmAnalizeGResult::closeEvent(QCloseEvent* e) {
    if (!saved_) {
        saved_ = true;
        const modTally::Target t = tallyform::ChosenTarget(*cmbAtr, *cmbAtrFld, LayerIndexList);
        // With no layer chosen neither value changes.
        if (!t.code.empty()) {
            host_.CalcLCode() = t.code;
            host_.CalcAtrFld() = t.fieldPos;
        }
    }
    QDialog::closeEvent(e);
}

}  // namespace dorn
