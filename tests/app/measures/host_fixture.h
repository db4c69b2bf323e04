#pragma once
// The real map control offscreen in a stand-in main window that records what the windows
// ask of it.

#include <gtest/gtest.h>

#include <vector>

#include <QWidget>

#include "app/mainwindow/measures/main_host.h"
#include "app/startup/modGlobal.h"
#include "common/com/dispatch.h"
#include "mapcontrol/store/store_types.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/support/test_services.h"

namespace dorn::testing {

class TestHost : public IMainHost, public test::TestServices {
public:
    // A control of w x h pixels at 1,000 pixels a metre: at zoom 1000 a pixel is one unit.
    explicit TestHost(int w = 400, int h = 200) : ctrl(com::makeObject<mapcontrol::CKelvra4Ctrl>()) {
        setMap(ctrl.get());
        owner = &main;
        main.resize(w + 40, h + 80);
        ctrl->setPixelMetric(1000);
        ctrl->resize(w, h);
        ctrl->KvrInit();
        ctrl->paintOffscreen();
        ctrl->put_Zoom(1000);
    }

    QWidget* mainWindow() { return &main; }
    mapcontrol::IKelvra4& kvCtrl() { return *ctrl; }
    int statBarHeight() override { return 20; }
    int picCanvasHeight() override { return ctrl->height(); }
    QIcon hidePicture(const QString& key) override {
        pictures.push_back(key);
        return {};
    }
    void mnuMapFull_Click() override {
        ++fullViews;
        ctrl->KvrDspFit();
    }
    // With rasters loaded by view, SetMap switches drawing on again at its end.
    void SetMap() override {
        ++setMaps;
        if (rasterDrawMode) ctrl->put_MapDraw(true);
    }
    void SetRunMode(std::int16_t mode) override { runModes.push_back(mode); }
    void NaviClosed() override { ++naviClosed; }

    QWidget main;
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl;
    std::vector<QString> pictures;
    std::vector<std::int16_t> runModes;
    int fullViews = 0;
    int setMaps = 0;
    int naviClosed = 0;
    bool rasterDrawMode = false;
};

// Resets the project settings the measures read.
struct ProjectState : ::testing::Test {
    void SetUp() override {
        modGlobal::ProjCoordType = 9;
        modGlobal::ProjDatum = 1;
        modGlobal::Layers.reset();
    }
    void TearDown() override { SetUp(); }
};

}  // namespace dorn::testing
