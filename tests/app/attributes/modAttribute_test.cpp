/*
 * Checks the attribute tables of a project database: rows are written by position or by field
 * name, read back as plain rows or into a grid, and exported as CSV. The grid fill takes its
 * filter from the selection globals in modGlobal, so tests set those before calling it, while the
 * row reader takes the filter as an argument. The fixture's teardown resets the globals, which
 * keeps one test's selection out of the next.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "app/attributes/modAttribute.h"
#include "app/attributes/modLinkTable.h"
#include "common/text/cp932.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "tests/app/attributes/project_fixture.h"
#include "tests/support/dao_errors.h"

using namespace dorn;
using namespace dorn::modAttribute;
using dorn::test::daoErrorOf;

namespace {

// Each test starts with layer 0001 and its three text fields, so SELECT * on A_0001 gives Group,
// DatID, 名称, 面積 and URL in that order. The fixture hides dorn::AttributeRows in this namespace, so
// that type has to be written with its qualifier.
struct AttributeRows : test::ProjectFixture {
    int layer = 0;
    void SetUp() override {
        ProjectFixture::SetUp();
        layer = makeLayer("0001", {"名称", "面積", "URL"});
    }
    std::string indexText() const { return std::to_string(layer); }
};

// Cleaning drops the apostrophe and the line break and turns the middle dot into an underscore.
// The caller's vector changes too, and ends up equal to the stored text.
TEST_F(AttributeRows, InsertCleansValuesInPlaceAndBindsThem) {
    std::vector<std::string> values = {"It's", "A・B・C", "上\r\n下"};
    InsertAttributeRow(db(), "0001", 2, 7, values);
    EXPECT_EQ(values, (std::vector<std::string>{"Its", "A_B_C", "上下"}));
    // The explicit length 3 keeps the embedded NUL, where a plain literal would be cut short. The
    // second value loses its apostrophe and is stored as ordinary text; the empty third one is
    // stored as empty text, not Null.
    std::vector<std::string> nul = {std::string("x\0y", 3), "'); DROP TABLE [A_0001]; --", ""};
    InsertAttributeRow(db(), "0001", 2, 8, nul);
    EXPECT_EQ(nul[0], "xy");
    EXPECT_EQ(query("SELECT * FROM A_0001 ORDER BY DatID"),
              (std::vector<std::string>{"2|7|Its|A_B_C|上下", "2|8|xy|); DROP TABLE [A_0001]; --|"}));
}

// With no values the row gets its two keys and Null in the text fields. Two values for three
// fields are an error, and the final count of 1 shows that the failed calls added nothing.
TEST_F(AttributeRows, InsertKeysOnlyOrFailsOnAWrongCount) {
    std::vector<std::string> none;
    InsertAttributeRow(db(), "0001", 0, 1, none);
    EXPECT_EQ(query("SELECT * FROM A_0001"), (std::vector<std::string>{"0|1|<null>|<null>|<null>"}));
    std::vector<std::string> shortList = {"a", "b"};
    EXPECT_NE(daoErrorOf([&] { InsertAttributeRow(db(), "0001", 0, 2, shortList); }), 0);
    std::vector<std::string> one = {"a"};
    EXPECT_EQ(daoErrorOf([&] { InsertAttributeRow(db(), "9999", 0, 2, one); }), dao::err::TableNotFound);
    EXPECT_EQ(query("SELECT COUNT(*) FROM A_0001"), (std::vector<std::string>{"1"}));
}

// Values whose names repeat are joined with a comma in one field: a and b give "a,b", a and an
// empty text give "a,". A field that isn't named stays Null, and url fills URL, so case is
// ignored.
TEST_F(AttributeRows, ByNameCollectsRepeatedNames) {
    struct Case {
        std::vector<std::string> names, values;
        const char* row;
    } cases[] = {
        {{"名称", "名称", "面積"}, {"a", "b", "12"}, "0|1|a,b|12|<null>"},
        {{"名称", "名称", "URL"}, {"a", "", "x・y"}, "0|2|a,|<null>|x_y"},
        {{"url"}, {"it's"}, "0|3|<null>|<null>|its"},
    };
    int id = 0;
    for (auto& c : cases) {
        AddAttributeRowByName(db(), "0001", 0, ++id, c.values, c.names);
        EXPECT_EQ(query("SELECT * FROM A_0001 WHERE DatID=" + std::to_string(id)), std::vector<std::string>{c.row});
    }
    std::vector<std::string> v = {"a"};
    EXPECT_EQ(daoErrorOf([&] { AddAttributeRowByName(db(), "0001", 0, 9, v, {"無い"}); }), dao::err::ItemNotFound);
    EXPECT_EQ(query("SELECT COUNT(*) FROM A_0001"), (std::vector<std::string>{"3"}));
}

TEST_F(AttributeRows, FillShowsTheTableInItsLayout) {
    addRow("0001", 1, 5, {"http://example.jp/a", "12.5", nullptr});
    addRow("0001", 0, 9, {"HTTP://example.jp", "", "https://example.jp"});
    addRow("0001", 0, 2, {"東京", "3", "x"});
    ui::Grid grid;
    FillAttributeGrid(db(), indexText(), grid);
    // Three hidden key columns (layer code, group, data id) come before the three fields. Cells
    // are addressed column first, and row 0 is the header.
    ASSERT_EQ(grid.maxCols(), 6);
    ASSERT_EQ(grid.maxRows(), 3);
    EXPECT_EQ(grid.text(4, 0), "名称");
    EXPECT_EQ(grid.text(6, 0), "URL");
    for (int c = 1; c <= 3; ++c) EXPECT_TRUE(grid.isColHidden(c)) << c;
    // Ordered by group, then data id; Null shows as 0.
    std::vector<QStringList> rows;
    for (int r = 1; r <= 3; ++r) {
        QStringList t;
        for (int c = 1; c <= 6; ++c) t << grid.text(c, r);
        rows.push_back(t);
    }
    EXPECT_EQ(rows[0], (QStringList{"0001", "0", "2", "東京", "3", "x"}));
    EXPECT_EQ(rows[1], (QStringList{"0001", "0", "9", "HTTP://example.jp", "", "https://example.jp"}));
    EXPECT_EQ(rows[2], (QStringList{"0001", "1", "5", "http://example.jp/a", "12.5", "0"}));
    // Only the exact lower-case http:// prefix is a link.
    EXPECT_EQ(grid.foreColor(4, 3), QColor(0, 0, 255));
    EXPECT_TRUE(grid.isUnderlined(4, 3));
    EXPECT_FALSE(grid.isUnderlined(4, 2));
    EXPECT_FALSE(grid.isUnderlined(6, 2));
    // A cell whose colour was not set may give an invalid colour, so this accepts that or any
    // colour other than blue.
    EXPECT_FALSE(grid.foreColor(6, 2).isValid() && grid.foreColor(6, 2) == QColor(0, 0, 255));
    // Numbers and empty cells make an integer column that keeps the stored text.
    EXPECT_EQ(grid.cellKind(5, 1), ui::CellKind::Integer);
    // The column holds 3, an empty text and 12.5. The kind is Integer even for the fraction, so
    // the text is checked separately.
    EXPECT_EQ(grid.cellKind(5, 3), ui::CellKind::Integer);
    EXPECT_EQ(grid.text(5, 3), "12.5");
    EXPECT_EQ(grid.cellKind(4, 1), ui::CellKind::StaticText);
    EXPECT_EQ(grid.cellKind(6, 3), ui::CellKind::StaticText);
    for (int c = 1; c <= 6; ++c) EXPECT_TRUE(grid.isLocked(c, 2)) << c;
    for (int c = 4; c <= 6; ++c) EXPECT_GE(grid.colWidth(c), 12) << c;
    EXPECT_TRUE(grid.redraw());
}

// The list order differs from the row order, yet b (0/2) comes before c (3/1), because the rows
// are sorted by group and id. Row 0/1 stays out: the entry with those numbers belongs to layer
// 0002, so the code has to match too.
TEST_F(AttributeRows, FillFollowsTheSelectionFilter) {
    const int other = makeLayer("0002", {"名称"});
    addRow("0001", 0, 1, {"a", "1", ""});
    addRow("0001", 0, 2, {"b", "2", ""});
    addRow("0001", 3, 1, {"c", "3", ""});
    addRow("0002", 0, 1, {"z"});
    modGlobal::SelectionFilterOn = true;
    modGlobal::SelectionLayerList.append({"0001", 0, 0});  // the layer's marker
    modGlobal::SelectionLayerList.append({"0001", 3, 1});
    modGlobal::SelectionLayerList.append({"0001", 0, 2});
    modGlobal::SelectionLayerList.append({"0002", 0, 1});
    ui::Grid grid;
    FillAttributeGrid(db(), indexText(), grid);
    ASSERT_EQ(grid.maxRows(), 2);
    EXPECT_EQ(grid.text(4, 1), "b");
    EXPECT_EQ(grid.text(4, 2), "c");
    // No selected feature of that layer: the header alone.
    modGlobal::SelectionLayerList.reset();
    modGlobal::SelectionLayerList.append({"0001", 0, 1});
    FillAttributeGrid(db(), std::to_string(other), grid);
    EXPECT_EQ(grid.maxRows(), 0);
    EXPECT_EQ(grid.text(4, 0), "名称");
    EXPECT_TRUE(grid.isColHidden(1));
}

// A text that isn't a layer index leaves the grid as it was and raises no box; 2 is past the one
// layer there is. A listed layer whose read fails raises a box instead.
TEST_F(AttributeRows, FillRefusesBadIndexesAndReportsFailures) {
    ui::MessageBoxRecorder boxes;
    ui::Grid grid;
    grid.setMaxCols(2);
    grid.setMaxRows(1);
    grid.setText(1, 1, "前の内容");
    for (const char* index : {"abc", "", "2"}) {
        FillAttributeGrid(db(), index, grid);
        EXPECT_EQ(grid.text(1, 1), "前の内容") << index;
    }
    EXPECT_TRUE(boxes.boxes().empty());
    // A layer whose table is missing: the error box, with the number.
    LayerEntry lost;
    lost.Code = "9999";
    const int index = modGlobal::Layers.append(lost);
    FillAttributeGrid(db(), std::to_string(index), grid);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("(3078)"), std::string::npos);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    EXPECT_TRUE(grid.redraw());
    // An empty table: the field names, no rows.
    FillAttributeGrid(db(), indexText(), grid);
    EXPECT_EQ(grid.maxRows(), 0);
    EXPECT_EQ(grid.maxCols(), 6);
    EXPECT_EQ(grid.text(5, 0), "面積");
}

std::string cp932(const std::string& utf8) { return *text::utf8ToCp932(utf8); }

// The given title is the first line. In the header row the three key columns have no caption,
// which leaves three bare commas. A comma or a quote puts the cell in quotes, with inner quotes
// doubled.
TEST_F(AttributeRows, CsvIsCp932WithCrLfAndQuotesOnlyWhereNeeded) {
    addRow("0001", 0, 1, {"東京,都", "say \"hi\"", "㎡"});
    addRow("0001", 0, 2, {"plain", "1", ""});
    ui::Grid grid;
    FillAttributeGrid(db(), indexText(), grid);
    const auto file = dir / "out.csv";
    EXPECT_TRUE(WriteGridCsv(file, grid, "0001,層0001"));
    const std::string expected = cp932(
        "0001,層0001\r\n"
        ",,,名称,面積,URL\r\n"
        "0001,0,1,\"東京,都\",\"say \"\"hi\"\"\",㎡\r\n"
        "0001,0,2,plain,1,\r\n");
    EXPECT_EQ(test::readFile(file), expected);

    // An outside reader sees six fields on every row.
    const std::string script =
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],encoding='cp932',newline='')))\n"
        "print(' '.join(str(len(r)) for r in rows[1:]), rows[2][3], rows[2][4], sep='|')\n";
    // rows[1:] leaves out the title line, which has two fields, so the three sixes stand for the
    // header and the two data rows. rows[2] is the first data row.
    test::writeFile(dir / "count.py", script);
    const std::string cmd = "python3 '" + (dir / "count.py").string() + "' '" + file.string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {};
    const std::string out(buf, fread(buf, 1, sizeof buf - 1, p));
    pclose(p);
    EXPECT_EQ(out, "6 6 6|東京,都|say \"hi\"\n");

    // Back in through the CSV import, the value keeps its comma and its quotes.
    ASSERT_TRUE(modLinkTable::ImportTextTable(db(), file, "Lnk_戻し", true));
    // The header flag drops the title line, so the caption line becomes No 1 and the first data
    // row No 2. 名称 and 面積 are fields four and five, after the keys. The two-field title can't have
    // set the column count.
    EXPECT_EQ(query("SELECT [項目004], [項目005] FROM [Lnk_戻し] WHERE [No]=2"),
              (std::vector<std::string>{"東京,都|say \"hi\""}));
}

TEST_F(AttributeRows, CsvOfAnEmptyGridAndUnwritablePaths) {
    ui::Grid grid;
    FillAttributeGrid(db(), indexText(), grid);
    const auto file = dir / "empty.csv";
    WriteGridCsv(file, grid, "頭");
    EXPECT_EQ(test::readFile(file), cp932("頭\r\n,,,名称,面積,URL\r\n"));
    EXPECT_THROW(WriteGridCsv(dir / "none" / "x.csv", grid, "頭"), std::runtime_error);
    // Text without a CP932 form leaves no half-written file.
    grid.setMaxRows(1);
    grid.setText(4, 1, "😀");
    EXPECT_THROW(WriteGridCsv(dir / "emoji.csv", grid, "頭"), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(dir / "emoji.csv"));
}

}  // namespace

namespace {

// The rows as one line each: group/id, held mark, cells.
std::vector<std::string> rowLines(const dorn::AttributeRows& rows) {
    // Rows and cells count from 0 here and the cells hold just the fields, unlike the grid, which
    // counts from 1 and starts with the keys.
    std::vector<std::string> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        std::string line = std::to_string(rows.key(r).group) + "/" + std::to_string(rows.key(r).datId) +
                           (rows.selected(r) ? "*" : "");
        for (int c = 0; c < rows.columns(); ++c) line += "|" + std::string(rows.cell(r, c));
        out.push_back(line);
    }
    return out;
}

// The first two cases differ only in SelectionFilterOn and give the same rows. selectedOnly drops
// the unselected rows, while the star marks chosen ones in either mode. The entry for 0002 has the
// numbers of row 0/1 of this layer, which must stay unmarked.
TEST_F(AttributeRows, ReadTakesTheFilterItIsGivenNotTheProgramsSwitch) {
    addRow("0001", 1, 1, {"a", "1", nullptr});
    addRow("0001", 0, 2, {"b", "", "http://x"});
    addRow("0001", 0, 1, {"c", "3", "z"});
    Table<SelectedFeature> chosen;
    chosen.append({"0001", 0, 2});
    chosen.append({"0001", 1, 1});
    chosen.append({"0002", 0, 1});
    struct Case {
        bool programFilter;
        bool selectedOnly;
        std::vector<std::string> lines;
    } cases[] = {
        {false, false, {"0/1|c|3|z", "0/2*|b||http://x", "1/1*|a|1|0"}},
        {true, false, {"0/1|c|3|z", "0/2*|b||http://x", "1/1*|a|1|0"}},
        {false, true, {"0/2*|b||http://x", "1/1*|a|1|0"}},
    };
    for (const auto& c : cases) {
        modGlobal::SelectionFilterOn = c.programFilter;
        const auto rows = ReadAttributeRows(db(), indexText(), RowFilter{c.selectedOnly, &chosen, nullptr});
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->code, "0001");
        EXPECT_EQ(rows->header, (std::vector<std::string>{"名称", "面積", "URL"}));
        EXPECT_EQ(rowLines(*rows), c.lines) << c.programFilter << c.selectedOnly;
    }
    modGlobal::SelectionFilterOn = false;
    EXPECT_FALSE(ReadAttributeRows(db(), "abc", RowFilter::All()));
    EXPECT_FALSE(ReadAttributeRows(db(), std::to_string(layer + 1), RowFilter::All()));
    // Text that isn't a number and an index past the end give no result, but a negative index
    // throws.
    EXPECT_THROW(ReadAttributeRows(db(), "-1", RowFilter::All()), std::exception);
}

// Both writers have to agree byte for byte, including on a cell with a line break and on a Null,
// which the rows hold as 0.
TEST_F(AttributeRows, RowsCsvIsTheGridCsvOfTheSameRows) {
    addRow("0001", 0, 1, {"東京,都", "say \"hi\"", "二\n行"});
    addRow("0001", 2, 5, {nullptr, "1", ""});
    const auto rows = ReadAttributeRows(db(), indexText(), RowFilter::All());
    ASSERT_TRUE(rows);
    ui::Grid grid;
    attributerows::ShowRows(*rows, grid);
    attributerows::WriteRowsCsv(dir / "rows.csv", *rows, "0001,層");
    WriteGridCsv(dir / "grid.csv", grid, "0001,層");
    EXPECT_EQ(test::readFile(dir / "rows.csv"), test::readFile(dir / "grid.csv"));
    // Reordered rows carry their keys and marks along.
    const auto back = rows->reordered({1, 0});
    // Each number in the order names the old row for that place, so {1, 0} puts row 2/5 first; its
    // Null 名称 reads as 0.
    EXPECT_EQ(back.key(0).datId, 5);
    EXPECT_EQ(back.cell(1, 0), "東京,都");
    EXPECT_EQ(back.cell(0, 0), "0");
}

}  // namespace
