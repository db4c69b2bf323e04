// The layout editor's object menu (properties, leader line, duplicate, delete or hide,
// front, back) and its Edit menu (the page picture on the clipboard or in a file).

#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include "app/print/layout/command_table.h"
#include "app/print/layout/frmPrintMain.h"
#include "app/print/layout/frmPrintMain_settings.h"
#include "app/printobjects/editors/frmPrintLegendEdit.h"
#include "app/printobjects/objectedit/frmPrintLineEdit.h"
#include "app/printobjects/editors/frmPrintTextEdit.h"
#include "app/printobjects/objectedit/frmPrintImageEdit.h"
#include "app/printobjects/objectedit/frmPrintPicReportEdit.h"
#include "app/printobjects/objectedit/frmPrintRectEdit.h"
#include "app/printobjects/tableedit/frmPrintTableEdit.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"
#include "app/startup/main_services.h"
#include "app/startup/modFile.h"
#include "app/startup/modGlobal.h"
#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"
#include "common/ui/page_preview.h"

namespace dorn {
namespace G = modGlobal;
using printobjects::PrintObject;

namespace {

// The page pictures are drawn as the page is printed.
constexpr int kPictureDpi = 300;

bool isFixed(const std::string& c) { return c == "North" || c == "Scale"; }

PrintObject* firstSelected(Table<std::unique_ptr<PrintObject>>& objects) {
    for (auto& o : objects)
        if (o && o->Selected) return o.get();
    return nullptr;
}

}  // namespace

void frmPrintMain::SetupEditCommands() {
    mnuEditLine = qobject_cast<QMenu*>(mnuEditLineAdd->parent())->menuAction();
    mnuEditLine->setVisible(false);
    ConnectCommandTable<frmPrintMain>(*this, {
        {mnuEditProperty, &frmPrintMain::mnuEditProperty_Click},
        {mnuEditLineAdd, &frmPrintMain::mnuEditLineAdd_Click},
        {mnuEditLineDel, &frmPrintMain::mnuEditLineDel_Click},
        {mnuEditCopy, &frmPrintMain::mnuEditCopy_Click},
        {mnuEditDel, &frmPrintMain::mnuEditDel_Click},
        {mnuEditFront, &frmPrintMain::mnuEditFront_Click},
        {mnuEditBack, &frmPrintMain::mnuEditBack_Click},
        {mnuEditCopyClipBoard, &frmPrintMain::mnuEditCopyClipBoard_Click},
        {mnuEditCopyFile, &frmPrintMain::mnuEditCopyFile_Click},
    });
}

bool frmPrintMain::HasObjectEditor(const std::string& c) {
    for (const char* name : {"Legend", "Text", "Table", "Pic", "Line", "Rect", "PicReport", "North", "Scale"})
        if (c == name) return true;
    return false;
}

bool frmPrintMain::LeaderTarget(PrintObject& obj, std::int32_t*& lineX, std::int32_t*& lineY) {
    const std::string c = obj.ClassName();
    auto take = [&](auto* o) {
        if (!o) return false;
        lineX = &o->LineX;
        lineY = &o->LineY;
        return true;
    };
    if (c == "Text") return take(dynamic_cast<printobjects::clsText*>(&obj));
    if (c == "Table") return take(dynamic_cast<printobjects::clsTable*>(&obj));
    if (c == "PicReport") return take(dynamic_cast<printobjects::clsPicReport*>(&obj));
    return false;
}

void frmPrintMain::mnuEditProperty_Click() {
    PrintObject* o = firstSelected(m_Layout.Objects);
    if (!o) return;
    const std::string c = o->ClassName();
    const auto changed = [this] { SetDirty(); };
    if (isFixed(c)) {
        modPageSettings::EditObjectSettings(*this, *o);  // redraws when its dialog has closed
        return;
    }
    if (auto* legend = dynamic_cast<printobjects::clsLegend*>(o); legend && c == "Legend")
        EditLegendObject(this, *legend, m_MapCtrl, G::LineTypeCodes, changed);
    else if (auto* text = dynamic_cast<printobjects::clsText*>(o); text && c == "Text")
        EditTextObject(this, *text, changed);
    else if (auto* line = dynamic_cast<printobjects::clsLine*>(o); line && c == "Line")
        EditLineObject(this, *line, changed);
    // These editors tell whether OK wrote the object; the layout is marked here.
    else if (auto* table = dynamic_cast<printobjects::clsTable*>(o); table && c == "Table") {
        if (EditTable(this, *table)) SetDirty();
    } else if (auto* pic = dynamic_cast<printobjects::clsPic*>(o); pic && c == "Pic") {
        if (EditPicture(this, *this, *pic)) SetDirty();
    } else if (auto* rect = dynamic_cast<printobjects::clsRect*>(o); rect && c == "Rect") {
        if (EditRect(this, *rect)) SetDirty();
    } else if (auto* report = dynamic_cast<printobjects::clsPicReport*>(o); report && c == "PicReport") {
        if (EditPicReport(this, *report)) SetDirty();
    }
    RedrawObject(false);
}

void frmPrintMain::mnuEditLineAdd_Click() {
    PrintObject* o = firstSelected(m_Layout.Objects);
    std::int32_t *x = nullptr, *y = nullptr;
    if (!o || !LeaderTarget(*o, x, y)) return;
    m_PickLinePoint = true;
    VSPrv->setMousePointer(2);
}

void frmPrintMain::mnuEditLineDel_Click() {
    PrintObject* o = firstSelected(m_Layout.Objects);
    std::int32_t *x = nullptr, *y = nullptr;
    if (!o || !LeaderTarget(*o, x, y)) return;
    *x = 0;
    *y = 0;
    // A removed leader line is kept with the layout like any other edit.
    SetDirty();
    RedrawObject(false);
}

void frmPrintMain::mnuEditCopy_Click() {
    PrintObject* o = firstSelected(m_Layout.Objects);
    if (!o || isFixed(o->ClassName())) return;
    // Only a copy that was made joins the list.
    std::unique_ptr<PrintObject> copy = o->Clone();
    if (!copy) return;
    DeselectObj();
    copy->Selected = true;
    m_Layout.Objects.append(std::move(copy));
    SetDirty();
    RedrawObject(false);
}

void frmPrintMain::mnuEditDel_Click() {
    bool any = false, removing = false;
    for (auto& o : m_Layout.Objects)
        if (o && o->Selected) {
            any = true;
            removing = removing || !isFixed(o->ClassName());
        }
    if (!any) return;
    if (removing && ui::MsgBox("選択されたオブジェクトを削除します。\r\nよろしいですか？", ui::OkCancel | ui::Exclamation,
                               G::MainTitle) != ui::ResOk)
        return;
    Table<std::unique_ptr<PrintObject>> kept;
    for (auto& o : m_Layout.Objects) {
        if (!o) continue;
        if (o->Selected) {
            if (auto* n = dynamic_cast<printobjects::clsNorth*>(o.get())) n->Show = false;
            else if (auto* s = dynamic_cast<printobjects::clsScale*>(o.get())) s->Show = false;
            else continue;
        }
        kept.append(std::move(o));
    }
    m_Layout.Objects = std::move(kept);
    RedrawObject(false);
    SetDirty();
}

namespace {
// The selected objects after (front) or before (back) the others, each group in its order.
void reorder(Table<std::unique_ptr<PrintObject>>& objects, bool selectedFirst) {
    Table<std::unique_ptr<PrintObject>> out;
    for (int pass = 0; pass < 2; ++pass)
        for (auto& o : objects)
            if (o && o->Selected == ((pass == 0) == selectedFirst)) out.append(std::move(o));
    objects = std::move(out);
}
}  // namespace

void frmPrintMain::mnuEditFront_Click() {
    reorder(m_Layout.Objects, false);
    SetDirty();
    RedrawObject(false);
}

void frmPrintMain::mnuEditBack_Click() {
    reorder(m_Layout.Objects, true);
    SetDirty();
    RedrawObject(false);
}

// ---- the page picture ----

QImage frmPrintMain::PagePicture(int dpi) {
    const int kept = page_.resolution();
    page_.setResolution(dpi);
    RedrawMap();
    RedrawObject(true);
    QImage picture = page_.pageImage(dpi);
    page_.setResolution(kept);
    RedrawMap();
    RedrawObject(true);
    return picture;
}

bool frmPrintMain::WritePagePicture(const QImage& picture, const QString& path) {
    if (modFile::GetExtension(path.toStdString()) == "jpg") return picture.save(path, "JPG", 90);
    return picture.convertToFormat(QImage::Format_Indexed8).save(path, "BMP");
}

namespace {
// Runs the steps with every selection cleared (the picture shows no handles), then gives
// the first selected object its selection back.
template <class Steps>
void withoutSelection(Table<std::unique_ptr<PrintObject>>& objects, frmPrintMain& f, Steps&& steps) {
    PrintObject* first = firstSelected(objects);
    if (first)
        for (auto& o : objects)
            if (o) o->Selected = false;
    steps();
    if (!first) return;
    first->Selected = true;
    f.RedrawObject(false);
}
}  // namespace

void frmPrintMain::mnuEditCopyClipBoard_Click() {
    withoutSelection(m_Layout.Objects, *this, [&] {
        const QImage picture = PagePicture(kPictureDpi);
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setImage(picture);
    });
}

void frmPrintMain::mnuEditCopyFile_Click() {
    ui::FileDialogOptions options;
    options.filter = QStringLiteral("JPEG ﾌｧｲﾙ (*.jpg)|*.jpg");
    options.initialDir = QString::fromStdString(modFile::GetDirPart(G::ProjFilePath));
    options.overwritePrompt = true;
    const auto path = ui::showSave(this, options);
    if (!path) return;
    withoutSelection(m_Layout.Objects, *this, [&] {
        if (!WritePagePicture(PagePicture(kPictureDpi), *path))
            ui::MsgBox(path->toStdString() + " に画像を書き込めませんでした。", ui::Exclamation, G::MainTitle);
    });
}

}  // namespace dorn
