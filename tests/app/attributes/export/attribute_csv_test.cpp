// "CSVデータの出力" on the real control and pane: the coordinate CSV against golden files
// (plane and latitude/longitude projects), which options and buttons the layer choice
// allows, the attribute CSV against WriteGridCsv, and the selection filter kept.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/attributes/export/frmSaveAttribute.h"
#include "app/attributes/export/modExport.h"
#include "app/attributes/modAttribute.h"
#include "common/text/cp932.h"
#include "tests/app/attributes/export/export_fixture.h"

namespace dorn::testing {
namespace {

namespace fs = std::filesystem;
const fs::path kData = fs::path(DORN_TEST_DATA) / "export";

class AttributeCsv : public ExportFixture {
protected:
    std::unique_ptr<frmSaveAttribute> form;

    void SetUp() override {
        ExportFixture::SetUp();
        // 0001 lines with a table; an empty slot; 0003 a text layer; 0004 a line layer
        // named like 0001.
        layer("0001", 2, "道路.幹線").FileType = "SHP";
        // The gap makes list rows and layer slots differ: rows 0, 1 and 2 are 0001, 0003 and 0004.
        G::Layers.append(LayerEntry{});
        layer("0003", 5, "注記", false);
        layer("0004", 2, "道路.幹線");
        // Rows are group, id, then the field values; nullptr leaves the field without a value.
        attributeTable("0001", {"名称", "幅員"}, {{0, 1, "国道", "12"}, {0, 2, nullptr, "8"}, {3, 7, "町道", "4"}});
        attributeTable("0004", {"種別"}, {{0, 1, "私道"}});
        form = std::make_unique<frmSaveAttribute>(host);
    }
    void TearDown() override {
        // Built on the fixture's host, so it goes before the base class tears down.
        form.reset();
        ExportFixture::TearDown();
    }
    // Groups and ids match the rows of the attribute tables, so a feature and its row can be
    // selected together. The x values come first, then the y values.
    void planeFeatures() {
        addFeature("0001", 0, 1, 2, {0, 100.5, 3}, {0, -20.25, 4});
        addFeature("0001", 0, 2, 2, {12345.678}, {-98765.4321});
        addFeature("0001", 3, 7, 2, {-5, 0}, {0, 0});
        addFeature("0004", 0, 1, 2, {1, 2}, {1, 2});
    }
    // Coordinate mode with the list entry of that text and position chosen.
    void chooseCoordinateLayer(int row) {
        // Loading comes first because it puts the form in attribute mode; the click then switches
        // the list to coordinate layers, and only then does the row number mean one of those.
        form->Form_Load();
        form->optData[1]->click();
        form->xList->setCurrentRow(row);
    }
};

TEST_F(AttributeCsv, CoordinateModeWaitsForALayer) {
    planeFeatures();
    form->Form_Load();
    form->optData[1]->click();
    ASSERT_EQ(form->xList->count(), 3);  // the empty slot is not listed
    EXPECT_EQ(form->xOption[0]->text(), "現在、選択している図形(&N)");
    EXPECT_FALSE(form->xOption[0]->isEnabled());
    EXPECT_FALSE(form->xOption[1]->isEnabled());
    EXPECT_TRUE(form->xOption[0]->isChecked());
    EXPECT_FALSE(form->xOK->isEnabled()) << "nothing chosen, nothing to write";

    struct Case {
        int row;
        bool selection;
        bool shownEnabled;
    };
    // Row 1 is the text layer behind the empty slot: its kind keeps the option off.
    for (const Case c : {Case{0, false, false}, Case{0, true, true}, Case{1, true, false}, Case{2, true, true}}) {
        map.KvrResetActiveAll();
        if (c.selection) select("0001", 0, 1);
        form->xList->setCurrentRow(c.row, QItemSelectionModel::ClearAndSelect);
        form->xList_Click();  // the same row again raises no change
        EXPECT_TRUE(form->xOK->isEnabled()) << c.row;
        EXPECT_TRUE(form->xOption[1]->isEnabled()) << c.row;
        // Choosing a layer checks all data, even when the selected-figures option has become
        // available.
        EXPECT_TRUE(form->xOption[1]->isChecked()) << c.row;
        EXPECT_EQ(form->xOption[0]->isEnabled(), c.shownEnabled) << c.row << " " << c.selection;
    }
    // Back to attribute mode: the pane's lists, and the button works again.
    form->optData[0]->click();
    EXPECT_EQ(form->xOption[0]->text(), "現在、表示しているデータ(&N)");
    EXPECT_TRUE(form->xOK->isEnabled());
}

TEST_F(AttributeCsv, PlaneCoordinatesMatchTheGoldenFile) {
    planeFeatures();
    chooseCoordinateLayer(0);
    // Queued before the click, because the save dialog is answered while xOK_Click runs.
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(path("c.csv"))));
    form->xOK_Click();
    // Compared as bytes, so the encoding and the line ends count as well as the numbers.
    EXPECT_EQ(readBytes(path("c.csv")), readBytes((kData / "coords_plane.csv").string()));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"出力が完了しました。"}));
}

TEST_F(AttributeCsv, LatitudeLongitudeCoordinatesArePackedDms) {
    G::ProjCoordType = 0;
    const double lat = 35 + 41 / 60.0 + 23.456 / 3600, lon = 139 + 45 / 60.0 + 12.3 / 3600;
    // Scaled degrees as the map stores them: 39.75 * 80000 is longitude 139 degrees 45 minutes,
    // 35.5 * 120000 is latitude 35 degrees 30 minutes, and the zero pair is latitude 0, longitude
    // 100.
    addFeature("0001", 0, 1, 2, {39.75 * 80000, 0, (lon - 100) * 80000}, {35.5 * 120000, 0, lat * 120000});
    addFeature("0001", 3, 7, 2, {39.75 * 80000}, {35.5 * 120000});
    chooseCoordinateLayer(0);
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(path("ll.csv"))));
    form->xOK_Click();
    EXPECT_EQ(readBytes(path("ll.csv")), readBytes((kData / "coords_latlon.csv").string()));
}

TEST_F(AttributeCsv, SelectedFiguresOnlyAndTheSameNamedLayerApart) {
    planeFeatures();
    // Selected before the layer is chosen, since that choice decides whether the option below is
    // enabled.
    select("0001", 3, 7);
    chooseCoordinateLayer(0);
    // Checked by hand because choosing the layer has just checked the other option.
    form->xOption[0]->setChecked(true);
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(path("s.csv"))));
    form->xOK_Click();
    // The header carries code, name and file type; a feature line carries code, group, id and then
    // x,y pairs, so -5,0 and 0,0 are its two points.
    EXPECT_EQ(readBytes(path("s.csv")), *text::utf8ToCp932("0001,道路.幹線,SHP\r\n0001,3,7,-5,0,0,0\r\n"));
    // The second "道路.幹線" is its own layer.
    chooseCoordinateLayer(2);
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(path("t.csv"))));
    form->xOK_Click();
    // The header line is cut off, leaving the feature line, whose code proves that the layer was
    // found by its entry and not by its name.
    EXPECT_EQ(readBytes(path("t.csv")).substr(readBytes(path("t.csv")).find("\r\n") + 2), "0004,0,1,1,1,2,2\r\n");
}

TEST_F(AttributeCsv, CancelledSaveWritesNothing) {
    planeFeatures();
    chooseCoordinateLayer(0);
    dialogs.answer(ui::DialogAnswer::cancel());
    form->xOK_Click();
    // Cancelling must give neither a completion message nor an error.
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].file.filter.toStdString(), "CSV ファイル (*.csv)|*.csv|全てのファイル (*.*)|*.*|");
    EXPECT_TRUE(dialogs.requests()[0].file.overwritePrompt);
}

TEST_F(AttributeCsv, AttributeRowsAreWhatWriteGridCsvWrites) {
    form->Form_Load();
    ASSERT_EQ(form->xList->count(), 2);  // the pane's two layers with tables
    EXPECT_TRUE(form->xOption[0]->isEnabled());
    form->xList->setCurrentRow(1);  // the second "道路.幹線": 0004
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(path("a.csv"))));
    form->xOK_Click();
    // The expected file comes from the pane's own grid and writer, so this checks that the two
    // outputs agree, not what the text itself should be.
    ui::Grid expected;
    modAttribute::FillAttributeGrid(db(), "4", expected);
    ASSERT_TRUE(modAttribute::WriteGridCsv(path("b.csv"), expected, "0004,道路.幹線"));
    EXPECT_EQ(readBytes(path("a.csv")), readBytes(path("b.csv")));
}

TEST_F(AttributeCsv, AllDataUnderASelectionWritesEveryRowAndKeepsTheFilter) {
    G::SelectionLayerList.append({"0001", 0, 0});
    // Of the two entries, only group 3, id 7 matches a row of the table, so the filtered output
    // has one data row.
    G::SelectionLayerList.append({"0001", 3, 7});
    G::SelectionFilterOn = true;
    auto rowsOf = [&](const std::string& file) {
        const std::string t = readBytes(file);
        // Counting line feeds counts records here because no value in these tables contains a line
        // break.
        return std::count(t.begin(), t.end(), '\n');
    };
    form->Form_Load();
    // Under the filter 0004 drops out of the list, as nothing in it is selected.
    ASSERT_EQ(form->xList->count(), 1);
    form->xList->setCurrentRow(0);
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(path("shown.csv"))));
    form->xOK_Click();
    EXPECT_EQ(rowsOf(path("shown.csv")), 3);  // header, captions, the selected row
    form->xOption[1]->setChecked(true);
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(path("all.csv"))));
    form->xOK_Click();
    // Header, captions and the three rows of 0001; the filter is bypassed for the output but must
    // still be on afterwards.
    EXPECT_EQ(rowsOf(path("all.csv")), 5);
    EXPECT_TRUE(G::SelectionFilterOn);
}

TEST_F(AttributeCsv, WithThePaneHiddenOnlyAllDataIsOffered) {
    // Set before Form_Load, which reads it when it decides the options.
    form->PaneHidden = 1;
    form->Form_Load();
    EXPECT_FALSE(form->xOption[0]->isEnabled());
    EXPECT_TRUE(form->xOption[1]->isChecked());
}

TEST_F(AttributeCsv, ALinkedTableStartsWithAnEmptyField) {
    db().Execute("CREATE TABLE [L_台帳] ([番号] TEXT PRIMARY KEY, [幅員] TEXT)");
    db().Execute("INSERT INTO [L_台帳] VALUES ('K1', '9')");
    LinkDefinition d;
    d.Code = "0001";
    d.Name = "台帳";
    d.Table = "L_台帳";
    d.CategoryName.append("番号");
    d.CategoryName.append("幅員");
    // The definition, its name and its table go into three parallel lists, so they are appended
    // together to share one index.
    G::LinkDefinitions.append(d);
    G::LinkNames.append("台帳");
    G::LinkTables.append("L_台帳");
    form->Form_Load();
    ASSERT_EQ(form->xList->count(), 3);
    // Linked tables follow the two layers in the list.
    form->xList->setCurrentRow(2);
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(path("l.csv"))));
    form->xOK_Click();
    const std::string t = readBytes(path("l.csv"));
    // A linked table has no layer code, so the first header field is empty and the line begins
    // with a comma.
    EXPECT_TRUE(t.starts_with(*text::utf8ToCp932(",台帳\r\n"))) << t;
    EXPECT_NE(t.find("K1,9\r\n"), std::string::npos) << t;
}

TEST(CoordinateLine, CarriesExactlyThePointCount) {
    const std::vector<double> x = {0, 1.25, 0}, y = {0, 2, 0};
    EXPECT_EQ(modExport::CoordinateLine("A", 3, 9, x, y, 9), "A,3,9,0,0,1.25,2,0,0");
    // Without points the line ends after the id, with no trailing comma.
    EXPECT_EQ(modExport::CoordinateLine("A", 0, 1, {}, {}, 9), "A,0,1");
    // A code with a comma stays one field.
    EXPECT_EQ(modExport::CoordinateLine("A,B", 0, 1, {}, {}, 9), "\"A,B\",0,1");
    // Five points give 3 + 10 fields.
    const std::vector<double> five(5, 7.5);
    const std::string line = modExport::CoordinateLine("A", 0, 1, five, five, 9);
    // Thirteen fields have twelve commas between them.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 12);
    // Seconds that round up to 60 carry into the minutes.
    EXPECT_EQ(modExport::PackedLatitude((35 + 59.99999 / 3600) * 120000), 350100);
}

}  // namespace
}  // namespace dorn::testing
