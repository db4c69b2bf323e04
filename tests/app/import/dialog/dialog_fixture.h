#pragma once
// The import dialog's world: the import tests' map control and project database, a system
// database whose catalogue the test writes, and a main window that records what the
// dialog asks of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/import/dialog/frmImport.h"
#include "app/startup/modDB.h"
#include "tests/app/import/import_fixture.h"
#include "tests/support/layers_changed.h"
#include "tests/support/test_services.h"
#include "app/startup/project_events.h"

namespace dorn::testing {

// The main window's services and its panels, the map and the still picture served by the
// services, their still picture's paints and clears counted.
struct DialogHost : ImportDialogHost, test::TestServices {
    QWidget main;
    bool mapShown = true, panelEnabled = true, navigator = false, dataPane = false;
    int stills = 0, clears = 0, nodeLists = 0, navigatorFrames = 0, cmbBoxes = 0;
    DialogHost() { owner = &main; }
    void DrawMapViewToDC() override { ++stills; }
    void ClearMapCanvas() override { ++clears; }
    void SetMapVisible(bool shown) override { mapShown = shown; }
    void SetLayerPanelEnabled(bool enabled) override { panelEnabled = enabled; }
    bool NavigatorShown() override { return navigator; }
    void UpdateNavigatorFrame() override { ++navigatorFrames; }
    bool DataPaneShown() override { return dataPane; }
    void SetCmbBox() override { ++cmbBoxes; }
};

// (Item, memo) rows of the catalogue, in No order.
using Catalogue = std::vector<std::pair<std::string, std::string>>;

class DialogFixture : public ImportFixture {
protected:
    DialogHost host;
    // The main window's tree follows the layer set.
    LayersChangedRecorder layersChanged{[this] { ++host.nodeLists; }};

    void SetUp() override {
        ImportFixture::SetUp();
        host.setMap(&map);
        ImportDialogMemory() = {};
        dorn::SetModified(false);
        G::AbortRequested = false;
    }
    void TearDown() override {
        UnloadImportDialog();
        modDB::CloseDb(G::SystemDb);
        ImportDialogMemory() = {};
        ImportFixture::TearDown();
    }

    // The shipped system database in the program folder, its catalogue replaced by rows.
    void catalogue(const Catalogue& rows) {
        const auto file = appDir / "dornsys.mdb";
        std::filesystem::copy_file(std::filesystem::path(DORN_BIN_DIR) / "dornsys.mdb", file,
                                   std::filesystem::copy_options::overwrite_existing);
        modDB::CloseDb(G::SystemDb);
        ASSERT_TRUE(modDB::OpenDb(file.string(), G::SystemDb, modDB::ConnectString()));
        G::SystemDb->Execute("DELETE FROM [T_取込種類]");
        int no = 0;
        for (const auto& [item, memo] : rows)
            G::SystemDb->Execute("INSERT INTO [T_取込種類] VALUES ('MapData', ?, ?, ?)", {++no, item, memo});
    }

    // Owned by the main window, as the program shows it.
    frmImport& open() { return ShowImportDialog(host, &host.main); }
};

}  // namespace dorn::testing
