/*
 * Builds the controls shared by the dialogs that make polygons, and fills their layer list and
 * field grid. The layer index travels as item data: FillTargetLayers stores it, ChosenLayer reads
 * it back, and FillFieldRows takes it to list the fields of that layer's table. What the buttons
 * and the layer list do is left to the derived dialog through virtual handlers.
 */
#include "app/attributes/export/polygon_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/grid.h"

namespace dorn {

namespace G = modGlobal;

PolygonForm::PolygonForm(QWidget* parent) : QDialog(parent) {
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
    // The field names are fixed text; the values belong in column 2.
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
    // The handlers are pure virtual here, so no signal may fire before the derived object is
    // built; the list is still empty at this point.
    connect(cmbLayer, &QComboBox::currentIndexChanged, this, [this] { cmbLayer_Click(); });
    connect(cmdFill, &QPushButton::clicked, this, [this] { cmdFill_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

int FillTargetLayers(QComboBox& box, const std::string& preferCode) {
    int choice = -1;
    // Clearing and adding would otherwise run cmbLayer_Click on a half-filled list. As the final
    // choice is silent too, the caller has to refresh whatever depends on it.
    QSignalBlocker block(&box);
    box.clear();
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
        const LayerEntry& l = G::Layers[static_cast<std::size_t>(i)];
        if (l.Code.empty() || l.Type != 3 || !l.IsEdit) continue;
        box.addItem(QString::fromStdString(l.Name), i);
        if (choice < 0 && !preferCode.empty() && l.Code == preferCode) choice = box.count() - 1;
    }
    if (choice < 0 && box.count() > 0) choice = 0;
    box.setCurrentIndex(choice);
    return choice;
}

std::int32_t ChosenLayer(const QComboBox& box) {
    const int k = box.currentIndex();
    // 0 can stand for no layer because the layer table is read from index 1; FillFieldRows turns
    // it away.
    return k < 0 ? 0 : box.itemData(k).toInt();
}

void FillFieldRows(ui::Grid& grid, std::int32_t layerIndex) {
    // Emptied before the checks, so the former layer's fields do not remain when there is nothing
    // to list.
    grid.setMaxRows(0);
    grid.setActiveCell(1, grid.activeRow());
    if (layerIndex < 1 || layerIndex > G::Layers.UBound() || !G::ProjDb) return;
    try {
        // The condition is never true: the query brings the column names without reading any row.
        auto rs = G::ProjDb->OpenRecordset(
            "SELECT * FROM " + dao::bracketName("A_" + G::Layers[static_cast<std::size_t>(layerIndex)].Code) +
                " WHERE 1=0",
            dao::RecordsetType::ForwardOnly);
        for (int k = 2; k < rs->FieldCount(); ++k) {
            // Column k goes to row k - 1, so the first column after the two keys, k = 2, lands in
            // row 1 under the headings.
            grid.setMaxRows(k - 1);
            grid.setText(1, k - 1, QString::fromStdString(rs->FieldName(k)));
        }
    } catch (const std::exception&) {
        // A target without its table gets no rows to fill.
    }
}

}  // namespace dorn
