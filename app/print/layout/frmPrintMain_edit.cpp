// The layout editor's object menu (properties, leader line, duplicate, delete or hide,
// front, back) and its Edit menu (the page picture on the clipboard or in a file).

#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include "app/print/layout/command_table.h"
#include "app/print/layout/frmPrintMain.h"
#include "app/print/layout/frmPrintMain_settings.h"
#include "app/print/layout/kind_editors.h"
#include "app/print/layout/layout_output.h"
#include "app/startup/modFunc.h"
#include "app/printobjects/document/object_kinds.h"
#include "app/printobjects/editors/frmPrintLegendEdit.h"
#include "app/printobjects/editors/frmPrintTextEdit.h"
#include "app/printobjects/objectedit/frmPrintImageEdit.h"
#include "app/printobjects/objectedit/frmPrintLineEdit.h"
#include "app/printobjects/objectedit/frmPrintPicReportEdit.h"
#include "app/printobjects/objectedit/frmPrintRectEdit.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"
#include "app/printobjects/settings/frmPrintNorth.h"
#include "app/printobjects/settings/frmPrintScale.h"
#include "app/printobjects/tableedit/frmPrintTableEdit.h"
#include "app/startup/main_services.h"
#include "app/startup/modFile.h"
#include "app/startup/modGlobal.h"
#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"
#include "common/ui/output_file.h"
#include "common/ui/page_preview.h"

namespace dorn {
namespace G = modGlobal;
using printobjects::PrintObject;

namespace {

// The page pictures are drawn as the page is printed.
constexpr int kPictureDpi = 300;

// A class name with no registered kind counts as not fixed, so it can be copied and deleted like
// an ordinary object.
bool isFixed(const std::string& c) {
    const printobjects::ObjectKind* kind = printobjects::KindOf(c);
    return kind && kind->Fixed;
}

// First in list order, or null when nothing is selected. The properties, leader line and copy
// commands act on this one object even when several are selected; delete, front and back take the
// whole selection. The table keeps ownership, so the pointer is good only while that object stays
// in the list.
PrintObject* firstSelected(Table<std::unique_ptr<PrintObject>>& objects) {
    for (auto& o : objects)
        if (o && o->Selected) return o.get();
    return nullptr;
}

// The dialog of each kind the properties command opens. The editors that tell as they go
// leave the layout marked already; the others say whether OK changed the object.
void registerObjectEditors() {
    using namespace printobjects;
    // False here does not mean cancelled: the legend, text and line editors get the changed
    // callback and call it themselves, so the command has nothing left to mark.
    RegisterKindEditorOf<clsLegend>("Legend", [](const KindEditContext& c, clsLegend& o) {
        EditLegendObject(c.owner, o, c.map, c.lineTypes, c.changed);
        return false;
    });
    RegisterKindEditorOf<clsText>("Text", [](const KindEditContext& c, clsText& o) {
        EditTextObject(c.owner, o, c.changed);
        return false;
    });
    // This result does count: true makes mnuEditProperty_Click mark the layout, since the table
    // editor is given no callback. Picture, picture report and rectangle follow the same rule.
    RegisterKindEditorOf<clsTable>("Table", [](const KindEditContext& c, clsTable& o) { return EditTable(c.owner, o); });
    // The picture editor needs the form as well as the object; without one no dialog opens and the
    // result reads as unchanged.
    RegisterKindEditorOf<clsPic>("Pic", [](const KindEditContext& c, clsPic& o) {
        return c.form && EditPicture(c.owner, *c.form, o);
    });
    RegisterKindEditorOf<clsPicReport>("PicReport",
                                       [](const KindEditContext& c, clsPicReport& o) { return EditPicReport(c.owner, o); });
    RegisterKindEditorOf<clsLine>("Line", [](const KindEditContext& c, clsLine& o) {
        EditLineObject(c.owner, o, c.changed);
        return false;
    });
    RegisterKindEditorOf<clsRect>("Rect", [](const KindEditContext& c, clsRect& o) { return EditRect(c.owner, o); });
    // North arrow and scale share one settings dialog routine, told by the member pointer which
    // field of the dialog belongs to the object. Without a settings host nothing is shown.
    RegisterKindEditorOf<clsNorth>("North", [](const KindEditContext& c, clsNorth& o) {
        if (c.settings) ShowSettingsDialog(*c.settings, c.owner, o, &frmPrintNorth::m_North);
        return false;
    });
    RegisterKindEditorOf<clsScale>("Scale", [](const KindEditContext& c, clsScale& o) {
        if (c.settings) ShowSettingsDialog(*c.settings, c.owner, o, &frmPrintScale::m_Scale);
        return false;
    });
}

}  // namespace

// Needs the menus and their actions to exist already, because it reads the parent of one of them
// and connects the rest.
void frmPrintMain::SetupEditCommands() {
    // Once, so an editor registered in place of one of these stays.
    static const bool registered = (registerObjectEditors(), true);
    (void)registered;
    // The sub-menu is found through its first entry, so mnuEditLineAdd must be created with that
    // QMenu as its parent; with any other parent the cast gives null. The menu's own action is
    // kept because hiding it hides the whole sub-menu entry.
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

// Asks the same registry the properties command uses, so the answer is meaningful only once
// SetupEditCommands has registered the editors.
bool frmPrintMain::HasObjectEditor(const std::string& c) {
    return printobjects::KindEditorOf(c) != nullptr;
}

// The pointers lead into the object itself, so writing through them moves its leader line. On
// false they are left as the caller set them. Only LeaderX is tested, so a kind that provides it
// must provide LeaderY too.
bool frmPrintMain::LeaderTarget(PrintObject& obj, std::int32_t*& lineX, std::int32_t*& lineY) {
    const printobjects::ObjectKind* kind = printobjects::KindOf(obj);
    if (!kind || !kind->LeaderX) return false;
    lineX = kind->LeaderX(obj);
    lineY = kind->LeaderY(obj);
    return true;
}

// Looks up the editor by the object's class name and hands it everything any kind may need in one
// context; each editor takes only its own part. With no selection or no registered editor nothing
// happens.
void frmPrintMain::mnuEditProperty_Click() {
    PrintObject* o = firstSelected(m_Layout.Objects);
    if (!o) return;
    const printobjects::KindEditor* edit = printobjects::KindEditorOf(o->ClassName());
    if (!edit) return;
    // The host and the context live on this stack frame, so an editor must be finished with both
    // when it returns.
    PrintMainSettings host(*this);
    printobjects::KindEditContext context;
    context.owner = this;
    context.form = this;
    context.map = m_MapCtrl;
    context.lineTypes = G::LineTypeCodes;
    context.settings = &host;
    // May be called while the dialog is still open. It only sets the mark; the page is drawn once,
    // after the editor returns.
    context.changed = [this] { SetDirty(); };
    // The editors that tell whether OK wrote the object leave the marking here.
    if ((*edit)(context, *o)) SetDirty();
    // Drawn whatever the editor returned, because false also comes from editors that have changed
    // the object and marked the layout themselves.
    RedrawObject(false);
}

// Only starts the picking of a point. The object keeps its values and the layout is not marked
// here, so LeaderTarget serves purely as a test that the object can have a leader line.
void frmPrintMain::mnuEditLineAdd_Click() {
    PrintObject* o = firstSelected(m_Layout.Objects);
    std::int32_t *x = nullptr, *y = nullptr;
    if (!o || !LeaderTarget(*o, x, y)) return;
    m_PickLinePoint = true;
    VSPrv->setMousePointer(2);
}

// An object without a leader line is stored with both coordinates 0, so removal is a write of 0, 0
// through the pointers into the object.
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

// Duplicates the first selected object only, and never a fixed one, which the layout hides and
// shows instead of adding or removing.
void frmPrintMain::mnuEditCopy_Click() {
    PrintObject* o = firstSelected(m_Layout.Objects);
    if (!o || isFixed(o->ClassName())) return;
    // Only a copy that was made joins the list.
    std::unique_ptr<PrintObject> copy = o->Clone();
    if (!copy) return;
    // Done after the copy is known to exist, so a failed copy leaves the selection alone.
    // Afterwards the copy is the only selected object and the next command acts on it.
    DeselectObj();
    copy->Selected = true;
    // The end of the list is also where the front command puts objects, so the copy lands in front
    // of the others.
    m_Layout.Objects.append(std::move(copy));
    SetDirty();
    RedrawObject(false);
}

// The first pass only looks, so that the question comes before anything changes. With a fixed
// object and a text selected, removing becomes true and the user is asked; with the fixed object
// alone it stays false and the object is hidden without a question.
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
    // The survivors are moved into a new list in their old order, and empty entries are left
    // behind. From A, a selected fixed N and a selected text T, the result is A, N, with N hidden.
    Table<std::unique_ptr<PrintObject>> kept;
    for (auto& o : m_Layout.Objects) {
        if (!o) continue;
        if (o->Selected) {
            // A fixed object is hidden; the others go.
            const printobjects::ObjectKind* kind = printobjects::KindOf(*o);
            // The test is for Hide, not Fixed, so a fixed kind must provide Hide or its object
            // would be removed here.
            if (!kind || !kind->Hide) continue;
            kind->Hide(*o);
        }
        kept.append(std::move(o));
    }
    // The objects not moved across are destroyed with the old list, so no pointer to them may be
    // used from here on.
    m_Layout.Objects = std::move(kept);
    RedrawObject(false);
    SetDirty();
}

namespace {
// The selected objects after (front) or before (back) the others, each group in its order.
void reorder(Table<std::unique_ptr<PrintObject>>& objects, bool selectedFirst) {
    Table<std::unique_ptr<PrintObject>> out;
    // Front passes false: from A, b, C, d with b and d selected, pass 0 takes A, C and pass 1
    // takes b, d, giving A, C, b, d. Back passes true and gives b, d, A, C. A moved entry is null
    // by the second pass, so the null test also stops it from being taken twice.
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
    try {
        // Must come before the drawing, which reads printer, paper and orientation from the layout
        // and not from the preview's page.
        TakePageSettings();
        return modPrintOutput::LayoutPicture(m_Layout, modPrintOutput::VisibilityOf(m_Layout), m_MapCtrl, dpi, this,
                                             &page_);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        // A null image is the sign of failure, after the error has been shown; WritePagePicture
        // refuses it.
        return {};
    }
}

bool frmPrintMain::WritePagePicture(const QImage& picture, const QString& path, std::string* why) {
    ui::OutputFile out(path);
    const bool jpeg = modFile::GetExtension(path.toStdString()) == "jpg";
    // The order of the chain matters: a null picture never opens the file, and commit is reached
    // only after the whole image has been encoded, so a failed write is never put in place.
    const bool written = !picture.isNull() && out.open() &&
                         (jpeg ? picture.save(&out, "JPG", 90)
                               : picture.convertToFormat(QImage::Format_Indexed8).save(&out, "BMP")) &&
                         out.commit();
    if (!written && why) *why = out.error();
    return written;
}

namespace {
// Runs the steps with every selection cleared (the picture shows no handles), then gives
// the first selected object its selection back.
template <class Steps>
void withoutSelection(Table<std::unique_ptr<PrintObject>>& objects, frmPrintMain& f, Steps&& steps) {
    // The pointer is kept across the steps, which therefore must not remove objects from the list.
    PrintObject* first = firstSelected(objects);
    if (first)
        for (auto& o : objects)
            if (o) o->Selected = false;
    steps();
    if (!first) return;
    first->Selected = true;
    // Brings the selection back on the preview. With nothing selected at the start this extra
    // drawing is skipped.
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
    // Cancelling ends the command before the selection is touched.
    if (!path) return;
    withoutSelection(m_Layout.Objects, *this, [&] {
        std::string why;
        // If the drawing itself failed, its error has been shown already and the null picture
        // makes this message follow, naming the file.
        if (!WritePagePicture(PagePicture(kPictureDpi), *path, &why))
            ui::MsgBox(path->toStdString() + " に画像を書き込めませんでした。" + (why.empty() ? "" : "\r\n" + why),
                       ui::Exclamation, G::MainTitle);
    });
}

}  // namespace dorn
