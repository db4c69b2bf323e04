/*
 * Links a layer box to a field box and turns the pair into a target for the derived windows'
 * calculation. LayerIndexList runs beside cmbAtr one position ahead, so LoadTargets has to fill
 * both together. A change in cmbAtr passes the stored index text to SetCmdAtrFld, which reads the
 * field names from the project database; a remembered field can therefore be restored only after
 * its layer. Closing the window runs the derived class's SaveChoice at most once.
 */
#include "app/analysis/tally/tally_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

#include "app/startup/form_support.h"
#include "app/startup/modGlobal.h"
#include "common/ui/grid.h"
#include "common/vb/numbers.h"

namespace dorn {

namespace {
namespace G = modGlobal;
}

TallyDialog::TallyDialog(TallyHost& host, const QString& calcCaption, QWidget* parent)
    : QDialog(parent), host_(host) {
    // Qt deletes the dialog after it closes, so it must be created with new and a pointer to it
    // must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    cmbAtr = new QComboBox;
    cmbAtrFld = new QComboBox;
    cmdCalc = new QPushButton(calcCaption);
    Command1 = new QPushButton("内容をコピー(&C)");
    cmdExit = new QPushButton("終了(&X)");
    ssData = new ui::Grid;
    ssData->setMaxRows(0);
    connect(cmbAtr, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i + 1 < static_cast<int>(LayerIndexList.size()))
            SetCmdAtrFld(LayerIndexList[static_cast<std::size_t>(i + 1)]);
    });
    connect(cmdCalc, &QPushButton::clicked, this, [this] { cmdCalc_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

void TallyDialog::LoadTargets(const std::vector<modTally::LayerChoice>& layers) {
    {
        // Without the blocker, adding the first entry to the empty box would make it current and
        // start a field query for a layer nobody chose.
        const QSignalBlocker quiet(cmbAtr);
        cmbAtr->clear();
        LayerIndexList.assign(1, std::string());
        for (const auto& l : layers) {
            LayerIndexList.push_back(std::to_string(l.index));
            cmbAtr->addItem(QString::fromStdString(l.name));
            QApplication::processEvents();
        }
        cmbAtr->setCurrentIndex(-1);
    }
    if (host_.CalcLCode().empty()) return;
    const auto pick = modTally::RestoreChoice(layers, host_.CalcLCode(), host_.CalcAtrFld());
    if (pick.layer < 0) return;
    // Choosing the layer refills the field list through the box's handler.
    cmbAtr->setCurrentIndex(pick.layer);
    if (pick.field >= 0 && pick.field < cmbAtrFld->count()) cmbAtrFld->setCurrentIndex(pick.field);
}

void TallyDialog::SetCmdAtrFld(const std::string& layerIndexText) {
    cmbAtrFld->clear();
    const auto n = vb::parseNumber(layerIndexText);
    // Layers is used from 1 here, so text that is no number, an index out of range or a missing
    // project database leaves the field list empty.
    if (!n || !G::ProjDb || *n < 1 || *n > G::Layers.UBound()) return;
    const auto fields = modTally::AttributeFields(*G::ProjDb, G::Layers[static_cast<std::size_t>(*n)].Code);
    if (!fields) return;
    for (const auto& f : *fields) cmbAtrFld->addItem(QString::fromStdString(f));
    cmbAtrFld->setCurrentIndex(-1);
}

modTally::Target TallyDialog::ChosenTarget() const {
    modTally::Target t;
    // With nothing chosen currentIndex() is -1, so k is 0 and the target returns unfilled; the
    // first entry gives k = 1, its position in LayerIndexList.
    const int k = cmbAtr->currentIndex() + 1;
    if (k < 1 || k >= static_cast<int>(LayerIndexList.size())) return t;
    t.code = G::Layers[static_cast<std::size_t>(std::stoi(LayerIndexList[static_cast<std::size_t>(k)]))].Code;
    // No chosen field gives 1, the first field 2 and the third field 4.
    t.fieldPos = cmbAtrFld->currentIndex() + 2;
    return t;
}

void TallyDialog::CopyGrid() {
    ssData->setRedraw(false);
    // The user's block is read before the whole-grid selection replaces it; with redraw off the
    // temporary selection is not painted.
    const bool block = ssData->isBlockSelected();
    const int c1 = ssData->selBlockCol(), r1 = ssData->selBlockRow();
    const int c2 = ssData->selBlockCol2(), r2 = ssData->selBlockRow2();
    ssData->setSelBlock(1, 0, ssData->maxCols(), ssData->maxRows());
    ssData->clipboardCopy();
    if (block) ssData->setSelBlock(c1, r1, c2, r2);
    else ssData->clearSelection();
    ssData->setRedraw(true);
}

void TallyDialog::closeEvent(QCloseEvent* e) {
    if (!saved_) {
        // Set before the call, so a close event arriving during SaveChoice does not save again.
        saved_ = true;
        SaveChoice();
    }
    QDialog::closeEvent(e);
}

}  // namespace dorn
