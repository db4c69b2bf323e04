#pragma once
// The layout editor's page settings commands: the printer setup, the refresh, and the
// dialogs of the layer visibility, the margins, the scale bar and the north arrow, which
// reach the editor through PrintMainSettings.

#include <cstdint>
#include <string>

#include "app/printobjects/settings/page_settings_host.h"

class QWidget;

namespace dorn {

class frmPrintMain;
namespace printobjects {
class PrintObject;
}

// A settings dialog modal over the owner on the object, its reference cleared afterwards.
template <class Dialog, class Object>
void ShowSettingsDialog(PageSettingsHost& host, QWidget* owner, Object& object, Object* Dialog::*member) {
    Dialog dialog(host, owner);
    dialog.*member = &object;
    dialog.exec();
    dialog.*member = nullptr;
}

// The editor as its settings dialogs see it: its redraws, margins and map scale, and its
// layout's own layer and raster visibility.
class PrintMainSettings : public PageSettingsHost {
public:
    explicit PrintMainSettings(frmPrintMain& editor) : f_(editor) {}
    void ClearRect() override;
    bool RedrawMap() override;
    bool RedrawObject(bool force) override;
    void SetDirty() override;
    vb::Currency Zoom() const override;
    void SetMargins(const PageMargins& margins) override;
    std::int32_t LayerUBound() const override;
    const std::string& LayerCode(std::int32_t i) const override;
    bool LayerDraw(std::int32_t i) const override;
    void SetLayerDraw(std::int32_t i, bool draw) override;
    std::int32_t RasterUBound() const override;
    bool RasterDraw(std::int32_t j) const override;
    void SetRasterDraw(std::int32_t j, bool draw) override;

private:
    frmPrintMain& f_;
};

namespace modPageSettings {

void mnuFileSetting_Click(frmPrintMain& f);
void mnuViewRef_Click(frmPrintMain& f);
void mnuSettingLayer_Click(frmPrintMain& f);
void mnuSettingMargin_Click(frmPrintMain& f);
void mnuSettingScale_Click(frmPrintMain& f);
void mnuSettingNorth_Click(frmPrintMain& f);

// The position in m_Layout.Objects of the first object of the class ("North", "Scale"); one of
// the class is appended and bound to the editor when there is none.
std::int32_t FindOrAddObject(frmPrintMain& f, const std::string& className);

// The object-properties command for a north arrow or a scale bar: its dialog on that
// object, then the overlay redrawn unforced. False, and nothing done, for other objects.
bool EditObjectSettings(frmPrintMain& f, printobjects::PrintObject& object);

// Enables the six menu items and connects them to their commands.
void ConnectCommands(frmPrintMain& f);

}  // namespace modPageSettings
}  // namespace dorn
