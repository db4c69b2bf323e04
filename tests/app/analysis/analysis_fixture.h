#pragma once
// A project for the analysis tools: the shipped template database opened under the project
// transaction, typed attribute tables with their layer entries, and the real map control
// offscreen holding polygons.

#include <string>
#include <vector>

#include "common/com/dispatch.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/store/store_types.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/app/attributes/project_fixture.h"
#include "app/startup/project_events.h"

namespace dorn::test {

struct Ring {
    std::vector<double> x, y;
};

// A closed rectangle.
inline Ring rect(double x1, double y1, double x2, double y2) {
    return {{x1, x2, x2, x1, x1}, {y1, y1, y2, y2, y1}};
}

// The project database comes from the attribute tests' fixture (exec, query, db()).
struct AnalysisFixture : ProjectFixture {
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    ui::MessageBoxRecorder boxes;

    void SetUp() override {
        ProjectFixture::SetUp();
        modGlobal::ProjMaxGroupNo = 0;
        modGlobal::ProjCoordType = 9;
        modGlobal::ProjDatum = 1;
        ctrl->resize(400, 300);
        ctrl->KvrInit();
    }
    void TearDown() override {
        ProjectFixture::TearDown();
        modGlobal::ProjMaxGroupNo = 0;
        dorn::SetModified(false);
    }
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
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes.boxes()) t.push_back(b.text);
        return t;
    }
};

}  // namespace dorn::test
