// The layout editor's Insert menu, its toolbar and the frame pan that repeats while a move
// button is held.

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

#include "app/print/layout/command_table.h"
#include "app/print/layout/frmPrintMain.h"
#include "app/print/layout/frmPrintMain_settings.h"
#include "app/printobjects/editors/frmPrintMakeLegend.h"
#include "app/printobjects/imagesize/modImageSize.h"
#include "app/printobjects/document/object_kinds.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/picture_cache.h"
#include "app/printobjects/objects/print_routines.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"
#include "common/ui/page_preview.h"
#include "common/vb/strings.h"

namespace dorn {
namespace G = modGlobal;
using printobjects::PrintObject;

namespace {

// Fills the layout editor's toolbar from one table and carries out what its buttons and the Insert
// menu ask for. A click arrives by its key in tbMenu_ButtonClick, which triggers the matching menu
// action or calls the command directly. An insert appends the new object to m_Layout.Objects,
// binds it, fits it to the page, redraws and marks the layout changed. The four move buttons also
// listen to the raw press and release: the press starts tmrMove, each tick pans the frame, the
// release stops it. SetupInsertCommands needs the toolbar, the scale box and the menu actions to
// exist already.
struct ToolbarButton {
    const char* key;  // nullptr: a separator
    const char* tip;
    const char* glyph;
};

// Entries stand in toolbar order. A key becomes the action's object name and is compared as text
// in tbMenu_ButtonClick, so a key changed here must be changed there as well, "Reflesh" included.
constexpr ToolbarButton kButtons[] = {
    {"New", "新規作成", "新"},       {"Open", "開く", "開"},     {"Save", "上書き保存", "保"},
    {nullptr, nullptr, nullptr},     {"Print", "印刷", "印"},    {"PrintSet", "印刷設定", "設"},
    {"PrintPDF", "PDF出力", "出"},    {nullptr, nullptr, nullptr}, {"Reflesh", "更新", "更"},
    {nullptr, nullptr, nullptr},     {"Legend", "凡例追加", "凡"}, {"Text", "テキスト追加", "文"},
    {"Table", "表追加", "表"},       {"Line", "線追加", "／"},   {"Rect", "矩形と楕円の追加", "□"},
    {"Pic", "画像追加", "画"},       {"PicReport", "写真票", "写"}, {nullptr, nullptr, nullptr},
    {"Layer", "レイヤ表示/非表示設定", "層"}, {"White", "余白設定", "余"}, {"Scale", "縮尺表示設定", "縮"},
    {"North", "方位表示設定", "方"}, {nullptr, nullptr, nullptr}, {"Move1", "上に移動", "↑"},
    {"Move2", "左に移動", "←"},     {"Move3", "下に移動", "↓"}, {"Move4", "右に移動", "→"},
    {nullptr, nullptr, nullptr},
};

// Draws the character centred on a transparent 16 by 16 pixmap, so the toolbar needs no image
// files. The painter is ended before the pixmap is handed to the icon.
QIcon glyphIcon(const char* glyph) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(13);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QString::fromUtf8(glyph));
    p.end();
    return QIcon(pm);
}

// The toolbar's own mouse events, from whichever of its buttons was pressed.
class ToolbarMouse : public QObject {
public:
    // The form is the parent, so Qt deletes the filter together with the form that f_ refers to.
    ToolbarMouse(frmPrintMain& f) : QObject(&f), f_(f) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
            auto* e = static_cast<QMouseEvent*>(event);
            // The event may come from a button or from the toolbar itself. Mapping to toolbar
            // coordinates lets tbMenu_MouseDown compare the point with the positions of the
            // buttons.
            const QPoint p = w->mapTo(f_.tbMenu, e->position().toPoint());
            if (event->type() == QEvent::MouseButtonPress) {
                // Left is 1, right is 2 and every other button 4; tbMenu_MouseDown starts a pan
                // for 1 alone.
                const int button = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 4;
                f_.tbMenu_MouseDown(button, 0, p.x(), p.y());
            } else {
                f_.tbMenu_MouseUp();
            }
        }
        // The event is passed on rather than consumed, so the button still gets its press and
        // release and its click still triggers the action.
        return QObject::eventFilter(watched, event);
    }

private:
    frmPrintMain& f_;
};

}  // namespace

// Runs once, as the last step of SetupEditing; a second run would add every button again and
// connect the commands twice.
void frmPrintMain::SetupInsertCommands() {
    tmrMove = new QTimer(this);
    // A held move button repeats four times a second. The first tick comes 250 ms after the press,
    // so a short click pans only through the button's own action.
    tmrMove->setInterval(250);
    connect(tmrMove, &QTimer::timeout, this, &frmPrintMain::tmrMove_Timer);

    mnuInsertLine->setCheckable(true);
    ConnectCommandTable<frmPrintMain>(*this, {
        {mnuInsertLegendLayer, &frmPrintMain::mnuInsertLegendLayer_Click},
        {mnuInsertLegendEmpty, &frmPrintMain::mnuInsertLegendEmpty_Click},
        {mnuInsertText, &frmPrintMain::mnuInsertText_Click},
        {mnuInsertTable, &frmPrintMain::mnuInsertTable_Click},
        {mnuInsertLine, &frmPrintMain::mnuInsertLine_Click},
        {mnuInsertRect, &frmPrintMain::mnuInsertRect_Click},
        {mnuInsertImage, &frmPrintMain::mnuInsertImage_Click},
        {mnuInsertPicReport, &frmPrintMain::mnuInsertPicReport_Click},
    });

    // The buttons stand before the scale box.
    QAction* before = tbMenu->actions().value(0);
    // A button reaching a File command is usable while that command is.
    const std::pair<const char*, QAction*> fileCommands[] = {
        {"New", mnuFileNew}, {"Open", mnuFileOpen}, {"Print", mnuFilePrint}, {"PrintPDF", mnuPrintPDF}};
    for (const ToolbarButton& b : kButtons) {
        if (!b.key) {
            tbMenu->insertSeparator(before);
            continue;
        }
        const QString key = QString::fromLatin1(b.key);
        auto* a = new QAction(glyphIcon(b.glyph), QString::fromUtf8(b.tip), tbMenu);
        // tbButton finds the action again by this name.
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf8(b.tip));
        tbMenu->insertAction(before, a);
        // The key is captured by value because the local one is gone when the button is clicked.
        connect(a, &QAction::triggered, this, [this, key] { tbMenu_ButtonClick(key); });
        for (const auto& [k, menu] : fileCommands)
            if (key == QLatin1String(k)) {
                a->setEnabled(menu->isEnabled());
                // The changed signal carries no state, so the menu action is asked for it each
                // time. Having the button's action as context ends the connection when that action
                // is deleted.
                connect(menu, &QAction::changed, a, [a, m = menu] { a->setEnabled(m->isEnabled()); });
            }
        if (key == QLatin1String("Line")) a->setCheckable(true);
        if (key == QLatin1String("Legend")) {
            // The Legend button has two parts: its face triggers the action like any other button,
            // its arrow opens this menu, whose entries go through tbMenu_ButtonMenuClick.
            auto* menu = new QMenu(tbMenu);
            for (const auto& [k, caption] : {std::pair{"LegendLayer", "凡例作成"}, std::pair{"LegendEmpty", "空の凡例"}}) {
                QAction* entry = menu->addAction(QString::fromUtf8(caption));
                entry->setObjectName(QString::fromLatin1(k));
                connect(entry, &QAction::triggered, this,
                        [this, k = QString::fromLatin1(k)] { tbMenu_ButtonMenuClick(k); });
            }
            a->setMenu(menu);
            // The tool button exists only once the action is in the toolbar, so this has to follow
            // insertAction.
            if (auto* button = qobject_cast<QToolButton*>(tbMenu->widgetForAction(a)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    auto* mouse = new ToolbarMouse(*this);
    tbMenu->installEventFilter(mouse);
    // A tool button takes its own mouse events and the toolbar would not see them, so the filter
    // is put on each one. This comes after the loop that makes the buttons; the scale box is left
    // out and keeps its mouse events to itself.
    for (QAction* a : tbMenu->actions())
        if (QWidget* w = tbMenu->widgetForAction(a); w && w != cmbScale) w->installEventFilter(mouse);
}

// Gives nullptr for an unknown key, which the callers test for.
QAction* frmPrintMain::tbButton(const QString& key) const {
    for (QAction* a : tbMenu->actions())
        if (a->objectName() == key) return a;
    return nullptr;
}

// ---- the Insert menu ----

namespace {
// The object on top of the others, bound as its kind is (a legend also to the map), placed
// and drawn.
void insertObject(frmPrintMain& f, std::unique_ptr<PrintObject> object) {
    // An empty pointer inserts nothing and leaves the selection as it was.
    if (!object) return;
    f.DeselectObj();
    // The list owns the object from here on, so it is reached again through the index that append
    // returned.
    const std::int32_t n = f.m_Layout.Objects.append(std::move(object));
    PrintObject& o = *f.m_Layout.Objects[std::size_t(n)];
    const printobjects::ObjectKind* kind = printobjects::KindOf(o);
    // A kind with BindMap gets the map control and the line type codes as well as the page; the
    // others need only the page.
    if (kind && kind->BindMap) kind->BindMap(o, &f, f.m_MapCtrl, &f.Page(), G::LineTypeCodes);
    else o.Initialize(&f, &f.Page());
    f.FitObjectToPage(o, n);
    f.RedrawObject(false);
    f.SetDirty();
}
}  // namespace

void frmPrintMain::mnuInsertText_Click() { insertObject(*this, printobjects::MakeObject("Text")); }
void frmPrintMain::mnuInsertTable_Click() { insertObject(*this, printobjects::MakeObject("Table")); }
void frmPrintMain::mnuInsertRect_Click() { insertObject(*this, printobjects::MakeObject("Rect")); }
void frmPrintMain::mnuInsertPicReport_Click() { insertObject(*this, printobjects::MakeObject("PicReport")); }
void frmPrintMain::mnuInsertLegendEmpty_Click() { insertObject(*this, printobjects::MakeObject("Legend")); }

// The dialog builds the legend and the layout takes it over. The selection is cleared only after
// the dialog was accepted, so cancelling leaves it alone.
void frmPrintMain::mnuInsertLegendLayer_Click() {
    frmPrintMakeLegend dlg(page_, m_LayerTree, [this] { SetDirty(); }, this);
    dlg.exec();
    if (!dlg.m_isOk || !dlg.m_Legend) return;
    DeselectObj();
    const std::int32_t n = m_Layout.Objects.append(std::move(dlg.m_Legend));
    auto& legend = static_cast<printobjects::clsLegend&>(*m_Layout.Objects[std::size_t(n)]);
    legend.Initialize(this, m_MapCtrl, &page_, G::LineTypeCodes);
    FitObjectToPage(legend, n);
    SetDirty();
    RedrawObject(false);
}

void frmPrintMain::mnuInsertImage_Click() {
    ui::FileDialogOptions options;
    options.filter = printobjects::kPictureFileFilter;
    const auto chosen = ui::showOpen(this, options);
    if (!chosen) return;
    if (const std::string problem = printobjects::PictureProblem(chosen->toStdString()); !problem.empty()) {
        ui::MsgBox(problem, ui::Exclamation, G::MainTitle);
        return;
    }
    // The layout works with the copy, not with the chosen file: FileName below is the copy's path.
    const auto copy = printobjects::CopyPictureToTemp(chosen->toStdString());
    // Both start at zero, so a failed copy ends in the same message as an unreadable size.
    std::int32_t w = 0, h = 0;
    if (copy) modImageSize::GetImageSize(copy->string(), w, h);
    // Judged by the size itself: a picture the header reader does not know answers false
    // with a good size.
    if (w <= 0 || h <= 0) {
        std::error_code ec;
        // The copy is of no use without a size. The error code overload keeps a failed delete from
        // throwing.
        if (copy) std::filesystem::remove(*copy, ec);
        ui::MsgBox("画像の大きさを読み取れないため、挿入できません。", ui::Exclamation, G::MainTitle);
        return;
    }
    DeselectObj();
    const std::int32_t n = m_Layout.Objects.append(std::make_unique<printobjects::clsPic>());
    auto& pic = static_cast<printobjects::clsPic&>(*m_Layout.Objects[std::size_t(n)]);
    pic.Initialize(this, &page_);
    // Comes before the picture's own size is set, so that Width and Height below have the last
    // word.
    FitObjectToPage(pic, n);
    pic.FileName = copy->string();
    // Pixels become twips: at 15 twips a pixel, 800 pixels give 12000.
    pic.Width = vb::CLng(w * TwipsPerPixelX());
    pic.Height = vb::CLng(h * TwipsPerPixelY());
    // A photo that would reach off the page is put in the printable area, scaled down to
    // fit with its aspect kept; one that fits keeps its pixel size.
    if (pic.Left + pic.Width > page_.pageWidth() || pic.Top + pic.Height > page_.pageHeight()) {
        const printobjects::PageArea area = printobjects::PrintableArea(m_Layout, page_.pageWidth(), page_.pageHeight());
        // One factor for both sides, taken before either is changed. A picture of 12000 by 9000 in
        // an area of 9000 by 12000 gives min(1, 0.75, 1.33) = 0.75, so 9000 by 6750. The 1.0 keeps
        // a picture that is only placed too far out from being enlarged.
        const double k = std::min({1.0, area.Width / pic.Width, area.Height / pic.Height});
        pic.Left = vb::CLng(area.Left);
        pic.Top = vb::CLng(area.Top);
        // A very long, thin picture could round to zero on its short side; one twip is the least.
        pic.Width = std::max(1, vb::CLng(pic.Width * k));
        pic.Height = std::max(1, vb::CLng(pic.Height * k));
    }
    RedrawObject(false);
    SetDirty();
}

// Switches line drawing on, or off when it is already on. While it is on, VSPrv_MouseDown adds
// points to m_DrawLine and VSPrv_DblClick finishes the line; switching off here throws the points
// away.
void frmPrintMain::mnuInsertLine_Click() {
    QAction* button = tbButton(QStringLiteral("Line"));
    if (m_LineMode) {
        mnuInsertLine->setChecked(false);
        if (button) button->setChecked(false);
        m_DrawLine.reset();
        m_LineMode = false;
        VSPrv->item(lineDraw).visible = false;
        RedrawObject(false);
        return;
    }
    // Triggering a checkable action has already flipped its mark, and the menu item and the button
    // flip separately. Setting both outright keeps them equal to m_LineMode.
    mnuInsertLine->setChecked(true);
    if (button) button->setChecked(true);
    DeselectObj();
    m_DrawLine = std::make_unique<printobjects::clsLine>();
    // The line is bound to the page before the first point is added, and stays the form's own
    // until the double click.
    m_DrawLine->Initialize(this, &page_);
    m_DrawLine->Weight = 1;
    m_LineMode = true;
    RedrawObject(false);
    SetDirty();
}

// ---- the toolbar and the frame pan ----

void frmPrintMain::tbMenu_ButtonClick(const QString& key) {
    const std::pair<const char*, QAction*> menus[] = {{"New", mnuFileNew},
                                                      {"Open", mnuFileOpen},
                                                      {"Print", mnuFilePrint},
                                                      {"PrintPDF", mnuPrintPDF},
                                                      {"Legend", mnuInsertLegendLayer},
                                                      {"Text", mnuInsertText},
                                                      {"Table", mnuInsertTable},
                                                      {"Line", mnuInsertLine},
                                                      {"Rect", mnuInsertRect},
                                                      {"Pic", mnuInsertImage},
                                                      {"PicReport", mnuInsertPicReport}};
    for (const auto& [k, action] : menus)
        if (key == QLatin1String(k)) {
            // Triggering the menu action runs whatever is connected to it and respects its enabled
            // state. A disabled command ends here too, without trying the keys below.
            if (action->isEnabled()) action->trigger();
            return;
        }
    if (key == QLatin1String("Save")) SavePrintLayout(m_Layout.Number, false);
    else if (key == QLatin1String("PrintSet")) modPageSettings::mnuFileSetting_Click(*this);
    else if (key == QLatin1String("Reflesh")) Redraw();
    else if (key == QLatin1String("Layer")) modPageSettings::mnuSettingLayer_Click(*this);
    else if (key == QLatin1String("White")) modPageSettings::mnuSettingMargin_Click(*this);
    else if (key == QLatin1String("Scale")) modPageSettings::mnuSettingScale_Click(*this);
    else if (key == QLatin1String("North")) modPageSettings::mnuSettingNorth_Click(*this);
    else if (key.startsWith(QLatin1String("Move")) && key.size() == 5 && key[4] >= '1' && key[4] <= '4') {
        // "Move3" gives 3. This is the step made by the click itself, after the release has
        // stopped the timer: a button held for about 600 ms pans twice by timer and once here.
        MoveFrame(key[4].digitValue());
        Redraw();
        SetDirty();
    }
}

// The entries of the Legend button's menu call the insert methods directly, not through the menu
// actions.
void frmPrintMain::tbMenu_ButtonMenuClick(const QString& key) {
    if (key == QLatin1String("LegendEmpty")) mnuInsertLegendEmpty_Click();
    else if (key == QLatin1String("LegendLayer")) mnuInsertLegendLayer_Click();
}

void frmPrintMain::tbMenu_MouseDown(int button, int, int x, int y) {
    mnuEdit->hide();
    if (button != 1) return;
    // The press that took the focus from the scale box applied its scale: no repeat.
    if (y < 0 || y > tbMenu->height() || m_ScaleApplied) {
        m_ScaleApplied = false;
        return;
    }
    // A pan still running is ended before the search, so a press beside the move buttons leaves
    // the timer stopped.
    tmrMove->stop();
    m_MoveButton = 0;
    for (int k = 1; k <= 4; ++k) {
        QAction* a = tbButton(QStringLiteral("Move%1").arg(k));
        QWidget* w = a ? tbMenu->widgetForAction(a) : nullptr;
        // Only x is compared, since y was already found to lie within the toolbar.
        if (w && w->x() <= x && x <= w->x() + w->width()) {
            tmrMove->start();
            m_MoveButton = std::int16_t(k);
            return;
        }
    }
}

// Runs for the release of any mouse button over the toolbar. m_MoveButton keeps its value, which
// does nothing while the timer is stopped.
void frmPrintMain::tbMenu_MouseUp() {
    RedrawObject(false);
    tmrMove->stop();
}

// The step follows the scale, so the frame shifts by a like distance on paper at any scale: a Zoom
// of 2500 moves X or Y by 25. Other numbers than 1 to 4 move nothing.
void frmPrintMain::MoveFrame(int button) {
    const double step = m_Layout.Zoom.toDouble() / 100;
    if (button == 1) m_Layout.Y += step;
    if (button == 2) m_Layout.X -= step;
    if (button == 3) m_Layout.Y -= step;
    if (button == 4) m_Layout.X += step;
}

void frmPrintMain::tmrMove_Timer() {
    if (m_MoveButton < 1 || m_MoveButton > 4) return;
    MoveFrame(m_MoveButton);
    // Each tick redraws through RedrawMap; the full Redraw comes with the click that follows the
    // release.
    RedrawMap();
    SetDirty();
}

}  // namespace dorn
