#pragma once
// The map control and project database of the bridge tests, the attribute pane over them,
// a main window as the export dialogs see it, recorded dialogs and message boxes, and the
// outside tools the tests check the files with.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/attributes/datapane/frmData.h"
#include "app/attributes/export/export_host.h"
#include "app/layers/bridge/modBridge.h"
#include "common/ui/dialogs.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "tests/app/attributes/datapane/pane_host.h"
#include "tests/app/layers/bridge_fixture.h"
#include "app/startup/project_events.h"
#include "tests/support/test_services.h"

namespace dorn::testing {

struct TestExportDialogHost : ExportDialogHost, test::TestServices {
    frmData* pane = nullptr;
    QWidget main;
    int setMaps = 0;
    TestExportDialogHost() { owner = &main; }
    int MapHeightTwips() const override { return 1500; }
    void RefreshPaneLists() override { pane->SetCmbBox(); }
    void SetMap() override { ++setMaps; }
};

class ExportFixture : public BridgeFixture {
protected:
    RecordingPaneHost paneHost;
    std::unique_ptr<frmData> pane;
    TestExportDialogHost host;
    ui::MessageBoxRecorder boxes;
    ui::DialogRecorder dialogs;
    QTemporaryDir out;

    void SetUp() override {
        BridgeFixture::SetUp();
        G::ProjCoordType = 9;
        G::ProjDatum = 1;
        G::ProjMaxGroupNo = 3;
        G::MainTitle = "Dorn";
        G::SelectionFilterOn = false;
        G::SelectionLayerList.reset();
        G::SelectionLinkList.reset();
        G::LinkNames.reset();
        G::LinkTables.reset();
        dorn::SetModified(false);
        paneHost.control = &map;
        pane = std::make_unique<frmData>(paneHost);
        host.setMap(&map);
        host.pane = pane.get();
    }
    void TearDown() override {
        pane->Unload();
        pane.reset();
        G::SelectionFilterOn = false;
        G::SelectionLayerList.reset();
        G::SelectionLinkList.reset();
        G::ProjCoordType = 0;
        G::ProjDatum = 0;
        BridgeFixture::TearDown();
    }

    // A layer entry with its name and kind, editable and selectable.
    LayerEntry& layer(const std::string& code, std::int16_t type, const std::string& name, bool table = true) {
        LayerEntry& e = entry(addLayer(code, type));
        e.Name = name;
        e.HasAttrTable = table;
        e.IsEdit = true;
        e.IsActive = true;
        return e;
    }
    // Selects a feature, the layer table pushed into the map first so its layer is
    // shown and selectable.
    void select(const std::string& code, std::int32_t group, std::int32_t id) {
        modBridge::ApplyLayerSettings(map, 0, false);
        EXPECT_TRUE(map.KvrSetActDat(code, group, id)) << code << " " << group << " " << id;
    }
    std::string path(const std::string& name) const { return out.filePath(QString::fromStdString(name)).toStdString(); }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes.boxes()) t.push_back(b.text);
        return t;
    }
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Standard output of a program; nullopt when it is not installed or fails.
inline std::optional<std::string> runTool(const QString& program, const QStringList& args,
                                          const QByteArray& input = {}) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput().toStdString();
}

}  // namespace dorn::testing
