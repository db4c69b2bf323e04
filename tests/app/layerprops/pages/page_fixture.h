#pragma once
// The property pages on a real map control: a host that records what the pages ask of
// the main window and the layer panel, and the message boxes and dialogs answered.

#include <string>
#include <vector>

#include "app/layerprops/pages/frmLayerPropertyPage.h"
#include "app/layers/bridge/modBridge.h"
#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"
#include "tests/app/layers/bridge_fixture.h"
#include "app/startup/project_events.h"
#include "tests/support/layers_changed.h"

namespace dorn::testing {

struct RecordingPageHost : PageHost {
    IKelvra4* map = nullptr;
    QWidget main;
    int treeRebuilds = 0, selectionUpdates = 0;
    std::vector<bool> addFigure;  // every state the "vadd" button was given
    IKelvra4& Map() override { return *map; }
    QWidget* MainWindow() override { return &main; }
    // The tree rebuilt: the project's layersChanged event.
    LayersChangedRecorder treeFollows{[this] { ++treeRebuilds; }};
    void SetSelectionEnabled() override { ++selectionUpdates; }
    void SetAddFigureEnabled(bool enabled) override { addFigure.push_back(enabled); }
};

class PageFixture : public BridgeFixture {
protected:
    RecordingPageHost host;
    ui::MessageBoxRecorder boxes;
    ui::DialogRecorder dialogs;

    void SetUp() override {
        BridgeFixture::SetUp();
        host.map = &map;
        G::MainTitle = "Dorn";
        dorn::SetModified(false);
    }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes.boxes()) out.push_back(b.text);
        return out;
    }
};

}  // namespace dorn::testing
