/*
 * Shows a layer's kind, figure count and attribute fields, and starts the dialogs and the deletion
 * that work on that layer. The button handlers check the index, run a dialog through RunModal and
 * then read again what it may have changed, with LoadPage for the settings or RefreshFieldList for
 * the fields. Saving is left to the base page's apply, as StoreOwn adds nothing here. LayerIndex
 * has to be set between construction and Form_Load.
 */
#include "app/layerprops/pages/frmLayer00Property.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/startup/form_support.h"
#include "app/layerprops/fields/frmLayerAtrProperty.h"
#include "app/layerprops/layers/frmLayerRename.h"
#include "app/layerprops/pages/modLayerPages.h"
#include "app/startup/modFunc.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/view/control/ikelvra4.h"
#include "app/startup/project_events.h"

namespace dorn {

namespace {
namespace G = modGlobal;
using dorn::form_units::q;
}  // namespace

std::string LayerKindText(std::int16_t type) {
    switch (type) {
    case 1: return "ポイント";
    case 2: return "ライン";
    case 3: return "ポリゴン";
    case 4: return "円";
    case 5: return "注記";
    case 10: return "メッシュ";
    default: return "";
    }
}

frmLayer00Property::frmLayer00Property(PageHost& host, QWidget* parent)
    : LayerPropertyPage(host, "レイヤプロパティ", PageTraits{}, parent) {
    txtType = new QLineEdit;
    txtDatCnt = new QLineEdit;
    txtType->setReadOnly(true);
    txtDatCnt->setReadOnly(true);
    ssLay = new ui::Grid;
    Command1 = new QPushButton("レイヤ詳細設定(&P)");
    Command2 = new QPushButton("レイヤ内図形データの全消去処理");
    Command3 = new QPushButton("属性項目編集");
    Command4 = new QPushButton("レイヤ名変更(&R)");
    Command5 = new QPushButton("フィールド演算");
    // Decided once, at construction: OpenFieldCalc must be set before the page is built for the
    // button to be usable.
    Command5->setEnabled(bool(OpenFieldCalc));
    // Has to come before the LoadPage connection at the end: Qt calls the handlers of a signal in
    // the order they were connected, and the count must be read after the thinning.
    cmdCut = thinningButton();

    auto* form = new QFormLayout;
    addRow(form, "レイヤ種別:", txtType);
    addRow(form, "図形データ数:", txtDatCnt);
    body()->addLayout(form);
    auto* fields = new QGroupBox("属性一覧");
    auto* fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->addWidget(ssLay);
    auto* fieldButtons = new QHBoxLayout;
    fieldButtons->addWidget(Command3);
    fieldButtons->addWidget(Command5);
    fieldsLayout->addLayout(fieldButtons);
    body()->addWidget(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command4);
    body()->addLayout(buttons);
    auto* more = new QHBoxLayout;
    more->addWidget(Command2);
    more->addWidget(cmdCut);
    body()->addLayout(more);
    fraMisc->setTitle("簡易設定");

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] {
        if (validIndex() && OpenFieldCalc) OpenFieldCalc(entry().Code, this->host().MainWindow());
    });
    // After the thinning dialog (opened by the button's own handler) the count is read again.
    connect(cmdCut, &QPushButton::clicked, this, [this] { LoadPage(); });
}

void frmLayer00Property::Form_Load() {
    LoadPage();
    RefreshFieldList();
    ssLay->setMaxCols(2);
    ssLay->setColWidth(2, 0);
}

// The count is the sum over groups 0 to ProjMaxGroupNo, with a negative result taken as 0: 5, -1
// and 7 give 12. The 64-bit sum leaves room for many 32-bit counts. A layer without figures gets
// neither deletion nor thinning.
void frmLayer00Property::LoadOwn(const LayerEntry& e) {
    cmdCut->setVisible(e.Type == 2 || e.Type == 3);
    txtType->setText(q(LayerKindText(e.Type)));
    std::int64_t n = 0;
    for (std::int32_t g = 0; g <= G::ProjMaxGroupNo; ++g) n += std::max(0, host().Map().KvrGetLayDatCnt(e.Code, g));
    txtDatCnt->setText(QString::number(n));
    Command2->setEnabled(n >= 1);
    cmdCut->setEnabled(n >= 1);
}

// The attribute table is named after the layer code, "A_" and the code. False means an invalid
// index or no field list from ListFieldNames.
bool frmLayer00Property::RefreshFieldList() {
    if (!validIndex()) return false;
    return ListTableFields("A_" + entry().Code);
}

bool frmLayer00Property::ListTableFields(const std::string& table) { return ListFieldNames(*ssLay, table).has_value(); }

// Without a page for this layer nothing opens. The reload runs either way and replaces values
// typed here but not yet applied.
void frmLayer00Property::Command1_Click() {
    if (!validIndex()) return;
    if (auto page = modLayerPages::CreateFeaturePage(host(), LayerIndex, host().MainWindow())) RunModal(*page);
    LoadPage();
}

// Returns false when the index is invalid, the user declines or the rows cannot be deleted; a
// declined question changes nothing.
bool frmLayer00Property::Command2_Click() {
    if (!validIndex()) return false;
    if (ui::MsgBox("対象レイヤ内の図形データを全て削除します。\n本当に実行してよろしいですか？", ui::YesNo | ui::Question,
                   G::MainTitle) != ui::ResYes)
        return false;
    const LayerEntry& layer = entry();
    {
        // The enclosing block ends before the closing message, so the wait cursor is gone when
        // that box opens.
        BusyCursor busy;
        // The rows go first: when they cannot, the figures stay and nothing is reported done.
        if (layer.HasAttrTable && G::ProjDb) {
            try {
                const std::string table = "A_" + layer.Code;
                // A layer may be marked as having a table that does not exist; that is no error
                // and the figures are still deleted. The name is bracketed because it contains the
                // layer code.
                if (G::ProjDb->TableExists(table)) G::ProjDb->Execute("DELETE FROM " + dao::bracketName(table));
            } catch (const std::exception& e) {
                modFunc::ShowErrorMessage(e);
                return false;
            }
        }
        host().Map().KvrDelLayDat(layer.Code);
        host().Map().KvrReDraw();
        // The widgets are set directly, because LoadPage would also overwrite settings not yet
        // applied.
        txtDatCnt->setText("0");
        Command2->setEnabled(false);
        cmdCut->setEnabled(false);
        emit Events().contentChanged();
    }
    ui::MsgBox("図形を全て削除しました。", ui::OkOnly | ui::Information, G::MainTitle);
    return true;
}

// Refreshes the field list alone, so unapplied settings on the page survive the field editor.
void frmLayer00Property::Command3_Click() {
    if (!validIndex()) return;
    frmLayerAtrProperty dialog(host().MainWindow());
    dialog.LayerIndex = LayerIndex;
    dialog.Form_Load();
    RunModal(dialog);
    RefreshFieldList();
}

// The whole page is loaded again to show the new name, which discards unapplied settings.
void frmLayer00Property::Command4_Click() {
    if (!validIndex()) return;
    frmLayerRename dialog(host(), host().MainWindow());
    dialog.LayerIndex = LayerIndex;
    dialog.Form_Load();
    RunModal(dialog);
    LoadPage();
}

// The page lives on the stack; exec returns once it is closed, so it is not destroyed while shown.
void ShowLayerProperty(PageHost& host, std::int32_t layerIndex) {
    frmLayer00Property page(host, host.MainWindow());
    page.LayerIndex = layerIndex;
    page.Form_Load();
    page.exec();
}

}  // namespace dorn
