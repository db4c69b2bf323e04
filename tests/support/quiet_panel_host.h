#pragma once
// A layer panel host and services that only hand out the map and a main window: for tests
// and benchmarks that drive the panel without the program's window around it.

#include <QWidget>

#include <cstdint>
#include <string>

#include "app/layers/tree/frmLayer.h"
#include "tests/support/test_services.h"

namespace dorn::testing {

struct QuietPanelHost : LayerPanelHost, test::TestServices {
    QWidget main;
    int bandTwips = 0;
    QuietPanelHost() { owner = &main; }
    int BandHeightTwips() const override { return bandTwips; }
    void LayerPanelHidden() override {}
    void OpenSubLayerEditor(std::int32_t, std::int32_t) override {}
};

}  // namespace dorn::testing
