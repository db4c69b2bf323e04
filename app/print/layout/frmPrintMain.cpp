/*
 * Runs a modal editor for print layouts: it builds the window, borrows the main map for a session,
 * draws the page preview and turns keys and the scale box into changes of m_Layout. Load must run
 * before any drawing, since it sets up page_, takes the map and saves the main view; Unload,
 * reached through reject, gives the map back and can refuse to close. Drawing is two passes over
 * the shared page_, RedrawMap for the map frame and RedrawObject for the objects. Edits from the
 * keys and the scale box call SetDirty, and Unload reads that flag to decide whether to ask about
 * saving.
 */
#include "app/print/layout/frmPrintMain.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/layers/bridge/modBridge.h"
#include "app/layers/rasters/modRaster.h"
#include "app/print/layout/frmPrintMain_settings.h"
#include "app/print/layout/frmPrintMain_file.h"
#include "app/print/layout/layout_output.h"
#include "app/printobjects/document/object_kinds.h"
#include "app/printobjects/objects/print_routines.h"
#include "app/startup/drawing_off.h"
#include "app/startup/main_services.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/form_support.h"
#include "common/ui/messagebox.h"
#include "common/ui/page_preview.h"
#include "common/vb/strings.h"

namespace dorn {
namespace G = modGlobal;
using printobjects::PrintObject;

namespace {

// Key codes of the window's key handlers.
constexpr int kKeyEnter = 13, kKeyEscape = 27, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40,
              kKeyDelete = 46;
// Form_KeyDown tests this bit alone, so Ctrl with Shift (3) still counts as Ctrl.
constexpr int kShiftCtrl = 2;

// Return and the keypad's Enter share one code. A Latin key keeps its Qt value (A is 65), while an
// unlisted special key such as F1 lies above 0x100 in Qt and gives 0.
int keyCodeOf(const QKeyEvent& e) {
    switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyEnter;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    case Qt::Key_Delete: return kKeyDelete;
    default: return e.key() < 0x100 ? e.key() : 0;
    }
}

// Packs the modifiers into bits: Shift 1, Ctrl 2, Alt 4, so Ctrl with Alt gives 6.
int shiftOf(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? kShiftCtrl : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// Plain digit texts, because restoreScaleText finds the current preset by comparing text, not
// numbers.
constexpr const char* kScalePresets[] = {"500",    "1000",   "2500",    "5000",   "10000",  "25000",
                                         "50000",  "100000", "500000",  "1000000", "5000000"};


// Items start disabled unless the caller says otherwise; in the constructor only the exit item
// starts enabled.
QAction* addItem(QMenu* menu, const char* caption, bool enabled = false) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setEnabled(enabled);
    return a;
}

}  // namespace

// One window serves the whole run: it is made on the first call and never deleted. Its members
// therefore outlive each showing, which is why Load and Unload have to reset the session state.
frmPrintMain& PrintMain() {
    static frmPrintMain* form = new frmPrintMain();
    return *form;
}

// Every control has a Qt parent that deletes it, so the destructor frees none by hand. Menu items
// must exist before the ConnectCommands call that follows them.
frmPrintMain::frmPrintMain(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("定型印刷プレビュー"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setModal(true);
    // At 15 twips a pixel (96 dpi), 12090 / 15 = 806 and 9885 / 15 = 659.
    resize(806, 659);  // a client area of 12090 x 9885 twips

    menuBar = new QMenuBar(this);
    mnuFile = menuBar->addMenu(QStringLiteral("ファイル(&F)"));
    mnuFileNew = addItem(mnuFile, "新規作成(&N)");
    mnuFileOpen = addItem(mnuFile, "開く(&O)");
    mnuFileSave = addItem(mnuFile, "上書き保存(&S)");
    mnuFileSaveAs = addItem(mnuFile, "名前を付けて保存(&A)...");
    mnuTemplateFileSave = addItem(mnuFile, "ﾃﾝﾌﾟﾚｰﾄとして上書き保存");
    mnuTemplateFileSaveAs = addItem(mnuFile, "ﾃﾝﾌﾟﾚｰﾄとして名前を付けて保存");
    mnuFile->addSeparator();
    mnuFilePrint = addItem(mnuFile, "印刷(&P)");
    mnuFileSetting = addItem(mnuFile, "印刷設定(&I)...");
    mnuPrintPDF = addItem(mnuFile, "PDF出力(&F)");
    mnuFile->addSeparator();
    mnuFileExit = addItem(mnuFile, "終了(&Q)", true);
    // Closing a visible QDialog ends in reject(), so this item and the window's close button both
    // pass through Unload and its question.
    connect(mnuFileExit, &QAction::triggered, this, &QDialog::close);
    mnuEdit_1 = menuBar->addMenu(QStringLiteral("編集(&E)"));
    mnuEditCopyClipBoard = addItem(mnuEdit_1, "クリップボードにコピー(&C)");
    mnuEditCopyFile = addItem(mnuEdit_1, "ファイルへコピー(&F)");
    mnuView = menuBar->addMenu(QStringLiteral("表示(&V)"));
    mnuViewRef = addItem(mnuView, "更新(&R)");
    mnuInsert = menuBar->addMenu(QStringLiteral("挿入(&I)"));
    QMenu* legend = mnuInsert->addMenu(QStringLiteral("凡例(&L)"));
    mnuInsertLegendLayer = addItem(legend, "レイヤ凡例作成(&L)...");
    mnuInsertLegendEmpty = addItem(legend, "空の凡例(&E)");
    mnuInsertText = addItem(mnuInsert, "テキスト(&T)");
    mnuInsertTable = addItem(mnuInsert, "表(&A)");
    mnuInsertLine = addItem(mnuInsert, "線(&S)");
    mnuInsertRect = addItem(mnuInsert, "矩形と楕円(&P)");
    mnuInsertImage = addItem(mnuInsert, "画像(&I)...");
    mnuInsertPicReport = addItem(mnuInsert, "写真票(&R)");
    mnuSetting = menuBar->addMenu(QStringLiteral("設定(&S)"));
    mnuSettingLayer = addItem(mnuSetting, "表示レイヤ(&L)...");
    mnuSettingMargin = addItem(mnuSetting, "余白(&M)...");
    mnuSettingScale = addItem(mnuSetting, "縮尺(&S)...");
    mnuSettingNorth = addItem(mnuSetting, "方位(&N)...");
    modPageSettings::ConnectCommands(*this);
    mnuHelp = menuBar->addMenu(QStringLiteral("ヘルプ(&H)"));
    mnuHelpView = addItem(mnuHelp, "トピックの検索(&C)");
    modPrintFile::ConnectCommands(*this);

    // A pop-up that is not part of the menu bar; the key, focus and activation handlers hide it.
    mnuEdit = new QMenu(this);
    mnuEditProperty = addItem(mnuEdit, "編集(&E)...");
    QMenu* leader = mnuEdit->addMenu(QStringLiteral("引き出し線(&L)"));
    mnuEditLineAdd = addItem(leader, "指示する場所の指定(&A)");
    mnuEditLineDel = addItem(leader, "削除(&D)");
    mnuEdit->addSeparator();
    mnuEditCopy = addItem(mnuEdit, "複製(&C)");
    mnuEditDel = addItem(mnuEdit, "削除(&D)");
    mnuEdit->addSeparator();
    mnuEditFront = addItem(mnuEdit, "最前面へ移動(&F)");
    mnuEditBack = addItem(mnuEdit, "最背面へ移動(&B)");

    tbMenu = new QToolBar(this);
    cmbScale = new QComboBox(tbMenu);
    cmbScale->setEditable(true);
    // Without this, Enter would add each typed scale to the list of presets.
    cmbScale->setInsertPolicy(QComboBox::NoInsert);
    cmbScale->setToolTip(QStringLiteral("表示縮尺"));
    cmbScale->setMinimumContentsLength(9);
    tbMenu->addWidget(cmbScale);
    // Qt can also send activated for Enter or for leaving the box. The two flags filter those out,
    // so only a real choice from the list gets here; typed text goes through takeTypedScale
    // instead.
    connect(cmbScale, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!enterInBox_ && !typedInBox_) cmbScale_Click();
    });
    // textEdited comes only from the user's typing, not from setEditText, so restoreScaleText does
    // not raise the flag.
    connect(cmbScale->lineEdit(), &QLineEdit::textEdited, this, [this] { typedInBox_ = true; });
    cmbScale->lineEdit()->installEventFilter(this);
    cmbScale->view()->installEventFilter(this);

    VSPrv = new ui::PagePreview(this);
    // The preview shows page_ itself: the drawing routines fill the page, and a refresh of the
    // preview makes the result visible.
    VSPrv->setDocument(&page_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(tbMenu);
    layout->addWidget(VSPrv, 1);
    SetupEditing();
}

frmPrintMain::~frmPrintMain() {
    // Needed only when the window is destroyed during a session; Unload has otherwise removed the
    // filter.
    if (filtering_) qApp->removeEventFilter(this);
}

// ---- PrintForm ----

double frmPrintMain::TwipsPerPixelX() const { return 1440.0 / (logicalDpiX() > 0 ? logicalDpiX() : 96); }
// A twip is 1/1440 inch, so 96 dpi gives 15 twips a pixel. A resolution of zero falls back to 96,
// which avoids a division by zero.
double frmPrintMain::TwipsPerPixelY() const { return 1440.0 / (logicalDpiY() > 0 ? logicalDpiY() : 96); }

// ---- opening and closing ----

int frmPrintMain::exec() {
    // Must come before the showing: showEvent makes the first drawing only if Load has set
    // m_isOpen.
    Load();
    return QDialog::exec();
}

void frmPrintMain::SetupScaleAndPage() {
    // Filled once, since the same window is loaded again for later layouts.
    if (cmbScale->count() == 0)
        for (const char* s : kScalePresets) cmbScale->addItem(QString::fromLatin1(s));
    // The page keeps what it cannot take (an unknown paper code, an orientation code).
    page_.setDevice(QString());
    // The page outlives a session, so device and orientation are reset before the layout's values
    // go in. An empty device or a zero code then leaves the page's own value rather than the last
    // layout's orientation.
    page_.setOrientation(1);
    if (!m_Layout.Device.empty()) page_.setDevice(QString::fromStdString(m_Layout.Device));
    if (m_Layout.PaperSize > 0) page_.setPaperSize(m_Layout.PaperSize);
    if (m_Layout.Orientation >= 1) page_.setOrientation(m_Layout.Orientation);
}

// A layout named A reads "A *- " before the program title while it has unsaved changes, and "A - "
// otherwise.
std::string frmPrintMain::Caption(bool dirty) const {
    return m_Layout.Name + (dirty ? " *- " : " - ") + G::MainTitle + " [定型印刷]";
}

void frmPrintMain::Load() {
    SetupScaleAndPage();
    m_MapCtrl = &Services()->map();
    const QWidget* w = m_MapCtrl->widget();
    const std::int32_t cx = w ? vb::CLng(w->width() / 2.0) : 0, cy = w ? vb::CLng(w->height() / 2.0) : 0;
    // The map position under the centre of the main view and its zoom are read before the editor
    // uses the map; Unload jumps back to them.
    m_SavedX = m_MapCtrl->KvrGetScreenPosX(cx);
    m_SavedY = m_MapCtrl->KvrGetScreenPosY(cy);
    m_SavedZoom = vb::Currency::fromDouble(m_MapCtrl->get_Zoom());
    InitializePrintObjects();
    // From here on Unload has something to give back. If an earlier step throws on a first load,
    // Unload still returns at once.
    m_isLoad = true;
    restoreScaleText();
    // Cleared after the set-up steps, so nothing they did counts as a change by the user.
    m_Dirty = false;
    setWindowTitle(QString::fromStdString(Caption(false)));
    m_CtrlDown = false;
    rastersReported_ = false;
    if (!filtering_) {
        // Installed on the application so that keys reach Form_KeyDown before the child that has
        // the focus uses them. filtering_ pairs each installation with one removal.
        qApp->installEventFilter(this);
        filtering_ = true;
    }
    setEnabled(true);
    // Set last, so resize, key and focus events that arrive during loading are ignored.
    m_isOpen = true;
}

// When Unload returns false the dialog stays open with its session intact.
void frmPrintMain::reject() {
    if (Unload()) QDialog::reject();
}

// False means stay open, and comes only from Cancel or from a save that failed. Past the question
// nothing stops the closing: the steps that give things back run one by one, and a standard
// exception in one does not skip the next.
bool frmPrintMain::Unload() {
    if (!m_isLoad) return true;  // never loaded: nothing borrowed to give back
    // Events already queued are handled while the editor is still open, so a change they make
    // still counts in the test of m_Dirty below.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (m_Dirty) {
        const int answer = ui::MsgBox(m_Layout.Name + " は変更されています。\r\n保存しますか？",
                                      ui::YesNoCancel | ui::Question, G::MainTitle);
        if (answer == ui::ResCancel) return false;
        // A save that fails keeps the editor open with its changes; its error was shown.
        if (answer == ui::ResYes && !SavePrintLayout(m_Layout.Number, false)) return false;
    }
    MainServices* services = Services();
    QWidget* owner = services ? services->ownerWindow() : nullptr;
    auto step = [](auto&& f) {
        try {
            f();
        } catch (const std::exception&) {
            // Closing gives the main map back whatever fails on the way.
        }
    };
    // eventFilter and an unforced RedrawObject both test isEnabled, so keys and object drawing
    // stop while the map goes back. The window is enabled again at the end because it will be
    // reused.
    step([&] { setEnabled(false); });
    step([&] {
        if (owner) owner->setCursor(Qt::WaitCursor);
    });
    // Stops resizeEvent and showEvent from drawing the layout into a map that is being restored.
    m_isOpen = false;
    m_Layout.Visibility.Layers.reset();
    if (services && m_MapCtrl) {
        mapcontrol::IKelvra4& map = *m_MapCtrl;
        // The main view's zoom first, so its layers and rasters are judged at that zoom.
        step([&] { map.put_Zoom(vb::CLng(m_SavedZoom.toDouble())); });
        step([&] { map.KvrMapJumpToXY(m_SavedX, m_SavedY); });
        step([&] { modBridge::RefreshLayerVisibility(map, false); });
        step([&] { modRaster::RefreshRasterVisibility(map); });
    }
    m_Raster = {};
    // m_Layout stays in memory after closing, so the device is emptied and the centre is set to
    // the main view's position.
    m_Layout.Device.clear();
    m_Layout.X = m_SavedX;
    m_Layout.Y = m_SavedY;
    // With no map, RedrawMap and LoadFrameRasters return at once, so a late call cannot touch the
    // main map.
    m_MapCtrl = nullptr;
    if (services) {
        step([&] { modPrint::ReturnMainMap(*services); });
        if (G::RasterDrawMode) {
            step([&] { services->ClearRect(); });
            step([&] { services->SetMap(); });
        }
    }
    // Only the picture copies made for this editor go; the folder's other files stay.
    step([] { printobjects::RemoveTempPictureCopies(); });
    m_DragIndex = 0;
    step([&] {
        if (owner) owner->unsetCursor();
    });
    if (filtering_) {
        qApp->removeEventFilter(this);
        filtering_ = false;
    }
    setEnabled(true);
    m_Layout.Number = 0;
    // A second Unload now returns true without asking or restoring again.
    m_isLoad = false;
    return true;
}

// ---- window events ----

void frmPrintMain::fitPreview() {
    const double tpp = VSPrv->twipsPerPixel();
    const double w = page_.pageWidth() / tpp, h = page_.pageHeight() / tpp;
    const double room = 2.0 * 10;  // the preview's margin round the page, pixels
    // A page without a size would make the division below meaningless.
    if (w <= 0 || h <= 0) return;
    // The smaller ratio lets the whole page fit. With a page of 600 x 900 pixels and a preview of
    // 620 x 470, the ratios are 600 / 600 = 1 and 450 / 900 = 0.5, so the zoom becomes 50. A
    // preview smaller than its margins gives no positive ratio and the old zoom stays.
    const double k = std::min((VSPrv->width() - room) / w, (VSPrv->height() - room) / h);
    if (k > 0) VSPrv->setZoom(k * 100);
}

void frmPrintMain::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isMinimized() || !m_isOpen || !isVisible()) return;
    fitPreview();
    Redraw();
}

void frmPrintMain::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The first drawing: Qt sends the showing's resize before the window counts as visible.
    if (!m_isOpen || isMinimized()) return;
    fitPreview();
    Redraw();
}

void frmPrintMain::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) mnuEdit->hide();
    // resizeEvent does nothing while the window is minimized, so coming back from that state needs
    // its own redraw.
    if (event->type() == QEvent::WindowStateChange && m_isOpen && !isMinimized() &&
        static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized)
        Redraw();
}

// Sees events of the whole application during a session, plus those of the scale box's line and
// list. Keys are passed on to Qt after handling, except Escape, which would otherwise reject the
// dialog.
bool frmPrintMain::eventFilter(QObject* watched, QEvent* event) {
    // Once the list opens, the next activation is a choice from it, even if the user had typed
    // before.
    if (watched == cmbScale->view() && event->type() == QEvent::Show) typedInBox_ = false;
    // A menu opening over the box does not take the focus from it.
    if (watched == cmbScale->lineEdit() && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        cmbScale_LostFocus();
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    auto* w = qobject_cast<QWidget*>(watched);
    // Keys for other windows, such as a message box, pass untouched. Qt also offers a key to the
    // native window object, which is no QWidget and is skipped here.
    if (!key || !m_isOpen || !w || w->window() != this || !isEnabled()) return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // The same key event can come here several times: through the filter on the box as well as the
    // one on the application, and again for each parent when a child ignores it. Without this test
    // one arrow press could move an object twice. The address alone is not enough, since a later
    // event may reuse it.
    if (event == lastKey_ && int(event->type()) == lastKeyType_ && k->timestamp() == lastKeyTime_)
        return QDialog::eventFilter(watched, event);
    lastKey_ = event;
    lastKeyType_ = int(event->type());
    lastKeyTime_ = k->timestamp();
    const int code = keyCodeOf(*k), shift = shiftOf(k->modifiers());
    const bool inBox = w == cmbScale->lineEdit() || w == cmbScale;
    if (event->type() == QEvent::KeyPress) {
        // Set before Qt handles the key, so the activated signal that Enter causes is ignored. The
        // release applies the typed scale first and clears the flag afterwards.
        if (inBox && code == kKeyEnter) enterInBox_ = true;
        // Up and Down step through the presets, so the activation that follows must count as a
        // list choice.
        if (inBox && (code == kKeyUp || code == kKeyDown)) typedInBox_ = false;
        Form_KeyDown(code, shift);
        // Escape ends a mode here; it never closes the editor.
        if (code == kKeyEscape) return true;
    } else if (!k->isAutoRepeat()) {
        // Releases that belong to auto-repeat are skipped; only the real one ends the key press.
        Form_KeyUp(code, shift);
        if (inBox) cmbScale_KeyUp(code, shift);
        if (code == kKeyEnter) enterInBox_ = false;
    }
    return QDialog::eventFilter(watched, event);
}

// Acts on the first selected object only. Arrows move boxes, while Delete also works for objects
// without a box, such as lines.
void frmPrintMain::Form_KeyDown(int keyCode, int shift) {
    PrintObject* selected = nullptr;
    for (auto& o : m_Layout.Objects)
        if (o && o->Selected) {
            selected = o.get();
            break;
        }
    if (selected) {
        auto* box = dynamic_cast<printobjects::BoxObject*>(selected);
        // One key press moves the object by one screen pixel in page units: 15 twips at 96 dpi.
        const std::int32_t dx = vb::CLng(TwipsPerPixelX()), dy = vb::CLng(TwipsPerPixelY());
        bool moved = false;
        if (box) {
            if (keyCode == kKeyUp) box->Top -= dy, moved = true;
            if (keyCode == kKeyDown) box->Top += dy, moved = true;
            if (keyCode == kKeyLeft) box->Left -= dx, moved = true;
            if (keyCode == kKeyRight) box->Left += dx, moved = true;
        }
        if (moved) {
            // A moved object is a change to the layout like any drag.
            RedrawObject(false);
            SetDirty();
        }
        // The command may remove the object, so selected must not be used after this line.
        if (keyCode == kKeyDelete) mnuEditDel->trigger();
    }
    m_CtrlDown = (shift & kShiftCtrl) != 0;
    if (keyCode == kKeyEscape && m_LineMode) {
        mnuInsertLine->trigger();
    } else if (m_PickLinePoint) {
        // Any key ends the picking of a leader point, not just Escape.
        m_PickLinePoint = false;
        VSPrv->setMousePointer(1);
    }
    mnuEdit->hide();
}

void frmPrintMain::Form_KeyUp(int, int) { m_CtrlDown = false; }

// ---- the scale box ----

bool frmPrintMain::IsScaleText(const std::string& text) {
    // "2500" and "1.5" pass; "0", "0.5", "abc" and an empty text do not.
    return !text.empty() && vb::IsNumeric(text) && vb::Val(text) >= 1;
}

void frmPrintMain::restoreScaleText() {
    // The preset of that scale made current too: a box whose text differs from its current
    // item reports a choice from the list when it loses the focus.
    const QString text = QString::fromStdString(m_Layout.Zoom.str());
    // findText gives -1 for a scale that is no preset, and making that current empties the edit
    // line. The text must therefore be set after the index.
    cmbScale->setCurrentIndex(cmbScale->findText(text));
    cmbScale->setEditText(text);
}

void frmPrintMain::cmbScale_Click() {
    const std::string text = cmbScale->currentText().toStdString();
    if (!IsScaleText(text)) return;
    SetDirty();
    m_Layout.Zoom = vb::Currency::fromDouble(vb::Val(text));
    Redraw();
}

// True only when the scale really changed, so callers redraw just then. Typing 3000 over 2500 and
// pressing Enter gives true; leaving the box afterwards finds 3000 equal to the stored scale and
// gives false.
bool frmPrintMain::takeTypedScale() {
    const std::string text = cmbScale->currentText().toStdString();
    // A text that is no scale gives the last scale back; the page stays.
    if (!IsScaleText(text)) {
        restoreScaleText();
        return false;
    }
    const vb::Currency value = vb::Currency::fromDouble(vb::Val(text));
    typedInBox_ = false;
    if (value == m_Layout.Zoom) return false;
    SetDirty();
    m_Layout.Zoom = value;
    return true;
}

void frmPrintMain::cmbScale_KeyUp(int keyCode, int) {
    if (keyCode == kKeyEnter && takeTypedScale()) Redraw();
}

// Redraws the map frame alone, unlike Enter, which redraws the objects too. m_ScaleApplied is
// raised only when leaving the box brought in a new scale.
void frmPrintMain::cmbScale_Validate() {
    if (!takeTypedScale()) return;
    RedrawMap();
    m_ScaleApplied = true;
}

void frmPrintMain::cmbScale_LostFocus() {
    // Closing takes the focus from the box as well; by then m_isOpen is false and the layout must
    // not change any more.
    if (!m_isOpen) return;
    cmbScale_Validate();
    mnuEdit->hide();
}

// ---- public members ----

void frmPrintMain::ClearRect() { m_Raster.rect = {}; }

// Changes only the layout's values; redrawing and marking the change are left to the caller.
void frmPrintMain::ClearMargin() {
    m_Layout.MLeft = 10;
    m_Layout.MRight = 10;
    m_Layout.MTop = 15;
    m_Layout.MBottom = 13;
    m_Layout.MarginType = false;
    m_Layout.MarginShow = false;
}

// Only the first change since the flag was cleared rewrites the title, so frequent calls during a
// key repeat cost little.
void frmPrintMain::SetDirty() {
    if (m_Dirty) return;
    m_Dirty = true;
    setWindowTitle(QString::fromStdString(Caption(true)));
}

void frmPrintMain::ClearObj() { m_Layout.Objects = {}; }

// Also ends the picking of a leader point. It does not redraw, so the caller must do that for the
// marks to vanish.
void frmPrintMain::DeselectObj() {
    m_PickLinePoint = false;
    VSPrv->setMousePointer(1);
    for (auto& o : m_Layout.Objects)
        if (o) o->Selected = false;
}

// obj must not be null, as it is dereferenced right after the append. Its index doubles as the
// number of steps by which FitObjectToPage offsets it, so new objects do not cover each other.
void frmPrintMain::AddObject(std::unique_ptr<PrintObject> obj) {
    const std::int32_t n = m_Layout.Objects.append(std::move(obj));
    FitObjectToPage(*m_Layout.Objects[static_cast<std::size_t>(n)], n);
}

void frmPrintMain::FitObjectToPage(PrintObject& obj, std::int32_t n) {
    auto* box = dynamic_cast<printobjects::BoxObject*>(&obj);
    if (!box) return;  // a line has no box to place
    std::int32_t left = box->Left, top = box->Top, shift = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        left += 200;
        top += 200;
        // With a page of 1000 x 1000, a 300 x 300 box at 0, 0 and n = 4, the steps reach 200, 400
        // and 600. The fourth, 800, would end at 1100, so the row restarts at 200 with shift 200,
        // and the box lands at Left 400, Top 200.
        if (left + box->Width > page_.pageWidth() || top + box->Height > page_.pageHeight()) {
            shift += 200;
            left = 200;
            top = 200;
        }
    }
    box->Left = shift + left;
    box->Top = top;
}

// Objects hold links to the window and page, and some kinds to the map as well, so they must be
// bound again on each Load. Kinds without BindMap get only the window and page.
void frmPrintMain::InitializePrintObjects() {
    MainServices* services = Services();
    for (auto& o : m_Layout.Objects) {
        if (!o) continue;
        const printobjects::ObjectKind* kind = printobjects::KindOf(*o);
        if (kind && kind->BindMap)
            kind->BindMap(*o, this, services ? &services->map() : nullptr, &page_, G::LineTypeCodes);
        else
            o->Initialize(this, &page_);
    }
    m_MoveButton = 0;
}

// ---- page rendering ----

void frmPrintMain::LoadFrameRasters() {
    // There is no map before Load or after Unload.
    if (!m_MapCtrl) return;
    modPrint::FrameView frame;
    frame.x = m_Layout.X;
    frame.y = m_Layout.Y;
    frame.zoom = vb::CLng(m_Layout.Zoom.toDouble());
    frame.twipsPerPixelX = page_.twipsPerDeviceUnitX();
    frame.twipsPerPixelY = page_.twipsPerDeviceUnitY();
    // The size is in the page device's pixels, not the screen's: at 600 dpi a unit is 2.4 twips,
    // so 12000 twips become 5000 pixels.
    frame.widthPx = vb::CLng(page_.pageWidth() / frame.twipsPerPixelX);
    frame.heightPx = vb::CLng(page_.pageHeight() / frame.twipsPerPixelY);
    reportRasters(modPrint::LoadFrameRasters(*m_MapCtrl, frame, m_Raster, m_Layout.Visibility.Rasters));
}

void frmPrintMain::reportRasters(std::int32_t failed) {
    if (failed <= 0 || rastersReported_) return;
    // One message per session, since each redraw would otherwise repeat it; Load clears the flag.
    // It is set before the box opens because the box runs an event loop that can lead to another
    // redraw.
    rastersReported_ = true;
    ui::MsgBox("ラスタ画像 " + std::to_string(failed) + " 件を読み込めませんでした。", ui::Exclamation, G::MainTitle);
}

// The reverse of SetupScaleAndPage: it stores what the page actually holds, which can differ from
// what the layout asked for.
void frmPrintMain::TakePageSettings() {
    m_Layout.Device = page_.device().toStdString();
    m_Layout.PaperSize = std::int16_t(page_.paperSize());
    m_Layout.Orientation = std::int16_t(page_.orientation());
}

// A standard exception is shown to the user and becomes false, so event handlers can call this
// without their own catch.
bool frmPrintMain::RedrawMap() {
    Hourglass hourglass;
    if (!m_MapCtrl) return false;
    try {
        std::int32_t failed = 0;
        modPrintOutput::DrawMapFrame(page_, m_Layout, modPrintOutput::VisibilityOf(m_Layout), *m_MapCtrl, m_Raster,
                                     &failed);
        VSPrv->refresh();
        // Reported after the refresh, so the map that could be drawn is already on the preview
        // behind the message.
        reportRasters(failed);
        return true;
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
}

// Without ForceRedraw nothing is drawn while the window is hidden or disabled or a save is
// running. False therefore means either skipped or failed.
bool frmPrintMain::RedrawObject(bool ForceRedraw) {
    if ((!(isEnabled() && isVisible()) || m_Saving) && !ForceRedraw) return false;
    try {
        // In line mode the line still being drawn is not yet among the objects, so it is passed
        // separately.
        modPrintOutput::DrawObjects(page_, m_Layout, m_LineMode ? m_DrawLine.get() : nullptr);
        VSPrv->refresh();
        return true;
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
}

// The map goes first so that the objects lie over it. Both calls run before the results are
// joined, so a failed map does not keep the objects from being drawn.
bool frmPrintMain::Redraw() {
    const bool map = RedrawMap();
    const bool objects = RedrawObject(false);
    return map && objects;
}

}  // namespace dorn
