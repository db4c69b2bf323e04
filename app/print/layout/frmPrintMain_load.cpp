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
    if (!isTemplate) m_Layout.Number = PrintNo;
    ShowRefusedObjects(refused);
    return true;
}

void ShowRefusedObjects(const std::vector<std::string>& refused) {
    if (refused.empty()) return;
    std::string text;
    for (const std::string& r : refused) text += (text.empty() ? "" : "\r\n") + r;
    ui::MsgBox(text, ui::Exclamation, G::MainTitle);
}

void frmPrintMain::AdoptChoice(LayoutChoice c) {
    m_Layout.Number = c.layout.Number;
    switch (c.kind) {
        case LayoutChoice::Kind::Renamed: m_Layout.Name = std::move(c.layout.Name); return;
        case LayoutChoice::Kind::New: {
            // The way it is put out stays with the editor's output, not with the list.
            QPrinter* printer = m_Layout.Printer;
            const int dpi = m_Layout.OutputDpi;
            m_Layout = std::move(c.layout);
            m_Layout.TemplateNo.reset();
            m_Layout.Printer = printer;
            m_Layout.OutputDpi = dpi;
            break;
        }
        case LayoutChoice::Kind::Opened:
            printobjects::TakeLayout(m_Layout, std::move(*c.read));
            m_Layout.TemplateNo.reset();
            break;
        case LayoutChoice::Kind::FromTemplate:
            // A template leaves the name, centre and scale to the one who asked for it.
            m_Layout.Name = std::move(c.layout.Name);
            m_Layout.X = c.layout.X;
            m_Layout.Y = c.layout.Y;
            m_Layout.Zoom = c.layout.Zoom;
            printobjects::TakeLayout(m_Layout, std::move(*c.read));
            m_Layout.TemplateNo = c.layout.TemplateNo;
            break;
    }
}

}  // namespace dorn
