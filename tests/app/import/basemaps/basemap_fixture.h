#pragma once
// The import fixture with the shipped system database in the program folder, the
// procedures of the folder kinds and SXF in the dispatcher's table, and helpers to read
// what an import left in the map and the project database.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/import/basemaps/modImportBaseMap.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "tests/app/import/import_fixture.h"

namespace dorn::testing {

struct XY {
    double x, y;
    bool operator==(const XY&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const XY& p) { return o << "(" << p.x << ", " << p.y << ")"; }

class BaseMapFixture : public ImportFixture {
protected:
    void SetUp() override {
        ImportFixture::SetUp();
        std::filesystem::copy_file(std::filesystem::path(DORN_BIN_DIR) / "dornsys.mdb", appDir / "dornsys.mdb");
        modImport::RegisterBaseMapImports();
        G::ProjCoordType = G::ImportCoordType = 9;
        G::ProjDatum = G::ImportDatumIsWorld = 1;
    }

    // Rows of the test's own T_DAT: kind, file, layer code, arc file, fields.
    void addDatRows(const std::vector<std::vector<dao::Value>>& rows) {
        dao::Workspace ws;
        dao::OpenOptions o;
        o.joinWorkspaceTransactions = false;
        auto sys = ws.OpenDatabase(appDir / "dornsys.mdb", o);
        for (const auto& r : rows) sys->Execute("INSERT INTO [T_DAT] VALUES (?, 99, ?, ?, ?, ?)", r);
        sys->Close();
    }

    // Type, line tag and points of a feature; type -1 when it is not there.
    struct Feature {
        std::int32_t type = -1, tag = 0;
        std::vector<XY> points;
        std::vector<double> z;
    };
    Feature feature(const std::string& code, int group, int id) {
        Feature f;
        std::int32_t count = 0, active = 0;
        if (!map.KvrGetDatInfoEx(code, group, id, f.type, f.tag, count, active)) return {};
        std::vector<double> x(static_cast<std::size_t>(count)), y(x.size()), z(x.size());
        map.KvrGetDatPntEx(code, group, id, x, y, z);
        for (std::size_t k = 0; k < x.size(); ++k) f.points.push_back({x[k], y[k]});
        f.z = z;
        return f;
    }

    // The rows of A_<code> of a group, ordered by DatID, fields joined by "|".
    std::vector<std::string> rows(const std::string& code, int group) {
        std::vector<std::string> out;
        auto rs = db().OpenRecordset(
            std::string("SELECT * FROM ").append(dao::bracketName("A_" + code)).append(" WHERE [Group] = ? ORDER BY [DatID]"),
            dao::RecordsetType::Snapshot, {group});
        for (; !rs->Eof(); rs->MoveNext()) {
            std::string line = rs->Get(1).toString();
            for (int k = 2; k < rs->FieldCount(); ++k) line.append("|").append(rs->Get(k).toString());
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> columns(const std::string& code) {
        std::vector<std::string> out;
        auto rs = db().OpenRecordset(std::string("SELECT * FROM ").append(dao::bracketName("A_" + code)));
        for (int k = 2; k < rs->FieldCount(); ++k) out.push_back(rs->FieldName(k));
        return out;
    }
    // What the sqlite3 shell reads from the project database once the project is committed.
    std::string sql(const std::string& query) {
        G::DbWorkspace->CommitTrans();
        G::DbWorkspace->BeginTrans();
        return firstLine("sqlite3 '" + dir.filePath("p.mdb").toStdString() + "' \"" + query + "\" 2>&1");
    }
    // The display index the map control keeps for a layer.
    std::int32_t displayIndex(const std::string& code) {
        const int l = ctrl->store().FindLayer(code);
        return l < 0 ? -1 : ctrl->store().layer(l).index;
    }
};

}  // namespace dorn::testing
