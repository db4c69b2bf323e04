#pragma once
// The import tests' world: the bridge fixture's map control and project database, a
// project file to save the layer table into, the readers registered in a registry of the
// test's own, message boxes recorded, and the import state reset.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/import/import_support.h"
#include "app/startup/modGlobal.h"
#include "common/geodesy/coord_transformer.h"
#include "common/ui/messagebox.h"
#include "tests/app/layers/bridge_fixture.h"
#include "tests/support/com_registry.h"
#include "tests/support/test_paths.h"

namespace dorn::testing {

// The real shift grid, loaded once for the whole test program; null when it is absent.
inline std::shared_ptr<geodesy::CoordTransformer> gridTransformer() {
    static const std::shared_ptr<geodesy::CoordTransformer> t = [] {
        auto c = std::make_shared<geodesy::CoordTransformer>();
        return c->LoadShiftParam(test::sharedDataDir() / "TKY2JGD.par") ? c : nullptr;
    }();
    return t;
}

// The import state as a fresh run has it: no transformer, no grid, both datums JGD2000.
inline void resetImportState() {
    G::CoordTransformerObj.reset();
    G::ShiftGridLoaded = false;
    G::ImportCoordType = 9;
    G::ImportDatumIsWorld = 1;
    G::ProjCoordType = 9;
    G::ProjDatum = 1;
    G::ImportAttributes = true;
    G::ImportAbortRequested = false;
    G::IsProjectLoading = false;
    G::ImportLayerCounters = {};
    modImport::FeatureObserver = nullptr;
}

// The grid's transformer as if InitDatumConverter had loaded it.
inline bool useRealGrid() {
    G::CoordTransformerObj = gridTransformer();
    G::ShiftGridLoaded = G::CoordTransformerObj != nullptr;
    return G::ShiftGridLoaded;
}

class ImportFixture : public BridgeFixture {
protected:
    ui::MessageBoxRecorder boxes;
    test::ScopedRegistry registry;
    test::TempDir data;
    std::filesystem::path appDir = data / "app";

    void SetUp() override {
        BridgeFixture::SetUp();
        resetImportState();
        std::filesystem::create_directories(appDir);
        G::SetAppPath(appDir);  // no grid here unless a test puts one in
        G::ProjFilePath = (data / "p.kvp").string();
        G::ProjMaxGroupNo = 0;
        G::MainTitle = "Dorn";
        ASSERT_EQ(registry.regsvr("libKelvraGmap.so"), 0);
        ASSERT_EQ(registry.regsvr(SCRIPTED_READER), 0);
    }
    void TearDown() override {
        resetImportState();
        G::SetAppPath({});
        BridgeFixture::TearDown();
    }

    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const auto p = data / name;
        std::filesystem::create_directories(p.parent_path());
        test::writeFile(p, bytes);
        return p;
    }

    // The texts of the boxes shown so far.
    std::vector<std::string> shown() const {
        std::vector<std::string> t;
        for (const auto& b : boxes.boxes()) t.push_back(b.text);
        return t;
    }
};

// One line of output of a shell command, "" when it printed nothing.
inline std::string firstLine(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        if (std::fgets(buf, sizeof buf, p)) out = buf;
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace dorn::testing
