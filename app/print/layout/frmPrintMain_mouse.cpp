// The layout editor's page: selection, drags and their outline, line drawing, the leader
// target and the object menu, all from the four mouse events of VSPrv.

#include <QApplication>
#include <QMenu>

#include <exception>
#include <optional>
#include <vector>

#include "app/print/layout/frmPrintMain.h"
#include "app/printobjects/document/object_kinds.h"
#include "app/printobjects/objectedit/frmPrintLineEdit.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/print_routines.h"
#include "app/startup/modFunc.h"
#include "common/ui/page_preview.h"

namespace dorn {
using printobjects::PrintObject;

namespace {

// Turns presses, moves, releases and double clicks on the page preview into selection, dragging,
// line drawing and the placing of a leader point. A press finds the topmost object hit and keeps
// its index and hit code in m_DragIndex and m_DragHandle; moves resize that object and show an
// outline; the release clears both. m_LineMode and m_PickLinePoint are tested first and divert the
// events. Mouse positions arrive in client coordinates and are converted to page coordinates in
// place, so what needs client values must use them before the conversion.
constexpr int kLeft = 1, kRight = 2;

// The pointer shape over a hit code; 0 keeps the pointer.
int pointerOf(int code) {
    // Hit codes that add up to 10, such as 1 and 9 or 4 and 6, share a shape. 99 goes with the
    // split cursor that VSPrv_MouseMove sets just before. A negative code falls to the default and
    // leaves the pointer alone.
    switch (code) {
    case 0: return 1;
    case 1:
    case 9: return 8;
    case 2:
    case 8: return 7;
    case 3:
    case 7: return 6;
    case 4:
    case 6: return 9;
    case 5: return 5;
    case printobjects::kHitVSplit:
    case printobjects::kHitTextSplit: return 99;
    default: return 0;
    }
}

// The class names for which the object menu shows mnuEditLine.
bool hasLeader(const std::string& c) { return c == "Text" || c == "Table" || c == "PicReport"; }

}  // namespace

// Adds the preview's outline items and keeps their indexes, which the handlers use, so the items
// come before the connections. It is to run once: a second run would add new items and handle
// every event twice.
void frmPrintMain::SetupEditing() {
    shpRect = VSPrv->addItem(ui::PreviewItem::Shape::Rect);
    lineDraw = VSPrv->addItem(ui::PreviewItem::Shape::Line);
    dLine.push_back(VSPrv->addItem(ui::PreviewItem::Shape::Line));
    for (int i : {shpRect, dLine[0]}) VSPrv->item(i).penStyle = 2;
    connect(VSPrv, &ui::PagePreview::mouseDown, this, &frmPrintMain::VSPrv_MouseDown);
    connect(VSPrv, &ui::PagePreview::mouseMove, this, &frmPrintMain::VSPrv_MouseMove);
    connect(VSPrv, &ui::PagePreview::mouseUp, this, &frmPrintMain::VSPrv_MouseUp);
    connect(VSPrv, &ui::PagePreview::doubleClicked, this, &frmPrintMain::VSPrv_DblClick);
    SetupEditCommands();
    SetupInsertCommands();
}

// ---- the four mouse events ----

void frmPrintMain::VSPrv_MouseDown(int button, int shift, double x, double y) {
    // Qt does not support exceptions leaving a slot, so they are caught and shown here, as in the
    // move handler.
    try {
        mnuEdit->hide();
        if (m_LineMode) {
            if (button != kLeft || !m_DrawLine) return;
            ui::PreviewItem& band = VSPrv->item(lineDraw);
            // The band is drawn in client coordinates and the line keeps page coordinates, so the
            // band takes x and y before clientToPage overwrites them. Each left press adds a point
            // and starts the band again from there.
            band.x1 = band.x2 = x;
            band.y1 = band.y2 = y;
            VSPrv->clientToPage(x, y);
            m_DrawLine->AddXY(float(x), float(y));
            band.visible = true;
            RedrawObject(false);
            return;
        }
        // While a leader point is being picked the press does nothing; the release places the
        // point.
        if (m_PickLinePoint) return;
        // Kept in client coordinates, because VSPrv_MouseMove compares them with its own
        // unconverted position.
        m_DragLastX = x;
        m_DragLastY = y;
        VSPrv->clientToPage(x, y);
        // The Ctrl key as the window saw it, and held at this press.
        m_RotateDrag = m_CtrlDown && (shift & 2) != 0;
        bool hit = false;
        // Runs from the highest index down, so the object drawn on top wins. A positive code
        // starts a drag, zero tries the next object, and a negative one ends the search without a
        // hit, which clears the selection below.
        for (std::int32_t i = m_Layout.Objects.UBound(); i >= 1; --i) {
            PrintObject* o = m_Layout.Objects[std::size_t(i)].get();
            if (!o) continue;
            const std::int16_t code = o->HitTest(float(x), float(y));
            if (code > 0) {
                m_DragIndex = i;
                m_DragHandle = code;
                // The start point is set before BeginDrag, so the kind's own preparation finds it
                // in place.
                o->SetDragStartXY(float(x), float(y));
                if (const printobjects::ObjectKind* kind = printobjects::KindOf(*o); kind && kind->BeginDrag)
                    kind->BeginDrag(*o, m_RotateDrag);
                hit = true;
            }
            if (code == printobjects::kHitBody || code == printobjects::kHitVSplit ||
                code == printobjects::kHitTextSplit) {
                // Only a hit on the body or on a split line changes the selection; a hit on a
                // sizing handle leaves it as it is. Clearing comes first, or the new choice would
                // be cleared too.
                DeselectObj();
                o->Selected = true;
            }
            if (code != 0) break;
        }
        if (!hit) {
            DeselectObj();
            m_DragIndex = 0;
            m_DragHandle = 0;
        }
        // Drawn before the object menu opens, so the page already shows which object the menu is
        // for.
        RedrawObject(false);
        if (button != kRight) return;
        PrintObject* selected = nullptr;
        for (std::int32_t i = m_Layout.Objects.UBound(); i >= 1 && !selected; --i)
            if (auto* o = m_Layout.Objects[std::size_t(i)].get(); o && o->Selected) selected = o;
        if (!selected) return;
        const std::string c = selected->ClassName();
        // North and Scale are parts of the page that are hidden rather than deleted, so the menu
        // captions change and copying is not offered.
        const bool fixed = c == "North" || c == "Scale";
        mnuEditProperty->setText(fixed ? QStringLiteral("設定(&S)...") : QStringLiteral("編集(&E)..."));
        mnuEditDel->setText(fixed ? QStringLiteral("非表示(&H)") : QStringLiteral("削除(&D)"));
        mnuEditCopy->setVisible(!fixed);
        mnuEditLine->setVisible(hasLeader(c));
        mnuEditProperty->setEnabled(HasObjectEditor(c));
        modFunc::ShowSubMenuAtCursor(*mnuEdit);
        QApplication::processEvents();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

void frmPrintMain::VSPrv_MouseMove(int button, int, double x, double y) {
    try {
        if (m_LineMode) {
            ui::PreviewItem& band = VSPrv->item(lineDraw);
            // The loose end of the band follows the pointer in client coordinates; no point is
            // added until the next press.
            band.x2 = x;
            band.y2 = y;
            VSPrv->refresh();
            return;
        }
        if (m_PickLinePoint) return;
        // A move that reports the last place again (Qt's after a click or a dialog) drags nothing.
        const bool still = x == m_DragLastX && y == m_DragLastY;
        m_DragLastX = x;
        m_DragLastY = y;
        VSPrv->clientToPage(x, y);
        if (button == 0) {
            int code = 0;
            // Unlike the press, hovering goes on past a negative code to the objects beneath and
            // stops only at a positive one.
            for (std::int32_t i = m_Layout.Objects.UBound(); i >= 1 && code <= 0; --i)
                if (auto* o = m_Layout.Objects[std::size_t(i)].get()) code = o->HitTest(float(x), float(y));
            if (code == printobjects::kHitVSplit) VSPrv->setMouseIcon(QCursor(Qt::SplitHCursor));
            if (code == printobjects::kHitTextSplit) VSPrv->setMouseIcon(QCursor(Qt::SplitVCursor));
            if (const int pointer = pointerOf(code < 0 ? -1 : code); pointer) VSPrv->setMousePointer(pointer);
        } else if (button == kLeft) {
            // The Delete key may have taken the object away while the button is held.
            if (still || m_DragHandle <= 0 || m_DragIndex < 1 || m_DragIndex > m_Layout.Objects.UBound()) return;
            PrintObject* o = m_Layout.Objects[std::size_t(m_DragIndex)].get();
            // The object at the index must still be there and selected; otherwise the drag goes on
            // without effect.
            if (!o || !o->Selected) return;
            // The object itself changes with every move, not only at the release, so the outline
            // is read from its new size.
            o->ChangeSize(m_DragHandle, float(x), float(y));
            DrawDragOutline(*o);
            SetDirty();
        }
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

void frmPrintMain::VSPrv_MouseUp(int, int, double x, double y) {
    if (m_PickLinePoint) {
        // Cleared first, so one pick takes one release, whether or not a point could be placed.
        m_PickLinePoint = false;
        PrintObject* first = nullptr;
        for (auto& o : m_Layout.Objects)
            if (o && o->Selected) {
                first = o.get();
                break;
            }
        if (first) {
            VSPrv->clientToPage(x, y);
            std::int32_t *lineX = nullptr, *lineY = nullptr;
            // LeaderTarget points lineX and lineY at the object's own leader coordinates; when it
            // answers false nothing is written and the layout is not marked changed.
            if (LeaderTarget(*first, lineX, lineY)) {
                *lineX = printobjects::RoundTwips(x);
                *lineY = printobjects::RoundTwips(y);
                // A placed leader line is kept with the layout like any other edit.
                SetDirty();
            }
        }
    }
    // Every release ends the drag, also one that only placed a leader point.
    m_DragIndex = 0;
    m_DragHandle = 0;
    VSPrv->item(shpRect).visible = false;
    if (m_OutlineShown) ClearDragOutline();
    RedrawObject(false);
}

// In line mode the double click finishes the line; otherwise it opens the editor of the topmost
// selected object, if there is one.
void frmPrintMain::VSPrv_DblClick() {
    // The click that began a drag ends here: the pointer Qt reports again once the editor's
    // dialog closes, before the button's release, moves nothing.
    m_DragIndex = 0;
    m_DragHandle = 0;
    if (!m_LineMode) {
        for (std::int32_t i = m_Layout.Objects.UBound(); i >= 1; --i)
            if (auto* o = m_Layout.Objects[std::size_t(i)].get(); o && o->Selected) {
                mnuEditProperty_Click();
                return;
            }
        return;
    }
    // The mode is left and the line taken out of m_DrawLine before the dialog opens, so mouse
    // events arriving meanwhile cannot add points to it.
    m_LineMode = false;
    std::unique_ptr<printobjects::clsLine> line = std::move(m_DrawLine);
    // A line without two distinct points could never be hit, chosen or deleted again.
    bool drawn = false;
    // Points count from 1 and each is compared with the first: (100,100), (100,100), (300,100)
    // counts as drawn at the third, three equal points do not.
    if (line)
        for (int i = 2; i <= line->PtCount() && !drawn; ++i)
            drawn = line->GetX(i) != line->GetX(1) || line->GetY(i) != line->GetY(1);
    // The dialog opens only for a drawn line. If it is not accepted, the line is not appended and
    // is destroyed when this method returns.
    if (drawn && EditLineObject(this, *line, [this] { SetDirty(); })) m_Layout.Objects.append(std::move(line));
    mnuInsertLine->setChecked(false);
    if (QAction* b = tbButton(QStringLiteral("Line"))) b->setChecked(false);
    VSPrv->item(lineDraw).visible = false;
    DeselectObj();
    RedrawObject(false);
}

// ---- the drag outline ----

void frmPrintMain::RotateRectPoint(const printobjects::clsRect& rect, double& x, double& y) {
    rect.RotatePoint(x, y, false);
}

// Shows the object's outline during a drag. A kind with an Outline of its own gives line segments
// in page coordinates; without one, a box object gets the plain rectangle shpRect.
void frmPrintMain::DrawDragOutline(PrintObject& obj) {
    try {
        auto segment = [&](std::size_t k, double x1, double y1, double x2, double y2) {
            VSPrv->pageToClient(x1, y1);
            VSPrv->pageToClient(x2, y2);
            ui::PreviewItem& it = VSPrv->item(m_OutlineLines[k]);
            it.x1 = x1, it.y1 = y1, it.x2 = x2, it.y2 = y2;
        };
        // The first move of a drag takes n segments, made as needed; later moves reuse them.
        auto take = [&](std::size_t n) {
            // Once the outline is shown the chosen items stay fixed until ClearDragOutline, so
            // this works only on the first move. With one item in dLine and four segments wanted,
            // three are added.
            if (m_OutlineShown) return;
            while (dLine.size() < n) {
                const int item = VSPrv->addItem(ui::PreviewItem::Shape::Line);
                VSPrv->item(item).penStyle = 2;
                dLine.push_back(item);
            }
            m_OutlineLines.assign(dLine.begin(), dLine.begin() + std::ptrdiff_t(n));
            for (int item : m_OutlineLines) VSPrv->item(item).visible = true;
        };
        const printobjects::ObjectKind* kind = printobjects::KindOf(obj);
        const auto outline = kind && kind->Outline ? kind->Outline(obj, m_DragHandle)
                                                   : std::optional<std::vector<printobjects::OutlineSegment>>();
        if (outline) {
            if (outline->empty()) return;
            // The segments taken at the first move serve the whole drag.
            take(outline->size());
            // Bounded by both sizes: a later move may give more segments than were taken at the
            // first, and the surplus is not drawn.
            for (std::size_t k = 0; k < outline->size() && k < m_OutlineLines.size(); ++k) {
                const auto& sgm = (*outline)[k];
                segment(k, sgm[0], sgm[1], sgm[2], sgm[3]);
            }
            m_OutlineShown = true;
        } else if (auto* box = dynamic_cast<printobjects::BoxObject*>(&obj)) {
            double x1 = box->Left, y1 = box->Top, x2 = box->Left + double(box->Width), y2 = box->Top + double(box->Height);
            VSPrv->pageToClient(x1, y1);
            VSPrv->pageToClient(x2, y2);
            ui::PreviewItem& it = VSPrv->item(shpRect);
            it.x1 = x1, it.y1 = y1, it.x2 = x2, it.y2 = y2;
            it.visible = true;
        }
        VSPrv->refresh();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

// Hides the line items but keeps them in dLine for the next drag. Resetting m_OutlineShown is what
// lets that drag choose its own number of segments.
void frmPrintMain::ClearDragOutline() {
    for (int item : dLine) VSPrv->item(item).visible = false;
    m_OutlineLines.clear();
    m_OutlineShown = false;
    VSPrv->refresh();
}

}  // namespace dorn
