/*
 * Builds and runs the dialog frame that the layer property pages share, with helpers for number
 * boxes, anchor buttons and colours. A page's constructor puts its own fields into body();
 * LayerIndex must then be set before LoadPage copies the entry into the widgets, calling LoadOwn
 * on the way. An apply goes the other way: widgets into a copy of the entry, StoreOwn for the
 * page's part, the copy into G::Layers, then the map control and AfterApply. PageHost passes its
 * calls on to the main services.
 */
#include "app/layerprops/pages/LayerPropertyPage.h"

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

#include "app/layerprops/pages/frmLayerDataCmp.h"
#include "app/layerprops/sublayers/frmLayerSubLayer.h"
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
namespace {

namespace G = modGlobal;

// An empty box raises a type mismatch here, so the Read functions below never invent a number for
// it. The apply catches the error while it still works on a copy.
double present(const ui::NumberBox& box) {
    const auto v = box.value();
    if (!v) throw vb::Error(vb::TypeMismatch);
    return *v;
}

}  // namespace

ui::NumberBox* NewNumberBox(const char* format, double min, double max) {
    auto* b = new ui::NumberBox;
    b->setFormat(format);
    b->setRange(min, max);
    return b;
}

// The limits are those of a signed 16-bit integer, the type ReadInteger returns.
ui::NumberBox* NewIntegerBox() { return NewNumberBox("####0", -32768, 32767); }

// The grid fills column by column: k % 3 is the row and k / 3 the column, so position 5 sits in
// the bottom row of the middle column. The button's id in the group and its array index are both
// the stored position.
void AddAnchorButtons(QGroupBox* frame, std::array<QRadioButton*, 9>& buttons) {
    auto* grid = new QGridLayout(frame);
    auto* group = new QButtonGroup(frame);
    for (int k = 0; k < 9; ++k) {
        auto*& b = buttons[static_cast<std::size_t>(k)];
        b = new QRadioButton(modStyleCatalog::kAnchors[k]);
        group->addButton(b, k);
        grid->addWidget(b, k % 3, k / 3);
    }
}

// An exclusive QButtonGroup does not let its checked button be unchecked, so exclusivity is lifted
// while all are cleared. A position outside 0 to 8 then leaves none checked. The buttons must
// already have their group from AddAnchorButtons.
void CheckAnchor(const std::array<QRadioButton*, 9>& buttons, int position) {
    QButtonGroup* group = buttons[0]->group();
    group->setExclusive(false);
    for (auto* b : buttons) b->setChecked(false);
    group->setExclusive(true);
    if (position >= 0 && position <= 8) buttons[static_cast<std::size_t>(position)]->setChecked(true);
}

// No checked button gives nullopt, which lets a caller keep a stored position that has no button
// here.
std::optional<std::int16_t> CheckedAnchor(const std::array<QRadioButton*, 9>& buttons) {
    for (int k = 0; k < 9; ++k)
        if (buttons[static_cast<std::size_t>(k)]->isChecked()) return static_cast<std::int16_t>(k);
    return std::nullopt;
}

// Qt keeps override cursors on a stack, so each set needs its restore; tying the pair to an
// object's lifetime covers early returns and exceptions too.
BusyCursor::BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }

std::int16_t ReadInteger(const ui::NumberBox& box) { return vb::CInt(present(box)); }
std::int32_t ReadLong(const ui::NumberBox& box) { return vb::CLng(present(box)); }
double ReadDouble(const ui::NumberBox& box) { return present(box); }
vb::Currency ReadCurrency(const ui::NumberBox& box) { return vb::Currency::fromDouble(present(box)); }

// Red is in the lowest byte, then green, then blue: 33023 (0x0080FF) becomes red 255, green 128,
// blue 0, and FromQColor packs it back to 33023. Bits above the third byte are dropped.
QColor ToQColor(std::int32_t c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }
std::int32_t FromQColor(const QColor& c) { return c.red() | c.green() << 8 | c.blue() << 16; }

// picColor is created here but put in no layout; a page that offers the colour places it with
// addRow. chkActive and chkEdit are made only with selectFlags, which is why LoadPage tests them
// before use.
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
    // kLong is a double, so -kLong - 1 reaches -2147483648 without integer overflow.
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
    // LoadPage fills this box as well and therefore clears the flag afterwards.
    connect(imShowIndex, &ui::NumberBox::Change, this, [this] { IndexChanged = true; });
}

LayerPropertyPage::~LayerPropertyPage() = default;

void LayerPropertyPage::addRow(QFormLayout* form, const QString& label, QWidget* field) {
    auto* l = new QLabel(label);
    l->setBuddy(field);
    form->addRow(l, field);
}

// The handler reads LayerIndex at the click, so the index may be set after the button is made.
QPushButton* LayerPropertyPage::thinningButton() {
    auto* b = new QPushButton("座標点の間引き処理(&C)...");
    connect(b, &QPushButton::clicked, this, [this] { ShowVertexThinning(host_.Map(), LayerIndex, this); });
    return b;
}

// Changes the swatch alone; the entry takes the colour on the next apply. A cancelled choice keeps
// the old colour.
void LayerPropertyPage::pickColour(ColorSwatch* swatch) {
    if (const auto c = ui::chooseColor(this, ToQColor(swatch->color())); c && c->isValid())
        swatch->setColor(FromQColor(*c));
}

// Layers counts from 1 here, so index 0 is refused, as is every index while UBound is 0.
bool LayerPropertyPage::validIndex() const { return LayerIndex >= 1 && LayerIndex <= G::Layers.UBound(); }
// Makes no check of its own: call validIndex first. The result refers to the shared array element,
// so writing to it changes the layer.
LayerEntry& LayerPropertyPage::entry() const { return G::Layers[static_cast<std::size_t>(LayerIndex)]; }

// Colour and scales are set after LoadOwn, so a page cannot preset them there. An invalid index
// leaves the widgets as they were.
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
    IndexChanged = false;
}

// Returns false for an invalid index, an unreadable box or a failed map call. In the last case the
// entry already holds the new values, since it is stored before the map is told.
bool LayerPropertyPage::cmdApply_Click() {
    if (!validIndex()) return false;
    BusyCursor busy;
    LayerEntry& stored = entry();
    LayerEntry next = stored;
    bool treeChanged = false, clearSelection = false;
    try {
        // Every box is read into a copy first; the entry changes only when all could be.
        next.Color = picColor->color();
        // The page's StoreOwn may still raise this flag for changes of its own, such as a new
        // symbol.
        treeChanged = next.Color != stored.Color;
        next.Index = ReadLong(*imShowIndex);
        next.MinScale = ReadLong(*imShowMin);
        next.MaxScale = ReadCurrency(*imShowMax);
        // Types 5 and up keep their stored flags. The selection is cleared only when an active
        // layer becomes inactive, so the old flag is compared before the copy is stored.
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
    // stored refers into G::Layers, so this line is the commit. It must precede the calls below,
    // which are given the index or walk the array rather than receive the copy.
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
            // Sorting waits until the loop has sent all the indexes, so the order is not built
            // from a mix of old and new ones.
            map.KvrSortLayer();
            map.KvrReDraw();
        }
        if (treeChanged) emit Events().layersChanged();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
    // By now the settings are stored and sent, so a failure in these last two steps does not fail
    // the apply. Each has its own try, so the first cannot skip the second.
    try {
        if (traits_.addFigureButton) host_.SetAddFigureEnabled(stored.IsEdit);
    } catch (...) {
    }
    try {
        AfterApply(stored);
    } catch (...) {
    }
    dorn::SetModified(true);
    return true;
}

}  // namespace dorn
