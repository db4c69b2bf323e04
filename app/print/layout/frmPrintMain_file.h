#pragma once
// The layout editor's File and Help commands: new, open, the four saves, printing with a
// number of copies, PDF output and the help file; and OpenPrintDocuments, the main
// window's way into the editor.

namespace dorn {

class frmPrintMain;

namespace modPrintFile {

// Selection and drag state cleared, the page drawn again.
void ResetEditState(frmPrintMain& f);
void mnuFileNew_Click(frmPrintMain& f);
void mnuFileOpen_Click(frmPrintMain& f);
void mnuFileSave_Click(frmPrintMain& f);
void mnuFileSaveAs_Click(frmPrintMain& f);
void mnuTemplateFileSave_Click(frmPrintMain& f);
void mnuTemplateFileSaveAs_Click(frmPrintMain& f);
// The question with the copies, then the page without selection handles on the printer
// (the layout's Printer when set); false when nothing was printed.
bool mnuFilePrint_Click(frmPrintMain& f);
// The page as a PDF file; false when none was written (cancelled or failed, the failure
// told).
bool mnuPrintPDF_Click(frmPrintMain& f);
void mnuHelpView_Click(frmPrintMain& f);

// Enables the File and Help items and connects them to their commands.
void ConnectCommands(frmPrintMain& f);

}  // namespace modPrintFile

namespace modPrint {

// The layout list over the main window, then, when a layout was chosen or made, the
// editor; the main window's pointer is the default one afterwards.
void OpenPrintDocuments();
// The same with a given editor.
void OpenPrintDocuments(frmPrintMain& editor);

}  // namespace modPrint
}  // namespace dorn
