/*
 * Runs the two dialogs that put a layer into a group of the layer tree, one for a new layer and
 * one for a copy of an existing one. The path or index must be set before Form_Load, which
 * proposes a code and shows the target group; cmdOk_Click then hands the values to modLayerManage.
 * When AddLayer or CopyLayer reports failure the dialog stays open with its input; otherwise the
 * change is announced and the dialog closes. Under the raster group, a raster number takes the
 * place of the shape type and the random colour.
 */
#include "app/startup/project_events.h"
#include "app/startup/form_support.h"
#include "app/layerprops/layers/frmLayerAdd.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <cmath>

#include "app/layerprops/layers/layer_names.h"
#include "app/layerprops/layers/modLayerManage.h"
#include "app/layers/rasters/modRaster.h"
#include "app/startup/modFunc.h"
#include "common/ui/button_row.h"
#include "common/ui/messagebox.h"

namespace dorn {

namespace {

namespace G = modGlobal;

using dorn::form_units::q;

QLineEdit* shadedReadOnlyBox() {
    auto* box = new QLineEdit;
    box->setReadOnly(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    box->setPalette(p);
    return box;
}

std::string nextAddCode() { return "ADD" + modFunc::GetNextLayerCode("ADD", 0); }

// Each channel is rounded to 0 to 255 and packed with red in the lowest byte: red 255, green 128,
// blue 0 gives 255 + 128 * 256 = 33023.
std::int32_t randomColour() {
    auto* rng = QRandomGenerator::global();
    const auto channel = [&] { return static_cast<std::int32_t>(std::lround(rng->generateDouble() * 255)); };
    const std::int32_t r = channel(), g = channel(), b = channel();
    return r | g << 8 | b << 16;
}

// True means refused: the callers stop there and the dialog stays open.
bool refuseEmptyName(const QLineEdit* box) {
    if (!box->text().isEmpty()) return false;
    ui::MsgBox("レイヤ名を入力してください。", ui::OkOnly, G::MainTitle);
    return true;
}

}  // namespace

frmLayerAdd::frmLayerAdd(PageHost& host, QWidget* owner) : QDialog(owner), host_(host) {
    setWindowTitle("レイヤの追加");
    setModal(true);
    cmbLayType = new QComboBox;
    txtLName = shadedReadOnlyBox();
    txtLCode = shadedReadOnlyBox();
    txtNewName = new QLineEdit;
    cmdOk = new QPushButton("OK");
    cmdCancel = new QPushButton("キャンセル");
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("レイヤ種別", cmbLayType);
    form->addRow("追加する階層", txtLName);
    form->addRow("レイヤコード:", txtLCode);
    form->addRow("レイヤ名", txtNewName);
    top->addLayout(form);
    top->addLayout(ui::ButtonRow({cmdOk, cmdCancel}));
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The path must be the raster group itself with its closing dot; a path further down counts as an
// ordinary layer group.
bool frmLayerAdd::rasterMode() const { return NodePath == std::string(layerNames::kRasterGroup) + "."; }

void frmLayerAdd::Form_Load() {
    cmbLayType->clear();
    if (!rasterMode()) {
        // The order fixes the type number: cmdOk_Click passes the index plus 1, so 面 at index 2 is
        // type 3, and CopyKindText uses the same numbers.
        cmbLayType->addItems({"点", "線", "面", "円"});
        txtLCode->setText(q(nextAddCode()));
    } else {
        cmbLayType->addItem("ラスタ");
        // Kept in a member because cmdOk_Click passes on the number, while the box shows only the
        // code made from it.
        CodeNumber = G::RasterSettings.UBound() + 1;
        txtLCode->setText(q(modRaster::MakeRasterCode(CodeNumber)));
    }
    cmbLayType->setCurrentIndex(0);
    GroupPrefix = layerNames::GroupPrefixOf(NodePath);
    txtLName->setText(q(GroupPrefix));
    txtNewName->clear();
}

bool frmLayerAdd::cmdOk_Click() {
    if (refuseEmptyName(txtNewName)) return false;
    const std::string name = txtNewName->text().toStdString();
    if (rasterMode()) {
        modLayerManage::AddRasterLayer(CodeNumber, name);
    } else {
        const auto type = static_cast<std::int16_t>(cmbLayType->currentIndex() + 1);
        if (!modLayerManage::AddLayer(host_.Map(), txtLCode->text().toStdString(), type, GroupPrefix, name,
                                      randomColour()))
            return false;
    }
    emit Events().layersChanged();
    accept();
    return true;
}

std::string CopyKindText(std::int16_t type) {
    static const char* const kTexts[] = {"", "点", "線", "面", "円", "文字"};
    // The range is tested before the lookup, so a type outside 1 to 5 gives "" and does not read
    // past the table.
    return type >= 1 && type <= 5 ? kTexts[type] : "";
}

frmLayerCopy::frmLayerCopy(PageHost& host, QWidget* owner) : QDialog(owner), host_(host) {
    setWindowTitle("レイヤの複製");
    setModal(true);
    txtLayType = shadedReadOnlyBox();
    txtLName = shadedReadOnlyBox();
    txtLCode = shadedReadOnlyBox();
    txtNewName = new QLineEdit;
    lblNote = new QLabel("※注意\nレイヤ複製機能では、サブレイヤ・ラベル・外部リンクテーブル・画像リンク・外部アプリリン"
                         "クの内容はコピーされませんので、御注意下さい。");
    lblNote->setWordWrap(true);
    cmdOk = new QPushButton("OK");
    cmdCancel = new QPushButton("キャンセル");
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("レイヤ種別", txtLayType);
    form->addRow("追加する階層", txtLName);
    form->addRow("レイヤコード:", txtLCode);
    form->addRow("レイヤ名", txtNewName);
    top->addLayout(form);
    top->addWidget(lblNote);
    top->addLayout(ui::ButtonRow({cmdOk, cmdCancel}));
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmLayerCopy::Form_Load() {
    txtLCode->setText(q(nextAddCode()));
    const bool valid = LayerIndex >= 1 && LayerIndex <= G::Layers.UBound();
    txtLayType->setText(valid ? q(CopyKindText(G::Layers[static_cast<std::size_t>(LayerIndex)].Type)) : QString());
    GroupPrefix = layerNames::GroupPrefixOf(LayerFullName);
    txtLName->setText(q(GroupPrefix));
    // The proposal is worked out on the full name, group included, and only its last part goes
    // into the box; cmdOk_Click passes GroupPrefix separately.
    const std::string proposal = layerNames::UniqueName(LayerFullName, modLayerManage::LayerNames());
    txtNewName->setText(q(layerNames::LeafOf(proposal)));
}

// Without an open project nothing is copied and the dialog stays open.
bool frmLayerCopy::cmdOk_Click() {
    if (refuseEmptyName(txtNewName)) return false;
    if (!G::ProjDb) return false;
    BusyCursor busy;
    if (!modLayerManage::CopyLayer(host_.Map(), *G::ProjDb, LayerIndex, txtLCode->text().toStdString(), GroupPrefix,
                                   txtNewName->text().toStdString()))
        return false;
    emit Events().layersChanged();
    accept();
    return true;
}

}  // namespace dorn
