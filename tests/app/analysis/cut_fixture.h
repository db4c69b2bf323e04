#pragma once
// The map control and project database of the bridge tests with layers shown and editable,
// a main window as the cutting dialogs see it, recorded message boxes, and the project
// file read by the sqlite3 program.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <optional>
#include <string>
#include <vector>

#include "app/startup/project_events.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/feedback.h"
#include "common/ui/messagebox.h"
#include "tests/app/layers/bridge_fixture.h"
#include "tests/support/test_services.h"

namespace dorn::testing {

// The main window as the cutting dialogs see it: the services, and the attribute pane and
// sheet following the project's events as the program's wiring lets them.
struct TestAnalysisHost {
    QWidget main;
    test::TestServices services;
    bool paneShown = false;
    std::int32_t paneLayer = 0;
    int paneRefills = 0, sheetUnloads = 0;
    TestAnalysisHost() {
        services.owner = &main;
        QObject::connect(&Events(), &ProjectEvents::attributesChanged, &main, [this](std::int32_t layerIndex) {
            if (paneShown && paneLayer == layerIndex) ++paneRefills;
        });
        QObject::connect(&Events(), &ProjectEvents::figuresChanged, &main, [this] { ++sheetUnloads; });
    }
};

class CutFixture : public BridgeFixture {
protected:
    TestAnalysisHost host;
    ui::MessageBoxRecorder boxes;
    Feedback feedback;

    void SetUp() override {
        BridgeFixture::SetUp();
        G::ProjCoordType = 9;
        G::MainTitle = "Dorn";
        dorn::SetModified(false);
        host.services.setMap(&map);
        map.put_Zoom(100000);
        map.KvrMapJumpToXY(100, 100);
    }
    void TearDown() override {
        G::ProjCoordType = 0;
        dorn::SetModified(false);
        BridgeFixture::TearDown();
    }

    // A layer entry shown, selectable and editable.
    std::int32_t layer(const std::string& code, std::int16_t type, const std::string& name, bool table = true) {
        const std::int32_t i = addLayer(code, type);
        LayerEntry& e = entry(i);
        e.Name = name;
        e.HasAttrTable = table;
        e.IsEdit = true;
        e.IsActive = true;
        return i;
    }
    void select(const std::string& code, std::int32_t group, std::int32_t id) {
        modBridge::ApplyLayerSettings(map, 0, false);
        ctrl->paintOffscreen();
        EXPECT_TRUE(map.KvrSetActDat(code, group, id)) << code << " " << group << " " << id;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes.boxes()) t.push_back(b.text);
        return t;
    }

    // The figures of a group: data ids in the control's order.
    std::vector<std::int32_t> ids(const std::string& code, std::int32_t group) {
        std::vector<std::int32_t> out;
        for (std::int32_t k = 0; k < map.KvrGetLayDatCnt(code, group); ++k) out.push_back(map.KvrGetDatInfo(code, group, k));
        return out;
    }
    void points(const std::string& code, std::int32_t group, std::int32_t id, std::vector<double>& x, std::vector<double>& y) {
        std::int32_t kind = 0, tag = 0, cnt = 0, act = 0;
        ASSERT_TRUE(map.KvrGetDatInfoEx(code, group, id, kind, tag, cnt, act)) << code << " " << group << " " << id;
        x.assign(static_cast<std::size_t>(cnt), 0);
        y.assign(x.size(), 0);
        ASSERT_TRUE(map.KvrGetDatPnt(code, group, id, x, y));
    }

    // The rows of A_<code> in key order, columns joined by "|", Null as <null>.
    std::vector<std::string> rows(const std::string& code) {
        std::vector<std::string> out;
        auto rs = db().OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + code) + " ORDER BY [Group], [DatID]",
                                     dao::RecordsetType::ForwardOnly);
        for (; !rs->Eof(); rs->MoveNext()) {
            std::string r;
            for (int i = 0; i < rs->FieldCount(); ++i) {
                if (i) r.append("|");
                r.append(rs->Get(i).IsNull() ? std::string("<null>") : rs->Get(i).toString());
            }
            out.push_back(r);
        }
        return out;
    }
    // The same through the sqlite3 program reading the project file, the project
    // transaction committed first (and begun again) so that another process sees the rows.
    std::optional<std::vector<std::string>> sqliteRows(const std::string& code) {
        if (QStandardPaths::findExecutable("sqlite3").isEmpty()) return std::nullopt;
        G::DbWorkspace->CommitTrans();
        QProcess p;
        p.start("sqlite3", {"-separator", "|", "-nullvalue", "<null>", dir.filePath("p.mdb"),
                            QString::fromStdString("SELECT * FROM \"A_" + code + "\" ORDER BY \"Group\", \"DatID\"")});
        const bool ok = p.waitForFinished(30000) && p.exitCode() == 0;
        G::DbWorkspace->BeginTrans();
        if (!ok) return std::nullopt;
        std::vector<std::string> out;
        for (const QByteArray& l : p.readAllStandardOutput().split('\n'))
            if (!l.isEmpty()) out.push_back(l.toStdString());
        return out;
    }

    // Makes every insert into A_<code> fail once `after` rows have gone in during the test.
    void failInsertsAfter(const std::string& code, int after) {
        db().Execute("CREATE TEMP TABLE IF NOT EXISTS inserted (n INTEGER)");
        db().Execute("CREATE TEMP TRIGGER fail_" + code + " BEFORE INSERT ON " + dao::bracketName("A_" + code) +
                     " WHEN (SELECT count(*) FROM inserted) >= " + std::to_string(after) +
                     " BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
        db().Execute("CREATE TEMP TRIGGER count_" + code + " AFTER INSERT ON " + dao::bracketName("A_" + code) +
                     " BEGIN INSERT INTO inserted VALUES (1); END");
    }
};

}  // namespace dorn::testing
