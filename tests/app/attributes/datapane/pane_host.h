/*
 * Stands in for the main window in tests: commands from the pane or the dialog are counted or
 * appended to lists, and their questions are answered from public fields or constants that a test
 * can read and preset. DataPaneVisible is the one command that also changes an answer, because it
 * updates what DataPaneShown returns.
 */
#pragma once
// The main window as the data pane and the search dialog see it, recording what they ask.

#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/attributes/datapane/datapane_host.h"
#include "tests/support/test_services.h"

namespace dorn::testing {

struct RecordingPaneHost : DataPaneHost, test::TestServices {
    // Not owned; while it is null, map() throws, so a test that needs the map must set it first.
    mapcontrol::IKelvra4* control = nullptr;
    QWidget main;
    QSize mapSize{200, 100};
    bool shown = true;                      // the pane's menu check
    std::function<void(bool)> onVisible;    // what showing or hiding does to the pane
    std::vector<bool> visibleCalls;
    int clears = 0, setMaps = 0;
    std::vector<bool> enabledCalls, checkedCalls;
    struct Opened {
        std::int32_t datId, group, x, y;
        std::string code;
    };
    std::vector<Opened> sheets;
    // Mutable because HidePicture is const yet records the key it was asked for.
    mutable std::vector<std::string> pictures;

    RecordingPaneHost() { owner = &main; }
    mapcontrol::IKelvra4& map() override {
        if (!control) throw std::logic_error("no map in this test");
        return *control;
    }
    int StatusBarHeightTwips() const override { return 300; }
    QSize MapSizePixels() const override { return mapSize; }
    bool DataPaneShown() const override { return shown; }
    void DataPaneVisible(bool visible) override {
        visibleCalls.push_back(visible);
        // Set before the hook runs, so a hook that asks DataPaneShown gets the new state.
        shown = visible;
        if (onVisible) onVisible(visible);
    }
    void ClearSelection() override { ++clears; }
    void EnableSelectionCommand(bool enabled) override { enabledCalls.push_back(enabled); }
    void CheckSelectionCommand(bool checked) override { checkedCalls.push_back(checked); }
    void SetMap() override { ++setMaps; }
    void ShowAttributes(std::int32_t datId, const std::string& code, std::int32_t group, std::int32_t x,
                        std::int32_t y) override {
        sheets.push_back({datId, group, x, y, code});
    }
    QIcon HidePicture(const std::string& key) const override {
        pictures.push_back(key);
        QPixmap p(16, 16);
        // A key other than "On" gives the red picture.
        p.fill(key == "On" ? Qt::green : Qt::red);
        return QIcon(p);
    }
};

}  // namespace dorn::testing
