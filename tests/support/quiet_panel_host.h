#pragma once
// A layer panel host that only hands out the map and a main window: for tests and
// benchmarks that drive the panel without the program's window around it.

#include <QWidget>

#include <cstdint>
#include <string>

#include "app/layers/tree/frmLayer.h"

namespace dorn::testing {

struct QuietPanelHost : LayerPanelHost {
    mapcontrol::IKelvra4* map = nullptr;
    QWidget main;
    int bandTwips = 0;
    mapcontrol::IKelvra4& Map() override { return *map; }
    std::int32_t CurrentRunMode() const override { return 0; }
    void SetRunMode(std::int32_t) override {}
    void SetAddFigureButton(const std::string&, bool) override {}
    void RefreshRasterVisibility() override {}
    QWidget* MainWindow() override { return &main; }
    int BandHeightTwips() const override { return bandTwips; }
    void LayerPanelHidden() override {}
    void ReloadViewRasters() override {}
    void OpenSubLayerEditor(std::int32_t, std::int32_t) override {}
};

}  // namespace dorn::testing
