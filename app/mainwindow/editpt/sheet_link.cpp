/*
 * Lets the point-coordinate editor work without knowing its opener: sheet access is forwarded to
 * the attribute sheet's grid and database, window measures to the main window, and OpenEditPt
 * joins the two for one modal run.
 */
#include "app/mainwindow/editpt/sheet_link.h"

#include <memory>

#include <QCheckBox>
#include <QWidget>

#include "app/attributes/sheet/frmSheet.h"
#include "app/startup/modGlobal.h"
#include "common/ui/grid.h"

namespace dorn {

int SheetRows::rowCount() { return sheet_.ssAtr->maxRows(); }
QString SheetRows::caption(int row) { return sheet_.ssAtr->text(1, row); }
void SheetRows::setValue(int row, const QString& value) { sheet_.ssAtr->setText(2, row, value); }
bool SheetRows::editing() { return sheet_.chkEdit->isChecked(); }

void SheetRows::SaveData(const std::string& code, std::int32_t group, std::int32_t datId) {
    if (modGlobal::ProjDb) sheet_.SaveData(*modGlobal::ProjDb, code, group, datId);
}

QPoint MainEditPtHost::mainWindowTopLeft() { return main_ ? main_->frameGeometry().topLeft() : QPoint(); }
int MainEditPtHost::toolBandHeight() { return band_ ? band_->height() : 0; }

void OpenEditPt(EditPtHost& host, QWidget* owner, const std::string& code, std::int32_t group, std::int32_t datId) {
    std::unique_ptr<SheetRows> rows;
    // Any other owner, or a null one, leaves rows empty and the editor gets a null sheet. The
    // adapter outlives the editor, as exec returns before either is destroyed.
    if (auto* sheet = qobject_cast<frmSheet*>(owner)) rows = std::make_unique<SheetRows>(*sheet);
    frmEditPt editor(host, rows.get(), owner);
    editor.EditCode = code;
    editor.EditGroup = group;
    editor.EditDatID = datId;
    editor.exec();
}

}  // namespace dorn
