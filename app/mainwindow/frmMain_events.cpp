// frmMain: the map control's events, the commands of the menus and toolbars that hold
// logic of their own, figure deletion, the view copy, the selection filter, zoom steps,
// the balloon and help.

#include <algorithm>
#include <filesystem>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QMenu>
#include <QMetaMethod>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "app/attributes/sheet/frmSheet.h"
#include "app/attributes/sheet/modSheet.h"
#include "app/import/modImportCoord.h"
#include "app/layers/bridge/modBridge.h"
#include "app/layers/rasters/modRaster.h"
#include "app/mainwindow/canvas.h"
#include "app/mainwindow/frmMain.h"
#include "app/mainwindow/measures/frmCalcDsp.h"
#include "app/mainwindow/measures/frmNavi.h"
#include "app/mainwindow/measures/main_host.h"
#include "app/mainwindow/measures/modNavi.h"
#include "app/mainwindow/modFigures.h"
#include "app/mainwindow/modMapEvents.h"
#include "app/mainwindow/modSelection.h"
#include "app/mainwindow/modViewCopy.h"
#include "app/startup/frmWait.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_file.h"
#include "app/startup/form_support.h"
#include "common/dao/dao.h"
#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"
#include "common/vb/format.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "mapcontrol/view/control/kelvra4_ids.h"
#include "app/startup/project_events.h"

namespace dorn::mainwindow {

namespace G = modGlobal;

namespace {

// The conversion's own result is dropped: out starts at 0, and the caller gets a plain number with
// no sign of a failed conversion.
std::int32_t i32(const com::Variant& v) {
    std::int32_t out = 0;
    com::variantTo(v, out);
    return out;
}

// A string variant gives its text; another type, a number included, gives an empty string and is
// not converted.
std::string text(const com::Variant& v) { return v.type() == com::VT_BSTR ? v.bstr() : std::string(); }

// Takes a null action, so the result of a toolbar lookup can be passed straight in. setChecked
// does not raise triggered, so setting a tick from code never runs the command wired to that item.
void check(QAction* a, bool on) {
    if (a) a->setChecked(on);
}

}  // namespace

// ---- the window as the navigator and the measurement window see it -----------------------

class MainMeasureHost : public IMainHost {
public:
    explicit MainMeasureHost(frmMain& main) : main_(main) {}
    int statBarHeight() override { return main_.statBar()->height(); }
    int picCanvasHeight() override { return main_.picCanvas()->height(); }
    QIcon hidePicture(const QString& key) override {
        // The navigator's panel switch: an arrow that shows which way the panel goes.
        QPixmap pm(16, 16);
        // A new pixmap has undefined contents; without this fill the area around the arrow would
        // show random pixels.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(60, 60, 60));
        p.setPen(Qt::NoPen);
        const bool open = key == QLatin1String("On");
        // Pixel y grows downwards, so the first triangle, with its tip at (8, 5) above a base at y
        // = 11, points up. The key "On" picks it; another key gets the downward one.
        const QPointF up[] = {{3, 11}, {13, 11}, {8, 5}}, down[] = {{3, 5}, {13, 5}, {8, 11}};
        p.drawPolygon(open ? up : down, 3);
        return QIcon(pm);
    }
    void mnuMapFull_Click() override { main_.mnuMapFull_Click(); }
    // Takes the ticks away and does nothing to the navigator itself. The menu tick has to go
    // because followZoom and the mouse handlers read it before they redraw the navigator's red
    // line.
    void NaviClosed() override {
        check(main_.menuItem("mnuViewNavi"), false);
        check(main_.GetToolBarItem("Navi", 0), false);
    }

private:
    frmMain& main_;
};

// Made at the first request and kept by the window, so the navigator and the measurement window
// share one host. It refers back to this window and must not be used after it.
IMainHost& frmMain::mainHost() {
    if (!mainHost_) mainHost_ = std::make_unique<MainMeasureHost>(*this);
    return *mainHost_;
}

// ---- event connection --------------------------------------------------------------------

void frmMain::connectMapEvents() {
    // One sink receives the control's events and hands them to onMapEvent by number. The lambda
    // holds a bare this, so the connection must not outlive the window.
    mapSink_ = com::makeObject<com::EventSink>(
        [this](com::DISPID id, std::span<com::Variant> args) { onMapEvent(id, args); });
    com::connectEvents(static_cast<com::IDispatch*>(control_.get()), mapcontrol::DIID__DKelvra4Events, mapSink_.get(),
                       mapEvents_);

    // The balloon is a child of the client area, not of the map canvas, so OnHintStart has to
    // place it in client coordinates. Its background colour shows because the frame is told to
    // fill itself from the palette.
    fraBalloon_ = new QFrame(client_);
    fraBalloon_->setObjectName("fraBalloon");
    fraBalloon_->setFrameShape(QFrame::Box);
    fraBalloon_->setAutoFillBackground(true);
    QPalette pal = fraBalloon_->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 225));
    fraBalloon_->setPalette(pal);
    lblBalloon_ = new QLabel(fraBalloon_);
    lblBalloon_->setObjectName("lblBalloon");
    lblBalloon_->setMargin(3);
    // A child made before its parent is shown would appear together with it, so it is hidden until
    // OnHintStart has text for it.
    fraBalloon_->hide();
}

void frmMain::onMapEvent(std::int32_t id, std::span<com::Variant> a) {
    using namespace mapcontrol;
    // An argument the event did not bring reads as 0 or as an empty string, so a short argument
    // list never indexes past the span. Of the mouse events this switch passes on the move alone.
    auto n = [&](std::size_t k) { return k < a.size() ? i32(a[k]) : 0; };
    auto s = [&](std::size_t k) { return k < a.size() ? text(a[k]) : std::string(); };
    switch (id) {
    case DISPID_OnZoomChange: OnZoomChange(n(0)); break;
    case DISPID_MOUSEMOVE: MapMouseMove(n(0), n(1), n(2), n(3)); break;
    case DISPID_OnDataClick: OnDataClick(n(0), s(1), n(2), n(3), n(4)); break;
    case DISPID_OnDataDblClick: OnDataDblClick(n(0), s(1), n(2), n(3), n(4)); break;
    case DISPID_OnHintStart: OnHintStart(n(0), s(1), n(2), n(3), n(4)); break;
    case DISPID_OnEditorEnd: OnEditorEnd(s(0), n(1), n(2), n(3), n(4)); break;
    default: break;  // OnEditorStart and the overlay and near-point events need nothing
    }
}

// ---- map events --------------------------------------------------------------------------

void frmMain::OnZoomChange(std::int32_t zoom) {
    const auto bound = modMapEvents::ZoomBoundFor(zoom, G::ProjMinScale, G::ProjMaxScale);
    // The control reports the bound in its turn, which passes; a bound beyond the control's
    // own range is tried once, and the zoom the control keeps is then taken as it is.
    if (bound && !settingZoomBound_) {
        // put_Zoom makes the control raise the zoom event again before it returns. The flag lets
        // that inner call past the bound check, where it would otherwise set the bound again
        // without end; the inner call also queues followZoom, so the outer one can simply return.
        settingZoomBound_ = true;
        kvCtrl_->put_Zoom(*bound);
        settingZoomBound_ = false;
        return;
    }
    // A zoom set while the window is disabled is not followed by this event: neither the scale
    // text nor the layer visibility is refreshed for it.
    if (!isEnabled()) return;
    // The window follows once the work that set the zoom has returned, once however often
    // it was set: a procedure's zoom never runs the window's steps in its middle.
    if (zoomFollowPending_) return;
    zoomFollowPending_ = true;
    QMetaObject::invokeMethod(this, [this] { followZoom(); }, Qt::QueuedConnection);
}

void frmMain::followZoom() {
    // Cleared before the work starts, so a zoom change made by the steps below queues a further
    // run instead of being lost.
    zoomFollowPending_ = false;
    // The zoom is read from the control now, not carried over from the event. If it went 5000,
    // 4500, 4050 before the event loop came round, this runs once and the panel shows "1 : 4050".
    const std::int32_t zoom = kvCtrl_->get_Zoom();
    statusPanel(2)->setText(QString::fromStdString("1 : " + vb::Format(static_cast<double>(zoom), "0")));
    // Layer visibility is brought up to date before the rasters. In raster draw mode SetMap does
    // the raster part; otherwise a lighter visibility refresh is enough.
    modBridge::RefreshLayerVisibility(*kvCtrl_, false);
    if (G::RasterDrawMode)
        SetMap();
    else
        modRaster::RefreshRasterVisibility(*kvCtrl_);
    if (items_["mnuViewNavi"]->isChecked() && modNavi::NavigatorLoaded()) modNavi::Navigator(mainHost()).DrawRedLine();
}

void frmMain::MapMouseDown(int button, int, int x, int y) {
    // The control has left a figure edit mode on its own: the same mode is armed again.
    if (kvCtrl_->get_RunMode() == 0 && CurrentRunMode >= 200) SetRunMode(CurrentRunMode);
    if (button == 2 && items_["mnuViewNavi"]->isChecked() && modNavi::NavigatorLoaded())
        modNavi::Navigator(mainHost()).DrawRedLine();
    // In mode 9 the press stores the first corner of the print range at index 0 and MapMouseUp
    // stores the second at index 1. Each corner is kept twice, in map coordinates and in twips: at
    // 15 twips to the pixel, x = 200 is stored as 3000.
    if (button == 1 && CurrentRunMode == 9) {
        RangeX[0] = static_cast<float>(kvCtrl_->KvrGetScreenPosX(x));
        RangeY[0] = static_cast<float>(kvCtrl_->KvrGetScreenPosY(y));
        RangeMouseX[0] = static_cast<float>(x * twipsPerPixelX());
        RangeMouseY[0] = static_cast<float>(y * twipsPerPixelY());
    }
}

void frmMain::MapMouseMove(int, int, int x, int y) {
    const double X = kvCtrl_->KvrGetScreenPosX(x);
    const double Y = kvCtrl_->KvrGetScreenPosY(y);
    QLabel* panel = statusPanel(1);
    // The old text is kept to tell a real move from a repeated event. While the formatted position
    // stays the same, or PointerText gives nothing, the panel text does not change and the balloon
    // stays up.
    const QString old = panel->text();
    if (lens_ && items_["mnMapLens"]->isChecked()) lens_->SetLens(X, Y);
    if (const auto t = modMapEvents::PointerText(G::ProjCoordType, X, Y)) panel->setText(QString::fromStdString(*t));
    // Moving on to a new position takes the balloon away.
    if (panel->text() != old) fraBalloon_->hide();
}

void frmMain::MapMouseUp(int button, int, int x, int y) {
    // Waiting events, a queued followZoom among them, run before the selection is counted and
    // before the run mode is tested.
    QApplication::processEvents();
    SetSelectionEnabled();
    // The corners are not sorted: a drag to the left leaves RangeX[0] greater than RangeX[1], and
    // a click without a drag gives two equal corners and still sends the request.
    if (button == 1 && CurrentRunMode == 9) {
        RangeX[1] = static_cast<float>(kvCtrl_->KvrGetScreenPosX(x));
        RangeY[1] = static_cast<float>(kvCtrl_->KvrGetScreenPosY(y));
        RangeMouseX[1] = static_cast<float>(x * twipsPerPixelX());
        RangeMouseY[1] = static_cast<float>(y * twipsPerPixelY());
        // Mode 9 is left before the request goes out, so a later press does not start another
        // range. The signal carries no arguments, so both corners must be stored before it is
        // emitted.
        SetRunMode(-1);
        kvCtrl_->KvrResetActiveAll();
        unsetCursor();
        emit rangePrintRequested();
    } else {
        if (items_["mnuViewNavi"]->isChecked() && modNavi::NavigatorLoaded())
            modNavi::Navigator(mainHost()).DrawRedLine();
        // The right button scrolls the map, and so does the left one in pan mode.
        if (button == 2 || items_["mnuMapPan"]->isChecked()) SetMap();
    }
    // Modes 0 and 10 are set in the control again after each release. The mode is read after the
    // branch above, which may just have changed it. Figure edit modes from 200 up are armed again
    // in MapMouseDown instead.
    if (CurrentRunMode == 0 || CurrentRunMode == 10) kvCtrl_->put_RunMode(CurrentRunMode);
}

void frmMain::OnDataClick(std::int32_t datNo, const std::string& code, std::int32_t meshNo, std::int32_t x,
                          std::int32_t y) {
    Hourglass wait;
    // isLoaded is asked first, so IsOpen is read from a loaded form alone. With SheetOpenType 0 a
    // single click merely updates a sheet that is already open, and a double click opens it; with
    // type 1 a single click is enough.
    const bool open = forms::frmSheet.isLoaded() && forms::frmSheet->IsOpen;
    if (open || G::SheetOpenType == 1) ShowAttributes(datNo, code, meshNo, x, y);
}

void frmMain::OnDataDblClick(std::int32_t datNo, const std::string& code, std::int32_t meshNo, std::int32_t x,
                             std::int32_t y) {
    Hourglass wait;
    if (G::SheetOpenType == 0) ShowAttributes(datNo, code, meshNo, x, y);
}

// The switch is on while figures are selected and the window is enabled. If the last figure is
// deselected while the filter is in force, the ticked button keeps both the item and the button
// usable.
void frmMain::SetSelectionEnabled() {
    QAction* item = items_["mnuMapSelection"];
    QAction* button = GetToolBarItem("Selection", 0);
    if (kvCtrl_->KvrGetActDatCnt() > 0 && isEnabled()) {
        item->setEnabled(true);
        if (button) button->setEnabled(true);
    } else if (!button || !button->isChecked()) {
        // A condition selection in force keeps its switch, so it can be turned off.
        item->setEnabled(false);
        if (button) button->setEnabled(false);
    }
}

void frmMain::ShowAttributes(std::int32_t datNo, const std::string& code, std::int32_t meshNo, std::int32_t,
                             std::int32_t) {
    // Attributes are shown in mode 0 alone, so a click during an edit or a measurement opens
    // nothing. A layer index below 1 means that the code belongs to no layer.
    if (CurrentRunMode != 0 || modFunc::FindLayerIndexByCode(code) < 1) return;
    if (dorn::ShowFeatureSheet(code, datNo, meshNo)) {
        forms::frmSheet->showOwnedBy(this);
        emit featureSheetShown();
        // Showing the sheet can take the focus; the main window takes it back so that the user can
        // go on working in the map.
        activateWindow();
    }
    // The program started by the previous click is ended before the new command is looked up, so
    // it goes even when this feature has no command of its own.
    modSheet::TerminateClickApp();
    const std::string db = modFunc::ProjectKeyFile(G::DbPath, G::ProjFilePath);
    const auto command = modMapEvents::ClickProgramCommand(G::AppPath(), G::DataClickExe, db, code, meshNo, datNo);
    if (!command) return;
    QStringList args;
    for (const auto& a : command->arguments) args << QString::fromStdString(a);
    // An argument list, never a command line a shell would read; the sheet keeps the process,
    // so that the next feature's click ends it.
    modSheet::StartClickApp(QString::fromStdString(command->program.string()), args);
}

void frmMain::OnHintStart(std::int32_t datNo, const std::string& code, std::int32_t meshNo, std::int32_t x,
                          std::int32_t y) {
    if (!BalloonOn) return;
    if (!ShowBalloon(datNo, code, meshNo)) return;
    // The size comes before the position: the frame takes the size of its label, and the placement
    // below needs the frame's height and width.
    lblBalloon_->adjustSize();
    fraBalloon_->resize(lblBalloon_->size());
    // Above the pointer in the map's lower half, below it in the upper half; kept inside the
    // window's client area.
    const QPoint p = client_->mapFromGlobal(QPoint(x, y));
    // With the canvas at y = 40 and 600 high, the middle is 340. For a balloon 30 high, a pointer
    // at 500 puts the top at 500 - 30 - 4 = 466, and a pointer at 100 puts it at 120.
    const int mid = picCanvas_->y() + picCanvas_->height() / 2;
    const int h = fraBalloon_->height();
    int top = p.y() > mid ? p.y() - h - 4 : p.y() + 20;
    // std::clamp needs its lower bound not above its upper one. The inner max keeps that true for
    // a balloon larger than the client area, which then starts at 0.
    top = std::clamp(top, 0, std::max(0, client_->height() - h));
    const int left = std::clamp(p.x(), 0, std::max(0, client_->width() - fraBalloon_->width()));
    fraBalloon_->move(left, top);
    fraBalloon_->show();
    fraBalloon_->raise();
}

// Fills the label and leaves showing to OnHintStart. Without an open project database or a text
// for the figure it returns false and the label keeps its former text.
bool frmMain::ShowBalloon(std::int32_t datNo, const std::string& code, std::int32_t meshNo) {
    if (!G::ProjDb) return false;
    const auto t = modMapEvents::BalloonText(*G::ProjDb, code, datNo, meshNo);
    if (!t) return false;
    lblBalloon_->setText(QString::fromStdString(*t));
    lblBalloon_->adjustSize();
    return true;
}

void frmMain::OnEditorEnd(const std::string& code, std::int32_t meshNo, std::int32_t datID, std::int32_t,
                          std::int32_t editType) {
    // A figure edit that SetRunMode itself cancels is no edit to answer.
    if (settingRunMode_) return;
    // Edit type 999 skips this branch and ends at the test for modes 2 and 3 below, so in an edit
    // mode it raises no event and does not arm the mode again.
    if (CurrentRunMode >= 100 && editType != 999) {
        const std::int32_t li = modFunc::FindLayerIndexByCode(code);
        // These edit types leave a figure that must have an attribute row; 260 is also the run
        // mode of the figure copy. The row is made before the layer's settings are applied and
        // attributesChanged tells the others to read it.
        if (editType == 100 || editType == 260) {
            try {
                if (G::ProjDb) modMapEvents::EnsureAttributeRow(*G::ProjDb, code, meshNo, datID);
            } catch (const std::exception& e) {
                // The figure stays; the user learns that it has no attribute row.
                modFunc::ShowErrorMessage(e);
            }
            if (li >= 1) emit Events().attributesChanged(li);
            if (li >= 1) modBridge::ApplyLayerSettings(*kvCtrl_, li, true);
            kvCtrl_->KvrResetActiveAll();
        }
        // A figure the editor deleted (the Delete key of the vertex move): its rows go with the
        // last figure of its id, as the figure deletion takes them; the other figures keep them.
        if (editType == 300) {
            // The return value is the number of figures that still carry this id, and the list
            // itself is not read. If an id had two figures and one was deleted, the count is 1 and
            // the rows stay.
            std::vector<std::int32_t> left;
            if (G::ProjDb && kvCtrl_->KvrGetDatPlaces(code, meshNo, datID, left) == 0) try {
                    modFigures::FigureRowDeleter rows(*G::ProjDb);
                    const std::string table = rows.DeleteRows({code, meshNo, datID});
                    if (li >= 1) emit Events().attributesChanged(li);
                    if (!table.empty()) emit Events().linkRowsChanged(table);
                } catch (const std::exception& e) {
                    modFunc::ShowErrorMessage(e);
                }
            // Sent whether or not rows were deleted: the figure itself is gone in both cases.
            emit Events().figuresChanged();
        }
        emit Events().contentChanged();
        QApplication::processEvents();
        // Sets the same mode again, so the user can go on with the next edit without choosing the
        // command anew. An edit end raised from inside SetRunMode is turned away by
        // settingRunMode_ at the top, which stops the two from calling each other in a loop.
        SetRunMode(CurrentRunMode);
        if (li >= 1 && li <= G::Layers.UBound()) {
            // Column 0 means that the layer has no label column. Otherwise the labels are built
            // again, so that they match the figures after the edit.
            const std::int32_t column = G::Layers[static_cast<std::size_t>(li)].AtrLabNo;
            if (column != 0) modBridge::BuildLabelLayer(*kvCtrl_, code, column);
        }
        return;
    }
    if (CurrentRunMode != 2 && CurrentRunMode != 3) return;
    // In the measuring modes the drawn shape is read back from the control under the code "DUMMY".
    // The first call gives the point count, which sizes the arrays that the second call fills.
    std::int32_t kind = 0, tag = 0, count = 0, active = 0;
    kvCtrl_->KvrGetDatInfoEx("DUMMY", 0, 1, kind, tag, count, active);
    if (count > 0) {
        std::vector<double> X(static_cast<std::size_t>(count)), Y(static_cast<std::size_t>(count));
        kvCtrl_->KvrGetDatPnt("DUMMY", 0, 1, X, Y);
        // Once shown, the window frees itself on closing. If SetData or showing it throws, it will
        // not be closed by the user, so the handler deletes it.
        auto* calc = new frmCalcDsp(mainHost());
        calc->setAttribute(Qt::WA_DeleteOnClose);
        try {
            calc->SetData(CurrentRunMode, X, Y);
            picCanvas_->unsetCursor();
            calc->showOverMain();
        } catch (const std::exception& e) {
            delete calc;
            modFunc::ShowErrorMessage(e);
        }
    }
    // Reached with no points and after an error too, so measuring ends in each case. It must
    // follow SetData, which still needs the measuring mode in CurrentRunMode.
    SetRunMode(-1);
    unsetCursor();
}

// ---- panes, navigator, balloon, selection ------------------------------------------------

void frmMain::DataPaneVisible(bool show) {
    Hourglass wait;
    // The ticks are set only if some window answers the request. With no receiver, show = true
    // leaves both unticked, so the menu never claims a pane that nobody opened.
    const bool pane = isSignalConnected(QMetaMethod::fromSignal(&frmMain::dataPaneVisibilityRequested));
    check(items_["mnuViewData"], show && pane);
    check(GetToolBarItem("Data", 0), show && pane);
    emit dataPaneVisibilityRequested(show);
}

void frmMain::ToggleNavigator() {
    Hourglass wait;
    // The menu item's tick is the state that decides; the toolbar button is set to match it, so
    // the two cannot drift apart here.
    if (items_["mnuViewNavi"]->isChecked()) {
        modNavi::UnloadNavigator();
        check(items_["mnuViewNavi"], false);
        check(GetToolBarItem("Navi", 0), false);
    } else {
        modNavi::UpdateNavigatorFrame(mainHost());
        check(items_["mnuViewNavi"], true);
        check(GetToolBarItem("Navi", 0), true);
    }
}

void frmMain::ToggleBalloon() {
    // OnHintStart reads this flag, not the tick. A balloon already on screen is not hidden here;
    // it goes when the pointer moves to a new position.
    BalloonOn = !items_["mnuViewBalloon"]->isChecked();
    check(items_["mnuViewBalloon"], BalloonOn);
    check(GetToolBarItem("Balloon", 0), BalloonOn);
}

void frmMain::ToggleSelection() {
    Hourglass wait;
    if (items_["mnuMapSelection"]->isChecked()) {
        // The ticks go before ClearSelection, because SetSelectionEnabled, which it may call,
        // leaves a ticked switch enabled even when no figure is selected.
        check(items_["mnuMapSelection"], false);
        check(GetToolBarItem("Selection", 0), false);
        ClearSelection();
    } else {
        DataPaneVisible(true);
        check(items_["mnuMapSelection"], true);
        check(GetToolBarItem("Selection", 0), true);
        try {
            SetSelection();
        } catch (const std::exception& e) {
            modFunc::ShowErrorMessage(e);
        }
    }
}

void frmMain::SetSelection() {
    Hourglass wait;
    if (!items_["mnuViewData"]->isChecked()) DataPaneVisible(true);
    std::vector<modFigures::Figure> active;
    {
        // The wait window goes on every way out, an error included.
        WaitScope scope(this, "只今、検索中です。しばらくお待ちください．．．");
        scope.setText("");
        scope.pump(true);
        // The selection is taken once as a list and the filter lists are built from it. The event
        // follows after the block, when the wait window is gone and the lists are complete.
        active = modFigures::ActiveFigures(*kvCtrl_);
        modSelection::BuildSelectionLists(active);
    }
    emit Events().selectionChanged();
}

void frmMain::ClearSelection() {
    kvCtrl_->KvrReDraw();
    modSelection::ClearSelectionLists();
    emit Events().selectionCleared();
    if (items_["mnuViewData"]->isChecked()) SetSelectionEnabled();
}

// ---- zoom, full view, help ---------------------------------------------------------------

void frmMain::SetMapZoomInMode() {
    const std::int32_t z = kvCtrl_->get_Zoom();
    // At 1 another step would give 0.9, cut to 0, which is no scale. From 2 the step gives 1.8,
    // cut to 1, so the zoom reaches 1 and stops there.
    if (z == 1) return;
    kvCtrl_->put_Zoom(static_cast<std::int32_t>(z * 0.9));
    kvCtrl_->KvrReDraw();
}

void frmMain::SetMapZoomOutMode() {
    // The added 1 keeps small scales moving: 9 * 1.1 = 9.9 is cut to 9 and would stand still, but
    // becomes 10. From 5000 the step gives 5501.
    const std::int32_t z = kvCtrl_->get_Zoom();
    // The control keeps the scale within its own range; the sum never leaves 32 bits.
    const double next = static_cast<double>(static_cast<std::int64_t>(z * 1.1)) + 1.0;
    kvCtrl_->put_Zoom(static_cast<std::int32_t>(std::min(next, 2147483647.0)));
    kvCtrl_->KvrReDraw();
}

void frmMain::mnuMapFull_Click() {
    // A failure is swallowed without a message, so callers that come through the measure host see
    // no exception either.
    try {
        kvCtrl_->KvrDspFit();
        SetMap();
    } catch (...) {
    }
}

void frmMain::mnuHelpView() { modFunc::ShowHelp(); }

// ---- figures -----------------------------------------------------------------------------

bool frmMain::PolygonSelectionReady(int minPolygons) {
    // The checks run from the general to the particular: an editable layer to write to, a
    // selection at all, then enough polygons. The first that fails shows its message and ends the
    // command. A layer entry without a code does not count as editable.
    bool editable = false;
    for (const auto& l : G::Layers)
        if (!l.Code.empty() && l.IsEdit) editable = true;
    if (!editable) {
        ui::MsgBox("編集可能な（作成先の）レイヤがありません。", ui::Exclamation, G::MainTitle);
        return false;
    }
    const std::int32_t n = kvCtrl_->KvrGetActDatCnt();
    if (n == 0) {
        ui::MsgBox("選択されている図形がありません。", ui::Exclamation, G::MainTitle);
        return false;
    }
    int polygons = 0;
    bool others = false;
    {
        Hourglass wait;
        // A figure is judged by the type of its layer, 3 being polygon; one whose layer is not
        // found counts among the others. The hourglass ends with this block, before a message can
        // appear.
        for (const modFigures::Figure& f : modFigures::ActiveFigures(*kvCtrl_)) {
            const std::int32_t li = modFunc::FindLayerIndexByCode(f.code);
            if (li >= 1 && G::Layers[static_cast<std::size_t>(li)].Type == 3)
                ++polygons;
            else
                others = true;
        }
    }
    if (polygons < minPolygons) {
        ui::MsgBox("ポリゴンが複数選択されていません。", ui::Exclamation, G::MainTitle);
        return false;
    }
    // Two polygons and a point with a minimum of 2 give this notice and go on. Nothing is
    // deselected here: the point is still in the selection when the dialog is requested.
    if (others) ui::MsgBox("選択されたポリゴン以外の図形は無視されます。", ui::Information, G::MainTitle);
    return true;
}

void frmMain::RunPolygonCommand(int minPolygons, const std::function<void()>& dialog) {
    // Shared frame of the polygon commands: mode check, selection check, dialog, redraw, events.
    // Errors from any step after the mode check, the dialog's included, are shown here and do not
    // reach the menu handler.
    if (CurrentRunMode != 0) return;
    try {
        if (!PolygonSelectionReady(minPolygons)) return;
        if (dialog) dialog();
        kvCtrl_->KvrReDraw();
        // The dialog reports neither its outcome nor a layer, so the events go out whenever it
        // returns, with 0 in place of a layer index, which elsewhere starts at 1.
        emit Events().attributesChanged(0);
        emit Events().figuresChanged();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

// Needs two polygons, since one has nothing to overlap or join with. The mode picks the title and
// is also passed on with the request.
void frmMain::PolygonAndOr(std::int16_t mode) {
    RunPolygonCommand(2, [this, mode] {
        emit polygonDialogRequested(mode == 0 ? "重複した領域のポリゴンを作成" : "結合した領域のポリゴンを作成", mode);
    });
}

// One selected polygon is enough here, unlike PolygonAndOr. The menu passes mode 2, which gives
// the title; another mode sends an empty one.
void frmMain::PolygonDifference(std::int16_t mode) {
    RunPolygonCommand(1, [this, mode] {
        emit polygonDifferenceRequested(mode == 2 ? "重複した領域を除外" : "", mode);
    });
}

void frmMain::PolygonSplit() {
    RunPolygonCommand(1, [this] { emit polygonSplitRequested(); });
}

void frmMain::DeleteSelectedFigures() {
    if (CurrentRunMode != 0) return;
    const std::int32_t n = kvCtrl_->KvrGetActDatCnt();
    if (n < 1) {
        ui::MsgBox("選択されている図形がありません。", ui::Exclamation, G::MainTitle);
        return;
    }
    if (!G::ProjDb) return;
    modFigures::DeletionResult r;
    {
        Hourglass wait;
        // The figures are listed before anything is deleted, so the deletion works from a fixed
        // list while the control's own selection changes.
        const std::vector<modFigures::Figure> figures = modFigures::ActiveFigures(*kvCtrl_);
        modFigures::DeletionHost host;
        host.confirm = [] {
            // Override cursors are stacked: the arrow covers the hourglass while the question is
            // open, and the restore takes off just the arrow, so the hourglass returns for the
            // deletion.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            const int a = ui::MsgBox("選択された図形を削除します。\r\nよろしいですか？", ui::Information | ui::OkCancel,
                                     G::MainTitle);
            QApplication::restoreOverrideCursor();
            return a == ui::ResOk;
        };
        host.progress = [this] {
            kvCtrl_->KvrReDraw();
            QApplication::processEvents();
        };
        host.failed = [](const std::exception& e) { modFunc::ShowErrorMessage(e); };
        r = modFigures::DeleteFigures(*kvCtrl_, *G::ProjDb, figures, host);
        // A refusal leaves before any event is sent, so the other windows do not reload for
        // nothing.
        if (r.cancelled) return;
        kvCtrl_->KvrReDraw();
    }
    // The events wait until the deletion is over and the hourglass is gone. Each touched layer is
    // reported once per entry in the result; contentChanged depends on something having been
    // deleted, figuresChanged does not.
    for (const std::int32_t li : r.layersTouched) emit Events().attributesChanged(li);
    if (!r.lastLinkTable.empty()) emit Events().linkRowsChanged(r.lastLinkTable);
    if (r.deleted) emit Events().contentChanged();
    emit Events().figuresChanged();
}

// ---- the view copied out -----------------------------------------------------------------

void frmMain::CopyViewToClipboard() {
    // The view is drawn into the canvas image, cut to the canvas size and copied, and the canvas
    // is then cleared. The copy has its own pixels, so clearing does not touch the picture on the
    // clipboard.
    DrawMapViewToDC();
    QClipboard* clip = QGuiApplication::clipboard();
    clip->clear();
    clip->setImage(picCanvas_->Image().copy(0, 0, picCanvas_->width(), picCanvas_->height()));
    picCanvas_->Cls();
}

void frmMain::CopyViewToFile() {
    ui::FileDialogOptions o;
    o.filter = QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ ﾌｧｲﾙ (*.bmp)|*.bmp|");
    o.initialDir = QString::fromStdString(std::filesystem::path(G::ProjFilePath).parent_path().string());
    o.overwritePrompt = true;
    const auto chosen = ui::showSave(this, o);
    // Cancelling leaves before the view is drawn, so the canvas needs no clearing on this path.
    if (!chosen) return;
    const std::filesystem::path bitmap = chosen->toStdString();
    DrawMapViewToDC();
    const QImage picture = picCanvas_->Image().copy(0, 0, picCanvas_->width(), picCanvas_->height());
    picCanvas_->Cls();
    // The geo-reference file is written only beside a bitmap that was written.
    if (!picture.save(*chosen, "BMP")) {
        ui::MsgBox(bitmap.string() + "\r\nに保存できませんでした。", ui::Exclamation, G::MainTitle);
        return;
    }
    modViewCopy::GeoReference g;
    // The corners are the map coordinates of the control's edges: pixel 0 is the left and the top,
    // its width the right and its height the bottom. They are read after saving, so the view must
    // not move between drawing and this point.
    g.left = kvCtrl_->KvrGetScreenPosX(0);
    g.bottom = kvCtrl_->KvrGetScreenPosY(control_->height());
    g.right = kvCtrl_->KvrGetScreenPosX(control_->width());
    g.top = kvCtrl_->KvrGetScreenPosY(0);
    g.height = static_cast<float>(picCanvas_->height());
    g.width = static_cast<float>(picCanvas_->width());
    const auto csv = modViewCopy::GeoReferencePath(bitmap);
    if (!modViewCopy::WriteGeoReference(csv, bitmap.filename().string(), g))
        ui::MsgBox(csv.string() + "\r\nに保存できませんでした。", ui::Exclamation, G::MainTitle);
}

void frmMain::ShowAttributeExport() {
    // Sends 0 while the data pane is ticked and 1 while it is not.
    emit attributeExportRequested(items_["mnuViewData"]->isChecked() ? 0 : 1);
}

// ---- address search ----------------------------------------------------------------------

void frmMain::AddressSearch() {
    const std::string folder = (G::AppPath() / "AddrDat" / "Data").string() + "/";
    // Without its component the search cannot run: the same word as for its broken files.
    bool ok = false;
    if (kvrAddr) {
        try {
            com::DISPID put = 0, search = 0;
            // Both names are looked up before either is used, so a component that lacks one of
            // them is not left half set up. The data folder must be set before the search starts,
            // and a failed set skips the search.
            ok = com::SUCCEEDED(kvrAddr->GetIDsOfNames("DataFolder", put)) &&
                 com::SUCCEEDED(kvrAddr->GetIDsOfNames("Search", search));
            if (ok) {
                std::vector<com::Variant> v = {com::Variant(folder)};
                com::Variant result;
                ok = com::SUCCEEDED(kvrAddr->Invoke(put, com::DISPATCH_PROPERTYPUT, v, &result, nullptr));
                std::vector<com::Variant> args = {com::Variant(std::string()), com::Variant(std::int32_t{0})};
                ok = ok && com::SUCCEEDED(kvrAddr->Invoke(search, com::DISPATCH_METHOD, args, &result, nullptr));
            }
        } catch (...) {
            // An exception from the component counts like a failed call, so the user gets the same
            // single message below.
            ok = false;
        }
    }
    if (!ok)
        ui::MsgBox("住所検索機能は一部の環境ファイルが\r\n正常にインストールされていないため使用することができません。",
                   ui::Information);
}

// The chosen address comes as latitude and longitude, but the map jumps in project coordinates, so
// it is converted first.
void frmMain::kvrAddr_SelectAddress(double latitude, double longitude) {
    double x = 0, y = 0;
    modImport::ConvertLatLonToProject(latitude, longitude, x, y);
    kvCtrl_->KvrMapJumpToXY(x, y);
}

}  // namespace dorn::mainwindow
