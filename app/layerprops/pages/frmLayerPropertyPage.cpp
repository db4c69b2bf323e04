/*
 * Provides the common frame of the layer pages and opens the right page for a layer's type.
 * CreateFeaturePage builds the page, sets LayerIndex and then calls LoadPage, which fills the
 * shared controls and lets the page fill its own through LoadOwn. cmdApply_Click goes the other
 * way: controls into a copy, copy into G::Layers, table to the map, and last the signals to the
 * rest of the program. G::Layers is shared state, addressed from 1.
 */
#include "app/layerprops/pages/frmLayerPropertyPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>

#include "app/layerprops/pages/frmLayer01Property.h"
#include "app/layerprops/pages/frmLayer02Property.h"
#include "app/layerprops/pages/frmLayer0304Property.h"
#include "app/layerprops/pages/frmLayer05Property.h"
#include "app/layerprops/pages/frmLayer10Property.h"
#include "app/layerprops/pages/frmLayerDataCmp.h"
#include "app/layerprops/pages/modLayerPages.h"
#include "app/layerprops/sublayers/color_swatch.h"
#include "app/layerprops/sublayers/modStyleCatalog.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/modFunc.h"
#include "common/ui/button_row.h"
#include "common/ui/dialogs.h"
#include "common/ui/numberbox.h"
#include "common/vb/error.h"
#include "mapcontrol/view/control/ikelvra4.h"
#include "app/startup/main_services.h"
#include "app/startup/project_events.h"

namespace dorn {

mapcontrol::IKelvra4& PageHost::Map() { return Services()->map(); }
QWidget* PageHost::MainWindow() { return Services()->ownerWindow(); }
void PageHost::SetSelectionEnabled() { Services()->SetSelectionEnabled(); }
void PageHost::SetAddFigureEnabled(bool enabled) { Services()->SetAddFigureButton("", enabled); }
namespace G = modGlobal;

// Creates picColor but places it in no layout; each page puts it where it belongs in body(). The
// base constructor runs first, so the shared controls and body_ exist when a page's constructor
// uses them.
LayerPropertyPage::LayerPropertyPage(PageHost& host, const QString& caption, PageTraits traits, QWidget* parent)
    : QDialog(parent), host_(host), traits_(traits) {
    setWindowTitle(caption);
    setModal(true);
    txtLCode = new QLineEdit;
    txtLName = new QLineEdit;
    txtLCode->setReadOnly(true);
    txtLName->setReadOnly(true);
    picColor = new ColorSwatch;
    // Wide enough for every value an entry can hold, so each stored value loads.
    constexpr double kLong = std::numeric_limits<std::int32_t>::max();
    imShowIndex = NewNumberBox("####0", -kLong - 1, kLong);
    imShowMin = NewNumberBox("########0", -kLong - 1, kLong);
    imShowMax = NewNumberBox("########0", -922337203685477.0, 922337203685477.0);
    for (auto* b : {imShowMin, imShowMax}) b->setMinimumWidth(fontMetrics().horizontalAdvance("0000000000") + 12);
    cmdApply = new QPushButton("適用(&A)");
    cmdCancel = new QPushButton("閉じる(&C)");

    auto* top = new QVBoxLayout(this);
    auto* names = new QFormLayout;
    addRow(names, "レイヤコード:", txtLCode);
    addRow(names, "レイヤ名:", txtLName);
    top->addLayout(names);
    body_ = new QVBoxLayout;
    top->addLayout(body_);

    fraMisc = new QGroupBox;
    auto* misc = new QFormLayout(fraMisc);
    // Without this trait both pointers stay null, so any use of them has to test the trait or the
    // pointer first.
    if (traits_.selectFlags) {
        chkActive = new QCheckBox("選択可能(&L)");
        chkEdit = new QCheckBox("編集可能(&E)");
        auto* flags = new QHBoxLayout;
        flags->addWidget(chkActive);
        flags->addWidget(chkEdit);
        flags->addStretch();
        misc->addRow(flags);
    }
    addRow(misc, "表示順位:", imShowIndex);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel("1/"));
    range->addWidget(imShowMin);
    range->addWidget(new QLabel("～ 1/"));
    range->addWidget(imShowMax);
    misc->addRow("表示縮尺:", range);
    top->addWidget(fraMisc);

    top->addLayout(ui::ButtonRow({cmdApply, cmdCancel}));

    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(picColor, &ColorSwatch::Click, this, [this] { pickColour(picColor); });
    connect(imShowIndex, &ui::NumberBox::Change, this, [this] { IndexChanged = true; });
}

LayerPropertyPage::~LayerPropertyPage() = default;

void LayerPropertyPage::addRow(QFormLayout* form, const QString& label, QWidget* field) {
    auto* l = new QLabel(label);
    l->setBuddy(field);
    form->addRow(l, field);
}

QPushButton* LayerPropertyPage::thinningButton() {
    auto* b = new QPushButton("座標点の間引き処理(&C)...");
    // LayerIndex is read at the click, not here: pages call this from their constructors, before
    // the index is set.
    connect(b, &QPushButton::clicked, this, [this] { ShowVertexThinning(host_.Map(), LayerIndex, this); });
    return b;
}

void LayerPropertyPage::pickColour(ColorSwatch* swatch) {
    // Without a valid colour from the dialog the swatch keeps the one it has.
    if (const auto c = ui::chooseColor(this, ToQColor(swatch->color())); c && c->isValid())
        swatch->setColor(FromQColor(*c));
}

bool LayerPropertyPage::validIndex() const { return LayerIndex >= 1 && LayerIndex <= G::Layers.UBound(); }
// Does no range check itself, so callers test validIndex() first; the default of -1 would become a
// huge index in the cast. The reference points into the shared table, and writing through it
// changes the layer.
LayerEntry& LayerPropertyPage::entry() const { return G::Layers[static_cast<std::size_t>(LayerIndex)]; }

void LayerPropertyPage::LoadPage() {
    if (!validIndex()) return;
    const LayerEntry& e = entry();
    txtLCode->setText(QString::fromStdString(e.Code));
    txtLName->setText(QString::fromStdString(e.Name));
    imShowIndex->setValue(e.Index);
    LoadOwn(e);
    picColor->setColor(e.Color);
    imShowMin->setValue(e.MinScale);
    imShowMax->setValue(e.MaxScale.toDouble());
    if (chkActive) chkActive->setChecked(e.IsActive);
    if (chkEdit) chkEdit->setChecked(e.IsEdit);
    // Has to come last: setting imShowIndex above can fire Change, which would make an untouched
    // page look reordered.
    IndexChanged = false;
}

bool LayerPropertyPage::cmdApply_Click() {
    if (!validIndex()) return false;
    BusyCursor busy;
    LayerEntry& stored = entry();
    LayerEntry next = stored;
    bool treeChanged = false, clearSelection = false;
    try {
        // Every box is read into a copy first; the entry changes only when all could be.
        next.Color = picColor->color();
        treeChanged = next.Color != stored.Color;
        next.Index = ReadLong(*imShowIndex);
        next.MinScale = ReadLong(*imShowMin);
        next.MaxScale = ReadCurrency(*imShowMax);
        // The trait test also guards the two pointers, which are null without it. The selection is
        // cleared only when a selectable layer stops being so, not when it already was
        // unselectable.
        if (traits_.selectFlags && stored.Type < 5) {
            clearSelection = stored.IsActive && !chkActive->isChecked();
            next.IsActive = chkActive->isChecked();
            next.IsEdit = chkEdit->isChecked();
        }
        StoreOwn(stored, next, treeChanged);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
    // Writes through the reference into G::Layers. This must precede ApplyLayerSettings, which is
    // given only the index and not the new values. A map error further down returns false, but the
    // entry keeps what was stored here.
    stored = next;
    auto& map = host_.Map();
    try {
        if (clearSelection) {
            map.KvrResetActiveAll();
            map.KvrReDraw();
            host_.SetSelectionEnabled();
        }
        modBridge::ApplyLayerSettings(map, LayerIndex, true);
        if (IndexChanged) {
            // One layer's new place is applied by re-sending every layer's index.
            for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
                const LayerEntry& e = G::Layers[static_cast<std::size_t>(i)];
                if (!e.Code.empty()) map.KvrSetLayIndex(e.Code, e.Index);
            }
            map.KvrSortLayer();
            map.KvrReDraw();
        }
        if (treeChanged) emit Events().layersChanged();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
    // The layer is already stored and on the map by now, so a failure in either of these two steps
    // is swallowed and contentChanged still goes out.
    try {
        if (traits_.addFigureButton) host_.SetAddFigureEnabled(stored.IsEdit);
    } catch (...) {
    }
    try {
        AfterApply(stored);
    } catch (...) {
    }
    emit Events().contentChanged();
    return true;
}

}  // namespace dorn

// ---- the kind pages, opened by layer kind ----

namespace dorn::modLayerPages {

// Gives null for an index off the table and for a type without a page here; otherwise the caller
// owns a page that is filled and ready to show.
std::unique_ptr<LayerPropertyPage> CreateFeaturePage(PageHost& host, std::int32_t layerIndex, QWidget* owner) {
    if (layerIndex < 1 || layerIndex > modGlobal::Layers.UBound()) return nullptr;
    std::unique_ptr<LayerPropertyPage> page;
    switch (modGlobal::Layers[static_cast<std::size_t>(layerIndex)].Type) {
    case 1: page = std::make_unique<frmLayer01Property>(host, owner); break;
    case 2: page = std::make_unique<frmLayer02Property>(host, owner); break;
    case 3:
    case 4: page = std::make_unique<frmLayer0304Property>(host, owner); break;
    case 5: page = std::make_unique<frmLayer05Property>(host, owner); break;
    case 10: page = std::make_unique<frmLayer10Property>(host, owner); break;
    default: return nullptr;
    }
    page->LayerIndex = layerIndex;
    // Cannot move into the base constructor: LoadPage calls the virtual LoadOwn, which needs the
    // finished page, and does nothing until LayerIndex is valid.
    page->LoadPage();
    return page;
}

// True means a page was shown, not that anything was applied. exec() blocks until the page closes,
// and the unique_ptr then deletes it, so closed pages do not pile up under the owner.
bool ShowFeaturePage(PageHost& host, std::int32_t layerIndex, QWidget* owner) {
    auto page = CreateFeaturePage(host, layerIndex, owner);
    if (!page) return false;
    page->exec();
    return true;
}

}  // namespace dorn::modLayerPages
