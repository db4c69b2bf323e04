// Deleting selected figures with their rows: the label figure, A_<code>, the registered
// files, the linked row (kept while another figure shares it), one question, a savepoint.

#include <gtest/gtest.h>

#include "app/mainwindow/modFigures.h"
#include "app/mainwindow/modSelection.h"
#include "app/startup/modFunc.h"
#include "tests/app/attributes/project_fixture.h"
#include "tests/app/mainwindow/window_fixture.h"
#include "tests/mapcontrol/control/control_fixture.h"

namespace dorn::modFigures {
namespace {

using mapcontrol::LTypePoint;

struct Deletion : test::ProjectFixture {
    com::ComPtr<mapcontrol::CKelvra4Ctrl> map = mapcontrol::testing::makeControl(200, 100);
    int questions = 0;
    bool answer = true;
    std::vector<std::string> failures;
    DeletionHost host{[this] {
                          ++questions;
                          return answer;
                      },
                      {}, [this](const std::exception& e) { failures.push_back(e.what()); }};

    void SetUp() override {
        ProjectFixture::SetUp();
        map->KvrInit();
        // 0001 editable, with labels and a link; 0002 not editable.
        layer("0001", true);
        layer("0002", false);
        for (int id = 1; id <= 4; ++id) {
            addFigure("0001", 0, id);
            addRow("0001", 0, id, {id <= 2 ? "12" : "13"});
            files("0001", 0, id);
        }
        addFigure("0002", 0, 1);
        addRow("0002", 0, 1, {"12"});
        files("0002", 0, 1);
        exec("CREATE TABLE L_台帳 (コード VARCHAR(20) PRIMARY KEY, 番号 VARCHAR(20))");
        exec("INSERT INTO L_台帳 VALUES ('K12', '12'), ('K13', '13')");
        test::DefineLink("0001", "台帳", "L_台帳", "1", "2", "1");
    }
    void layer(const std::string& code, bool editable) {
        const int i = makeLayer(code, {"番号"});
        modGlobal::Layers[static_cast<std::size_t>(i)].IsEdit = editable;
        ASSERT_TRUE(map->KvrAddLayer(code, 0, LTypePoint, 0));
        ASSERT_TRUE(map->KvrAddLayer(code + "_LABEL", 0, mapcontrol::LTypeText, 0));
    }
    void addFigure(const std::string& code, int g, int id) {
        const double x[] = {double(id) * 10}, y[] = {5}, z[] = {0};
        ASSERT_TRUE(map->KvrAddDatEx(code, g, id, 0, x, y, z));
        ASSERT_TRUE(map->KvrAddDatEx(code + "_LABEL", g, id, 0, x, y, z));
    }
    void files(const std::string& code, int g, int id) {
        for (const char* t : {"T_画像", "T_APP呼出"})
            db().Execute(std::string("INSERT INTO [") + t + "] ([LCode], [Group], [ID], [Index]) VALUES (?, ?, ?, 1)",
                         {code, g, id});
    }
    int figures(const std::string& code) { return map->KvrGetLayDatCnt(code, 0); }
    std::vector<std::string> ids(const std::string& table, const std::string& code) {
        return query("SELECT [ID] FROM [" + table + "] WHERE [LCode]='" + code + "' ORDER BY [ID]");
    }
    std::vector<std::string> rows(const std::string& code) {
        return query("SELECT [DatID] FROM [A_" + code + "] ORDER BY [DatID]");
    }
    DeletionResult run(std::vector<Figure> f) { return DeleteFigures(*map, db(), f, host); }
    // Whether the layer of `code` is among those the deletion reports touched.
    static bool touched(const DeletionResult& r, const std::string& code) {
        const std::int32_t li = modFunc::FindLayerIndexByCode(code);
        return std::count(r.layersTouched.begin(), r.layersTouched.end(), li) == 1;
    }
    using V = std::vector<std::string>;
};

TEST_F(Deletion, FiguresGoWithTheirLabelsRowsAndFilesAfterOneQuestion) {
    const auto r = run({{"0001", 0, 1}, {"0001", 0, 3}, {"0001", 0, 4}});
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(r.deleted);
    EXPECT_FALSE(r.cancelled || r.failed);
    EXPECT_EQ(figures("0001"), 1);
    EXPECT_EQ(figures("0001_LABEL"), 1);
    EXPECT_EQ(rows("0001"), V{"2"});
    EXPECT_EQ(ids("T_画像", "0001"), V{"2"});
    EXPECT_EQ(ids("T_APP呼出", "0001"), V{"2"});
    // K12 is still the row of figure 2; K13 belonged to 3 and 4 alone.
    EXPECT_EQ(query("SELECT コード FROM L_台帳 ORDER BY コード"), V{"K12"});
    EXPECT_EQ(r.lastLinkTable, "L_台帳");
    // The other layer is untouched.
    EXPECT_EQ(rows("0002"), V{"1"});
    EXPECT_EQ(ids("T_画像", "0002"), V{"1"});
    // A figure added later under a freed id starts without the old registrations.
    EXPECT_TRUE(query("SELECT * FROM [T_画像] WHERE [LCode]='0001' AND [ID]=3").empty());
}

TEST_F(Deletion, CancelNotEditableAndUnknownLayersChangeNothing) {
    answer = false;
    auto r = run({{"0001", 0, 1}});
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.deleted);
    EXPECT_EQ(figures("0001"), 4);
    EXPECT_EQ(rows("0001"), (V{"1", "2", "3", "4"}));
    // Figures of a layer that cannot be edited, or of a work layer the table does not know,
    // are passed over without a question.
    questions = 0;
    answer = true;
    ASSERT_TRUE(map->KvrAddLayer("DUMMY", 0, mapcontrol::LTypeLine, 0));
    r = run({{"0002", 0, 1}, {"DUMMY", 0, 1}});
    EXPECT_EQ(questions, 0);
    EXPECT_FALSE(r.deleted);
    EXPECT_EQ(figures("0002"), 1);
    EXPECT_EQ(rows("0002"), V{"1"});
    // An unknown layer between two deletions does not stop the command.
    r = run({{"0001", 0, 1}, {"DUMMY", 0, 1}, {"0001", 0, 2}});
    EXPECT_EQ(figures("0001"), 2);
    EXPECT_EQ(query("SELECT コード FROM L_台帳 ORDER BY コード"), V{"K13"});
}

TEST_F(Deletion, ALinkThatIsNotEditableKeepsItsRows) {
    modGlobal::LinkDefinitions[1].IsEdit = "0";
    run({{"0001", 0, 3}, {"0001", 0, 4}});
    EXPECT_EQ(query("SELECT コード FROM L_台帳 ORDER BY コード"), (V{"K12", "K13"}));
    EXPECT_EQ(rows("0001"), (V{"1", "2"}));
}

TEST_F(Deletion, AFailureKeepsThatFigureWithAllItsRows) {
    // The registrations of figure 4 cannot be deleted.
    exec("CREATE TRIGGER keep BEFORE DELETE ON [T_APP呼出] WHEN old.[ID] = 4 BEGIN SELECT RAISE(ABORT, 'locked'); END");
    const auto r = run({{"0001", 0, 3}, {"0001", 0, 4}, {"0001", 0, 1}});
    EXPECT_TRUE(r.failed);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(r.deleted);
    // 3 went; 4 stays on the map with its row, its files and the linked row it held last;
    // 1 was never reached.
    EXPECT_EQ(figures("0001"), 3);
    EXPECT_EQ(rows("0001"), (V{"1", "2", "4"}));
    EXPECT_EQ(ids("T_画像", "0001"), (V{"1", "2", "4"}));
    EXPECT_EQ(query("SELECT コード FROM L_台帳 ORDER BY コード"), (V{"K12", "K13"}));
}

TEST_F(Deletion, ThePanesLayerIsTouchedWhateverTheOrder) {
    layer("0003", true);
    addFigure("0003", 0, 1);
    EXPECT_TRUE(touched(run({{"0001", 0, 1}, {"0003", 0, 1}}), "0001"));
    EXPECT_FALSE(touched(run({{"0003", 0, 1}}), "0001"));
    EXPECT_TRUE(touched(run({{"0003", 0, 9}, {"0001", 0, 2}, {"0001", 0, 4}}), "0001"));
    // A layer without attribute table loses its figures all the same.
    EXPECT_EQ(figures("0003"), 0);
}

using Selection = Deletion;

TEST_F(Selection, FeaturesThenLayerMarkersAndLinkRowsThenTableMarkers) {
    modSelection::BuildSelectionLists(std::vector<Figure>{{"0001", 0, 3}, {"0002", 0, 1}, {"0001", 0, 1}});
    EXPECT_TRUE(modGlobal::SelectionFilterOn);
    std::vector<std::string> features, links;
    for (const auto& f : modGlobal::SelectionLayerList)
        features.push_back(f.Code + "/" + std::to_string(f.Group) + "/" + std::to_string(f.DatID));
    for (const auto& l : modGlobal::SelectionLinkList) links.push_back(l.Table + "/" + l.Key);
    EXPECT_EQ(features, (V{"0001/0/3", "0002/0/1", "0001/0/1", "0001/0/0", "0002/0/0"}));
    // Only links the project names (LinkTables) give rows; the marker follows the definition.
    EXPECT_EQ(links, (V{"L_台帳/"}));
    modGlobal::LinkNames.append("台帳");
    modGlobal::LinkTables.append("L_台帳");
    modSelection::BuildSelectionLists(std::vector<Figure>{{"0001", 0, 3}, {"0001", 0, 1}});
    links.clear();
    for (const auto& l : modGlobal::SelectionLinkList) links.push_back(l.Table + "/" + l.Key);
    EXPECT_EQ(links, (V{"L_台帳/K13", "L_台帳/K12", "L_台帳/"}));
    // With nothing selected the filter shows nothing, never the earlier selection.
    modSelection::BuildSelectionLists({});
    EXPECT_TRUE(modGlobal::SelectionFilterOn);
    EXPECT_TRUE(modGlobal::SelectionLayerList.empty());
    EXPECT_TRUE(modGlobal::SelectionLinkList.empty());
    modSelection::ClearSelectionLists();
    EXPECT_FALSE(modGlobal::SelectionFilterOn);
    modGlobal::LinkNames.reset();
    modGlobal::LinkTables.reset();
}

}  // namespace
}  // namespace dorn::modFigures
