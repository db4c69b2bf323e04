/*
 * Implements LayerPanelHost with plain counters and stored values, so that a test can act on a
 * panel and then read what reached the host.
 */
#pragma once
// A main window for the layer panel that counts what the panel asked of it.

#include <QWidget>

#include <string>

#include "app/layers/tree/frmLayer.h"
#include "tests/app/layers/bridge_fixture.h"

namespace dorn::testing {

struct PanelHost : LayerPanelHost {
    // Map() dereferences this pointer, so a test must set it before the panel asks for the map.
    IKelvra4* map = nullptr;
    QWidget main;
    int hidden = 0, reloads = 0, rasterRefreshes = 0;
    std::string button;
    bool buttonEnabled = false;
    IKelvra4& Map() override { return *map; }
    std::int32_t CurrentRunMode() const override { return 0; }
    void SetRunMode(std::int32_t) override {}
    void SetAddFigureButton(const std::string& picture, bool enabled) override {
        button = picture;
        buttonEnabled = enabled;
    }
    void RefreshRasterVisibility() override { ++rasterRefreshes; }
    QWidget* MainWindow() override { return &main; }
    // In twips, a fixed value that makes placement below the band predictable.
    int BandHeightTwips() const override { return 800; }
    void LayerPanelHidden() override { ++hidden; }
    void ReloadViewRasters() override { ++reloads; }
    int selectionClears = 0;
    void ClearSelection() override {
        ++selectionClears;
        // The base version still runs, so counting does not replace the usual clearing.
        LayerPanelHost::ClearSelection();
    }
};

}  // namespace dorn::testing
