/*
 * Edits how one layer is labelled: the attribute field that supplies the text, the font and
 * colour, and whether only the labels are drawn. ShowLabelSettings sets LayerIndex and has
 * LoadLabelSettings copy the layer's entry into the controls before the dialog runs.
 * cmdApply_Click gathers the controls into a copy of that entry, stores it, and then brings the
 * map and the label layer into line. The chosen field is saved as a position, counted from 1 in
 * the order LabelFields lists the columns, with 0 for no labels.
 */
#include "app/layerprops/fields/frmLayerLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/layerprops/pages/FontFrame.h"
#include "app/layerprops/pages/frmLayerPropertyPage.h"
#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/button_row.h"
#include "common/ui/dialogs.h"
#include "common/ui/numberbox.h"
#include "mapcontrol/view/control/ikelvra4.h"
#include "app/startup/project_events.h"

namespace dorn {
namespace {

namespace G = modGlobal;

const char* const kDefaultFont = "ＭＳ Ｐゴシック";

}  // namespace

// The order must stay that of the table's columns, because a list index plus 1 is saved as the
// field number: column k = 2 is number 1. After a failed read the names gathered so far are
// dropped, so callers get all or none.
std::vector<std::string> LabelFields(const std::string& code) {
    std::vector<std::string> fields;
    if (!G::ProjDb) return fields;
    try {
        auto rs = G::ProjDb->OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + code),
                                           dao::RecordsetType::ForwardOnly);
        if (rs->Eof()) return fields;
        for (int k = 2; k < rs->FieldCount(); ++k) fields.push_back(rs->FieldName(k));
    } catch (const std::exception&) {
        fields.clear();
    }
    return fields;
}

// A stored name is returned without looking for it in fonts; only the default has to be listed
// there.
std::string LabelFontName(const std::string& stored, const std::vector<std::string>& fonts) {
    if (!stored.empty() && stored != "0") return stored;
    return std::find(fonts.begin(), fonts.end(), kDefaultFont) != fonts.end() ? kDefaultFont : std::string();
}

frmLayerLabel::frmLayerLabel(PageHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setWindowTitle("ラベル設定");
    setModal(true);
    chkLab = new QCheckBox("ラベルを表示する(&L)");
    lblAtr = new QLabel("対象属性");
    cmbAtr = new QComboBox;
    fraFont = new FontFrame;
    lblColor = new QLabel("色");
    picColor = new ColorSwatch;
    chkLabel = new QCheckBox("ラベルのみ表示（図形は表示しない）(&O)");
    cmdApply = new QPushButton("適用(&A)");
    cmdCancel = new QPushButton("閉じる(&C)");

    auto* top = new QVBoxLayout(this);
    top->addWidget(chkLab);
    auto* field = new QHBoxLayout;
    field->addWidget(lblAtr);
    field->addWidget(cmbAtr, 1);
    top->addLayout(field);
    top->addWidget(fraFont);
    auto* colour = new QHBoxLayout;
    colour->addWidget(lblColor);
    colour->addWidget(picColor);
    colour->addStretch();
    top->addLayout(colour);
    top->addWidget(chkLabel);
    top->addLayout(ui::ButtonRow({cmdApply, cmdCancel}));

    connect(chkLab, &QCheckBox::toggled, this, [this] { chkLab_Click(); });
    connect(picColor, &ColorSwatch::Click, this, [this] {
        if (const auto c = ui::chooseColor(this, ToQColor(picColor->color())); c && c->isValid())
            picColor->setColor(FromQColor(*c));
    });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
}

void frmLayerLabel::chkLab_Click() {
    const bool on = chkLab->isChecked();
    FontFrame& f = *fraFont;
    for (QWidget* w : std::initializer_list<QWidget*>{f.lblFont1, f.cmbFont, f.lblFStyle, f.txtFontStyle,
                                                      f.lstFontStyle, f.lblHeight, f.imHeight, f.lstHeight, f.lblFont,
                                                      f.chkULine, f.chkStrike, cmbAtr, lblAtr, f.chkWhite, lblColor,
                                                      picColor, chkLabel})
        w->setEnabled(on);
    for (auto* o : f.xOption3) o->setEnabled(on);
}

void frmLayerLabel::LoadLabelSettings() {
    if (LayerIndex < 1 || LayerIndex > G::Layers.UBound()) return;
    const LayerEntry& e = G::Layers[static_cast<std::size_t>(LayerIndex)];
    cmbAtr->clear();
    for (const auto& name : LabelFields(e.Code)) cmbAtr->addItem(QString::fromStdString(name));
    // A field number beyond the list selects none; the stored number stays until a field
    // is chosen.
    const int at = e.AtrLabNo == 0 ? 0 : e.AtrLabNo - 1;
    // Number 3 gives index 2, but -1 when the list has only two fields. With labels off the first
    // field is offered, unless the list is empty.
    cmbAtr->setCurrentIndex(at < cmbAtr->count() ? at : -1);
    chkLab->setChecked(e.AtrLabNo != 0);
    picColor->setColor(e.FontColor);
    // setChecked signals only a change, so a box already in the right state would leave the other
    // controls as they were; the direct call covers that case.
    chkLab_Click();
    fraFont->Fill(G::ScreenFontNames);
    fraFont->Load(e, LabelFontName(e.FontName, G::ScreenFontNames), e.FontSize == 0 ? 9 : e.FontSize);
    chkLabel->setChecked(e.IsLabelOnly);
}

bool frmLayerLabel::cmdApply_Click() {
    if (LayerIndex < 1 || LayerIndex > G::Layers.UBound()) return false;
    BusyCursor busy;
    LayerEntry& stored = G::Layers[static_cast<std::size_t>(LayerIndex)];
    // Works on a copy, so a value that Store rejects leaves the layer's entry untouched.
    LayerEntry next = stored;
    try {
        fraFont->Store(next);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
    const bool on = chkLab->isChecked();
    // No selection is index -1 and gives 0, which keeps the stored number and skips the rebuild of
    // the label layer.
    const int field = cmbAtr->currentIndex() + 1;
    if (!on) next.AtrLabNo = 0;
    else if (field > 0) next.AtrLabNo = field;
    next.FontColor = picColor->color();
    next.IsLabelOnly = chkLabel->isChecked();
    // ApplyLayerSettings is given only the index, so the entry must hold the new settings before
    // the map is updated. A map error is shown but does not take them back.
    stored = next;
    auto& map = host_.Map();
    try {
        if (!on) map.KvrDelLayDat(LabelLayerCode(stored.Code));
        else if (field > 0) modBridge::BuildLabelLayer(map, stored.Code, field);
        modBridge::ApplyLayerSettings(map, LayerIndex, true);
        emit Events().layersChanged();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
    emit Events().contentChanged();
    return true;
}

void ShowLabelSettings(PageHost& host, std::int32_t layerIndex) {
    frmLayerLabel dialog(host, host.MainWindow());
    dialog.LayerIndex = layerIndex;
    {
        BusyCursor busy;
        // Lets waiting repaints happen before the load without accepting clicks or keys. The end
        // of the block drops the busy cursor before the dialog opens.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        dialog.LoadLabelSettings();
    }
    dialog.exec();
}

}  // namespace dorn
