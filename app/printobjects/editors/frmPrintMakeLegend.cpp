/*
 * Offers layers and sub-layer classes as a list and builds a legend from the selected rows. The
 * constructor loads the class styles into classes_ and fills the list; each click on a check box
 * fills it again through FillLegendSourceList. That method keeps entries_ in step with the rows,
 * and cmdOK_Click uses the row numbers to pick the entries it hands to BuildLegend. The result
 * stays in m_Legend for the caller.
 */
#include "app/printobjects/editors/frmPrintMakeLegend.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/printobjects/editors/editor_common.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/ui/button_row.h"
#include "common/ui/messagebox.h"

namespace dorn {

namespace G = modGlobal;
namespace M = modMakeLegend;

namespace {
// The destructor restores the cursor, so it also comes back when filling the list throws.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

frmPrintMakeLegend::frmPrintMakeLegend(ui::PageDocument& page, const modLayerTree::LayerTree* tree,
                                       std::function<void()> changed, QWidget* parent)
    : QDialog(parent), page_(page), tree_(tree), changed_(std::move(changed)) {
    setWindowTitle("レイヤ設定から凡例作成");
    setModal(true);
    Frame1 = new QGroupBox("データ");
    lstLayer = new QListWidget;
    lstLayer->setSelectionMode(QAbstractItemView::MultiSelection);
    lstLayer->setUniformItemSizes(true);  // lists of tens of thousands of rows lay out at once
    cmdAll = new QPushButton("全選択(&A)");
    cmdNone = new QPushButton("全解除(&N)");
    chkOption = new QCheckBox("メイン地図で表示ONに設定しているもののみ表示(&D)");
    chkOption->setChecked(true);
    chkData[0] = new QCheckBox("レイヤを表示(&L)");
    chkData[0]->setChecked(true);
    chkData[1] = new QCheckBox("サブレイヤを表示(&S)");
    cmdOK = new QPushButton("凡例作成(&M)");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("キャンセル");

    auto* frame = new QVBoxLayout(Frame1);
    frame->addWidget(lstLayer, 1);
    auto* selectRow = new QHBoxLayout;
    selectRow->addWidget(cmdAll);
    selectRow->addWidget(cmdNone);
    selectRow->addStretch();
    frame->addLayout(selectRow);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Frame1, 1);
    top->addWidget(chkOption);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(chkData[0]);
    kinds->addWidget(chkData[1]);
    kinds->addStretch();
    top->addLayout(kinds);
    top->addLayout(ui::ButtonRow({cmdOK, cmdCancel}));
    resize(420, 440);

    connect(cmdAll, &QPushButton::clicked, lstLayer, &QListWidget::selectAll);
    connect(cmdNone, &QPushButton::clicked, lstLayer, &QListWidget::clearSelection);
    for (QCheckBox* box : {chkOption, chkData[0], chkData[1]})
        connect(box, &QCheckBox::clicked, this, [this] { FillLegendSourceList(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Without a project database or sub-layer headings this stays false, and the dialog still
    // opens, offering layers only.
    bool classified = false;
    try {
        if (G::ProjDb) {
            classified = modSubLayerData::HasSubLayerHeadings(*G::ProjDb);
            if (classified) classes_ = modSubLayerData::LoadClassStyles(*G::ProjDb);
        }
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
    // Must precede the first fill, which reads whether the box is enabled.
    chkData[1]->setEnabled(classified);
    FillLegendSourceList();
}

frmPrintMakeLegend::~frmPrintMakeLegend() = default;

// Row k of the list must stay entries_[k]: both are replaced together here and neither is sorted
// or filtered afterwards.
void frmPrintMakeLegend::FillLegendSourceList() {
    WaitCursor wait;
    M::SourceOptions options;
    options.shownOnly = chkOption->isChecked();
    options.layers = chkData[0]->isChecked();
    options.classes = chkData[1]->isChecked() && chkData[1]->isEnabled();
    entries_ = M::FillLegendSourceList(options, classes_, tree_);
    // Painting is held back until the rows are in and selected, which spares a long list repeated
    // redrawing.
    lstLayer->setUpdatesEnabled(false);
    lstLayer->clear();
    QStringList texts;
    texts.reserve(qsizetype(entries_.size()));
    for (const auto& e : entries_) texts.push_back(printobjects::q(e.Text));
    lstLayer->addItems(texts);
    // Each refill selects everything, so the user's earlier selection is not carried over.
    lstLayer->selectAll();
    lstLayer->setUpdatesEnabled(true);
}

bool frmPrintMakeLegend::cmdOK_Click() {
    std::vector<M::LegendSourceEntry> chosen;
    // Walks the rows from the top, so the entries are passed on in list order, not in the order
    // they were clicked.
    for (int k = 0; k < lstLayer->count(); ++k)
        if (lstLayer->item(k)->isSelected()) chosen.push_back(entries_[std::size_t(k)]);
    if (chosen.empty()) {
        ui::MsgBox("何も選択されていません。", ui::Exclamation, G::MainTitle);
        return false;
    }
    try {
        m_Legend = M::BuildLegend(chosen, classes_, page_);
    } catch (const std::exception& e) {
        // After a failed build the caller finds no legend and m_isOk is still false.
        m_Legend.reset();
        modFunc::ShowErrorMessage(e);
        return false;
    }
    // Runs only after a successful build; an empty function is skipped, since calling it would
    // throw.
    if (changed_) changed_();
    m_isOk = true;
    accept();
    return true;
}

}  // namespace dorn
