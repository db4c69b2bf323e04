#pragma once
// The main window loaded and shown offscreen, its message boxes recorded; and a link
// definition as a project file gives one.

#include <QApplication>

#include <string>

#include "app/mainwindow/frmMain.h"
#include "app/startup/main_services.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"

namespace dorn::test {

struct Window {
    ui::MessageBoxRecorder rec;
    mainwindow::frmMain w;
    // The window is the program's services while it lives, as the program's start makes it.
    MainServices* servicesBefore = SetServices(&w);
    Window() {
        w.Load();
        w.show();
        QApplication::processEvents();
    }
    ~Window() { SetServices(servicesBefore); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
};

// A link of layer code to table by one key pair; returns its index in LinkDefinitions.
inline int DefineLink(const std::string& code, const std::string& name, const std::string& table,
                      const std::string& atrKey, const std::string& lnkKey, const std::string& isEdit = "") {
    LinkDefinition d;
    d.Code = code;
    d.Name = name;
    d.Table = table;
    d.IsEdit = isEdit;
    d.AtrKey.append(atrKey);
    d.LnkKey.append(lnkKey);
    return modGlobal::LinkDefinitions.append(d);
}

}  // namespace dorn::test
