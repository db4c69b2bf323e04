#pragma once
// A project database copied from the shipped template and opened under the project
// transaction, with attribute tables made here as the program makes them: [Group] and
// [DatID], the text fields, an index on ([Group], [DatID]).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "tests/support/test_paths.h"

namespace dorn::test {

struct ProjectFixture : ::testing::Test {
    TempDir dir;
    std::string dbFile = (dir / "計画.mdb").string();

    void SetUp() override {
        modGlobal::DbWorkspace = std::make_shared<dao::Workspace>();
        std::filesystem::copy_file(binDir() / "dorn.mdb", dbFile);
        ASSERT_TRUE(modDB::OpenDb(dbFile, modGlobal::ProjDb, modDB::ConnectString()));
    }
    void TearDown() override {
        modDB::CloseDb(modGlobal::ProjDb);
        modGlobal::DbWorkspace->Close();
        modGlobal::DbWorkspace.reset();
        modGlobal::Layers.reset();
        modGlobal::LinkDefinitions.reset();
        modGlobal::SelectionLayerList.reset();
        modGlobal::SelectionLinkList.reset();
        modGlobal::SelectionFilterOn = false;
    }
    dao::Database& db() { return *modGlobal::ProjDb; }

    // A_<code> with the given text fields, and a layer entry for it; gives its index.
    int makeLayer(const std::string& code, const std::vector<std::string>& fields) {
        std::string sql = "CREATE TABLE " + dao::quoteIdentifier("A_" + code) + " (\"Group\" INTEGER, \"DatID\" INTEGER";
        for (const auto& f : fields) sql += ", " + dao::quoteIdentifier(f) + " VARCHAR(255)";
        exec(sql + ")");
        exec("CREATE INDEX " + dao::quoteIdentifier("A_" + code + "$GroupDatID") + " ON " +
             dao::quoteIdentifier("A_" + code) + " (\"Group\", \"DatID\")");
        LayerEntry l;
        l.Code = code;
        l.Name = "層" + code;
        l.HasAttrTable = true;
        return modGlobal::Layers.append(l);
    }
    // A row of A_<code>; nullptr values stay Null.
    void addRow(const std::string& code, int group, int datId, const std::vector<const char*>& values) {
        std::vector<dao::Value> params = {group, datId};
        std::string marks = "?, ?";
        for (const char* v : values) {
            params.push_back(v ? dao::Value(v) : dao::Value());
            marks += ", ?";
        }
        db().Execute("INSERT INTO " + dao::bracketName("A_" + code) + " VALUES (" + marks + ")", params);
    }

    // Straight through the SQLite connection, past the database layer.
    void exec(const std::string& sql) {
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(db().handle(), sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << sql;
    }
    // Every row of a query, its columns joined by "|", Null as "<null>".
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
};

}  // namespace dorn::test
