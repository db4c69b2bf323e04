// frmMain: which procedure every menu item and toolbar button runs, and the requests by which
// the commands of other parts' windows reach them.

#include <QAction>
#include <QMenu>
#include <QMetaMethod>
#include <QToolBar>

#include "app/mainwindow/frmMain.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::mainwindow {

namespace {

// A command that opens a window of another part: its menu items and buttons (toolbar keys)
// are enabled while its request is connected. `plain` runs it from them; the commands whose
// requests carry arguments are connected by hand.
struct RequestCommand {
    QMetaMethod signal;
    void (frmMain::*plain)();
    std::vector<const char*> actions;
};

const std::vector<RequestCommand>& requestCommands() {
    using M = frmMain;
    auto plain = [](void (M::*s)(), std::vector<const char*> actions) {
        return RequestCommand{QMetaMethod::fromSignal(s), s, std::move(actions)};
    };
    auto byHand = [](auto s, std::vector<const char*> actions) {
        return RequestCommand{QMetaMethod::fromSignal(s), nullptr, std::move(actions)};
    };
    static const std::vector<RequestCommand> table = {
        plain(&M::importRequested, {"mnuFileImport", "Import"}),
        plain(&M::rasterRequested, {"mnuFileRaster"}),
        plain(&M::shapeExportRequested, {"mnuFileSaveShp"}),
        plain(&M::printDocumentsRequested, {"mnuFilePrintFixed", "Print"}),
        plain(&M::projectPropertiesRequested, {"mnuFileProperty"}),
        plain(&M::findRequested, {"mnuEditFind", "Find"}),
        plain(&M::addPointRequested, {"mnuEditVectorAddDlg"}),
        plain(&M::totalRequested, {"mnuViewTotal", "Total"}),
        plain(&M::bufferTallyRequested, {"mnuAnalyzeBuffer"}),
        plain(&M::lineCutRequested, {"lineor"}),
        byHand(&M::attributeExportRequested, {"mnuFileSave"}),
        byHand(&M::polygonDialogRequested, {"mnuEditVectorPolygonAnd", "vand", "mnuEditVectorPolygonOr", "vor"}),
        byHand(&M::polygonDifferenceRequested, {"mnuEditVectorPolygonDiff"}),
        byHand(&M::polygonSplitRequested, {"mnuEditVectorPolygonNml"}),
        byHand(&M::dataPaneVisibilityRequested, {"mnuViewData", "Data"}),
        byHand(&M::rangePrintRequested, {"mnuFilePrintRange"}),
    };
    return table;
}

}  // namespace

void frmMain::wireCommands() {
    auto on = [this](const char* name, std::function<void()> f) {
        QAction* a = name[0] == 'm' ? items_[name] : GetToolBarItem(name, 0);
        connect(a, &QAction::triggered, this, std::move(f));
        a->setEnabled(true);
    };
    // Run modes.
    const std::pair<const char*, std::int16_t> modes[] = {
        {"mnuAnalyzeExt", 2},      {"Ext", 2},           {"mnuAnalyzeArea", 3},       {"Area", 3},
        {"mnuEditVectorAdd", 101}, {"mnuEditVectorMove", 250}, {"vmove", 250},     {"mnuEditVectorCopy", 260},
        {"vcopy", 260},            {"mnuEditVectorPtMove", 200}, {"vptmove", 200}, {"mnuEditVectorPtAdd", 210},
        {"vptadd", 210},           {"mnuEditVectorPtDel", 220}, {"vptdel", 220},
    };
    for (const auto& [name, mode] : modes) on(name, [this, m = mode] { SetRunMode(m); });
    // The add button follows the layer chosen in the layer panel, which enables it.
    connect(GetToolBarItem("vadd", 0), &QAction::triggered, this, [this] { SetRunMode(101); });

    on("mnuEditCopy", [this] { CopyViewToClipboard(); });
    on("mnuEditCopyFile", [this] { CopyViewToFile(); });
    on("mnuEditVectorDelete", [this] { DeleteSelectedFigures(); });
    on("vdelete", [this] { DeleteSelectedFigures(); });
    on("mnuViewNavi", [this] { ToggleNavigator(); });
    on("Navi", [this] { ToggleNavigator(); });
    on("mnuViewBalloon", [this] { ToggleBalloon(); });
    on("Balloon", [this] { ToggleBalloon(); });
    on("mnMapZoomIn", [this] { SetMapZoomInMode(); });
    on("ZoomIn", [this] { SetMapZoomInMode(); });
    on("mnMapZoomOut", [this] { SetMapZoomOutMode(); });
    on("ZoomOut", [this] { SetMapZoomOutMode(); });
    on("mnuMapFull", [this] { mnuMapFull_Click(); });
    // The button runs without the menu item's error trap.
    on("Full", [this] {
        kvCtrl_->KvrDspFit();
        SetMap();
    });
    // The button also returns to the base mode and reloads the rasters; the menu item only redraws.
    on("Redraw", [this] {
        kvCtrl_->KvrReDraw();
        SetRunMode(-1);
        SetMap();
    });
    on("mnuAddress", [this] { AddressSearch(); });
    on("mnuHelpView", [this] { mnuHelpView(); });
    // Enabled by SetSelectionEnabled while the map has a selection.
    connect(items_["mnuMapSelection"], &QAction::triggered, this, [this] { ToggleSelection(); });
    connect(GetToolBarItem("Selection", 0), &QAction::triggered, this, [this] { ToggleSelection(); });

    // The windows of other parts, through their requests.
    for (const RequestCommand& c : requestCommands()) {
        if (!c.plain) continue;
        for (const char* name : c.actions)
            connect(name[0] == 'm' ? items_[name] : GetToolBarItem(name, 0), &QAction::triggered, this,
                    [this, s = c.plain] { emit (this->*s)(); });
    }
    connect(items_["mnuFileSave"], &QAction::triggered, this, [this] { ShowAttributeExport(); });
    for (const char* name : {"mnuEditVectorPolygonAnd", "vand"})
        connect(name[0] == 'm' ? items_[name] : GetToolBarItem(name, 0), &QAction::triggered, this,
                [this] { PolygonAndOr(0); });
    for (const char* name : {"mnuEditVectorPolygonOr", "vor"})
        connect(name[0] == 'm' ? items_[name] : GetToolBarItem(name, 0), &QAction::triggered, this,
                [this] { PolygonAndOr(1); });
    connect(items_["mnuEditVectorPolygonDiff"], &QAction::triggered, this, [this] { PolygonDifference(2); });
    connect(items_["mnuEditVectorPolygonNml"], &QAction::triggered, this, [this] { PolygonSplit(); });
    connect(items_["mnuViewData"], &QAction::triggered, this, [this] { DataPaneVisible(!items_["mnuViewData"]->isChecked()); });
    connect(GetToolBarItem("Data", 0), &QAction::triggered, this,
            [this] { DataPaneVisible(!items_["mnuViewData"]->isChecked()); });
    connect(items_["mnuFilePrintRange"], &QAction::triggered, this, [this] { SetRunMode(9); });
}

void frmMain::EnableRequestedCommands() {
    for (const RequestCommand& c : requestCommands()) {
        const bool on = isSignalConnected(c.signal);
        for (const char* name : c.actions)
            if (QAction* a = name[0] == 'm' ? menuItem(name) : GetToolBarItem(name, 0)) a->setEnabled(on);
    }
}

}  // namespace dorn::mainwindow
