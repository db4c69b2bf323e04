#pragma once
// A project for the analysis tools: the shipped template database opened under the project
// transaction, attribute tables with their layer entries, and the real map control
// offscreen holding polygons.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "common/com/dispatch.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/store/store_types.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/support/test_paths.h"

namespace dorn::test {

struct Ring {
    std::vector<double> x, y;
};

// A closed rectangle.
inline Ring rect(double x1, double y1, double x2, double y2) {
    return {{x1, x2, x2, x1, x1}, {y1, y1, y2, y2, y1}};
}

struct AnalysisFixture : ::testing::Test {
    TempDir dir;
    std::string dbFile = (dir / "project.mdb").string();
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    ui::MessageBoxRecorder boxes;

    void SetUp() override {
        modGlobal::DbWorkspace = std::make_shared<dao::Workspace>();
        std::filesystem::copy_file(binDir() / "dorn.mdb", dbFile);
        ASSERT_TRUE(modDB::OpenDb(dbFile, modGlobal::ProjDb, modDB::ConnectString()));
        modGlobal::ProjMaxGroupNo = 0;
        modGlobal::ProjCoordType = 9;
        modGlobal::ProjDatum = 1;
        ctrl->resize(400, 300);
        ctrl->KvrInit();
    }
    void TearDown() override {
        modDB::CloseDb(modGlobal::ProjDb);
        modGlobal::DbWorkspace->Close();
        modGlobal::DbWorkspace.reset();
        modGlobal::Layers.reset();
        modGlobal::SelectionLayerList.reset();
        modGlobal::SelectionFilterOn = false;
        modGlobal::ProjMaxGroupNo = 0;
        modGlobal::IsModified = false;
    }
    dao::Database& db() { return *modGlobal::ProjDb; }
    mapcontrol::IKelvra4& map() { return *ctrl; }

    // A_<code> with the given columns ("name TYPE"), a layer entry; gives its index.
    int makeLayer(const std::string& code, std::int16_t type, const std::vector<std::string>& columns,
                  bool attrTable = true) {
        if (attrTable) {
            std::string sql = "CREATE TABLE " + dao::quoteIdentifier("A_" + code) + " (\"Group\" INTEGER, \"DatID\" INTEGER";
            for (const auto& c : columns) sql += ", " + c;
            exec(sql + ")");
        }
        LayerEntry l;
        l.Code = code;
        l.Name = "層" + code;
        l.Type = type;
        l.IsEdit = true;
        l.HasAttrTable = attrTable;
        return modGlobal::Layers.append(l);
    }
    void addRow(const std::string& code, int group, int datId, const std::vector<dao::Value>& values) {
        std::vector<dao::Value> params = {group, datId};
        std::string marks = "?, ?";
        for (const auto& v : values) params.push_back(v), marks += ", ?";
        db().Execute("INSERT INTO " + dao::bracketName("A_" + code) + " VALUES (" + marks + ")", params);
    }
    // A figure of the control; the group (and layer) made when missing.
    void addFigure(const std::string& code, int group, int datId, std::int32_t type, const Ring& r) {
        if (ctrl->KvrGetLayDatCnt(code, group) == 0) ctrl->KvrAddLayer(code, group, type, 0);
        std::vector<double> z(r.x.size(), 0.0);
        ASSERT_TRUE(ctrl->KvrAddDatEx(code, group, datId, 0, r.x, r.y, z)) << code << " " << datId;
        if (group > modGlobal::ProjMaxGroupNo) modGlobal::ProjMaxGroupNo = group;
    }
    void addPolygon(const std::string& code, int group, int datId, const Ring& r) {
        addFigure(code, group, datId, mapcontrol::LTypePolygon, r);
    }

    void exec(const std::string& sql) {
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(db().handle(), sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << sql;
    }
    std::vector<std::string> query(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db().handle(), sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                if (i) row += "|";
                auto* t = sqlite3_column_text(st, i);
                row += t ? reinterpret_cast<const char*>(t) : "<null>";
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes.boxes()) t.push_back(b.text);
        return t;
    }
};

}  // namespace dorn::test
