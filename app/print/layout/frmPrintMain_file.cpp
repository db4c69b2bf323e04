/*
 * Carries out the layout editor's file commands and opens the editor from the main window. New and
 * Open offer to save changes, clear the editing state, let the layout list choose, and only then
 * set up the preview page, because the chosen layout replaces the one being edited. The save
 * commands write the layout through the form and then announce the changed content. Print and PDF
 * share one path that draws the layout on a separate page at the output resolution, leaving the
 * preview's page as it was. The functions keep no state of their own; everything lives in the form
 * passed to them.
 */
#include "app/print/layout/frmPrintMain_file.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QPrinter>

#include <exception>
#include <string>

#include "app/print/layout/frmPrintDocument.h"
#include "app/print/layout/frmPrintMain.h"
#include "app/print/layout/layout_output.h"
#include "app/printobjects/settings/frmPrintSure.h"
#include "app/startup/main_services.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_events.h"
#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"
#include "common/ui/page_document.h"
#include "common/ui/page_preview.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn::modPrintFile {
namespace G = modGlobal;

namespace {

std::string programTitle() {
    const std::string name = QCoreApplication::applicationName().toStdString();
    return name.empty() ? G::MainTitle : name;
}

// Before a layout replaces one with changes: false when the user cancels.
bool askToSave(frmPrintMain& f) {
    // An unchanged layout passes without a question. Answering No also gives true, and the changes
    // are dropped when the next layout takes over.
    if (!f.m_Dirty) return true;
    const int answer = ui::MsgBox(f.m_Layout.Name + " は変更されています。\r\n保存しますか？",
                                  ui::YesNoCancel | ui::Question, programTitle());
    if (answer == ui::ResCancel) return false;
    if (answer == ui::ResYes) f.SavePrintLayout(f.m_Layout.Number, false);
    return true;
}

// Shows the list over the editor in the given arrangement. False means it was closed without OK,
// and the layout is then untouched; otherwise the choice is moved into the editor before this
// returns, so callers can read the new layout straight away.
bool showList(frmPrintMain& f, frmPrintDocument::Arrangement a) {
    frmPrintDocument list(f, &f);
    list.Arrange(a);
    list.exec();
    if (!list.m_isOk) return false;
    if (auto choice = list.TakeChoice()) f.AdoptChoice(std::move(*choice));
    return true;
}

// Call it after the choice has been adopted, since scale and caption are read from the layout. The
// layout then counts as unchanged.
void showOpened(frmPrintMain& f) {
    f.cmbScale->setEditText(QString::fromStdString(f.m_Layout.Zoom.str()));
    f.m_Dirty = false;
    f.setWindowTitle(QString::fromStdString(f.Caption(false)));
}

// The layout on a page of its own at the output resolution, its map frame drawn once for
// it; the preview's page stays as it is. The output's result.
template <class Output>
bool atOutputResolution(frmPrintMain& f, Output&& output) {
    // Stays false when anything below throws, so callers see one result for a failed drawing and a
    // failed output. The message has been shown by then.
    bool done = false;
    try {
        // Comes before the page is built, because OutputPage takes its paper and orientation from
        // the layout.
        f.TakePageSettings();
        modPrintOutput::OutputPage out(f.m_Layout, modPrintOutput::VisibilityOf(f.m_Layout), f.m_MapCtrl,
                                       f.m_Layout.OutputDpi, &f, &f.Page());
        // The number of copies is carried over from the preview's page, where the print command
        // has just put it. The page is local to this block, so the output must be finished with it
        // when it returns.
        out.page().setCopies(f.Page().copies());
        done = output(out.page());
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
    return done;
}

void saveAs(frmPrintMain& f, bool asTemplate) {
    // The list gives the layout its new number first; the save below then writes under that
    // number. Cancelling saves nothing.
    if (!showList(f, frmPrintDocument::Arrangement::SaveAs)) return;
    f.SavePrintLayout(f.m_Layout.Number, asTemplate);
    emit Events().contentChanged();
    // Uses the mark as the save left it, so the title does not claim a state of its own.
    f.setWindowTitle(QString::fromStdString(f.Caption(f.m_Dirty)));
}

}  // namespace

// Must run before another layout comes in: a drag index kept from the old list would point at an
// unrelated object in the new one. Objects are numbered from 1, so 0 means none is being dragged.
void ResetEditState(frmPrintMain& f) {
    if (f.m_OutlineShown) f.ClearDragOutline();
    f.DeselectObj();
    f.m_DragIndex = 0;
    f.m_DragHandle = 0;
    f.Redraw();
}

void mnuFileNew_Click(frmPrintMain& f) {
    if (!askToSave(f)) return;
    // Comes before the list is shown, so a cancelled list keeps the layout but without its
    // selection.
    ResetEditState(f);
    if (!showList(f, frmPrintDocument::Arrangement::New)) return;
    showOpened(f);
    // A new layout starts on the default printer, portrait, A4.
    f.m_Layout.Device.clear();
    f.Page().setDevice(QString());
    // These go to the page only; TakePageSettings brings them into the layout before any output.
    f.Page().setOrientation(1);
    f.Page().setPaperSize(9);
    f.VSPrv->refresh();
    f.Redraw();
}

void mnuFileOpen_Click(frmPrintMain& f) {
    if (!askToSave(f)) return;
    ResetEditState(f);
    if (!showList(f, frmPrintDocument::Arrangement::Open)) return;
    // Binds the loaded objects to the editor and its page, which has to happen before the drawing
    // at the end.
    f.InitializePrintObjects();
    showOpened(f);
    // Here the settings go from layout to page, the reverse of TakePageSettings. Without this step
    // the next output would take the previous layout's printer and paper from the page and write
    // them over the opened one's.
    f.Page().setDevice(QString::fromStdString(f.m_Layout.Device));
    f.Page().setOrientation(f.m_Layout.Orientation);
    f.Page().setPaperSize(f.m_Layout.PaperSize);
    f.Redraw();
}

void mnuFileSave_Click(frmPrintMain& f) {
    // While this is set RedrawObject skips unforced drawing. It stays set during contentChanged
    // too, so listeners do not cause a drawing in the middle of the save.
    f.m_Saving = true;
    f.SavePrintLayout(f.m_Layout.Number, false);
    emit Events().contentChanged();
    f.m_Saving = false;
}

void mnuTemplateFileSave_Click(frmPrintMain& f) {
    f.m_Saving = true;
    // A layout made from a template writes into that template.
    if (f.m_Layout.TemplateNo) f.m_Layout.Number = *f.m_Layout.TemplateNo;
    f.SavePrintLayout(f.m_Layout.Number, true);
    emit Events().contentChanged();
    f.m_Saving = false;
}

void mnuFileSaveAs_Click(frmPrintMain& f) { saveAs(f, false); }
void mnuTemplateFileSaveAs_Click(frmPrintMain& f) { saveAs(f, true); }

bool mnuFilePrint_Click(frmPrintMain& f) {
    frmPrintSure sure(&f);
    sure.exec();
    if (!sure.m_isOk) return false;
    // Position of the first selected object, counted from 1; 0 means none. With objects 2 and 5
    // selected it is 2, both are cleared for printing, and only 2 is selected again afterwards.
    std::int32_t selected = 0;
    for (std::int32_t i = 1; i <= f.m_Layout.Objects.UBound() && !selected; ++i)
        if (auto& o = f.m_Layout.Objects[static_cast<std::size_t>(i)]; o && o->Selected) selected = i;
    if (selected) {
        for (auto& o : f.m_Layout.Objects)
            if (o) o->Selected = false;
        f.RedrawObject(false);
    }
    // Must be set before atOutputResolution, which copies it to the output page.
    f.Page().setCopies(sure.m_Copies);
    const QString title = QString::fromStdString(f.m_Layout.Name);
    const bool printed = atOutputResolution(f, [&](ui::PageDocument& page) {
        std::string why;
        // A layout with its own printer goes straight to it, and that way can only succeed or
        // fail. Otherwise PrintDocument runs with the editor as owner, and the user may also
        // cancel.
        const ui::PrintResult r = f.m_Layout.Printer
                                      ? (ui::PrintDocumentOn(*f.m_Layout.Printer, page, &why) ? ui::PrintResult::Printed
                                                                                               : ui::PrintResult::Failed)
                                      : ui::PrintDocument(&f, page, title, &why);
        if (r == ui::PrintResult::Cancelled) return false;
        // Thrown so that atOutputResolution shows it like a drawing error and returns false.
        // Cancelling gives false without a message.
        if (r == ui::PrintResult::Failed)
            throw std::runtime_error(why.empty() ? std::string("印刷できませんでした。") : "印刷できませんでした。\r\n" + why);
        return true;
    });
    if (selected) {
        f.m_Layout.Objects[static_cast<std::size_t>(selected)]->Selected = true;
        f.RedrawObject(false);
    }
    return printed;
}

bool mnuPrintPDF_Click(frmPrintMain& f) {
    ui::FileDialogOptions o;
    o.filter = QStringLiteral("PDF ファイル (*.pdf)|*.pdf|全てのファイル (*.*)|*.*|");
    o.overwritePrompt = true;
    // The layout's name is first turned into a usable file name, then given its extension.
    o.fileName = ui::FileNameFor(QString::fromStdString(f.m_Layout.Name)) + QStringLiteral(".pdf");
    const auto path = ui::showSave(&f, o);
    // The same result as a failed write, but without a message.
    if (!path) return false;
    std::string why;
    const bool written = atOutputResolution(f, [&](ui::PageDocument& page) { return page.writePdf(*path, &why); });
    // A file that could not be written is told with its reason, never passed over as written.
    if (!written)
        ui::MsgBox("PDFファイルを書き込めませんでした。\r\n" + path->toStdString() + (why.empty() ? "" : "\r\n" + why),
                   ui::Exclamation, G::MainTitle);
    return written;
}

void mnuHelpView_Click(frmPrintMain&) { modFunc::ShowHelp(); }

void ConnectCommands(frmPrintMain& f) {
    // The table holds plain functions returning nothing, so the two output commands, which return
    // a result, are wrapped in lambdas that drop it.
    const std::pair<QAction*, void (*)(frmPrintMain&)> items[] = {
        {f.mnuFileNew, mnuFileNew_Click},
        {f.mnuFileOpen, mnuFileOpen_Click},
        {f.mnuFileSave, mnuFileSave_Click},
        {f.mnuFileSaveAs, mnuFileSaveAs_Click},
        {f.mnuTemplateFileSave, mnuTemplateFileSave_Click},
        {f.mnuTemplateFileSaveAs, mnuTemplateFileSaveAs_Click},
        {f.mnuFilePrint, [](frmPrintMain& e) { mnuFilePrint_Click(e); }},
        {f.mnuPrintPDF, [](frmPrintMain& e) { mnuPrintPDF_Click(e); }},
        {f.mnuHelpView, mnuHelpView_Click},
    };
    for (const auto& [action, command] : items) {
        action->setEnabled(true);
        // The command is copied into the lambda under its own name because a structured binding
        // cannot be captured directly in C++17. The form is the context object, so the connections
        // end with it.
        QObject::connect(action, &QAction::triggered, &f, [&f, command = command] { command(f); });
    }
    f.mnuFileNew->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    f.mnuFileOpen->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    f.mnuFileSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    f.mnuFilePrint->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    f.mnuHelpView->setShortcut(QKeySequence(Qt::Key_F1));
}

}  // namespace dorn::modPrintFile

namespace dorn::modPrint {

// Runs in two stages: the list fills the editor with the chosen layout, then the editor is shown
// modally. Without the main services, or when the list is closed without OK, the editor never
// opens.
void OpenPrintDocuments(frmPrintMain& editor) {
    MainServices* services = Services();
    if (!services) return;
    QWidget* owner = services->ownerWindow();
    bool chosen = false;
    try {
        frmPrintDocument list(editor, owner);
        list.exec();
        chosen = list.m_isOk;
        if (auto choice = list.TakeChoice()) editor.AdoptChoice(std::move(*choice));
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
    if (!chosen) return;
    // Stays on the main window while the editor is open. Standard exceptions are caught below, so
    // the cursor and the parent are put back after an error as well.
    if (owner) owner->setCursor(Qt::WaitCursor);
    // Owned by the main window while it is shown; the one editor outlives every window.
    QWidget* before = editor.parentWidget();
    try {
        // The flags are passed along because setParent without them would turn the dialog into a
        // plain child widget.
        if (owner && before != owner) editor.setParent(owner, editor.windowFlags());
        editor.exec();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
    // A Qt parent deletes its children, so the editor is handed back before the main window can
    // take the one instance down with it.
    if (editor.parentWidget() != before) editor.setParent(before, editor.windowFlags());
    if (owner) owner->unsetCursor();
}

void OpenPrintDocuments() { OpenPrintDocuments(PrintMain()); }

}  // namespace dorn::modPrint
