#pragma once
// A layout editor for the page settings dialogs: its visibility arrays, margins and map
// scale, and a log of the redraws asked of it.

#include <QDir>
#include <QWidget>

#include <string>
#include <vector>

#include "app/printobjects/settings/page_settings_host.h"

namespace dorn::testing {

class LayoutHost : public PageSettingsHost {
public:
    std::vector<std::string> codes{""};  // from index 1, like Layers
    std::vector<char> draws{0};
    std::vector<char> rasterDraws{0};
    vb::Currency zoom = vb::Currency::fromDouble(2500);
    PageMargins margins;
    std::vector<std::string> calls;

    void ClearRect() override { calls.push_back("ClearRect"); }
    bool RedrawMap() override {
        calls.push_back("RedrawMap");
        return true;
    }
    bool RedrawObject(bool force) override {
        calls.push_back(force ? "RedrawObject(True)" : "RedrawObject(False)");
        return true;
    }
    void SetDirty() override { calls.push_back("SetDirty"); }
    vb::Currency Zoom() const override { return zoom; }
    void SetMargins(const PageMargins& m) override {
        margins = m;
        calls.push_back("SetMargins");
    }
    std::int32_t LayerUBound() const override { return static_cast<std::int32_t>(codes.size()) - 1; }
    const std::string& LayerCode(std::int32_t i) const override { return codes.at(static_cast<std::size_t>(i)); }
    bool LayerDraw(std::int32_t i) const override { return draws.at(static_cast<std::size_t>(i)) != 0; }
    void SetLayerDraw(std::int32_t i, bool d) override { draws.at(static_cast<std::size_t>(i)) = d; }
    std::int32_t RasterUBound() const override { return static_cast<std::int32_t>(rasterDraws.size()) - 1; }
    bool RasterDraw(std::int32_t j) const override { return rasterDraws.at(static_cast<std::size_t>(j)) != 0; }
    void SetRasterDraw(std::int32_t j, bool d) override { rasterDraws.at(static_cast<std::size_t>(j)) = d; }
};

// DORN_SCREENSHOT_DIR set: the dialog as shown, for a look by eye.
inline void screenshot(QWidget& w, const char* name) {
    const QString dir = qEnvironmentVariable("DORN_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    w.grab().save(dir + "/" + name + ".png");
}

}  // namespace dorn::testing
