/*
 * Keeps one process-wide pointer to the installed services, which it does not own, and sends
 * messages through it.
 */
#include "app/startup/main_services.h"

#include "common/ui/messagebox.h"

namespace dorn {

namespace {
MainServices* installed = nullptr;
}

MainServices* Services() { return installed; }

int MainServices::Message(const std::string& text, int style, const std::string& title) {
    return ui::MsgBox(text, style, title);
}

int ShowMessage(const std::string& text, int style, const std::string& title) {
    return installed ? installed->Message(text, style, title) : ui::MsgBox(text, style, title);
}

// Nothing is deleted here, so a caller can pass the returned pointer back later to restore it.
MainServices* SetServices(MainServices* services) {
    MainServices* before = installed;
    installed = services;
    return before;
}

}  // namespace dorn
