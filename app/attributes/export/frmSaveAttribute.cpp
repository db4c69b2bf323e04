/*
 * Exports either attribute rows or figure coordinates as CSV from one dialog. The optData pair
 * decides what the list holds and what the first xOption button means; each list entry carries its
 * kind and its index in the layer or link tables, and the output step goes by these and not by the
 * shown name. Attribute rows are read into an AttributeRows object and handed to Expdat, while
 * coordinates go straight from the map to the file through Expdat2. Open reloads everything before
 * showing, and PaneHidden must be set by then because the options depend on it.
 */
#include "app/attributes/export/frmSaveAttribute.h"

#include <QButtonGroup>
#include <cstdlib>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/startup/main_services.h"
#include "app/attributes/datapane/modDataPane.h"
#include "app/attributes/export/export_host.h"
#include "app/attributes/export/modExport.h"
#include "app/attributes/export/save_dialog.h"
#include "app/attributes/modAttribute.h"
#include "app/attributes/modLinkTable.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn {

namespace {

namespace G = modGlobal;

// Descriptions and patterns alternate, separated by single bars and not in Qt's own filter form;
// askSavePath is given it like this.
const QString kCsvFilter = QStringLiteral("CSV ファイル (*.csv)|*.csv|全てのファイル (*.*)|*.*|");

}  // namespace

frmSaveAttribute::frmSaveAttribute(ExportDialogHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setWindowTitle(QStringLiteral("CSVデータの出力"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    Frame1 = new QGroupBox(QStringLiteral("データ"), this);
    auto* dataRow = new QHBoxLayout(Frame1);
    optData[0] = new QRadioButton(QStringLiteral("属性データ"), Frame1);
    optData[1] = new QRadioButton(QStringLiteral("座標データ"), Frame1);
    auto* dataGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        dataGroup->addButton(optData[std::size_t(i)], i);
        dataRow->addWidget(optData[std::size_t(i)]);
    }
    optData[0]->setChecked(true);
    top->addWidget(Frame1);

    xOption[0] = new QRadioButton(QStringLiteral("現在、表示しているデータ(&N)"), this);
    xOption[1] = new QRadioButton(QStringLiteral("全てのデータ(&A)"), this);
    auto* optionGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        optionGroup->addButton(xOption[std::size_t(i)], i);
        top->addWidget(xOption[std::size_t(i)]);
    }
    xOption[0]->setChecked(true);

    xList = new QListWidget(this);
    xList->setSelectionMode(QAbstractItemView::SingleSelection);
    top->addWidget(xList, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    xOK = new QPushButton(QStringLiteral("出力"), this);
    xOK->setDefault(true);
    xCancel = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addWidget(xOK);
    buttons->addWidget(xCancel);
    top->addLayout(buttons);
    resize(360, 380);

    // idClicked comes only from a click, not from setChecked, so Form_Load calls optData_Click
    // itself.
    connect(dataGroup, &QButtonGroup::idClicked, this, [this](int id) { optData_Click(id); });
    connect(xList, &QListWidget::itemSelectionChanged, this, [this] { xList_Click(); });
    connect(xOK, &QPushButton::clicked, this, [this] { xOK_Click(); });
    connect(xCancel, &QPushButton::clicked, this, [this] { xCancel_Click(); });
}

void frmSaveAttribute::Open() {
    Form_Load();
    exec();
}

// A hidden pane displays no data to match, so only the export of everything is left. Otherwise the
// displayed data is the default.
void frmSaveAttribute::setOptionsByPane() {
    if (PaneHidden != 0) {
        xOption[0]->setEnabled(false);
        xOption[1]->setChecked(true);
    } else {
        xOption[0]->setEnabled(true);
        xOption[0]->setChecked(true);
    }
}

void frmSaveAttribute::fillFromPane() {
    xList->clear();
    // The lists the pane offers, from where the pane builds them.
    const modDataPane::PaneLists lists = modDataPane::BuildPaneLists();
    // Each entry keeps what it stands for: same-named layers or links stay apart.
    for (std::size_t j = 0; j < lists.layerNames.size(); ++j) {
        auto* item = new QListWidgetItem(QString::fromStdString(lists.layerNames[j]), xList);
        item->setData(KindRole, LayerEntryKind);
        // Kept as text, the form in which xOK_Click passes it to ReadAttributeRows.
        item->setData(IndexRole, QString::number(lists.layerIndexes[j]));
    }
    for (const std::string& name : lists.linkNames) {
        // Link numbers start at 1; 0 marks a name that is not found, and xOK_Click then does
        // nothing with the entry.
        std::int32_t link = 0;
        for (std::int32_t i = 1; i <= G::LinkNames.UBound(); ++i)
            if (G::LinkNames[std::size_t(i)] == name) {
                link = i;
                break;
            }
        auto* item = new QListWidgetItem(QString::fromStdString(name), xList);
        item->setData(KindRole, LinkEntryKind);
        item->setData(IndexRole, link);
    }
}

void frmSaveAttribute::Form_Load() {
    Hourglass wait;
    setOptionsByPane();
    host_.RefreshPaneLists();
    optData[0]->setChecked(true);
    optData_Click(0);
}

void frmSaveAttribute::optData_Click(int index) {
    // In coordinate mode xList_Click may have disabled this option, and setOptionsByPane enables
    // only the other one again.
    xOption[1]->setEnabled(true);
    if (index == 1) {
        xOption[0]->setText(QStringLiteral("現在、選択している図形(&N)"));
        xList->clear();
        for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
            const LayerEntry& l = G::Layers[std::size_t(i)];
            if (l.Code.empty()) continue;
            auto* item = new QListWidgetItem(QString::fromStdString(l.Name), xList);
            item->setData(KindRole, LayerEntryKind);
            item->setData(IndexRole, i);
        }
        // The refilled list has no selection yet, so this switches the output button and both
        // options off until a layer is chosen.
        xList_Click();
    } else {
        xOption[0]->setText(QStringLiteral("現在、表示しているデータ(&N)"));
        fillFromPane();
        setOptionsByPane();
        // Stays on without a selection here; xOK_Click checks for one itself.
        xOK->setEnabled(true);
    }
}

// 0 stands for no selection, as layer indexes start at 1. A link entry would give its link number
// instead, so this is meant for coordinate mode, where all entries are layers.
std::int32_t frmSaveAttribute::chosenLayerIndex() const {
    const auto items = xList->selectedItems();
    if (items.isEmpty()) return 0;
    return items.front()->data(IndexRole).toInt();
}

void frmSaveAttribute::xList_Click() {
    if (!optData[1]->isChecked()) return;
    const std::int32_t n = chosenLayerIndex();
    // Nothing chosen, nothing to write: an empty file is no export.
    xOK->setEnabled(n >= 1);
    if (n < 1 || n > G::Layers.UBound()) {
        xOption[0]->setEnabled(false);
        xOption[1]->setEnabled(false);
        xOption[0]->setChecked(true);
        return;
    }
    xOption[1]->setEnabled(true);
    // Each new choice goes back to all figures, also when the selected ones were asked for before.
    xOption[1]->setChecked(true);
    const LayerEntry& l = G::Layers[std::size_t(n)];
    // The selected figures can be asked for only with a selection on the map and an active layer
    // of a type below 5.
    xOption[0]->setEnabled(Services()->map().KvrGetActDatCnt() > 0 && l.Type < 5 && l.IsActive);
}

// Attribute rows are read in full before a file name is asked for, so a failed read is reported
// without a save dialog. Coordinates go the other way: Expdat2 asks first and then passes the map
// to the writer.
void frmSaveAttribute::xOK_Click() {
    Hourglass wait;
    if (optData[1]->isChecked()) {
        Expdat2();
        return;
    }
    const auto items = xList->selectedItems();
    if (items.isEmpty() || !G::ProjDb) return;
    const QListWidgetItem* item = items.front();
    const RowFilter filter = xOption[1]->isChecked() ? RowFilter::All() : RowFilter::Current();
    std::optional<AttributeRows> rows;
    std::string header;
    try {
        if (item->data(KindRole).toInt() == LayerEntryKind) {
            const std::string indexText = item->data(IndexRole).toString().toStdString();
            const std::int32_t n = std::atoi(indexText.c_str());
            if (n < 1 || n > G::Layers.UBound()) return;
            rows = modAttribute::ReadAttributeRows(*G::ProjDb, indexText, filter);
            const LayerEntry& l = G::Layers[std::size_t(n)];
            header = l.Code + "," + l.Name;
        } else {
            const std::int32_t k = item->data(IndexRole).toInt();
            if (k < 1 || k > G::LinkTables.UBound() || k > G::LinkNames.UBound()) return;
            rows = modLinkTable::ReadLinkRows(*G::ProjDb, G::LinkTables[std::size_t(k)], filter);
            // A link has no code, so the first of the two header fields stays empty: ",B" for a
            // link named B, beside "A,B" for a layer with code A.
            header = "," + G::LinkNames[std::size_t(k)];
        }
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return;
    }
    if (rows) Expdat(*rows, header);
}

// Expects rows already read. Leaving the save dialog without a path ends the export with no
// message; the closing message appears only once the file is written.
void frmSaveAttribute::Expdat(const AttributeRows& rows, const std::string& header) {
    const auto path = exportui::askSavePath(this, kCsvFilter);
    if (!path) return;
    try {
        Hourglass wait;
        attributerows::WriteRowsCsv(*path, rows, header);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return;
    }
    ui::MsgBox("出力が完了しました。", ui::Information, G::MainTitle);
}

void frmSaveAttribute::Expdat2() {
    const std::int32_t n = chosenLayerIndex();
    if (n < 1 || n > G::Layers.UBound()) return;
    const auto path = exportui::askSavePath(this, kCsvFilter);
    if (!path) return;
    try {
        Hourglass wait;
        exportui::ThrottledPump pump;
        // The flag asks for the selected figures only, as xOption[1] stands for all. pump is
        // captured by reference and so must live until the call returns.
        modExport::WriteCoordinateCsv(Services()->map(), *path, G::Layers[std::size_t(n)], !xOption[1]->isChecked(),
                                      [&pump] { pump(); });
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return;
    }
    ui::MsgBox("出力が完了しました。", ui::Information, G::MainTitle);
}

}  // namespace dorn
