#pragma once
// A map control and a project database for the bridge tests: the sub-layer tables, the
// global state reset, line types 1, 11 and 21 at positions 0 to 2, two groups.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

#include "app/layers/tree/frmLayer.h"
#include "tests/support/test_services.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/mapcontrol/control/control_fixture.h"

namespace dorn::testing {

namespace G = modGlobal;
using namespace dorn::mapcontrol;

// The main window as the layer tree and panel see it, recording what they ask of it.
struct RecordingHost : LayerPanelHost, test::TestServices {
    IKelvra4* control = nullptr;
    QWidget main;
    std::int32_t runMode = 0;
    std::vector<std::int32_t> runModes;
    std::string buttonPicture;
    bool buttonEnabled = true;
    int rasterRefreshes = 0, hidden = 0, reloads = 0;
    RecordingHost() { owner = &main; }

    IKelvra4& map() override { return *control; }
    // The rasters of the view looked up afresh: the rectangle forgotten, then loaded.
    void SetMap() override { ++reloads; }
    std::int16_t RunMode() override { return static_cast<std::int16_t>(runMode); }
    void SetRunMode(std::int16_t mode) override { runModes.push_back(mode); }
    void SetSelectionEnabled() override { ++selectionEnables; }
    void SetAddFigureButton(const std::string& picture, bool enabled) override {
        if (!picture.empty()) buttonPicture = picture;
        buttonEnabled = enabled;
    }
    void RefreshRasterVisibility() override { ++rasterRefreshes; }
    int BandHeightTwips() const override { return 800; }
    void LayerPanelHidden() override { ++hidden; }
    std::vector<std::pair<std::int32_t, std::int32_t>> editorsOpened;  // (layer, class)
    void OpenSubLayerEditor(std::int32_t layerIndex, std::int32_t classNumber) override {
        editorsOpened.emplace_back(layerIndex, classNumber);
    }
    int selectionClears = 0, selectionEnables = 0;
    void ClearSelection() override {
        ++selectionClears;
        LayerPanelHost::ClearSelection();
    }
};

class BridgeFixture : public ::testing::Test {
protected:
    com::ComPtr<CKelvra4Ctrl> ctrl = mapcontrol::testing::makeControl(200, 100);
    IKelvra4& map = *ctrl;
    QTemporaryDir dir;

    void SetUp() override {
        ASSERT_TRUE(map.KvrInit());
        ctrl->paintOffscreen();
        G::Layers.reset();
        G::LinkDefinitions.reset();
        G::LineTypeCodes = {1, 11, 21};
        G::ProjMaxGroupNo = 2;
        G::BmpDir = dir.filePath("bmp/").toStdString();
        std::filesystem::create_directories(G::BmpDir);
        // A project database made from the shipped template, under the project transaction.
        const auto file = dir.filePath("p.mdb").toStdString();
        std::filesystem::copy_file(std::filesystem::path(DORN_BIN_DIR) / "dorn.mdb", file);
        G::DbWorkspace = std::make_shared<dao::Workspace>();
        ASSERT_TRUE(modDB::OpenDb(file, G::ProjDb, modDB::ConnectString()));
    }
    void TearDown() override {
        modDB::CloseDb(G::ProjDb);
        G::DbWorkspace.reset();
        G::Layers.reset();
        G::LinkDefinitions.reset();
    }

    dao::Database& db() { return *G::ProjDb; }

    // A layer entry shown at every zoom the tests use.
    std::int32_t addLayer(const std::string& code, std::int16_t type, std::int32_t index = 10) {
        LayerEntry e;
        e.Code = code;
        e.Name = code;
        e.Type = type;
        e.Draw = true;
        e.MinScale = 0;
        e.MaxScale = vb::Currency::fromDouble(1e9);
        e.Index = index;
        return G::Layers.append(e);
    }
    LayerEntry& entry(std::int32_t i) { return G::Layers[static_cast<std::size_t>(i)]; }

    // A feature of the control from flat x, y lists.
    void addFeature(const std::string& code, std::int32_t group, std::int32_t id, std::int32_t type,
                    std::vector<double> x, std::vector<double> y) {
        map.KvrAddLayer(code, group, type, 10);
        std::vector<double> z(x.size(), 0.0);
        ASSERT_TRUE(map.KvrAddDatEx(code, group, id, 0, x, y, z));
    }

    // An attribute table A_<code> with text columns after the keys.
    void attributeTable(const std::string& code, const std::vector<std::string>& columns,
                        const std::vector<std::vector<dao::Value>>& rows) {
        std::string sql = "CREATE TABLE " + dao::bracketName("A_" + code) + " ([Group] INTEGER, [DatID] INTEGER";
        for (const auto& c : columns) sql += ", " + dao::bracketName(c) + " TEXT";
        db().Execute(sql + ")");
        std::string insert = "INSERT INTO " + dao::bracketName("A_" + code) + " VALUES (?, ?";
        for (std::size_t k = 0; k < columns.size(); ++k) insert += ", ?";
        for (const auto& r : rows) db().Execute(insert + ")", r);
    }

    const LayerRecord* layer(const std::string& code) const {
        const int slot = ctrl->store().FindLayer(code);
        return slot < 0 ? nullptr : &ctrl->store().layer(slot);
    }
    const SubLayerRecord* subLayer(const std::string& code, int subNo) const {
        const auto* l = layer(code);
        if (!l) return nullptr;
        const int k = l->findSubLayer(subNo);
        return k < 0 ? nullptr : &l->subLayers[static_cast<std::size_t>(k)];
    }
    const DatumRecord* datum(const std::string& code, int group, int id) const {
        return ctrl->store().findDatum(code, group, id);
    }
};

}  // namespace dorn::testing
