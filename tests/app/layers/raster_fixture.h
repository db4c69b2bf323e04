#pragma once
// A project database, a map control whose raster slots can load images, three raster layers
// switched on at every zoom, a plane project and a host that counts what it was asked.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QImage>

#include "app/layers/rasters/modRaster.h"
#include "common/ui/messagebox.h"
#include "tests/app/layers/bridge_fixture.h"
#include "tests/support/test_paths.h"

#include "tests/support/layers_changed.h"
#include "tests/support/test_services.h"

namespace dorn::testing {

struct RasterTestHost : test::TestServices {
    int viewReloads = 0, treeRebuilds = 0;
    // The rasters of the view looked up afresh: the rectangle forgotten, then loaded.
    void SetMap() override { ++viewReloads; }
    // The tree rebuilt: the project's layersChanged event.
    LayersChangedRecorder treeFollows{[this] { ++treeRebuilds; }};
};

class RasterFixture : public BridgeFixture {
protected:
    RasterTestHost host;
    ui::MessageBoxRecorder boxes;
    dorn::test::TempDir files;
    std::string oldRegistry;

    void SetUp() override {
        BridgeFixture::SetUp();
        // A registry of the test's own holding the raster component.
        oldRegistry = std::getenv("DORN_COM_REGISTRY") ? std::getenv("DORN_COM_REGISTRY") : "";
        const std::string reg = (files / "registry.ini").string();
        setenv("DORN_COM_REGISTRY", reg.c_str(), 1);
        const std::string cmd =
            (dorn::test::binDir() / "regsvr").string() + " -s --registry " + reg + " " + KV4RASTER_LIBRARY;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        host.setMap(&map);
        G::ProjCoordType = 9;
        G::ProjDatum = 1;
        G::RasterDrawMode = false;
        G::IsProjectLoading = false;
        G::ProjFilePath = (files / "p.kvp").string();
        G::MainTitle = "Dorn";
        G::RasterSettings.reset();
        for (const char* name : {"航空写真", "地形図", "旧版"}) {
            RasterSettingEntry e;
            e.Name = name;
            e.Show = 1;
            e.MinScale = 0;
            e.MaxScale = vb::Currency::fromDouble(1e9);
            G::RasterSettings.append(e);
        }
        map.put_Zoom(5000);
    }
    void TearDown() override {
        G::RasterSettings.reset();
        G::ProjCoordType = 0;
        setenv("DORN_COM_REGISTRY", oldRegistry.c_str(), 1);
        BridgeFixture::TearDown();
    }

    // A small image file of the given size.
    std::string image(const std::string& name, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        const std::string path = (files / name).string();
        EXPECT_TRUE(img.save(QString::fromStdString(path)));
        return path;
    }

    void addRow(std::int32_t no, const dao::Value& code, const std::string& file) {
        db().Execute("INSERT INTO [T_ラスタ] ([No], [RstCode], [FileName], [GISX1], [GISY1], [GISX2], [GISY2], [ImgX1], "
                     "[ImgY1], [ImgX2], [ImgY2]) VALUES (?, ?, ?, 0, 0, 10, 10, 0, 1, 1, 0)",
                     {no, code, file});
    }

    // (No, RstCode, FileName) of every row in No order.
    std::vector<std::tuple<std::int64_t, std::string, std::string>> rows() {
        std::vector<std::tuple<std::int64_t, std::string, std::string>> out;
        auto rs = db().OpenRecordset("SELECT [No], [RstCode], [FileName] FROM [T_ラスタ] ORDER BY [No]");
        for (; !rs->Eof(); rs->MoveNext())
            out.emplace_back(rs->Get(0).toInt(), rs->Get(1).toString(), rs->Get(2).toString());
        return out;
    }

    const mapcontrol::RasterSlot* slot(int k) const { return ctrl->rasters().slot(k); }
    bool shown(int k) const { return slot(k) && slot(k)->display != 0; }
    bool loaded(int k) const { return slot(k) && slot(k)->created != 0; }
};

}  // namespace dorn::testing
