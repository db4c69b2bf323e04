#pragma once
// frmMain: the main window. The map control kvCtrl on the canvas, the band strip with the
// five toolbars, the menu bar, the status bar; start-up of the window and of the map
// control, the band layout kept in dornsys.ini, the layout on resize and the keyboard.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QPointer>

#include "app/mainwindow/canvas.h"
#include "app/startup/project/modRasterView.h"
#include "app/startup/main_services.h"
#include "app/startup/project/project_host.h"
#include "app/startup/project_view.h"
#include "common/com/dispatch.h"
#include "mapcontrol/view/control/ikelvra4.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace dorn::mapcontrol {
class CKelvra4Ctrl;
}

namespace dorn {
class frmLayer;
class IMainHost;
}

namespace dorn::mainwindow {

class CoolBar;

// The magnifier lens window, as the main window drives it.
class LensWindow {
public:
    virtual ~LensWindow() = default;
    virtual void showOwnedBy(QWidget* owner) = 0;
    virtual void SetLens(double x, double y) = 0;
    virtual void unload() = 0;
};

// Geometry of the main window in twips, as ArrangeMainWindow computes it.
struct MainLayoutInput {
    int outerWidth = 0, outerHeight = 0;    // with border and caption
    int clientWidth = 0, clientHeight = 0;  // inside
    int stripHeight = 0, statusHeight = 0;
    int canvasLeft = 0;
    int verWidth = 0, testWidth = 0;
};
struct MainLayout {
    int outerWidth = 0, outerHeight = 0;  // at least the minimum
    int stripWidth = 0;
    int canvasLeft = 0, canvasTop = 0, canvasWidth = 0, canvasHeight = 0;
    int controlWidth = 0, controlHeight = 0;
    int verLeft = 0, testLeft = 0;
};
inline constexpr int kMinOuterWidth = 10950;
inline constexpr int kMinOuterHeight = 8895;
MainLayout ComputeMainLayout(const MainLayoutInput& in);

// The Windows virtual-key code of a key press (keypad keys only with Num Lock on).
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

class frmMain : public QMainWindow, public ProjectHost, public MainServices {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The Load event.
    void Load();
    void InitMainWindow();
    void InitMapControl();
    void SetLineType();
    void LoadCoolBarLayout();
    void SaveCoolBarLayout();
    void ArrangeMainWindow();

    // The key-down handler, by virtual-key code.
    void OnKeyDown(int keyCode);
    void ToggleLens();
    void RectZoomIn();
    void RectZoomOut();

    // Run modes: the mode's menu item, its button, the control's interaction, the status text.
    void SetRunMode(std::int16_t mode) override;
    QAction* GetMenuItem(std::int16_t mode) const;
    // By key (exact) over the five toolbars in order, or with an empty key the mode's button.
    QAction* GetToolBarItem(const std::string& key, std::int16_t mode) const;

    // View > toolbar switch i; View > transparent raster display.
    void ToggleToolBar(int i);
    void ToggleRasterMode();
    // A choice of the scale drop-down, by its key ("scale_x2500").
    void ChooseScale(const std::string& key);
    // The scale dialog (modal) and what its answer does to the map.
    void ShowScaleDialog();
    // The About box (modal): the Help menu and a click on the version picture.
    void ShowAbout();

    // ---- the map control's events (positions in the control's pixels) ----
    void OnZoomChange(std::int32_t zoom);
    // button 1 left, 2 right.
    void MapMouseDown(int button, int shift, int x, int y);
    void MapMouseMove(int button, int shift, int x, int y);
    void MapMouseUp(int button, int shift, int x, int y);
    void OnDataClick(std::int32_t datNo, const std::string& code, std::int32_t meshNo, std::int32_t x, std::int32_t y);
    void OnDataDblClick(std::int32_t datNo, const std::string& code, std::int32_t meshNo, std::int32_t x,
                        std::int32_t y);
    // x, y: the pointer on the screen, in pixels.
    void OnHintStart(std::int32_t datNo, const std::string& code, std::int32_t meshNo, std::int32_t x, std::int32_t y);
    void OnEditorEnd(const std::string& code, std::int32_t meshNo, std::int32_t datID, std::int32_t cnt,
                     std::int32_t editType);
    // The selection command is enabled while the map has selected features, or while the
    // condition selection is on.
    void SetSelectionEnabled() override;
    // The attribute sheet of a feature and the program registered for clicked features.
    void ShowAttributes(std::int32_t datNo, const std::string& code, std::int32_t meshNo, std::int32_t x,
                        std::int32_t y);

    // ---- commands ----
    void DataPaneVisible(bool show);
    void ToggleNavigator();
    void ToggleBalloon();
    void ToggleSelection();
    void SetSelection();
    void ClearSelection();
    void SetMapZoomInMode();
    void SetMapZoomOutMode();
    // The balloon text of a feature into lblBalloon; false when there is nothing to show.
    bool ShowBalloon(std::int32_t datNo, const std::string& code, std::int32_t meshNo);
    void mnuMapFull_Click();
    // Opens help/index.html of the program folder.
    void mnuHelpView();
    void PolygonAndOr(std::int16_t mode);
    // Mode 2 from the menu, 3 from the "diff" key.
    void PolygonDifference(std::int16_t mode);
    void PolygonSplit();
    void DeleteSelectedFigures();
    // The view to the clipboard, or to a bitmap with its geo-reference file.
    void CopyViewToClipboard();
    void CopyViewToFile();
    void ShowAttributeExport();
    void AddressSearch();
    void kvrAddr_SelectAddress(double latitude, double longitude);
    // The commands of the requests below switched on where a window of another part has
    // connected the request, and off where none has.
    void EnableRequestedCommands();


    // ---- the layer panel ----
    // Made on first use; its close box only hides it.
    frmLayer& LayerPanel();
    // Shows the panel with its menu check and pressed button, or hides it.
    void LayerPaneVisible();
    bool LayerPanelLoaded() const { return layerPanel_ != nullptr; }

    // ---- the project's view on the window ----
    // The scale bar and the zoom put on the map, then showOpenedView.
    void showProject(const ProjectView& view);
    // The caption, the window shown and, once it has its size, moved to the centre (the
    // rasters by view following); the zoom panel and the icon. The procedure that read the
    // file has put its scale bar and zoom on the map already, and what it did since stays.
    void showOpenedView(const ProjectView& view);
    void jumpTo(double x, double y);
    // The map point at the centre of the map control.
    std::pair<double, double> viewCentre() const;
    // After a project was opened: the window laid out, the map shown with the project's
    // view, the layer panel loaded and shown.
    void OnProjectOpened(const ProjectView& view);
    // A project being closed: its windows let go, the caption, the map control emptied with
    // its start-up settings and hidden until the next project is on it.
    void OnProjectClosed();

    // ---- what a procedure may ask of the window (the services) ----
    mapcontrol::IKelvra4& map() override { return *kvCtrl_; }
    QWidget* ownerWindow() override { return this; }
    QWidget* mapCanvas() override;
    void ClearMapCanvas() override;
    QImage DrawMapView() override;
    std::optional<std::string> chooseOpenFile(const std::string& caption, const std::string& start,
                                              const std::string& filter) override;
    std::optional<std::string> chooseSaveFile(const std::string& caption, const std::string& start,
                                              const std::string& filter) override;
    std::int16_t RunMode() override { return CurrentRunMode; }
    void RefreshRasterVisibility() override;
    void SetAddFigureButton(const std::string& picture, bool enabled) override;

    bool AskLoadOptions(const std::string& dataKind, const std::string& path) override;

    // ---- what the project procedures ask the user ----
    bool mapHoldsLayers() override;
    NewDocumentChoice chooseDocument(std::int16_t mode) override;

    void setMapVisible(bool shown);
    void SetNodeList();
    void showLayerPane();
    void unloadProjectWindows();
    void hideDataPane();
    // The start-up project (the project file on the command line, or the unnamed project).
    void FileOpenNew(const std::string& commandLine);
    // Rasters by view: after every change of the view, and before it when the rows changed.
    void SetMap() override { rasterView_.SetMap(*this); }
    void ClearRect() override { rasterView_.ClearRect(); }

    // ---- members of the window ----
    bool StartupOpenPending = false;
    bool RasterTransparent = false;
    com::ComPtr<com::IDispatch> kvrAddr;  // the address-search object; empty when missing
    std::int16_t CurrentRunMode = 0;
    std::int16_t BaseRunMode = 0;
    std::int16_t PauseKeyCount = 0;
    bool BalloonOn = false;
    // The layer code and field position (list position + 2) last chosen in an area tally.
    std::string m_CalcLCode;
    std::int32_t m_CalcAtrFld = 0;
    // The range-print drag: map coordinates, and the same points in twips over the control;
    // index 0 where the left button went down, 1 where it came up.
    float RangeX[2] = {0, 0}, RangeY[2] = {0, 0};
    float RangeMouseX[2] = {0, 0}, RangeMouseY[2] = {0, 0};

    mapcontrol::IKelvra4* kvCtrl() const { return kvCtrl_.get(); }
    mapcontrol::CKelvra4Ctrl* control() const { return control_.get(); }
    CoolBar* cBar() const { return cBar_; }
    PictureBox* picCanvas() const { return picCanvas_; }
    // The current view into the persistent image of picCanvas (the still picture that the
    // copy commands, the thumbnail and range print take, and that stands in for the map
    // while the control is hidden).
    void DrawMapViewToDC() override;
    QStatusBar* statBar() const { return statBar_; }
    QFrame* fraBalloon() const { return fraBalloon_; }
    QLabel* lblBalloon() const { return lblBalloon_; }
    // What the navigator and the measurement window see of the window.
    IMainHost& mainHost();
    QLabel* statusPanel(int i) const;  // 1-based
    QLabel* picVer() const { return picVer_; }
    QLineEdit* txtTest() const { return txtTest_; }
    QToolBar* tbMain(int i) const { return tbMain_.at(static_cast<std::size_t>(i)); }
    // A menu item by its name ("mnuFileNew", "mnuViewToolBarOnOff(2)"); null when none.
    QAction* menuItem(const std::string& name) const;
    QMenu* menu(const std::string& name) const;
    // The scale drop-down entries of the button "Scale".
    QMenu* scaleMenu() const { return scaleMenu_; }
    // The lens window comes from the attribute pane's code; without one the lens commands
    // stay disabled.
    void setLensWindow(LensWindow* lens);
    // The key of the node selected in the layer panel's tree ("Feature." and a layer's full
    // name), empty when none; the add mode draws into that layer.
    void setSelectedTreeKey(std::function<std::string()> key) { selectedTreeKey_ = std::move(key); }
    // The client area in twips (1,440 an inch).
    double twipsPerPixelX() const;
    double twipsPerPixelY() const;

signals:
    // Commands that open windows of other parts of the program. The program's start connects
    // each once, then EnableRequestedCommands; a command whose request nobody has connected
    // stays disabled.
    void importRequested();
    void rasterRequested();
    void shapeExportRequested();
    void printDocumentsRequested();
    void projectPropertiesRequested();
    void findRequested();
    void addPointRequested();
    void totalRequested();
    void bufferTallyRequested();
    void lineCutRequested();
    // The attribute CSV export: attrExportMode 0 for the pane's data, 1 while the pane is hidden.
    void attributeExportRequested(std::int16_t attrExportMode);
    void polygonDialogRequested(const std::string& caption, std::int16_t polygonOpMode);
    // An empty caption keeps the dialog's own.
    void polygonDifferenceRequested(const std::string& caption, std::int16_t bufMode);
    void polygonSplitRequested();
    // Prints the rectangle of RangeX/RangeY, just dragged in mode 9.
    void rangePrintRequested();
    void dataPaneVisibilityRequested(bool show);
    // What happens in the window that windows of other parts follow: a run mode is being set
    // (the add-point dialog closes), files are dropped on the layer tree (the import dialog
    // closes), a feature's sheet was shown (the search dialog folds up).
    void runModeChanging();
    void importDialogCloseRequested();
    void featureSheetShown();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The program's close: the toolbar bands stored, the program started for a clicked
    // feature ended, the layer panel and the outside objects released.
    void releaseProgramObjects();
    modRasterView::RasterView rasterView_;
    void connectMapEvents();
    void setRunModeSteps(std::int16_t mode);
    void onMapEvent(std::int32_t id, std::span<com::Variant> args);
    void wireCommands();
    // The polygon commands' checks: an editable layer, a selection holding minPolygons
    // polygons; then the dialog, and the map, pane and sheet brought up to date.
    bool PolygonSelectionReady(int minPolygons);
    void RunPolygonCommand(int minPolygons, const std::function<void()>& dialog);
    void buildMenus();
    void buildToolBars();
    void buildClient();
    QAction* addItem(QMenu* menu, const std::string& name, const QString& caption, const QKeySequence& key = {},
                     const QString& shownKey = {});
    QAction* addButton(int bar, const std::string& key, const QString& tooltip, const QString& description = {});
    void enableWired();
    void onStripButton(int button, int x, int y);
    int toPixelsX(double twips) const;
    int toPixelsY(double twips) const;
    std::string sysIniPath() const;

    com::ComPtr<mapcontrol::CKelvra4Ctrl> control_;
    com::ComPtr<mapcontrol::IKelvra4> kvCtrl_;
    QWidget* client_ = nullptr;
    CoolBar* cBar_ = nullptr;
    PictureBox* picCanvas_ = nullptr;
    QStatusBar* statBar_ = nullptr;
    std::vector<QLabel*> panels_;
    QLabel* picVer_ = nullptr;
    QLineEdit* txtTest_ = nullptr;
    std::vector<QToolBar*> tbMain_;
    std::map<std::string, QAction*> items_;
    std::map<std::string, QMenu*> menus_;
    QMenu* scaleMenu_ = nullptr;
    QToolButton* scaleButton_ = nullptr;
    LensWindow* lens_ = nullptr;
    std::unique_ptr<IMainHost> mainHost_;
    com::ComPtr<com::EventSink> mapSink_;
    com::EventConnection mapEvents_;
    com::ComPtr<com::EventSink> addrSink_;
    com::EventConnection addrEvents_;
    QFrame* fraBalloon_ = nullptr;
    QLabel* lblBalloon_ = nullptr;
    // SetRunMode is running: a cancelled edit it causes is no measurement to answer.
    bool settingRunMode_ = false;
    // The zoom is being set back to a project bound.
    bool settingZoomBound_ = false;
    // The window's steps after a zoom change are queued and not yet run.
    bool zoomFollowPending_ = false;
    void followZoom();
    // Load has run: the attribute sheet it may show goes with the window.
    bool loaded_ = false;
    std::function<std::string()> selectedTreeKey_;
    std::unique_ptr<class MainLayerHost> layerHost_;
    frmLayer* layerPanel_ = nullptr;
    bool arranging_ = false;
    // The key press last handled and the widget it was last seen at: Qt hands a press on
    // from the focus widget to its parents, and each hand-on passes the filter again.
    const QEvent* lastKeyEvent_ = nullptr;
    QPointer<QObject> lastKeyReceiver_;
};

}  // namespace dorn::mainwindow
