#pragma once
// frmPrintMain: the layout editor. It holds one layout at a time (page settings, the map
// frame's centre and scale, the ordered list of page objects) and shows it on its page
// preview. The form object outlives its window: it takes the layout the layout list hands
// back, then the window is shown modally over the main window, whose map control it
// borrows for the map frame and gives back when it closes.

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/print/layout/layout_choice.h"
#include "app/print/layout/modPrint.h"
#include "app/printobjects/document/print_layout.h"
#include "app/printobjects/objects/PrintObject.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/startup/table.h"
#include "common/ui/page_document.h"
#include "common/vb/numbers.h"

class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QToolBar;
class QTimer;
class QImage;
class QString;

namespace dorn::ui {
class PagePreview;
}
namespace dorn::modLayerTree {
class LayerTree;
}
namespace dorn::printobjects {
class clsRect;
}

namespace dorn {

class frmPrintMain : public QDialog, public printobjects::PrintForm {
    Q_OBJECT
public:
    explicit frmPrintMain(QWidget* owner = nullptr);
    ~frmPrintMain() override;

    // Load, then the modal showing; the first drawing comes from the showing's resize.
    int exec() override;
    // The window's Load, as exec runs it.
    void Load();
    // The window's Unload: false when it stays open (the user cancelled, or the save the
    // user asked for failed).
    bool Unload();

    // ---- the layout shown, given by the layout list before the window is shown ----
    printobjects::PrintLayout m_Layout;
    bool m_isOpen = false;
    bool m_isLoad = false;

    // ---- public members ----
    // Forgets the extent of the last raster load, so the next map frame loads them again.
    void ClearRect();
    // Margins 10, 10, 15, 13 mm, neither frame nor white margins.
    void ClearMargin();
    // The map frame over the whole page, in a new page document.
    bool RedrawMap();
    // The margins, every object and the line being drawn over the map; skipped while the
    // window is disabled, hidden or saving unless forced.
    bool RedrawObject(bool ForceRedraw);
    bool Redraw();
    void SetDirty();
    void ClearObj();
    void DeselectObj();
    // Appends the object and places it (FitObjectToPage); no Initialize, selection, drawing
    // or changed mark.
    void AddObject(std::unique_ptr<printobjects::PrintObject> obj);

    // Writes the layout under number `no` (as a template: X = Y = -1) in one savepoint of
    // the project database; false after an error, which is shown and rolls every row back.
    bool SavePrintLayout(std::int32_t no, bool asTemplate);
    // Binds every object to the editor and its page (legends also to the main map).
    void InitializePrintObjects();
    // The rasters the map frame needs, when rasters are loaded by view; a count of images
    // that could not be loaded is shown once while the editor is open.
    void LoadFrameRasters();
    // The page's printer, paper and orientation into the layout, as the print setup left them.
    void TakePageSettings();
    // Cascades a new object at position n down and right by 200 twips a step, restarting
    // at 200, 200 and 200 twips further right where it would leave the page.
    void FitObjectToPage(printobjects::PrintObject& obj, std::int32_t n);
    // The caption with or without the changed mark.
    std::string Caption(bool dirty) const;

    // ---- stored layouts, the file commands and output ----
    // Reads layout or template `PrintNo`: the page row (centre, scale, name and number only
    // of a layout), its visibility and its objects at 1..n in (Index, table order). False
    // without a page row, or after a failure (shown; `reported` then true) that leaves the
    // editor as it was. A table larger than its editor holds is left out, and said so.
    bool LoadPrintData(std::int32_t PrintNo, bool* reported = nullptr);
    // The layout list's choice taken as the editor's layout (or its new number and name): a
    // stored one by the load's rules over the open one, a new one whole.
    void AdoptChoice(LayoutChoice choice);

    // PrintForm: twips in one screen pixel.
    double TwipsPerPixelX() const override;
    double TwipsPerPixelY() const override;

    // ---- the editor's own state (its commands and tests read it) ----
    mapcontrol::IKelvra4* m_MapCtrl = nullptr;
    bool m_Dirty = false;
    std::int16_t m_MoveButton = 0;
    std::int16_t m_DragHandle = 0;
    std::int32_t m_DragIndex = 0;
    bool m_RotateDrag = false;
    bool m_CtrlDown = false;
    double m_SavedX = 0, m_SavedY = 0;
    vb::Currency m_SavedZoom;
    bool m_ScaleApplied = false;
    bool m_LineMode = false;
    std::unique_ptr<printobjects::clsLine> m_DrawLine;
    modPrint::RasterMemory m_Raster;  // m_RasterRect, m_RasterZoom
    bool m_Saving = false;
    bool m_PickLinePoint = false;
    bool m_OutlineShown = false;

    // ---- the window ----
    ui::PageDocument& Page() { return page_; }
    const ui::PageDocument& Page() const { return page_; }
    ui::PagePreview* VSPrv;
    QComboBox* cmbScale;
    QToolBar* tbMenu;
    QMenuBar* menuBar;
    QMenu *mnuFile, *mnuEdit_1, *mnuView, *mnuInsert, *mnuSetting, *mnuHelp;
    QMenu* mnuEdit;  // the object pop-up
    QAction *mnuFileNew, *mnuFileOpen, *mnuFileSave, *mnuFileSaveAs, *mnuTemplateFileSave, *mnuTemplateFileSaveAs,
        *mnuFilePrint, *mnuFileSetting, *mnuPrintPDF, *mnuFileExit;
    QAction *mnuEditCopyClipBoard, *mnuEditCopyFile;
    QAction* mnuViewRef;
    QAction *mnuInsertLegendLayer, *mnuInsertLegendEmpty, *mnuInsertText, *mnuInsertTable, *mnuInsertLine,
        *mnuInsertRect, *mnuInsertImage, *mnuInsertPicReport;
    QAction *mnuSettingLayer, *mnuSettingMargin, *mnuSettingScale, *mnuSettingNorth;
    QAction* mnuHelpView;
    QAction *mnuEditProperty, *mnuEditLineAdd, *mnuEditLineDel, *mnuEditCopy, *mnuEditDel, *mnuEditFront, *mnuEditBack;

    // The window's key handlers (the window sees every key first).
    void Form_KeyDown(int keyCode, int shift);
    void Form_KeyUp(int keyCode, int shift);
    // The scale box.
    void cmbScale_Click();
    void cmbScale_KeyUp(int keyCode, int shift);
    void cmbScale_LostFocus();
    // Whether the box's text is a scale: a number of at least 1.
    static bool IsScaleText(const std::string& text);

    // ---- editing on the page, the edit and insert commands, the toolbar ----
    // The page's four mouse events; x, y client twips of VSPrv.
    void VSPrv_MouseDown(int button, int shift, double x, double y);
    void VSPrv_MouseMove(int button, int shift, double x, double y);
    void VSPrv_MouseUp(int button, int shift, double x, double y);
    void VSPrv_DblClick();
    // The outline of the dragged object after its ChangeSize; removed by ClearDragOutline.
    void DrawDragOutline(printobjects::PrintObject& obj);
    void ClearDragOutline();
    // An offset from the rectangle's centre (page twips) turned by its RotateDeg, moved to
    // the page.
    static void RotateRectPoint(const printobjects::clsRect& rect, double& x, double& y);
    // Items of VSPrv: the bounding box, the rubber band and the outline segments in use
    // (element 0 first); spare segments are kept hidden for the next drag.
    int shpRect = -1, lineDraw = -1;
    std::vector<int> dLine;           // the line items made so far; element 0 from the start
    std::vector<int> m_OutlineLines;  // those of the current drag, in segment order
    QAction* mnuEditLine = nullptr;   // the leader line sub-menu
    double m_DragLastX = 0, m_DragLastY = 0;  // client twips of the last press or drag move
    // Connects the page, the object menu, the Edit and Insert menus and builds the toolbar.
    void SetupEditing();
    void SetupEditCommands();
    void SetupInsertCommands();
    const modLayerTree::LayerTree* m_LayerTree = nullptr;  // the layer panel's, for the legend builder

    // Whether the properties command has an editor for the class.
    static bool HasObjectEditor(const std::string& className);
    // LineX and LineY of a text, table or picture report; false for other classes.
    static bool LeaderTarget(printobjects::PrintObject& obj, std::int32_t*& lineX, std::int32_t*& lineY);
    void mnuEditProperty_Click();
    void mnuEditLineAdd_Click();
    void mnuEditLineDel_Click();
    void mnuEditCopy_Click();
    void mnuEditDel_Click();
    void mnuEditFront_Click();
    void mnuEditBack_Click();
    void mnuEditCopyClipBoard_Click();
    void mnuEditCopyFile_Click();
    // The page drawn again at the resolution (the map frame too), as it is printed; the
    // preview's resolution and page are drawn back afterwards.
    QImage PagePicture(int dpi);
    // JPEG (quality 90) for a name ending in ".jpg", else an 8-bit palette BMP, under the
    // name as given, whole or not at all; false with the reason in `why` when it cannot be
    // written.
    static bool WritePagePicture(const QImage& picture, const QString& path, std::string* why = nullptr);

    void mnuInsertLegendLayer_Click();
    void mnuInsertLegendEmpty_Click();
    void mnuInsertText_Click();
    void mnuInsertTable_Click();
    void mnuInsertLine_Click();
    void mnuInsertRect_Click();
    void mnuInsertImage_Click();
    void mnuInsertPicReport_Click();
    void tbMenu_ButtonClick(const QString& key);
    void tbMenu_ButtonMenuClick(const QString& key);
    // x, y pixels of the toolbar.
    void tbMenu_MouseDown(int button, int shift, int x, int y);
    void tbMenu_MouseUp();
    void tmrMove_Timer();
    // The map frame's centre one step (m_Layout.Zoom / 100) the way of move button 1-4.
    void MoveFrame(int button);
    QAction* tbButton(const QString& key) const;
    QTimer* tmrMove = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;

private:
    void SetupScaleAndPage();
    void cmbScale_Validate();
    void restoreScaleText();
    // The typed scale taken when it is a new one (the layout marked changed); a text that is
    // no scale is replaced by the last scale.
    bool takeTypedScale();
    // The whole page in the preview.
    void fitPreview();
    // A count of rasters the frame could not load, told once an opening.
    void reportRasters(std::int32_t failed);

    ui::PageDocument page_;
    bool filtering_ = false;
    // Qt reports a typed text that matches a preset (on Enter or on leaving the box) as a
    // choice from the list; only the list and the arrow keys choose.
    bool enterInBox_ = false;
    bool typedInBox_ = false;
    bool rastersReported_ = false;  // images that could not be loaded are told once an opening
    // The key event last handled: a key the focus widget leaves goes on to its parents.
    const QEvent* lastKey_ = nullptr;
    int lastKeyType_ = 0;
    unsigned long long lastKeyTime_ = 0;
};

// The editor's one instance; it lives as long as the program.
frmPrintMain& PrintMain();

}  // namespace dorn
