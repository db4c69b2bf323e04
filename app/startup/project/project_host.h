#pragma once
// What a project procedure must ask the user in its middle: which document to open, and
// whether the map holds layers. Everything else the window does after an open or a close
// follows the project's events. frmMain implements it; tests give a window-less stand-in.

#include <cstdint>
#include <string>

namespace dorn {

// The outcome of the new-document dialog.
struct NewDocumentChoice {
    bool IsNew = false;
    std::string Name;
    std::string Path;  // empty: nothing chosen
    std::int16_t Cood = 0;
    std::int16_t Datum = 0;
};

class ProjectHost {
public:
    virtual ~ProjectHost() = default;
    // Whether the map control holds any layer: an empty map has no file set to write.
    virtual bool mapHoldsLayers() = 0;
    // The new-document dialog in mode 0 (new) or 1 (open).
    virtual NewDocumentChoice chooseDocument(std::int16_t mode) = 0;
};

}  // namespace dorn
