#pragma once
// The windows of the program's other subsystems that the main window's commands and map events
// open or ask. Each is a slot the program's start gives its target; a command whose target
// is missing stays disabled, and an event that would ask a missing window goes without it.
// frmMain::SetTargets takes them all at once and switches on what they serve.

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace dorn::mainwindow {

struct MainTargets {
    // ---- windows opened by one command each (menu items and buttons in frmMain's table) ----
    std::function<void()> ShowImport;       // frmImport, modeless
    std::function<void()> CloseImport;      // unloads frmImport when it is open (a drop on the tree)
    std::function<void()> ShowShapeExport;  // frmSaveShape, modal
    std::function<void()> OpenPrintDocuments;
    std::function<void()> ShowFind;         // frmFind, modeless
    std::function<void()> ShowAddPoint;     // frmAddPoint, modeless
    std::function<void()> CloseAddPoint;    // unloads frmAddPoint when it is open (a run-mode change)
    std::function<void()> ShowTotal;        // frmTotal, modal
    std::function<void()> ShowBufferTally;  // frmAnalizeBuff, modeless
    std::function<void()> ShowLineCut;      // frmLineCut, modeless
    std::function<void()> ShowProjectProperties;
    std::function<void()> ShowRaster;       // the raster window (File menu)

    // ---- the attribute CSV export: frmSaveAttribute with its AttrExportMode, modal ----
    std::function<void(std::int16_t attrExportMode)> ShowAttributeExport;
    // ---- the polygon dialog frmPolygonBuf: caption, PolygonOpMode, modal ----
    std::function<void(const std::string& caption, std::int16_t polygonOpMode)> ShowPolygonDialog;
    // ---- the polygon difference frmPolygonBuf2: caption ("" keeps its own), m_BufMode, modal ----
    std::function<void(const std::string& caption, std::int16_t bufMode)> ShowPolygonDifference;
    // ---- the multipolygon split frmPolygonNml, modal ----
    std::function<void()> ShowPolygonSplit;

    // ---- the attribute sheet frmSheet ----
    // Fills the sheet for the feature; true when there is a sheet to show.
    std::function<bool(const std::string& code, std::int32_t datNo, std::int32_t meshNo)> ShowFeatureSheet;
    std::function<void()> ShowSheet;   // modeless, owned by the main window
    std::function<bool()> SheetShown;  // frmSheet's IsOpen
    std::function<void()> UnloadSheet;
    // Ends the program started for the previous feature (ClickAppProcessId).
    std::function<void()> TerminateClickApp;

    // ---- the search dialog frmFind ----
    std::function<bool()> FindShown;
    std::function<void()> CollapseFind;  // FindExpanded = true, then cmdHide_Click

    // ---- the data pane frmData ----
    // Shows (after SetCmbBox) or hides the pane.
    std::function<void(bool show)> ShowDataPane;
    std::function<void()> SetCmbBox;
    // The list index of the pane's layer box cmbAtr; -1 when nothing is chosen.
    std::function<int()> PaneLayerListIndex;
    // FillAttributeGrid into SpDat and lblInfo_Disp; FillLinkGrid of a table into SpLnk.
    std::function<void()> RefillAttributeGrid;
    std::function<void(const std::string& table)> RefillLinkGrid;
    // After the selection filter is cleared: the current tab's grid refilled, row 1 column 1 active.
    std::function<void()> RefillAfterClear;

    // ---- range print: prints the rectangle of RangeX/RangeY (frmMain's members) ----
    std::function<void()> PrintRange;

    // ---- files dropped on the layer tree: the coordinate system and datum of data of the
    // kind asked into the import settings (frmLoadOption); false when cancelled ----
    std::function<bool(QWidget* owner, const std::string& dataKind)> AskLoadOptions;

    // ---- the address search: a picked latitude/longitude into project coordinates ----
    std::function<void(double latitude, double longitude, double& x, double& y)> ConvertLatLonToProject;
};

}  // namespace dorn::mainwindow
