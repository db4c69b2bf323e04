#pragma once
// The main window's own steps that opening, saving and closing a project go through (its
// layout, its panels, its dialogs of the project); what any procedure may ask of the window
// (the map, the owner window, the run mode, the thumbnail, the file chooser) is asked of the
// services. frmMain implements it; tests give a window-less stand-in.

#include <cstdint>
#include <optional>
#include <string>

#include "app/startup/project_window.h"

class QWidget;

namespace dorn {

// The outcome of the new-document dialog.
struct NewDocumentChoice {
    bool IsNew = false;
    std::string Name;
    std::string Path;  // empty: nothing chosen
    std::int16_t Cood = 0;
    std::int16_t Datum = 0;
};

class ProjectHost : public ProjectWindow {
public:
    virtual void setWindowEnabled(bool enabled) { (void)enabled; }

    // Empties the map control and gives it its start-up settings.
    virtual void InitMapControl() = 0;
    virtual void setMapVisible(bool shown) { (void)shown; }
    virtual void ArrangeMainWindow() {}
    // The layer panel and the data pane are loaded (not shown); then the layer pane shown.
    virtual void loadPanels() {}
    virtual void showLayerPane() {}
    // Closing a project: the attribute sheet, the navigator, the layer panel and the data
    // pane unloaded, their menu items and buttons reset, the selection command disabled.
    virtual void unloadProjectWindows() {}

    // Whether the map control holds any layer: an empty map has no file set to write.
    virtual bool mapHoldsLayers() = 0;
    // The new-document dialog in mode 0 (new) or 1 (open).
    virtual NewDocumentChoice chooseDocument(std::int16_t mode) = 0;
    // Imports a data file into the open project (the import dialog's procedure).
    virtual bool OpenDataFile(const std::string& path) {
        (void)path;
        return false;
    }
    // The coordinate system and datum of the data file at path, of the kind, asked into the
    // import settings (the load options dialog); false when the user cancelled or nobody can ask.
    virtual bool AskLoadOptions(const std::string& dataKind, const std::string& path) {
        (void)dataKind;
        (void)path;
        return false;
    }
    // Unloads the print-layout window; false when the user kept it open.
    virtual bool unloadPrintLayout() { return true; }
    // The program's close: the data pane hidden, the outside objects released, the
    // toolbar bands stored, the program started for a clicked feature ended.
    virtual void hideDataPane() {}
    virtual void releaseProgramObjects() {}
};

}  // namespace dorn
