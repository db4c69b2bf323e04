#pragma once
// A fresh project for the import benchmarks: the template database under the project
// transaction and an empty map, in zone IX on JGD2000 with attributes imported.

#include <QTemporaryDir>

#include <filesystem>
#include <memory>

#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace dorn::bench {

struct ImportProject {
    QTemporaryDir dir;
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    ImportProject() {
        namespace G = modGlobal;
        ctrl->setPixelMetric(1000);
        ctrl->resize(400, 300);
        ctrl->KvrInit();
        G::Layers.reset();
        G::ProjMaxGroupNo = 0;
        G::ProjCoordType = G::ImportCoordType = 9;
        G::ProjDatum = G::ImportDatumIsWorld = 1;
        G::ImportAttributes = true;
        G::ProjFilePath = dir.filePath("p.kvp").toStdString();
        const std::string file = dir.filePath("p.mdb").toStdString();
        std::filesystem::copy_file(std::filesystem::path(DORN_BIN_DIR) / "dorn.mdb", file);
        G::DbWorkspace = std::make_shared<dao::Workspace>();
        modDB::OpenDb(file, G::ProjDb, modDB::ConnectString());
    }
    ~ImportProject() {
        namespace G = modGlobal;
        modDB::CloseDb(G::ProjDb);
        G::DbWorkspace.reset();
        G::Layers.reset();
    }
};

}  // namespace dorn::bench
