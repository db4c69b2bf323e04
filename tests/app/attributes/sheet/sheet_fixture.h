#pragma once
// A project for the attribute sheet: a map control holding the features, the project
// database from the shipped template, and these layers:
//   L1 line     A_L1 (名称 text, 延長 DOUBLE, URL text)   1: 1234.56 m with a row; 2: 999.9996 m, no row
//   P1 polygon  A_P1 (名称 text, ファイル text)            1: 2500000 ㎡;  2: exactly 1000000 ㎡
//   T1 point    A_T1 (番号 text, 名称 text)                linked to L_台帳 by 番号 = コード;
//               1: "A-1" (matches), 2: "Z-9" (no match)
//   N1 point    no attribute table
// L_台帳 (コード text primary key, 名前 text, 戸数 INTEGER), editable, link name "台帳リンク".

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

#include "app/attributes/sheet/frmRegister.h"
#include "app/attributes/sheet/frmSheet.h"
#include "app/attributes/sheet/modSheet.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/ui/tabcontrol.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/app/attributes/project_fixture.h"
#include "tests/mapcontrol/control/control_fixture.h"
#include "tests/support/test_services.h"
#include "app/startup/project_events.h"

namespace dorn::test {

namespace G = modGlobal;

struct SheetFixture : ProjectFixture {
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = mapcontrol::testing::makeControl(200, 100);
    mapcontrol::IKelvra4& map = *ctrl;
    QWidget main;
    int selectionUpdates = 0, paneRefreshes = 0;
    bool paneShown = false;
    std::vector<std::string> editPtCalls;
    std::vector<QUrl> opened;
    modSheet::UrlOpener previousOpener;
    bool openerAnswer = true;
    // The main window as the sheet asks it: this map, this window, the selection command.
    struct SheetServices : TestServices {
        explicit SheetServices(SheetFixture& f) : TestServices(&f.map), fixture(f) { owner = &f.main; }
        void SetSelectionEnabled() override { ++fixture.selectionUpdates; }
        SheetFixture& fixture;
    } services{*this};

    void SetUp() override {
        ProjectFixture::SetUp();
        ASSERT_TRUE(map.KvrInit());
        G::ProjCoordType = 9;
        G::MainTitle = "テスト計画";
        G::SheetTitle = "属性シート";
        G::ProjFilePath = (dir / "計画.kvp").string();
        dorn::SetModified(false);
        main.setGeometry(100, 100, 900, 600);

        frmSheet::RefreshDataPane = [this] {
            if (paneShown) ++paneRefreshes;
        };
        frmSheet::OpenAreaTally = nullptr;
        frmSheet::OpenEditPt = [this](const std::string& code, std::int32_t g, std::int32_t id, QWidget*) {
            editPtCalls.push_back(code + "/" + std::to_string(g) + "/" + std::to_string(id));
        };
        previousOpener = modSheet::SetUrlOpener([this](const QUrl& u) {
            opened.push_back(u);
            return openerAnswer;
        });

        layer("L1", 2, "CREATE TABLE [A_L1] ([Group] INTEGER, [DatID] INTEGER, [名称] VARCHAR(255), [延長] DOUBLE, [URL] VARCHAR(255))");
        feature("L1", 0, 1, 2, {0, 1234.56}, {0, 0});
        feature("L1", 0, 2, 2, {0, 999.9996}, {0, 0});
        db().Execute("INSERT INTO [A_L1] VALUES (0, 1, '本線', 12.5, 'http://example.jp/a')");
        layer("P1", 3, "CREATE TABLE [A_P1] ([Group] INTEGER, [DatID] INTEGER, [名称] VARCHAR(255), [ファイル] VARCHAR(255))");
        feature("P1", 0, 1, 3, {0, 1000, 1000, 0, 0}, {0, 0, 2500, 2500, 0});
        feature("P1", 0, 2, 3, {0, 1000, 1000, 0, 0}, {0, 0, 1000, 1000, 0});
        db().Execute("INSERT INTO [A_P1] VALUES (0, 1, '公園', '001')");
        layer("T1", 1, "CREATE TABLE [A_T1] ([Group] INTEGER, [DatID] INTEGER, [番号] VARCHAR(255), [名称] VARCHAR(255))");
        feature("T1", 0, 1, 1, {10}, {10});
        feature("T1", 0, 2, 1, {20}, {20});
        feature("T1", 0, 3, 1, {30}, {30});
        db().Execute("INSERT INTO [A_T1] VALUES (0, 1, 'A-1', '一号棟')");
        db().Execute("INSERT INTO [A_T1] VALUES (0, 2, 'Z-9', '九号棟')");
        layer("N1", 1, "");
        feature("N1", 0, 1, 1, {5}, {5});

        exec("CREATE TABLE [L_台帳] ([コード] VARCHAR(20) PRIMARY KEY, [名前] VARCHAR(255), [戸数] INTEGER)");
        db().Execute("INSERT INTO [L_台帳] VALUES ('A-1', '一号棟台帳', 24)");
        db().Execute("INSERT INTO [L_台帳] VALUES ('B-2', '二号棟台帳', 12)");
        LinkDefinition d;
        d.Code = "T1";
        d.Name = "台帳リンク";
        d.Table = "L_台帳";
        d.IsEdit = "True";
        d.CategoryName.append("コード");
        d.CategoryName.append("名前");
        d.CategoryName.append("戸数");
        d.AtrKey.append("1");
        d.LnkKey.append("1");
        G::LinkDefinitions.append(d);
    }
    void TearDown() override {
        forms::frmFilmo.unload();
        forms::frmPicAdd.unload();
        forms::frmCallApp.unload();
        forms::frmSheet.unload();
        modSheet::TerminateClickApp();
        modSheet::SetUrlOpener(previousOpener);
        frmSheet::RefreshDataPane = nullptr;
        frmSheet::OpenEditPt = nullptr;
        frmSheet::OpenAreaTally = nullptr;
        G::MainTitle.clear();
        G::SheetTitle.clear();
        G::ProjFilePath.clear();
        ProjectFixture::TearDown();
    }

    void layer(const std::string& code, std::int16_t type, const std::string& createSql) {
        if (!createSql.empty()) exec(createSql);
        LayerEntry e;
        e.Code = code;
        e.Name = "図形." + code;
        e.Type = type;
        e.HasAttrTable = !createSql.empty();
        G::Layers.append(e);
    }
    void feature(const std::string& code, std::int32_t group, std::int32_t id, std::int32_t kind, std::vector<double> x,
                 std::vector<double> y) {
        map.KvrAddLayer(code, group, kind, 10);
        std::vector<double> z(x.size(), 0.0);
        ASSERT_TRUE(map.KvrAddDatEx(code, group, id, 0, x, y, z));
    }

    frmSheet& sheet() { return *forms::frmSheet; }
    // The sheet of a feature, shown as the main window shows it.
    void open(const std::string& code, std::int32_t id) {
        ASSERT_TRUE(dorn::ShowFeatureSheet(code, id, 0));
        sheet().showOwnedBy(&main);
    }
    // The rows of a grid, "caption|value", a link cell marked by a trailing " <link>".
    static std::vector<std::string> dump(const ui::Grid& g) {
        std::vector<std::string> out;
        for (int r = 1; r <= g.maxRows(); ++r) {
            std::string line = g.text(1, r).toStdString() + "|" + g.text(2, r).toStdString();
            if (g.foreColor(2, r) == QColor(0, 0, 255) && g.isUnderlined(2, r)) line += " <link>";
            out.push_back(line);
        }
        return out;
    }
};

}  // namespace dorn::test
