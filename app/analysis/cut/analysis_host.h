#pragma once
// What the cutting dialogs need of the main window.

#include <cstdint>

class QWidget;

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::analysis {

class AnalysisHost {
public:
    virtual ~AnalysisHost() = default;
    virtual mapcontrol::IKelvra4& Map() = 0;
    // The owner of the dialogs, kept from input while a run goes on.
    virtual QWidget* MainWindow() = 0;
    // The attribute pane: whether it is shown, the Layers index it lists (0 for none), and
    // its grid filled again from the table.
    virtual bool PaneShown() const = 0;
    virtual std::int32_t PaneLayerIndex() const = 0;
    virtual void RefillPane() = 0;
    // Closes the attribute sheet, whose figure may be gone.
    virtual void UnloadSheet() = 0;
};

}  // namespace dorn::analysis
