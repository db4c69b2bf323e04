// LoadPrintData: one stored layout or template read into a document of its own, which
// replaces the editor's only when every row was read.

#include <exception>
#include <string>

#include "app/print/layout/frmPrintMain.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"

namespace dorn {
namespace G = modGlobal;

bool frmPrintMain::LoadPrintData(std::int32_t PrintNo, bool* reported) {
    if (reported) *reported = false;
    std::optional<printobjects::LayoutRead> read;
    try {
        read = printobjects::LoadLayout(*G::ProjDb, PrintNo);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        if (reported) *reported = true;
        return false;
    }
    if (!read) return false;
    const bool isTemplate = read->IsTemplate;
    std::vector<std::string> refused = std::move(read->Refused);
    printobjects::TakeLayout(m_Layout, std::move(*read));
    modPrint::SetOpenVisibility(std::move(m_Layout.Visibility));
    m_Layout.Visibility = {};
    if (!isTemplate) m_PrnNo = std::to_string(PrintNo);
    if (!refused.empty()) {
        std::string text;
        for (const std::string& r : refused) text += (text.empty() ? "" : "\r\n") + r;
        ui::MsgBox(text, ui::Exclamation, G::MainTitle);
    }
    return true;
}

}  // namespace dorn
