/*
 * Joins the main window to the dialogs, panes and tools that it only asks for by signal. Small
 * host classes pass calls from those dialogs on to the main window and the data pane, so the
 * dialogs need not know either. The Wiring object installs the window as the program's services,
 * builds the pane, registers the import procedures and then connects window requests and project
 * events to handlers. The connections hang on one context object; handlers kept in static members
 * of other forms are set and cleared by hand. Its destructor undoes this in a fixed order while
 * the window still exists.
 */
#include "app/main/wiring.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>

#include <cmath>
#include <cstdlib>

#include "app/analysis/fieldcalc/frmFieldCalc.h"
#include "app/analysis/tally/frmAnalizeBuff.h"
#include "app/analysis/tally/frmAnalizeGResult.h"
#include "app/analysis/cut/frmLineCut.h"
#include "app/analysis/cut/frmPolygonBuf2.h"
#include "app/analysis/cut/frmPolygonNml.h"
#include "app/attributes/datapane/datapane_host.h"
#include "app/attributes/datapane/frmData.h"
#include "app/attributes/export/export_host.h"
#include "app/attributes/export/frmAddPoint.h"
#include "app/attributes/export/frmPolygonBuf.h"
#include "app/attributes/export/frmSaveAttribute.h"
#include "app/attributes/export/frmSaveShape.h"
#include "app/mainwindow/lens/frmZoom.h"
#include "common/ui/grid.h"
#include "common/ui/tabcontrol.h"
#include "app/attributes/modAttribute.h"
#include "app/attributes/modLinkTable.h"
#include "app/attributes/sheet/frmSheet.h"
#include "app/attributes/sheet/modSheet.h"
#include "app/import/dialog/frmImport.h"
#include "app/import/formats/format_imports.h"
#include "app/import/basemaps/modImportBaseMap.h"
#include "app/jpgis/jpgis_procedures.h"
#include "app/import/shape/modImportShape.h"
#include "app/layerprops/fields/frmLayerAtrProperty.h"
#include "app/layerprops/layers/frmLoadOption.h"
#include "app/layerprops/links/frmLayerLink.h"
#include "app/layerprops/pages/frmLayer00Property.h"
#include "app/layerprops/pages/modLayerPages.h"
#include "app/layers/rasters/frmRaster.h"
#include "app/layers/tree/frmLayer.h"
#include "app/mainwindow/canvas.h"
#include "app/mainwindow/coolbar.h"
#include "app/mainwindow/editpt/frmEditPt.h"
#include "app/mainwindow/frmMain.h"
#include "app/mainwindow/measures/modNavi.h"
#include "app/print/rangeprint/range_print.h"
#include "app/print/layout/frmPrintMain.h"
#include "app/print/layout/frmPrintMain_file.h"
#include "app/search/find/frmFind.h"
#include "app/search/totals/frmTotal.h"
#include "app/startup/dialogs/frmProjProperty.h"
#include "app/startup/main_services.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_events.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace dorn {

namespace {

namespace G = modGlobal;
using mainwindow::frmMain;

// Holds no state of its own: each answer is read from the main window at the moment of the call,
// so the pane cannot see an outdated size or check mark.
class PaneHost : public DataPaneHost {
public:
    explicit PaneHost(frmMain& w) : w_(w) {}
    int StatusBarHeightTwips() const override {
        // Pixels times twips per pixel, rounded to the nearest whole number: a bar 22 pixels high
        // at 15 twips per pixel gives 330.
        return static_cast<int>(std::lround(w_.statBar()->height() * w_.twipsPerPixelY()));
    }
    QSize MapSizePixels() const override { return w_.control()->size(); }
    bool DataPaneShown() const override { return w_.menuItem("mnuViewData")->isChecked(); }
    void DataPaneVisible(bool visible) override { w_.DataPaneVisible(visible); }
    void ClearSelection() override { w_.ClearSelection(); }
    void EnableSelectionCommand(bool enabled) override {
        w_.menuItem("mnuMapSelection")->setEnabled(enabled);
        // Menu item and toolbar button show the same command and are set together. The button may
        // be absent, hence the test for null; the menu item is taken as present.
        if (QAction* b = w_.GetToolBarItem("Selection", 0)) b->setEnabled(enabled);
    }
    void CheckSelectionCommand(bool checked) override {
        w_.menuItem("mnuMapSelection")->setChecked(checked);
        if (QAction* b = w_.GetToolBarItem("Selection", 0)) b->setChecked(checked);
    }
    void ShowAttributes(std::int32_t datId, const std::string& code, std::int32_t group, std::int32_t x,
                        std::int32_t y) override {
        w_.ShowAttributes(datId, code, group, x, y);
    }
    QIcon HidePicture(const std::string& key) const override {
        // Only the exact key "On" gives the shade icon; any other text, an empty one included,
        // gives the unshade icon.
        return QApplication::style()->standardIcon(key == "On" ? QStyle::SP_TitleBarShadeButton
                                                               : QStyle::SP_TitleBarUnshadeButton);
    }

private:
    frmMain& w_;
};

// The main window and its attribute pane as the link dialog sees them.
class LinkPaneHost : public modLayerLink::LinkHost {
public:
    // Takes a reference to the pointer, not to the pane, so each call goes to whatever pane the
    // pointer holds then. The pointer is followed without a test and must be set before the first
    // call.
    LinkPaneHost(frmMain& w, frmData*& pane) : w_(w), pane_(pane) {}
    bool DataPaneShown() const override { return w_.menuItem("mnuViewData")->isChecked(); }
    std::string PaneLayerIndex() const override { return pane_->ChosenLayerIndex(); }
    void RefillPaneAttributes() override { pane_->RefillAttributes(); }
    std::string PaneLinkName() const override { return pane_->ChosenLinkName(); }
    void ClearPaneLinkList() override { pane_->ClearLinkList(); }
    void SetCmbBox() override { pane_->SetCmbBox(); }
    void SetLinkData(const std::string& linkName) override { pane_->SetLinkData(linkName); }

private:
    frmMain& w_;
    frmData*& pane_;
};

// The exports and the polygon and point dialogs: the map and the pane's lists.
class MainExportDialogHost : public ExportDialogHost {
public:
    // Unlike the link host, this one binds to the pane object itself, so the pane must exist
    // before the host is built.
    MainExportDialogHost(frmMain& w, frmData& pane) : w_(w), pane_(pane) {}
    int MapHeightTwips() const override {
        return static_cast<int>(std::lround(w_.control()->height() * w_.twipsPerPixelY()));
    }
    void RefreshPaneLists() override { pane_.SetCmbBox(); }

private:
    frmMain& w_;
    frmData& pane_;
};

// The main window and its panels as the import dialog sees them.
class ImportHost : public ImportDialogHost {
public:
    ImportHost(frmMain& w, frmData& pane) : w_(w), pane_(pane) {}
    void SetMapVisible(bool shown) override { w_.setMapVisible(shown); }
    void SetLayerPanelEnabled(bool enabled) override {
        // The panel is asked for only once it is loaded; otherwise there is nothing to enable or
        // disable and the call does nothing.
        if (w_.LayerPanelLoaded()) w_.LayerPanel().setEnabled(enabled);
    }
    bool NavigatorShown() override { return w_.menuItem("mnuViewNavi")->isChecked(); }
    void UpdateNavigatorFrame() override { modNavi::UpdateNavigatorFrame(w_.mainHost()); }
    bool DataPaneShown() override { return w_.menuItem("mnuViewData")->isChecked(); }
    void SetCmbBox() override { pane_.SetCmbBox(); }

private:
    frmMain& w_;
    frmData& pane_;
};

// The main window as the project properties see it.
class MainProjPropertyHost : public IProjPropertyHost {
public:
    explicit MainProjPropertyHost(frmMain& w) : w_(w) {}
    void SetMainCaption(const QString& caption) override { w_.setWindowTitle(caption); }

private:
    frmMain& w_;
};

// The main window, the attribute sheet and the data pane as the area tallies see them.
class MainTallyHost : public TallyHost {
public:
    MainTallyHost(frmMain& w, frmData*& pane) : w_(w), pane_(pane) {}
    // These two hand out references to the main window's own members, so what a tally form writes
    // here is kept in the window after the form has closed.
    std::string& CalcLCode() override { return w_.m_CalcLCode; }
    std::int32_t& CalcAtrFld() override { return w_.m_CalcAtrFld; }
    modTally::Source SheetFeature() override {
        // With no sheet loaded the answer is an empty source. The test comes first because the
        // lines after it read the sheet's layer code, group and id directly.
        if (!forms::frmSheet.isLoaded()) return {};
        return {forms::frmSheet->LayerCode, forms::frmSheet->GroupNo, forms::frmSheet->DataID, {}};
    }
    ChosenRows PaneAttributeRows() override { return pane_->ChosenAttributeRows(); }

private:
    frmMain& w_;
    frmData*& pane_;
};

// Members are built in the order they are declared, whatever the initializer list says: host_
// before pane_, which needs it, and pane_ before the hosts that refer to it. Keep that order when
// adding members. Handlers capture this object or the window by address, so it must not outlive
// the window.
class Wiring : public ProgramWiring {
public:
    explicit Wiring(frmMain& w)
        : w_(w), servicesBefore_(SetServices(&w)), host_(w), pane_(new frmData(host_, &w)), import_(w, *pane_) {
        // The find command gets the same host and pane that later calls of FindDialog pass, and
        // both exist by now because the members are built before this body runs.
        InstallFindCommand(host_, *pane_);
        modImport::RegisterShapefileImport();
        modImport::RegisterJpgisProcedures();
        modImport::RegisterFormatProcedures();
        modImport::RegisterBaseMapImports();

        on(&frmMain::totalRequested, [&w] { ShowTotals(&w); });
        on(&frmMain::importRequested, [this] { ShowImportDialog(import_, &w_); });
        on(&frmMain::importDialogCloseRequested, [] { UnloadImportDialog(); });
        on(&frmMain::rasterRequested, [this] {
            // Without a raster layer there is nothing to register into.
            if (G::RasterSettings.UBound() <= 0) return;
            // The form deletes itself on closing and the QPointer then turns null, so the next
            // request builds a new one. While it is still open, the same window is only brought to
            // the front.
            if (!raster_) {
                raster_ = new frmRaster(w_, &w_);
                raster_->setAttribute(Qt::WA_DeleteOnClose);
            }
            raster_->show();
            raster_->raise();
        });
        on(&frmMain::projectPropertiesRequested, [this] {
            // Built on the stack for one run: exec returns when the dialog closes, and the next
            // request starts with a fresh one.
            frmProjProperty dialog(propertyHost_);
            dialog.exec();
        });
        on(&frmMain::findRequested, [this] { FindDialog(host_, *pane_).Open(&w_); });
        on(&frmMain::dataPaneVisibilityRequested, [this](bool show) {
            if (show) {
                // The handlers for layer and selection changes skip a hidden pane, so its lists
                // may be out of date by now. They are refilled before the pane appears.
                pane_->SetCmbBox();
                pane_->show();
            } else {
                pane_->hide();
            }
        });
        on(&frmMain::rangePrintRequested, [&w] {
            // Both ends of the dragged range go over twice, as map coordinates and as mouse
            // positions. Index 0 of each array is the first end and index 1 the second.
            mainwindow::RangeDrag drag;
            drag.RangeMapX1 = w.RangeX[0];
            drag.RangeMapX2 = w.RangeX[1];
            drag.RangeMapY1 = w.RangeY[0];
            drag.RangeMapY2 = w.RangeY[1];
            drag.RangeX1 = w.RangeMouseX[0];
            drag.RangeX2 = w.RangeMouseX[1];
            drag.RangeY1 = w.RangeMouseY[0];
            drag.RangeY2 = w.RangeMouseY[1];
            // The map is drawn afresh whenever the host asks for its picture. The lambda returns
            // the image by value, so later drawing on the canvas does not alter the picture
            // already handed out.
            mainwindow::MainRangePrintHost host([&w] {
                w.DrawMapViewToDC();
                return w.picCanvas()->Image();
            });
            mainwindow::PrintRange(host, drag);
        });
        on(&frmMain::attributeExportRequested, [this](std::int16_t paneHidden) {
            if (!saveAttribute_) saveAttribute_ = new frmSaveAttribute(exportHost_, &w_);
            // The form is kept between requests, so the flag is set anew each time, before Open,
            // or the value of the previous request would stay.
            saveAttribute_->PaneHidden = paneHidden;
            saveAttribute_->Open();
        });
        on(&frmMain::shapeExportRequested, [this] {
            if (!saveShape_) saveShape_ = new frmSaveShape(exportHost_, &w_);
            saveShape_->Open();
        });
        on(&frmMain::polygonDialogRequested, [this](const std::string& caption, std::int16_t mode) {
            frmPolygonBuf dialog(exportHost_, &w_);
            dialog.setWindowTitle(QString::fromStdString(caption));
            dialog.CombineMode = mode;
            dialog.exec();
        });
        on(&frmMain::lineCutRequested, [this] {
            if (!lineCut_) {
                lineCut_ = new analysis::frmLineCut(&w_);
                lineCut_->setAttribute(Qt::WA_DeleteOnClose);
            }
            lineCut_->show();
            lineCut_->raise();
        });
        on(&frmMain::polygonDifferenceRequested, [this](const std::string& caption, std::int16_t mode) {
            analysis::frmPolygonBuf2 dialog(&w_);
            // An empty caption leaves the title the dialog gives itself.
            if (!caption.empty()) dialog.setWindowTitle(QString::fromStdString(caption));
            dialog.m_BufMode = mode;
            dialog.exec();
        });
        // The temporary dialog lives until the end of the full statement, so it is there for the
        // whole of exec.
        on(&frmMain::polygonSplitRequested, [this] { analysis::frmPolygonNml(&w_).exec(); });
        on(&frmMain::addPointRequested, [this] {
            if (!addPoint_) addPoint_ = new frmAddPoint(exportHost_, &w_);
            // Called on each request and not just after creation, since the same form serves the
            // whole run.
            addPoint_->Form_Load();
        });
        on(&frmMain::runModeChanging, [this] {
            // Closing does not drop the pointer: the form stays with the main window and is used
            // again at the next request. Before the first request there is nothing to close.
            if (addPoint_) addPoint_->close();
        });
        on(&frmMain::bufferTallyRequested, [this] { showTally(buffTally_, &w_); });
        on(&frmMain::printDocumentsRequested, [this] {
            // The legend builder asks the layer panel's tree which classes are shown.
            PrintMain().m_LayerTree = w_.LayerPanelLoaded() ? &w_.LayerPanel().tree() : nullptr;
            modPrint::OpenPrintDocuments();
        });
        // The callback clears the menu check and the toolbar button together, so the two cannot
        // disagree about the lens. Either may be missing and is then passed over.
        lens_ = new mainwindow::frmZoom(*w.kvCtrl(), [&w] {
            if (QAction* item = w.menuItem("mnMapLens")) item->setChecked(false);
            if (QAction* button = w.GetToolBarItem("Lens", 0)) button->setChecked(false);
        }, &w);
        w.setLensWindow(lens_);
        // A feature's sheet came up: the search dialog folds up to leave it room.
        on(&frmMain::featureSheetShown, [this] {
            frmFind& f = FindDialog(host_, *pane_);
            if (!f.IsOpen) return;
            // Forced to the full layout first, so that the click handler starts from the same
            // state whether or not the dialog was folded already.
            f.IsFullLayout = true;
            f.cmdHide_Click();
        });
        // A layer's rows or fields changed: the pane follows when it shows that layer.
        follow(&ProjectEvents::attributesChanged, [this](std::int32_t layerIndex) {
            // Index 0 stands for any layer. Otherwise the number is compared as text with the
            // pane's choice: 3 refills a pane showing "3" and leaves one showing "5" alone.
            if (paneShown() && (layerIndex == 0 || pane_->ChosenLayerIndex() == std::to_string(layerIndex)))
                pane_->RefillAttributes();
        });
        follow(&ProjectEvents::linkRowsChanged, [this](const std::string& table) {
            if (paneShown()) pane_->RefillLink(table);
        });
        follow(&ProjectEvents::selectionChanged, [this] {
            if (paneShown()) pane_->SetCmbBox();
        });
        follow(&ProjectEvents::selectionCleared, [this] {
            if (!paneShown()) return;
            // The lists are rebuilt first, then the rows are filled again from them.
            pane_->SetCmbBox();
            pane_->RefillAfterClear();
        });
        // Figures were cut, replaced or deleted: the sheet lets its figure go.
        follow(&ProjectEvents::figuresChanged, [] {
            if (forms::frmSheet.isLoaded()) forms::frmSheet->Unload();
        });
        // This handler and those set on frmLayer00Property and frmSheet are static members, out of
        // reach of context_. They capture this object or the window, so the destructor has to
        // empty each one; a new one added here needs its own line there.
        frmLayer::OpenLinkEditor = [this](std::int32_t i) { ShowLayerLink(linkHost_, &w_, i); };
        pane_->OpenBuffCalc = [this](QWidget* owner) { showTally(buffTally_, owner); };
        pane_->OpenFieldCalc = [&w](QWidget* owner, const std::string& code) { ShowFieldCalc(*w.kvCtrl(), owner, code); };
        frmLayer00Property::OpenFieldCalc = [&w](const std::string& code, QWidget* owner) {
            ShowFieldCalc(*w.kvCtrl(), owner, code);
        };
        // The project's life: the window shows what was opened and lets go of what is closed.
        follow(&ProjectEvents::projectOpened, [this](const ProjectView& view) { w_.OnProjectOpened(view); });
        follow(&ProjectEvents::projectClosed, [this] { w_.OnProjectClosed(); });
        follow(&ProjectEvents::projectRenamed,
               [this](const std::string& caption) { w_.setWindowTitle(QString::fromStdString(caption)); });
        // The one handler after the layer set changed: the views that show it follow.
        follow(&ProjectEvents::layersChanged, [this] { LayersChanged(); });
        frmSheet::RefreshDataPane = [this] {
            if (paneShown()) pane_->SetCmbBox();
        };
        frmSheet::OpenAreaTally = [this](QWidget* owner) { showTally(areaTally_, owner); };
        // Runs after the requests above are connected, and again in the destructor after they are
        // cut, so the window judges its commands by the connections that exist at that moment.
        w.EnableRequestedCommands();
        frmSheet::OpenEditPt = [&w](const std::string& code, std::int32_t group, std::int32_t id, QWidget* owner) {
            MainEditPtHost host(w.cBar());
            OpenEditPt(host, owner, code, group, id);
        };
    }
    // The order matters: connections first, then the static handlers, then the windows, and the
    // services last. The window's services thus remain installed while the forms are being closed.
    ~Wiring() override {
        // Nothing the window or the project announces reaches what is taken apart below.
        context_.reset();
        w_.EnableRequestedCommands();
        w_.setLensWindow(nullptr);
        frmSheet::RefreshDataPane = nullptr;
        frmSheet::OpenEditPt = nullptr;
        frmSheet::OpenAreaTally = nullptr;
        frmLayer00Property::OpenFieldCalc = nullptr;
        frmLayer::OpenLinkEditor = nullptr;
        UnloadImportDialog();
        // Null when the form was never opened or has closed itself, and deleting null does
        // nothing.
        delete raster_.data();
        // Only unloaded here, not deleted: the main window is its parent and owns it.
        pane_->Unload();
        SetServices(servicesBefore_);
    }

private:
    // The window's requests and the project's events, connected once; they go with context_.
    template <class Signal, class Handler>
    void on(Signal signal, Handler handler) {
        // The context object is the receiver, so destroying it disconnects the handler. The signal
        // is a member pointer, which lets the compiler reject a handler whose arguments do not
        // fit.
        QObject::connect(&w_, signal, context_.get(), std::move(handler));
    }
    template <class Signal, class Handler>
    void follow(Signal signal, Handler handler) {
        // The sender is not owned by this object. Without the context, its signals could still
        // call handlers whose captured object is gone.
        QObject::connect(&Events(), signal, context_.get(), std::move(handler));
    }
    // The check mark of the menu item is what counts as shown, not the widget's own visibility. A
    // missing item counts as hidden.
    bool paneShown() const {
        const QAction* shown = w_.menuItem("mnuViewData");
        return shown && shown->isChecked();
    }
    // The layer panel's tree rebuilt, and the data pane's layer lists when it is shown.
    void LayersChanged() {
        w_.SetNodeList();
        if (paneShown()) pane_->SetCmbBox();
    }
    // One window of each tally at a time, loaded afresh once it has closed.
    template <class Form>
    void showTally(QPointer<Form>& form, QWidget* owner) {
        // The owner matters only when a window is built; one that is already open keeps its first
        // owner and is just raised. The buffer tally can be asked for by the main window or by the
        // pane, and both share one window this way.
        if (!form) form = new Form(tallyHost_, owner);
        form->show();
        form->raise();
    }

    frmMain& w_;
    // What SetServices returned when the window was installed; the destructor puts it back.
    MainServices* servicesBefore_;
    PaneHost host_;
    frmData* pane_;  // owned by the main window as its parent
    LinkPaneHost linkHost_{w_, pane_};
    MainTallyHost tallyHost_{w_, pane_};
    QPointer<frmAnalizeBuff> buffTally_;
    QPointer<frmAnalizeGResult> areaTally_;
    // Follows pane_ as soon as it is initialized, so it must stay declared after it.
    MainExportDialogHost exportHost_{w_, *pane_};
    QPointer<analysis::frmLineCut> lineCut_;  // owned by the main window while open
    // Owned by the main window; made on first use and kept for the run.
    frmSaveAttribute* saveAttribute_ = nullptr;
    frmSaveShape* saveShape_ = nullptr;
    frmAddPoint* addPoint_ = nullptr;
    mainwindow::frmZoom* lens_ = nullptr;
    ImportHost import_;
    MainProjPropertyHost propertyHost_{w_};
    QPointer<frmRaster> raster_;  // modeless, owned by the main window
    // Declared last, so it exists before the constructor body connects anything to it.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

}  // namespace

// The caller owns the result. Destroying it takes the wiring apart and still uses the window, so
// it has to go before the window does.
std::unique_ptr<ProgramWiring> WireProgram(frmMain& window) { return std::make_unique<Wiring>(window); }

}  // namespace dorn
