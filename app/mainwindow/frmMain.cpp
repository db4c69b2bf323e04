/*
 * Builds the main window round the map control and runs its commands. Menu items and toolbar
 * buttons are created first with object names, then connected by name, and the procedures
 * themselves keep the check marks and pressed states. Load puts the control and the saved toolbar
 * layout into their starting state; opening and closing a project then shows or resets the map.
 * ArrangeMainWindow works in twips and converts to pixels when it places the widgets. SetRunMode
 * moves the window from one map mode to another, and an application-wide event filter supplies the
 * keys and mouse buttons.
 */
#include "app/mainwindow/frmMain.h"

#include "app/import/modImport.h"
#include "app/import/open_data_file.h"
#include "app/startup/form_support.h"
#include "app/startup/frmWait.h"
#include "app/startup/project_events.h"
#include "app/startup/project_file.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <algorithm>
#include <set>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/attributes/sheet/frmSheet.h"
#include "app/attributes/sheet/modSheet.h"
#include "app/layerprops/layers/frmLoadOption.h"
#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/layers/rasters/modRaster.h"
#include "app/layers/tree/frmLayer.h"
#include "app/mainwindow/canvas.h"
#include "app/mainwindow/coolbar.h"
#include "app/mainwindow/measures/frmScale.h"
#include "app/mainwindow/measures/main_host.h"
#include "app/mainwindow/measures/modNavi.h"
#include "app/mainwindow/measures/modScale.h"
#include "app/startup/dialogs/frmAbout.h"
#include "app/startup/modDB.h"
#include "app/startup/project/frmNewDocument.h"
#include "app/startup/project/modProject.h"
#include "app/startup/project/modProjectCommands.h"
#include "common/ui/dialogs.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/com/registry.h"
#include "common/ui/messagebox.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"
#include "mapcontrol/files/line_type_file.h"
#include "mapcontrol/store/map_data_store.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace dorn::mainwindow {

using modGlobal::AppPath;

namespace {

// The bar numbers 0 to 4 are also used by the button table, the names of the switch items and the
// saved Index entries, so changing the order changes the meaning of layouts already saved.
constexpr int kToolBars = 5;
const char* const kToolBarSwitchCaptions[kToolBars] = {"ファイル バー(&F)", "情報ツール バー(&I)", "計測 バー(&A)",
                                                         "マップ バー(&M)", "図形編集 バー(&E)"};

// The scale drop-down of the button "Scale".
const int kScaleDenominators[] = {100,   250,   500,    1000,   1500,    2000,    2500,   5000,
                                  10000, 25000, 50000, 100000, 500000, 1000000, 5000000};

// Ties a run mode to the names of its menu item and button, so that SetRunMode can move the marks
// in one loop. When cross is set, the cross cursor is put on after the mode's steps have run.
struct RunModeRow {
    std::int16_t mode;
    const char* status;
    const char* item;
    const char* key;  // empty: no button
    bool cross;
};

// The item and key texts must match the names given in buildMenus and buildToolBars, since the
// actions are found by comparing them. Mode 9 has an empty key and therefore marks only its menu
// item.
const RunModeRow kRunModes[] = {
    {0, "[選択モード]", "mnuMapAttr", "Attr", false},
    {2, "[距離計算モード]計算したい区間を指定し、ダブルクリックで確定してください。", "mnuAnalyzeExt", "Ext", true},
    {3, "[面積計算モード]計算したい範囲を指定し、ダブルクリックで確定してください。", "mnuAnalyzeArea", "Area", true},
    {9, "[範囲印刷モード]印刷したい範囲をドラッグ指定してください。", "mnuFilePrintRange", "", true},
    {10, "[ドラッグ移動モード]", "mnuMapPan", "Pan", false},
    {101, "[図形編集モード]追加", "mnuEditVectorAdd", "vadd", true},
    {200, "[図形編集モード]頂点移動", "mnuEditVectorPtMove", "vptmove", false},
    {210, "[図形編集モード]頂点追加", "mnuEditVectorPtAdd", "vptadd", true},
    {220, "[図形編集モード]頂点削除", "mnuEditVectorPtDel", "vptdel", false},
    {250, "[図形編集モード]移動", "mnuEditVectorMove", "vmove", true},
    {260, "[図形編集モード]複製", "mnuEditVectorCopy", "vcopy", true},
};

// A mode that is not in the table gives null, so callers test the result before they use it;
// setRunModeSteps then skips the control calls for that mode.
const RunModeRow* runModeRow(std::int16_t mode) {
    for (const auto& r : kRunModes)
        if (r.mode == mode) return &r;
    return nullptr;
}

// A button picture: one character on a framed square (the toolbars' image lists are ours).
QIcon glyphIcon(const QString& glyph, const QColor& ink) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(QColor(250, 250, 245));
    // The line is one pixel wide and centred on its path. Starting at 1.5 it covers pixel 1
    // exactly, and at 1.5 + 21 = 22.5 it covers pixel 22, so the straight sides stay sharp with
    // antialiasing on.
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 3, 3);
    QFont f = p.font();
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// Reads a saved number and rounds halves to the even neighbour: "2.5" gives 2 and "3.5" gives 4.
// Text that is no number, or no finite one, gives nothing, and LoadCoolBarLayout then skips the
// entry.
std::optional<long long> wholeNumber(const std::string& s) {
    auto v = vb::parseNumber(vb::Trim(s));
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return static_cast<long long>(vb::roundHalfEven(*v));
}

// "1"/"0", or any text that reads as a Boolean.
std::optional<bool> boolean(const std::string& s) {
    // The words are compared in lower case; otherwise a number counts, with 0 as false and
    // anything else, such as -1, as true. Unreadable text gives nothing, which is not the same as
    // false.
    const std::string t = vb::LCase(vb::Trim(s));
    if (t == "true") return true;
    if (t == "false") return false;
    auto v = vb::parseNumber(t);
    if (!v) return std::nullopt;
    return *v != 0.0;
}

}  // namespace

// ---- layout arithmetic -------------------------------------------------------------------

MainLayout ComputeMainLayout(const MainLayoutInput& in) {
    // Pure arithmetic in twips. With a client of 12000 x 8000, a strip of 600 and a status bar of
    // 300, the canvas starts at 600 and is 11970 wide and 7100 high. Only the outer size is raised
    // to its minimum; a canvas height can come out negative here, and ArrangeMainWindow cuts it to
    // 0 when it places the widget.
    MainLayout out;
    out.outerWidth = std::max(in.outerWidth, kMinOuterWidth);
    out.outerHeight = std::max(in.outerHeight, kMinOuterHeight);
    out.stripWidth = in.clientWidth - 30;
    out.canvasLeft = 0;
    out.canvasTop = in.stripHeight;
    out.canvasWidth = in.clientWidth - 30;
    out.canvasHeight = in.clientHeight - (in.statusHeight + in.stripHeight);
    out.controlWidth = in.clientWidth - out.canvasLeft - 30;
    out.controlHeight = out.canvasHeight;
    out.verLeft = in.outerWidth - in.verWidth - 180;
    out.testLeft = out.canvasWidth - in.testWidth - 180;
    return out;
}

// Translates a Qt key into the Windows virtual-key code that OnKeyDown switches on. A key without
// a translation gives 0, which matches no case there.
int VirtualKeyOf(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad goes first because Qt gives its digits the same key as the main row: 8 on the
    // keypad becomes 104, which pans the map, and 8 in the main row stays 56. Keypad keys not
    // listed here, such as Enter or the arrows, go on to the general table.
    if (modifiers & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    switch (key) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Pause: return 19;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    default: break;
    }
    // Both ranges run without gaps, so the distance from F1 carries over: F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    // Qt's values for these keys are the ASCII codes of the digits and capitals, which are the
    // virtual-key codes too, so A stays 65.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
    return 0;
}

// ---- construction ------------------------------------------------------------------------

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMain");
    // The order of the steps matters: buildClient puts the control on its canvas and makes the
    // strip, buildToolBars parents the bars to that strip, and enableWired looks up the items and
    // buttons that the two steps before it have named.
    control_ = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    kvCtrl_ = com::queryInterface<mapcontrol::IKelvra4>(control_.get(), mapcontrol::IID_IKelvra4);
    buildClient();
    buildToolBars();
    buildMenus();
    connectMapEvents();
    enableWired();
    // The window never gets smaller than its minimum outer size.
    setMinimumSize(toPixelsX(kMinOuterWidth), toPixelsY(kMinOuterHeight));
    resize(toPixelsX(12000), toPixelsY(9000));
    // Installed on the application, the filter sees the events of child widgets before they do.
    // This is how keys, map clicks and right clicks on the toolbars reach the window without
    // subclassing those widgets.
    qApp->installEventFilter(this);
}

frmMain::~frmMain() {
    // Taken off first, so that no event sent during the teardown reaches eventFilter while the
    // members it uses are being released.
    qApp->removeEventFilter(this);
    if (loaded_ && forms::frmSheet.isLoaded()) forms::frmSheet.unload();
    kvrAddr.reset();
    // The interface pointer refers to the same object as control_, so it is let go before control_
    // gives up its own reference.
    kvCtrl_.reset();
    // The canvas must not delete the control a second time: its reference count owns it.
    if (control_) control_->setParent(nullptr);
    control_.reset();
}

// An inch has 1440 twips, so 96 dots per inch make 15 twips a pixel, and toPixelsX(12000) gives
// 800. The lower bound of 1 keeps a resolution of 0 from causing a division by zero.
double frmMain::twipsPerPixelX() const { return 1440.0 / std::max(1, logicalDpiX()); }
double frmMain::twipsPerPixelY() const { return 1440.0 / std::max(1, logicalDpiY()); }
int frmMain::toPixelsX(double twips) const { return static_cast<int>(vb::roundHalfEven(twips / twipsPerPixelX())); }
int frmMain::toPixelsY(double twips) const { return static_cast<int>(vb::roundHalfEven(twips / twipsPerPixelY())); }

std::string frmMain::sysIniPath() const { return (AppPath() / "dornsys.ini").string(); }

void frmMain::buildClient() {
    client_ = new QWidget(this);
    client_->setObjectName("client");
    setCentralWidget(client_);

    cBar_ = new CoolBar(client_);
    cBar_->setObjectName("cBar");
    cBar_->setCollapsedHeight(toPixelsY(60));
    // The canvas begins where the strip ends, so a strip that grows or shrinks by a row needs the
    // whole window laid out again.
    connect(cBar_, &CoolBar::heightChanged, this, [this] { ArrangeMainWindow(); });
    connect(cBar_, &CoolBar::mouseButton, this, &frmMain::onStripButton);

    picCanvas_ = new PictureBox(client_);
    picCanvas_->setObjectName("picCanvas");
    // The control now has a Qt parent as well as a reference count, and the destructor has to undo
    // this before the canvas is deleted.
    control_->setParent(picCanvas_);
    control_->setObjectName("kvCtrl");
    control_->move(0, 0);
    control_->show();

    txtTest_ = new QLineEdit(picCanvas_);
    txtTest_->setObjectName("txtTest");
    txtTest_->resize(120, txtTest_->sizeHint().height());
    txtTest_->hide();

    // The label is a child of the client area and not of the strip, so it shares the strip's space
    // and ArrangeMainWindow has to raise it above the toolbars.
    picVer_ = new QLabel(client_);
    picVer_->setObjectName("picVer");
    {
        QPixmap pm(86, 20);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        QFont f = p.font();
        f.setPixelSize(12);
        f.setItalic(true);
        p.setFont(f);
        p.setPen(QColor(40, 70, 130));
        p.drawText(pm.rect(), Qt::AlignRight | Qt::AlignVCenter, "Dorn 1.00");
        picVer_->setPixmap(pm);
        picVer_->resize(pm.size());
    }

    statBar_ = new QStatusBar(client_);
    statBar_->setObjectName("statBar");
    // The third panel holds the long run-mode texts, so it is wider and is the only one with a
    // stretch factor, which gives it the width left over.
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(statBar_);
        panel->setObjectName(QString("panel%1").arg(i + 1));
        panel->setMinimumWidth(i == 2 ? 260 : 160);
        panels_.push_back(panel);
        statBar_->addWidget(panel, i == 2 ? 1 : 0);
    }
    statBar_->resize(statBar_->sizeHint());
}

// Panels count from 1: panel 2 shows the scale and panel 3 the run mode. A number outside 1 to 3
// makes at() throw, and 0 does too, because it wraps to a huge index.
QLabel* frmMain::statusPanel(int i) const { return panels_.at(static_cast<std::size_t>(i - 1)); }

QAction* frmMain::addItem(QMenu* menu, const std::string& name, const QString& caption, const QKeySequence& key,
                          const QString& shownKey) {
    // shownKey is only text behind a tab, which the menu shows at its right edge; key makes a
    // working shortcut. The action is stored in items_ under its name, so names must be unique or
    // the later item replaces the earlier one in the lookup.
    QString text = caption;
    if (!shownKey.isEmpty()) text += "\t" + shownKey;
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromStdString(name));
    if (!key.isEmpty()) a->setShortcut(key);
    items_[name] = a;
    return a;
}

// The main window as the layer panel sees it.
class MainLayerHost : public LayerPanelHost {
public:
    explicit MainLayerHost(frmMain& main) : main_(main) {}
    int BandHeightTwips() const override {
        return main_.cBar() ? int(std::lround(main_.cBar()->height() * main_.twipsPerPixelY())) : 0;
    }
    void LayerPanelHidden() override {
        // LayerPaneVisible decides by the menu mark whether to show or hide. If the mark stayed on
        // after the panel had been hidden some other way, the next command would hide it again
        // instead of showing it.
        if (QAction* m = main_.menuItem("mnuViewlayer")) m->setChecked(false);
        if (QAction* b = main_.GetToolBarItem("Layer", 0)) b->setChecked(false);
    }
    void OpenSubLayerEditor(std::int32_t layerIndex, std::int32_t classNumber) override {
        ShowSubLayerEditor(*main_.kvCtrl(), [] { emit Events().layersChanged(); }, &main_, layerIndex, classNumber);
    }
    void CloseImportDialog() override {
        emit main_.importDialogCloseRequested();
    }
    void ShowStillPicture(bool shown) override {
        // The picture is drawn on the canvas before the control over it is hidden, and wiped only
        // after the control is back, so the map area keeps showing the map through both changes.
        if (shown) {
            main_.DrawMapViewToDC();
            main_.setMapVisible(false);
        } else {
            main_.setMapVisible(true);
            main_.picCanvas()->Cls();
        }
    }

private:
    frmMain& main_;
};

frmLayer& frmMain::LayerPanel() {
    // The panel is made on first use, after the host it is given. From then on setRunModeSteps can
    // ask it for the selected tree key; before that, no layer counts as selected and mode 101
    // starts no editor.
    if (!layerPanel_) {
        layerHost_ = std::make_unique<MainLayerHost>(*this);
        layerPanel_ = new frmLayer(*layerHost_, this);
        setSelectedTreeKey([this] { return layerPanel_->tree().selected; });
    }
    return *layerPanel_;
}

void frmMain::LayerPaneVisible() {
    Hourglass hourglass;
    QAction* item = items_["mnuViewlayer"];
    QAction* button = GetToolBarItem("Layer", 0);
    // The menu mark is the state that decides, and the button merely follows it. Both branches
    // therefore set the two together.
    if (item->isChecked()) {
        LayerPanel().hide();
        item->setChecked(false);
        if (button) button->setChecked(false);
    } else {
        frmLayer& panel = LayerPanel();
        // An empty tree is filled before the panel appears. One that already has nodes is shown as
        // it is, so changed layers reach it only through SetNodeList.
        if (panel.tree().Empty()) panel.SetNodeList();
        panel.show();
        item->setChecked(true);
        if (button) button->setChecked(true);
    }
}

QAction* frmMain::addButton(int bar, const std::string& key, const QString& tooltip, const QString& description) {
    static const std::map<std::string, const char*> glyphs = {
        {"New", "新"},       {"Open", "開"},        {"Save", "保"},         {"Import", "取"},    {"Print", "印"},
        {"Find", "検"},      {"Navi", "ナ"},        {"Layer", "層"},        {"Data", "属"},      {"Total", "集"},
        {"Balloon", "吹"},   {"Ext", "距"},         {"Area", "面"},         {"Attr", "選"},      {"Pan", "移"},
        {"ZoomIn", "＋"},    {"ZoomOut", "－"},     {"RectZoomIn", "広"},   {"RectZoomOut", "狭"}, {"Lens", "拡"},
        {"Scale", "尺"},     {"Selection", "反"},   {"Full", "全"},         {"Redraw", "再"},    {"vadd", "追"},
        {"vmove", "動"},     {"vcopy", "複"},       {"vptmove", "点"},      {"vptadd", "増"},    {"vptdel", "減"},
        {"vdelete", "削"},   {"vand", "積"},        {"vor", "和"},          {"lineor", "分"},
    };
    // A key without a picture of its own is drawn as "?". The editing bar, number 4, is inked in
    // red and the other bars in blue.
    auto g = glyphs.find(key);
    const QColor ink = bar == 4 ? QColor(150, 40, 40) : QColor(30, 60, 130);
    QAction* a = new QAction(glyphIcon(g == glyphs.end() ? QString("?") : QString::fromUtf8(g->second), ink),
                             tooltip, tbMain_[static_cast<std::size_t>(bar)]);
    a->setObjectName(QString::fromStdString(key));
    a->setToolTip(tooltip);
    a->setStatusTip(description.isEmpty() ? tooltip : description);
    tbMain_[static_cast<std::size_t>(bar)]->addAction(a);
    return a;
}

void frmMain::buildToolBars() {
    for (int i = 0; i < kToolBars; ++i) {
        auto* tb = new QToolBar(cBar_);
        tb->setObjectName(QString("tbMain(%1)").arg(i));
        tb->setIconSize(QSize(24, 24));
        // The strip places the bars as its bands, so Qt's own dragging and floating are switched
        // off.
        tb->setMovable(false);
        tb->setFloatable(false);
        tbMain_.push_back(tb);
    }
    // The buttons in their order; a separator stands in front of those marked.
    struct ButtonRow {
        int bar;
        const char* key;
        const char* tooltip;
        const char* description;  // "" as the tooltip
        // A pressable button becomes a checkable action, whose state shows a mode or an open
        // window; the others only run a command.
        bool pressable;
        bool separatorBefore;
    };
    // The rows of one bar appear in this order. The key becomes the action's object name, by which
    // GetToolBarItem finds it, so it has to agree with kRunModes and with the names that
    // enableWired looks up.
    static const ButtonRow buttons[] = {
        {0, "New", "新しいプロジェクトを登録", "", false, false},
        {0, "Open", "別のプロジェクトを開く", "", false, false},
        {0, "Save", "Dornファイルに保存", "", false, false},
        {0, "Import", "地図の取り込み", "", false, false},
        {0, "Print", "定型印刷の実行", "印刷の実行", false, true},
        {1, "Find", "検索", "", false, false},
        {1, "Navi", "ナビゲータ", "", true, true},
        {1, "Layer", "レイヤ表示", "", true, false},
        {1, "Data", "データ表示", "", true, false},
        {1, "Total", "集計処理", "", false, true},
        {1, "Balloon", "属性ﾎﾟｯﾌﾟｱｯﾌﾟ表示", "", true, false},
        {2, "Ext", "距離計算", "", true, false},
        {2, "Area", "面積計算", "", true, false},
        {3, "Attr", "選択モード", "属性表示モード", true, false},
        {3, "Pan", "ドラッグモード", "", true, false},
        {3, "ZoomIn", "拡大", "", false, true},
        {3, "ZoomOut", "縮小", "", false, false},
        {3, "RectZoomIn", "範囲拡大", "", false, false},
        {3, "RectZoomOut", "範囲縮小", "", false, false},
        {3, "Lens", "部分拡大", "", true, false},
        {3, "Scale", "縮尺指定", "", false, false},
        {3, "Selection", "選択反映", "", true, false},
        {3, "Full", "全体を表示", "", false, true},
        {3, "Redraw", "再表示", "", false, false},
        {4, "vadd", "図形の追加", "", true, false},
        {4, "vmove", "図形の移動", "", true, true},
        {4, "vcopy", "図形の複製", "", true, false},
        {4, "vptmove", "頂点の移動", "", true, false},
        {4, "vptadd", "頂点の追加", "", true, false},
        {4, "vptdel", "頂点の削除", "", true, false},
        {4, "vdelete", "図形の削除", "", false, true},
        {4, "vand", "ポリゴン演算(AND)", "", false, false},
        {4, "vor", "ポリゴン演算(OR)", "", false, false},
        {4, "lineor", "ライン分割", "", false, false},
    };
    for (const ButtonRow& b : buttons) {
        if (b.separatorBefore) tbMain_[static_cast<std::size_t>(b.bar)]->addSeparator();
        QAction* a = addButton(b.bar, b.key, QString::fromUtf8(b.tooltip), QString::fromUtf8(b.description));
        a->setCheckable(b.pressable);
    }
    {
        // "Scale": a click opens the scale dialog; its arrow holds the fixed scales.
        QAction* scale = GetToolBarItem("Scale", 0);
        scaleMenu_ = new QMenu(this);
        scaleMenu_->setObjectName("Scale.ButtonMenus");
        for (int d : kScaleDenominators) {
            QAction* e = scaleMenu_->addAction(QString("1/%1").arg(d));
            // The name carries the denominator, so "1/2500" is called scale_x2500. ChooseScale
            // finds the entry by this name.
            const std::string key = "scale_x" + std::to_string(d);
            e->setObjectName(QString::fromStdString(key));
            connect(e, &QAction::triggered, this, [this, key] { ChooseScale(key); });
        }
        scale->setMenu(scaleMenu_);
        // A toolbar has a widget for an action only once the action has been added to it. The cast
        // can give null, so enableWired tests scaleButton_ before using it.
        scaleButton_ = qobject_cast<QToolButton*>(tbMain_[3]->widgetForAction(scale));
    }
    // A pressed button shows the state its procedure keeps; a click runs the procedure.
    for (QToolBar* tb : tbMain_)
        for (QAction* a : tb->actions())
            if (a->isCheckable()) connect(a, &QAction::triggered, a, [a] { a->setChecked(!a->isChecked()); });
}

void frmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    // A menu goes into menus_ and its title action into items_, both under one name. enableWired
    // uses this to tell titles from commands.
    auto top = [&](const std::string& name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(QString::fromStdString(name));
        menus_[name] = m;
        items_[name] = m->menuAction();
        return m;
    };
    auto sub = [&](QMenu* parent, const std::string& name, const QString& caption) {
        QMenu* m = parent->addMenu(caption);
        m->setObjectName(QString::fromStdString(name));
        menus_[name] = m;
        items_[name] = m->menuAction();
        return m;
    };
    using K = QKeySequence;

    QMenu* file = top("mnuFile", "ファイル(&F)");
    addItem(file, "mnuFileNew", "新規作成(&N)...", K("Ctrl+N"));
    addItem(file, "mnuFileOpen", "開く(&O)...", K("Ctrl+O"));
    addItem(file, "mnuSaveDorn", "上書き保存(&S)", K("Ctrl+S"));
    addItem(file, "mnuSaveDornAs", "名前を付けて保存...(&A)");
    file->addSeparator()->setObjectName("mnuFileSep0");
    addItem(file, "mnuFileImport", "地図を開く(&I)...");
    addItem(file, "mnuFileRaster", "ラスタを開く(&R)...");
    file->addSeparator()->setObjectName("mnuFileSep1");
    QMenu* exp = sub(file, "mnuFileExport", "地図の出力(&X)");
    addItem(exp, "mnuFileSave", "CSVデータ(&V)...");
    addItem(exp, "mnuFileSaveShp", "Shapeファイル(&E)...");
    QMenu* print = sub(file, "mnuFilePrint", "印刷(&P)");
    addItem(print, "mnuFilePrintFixed", "定型印刷(&F)...", K("Ctrl+P"));
    addItem(print, "mnuFilePrintRange", "範囲印刷(&R)", K("Ctrl+R"))->setCheckable(true);
    file->addSeparator()->setObjectName("mnuFileSep2");
    addItem(file, "mnuFileProperty", "プロパティ(&R)...");
    addItem(file, "mnuFileExit", "終了(&Q)");

    QMenu* edit = top("mnuEdit", "編集(&E)");
    addItem(edit, "mnuEditCopy", "クリップボードにコピー(&C)", K("Ctrl+C"));
    addItem(edit, "mnuEditCopyFile", "ファイルにコピー(&F)...");
    edit->addSeparator()->setObjectName("mnuEditSep0");
    addItem(edit, "mnuEditFind", "検索(&F)...", K("Ctrl+F"));
    edit->addSeparator()->setObjectName("mnuEditSep1");
    QMenu* vec = sub(edit, "mnuEditVector", "図形編集(&E)");
    addItem(vec, "mnuEditVectorAdd", "追加(&A)")->setCheckable(true);
    addItem(vec, "mnuEditVectorAddDlg", "座標を指定して追加(&D)...", K("Ctrl+Q"));
    vec->addSeparator()->setObjectName("mnuEditVectorSep0");
    addItem(vec, "mnuEditVectorMove", "移動(&M)")->setCheckable(true);
    addItem(vec, "mnuEditVectorCopy", "複製(&C)")->setCheckable(true);
    addItem(vec, "mnuEditVectorPtMove", "点の移動(&P)")->setCheckable(true);
    addItem(vec, "mnuEditVectorPtAdd", "点の追加(&O)")->setCheckable(true);
    addItem(vec, "mnuEditVectorPtDel", "点の削除(&E)")->setCheckable(true);
    vec->addSeparator()->setObjectName("mnuEditVectorSep1");
    // The Delete key reaches this item through the key-down handler (one road for the key).
    addItem(vec, "mnuEditVectorDelete", "選択した図形を削除(&D)", {}, "Del");
    QMenu* poly = sub(vec, "mnuEditVectorPolygon", "ポリゴン演算(&A)");
    addItem(poly, "mnuEditVectorPolygonAnd", "AND処理(&A)...");
    addItem(poly, "mnuEditVectorPolygonOr", "OR処理(&A)...");
    addItem(poly, "mnuEditVectorPolygonDiff", "論理差演算(&D)");
    addItem(poly, "mnuEditVectorPolygonNml", "マルチポリゴン→単純ポリゴン化(&M)...");
    poly->addSeparator()->setObjectName("mnuEditVectorPolygonSep0");

    QMenu* view = top("mnuView", "表示(&V)");
    QMenu* bars = sub(view, "mnuViewToolBar", "ツール バー(&T)");
    // The names run from mnuViewToolBarOnOff(0) to mnuViewToolBarOnOff(4). Loading, enabling and
    // toggling build the same text again from the bar number, so the form must not differ between
    // them.
    for (int i = 0; i < kToolBars; ++i) {
        QAction* a =
            addItem(bars, "mnuViewToolBarOnOff(" + std::to_string(i) + ")", QString::fromUtf8(kToolBarSwitchCaptions[i]));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i, a] {
            a->setChecked(!a->isChecked());  // the switch keeps its own mark
            ToggleToolBar(i);
        });
    }
    view->addSeparator()->setObjectName("mnuViewSep0");
    addItem(view, "mnuViewNavi", "ナビゲータ(&N)...")->setCheckable(true);
    addItem(view, "mnuViewRaster", "ラスタの透過表示(&R)")->setCheckable(true);
    addItem(view, "mnuViewlayer", "レイヤ(&L)...", K("Ctrl+L"))->setCheckable(true);
    addItem(view, "mnuViewData", "属性一覧(&A)...", K("Ctrl+T"))->setCheckable(true);
    addItem(view, "mnuViewBalloon", "属性ﾎﾟｯﾌﾟｱｯﾌﾟ表示(&A)")->setCheckable(true);
    view->addSeparator()->setObjectName("mnuViewSep1");
    addItem(view, "mnuViewTotal", "集計(&C)...");

    QMenu* analyze = top("mnuAnalyze", "解析(&A)");
    addItem(analyze, "mnuAnalyzeExt", "距離計算(&D)")->setCheckable(true);
    addItem(analyze, "mnuAnalyzeArea", "面積計算(&A)")->setCheckable(true);
    addItem(analyze, "mnuAnalyzeBuffer", "ﾊﾞｯﾌｧﾘﾝｸﾞ面積集計(&S)");

    QMenu* map = top("mnuMap", "マップ(&M)");
    addItem(map, "mnuMapSelection", "選択を属性に反映/解除(&S)")->setCheckable(true);
    map->addSeparator()->setObjectName("mnuMapSep0");
    addItem(map, "mnuMapAttr", "選択モード(&A)")->setCheckable(true);
    addItem(map, "mnuMapPan", "ドラッグ移動モード(&D)")->setCheckable(true);
    map->addSeparator()->setObjectName("mnuMapSep1");
    addItem(map, "mnMapZoomIn", "拡大(&I)");
    addItem(map, "mnMapZoomOut", "縮小(&O)");
    addItem(map, "mnMapRectZoomIn", "範囲拡大(&K)");
    addItem(map, "mnMapRectZoomOut", "範囲縮小(&S)");
    addItem(map, "mnMapLens", "部分拡大(&L)...")->setCheckable(true);
    addItem(map, "mnuMapScale", "縮尺指定(&Y)...");
    map->addSeparator()->setObjectName("mnuMapSep2");
    addItem(map, "mnuAddress", "住所検索(&A)");
    map->addSeparator()->setObjectName("mnuMapSep3");
    addItem(map, "mnuMapFull", "全体表示(&F)");
    addItem(map, "mnuMapRedraw", "再表示(&R)");

    QMenu* help = top("mnuHelp", "ヘルプ(&H)");
    addItem(help, "mnuHelpView", "トピックの検索(&C)", K("F1"));
    help->addSeparator()->setObjectName("mnuHelpSep0");
    addItem(help, "mnuHelpAbout", "バージョン情報(&A)...");

    // A check mark is kept by the procedure an item runs, never by the click itself.
    for (auto& [name, item] : items_) {
        // Qt calls slots in the order they were connected, and this one is connected before
        // enableWired adds the procedure. The procedure therefore finds the mark as it was before
        // the click. The toolbar switches are left out because their own slot already turns the
        // mark back; doing it twice would restore the click's change.
        QAction* a = item;
        if (a->isCheckable() && name.rfind("mnuViewToolBarOnOff", 0) != 0)
            connect(a, &QAction::triggered, a, [a] { a->setChecked(!a->isChecked()); });
    }
}

// Commands whose procedures exist are connected and enabled; every other item and button
// stays disabled until its command is built.
void frmMain::enableWired() {
    // Connects and enables in one step, so that a command becomes available together with its
    // procedure. It must be used after the two loops below, which disable everything first.
    auto wire = [this](QAction* a, std::function<void()> f) {
        connect(a, &QAction::triggered, this, std::move(f));
        a->setEnabled(true);
    };
    // Menu titles stay enabled, because a disabled title would shut off the whole menu, including
    // the items in it that work.
    for (auto& [name, a] : items_)
        if (!menus_.count(name)) a->setEnabled(false);
    for (QToolBar* tb : tbMain_)
        for (QAction* a : tb->actions())
            if (!a->isSeparator()) a->setEnabled(false);

    // The switches got their slots in buildMenus, so they only need enabling here.
    for (int i = 0; i < kToolBars; ++i) items_["mnuViewToolBarOnOff(" + std::to_string(i) + ")"]->setEnabled(true);
    wire(items_["mnuFileExit"], [this] { close(); });
    wire(items_["mnuFileNew"], [this] { modProjectCommands::NewOrOpenDocument(*this, rasterView_, 0); });
    wire(items_["mnuFileOpen"], [this] { modProjectCommands::NewOrOpenDocument(*this, rasterView_, 1); });
    wire(items_["mnuSaveDorn"], [this] { modProject::SaveProject(*this); });
    wire(items_["mnuSaveDornAs"], [this] { modProject::SaveProjectAs(*this); });
    wire(GetToolBarItem("New", 0), [this] { modProjectCommands::NewOrOpenDocument(*this, rasterView_, 0); });
    wire(GetToolBarItem("Open", 0), [this] { modProjectCommands::NewOrOpenDocument(*this, rasterView_, 1); });
    wire(GetToolBarItem("Save", 0), [this] { modProject::SaveProject(*this); });
    wire(items_["mnuViewRaster"], [this] { ToggleRasterMode(); });
    wire(items_["mnuMapAttr"], [this] { SetRunMode(0); });
    wire(items_["mnuMapPan"], [this] { SetRunMode(10); });
    wire(items_["mnMapRectZoomIn"], [this] { RectZoomIn(); });
    wire(items_["mnMapRectZoomOut"], [this] { RectZoomOut(); });
    wire(items_["mnuMapRedraw"], [this] { kvCtrl_->KvrReDraw(); });
    wire(GetToolBarItem("Attr", 0), [this] { SetRunMode(0); });
    wire(GetToolBarItem("Pan", 0), [this] { SetRunMode(10); });
    // The buttons do not let messages through between their two calls.
    wire(GetToolBarItem("RectZoomIn", 0), [this] {
        kvCtrl_->put_RunMode(0);
        kvCtrl_->KvrRectZoom(10);
    });
    wire(GetToolBarItem("RectZoomOut", 0), [this] {
        kvCtrl_->put_RunMode(0);
        kvCtrl_->KvrRectZoom(20);
    });
    // The fixed scales work; a click on the button itself opens the scale dialog, which
    // comes later: until then the arrow and the click both open the list.
    wire(GetToolBarItem("Scale", 0), [this] { ShowScaleDialog(); });
    // This popup mode splits the button: its face runs ShowScaleDialog and its arrow opens the
    // list of fixed scales.
    if (scaleButton_) scaleButton_->setPopupMode(QToolButton::MenuButtonPopup);
    wire(items_["mnuMapScale"], [this] { ShowScaleDialog(); });
    wire(items_["mnuHelpAbout"], [this] { ShowAbout(); });
    wire(items_["mnuViewlayer"], [this] { LayerPaneVisible(); });
    wire(GetToolBarItem("Layer", 0), [this] { LayerPaneVisible(); });
    wireCommands();
    picVer_->installEventFilter(this);
}

void frmMain::ShowScaleDialog() {
    frmScale dialog(this);
    // The dialog starts with the text of the scale in force. Its answer is handed on after a
    // cancel too, together with Accepted, so the choice whether to apply it lies in
    // ApplyScaleText.
    dialog.ScaleText = QString::fromStdString(modScale::ScaleTextOfZoom(kvCtrl_->get_Zoom()));
    dialog.exec();
    modScale::ApplyScaleText(*kvCtrl_, dialog.Accepted, dialog.ScaleText.toStdString());
}

void frmMain::ShowAbout() {
    frmAbout about(this);
    about.exec();
}

// ---- the project's view on the window -----------------------------------------------------

void frmMain::showProject(const ProjectView& view) {
    // The view goes to the control first, because showOpenedView reads the zoom back from the
    // control for the scale panel.
    modFunc::ApplyView(*kvCtrl_, view);
    showOpenedView(view);
}

void frmMain::showOpenedView(const ProjectView& view) {
    setWindowTitle(QString::fromStdString(view.caption));
    show();
    // A view without a centre leaves the map where it is, and SetMap is not run.
    if (view.centre) {
        // The control has its size before the view is moved.
        QApplication::processEvents();
        jumpTo(view.centre->first, view.centre->second);
        SetMap();
    }
    statusPanel(2)->setText(QString::fromStdString("1 : " + std::to_string(kvCtrl_->get_Zoom())));
    // A project without an icon keeps the one the window already has.
    if (!view.icon.empty()) setWindowIcon(QIcon(QString::fromStdString(view.icon)));
}

void frmMain::jumpTo(double x, double y) { kvCtrl_->KvrMapJumpToXY(x, y); }

std::pair<double, double> frmMain::viewCentre() const {
    // A view without a centre gives NaN for both values. NaN is unequal even to itself, so a
    // caller has to test with std::isnan and not by comparison.
    return modFunc::CurrentView(*kvCtrl_).centre.value_or(std::pair{std::nan(""), std::nan("")});
}

void frmMain::OnProjectOpened(const ProjectView& view) {
    // The window is laid out and the control shown before the view is moved to its centre. The
    // layer pane comes last, over a map that is already in place.
    ArrangeMainWindow();
    setMapVisible(true);
    showOpenedView(view);
    showLayerPane();
}

void frmMain::OnProjectClosed() {
    // The windows that belong to the project go first, while the control still holds its data;
    // InitMapControl then ends and restarts it. The map is hidden until OnProjectOpened shows it
    // again.
    unloadProjectWindows();
    setWindowTitle(QString::fromStdString(modGlobal::MainTitle));
    InitMapControl();
    setMapVisible(false);
    ArrangeMainWindow();
}

void frmMain::setLensWindow(LensWindow* lens) {
    lens_ = lens;
    items_["mnMapLens"]->setEnabled(lens != nullptr);
    GetToolBarItem("Lens", 0)->setEnabled(lens != nullptr);
    // The property remembers that the slots exist. Without it, a second call with a lens would
    // connect them again, and one click would then open the lens and close it at once.
    if (lens && !items_["mnMapLens"]->property("wired").toBool()) {
        items_["mnMapLens"]->setProperty("wired", true);
        connect(items_["mnMapLens"], &QAction::triggered, this, [this] { ToggleLens(); });
        connect(GetToolBarItem("Lens", 0), &QAction::triggered, this, [this] { ToggleLens(); });
    }
}

QAction* frmMain::menuItem(const std::string& name) const {
    // find leaves the map as it is, whereas items_[name] would add a null action under an unknown
    // name. Callers have to test the result for null.
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

QMenu* frmMain::menu(const std::string& name) const {
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

// ---- start-up ----------------------------------------------------------------------------

void frmMain::Load() {
    InitMainWindow();
    // The destructor unloads the attribute sheet only when this is set, that is, after Load has
    // got past InitMainWindow.
    loaded_ = true;
    // The address-search component lies outside the program: when it is not there the
    // window works without it.
    com::ComPtr<com::IDispatch> addr;
    // The component can be refused by a failure code or by an exception. Either way kvrAddr is
    // empty afterwards and the events below are not connected.
    try {
        if (com::SUCCEEDED(com::createObject("{A87E6D97-E815-40DF-9B65-11BC00E491FD}", addr))) kvrAddr = addr;
    } catch (...) {
        kvrAddr.reset();
    }
    if (kvrAddr) {
        // A picked address comes back as SelectAddress(latitude, longitude).
        addrSink_ = com::makeObject<com::EventSink>([this](com::DISPID id, std::span<com::Variant> args) {
            // The event name is looked up when an event arrives and not now, because addrEvents_
            // is only handed to connectEvents after this sink has been made. Other events, and
            // calls with fewer than two arguments, are ignored.
            const std::string name = addrEvents_.point() ? addrEvents_.point()->GetEventName(id) : std::string();
            if (vb::LCase(name) == "selectaddress" && args.size() >= 2)
                kvrAddr_SelectAddress(args[0].r8(), args[1].r8());
        });
        com::connectEvents(kvrAddr.get(), com::Guid{}, addrSink_.get(), addrEvents_);
    }
    setWindowTitle(QString::fromStdString(modGlobal::MainTitle));
}

void frmMain::InitMainWindow() {
    modGlobal::IsProjectLoading = false;
    items_["mnuMapSelection"]->setEnabled(false);
    InitMapControl();
    for (auto& r : modGlobal::RasterSettings) r.Show = 0;
    RasterTransparent = true;
    items_["mnuViewRaster"]->setChecked(RasterTransparent);
    // Stays set until FileOpenNew has come back from the open at start-up.
    StartupOpenPending = true;
    kvCtrl_->KvrRectZoom(0);
    LoadCoolBarLayout();
}

void frmMain::InitMapControl() {
    auto& k = *kvCtrl_;
    // The control is ended and started again, so the same steps serve the first load and the
    // closing of a project. The settings below follow the restart for that reason, and anything a
    // new project must not inherit belongs here.
    k.KvrTerm();
    k.KvrInit();
    SetLineType();
    k.put_ScaleBarMode(0);
    // This also makes mode 0 the base mode, so a later SetRunMode(-1) does not return to the drag
    // mode of the project before.
    SetRunMode(0);
    k.put_DebugMode(false);
    k.put_ActiveColor(0x00FF00FF);
    k.KvrDspRastMode(false);
    k.KvrTermRast();
    k.KvrInitRast(100);
    // Both directions run from -10000000 to 10000000, with the top as the lower bound and the
    // bottom as the upper one.
    k.put_AreaTop(-10000000.0);
    k.put_AreaBottom(10000000.0);
    k.put_AreaLeft(-10000000.0);
    k.put_AreaRight(10000000.0);
    k.KvrScrl(5000.0, 5000.0);
    k.put_Zoom(25000);
    k.KvrWheelZoomMode(2, 1.2);
    k.KvrSetDatSelMode(true);
    k.put_ScrollMode(10);
}

void frmMain::SetLineType() {
    const std::string path = (AppPath() / "line.dat").string();
    const std::int32_t n = kvCtrl_->KvrReadLineTypeData(path);
    // Three records give four code slots. The names get an empty entry 0 and then three names, so
    // the two lists have the same length. A negative count is taken as no record and leaves one
    // slot.
    modGlobal::LineTypeCodes.assign(static_cast<std::size_t>(std::max(0, n)) + 1, 0);
    modGlobal::LineTypeNames.assign(1, std::string());
    kvCtrl_->KvrGetLineType(modGlobal::LineTypeCodes);
    // The names come from exactly the records the control loaded, so that name i belongs
    // to code i - 1 also when the file holds comments or lines that are no record.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The file is parsed a second time into a store of its own, which yields the names without
    // touching the control's data. A file that cannot be opened gives empty text to parse.
    mapcontrol::CMapDataStore scratch;
    mapcontrol::files::ParseLineTypeData(scratch, bytes);
    for (const auto& r : scratch.lineTypes) modGlobal::LineTypeNames.push_back(r.name);
}

// ---- band layout -------------------------------------------------------------------------

void frmMain::LoadCoolBarLayout() {
    cBar_->clear();
    const std::string ini = sysIniPath();
    auto addDefaults = [this] {
        // The default layout shows all five bars, the first in the first row and each later one in
        // a new row.
        for (int k = 0; k < kToolBars; ++k) {
            cBar_->add(tbMain_[static_cast<std::size_t>(k)], k != 0, true);
            // The switches show what the strip shows.
            items_["mnuViewToolBarOnOff(" + std::to_string(k) + ")"]->setChecked(true);
        }
    };
    // An empty Index1 means that no layout has been saved, since saving numbers its entries from
    // 1.
    std::string s = modFunc::ReadIniValue(ini, "CBar", "Index1");
    if (s.empty()) {
        addDefaults();
        return;
    }
    std::set<long long> used;
    // Entries are read until an Index is missing, so a gap in the numbering ends the list. The
    // next entry is read in the loop header, which lets the continue statements below move on to
    // it.
    for (int p = 1; !s.empty(); ++p, s = modFunc::ReadIniValue(ini, "CBar", "Index" + std::to_string(p))) {
        const auto idx = wholeNumber(s);
        // An index that is unreadable, outside 0 to 4 or already placed is skipped, so a bar
        // cannot stand on the strip twice.
        if (!idx || *idx < 0 || *idx >= kToolBars || used.count(*idx)) continue;
        const auto w = wholeNumber(modFunc::ReadIniValue(ini, "CBar", "Width" + std::to_string(p)));
        const auto vis = boolean(modFunc::ReadIniValue(ini, "CBar", "Visible" + std::to_string(p)));
        const auto nr = boolean(modFunc::ReadIniValue(ini, "CBar", "NewRow" + std::to_string(p)));
        if (!w || !vis || !nr) continue;
        // The bar counts as used only after all its values could be read. An entry with a bad
        // width therefore does not block a good one for the same bar further down.
        used.insert(*idx);
        QToolBar* tb = tbMain_[static_cast<std::size_t>(*idx)];
        const int band = cBar_->add(tb, p == 1 ? false : *nr, *vis);
        // Widths are saved in twips, so 1800 becomes 120 pixels at 96 dots per inch and a matching
        // width at another resolution.
        cBar_->setBandWidth(band, toPixelsX(static_cast<double>(*w)));
        // The least width leaves room for the band's grip, a gap of 4 pixels and the whole bar, so
        // that its buttons are not cut off.
        cBar_->setBandMinWidth(band, CoolBar::kGrip + 4 + tb->sizeHint().width());
        items_["mnuViewToolBarOnOff(" + std::to_string(*idx) + ")"]->setChecked(*vis);
    }
    // Saved entries of which none could be used: the strip is not left empty.
    if (cBar_->count() == 0) {
        bool anyRead = false;
        for (int p = 1;; ++p) {
            const std::string idx = modFunc::ReadIniValue(ini, "CBar", "Index" + std::to_string(p));
            if (idx.empty()) break;
            const auto v = wholeNumber(idx);
            if (v && *v >= 0) anyRead = true;
        }
        if (!anyRead) addDefaults();
    }
}

void frmMain::SaveCoolBarLayout() {
    const std::string ini = sysIniPath();
    // With no key and no value the call is meant for the section as a whole. Entries left from a
    // longer layout would otherwise be read back, because loading goes on until an Index is
    // missing.
    modFunc::WriteIniValue(ini, "CBar", std::nullopt, std::nullopt);
    const int n = cBar_->count();
    // Entries are numbered by place on the strip and not by band number: the band at position 1
    // becomes Index1. Adding them again in this order restores the arrangement. A position that no
    // band holds is skipped.
    for (int p = 1; p <= n; ++p) {
        int found = 0;
        for (int i = 1; i <= n && !found; ++i)
            if (cBar_->position(i) == p) found = i;
        if (!found) continue;
        const auto& b = cBar_->band(found);
        const std::string num = std::to_string(p);
        int index = 0;
        // The band only knows its child widget, so the bar number is found by comparing it with
        // the five toolbars.
        for (int t = 0; t < kToolBars; ++t)
            if (tbMain_[static_cast<std::size_t>(t)] == b.child) index = t;
        modFunc::WriteIniValue(ini, "CBar", "NewRow" + num, b.newRow ? "1" : "0");
        modFunc::WriteIniValue(ini, "CBar", "Width" + num,
                               vb::CStrSingle(static_cast<float>(cBar_->bandWidth(found) * twipsPerPixelX())));
        modFunc::WriteIniValue(ini, "CBar", "Visible" + num, b.visible ? "1" : "0");
        modFunc::WriteIniValue(ini, "CBar", "Index" + num, std::to_string(index));
    }
}

void frmMain::ToggleToolBar(int i) {
    QAction* sw = items_["mnuViewToolBarOnOff(" + std::to_string(i) + ")"];
    // The click's own change of the mark has been turned back before this runs, so the mark still
    // shows the old state and its opposite is the new one.
    const bool v = !sw->isChecked();
    sw->setChecked(v);
    const int band = cBar_->indexOfChild(tbMain_.at(static_cast<std::size_t>(i)));
    // Bands count from 1, so 0 says that this bar has no band on the strip.
    if (!band) return;
    // With no visible band left the strip collapses to its 60-twip height by itself.
    cBar_->setBandVisible(band, v);
}

void frmMain::onStripButton(int button, int, int) {
    QMenu* bars = menus_["mnuViewToolBar"];
    if (button == 2 && bars->menuAction()->isVisible()) bars->popup(QCursor::pos());
}

// ---- layout and keys ---------------------------------------------------------------------

void frmMain::ArrangeMainWindow() {
    // A minimised window has no useful size to lay out. changeEvent calls again when it is
    // restored.
    if (isMinimized()) return;
    const double tx = twipsPerPixelX(), ty = twipsPerPixelY();
    MainLayoutInput in;
    in.stripHeight = static_cast<int>(vb::roundHalfEven(cBar_->stripHeight() * ty));
    in.outerWidth = static_cast<int>(std::lround(frameGeometry().width() * tx));
    in.outerHeight = static_cast<int>(std::lround(frameGeometry().height() * ty));
    in.clientWidth = static_cast<int>(std::lround(client_->width() * tx));
    in.clientHeight = static_cast<int>(std::lround(client_->height() * ty));
    // The status bar's wanted height is taken and not its present one, because it is given exactly
    // that height further down.
    in.statusHeight = static_cast<int>(std::lround(statBar_->sizeHint().height() * ty));
    in.canvasLeft = static_cast<int>(std::lround(picCanvas_->x() * tx));
    in.verWidth = static_cast<int>(std::lround(picVer_->width() * tx));
    in.testWidth = static_cast<int>(std::lround(txtTest_->width() * tx));
    const MainLayout out = ComputeMainLayout(in);
    if (out.outerWidth != in.outerWidth || out.outerHeight != in.outerHeight) {
        // Below the minimum outer size: back to it (the resize lays the window out again).
        const int dw = toPixelsX(out.outerWidth) - frameGeometry().width();
        const int dh = toPixelsY(out.outerHeight) - frameGeometry().height();
        // The shortfall is measured on the outer frame but added to the inner size. The frame's
        // thickness does not change, so a window 20 pixels too narrow outside grows by 20 inside.
        // The lower bound of 0 keeps one direction from shrinking while the other grows.
        resize(width() + std::max(0, dw), height() + std::max(0, dh));
    }
    const int statusH = statBar_->sizeHint().height();
    cBar_->setGeometry(0, 0, std::max(0, toPixelsX(out.stripWidth)), cBar_->stripHeight());
    picCanvas_->setGeometry(toPixelsX(out.canvasLeft), toPixelsY(out.canvasTop), std::max(0, toPixelsX(out.canvasWidth)),
                            std::max(0, toPixelsY(out.canvasHeight)));
    // The old size is kept so that the map is redrawn only when its size has really changed, not
    // at every layout.
    const QSize mapBefore = control_->size();
    control_->resize(std::max(0, toPixelsX(out.controlWidth)), std::max(0, toPixelsY(out.controlHeight)));
    // The map is drawn for its new size; the part a larger window adds would stay blank.
    if (control_->size() != mapBefore && kvCtrl_ && kvCtrl_->get_MapDraw()) kvCtrl_->KvrReDraw();
    statBar_->setGeometry(0, client_->height() - statusH, client_->width(), statusH);
    // verLeft counts from the outer width, so the frame's share is taken off for a place in the
    // client area. With 816 pixels outside, 800 inside and a label of 86 at 96 dots per inch,
    // verLeft is 718 and the label stands at 702, which leaves 12 pixels to the right edge.
    picVer_->move(toPixelsX(out.verLeft) - (frameGeometry().width() - client_->width()), 2);
    picVer_->raise();
    txtTest_->move(toPixelsX(out.testLeft), 0);
}

void frmMain::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    ArrangeMainWindow();
}

// The tests on panels_ and kvCtrl_ keep the scale update out of the times when the window is still
// being built or is already being taken down.
void frmMain::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Restored from the task bar: laid out again.
    if (e->type() == QEvent::WindowStateChange && !isMinimized()) ArrangeMainWindow();
    // Zoom changes while the window was disabled (a project loading, a measurement shown)
    // left the scale panel alone: it shows the scale in force again.
    if (e->type() == QEvent::EnabledChange && isEnabled() && panels_.size() >= 2 && kvCtrl_)
        statusPanel(2)->setText(QString::fromStdString("1 : " + std::to_string(kvCtrl_->get_Zoom())));
}

void frmMain::closeEvent(QCloseEvent* e) {
    // The project is saved or given up first; Cancel keeps the window.
    if (modProjectCommands::QueryUnload(*this)) {
        // Nothing has been released at this point, so after a cancel the window simply goes on
        // working.
        e->ignore();
        return;
    }
    releaseProgramObjects();
    e->accept();
}

void frmMain::releaseProgramObjects() {
    // The layout is written while the strip still holds its bands. This runs only once the close
    // is certain.
    SaveCoolBarLayout();
    modSheet::TerminateClickApp();
    if (layerPanel_) layerPanel_->Unload();
    kvrAddr.reset();
}

void frmMain::SetNodeList() {
    // Before the panel exists there is nothing to refresh; LayerPaneVisible fills an empty tree
    // when it first shows it.
    if (layerPanel_) layerPanel_->SetNodeList();
}

void frmMain::showLayerPane() {
    // An open has built the tree already through the layer set's event.
    frmLayer& panel = LayerPanel();
    if (panel.tree().Empty()) panel.SetNodeList();
    // LayerPaneVisible toggles, so it is called only while the mark is off. With the mark on it
    // would hide the pane.
    if (!items_["mnuViewlayer"]->isChecked()) LayerPaneVisible();
}

void frmMain::hideDataPane() {
    if (items_["mnuViewData"]->isChecked()) DataPaneVisible(false);
}

void frmMain::unloadProjectWindows() {
    if (forms::frmSheet.isLoaded()) forms::frmSheet->Unload();
    if (modNavi::NavigatorLoaded()) modNavi::UnloadNavigator();
    items_["mnuViewNavi"]->setChecked(false);
    if (QAction* b = GetToolBarItem("Navi", 0)) b->setChecked(false);
    hideDataPane();
    fraBalloon_->hide();
    // The panel is hidden directly and only if it exists. LayerPaneVisible would create a missing
    // one and would show it if the mark happened to be off.
    if (layerPanel_) layerPanel_->hide();
    items_["mnuViewlayer"]->setChecked(false);
    if (QAction* b = GetToolBarItem("Layer", 0)) b->setChecked(false);
    // The selection command is switched off and unmarked in the menu and on the bar alike, so no
    // pressed state is carried into the next project.
    items_["mnuMapSelection"]->setEnabled(false);
    items_["mnuMapSelection"]->setChecked(false);
    if (QAction* b = GetToolBarItem("Selection", 0)) {
        b->setEnabled(false);
        b->setChecked(false);
    }
}

bool frmMain::AskLoadOptions(const std::string& dataKind, const std::string& path) {
    return ShowLoadOptions(this, dataKind, path);
}

void frmMain::FileOpenNew(const std::string& commandLine) {
    // The window is up and laid out before the project is read: a data file named with it
    // is fitted to the map's real size.
    show();
    modProjectCommands::FileOpenNew(*this, rasterView_, commandLine);
    StartupOpenPending = false;
}

void frmMain::setMapVisible(bool shown) { control_->setVisible(shown); }

bool frmMain::mapHoldsLayers() { return control_->store().layerCount() > 0; }

void frmMain::DrawMapViewToDC() { mainwindow::DrawMapViewToDC(*control_, *picCanvas_); }

QImage frmMain::DrawMapView() {
    DrawMapViewToDC();
    // copy makes an image of its own, cut to the canvas size, so the result stays valid when the
    // canvas is wiped in the next step.
    QImage picture = picCanvas_->Image().copy(0, 0, picCanvas_->width(), picCanvas_->height());
    picCanvas_->Cls();
    return picture;
}

namespace {

// A chooser's options from the services' form of a filter ("PDF (*.pdf);;...": each kind's
// text, its patterns in the last parentheses).
ui::FileDialogOptions ChooserOptions(const std::string& caption, const std::string& start, const std::string& filter) {
    ui::FileDialogOptions o;
    o.title = QString::fromStdString(caption);
    o.initialDir = QString::fromStdString(start);
    for (const QString& kind : QString::fromStdString(filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        // The last pair of parentheses holds the patterns, so a kind's text may contain
        // parentheses itself. "PDF (*.pdf);;Images (*.png *.jpg)" becomes
        // "PDF|*.pdf|Images|*.png;*.jpg|". A kind without parentheses is left out.
        const qsizetype open = kind.lastIndexOf('(');
        const qsizetype close = kind.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        o.filter += kind.left(open).trimmed() + '|' + kind.mid(open + 1, close - open - 1).split(' ', Qt::SkipEmptyParts).join(';') + '|';
    }
    return o;
}

// A cancelled chooser stays an empty optional, so a caller can tell it from a path. toStdString
// gives the path in UTF-8.
std::optional<std::string> Chosen(const std::optional<QString>& path) {
    if (!path) return std::nullopt;
    return path->toStdString();
}

}  // namespace

std::optional<std::string> frmMain::chooseOpenFile(const std::string& caption, const std::string& start,
                                                   const std::string& filter) {
    return Chosen(ui::showOpen(this, ChooserOptions(caption, start, filter)));
}

std::optional<std::string> frmMain::chooseSaveFile(const std::string& caption, const std::string& start,
                                                   const std::string& filter) {
    ui::FileDialogOptions o = ChooserOptions(caption, start, filter);
    // Saving differs from opening in that the dialog asks before an existing file is replaced.
    o.overwritePrompt = true;
    return Chosen(ui::showSave(this, o));
}

QWidget* frmMain::mapCanvas() { return picCanvas_; }

void frmMain::ClearMapCanvas() { picCanvas_->Cls(); }

void frmMain::RefreshRasterVisibility() { modRaster::RefreshRasterVisibility(*kvCtrl_); }

void frmMain::SetAddFigureButton(const std::string& picture, bool enabled) {
    QAction* add = GetToolBarItem("vadd", 0);
    if (!add) return;
    // The picture tells which kind of figure the button adds.
    if (!picture.empty()) add->setProperty("picture", QString::fromStdString(picture));
    // The enabled state is set on every call, while an empty picture keeps the one recorded
    // before. A caller can thus switch the button on or off without naming its figure again.
    add->setEnabled(enabled);
    if (cBar_) cBar_->update();
}

NewDocumentChoice frmMain::chooseDocument(std::int16_t mode) { return RunNewDocumentDialog(this, mode); }

// Since the filter is given events from all over the program, each part first tests which object
// is meant. Only a click on the version label and a right click on a toolbar are consumed here;
// everything else goes on to its receiver.
bool frmMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == picVer_ && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        ShowAbout();
        return true;
    }
    // The control's button events: a press before the control acts on it, a release after
    // it has (the selection it makes is then in place).
    if (watched == control_.get() &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)) {
        auto* m = static_cast<QMouseEvent*>(e);
        // Left is 1, right is 2 and any other button 4. The next line puts Shift into bit 1 and
        // Ctrl into bit 2, so both together give 3.
        const int button = m->button() == Qt::LeftButton ? 1 : m->button() == Qt::RightButton ? 2 : 4;
        const int shift = (m->modifiers() & Qt::ShiftModifier ? 1 : 0) | (m->modifiers() & Qt::ControlModifier ? 2 : 0);
        // The position is copied out of the event because the queued release runs later, when the
        // event object no longer exists.
        const QPoint p = m->position().toPoint();
        if (e->type() == QEvent::MouseButtonPress)
            MapMouseDown(button, shift, p.x(), p.y());
        else
            QMetaObject::invokeMethod(this, [this, button, shift, p] { MapMouseUp(button, shift, p.x(), p.y()); },
                                      Qt::QueuedConnection);
    }
    // A right click on any of the toolbars offers the toolbar switches.
    if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        // The click usually lands on a tool button, a child of the bar, so the search climbs the
        // parents until it meets one of the toolbars.
        for (QObject* o = watched; o; o = o->parent())
            if (std::find(tbMain_.begin(), tbMain_.end(), o) != tbMain_.end()) {
                menus_["mnuViewToolBar"]->popup(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
                return true;
            }
    }
    // The window test keeps keys typed in dialogs and other top-level windows away from the map.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A press travels from the focus widget up to the window; it is handled once.
        const bool handedOn = k == lastKeyEvent_ && lastKeyReceiver_ && watched == lastKeyReceiver_->parent();
        // Recorded at every level, so that the next parent is compared with its direct child. A
        // press seen by the canvas and then by the client area runs OnKeyDown once. The event's
        // address alone would not do, because a later event may be given the same address.
        lastKeyEvent_ = k;
        lastKeyReceiver_ = watched;
        if (!handedOn) OnKeyDown(VirtualKeyOf(k->key(), k->modifiers()));
    }
    return QMainWindow::eventFilter(watched, e);
}

void frmMain::OnKeyDown(int keyCode) {
    auto& k = *kvCtrl_;
    // The view centre and one eighth of the visible width, in map units.
    const int w = control_->width(), h = control_->height();
    const auto pxW2 = static_cast<std::int32_t>(vb::roundHalfEven(w / 2.0));
    const auto pxH2 = static_cast<std::int32_t>(vb::roundHalfEven(h / 2.0));
    const auto pxW4 = static_cast<std::int32_t>(vb::roundHalfEven(w / 4.0));
    const double cX = k.KvrGetScreenPosX(pxW2);
    const double cY = k.KvrGetScreenPosY(pxH2);
    // Half of a quarter of the width is an eighth. With 800 pixels at 2 map units each, the centre
    // lies 400 units from the quarter point, so d is 200 units or 100 pixels. The same step is
    // used up and down.
    const double d = (cX - k.KvrGetScreenPosX(pxW4)) / 2.0;
    auto run = [this](const char* item) {
        // Going through the menu item gives the key the same procedure as the menu and respects a
        // disabled command. The name must be one that buildMenus has registered, as the action is
        // used without a null test.
        QAction* a = items_[item];
        if (a->isEnabled()) a->trigger();
    };
    switch (keyCode) {
    case 27:
        // Escape leaves a measuring, printing or editing mode for the last base mode. Modes 0 and
        // 10 are base modes themselves, so it does nothing there.
        if (CurrentRunMode != 0 && CurrentRunMode != 10) SetRunMode(-1);
        break;
    case 46: run("mnuEditVectorDelete"); break;
    case 107: run("mnMapZoomIn"); break;
    case 109: run("mnMapZoomOut"); break;
    // Codes 97 to 105 are the keypad digits, and each moves the view towards its place on the
    // keypad. 8 adds d to y, as map y grows upwards, and 9 adds it to both. The middle key, 101,
    // has no case.
    case 100: k.KvrMapJumpToXY(cX - d, cY); break;
    case 104: k.KvrMapJumpToXY(cX, cY + d); break;
    case 102: k.KvrMapJumpToXY(cX + d, cY); break;
    case 98: k.KvrMapJumpToXY(cX, cY - d); break;
    case 103: k.KvrMapJumpToXY(cX - d, cY + d); break;
    case 105: k.KvrMapJumpToXY(cX + d, cY + d); break;
    case 99: k.KvrMapJumpToXY(cX + d, cY - d); break;
    case 97: k.KvrMapJumpToXY(cX - d, cY - d); break;
    case 106: k.KvrDspFit(); break;
    default: break;
    }
    // Three presses of Pause in a row show the test box; any other key in between sets the count
    // back to 0.
    PauseKeyCount = keyCode == 19 ? static_cast<std::int16_t>(PauseKeyCount + 1) : 0;
    if (PauseKeyCount == 3) txtTest_->setVisible(true);
}

void frmMain::ToggleLens() {
    QAction* item = items_["mnMapLens"];
    QAction* button = GetToolBarItem("Lens", 0);
    if (!lens_) return;
    if (!item->isChecked()) {
        item->setChecked(true);
        if (button) button->setChecked(true);
        lens_->showOwnedBy(this);
        const double x =
            kvCtrl_->KvrGetScreenPosX(static_cast<std::int32_t>(vb::roundHalfEven(control_->width() / 2.0)));
        const double y =
            kvCtrl_->KvrGetScreenPosY(static_cast<std::int32_t>(vb::roundHalfEven(control_->height() / 2.0)));
        // The mark is read again after the lens has been shown. If it was cleared in the meantime,
        // the lens is not given a centre.
        if (item->isChecked()) lens_->SetLens(x, y);
    } else {
        item->setChecked(false);
        if (button) button->setChecked(false);
        lens_->unload();
    }
}

void frmMain::RectZoomIn() {
    // The control's mode is set directly and not through SetRunMode, so the marks, the status text
    // and BaseRunMode are left alone here.
    kvCtrl_->put_RunMode(0);
    QApplication::processEvents();
    kvCtrl_->KvrRectZoom(10);
}

void frmMain::RectZoomOut() {
    kvCtrl_->put_RunMode(0);
    kvCtrl_->KvrRectZoom(20);
}

void frmMain::ToggleRasterMode() {
    // The member holds the state and the menu mark follows it. The control shows the new mode
    // after the redraw.
    RasterTransparent = !RasterTransparent;
    items_["mnuViewRaster"]->setChecked(RasterTransparent);
    kvCtrl_->KvrDspRastMode(RasterTransparent);
    kvCtrl_->KvrReDraw();
}

void frmMain::ChooseScale(const std::string& key) {
    if (!scaleMenu_) return;
    for (QAction* e : scaleMenu_->actions()) {
        if (e->objectName().toStdString() != key) continue;
        const std::string text = e->text().toStdString();
        // Mid counts characters from 1, so from "1/2500" it takes "2500" and the zoom becomes
        // 2500. A key that matches no entry changes nothing.
        kvCtrl_->put_Zoom(static_cast<std::int32_t>(vb::Val(vb::Mid(text, 3))));
        kvCtrl_->KvrReDraw();
        return;
    }
}

// ---- run modes ---------------------------------------------------------------------------

QAction* frmMain::GetMenuItem(std::int16_t mode) const {
    const RunModeRow* r = runModeRow(mode);
    return r ? menuItem(r->item) : nullptr;
}

QAction* frmMain::GetToolBarItem(const std::string& key, std::int16_t mode) const {
    // A key decides on its own, and the mode counts only when the key is empty: ("", 2) is looked
    // up again as "Ext". Mode 9 has no button and gives null, as does a mode outside the table.
    if (key.empty()) {
        const RunModeRow* r = runModeRow(mode);
        if (!r || !*r->key) return nullptr;
        return GetToolBarItem(r->key, 0);
    }
    for (QToolBar* tb : tbMain_)
        for (QAction* a : tb->actions())
            if (!a->isSeparator() && a->objectName().toStdString() == key) return a;
    return nullptr;
}

void frmMain::SetRunMode(std::int16_t mode) {
    // -1 stands for the last base mode, 0 or 10. It is replaced before the loop, so the marks are
    // set for the real mode.
    if (mode == -1) mode = BaseRunMode;
    // Only the new mode carries the mark, whatever a switch in between left behind.
    for (const auto& r : kRunModes) {
        if (QAction* a = menuItem(r.item)) a->setChecked(r.mode == mode);
        if (*r.key)
            if (QAction* b = GetToolBarItem(r.key, 0)) b->setChecked(r.mode == mode);
    }
    // The edit cancelled below is answered by nobody: no nested switch to the base mode.
    const bool outer = !settingRunMode_;
    settingRunMode_ = true;
    // Clears the flag on every way out, also when a step throws. Only the outermost call does so:
    // a nested one finds the flag already set and leaves it to the call that set it.
    struct Reset {
        bool& flag;
        bool outer;
        ~Reset() {
            if (outer) flag = false;
        }
    } reset{settingRunMode_, outer};
    try {
        // CurrentRunMode is set at the end of these steps, so it keeps its former value when one
        // of them throws.
        setRunModeSteps(mode);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

void frmMain::setRunModeSteps(std::int16_t mode) {
    unsetCursor();
    // Listeners hear of the change before the control is touched, and CurrentRunMode still names
    // the mode being left.
    emit runModeChanging();
    auto& k = *kvCtrl_;
    const RunModeRow* row = runModeRow(mode);
    if (row) {
        if (mode != 260) k.KvrCancelOrgEdit();
        switch (mode) {
        case 0:
            k.put_RunMode(0);
            BaseRunMode = 0;
            break;
        case 2:
        case 3:
            // Distance and area are drawn in a layer of their own, DUMMY. It is emptied first, so
            // a new measurement does not start with the figure of the last one. Its type is 2 for
            // distance and 3 for area.
            k.KvrDelLayDat("DUMMY");
            k.KvrAddLayer("DUMMY", 0, mode == 2 ? 2 : 3, 0);
            k.KvrSetLayColor("DUMMY", 0x000000FF);
            k.KvrDatEditor("DUMMY", 0, 1, 100);
            break;
        case 9: k.put_RunMode(0); break;
        case 10:
            k.put_RunMode(10);
            // Only modes 0 and 10 are remembered as base modes, so ending a measurement or an edit
            // with -1 returns to whichever of the two was used last.
            BaseRunMode = 10;
            break;
        case 101: {
            QApplication::processEvents();
            setCursor(Qt::CrossCursor);
            // The figure goes into the layer selected in the layer panel; with none selected
            // the mode is shown and no editor starts.
            const std::string node = selectedTreeKey_ ? selectedTreeKey_() : std::string();
            if (node.empty()) break;
            // The first eight characters of the tree key are skipped and the rest is taken as the
            // layer's name. Layer numbers start at 1 and run up to and including UBound.
            const std::int32_t i = modFunc::FindLayerIndexByName(vb::Mid(node, 9));
            if (i < 1 || i > modGlobal::Layers.UBound()) {
                modFunc::ShowErrorMessage("インデックスが有効範囲にありません。", 9);
                // Leaves before the last two steps, so CurrentRunMode and the status text are not
                // changed.
                return;
            }
            const LayerEntry& layer = modGlobal::Layers[static_cast<std::size_t>(i)];
            // A layer without figures is first added to the control with its own type. The editor
            // then starts on a number that KvrGetFreeDatID supplies for the new figure.
            if (k.KvrGetLayDatCnt(layer.Code, 0) == 0) k.KvrAddLayer(layer.Code, 0, layer.Type, 0);
            k.KvrDatEditor(layer.Code, 0, k.KvrGetFreeDatID(layer.Code, 0, 0), 100);
            break;
        }
        // The remaining rows, 200 to 260, pass their own mode number to the editor and name no
        // layer.
        default: k.KvrDatEditor("", 0, -1, mode); break;
        }
        if (row->cross) setCursor(Qt::CrossCursor);
    }
    // A mode outside the table is recorded as current as well; it only clears the status text,
    // because it has no row to take one from.
    CurrentRunMode = mode;
    statusPanel(3)->setText(row ? QString::fromUtf8(row->status) : QString());
}

}  // namespace dorn::mainwindow
