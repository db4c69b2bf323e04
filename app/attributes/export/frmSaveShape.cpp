/*
 * Lets the user pick layers from a list and writes each one as a shapefile. Open refills the list
 * and the data option through Form_Load and then runs the dialog, so every opening starts from the
 * current layer table. The OK handler turns the selected rows back into layer indices and gives
 * them one by one to ExpShp, which asks for a path and leaves the writing to modExport.
 */
#include "app/attributes/export/frmSaveShape.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/startup/main_services.h"
#include "app/attributes/export/export_host.h"
#include "app/attributes/export/modExport.h"
#include "app/attributes/export/save_dialog.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn {

namespace {
namespace G = modGlobal;
const QString kShapeFilter = QStringLiteral("SHAPE ファイル (*.shp)|*.shp|全てのファイル (*.*)|*.*|");
}  // namespace

frmSaveShape::frmSaveShape(ExportDialogHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setWindowTitle(QStringLiteral("Shapeファイルの出力"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    xList = new QListWidget(this);
    xList->setSelectionMode(QAbstractItemView::MultiSelection);
    top->addWidget(xList, 1);
    Frame1 = new QGroupBox(QStringLiteral("データ"), this);
    auto* frameRows = new QVBoxLayout(Frame1);
    xOption[0] = new QRadioButton(QStringLiteral("現在、選択しているデータ(&N)"), Frame1);
    xOption[1] = new QRadioButton(QStringLiteral("全てのデータ(&A)"), Frame1);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        group->addButton(xOption[std::size_t(i)], i);
        frameRows->addWidget(xOption[std::size_t(i)]);
    }
    top->addWidget(Frame1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    xOK = new QPushButton(QStringLiteral("出力"), this);
    xCancel = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addWidget(xOK);
    buttons->addWidget(xCancel);
    top->addLayout(buttons);
    resize(340, 360);
    connect(xOK, &QPushButton::clicked, this, [this] { xOK_Click(); });
    connect(xCancel, &QPushButton::clicked, this, [this] { xCancel_Click(); });
}

void frmSaveShape::Open() {
    Form_Load();
    exec();
}

void frmSaveShape::Form_Load() {
    // With nothing selected on the map only the choice of all data is left; otherwise the
    // selection is preset.
    if (Services()->map().KvrGetActDatCnt() < 1) {
        xOption[0]->setEnabled(false);
        xOption[1]->setChecked(true);
    } else {
        xOption[0]->setEnabled(true);
        xOption[0]->setChecked(true);
    }
    xList->clear();
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
        const LayerEntry& l = G::Layers[std::size_t(i)];
        // Kinds 4 and up are kept out because the export writes only kinds 1 to 3.
        if (l.Code.empty() || l.Type >= 4) continue;
        // The entry keeps its layer: a name can stand for several.
        auto* item = new QListWidgetItem(QString::fromStdString(l.Name), xList);
        item->setData(IndexRole, i);
    }
}

void frmSaveShape::xOK_Click() {
    // The indices are gathered before the first export, so the loop does not depend on the list
    // while save dialogs run.
    std::vector<std::int32_t> chosen;
    for (int r = 0; r < xList->count(); ++r)
        if (xList->item(r)->isSelected()) chosen.push_back(xList->item(r)->data(IndexRole).toInt());
    Hourglass wait;
    for (std::int32_t index : chosen) ExpShp(index);
}

void frmSaveShape::ExpShp(std::int32_t layerIndex) {
    if (layerIndex < 1 || layerIndex > G::Layers.UBound()) return;
    // A copy, since the save dialog and the pump run events while the export still uses the entry.
    const LayerEntry layer = G::Layers[std::size_t(layerIndex)];
    const auto chosen = exportui::askSavePath(
        this, kShapeFilter, ui::FileNameFor(QString::fromStdString(modExport::ProposedShapeName(layer.Name))));
    // Cancelling passes over this layer only; the loop in xOK_Click goes on to the next.
    if (!chosen) return;
    // The companions follow from a name that ends in ".shp", whatever was typed; the export
    // replaces the earlier set only once the new one is whole.
    const std::string path = modExport::ShapefilePath(*chosen);
    std::string note;
    try {
        exportui::ThrottledPump pump;
        // The pump is captured by reference, so its 50 ms throttle remembers the last run between
        // calls. A false result means a kind that is not exported and ends without a message.
        if (!modExport::ExportLayerShapefile(Services()->map(), G::ProjDb.get(), layer, path, !xOption[1]->isChecked(),
                                             [&pump] { pump(); }, &note))
            return;
    } catch (const std::exception& e) {
        // An error ends this layer alone, and the remaining chosen layers still get their turn.
        modFunc::ShowErrorMessage(e);
        return;
    }
    ui::MsgBox(note.empty() ? std::string("出力が完了しました。") : "出力が完了しました。\n" + note, ui::Information,
               G::MainTitle);
}

}  // namespace dorn
