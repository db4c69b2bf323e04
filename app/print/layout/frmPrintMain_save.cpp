// SavePrintLayout: the editor's layout written as a document, with the page's printer,
// paper and orientation.

#include <exception>
#include <string>
#include <vector>

#include "app/print/layout/frmPrintMain.h"
#include "app/startup/form_support.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_events.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"

namespace dorn {
namespace G = modGlobal;

bool frmPrintMain::SavePrintLayout(std::int32_t no, bool asTemplate) {
    // 0 is the number a failed NewPrintNo gives: saving under it would replace another
    // layout that met the same failure.
    if (no <= 0) {
        modFunc::ShowErrorMessage("印刷設定の番号がありません。", vb::InvalidCall);
        return false;
    }
    Hourglass hourglass;
    std::vector<std::string> failed;
    // The page holds what the print setup chose; that is what is stored.
    TakePageSettings();
    try {
        failed = printobjects::SaveLayout(*G::ProjDb, no, m_Layout, asTemplate);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
    emit Events().contentChanged();
    setWindowTitle(QString::fromStdString(Caption(false)));
    m_Dirty = false;
    if (!failed.empty()) {
        std::string text = "次の画像を印刷画像フォルダにコピーできませんでした。";
        for (const std::string& n : failed) text += "\r\n" + n;
        ui::MsgBox(text, ui::Exclamation, G::MainTitle);
    }
    return true;
}

}  // namespace dorn
