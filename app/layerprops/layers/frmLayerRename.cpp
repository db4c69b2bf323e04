/*
 * Runs the rename dialogs for a layer, a group and a raster layer, and the dialog that moves a
 * layer to another group. The opener sets the index, full name or key first and then calls
 * Form_Load, which fills the boxes from it. The three renames share the window and OK handling of
 * RenameDialog and differ in their captions, their Form_Load and the modLayerManage call behind
 * rename. In all four dialogs modLayerManage answers with a refusal text, shown while the dialog
 * stays open, or with an empty text, after which layersChanged is emitted and the dialog closes.
 */
#include "app/startup/project_events.h"
#include "app/startup/form_support.h"
#include "app/layerprops/layers/frmLayerRename.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/layerprops/layers/layer_names.h"
#include "app/layerprops/layers/modLayerManage.h"
#include "common/dao/dao.h"
#include "common/ui/button_row.h"
#include "common/ui/messagebox.h"

namespace dorn {

namespace {

namespace G = modGlobal;

using dorn::form_units::q;

// The box is made without a parent; it comes to belong to the dialog, and is deleted with it, once
// the form layout is installed there.
QLineEdit* readOnlyBox() {
    auto* box = new QLineEdit;
    box->setReadOnly(true);
    return box;
}

}  // namespace

RenameDialog::RenameDialog(PageHost& host, QWidget* owner, const QString& caption, const QString& nameLabel,
                           const QString& newLabel, bool withCode)
    : QDialog(owner), host_(host) {
    setWindowTitle(caption);
    setModal(true);
    // Without a code box txtLCode stays null, so only a dialog built with withCode may fill it in
    // Form_Load.
    if (withCode) txtLCode = readOnlyBox();
    txtLName = readOnlyBox();
    txtNewName = new QLineEdit;
    cmdOk = new QPushButton("OK");
    cmdCancel = new QPushButton("キャンセル");
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    if (txtLCode) form->addRow("レイヤコード:", txtLCode);
    form->addRow(nameLabel, txtLName);
    form->addRow(newLabel, txtNewName);
    top->addLayout(form);
    top->addLayout(ui::ButtonRow({cmdOk, cmdCancel}));
    // The virtual rename behind this click runs after construction, so it reaches the derived
    // dialog's version.
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The result says whether the dialog closed, not whether something was renamed. An empty name
// counts as a cancel: nothing is changed, no signal goes out, and the answer is still true.
bool RenameDialog::cmdOk_Click() {
    const std::string name = txtNewName->text().toStdString();
    if (name.empty()) {
        reject();
        return true;
    }
    const std::string refusal = rename(name);
    if (!refusal.empty()) {
        ui::MsgBox(refusal, ui::OkOnly, G::MainTitle);
        return false;
    }
    emit Events().layersChanged();
    accept();
    return true;
}

frmLayerRename::frmLayerRename(PageHost& host, QWidget* owner)
    : RenameDialog(host, owner, "レイヤ名称の変更", "レイヤ名（階層表示）", "新レイヤ名", true) {}

void frmLayerRename::Form_Load() {
    // Layer indexes count from 1. With an index out of range the boxes stay empty, and OK on the
    // empty name merely closes the dialog.
    if (LayerIndex < 1 || LayerIndex > G::Layers.UBound()) return;
    const LayerEntry& e = G::Layers[static_cast<std::size_t>(LayerIndex)];
    txtLCode->setText(q(e.Code));
    txtLName->setText(q(e.Name));
    // Only the last part is offered for editing: "A.B.x" gives "x", while the box above shows the
    // whole path.
    txtNewName->setText(q(layerNames::LeafOf(e.Name)));
}

std::string frmLayerRename::rename(const std::string& newName) {
    return modLayerManage::RenameLayer(LayerIndex, newName);
}

frmLayerGrpRename::frmLayerGrpRename(PageHost& host, QWidget* owner)
    : RenameDialog(host, owner, "階層グループ名称の変更", "階層表示", "新階層グループ名", false) {}

void frmLayerGrpRename::Form_Load() {
    txtLName->setText(q(NodeKey));
    txtNewName->setText(q(layerNames::LeafOf(NodeKey)));
}

std::string frmLayerGrpRename::rename(const std::string& newName) {
    return modLayerManage::RenameGroup(NodeKey, newName);
}

frmLayerRasterRename::frmLayerRasterRename(PageHost& host, QWidget* owner)
    : RenameDialog(host, owner, "ラスタ名称の変更", "階層表示", "新ラスタ名", false) {}

void frmLayerRasterRename::Form_Load() {
    // For a key without the raster head RasterNameOfKey gives an empty name, so OK then closes
    // without renaming.
    txtLName->setText(q(NodeKey));
    // The whole stored name, which may hold ".".
    txtNewName->setText(q(layerNames::RasterNameOfKey(NodeKey)));
}

std::string frmLayerRasterRename::rename(const std::string& newName) {
    return modLayerManage::RenameRaster(NodeKey, newName);
}

namespace {
// cmdOk_Click knows this entry by its position 0, not by its text, so it has to stay first in the
// list.
const char* const kTopLevelEntry = "（最上位層に新しいグループを作成して移動）";
const char* const kMakeGroup = "<< 移動先に階層を作成する";
const char* const kCancelGroup = ">> 階層作成を取り消し";
}  // namespace

frmLayerGrpMove::frmLayerGrpMove(PageHost& host, QWidget* owner) : QDialog(owner), host_(host) {
    setWindowTitle("レイヤ階層の移動");
    setModal(true);
    txtNewName = readOnlyBox();
    txtLName = readOnlyBox();
    txtLCode = readOnlyBox();
    cmbLayType = new QComboBox;
    cmdGrpAdd = new QPushButton(kMakeGroup);
    Frame1 = new QGroupBox("移動先に追加する階層グループ名");
    txtAddGrp = new QLineEdit;
    auto* frame = new QVBoxLayout(Frame1);
    frame->addWidget(txtAddGrp);
    frame->addWidget(new QLabel("※この階層グループの下に移動されます。"));
    Frame1->hide();
    cmdOk = new QPushButton("OK");
    cmdCancel = new QPushButton("キャンセル");
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("レイヤ名", txtNewName);
    form->addRow("元の階層グループ", txtLName);
    form->addRow("レイヤコード:", txtLCode);
    auto* dest = new QHBoxLayout;
    dest->addWidget(cmbLayType, 1);
    dest->addWidget(cmdGrpAdd);
    form->addRow("移動先の階層グループ", dest);
    top->addLayout(form);
    top->addWidget(Frame1);
    top->addLayout(ui::ButtonRow({cmdOk, cmdCancel}));
    connect(cmdGrpAdd, &QPushButton::clicked, this, [this] { cmdGrpAdd_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The names are collected first and the groups added after the loop, so a read that throws leaves
// the top-level entry alone in the list. Without an open project that entry is also the only one.
void frmLayerGrpMove::FillGroupList() {
    cmbLayType->clear();
    cmbLayType->addItem(kTopLevelEntry);
    if (!G::ProjDb) return;
    // The layer table as last saved, in its order.
    std::vector<std::string> names;
    auto rs = G::ProjDb->OpenRecordset("SELECT * FROM [T_レイヤ] ORDER BY [No]");
    for (; !rs->Eof(); rs->MoveNext()) {
        const auto v = rs->Get("Name");
        // A Null name becomes an empty one, which GroupList passes over.
        names.push_back(v.IsNull() ? std::string() : v.toString());
    }
    rs->Close();
    for (const auto& g : layerNames::GroupList(names)) cmbLayType->addItem(q(g));
}

void frmLayerGrpMove::Form_Load() {
    try {
        FillGroupList();
    } catch (const std::exception&) {
        // The list keeps the groups read so far.
    }
    cmbLayType->setCurrentIndex(0);
    // The prefix keeps its closing dot: "A.B.x" shows "A.B." here and "x" as the layer name.
    txtLName->setText(q(layerNames::GroupPrefixOf(LayerFullName)));
    txtNewName->setText(q(layerNames::LeafOf(LayerFullName)));
    if (LayerIndex >= 1 && LayerIndex <= G::Layers.UBound())
        txtLCode->setText(q(G::Layers[static_cast<std::size_t>(LayerIndex)].Code));
}

void frmLayerGrpMove::cmdGrpAdd_Click() {
    // Cleared on opening and on cancelling alike. cmdOk_Click reads this box whether or not the
    // frame is shown, so a text left behind after a cancel would still be appended to the
    // destination.
    txtAddGrp->clear();
    if (Frame1->isHidden()) {
        Frame1->show();
        cmdGrpAdd->setText(kCancelGroup);
        txtAddGrp->setFocus();
    } else {
        Frame1->hide();
        cmdGrpAdd->setText(kMakeGroup);
    }
}

// The destination is the chosen group, the typed group, or both joined: "A.B" with "C" typed gives
// "A.B.C". The top level has no group of its own to move into, so there a typed name is required.
bool frmLayerGrpMove::cmdOk_Click() {
    const std::string added = txtAddGrp->text().toStdString();
    std::string destination;
    // Also takes in -1, no selection, which is handled like the top-level entry.
    if (cmbLayType->currentIndex() <= 0) {
        if (added.empty()) {
            ui::MsgBox("最上位層に移動する場合は階層作成指定をおこなってください。", ui::OkOnly, G::MainTitle);
            return false;
        }
        destination = added;
    } else {
        destination = cmbLayType->currentText().toStdString();
        if (!added.empty()) destination.append(".").append(added);
    }
    // The top-level branch has already asked for a name, so only a list entry with empty text gets
    // here; it closes the dialog like a cancel.
    if (destination.empty()) {
        reject();
        return true;
    }
    const std::string refusal = modLayerManage::MoveLayer(LayerIndex, destination);
    if (!refusal.empty()) {
        ui::MsgBox(refusal, ui::OkOnly, G::MainTitle);
        return false;
    }
    emit Events().layersChanged();
    accept();
    return true;
}

}  // namespace dorn
