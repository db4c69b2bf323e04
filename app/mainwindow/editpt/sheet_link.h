#pragma once
// The editor as the attribute sheet opens it: the sheet's grid ssAtr (caption in column 1,
// value in column 2), its edit box and its SaveData, served to frmEditPt.

#include <cstdint>
#include <functional>
#include <string>

#include "app/mainwindow/editpt/frmEditPt.h"

namespace dorn {

class frmSheet;

class SheetRows : public EditPtSheet {
public:
    explicit SheetRows(frmSheet& sheet) : sheet_(sheet) {}
    int rowCount() override;
    QString caption(int row) override;
    void setValue(int row, const QString& value) override;
    bool editing() override;
    // Into the project database; nothing without one.
    void SaveData(const std::string& code, std::int32_t group, std::int32_t datId) override;

private:
    frmSheet& sheet_;
};

// The main window as the editor needs it: its map control, its outer corner, the height of
// its tool band and its SetMap.
class MainEditPtHost : public EditPtHost {
public:
    MainEditPtHost(mapcontrol::IKelvra4& map, QWidget* mainWindow, QWidget* toolBand, std::function<void()> setMap)
        : map_(map), main_(mainWindow), band_(toolBand), setMap_(std::move(setMap)) {}
    mapcontrol::IKelvra4& kvCtrl() override { return map_; }
    QPoint mainWindowTopLeft() override;
    int toolBandHeight() override;
    void SetMap() override {
        if (setMap_) setMap_();
    }

private:
    mapcontrol::IKelvra4& map_;
    QWidget* main_;
    QWidget* band_;
    std::function<void()> setMap_;
};

// The editor on a feature, modal over its owner; the owner's rows are updated when it is
// the attribute sheet. What the sheet's OpenEditPt hook is set to.
void OpenEditPt(EditPtHost& host, QWidget* owner, const std::string& code, std::int32_t group, std::int32_t datId);

}  // namespace dorn
