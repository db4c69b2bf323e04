// frmMain: which procedure every menu item and toolbar button runs, and the windows of other
// parts that the program's start hands in as targets.

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "app/mainwindow/frmMain.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::mainwindow {

namespace {

// A command that opens a window of another subsystem: its menu items and buttons are enabled once
// the window is given.
struct TargetCommand {
    std::function<void()> MainTargets::*target;
    std::vector<const char*> items;
    std::vector<const char*> buttons;
};

const std::vector<TargetCommand>& targetCommands() {
    static const std::vector<TargetCommand> table = {
        {&MainTargets::ShowImport, {"mnuFileImport"}, {"Import"}},
        {&MainTargets::ShowRaster, {"mnuFileRaster"}, {}},
        {&MainTargets::ShowShapeExport, {"mnuFileSaveShp"}, {}},
        {&MainTargets::OpenPrintDocuments, {"mnuFilePrintFixed"}, {"Print"}},
        {&MainTargets::ShowProjectProperties, {"mnuFileProperty"}, {}},
        {&MainTargets::ShowFind, {"mnuEditFind"}, {"Find"}},
        {&MainTargets::ShowAddPoint, {"mnuEditVectorAddDlg"}, {}},
        {&MainTargets::ShowTotal, {"mnuViewTotal"}, {"Total"}},
        {&MainTargets::ShowBufferTally, {"mnuAnalyzeBuffer"}, {}},
        {&MainTargets::ShowLineCut, {}, {"lineor"}},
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

    // The windows of other subsystems, run through their slots.
    for (const TargetCommand& c : targetCommands()) {
        auto run = [this, t = c.target] {
            if (targets_.*t) (targets_.*t)();
        };
        for (const char* i : c.items) connect(items_[i], &QAction::triggered, this, run);
        for (const char* b : c.buttons) connect(GetToolBarItem(b, 0), &QAction::triggered, this, run);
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

void frmMain::SetTargets(MainTargets targets) {
    targets_ = std::move(targets);
    auto enable = [this](const char* name, bool on) {
        if (QAction* a = name[0] == 'm' ? items_[name] : GetToolBarItem(name, 0)) a->setEnabled(on);
    };
    for (const TargetCommand& c : targetCommands()) {
        const bool on = static_cast<bool>(targets_.*(c.target));
        for (const char* i : c.items) enable(i, on);
        for (const char* b : c.buttons) enable(b, on);
    }
    enable("mnuFileSave", static_cast<bool>(targets_.ShowAttributeExport));
    for (const char* name : {"mnuEditVectorPolygonAnd", "vand", "mnuEditVectorPolygonOr", "vor"})
        enable(name, static_cast<bool>(targets_.ShowPolygonDialog));
    enable("mnuEditVectorPolygonDiff", static_cast<bool>(targets_.ShowPolygonDifference));
    enable("mnuEditVectorPolygonNml", static_cast<bool>(targets_.ShowPolygonSplit));
    enable("mnuViewData", static_cast<bool>(targets_.ShowDataPane));
    enable("Data", static_cast<bool>(targets_.ShowDataPane));
    enable("mnuFilePrintRange", static_cast<bool>(targets_.PrintRange));
}

}  // namespace dorn::mainwindow
