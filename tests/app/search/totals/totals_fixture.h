#pragma once
// A project for the totals: layer 0001 "層0001" with an attribute table of texts, numbers,
// dates and Nulls, and the linked table L_台帳 whose link captions differ from its
// column names (番号 is [No], 区分 is [kubun], ...). Layer 0002 has an attribute table
// without records.

#include <QStringList>
#include <string>
#include <vector>

#include "app/startup/modGlobal.h"
#include "common/ui/grid.h"
#include "tests/app/attributes/project_fixture.h"

namespace dorn::test {

struct TotalsFixture : ProjectFixture {
    void SetUp() override {
        ProjectFixture::SetUp();
        modGlobal::MainTitle = "Dorn";
        makeLayer("0001", {"名称", "数値", "日付", "区分"});
        addRow("0001", 1, 1, {"甲", "9.6", "2008/03/31", "A"});
        addRow("0001", 1, 2, {"乙", "10", "2008/04/01", "B"});
        addRow("0001", 1, 3, {"丙", "15", "2008/04/02", "A"});
        addRow("0001", 2, 1, {"丁", "20", nullptr, ""});
        addRow("0001", 2, 2, {"戊", "20.5", "2009/01/05", nullptr});
        addRow("0001", 2, 3, {"己", nullptr, "2007/12/31", "0"});
        addRow("0001", 3, 1, {"庚", "2.5", "2008/04/01", "a,b"});
        addRow("0001", 3, 2, {"辛", "3.5", "2010/06/30", "B"});
        addRow("0001", 3, 3, {"壬", "0.12345678", "", "改\r\n行\"引\""});
        makeLayer("0002", {"名称"});

        exec("CREATE TABLE L_台帳 (No INTEGER PRIMARY KEY, kubun VARCHAR(20), menseki DOUBLE, kijun DATE, "
             "bikou VARCHAR(50))");
        exec("INSERT INTO L_台帳 VALUES "
             "(1, 'A', 0.12345678, '2008-03-31', 'x'),"
             "(2, 'A', 1, '2008-04-01', ''),"
             "(3, NULL, 2.5, '2008-04-02', 'y'),"
             "(4, '0', NULL, NULL, 'z'),"
             "(5, NULL, 4, '2009-01-05', NULL),"
             "(6, 'B', 10.00000004, '2010-06-30', 'w,v')");
        LinkDefinition link;
        link.Code = "0001";
        link.Name = "台帳";
        link.Table = "L_台帳";
        for (const char* c : {"番号", "区分", "面積", "基準日", "備考"}) link.CategoryName.append(c);
        modGlobal::LinkDefinitions.append(link);
        modGlobal::LinkNames.append("台帳");
        modGlobal::LinkTables.append("L_台帳");
    }
    void TearDown() override {
        modGlobal::LinkNames.reset();
        modGlobal::LinkTables.reset();
        ProjectFixture::TearDown();
    }

    // The result grid as lines of "|"-joined cells, captions first.
    static std::vector<std::string> cells(const ui::Grid& g) {
        std::vector<std::string> out;
        for (int r = 0; r <= g.maxRows(); ++r) {
            QStringList row;
            for (int c = 1; c <= g.maxCols(); ++c) row << g.text(c, r);
            out.push_back(row.join('|').toStdString());
        }
        return out;
    }
};

}  // namespace dorn::test
