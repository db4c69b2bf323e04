#pragma once
// A stand-in for the main window's services: a map control and a canvas the test owns,
// counts of the calls that redraw or reload, and the answers the file choosers give.

#include <deque>
#include <optional>
#include <string>

#include <QImage>
#include <QWidget>

#include "app/startup/main_services.h"

namespace dorn::test {

class TestServices : public MainServices {
public:
    explicit TestServices(mapcontrol::IKelvra4* map = nullptr, QWidget* canvas = nullptr)
        : map_(map), canvas_(canvas), before_(SetServices(this)) {}
    ~TestServices() override {
        if (Services() == this) SetServices(before_);
    }
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    mapcontrol::IKelvra4& map() override { return *map_; }
    // The map control of a fixture made after the stand-in.
    void setMap(mapcontrol::IKelvra4* map) { map_ = map; }
    QWidget* ownerWindow() override { return owner; }
    QWidget* mapCanvas() override { return canvas_; }
    void DrawMapViewToDC() override { ++drawMapViewToDCCalls; }
    void ClearMapCanvas() override { ++clearMapCanvasCalls; }
    QImage DrawMapView() override {
        ++drawMapViewCalls;
        return mapView;
    }
    void SetMap() override { ++setMapCalls; }
    void ClearRect() override { ++clearRectCalls; }
    std::optional<std::string> chooseOpenFile(const std::string& caption, const std::string& start,
                                              const std::string& filter) override {
        return answer(caption, start, filter);
    }
    std::optional<std::string> chooseSaveFile(const std::string& caption, const std::string& start,
                                              const std::string& filter) override {
        return answer(caption, start, filter);
    }
    void SetRunMode(std::int16_t mode) override {
        ++setRunModeCalls;
        runMode = mode < 0 ? std::int16_t(0) : mode;
    }
    std::int16_t RunMode() override { return runMode; }
    void SetSelectionEnabled() override { ++setSelectionEnabledCalls; }
    void RefreshRasterVisibility() override { ++refreshRasterCalls; }
    void SetAddFigureButton(const std::string& picture, bool enabled) override {
        if (!picture.empty()) addFigurePicture = picture;
        addFigureEnabled = enabled;
    }

    QWidget* owner = nullptr;
    QImage mapView;
    // What the next choosers answer, first in first out; empty: cancelled.
    std::deque<std::optional<std::string>> fileAnswers;
    // What the choosers were last shown.
    std::string lastCaption, lastStart, lastFilter;
    int drawMapViewToDCCalls = 0, drawMapViewCalls = 0, setMapCalls = 0, clearRectCalls = 0, clearMapCanvasCalls = 0;
    // The run mode last set (-1 reads as 0, the base mode) and how often it was set.
    std::int16_t runMode = 0;
    int setRunModeCalls = 0, setSelectionEnabledCalls = 0, refreshRasterCalls = 0;
    // The add-figure button as last set.
    std::string addFigurePicture;
    bool addFigureEnabled = false;

private:
    std::optional<std::string> answer(const std::string& caption, const std::string& start,
                                      const std::string& filter) {
        lastCaption = caption;
        lastStart = start;
        lastFilter = filter;
        if (fileAnswers.empty()) return std::nullopt;
        auto a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }

    mapcontrol::IKelvra4* map_;
    QWidget* canvas_;
    MainServices* before_;
};

}  // namespace dorn::test
