/*
 * Asks for an angle limit and a display scale, then thins every figure of one layer and shows the
 * point counts before and after. Command1_Click checks both inputs first, turns the scale into a
 * tolerance in map units, and hands both limits to ThinLayer. LayerIndex has to be set before the
 * button is used. The dialog stays open after a run, so a second run starts from the points the
 * first one left.
 */
#include "app/layerprops/pages/frmLayerDataCmp.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <limits>

#include "app/layerprops/pages/frmLayerPropertyPage.h"
#include "app/layerprops/pages/modLayerDataCmp.h"
#include "app/startup/modGlobal.h"
#include "common/ui/button_row.h"
#include "common/ui/messagebox.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn {
namespace {

namespace G = modGlobal;
namespace T = modLayerDataCmp;

const char* const kNote =
    "【注意】\r\n"
    "\r\n"
    "・間引き処理をおこなった後のデータは、あくまで表示用としてご利用くだ\r\n"
    "さい。\r\n"
    "\r\n"
    "・本機能を実行後のデータは、元データと比較して面積や延長の値が変\r\n"
    "化してしまいます。\r\n"
    "\r\n"
    "・本機能を実行後に保存をおこなうと、元のデータが更新されてしまいま\r\n"
    "すので、ご注意ください。\r\n";

}  // namespace

frmLayerDataCmp::frmLayerDataCmp(mapcontrol::IKelvra4& map, QWidget* parent) : QDialog(parent), map_(map) {
    setWindowTitle("座標データ間引き機能");
    setModal(true);
    Text3 = new QPlainTextEdit(QString::fromUtf8(kNote).replace("\r\n", "\n"));
    Text3->setReadOnly(true);
    Label2 = new QLabel("■角度（度）");
    txtKakudo = new QLineEdit("3.0");
    Label3 = new QLabel("（3頂点間の角度が指定角度以下の場合2つ目の頂点を間引きます。1～３度程度が最適となります。）");
    Label3->setWordWrap(true);
    Label1 = new QLabel("■表示縮尺");
    txtZoom = new QLineEdit("50000");
    Label4 = new QLabel("（指定した表示縮尺で遜色なく表示できる程度に頂点を間引きます。）");
    Label4->setWordWrap(true);
    Command1 = new QPushButton("間引き実行");
    Command2 = new QPushButton("キャンセル");

    auto* top = new QVBoxLayout(this);
    top->addWidget(Text3);
    top->addWidget(Label2);
    top->addWidget(txtKakudo);
    top->addWidget(Label3);
    top->addWidget(Label1);
    top->addWidget(txtZoom);
    top->addWidget(Label4);
    top->addLayout(ui::ButtonRow({Command1, Command2}));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, &QDialog::close);
}

bool frmLayerDataCmp::Command1_Click() {
    const auto angle = vb::parseNumber(txtKakudo->text().toStdString());
    if (!angle || !std::isfinite(*angle)) {
        ui::MsgBox("角度は数値で入力してください｡", ui::Exclamation);
        return false;
    }
    // The negated comparison also refuses NaN, for which every ordered comparison is false.
    // Testing the rounded value keeps the later cast to 32 bits in range.
    const auto scale = vb::parseNumber(txtZoom->text().toStdString());
    // A scale beyond the 32-bit range is no scale the view can have.
    if (!scale || !(std::fabs(vb::roundHalfEven(*scale)) <= std::numeric_limits<std::int32_t>::max())) {
        ui::MsgBox("縮尺は数値で入力してください｡", ui::Exclamation);
        return false;
    }
    if (LayerIndex < 1 || LayerIndex > G::Layers.UBound()) return false;
    const auto target = static_cast<std::int32_t>(vb::roundHalfEven(*scale));
    T::ThinningTotals totals;
    {
        // The inner block ends the busy cursor before the report box opens.
        BusyCursor busy;
        T::ThinningOptions options;
        // Directions are compared in whole degrees: with a limit of 3, segments at 10 and 12
        // degrees lose the vertex between them.
        options.angleLimit = *angle;
        if (target > 0) {
            QWidget* view = map_.widget();
            const std::int32_t w = view ? view->width() : 0;
            const double x0 = map_.KvrGetScreenPosX(0), x1 = map_.KvrGetScreenPosX(w);
            // One screen pixel at the target scale, in map units: 1000 pixels spanning 500 units
            // at zoom 10000 give 0.5 * 50000 / 10000 = 2.5. Without a view the width is 0, no
            // tolerance results, and 0.0 switches the scale pass off.
            options.tolerance = T::PixelTolerance(x0, x1, w, map_.get_Zoom(), target).value_or(0.0);
        }
        totals = T::ThinLayer(map_, G::Layers[static_cast<std::size_t>(LayerIndex)].Code, G::ProjMaxGroupNo, options);
    }
    ui::MsgBox(T::ReportText(totals), ui::OkOnly);
    return true;
}

void ShowVertexThinning(mapcontrol::IKelvra4& map, std::int32_t layerIndex, QWidget* owner) {
    frmLayerDataCmp dialog(map, owner);
    dialog.LayerIndex = layerIndex;
    dialog.exec();
}

}  // namespace dorn
