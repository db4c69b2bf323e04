#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "common/ui/formdriver.h"
#include "common/ui/grid.h"

using namespace dorn::ui;

namespace {

// A shown grid of rows x cols with "rNcM" texts, so cells have places for the mouse.
struct GridFixture : ::testing::Test {
    Grid grid;
    void fill(int cols, int rows) {
        grid.setMaxCols(cols);
        grid.setMaxRows(rows);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) grid.setText(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    void SetUp() override {
        grid.resize(700, 400);
        grid.show();
    }
    QStringList column(int col) const {
        QStringList out;
        for (int r = 1; r <= grid.maxRows(); ++r) out.push_back(grid.text(col, r));
        return out;
    }
};

}  // namespace

TEST_F(GridFixture, CountsKeepTheCellsThatRemain) {
    struct Case {
        int cols, rows;
        const char* r1c1;  // expected texts after the change
        const char* r2c2;
        const char* r3c3;
    } cases[] = {
        {3, 5, "r1c1", "r2c2", "r3c3"},  // grow: old cells stay, new ones empty
        {2, 2, "r1c1", "r2c2", ""},      // shrink both
        {3, 3, "r1c1", "r2c2", ""},      // grow back: the removed cells do not come back
        {0, 3, "", "", ""},              // 0 columns removes every column
    };
    fill(3, 3);
    for (const auto& c : cases) {
        grid.setMaxCols(c.cols);
        grid.setMaxRows(c.rows);
        EXPECT_EQ(grid.maxCols(), c.cols);
        EXPECT_EQ(grid.maxRows(), c.rows);
        EXPECT_EQ(grid.text(1, 1), c.r1c1) << c.cols << "x" << c.rows;
        EXPECT_EQ(grid.text(2, 2), c.r2c2) << c.cols << "x" << c.rows;
        EXPECT_EQ(grid.text(3, 3), c.r3c3) << c.cols << "x" << c.rows;
    }
    grid.setMaxCols(2);
    grid.setText(1, 0, "名称");
    grid.setMaxRows(0);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.text(1, 0), "名称");  // the header row stays
    EXPECT_EQ(grid.text(1, 1), "");      // reads outside the counts give ""
    grid.setText(1, 1, "x");             // and writes are ignored
    grid.setMaxRows(1);
    EXPECT_EQ(grid.text(1, 1), "");
}

TEST_F(GridFixture, HeadersAreRowZeroAndColumnZero) {
    fill(2, 2);
    grid.setText(1, 0, "集計対象");
    grid.setText(0, 2, "二");
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "集計対象");
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "B");
    EXPECT_EQ(grid.model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
    EXPECT_EQ(grid.model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "二");
}

TEST_F(GridFixture, ChangeComesFromUserEditsOnly) {
    fill(3, 3);
    grid.setComboList(CellRange(3, -1, 3, -1), "＝\t＜\t＞");
    QSignalSpy change(&grid, &Grid::Change);
    QSignalSpy pick(&grid, &Grid::ComboSelChange);

    grid.setText(1, 1, "from code");
    grid.setComboIndex(3, 1, 1);
    grid.pasteText("a\tb\r\n");
    EXPECT_EQ(change.count(), 0);

    ASSERT_TRUE(driver::typeIntoCell(grid, 2, 2, "typed"));
    EXPECT_EQ(grid.text(2, 2), "typed");
    ASSERT_EQ(change.count(), 1);
    EXPECT_EQ(change[0], (QVariantList{2, 2}));

    ASSERT_TRUE(driver::pickListItem(grid, 3, 2, 2));
    EXPECT_EQ(grid.text(3, 2), "＞");
    EXPECT_EQ(grid.comboIndex(3, 2), 2);
    ASSERT_EQ(pick.count(), 1);
    EXPECT_EQ(pick[0], (QVariantList{3, 2}));
    EXPECT_EQ(change.count(), 2);

    // Typing the same text again changes nothing.
    ASSERT_TRUE(driver::typeIntoCell(grid, 2, 2, "typed"));
    EXPECT_EQ(change.count(), 2);
}

// The condition grid's flow: a field picked in column 1 moves the cursor to column 2,
// gives it its operators, and a pick on the last row appends a row, all from the handlers.
TEST_F(GridFixture, HandlersMayMoveTheCursorAndGrowTheGridDuringAnEdit) {
    grid.setMaxCols(2);
    grid.setMaxRows(1);
    grid.setComboList(CellRange(1, 1), "氏名\t面積");
    int picks = 0, changes = 0;
    QObject::connect(&grid, &Grid::ComboSelChange, [&](int col, int row) {
        ++picks;
        grid.setActiveCell(col, row);
        const int field = grid.comboIndex(1, row);
        grid.setActiveCell(2, row);
        grid.setComboList(CellRange(2, row), field == 1 ? "＝\t＜\t＞" : "＝");
        grid.setComboIndex(2, row, 0);
    });
    QObject::connect(&grid, &Grid::Change, [&](int, int row) {
        ++changes;
        if (row == grid.maxRows()) {
            grid.appendRows();
            grid.setComboList(CellRange(1, grid.maxRows()), "氏名\t面積");
        }
    });
    ASSERT_TRUE(driver::pickListItem(grid, 1, 1, 1));
    QApplication::processEvents();
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(grid.activeCol(), 2);
    EXPECT_EQ(grid.comboItems(2, 1).size(), 3);
    EXPECT_EQ(grid.text(2, 1), "＝");
    EXPECT_EQ(grid.maxRows(), 2);
    EXPECT_EQ(grid.comboItems(1, 2), (QStringList{"氏名", "面積"}));
    ASSERT_TRUE(driver::pickListItem(grid, 1, 2, 0));
    EXPECT_EQ(grid.comboItems(2, 2), QStringList{"＝"});
    EXPECT_EQ(grid.maxRows(), 3);
}

TEST_F(GridFixture, LeaveCellAndLeaveRowComeBeforeTheMoveAndCanKeepTheCell) {
    fill(3, 3);
    grid.setActiveCell(1, 1);
    std::vector<std::array<int, 4>> leaves;
    std::vector<std::array<int, 2>> rows;
    bool refuse = true;
    QObject::connect(&grid, &Grid::LeaveCell, [&](int c, int r, int nc, int nr, bool* cancel) {
        EXPECT_EQ(grid.activeCol(), c);  // raised before the cursor moves
        EXPECT_EQ(grid.activeRow(), r);
        leaves.push_back({c, r, nc, nr});
        if (refuse && nr >= 0) *cancel = true;
    });
    QObject::connect(&grid, &Grid::LeaveRow, [&](int r, int nr, bool*) { rows.push_back({r, nr}); });

    EXPECT_FALSE(driver::clickCell(grid, 2, 3));
    EXPECT_EQ(grid.activeCol(), 1);
    EXPECT_EQ(grid.activeRow(), 1);
    driver::pressKey(grid, Qt::Key_Down);
    EXPECT_EQ(grid.activeRow(), 1);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0], (std::array<int, 4>{1, 1, 2, 3}));
    EXPECT_EQ(leaves[1], (std::array<int, 4>{1, 1, 1, 2}));
    EXPECT_TRUE(rows.empty());  // a cancelled LeaveCell stops before LeaveRow

    refuse = false;
    EXPECT_TRUE(driver::clickCell(grid, 2, 1));  // same row: no LeaveRow
    EXPECT_TRUE(rows.empty());
    driver::pressKey(grid, Qt::Key_Down);
    EXPECT_EQ(grid.activeRow(), 2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::array<int, 2>{1, 2}));

    // Moves by code raise nothing.
    leaves.clear();
    grid.setActiveCell(3, 3);
    EXPECT_TRUE(leaves.empty());
    EXPECT_EQ(grid.activeCol(), 3);
}

TEST_F(GridFixture, LeavingTheGridGivesNewRowMinusOne) {
    fill(2, 2);
    QLineEdit other;
    other.show();
    grid.activateWindow();
    grid.setFocus();
    QApplication::processEvents();
    grid.setActiveCell(2, 1);
    std::vector<std::array<int, 4>> leaves;
    std::vector<std::array<int, 2>> rows;
    QObject::connect(&grid, &Grid::LeaveCell, [&](int c, int r, int nc, int nr, bool*) { leaves.push_back({c, r, nc, nr}); });
    QObject::connect(&grid, &Grid::LeaveRow, [&](int r, int nr, bool*) { rows.push_back({r, nr}); });
    // The grid's own editor keeps the focus inside.
    ASSERT_TRUE(driver::typeIntoCell(grid, 2, 1, "x"));
    EXPECT_TRUE(leaves.empty());
    other.activateWindow();
    other.setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &other);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0], (std::array<int, 4>{2, 1, -1, -1}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::array<int, 2>{1, -1}));
}

TEST_F(GridFixture, IntegerCellsShowTheStoredTextAndRefuseOtherTyping) {
    fill(1, 4);
    grid.setInteger(CellRange::column(1));
    const char* texts[] = {"007", "123456789012", "1.50", "-3"};
    for (int r = 1; r <= 4; ++r) grid.setText(1, r, texts[r - 1]);
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(grid.text(1, r), texts[r - 1]);
        EXPECT_EQ(grid.model()->index(r - 1, 0).data(Qt::DisplayRole).toString(), texts[r - 1]);
    }
    EXPECT_TRUE(grid.model()->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    ASSERT_TRUE(driver::typeIntoCell(grid, 1, 2, "12a.5"));
    EXPECT_EQ(grid.text(1, 2), "125");  // letters and the point never get in
}

TEST_F(GridFixture, FloatCellsShowTheirDecimalsAndKeepTheirRange) {
    fill(1, 3);
    grid.setFloat(CellRange::column(1), 6, 0, 150);
    grid.setText(1, 1, "12.5");
    EXPECT_EQ(grid.model()->index(0, 0).data(Qt::DisplayRole).toString(), "12.500000");
    EXPECT_EQ(grid.text(1, 1), "12.5");
    ASSERT_TRUE(driver::typeIntoCell(grid, 1, 2, "149.25"));
    EXPECT_EQ(grid.text(1, 2), "149.250000");
    ASSERT_TRUE(driver::typeIntoCell(grid, 1, 3, "151"));  // the last digit is refused
    EXPECT_EQ(grid.text(1, 3), "15.000000");
    ASSERT_TRUE(driver::typeIntoCell(grid, 1, 3, "-1"));
    EXPECT_EQ(grid.text(1, 3), "1.000000");  // no minus sign below a minimum of 0
}

TEST_F(GridFixture, ListCellsGiveMinusOneWithoutAChoice) {
    fill(2, 2);
    grid.setComboList(CellRange(1, 1), "氏名\t住所\t電話");
    grid.setText(1, 1, "");
    EXPECT_EQ(grid.comboIndex(1, 1), -1);
    EXPECT_EQ(grid.comboItems(1, 1), (QStringList{"氏名", "住所", "電話"}));
    grid.setComboIndex(1, 1, 2);
    EXPECT_EQ(grid.text(1, 1), "電話");
    EXPECT_EQ(grid.comboIndex(1, 1), 2);
    grid.setText(1, 1, "住所");
    EXPECT_EQ(grid.comboIndex(1, 1), 1);
    // A new list keeps the text; the index follows it, -1 when it is not an item.
    grid.setComboList(CellRange(1, 1), "＝");
    EXPECT_EQ(grid.comboIndex(1, 1), -1);
    grid.setComboIndex(1, 1, 0);
    EXPECT_EQ(grid.text(1, 1), "＝");
    grid.setComboIndex(1, 1, -1);
    EXPECT_EQ(grid.text(1, 1), "");
    EXPECT_EQ(grid.comboIndex(2, 2), -1);  // not a list cell
}

TEST_F(GridFixture, ButtonsLocksAndStaticCells) {
    fill(3, 2);
    grid.setButton(CellRange::column(3), "...");
    grid.setStaticText(CellRange(1, 1));
    grid.setLocked(CellRange(2, 1), true);
    QSignalSpy button(&grid, &Grid::ButtonClicked);
    QSignalSpy click(&grid, &Grid::Click);
    ASSERT_TRUE(driver::clickCell(grid, 3, 2));
    ASSERT_EQ(button.count(), 1);
    EXPECT_EQ(button[0], (QVariantList{3, 2, 0}));
    EXPECT_EQ(click.count(), 1);
    EXPECT_EQ(grid.activeRow(), 2);  // the button's row becomes the active row
    EXPECT_FALSE(driver::typeIntoCell(grid, 1, 1, "x"));
    EXPECT_FALSE(driver::typeIntoCell(grid, 2, 1, "x"));
    EXPECT_FALSE(driver::typeIntoCell(grid, 3, 1, "x"));
    grid.setLocked(CellRange(2, 1), false);
    EXPECT_TRUE(driver::typeIntoCell(grid, 2, 1, "x"));
    grid.setLocked(CellRange::column(3), true);
    driver::clickCell(grid, 3, 1);
    EXPECT_EQ(button.count(), 1);  // a locked button does not press
}

TEST_F(GridFixture, FormatsReadBackAndFollowTheColumnIntoNewRows) {
    fill(2, 2);
    const QColor blue(0, 0, 255), cyan(192, 255, 255);
    grid.setForeColor(CellRange(1, 2), blue);
    grid.setBackColor(CellRange(1, -1, 2, -1), cyan);
    grid.setUnderline(CellRange(1, 2), true);
    grid.setAlignment(CellRange::column(2), CellAlign::Center);
    grid.setInteger(CellRange::column(2));
    EXPECT_EQ(grid.foreColor(1, 2), blue);
    EXPECT_EQ(grid.foreColor(2, 2), grid.palette().color(QPalette::Text));
    EXPECT_TRUE(grid.isUnderlined(1, 2));
    EXPECT_FALSE(grid.isUnderlined(1, 1));
    grid.setMaxRows(4);
    EXPECT_EQ(grid.backColor(1, 4), cyan);
    EXPECT_EQ(grid.alignment(2, 4), CellAlign::Center);
    EXPECT_EQ(grid.cellKind(2, 4), CellKind::Integer);
    EXPECT_EQ(grid.cellKind(1, 4), CellKind::Edit);
    EXPECT_NE(grid.foreColor(1, 4), blue);  // a per-cell format stays with its cell
    // Rows in storage the grid takes on as it grows far, and again after it shrank.
    for (const int rows : {1000, 3, 300}) {
        grid.setMaxRows(rows);
        EXPECT_EQ(grid.backColor(1, rows), cyan) << rows;
        EXPECT_EQ(grid.cellKind(2, rows), CellKind::Integer) << rows;
        EXPECT_EQ(grid.cellKind(1, rows), CellKind::Edit) << rows;
        EXPECT_EQ(grid.text(1, rows), "") << rows;
    }
    grid.setMaxRows(4);
    grid.setForeColor(CellRange(1, 2), QColor());
    EXPECT_EQ(grid.foreColor(1, 2), grid.palette().color(QPalette::Text));

    grid.clear();
    EXPECT_EQ(grid.text(1, 1), "");
    EXPECT_EQ(grid.backColor(1, 1), grid.palette().color(QPalette::Base));
    EXPECT_EQ(grid.cellKind(2, 1), CellKind::Edit);
    EXPECT_EQ(grid.maxRows(), 4);
}

TEST_F(GridFixture, DeletedRowsAndColumnsCloseUpAndKeepTheCounts) {
    fill(3, 4);
    grid.setForeColor(CellRange(1, 3), Qt::red);
    grid.deleteRows(2);
    EXPECT_EQ(grid.maxRows(), 4);
    EXPECT_EQ(column(1), (QStringList{"r1c1", "r3c1", "r4c1", ""}));
    EXPECT_EQ(grid.foreColor(1, 2), QColor(Qt::red));  // formats move with their cells
    grid.deleteCols(1);
    EXPECT_EQ(grid.maxCols(), 3);
    EXPECT_EQ(driver::rowTexts(grid, 1), (QStringList{"r1c2", "r1c3", ""}));
    grid.appendRows();
    grid.appendCols(2);
    EXPECT_EQ(grid.maxRows(), 5);
    EXPECT_EQ(grid.maxCols(), 5);
}

// Texts of every length a cell holds, in place or shared, through the moves of counts,
// deletes and sorts; UTF-8 reads as Qt's decoder reads it, malformed bytes included.
TEST_F(GridFixture, TextsOfAnyLengthAndUtf8SurviveEveryMove) {
    const QByteArray utf8[] = {
        "",
        "a",
        "123456789012",  // as long as a cell holds in place
        "1234567890123",  // one longer
        "名前12345",
        "区分区分区分区分区分区分",  // twelve three-byte characters
        "区分区分区分区分区分区分区",  // thirteen
        "\xc3\xa9t\xc3\xa9",  // two-byte sequences
        "\xf0\x9f\x98\x80x",  // outside the BMP: a surrogate pair
        "a\xff" "b",  // malformed bytes
        "\xe6\x97",  // a cut sequence
        "\xc0\xaf",  // an overlong form
        "\xed\xa0\x80",  // an encoded surrogate
        "\xef\xbb\xbf" "BOM",  // a byte-order mark
        QByteArray("a\0b", 3),  // a NUL
        QByteArray(300, 'x'),
    };
    const int n = int(std::size(utf8));
    grid.setMaxCols(3);
    grid.setMaxRows(n);
    for (int r = 1; r <= n; ++r) {
        const std::string_view v(utf8[r - 1].constData(), std::size_t(utf8[r - 1].size()));
        grid.setTextUtf8(1, r, v);
        grid.setText(2, r, QString::fromUtf8(utf8[r - 1]));
        grid.setText(3, r, QString::number(n - r));
    }
    auto expected = [&](int order) { return QString::fromUtf8(utf8[order]); };
    for (int r = 1; r <= n; ++r) {
        EXPECT_EQ(grid.text(1, r), expected(r - 1)) << r;
        EXPECT_EQ(grid.text(2, r), expected(r - 1)) << r;
    }
    grid.setInteger(CellRange::column(3));
    grid.sortBlock(-1, -1, -1, -1, {{3, true}});  // reverses the rows
    grid.appendCols();                             // moves every cell to a wider store
    grid.deleteCols(2);
    for (int r = 1; r <= n; ++r) {
        EXPECT_EQ(grid.text(1, r), expected(n - r)) << r;
        EXPECT_EQ(grid.text(2, r), QString::number(r - 1)) << r;
    }
    grid.deleteRows(1, 2);
    grid.appendRows(5000);  // a store that grows again moves the texts once more
    EXPECT_EQ(grid.text(1, 1), expected(n - 3));
    EXPECT_EQ(grid.text(1, n - 2), expected(0));
    EXPECT_EQ(grid.text(1, n - 1), "");
    // A whole row at once, as cell by cell; a text past the last column is left out.
    ASSERT_EQ(grid.maxCols(), 4);
    const std::string_view row[] = {"名前12345", "", "1234567890123", "\xe6\x97", "past the last column"};
    grid.setRowUtf8(1, 2, row);
    EXPECT_EQ(driver::rowTexts(grid, 2), (QStringList{"名前12345", "", "1234567890123", expected(10)}));
    grid.setRowUtf8(3, 3, std::span(row, 1));
    EXPECT_EQ(grid.text(3, 3), "名前12345");
    grid.setText(1, 1, QString(40, 'y'));  // a long text over a long one, then a short one
    grid.setText(1, 1, "z");
    EXPECT_EQ(grid.text(1, 1), "z");

    // Sorted on texts set from UTF-8, in every way a cell holds them: as Qt orders them.
    grid.setMaxRows(n);
    QStringList sorted;
    for (int r = 1; r <= n; ++r) {
        grid.setTextUtf8(1, r, std::string_view(utf8[r - 1].constData(), std::size_t(utf8[r - 1].size())));
        sorted.push_back(expected(r - 1));
    }
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    grid.sortBlock(-1, -1, -1, -1, {{1, true}});
    EXPECT_EQ(column(1), sorted);
}

// A large grid's cells lie in storage that is given back as it shrinks and taken again by
// the next large grid: whatever they held before, new rows start empty in their column's
// format, and every text, held in place, as UTF-8 or at length, reads back.
TEST(GridStorage, LargeGridsThatShrinkGrowAndFollowEachOtherStartFromEmptyCells) {
    const QString longText(40, QChar(u'長'));
    auto fill = [&](Grid& g, int rows) {
        g.setMaxCols(3);
        g.setMaxRows(rows);
        for (const int r : {2049, rows}) EXPECT_EQ(g.text(3, r), "") << r;
        for (int r = 1; r <= rows; ++r) {
            g.setText(1, r, QString::number(r));
            g.setTextUtf8(2, r, "名前" + std::to_string(r));
            g.setText(3, r, longText);
        }
    };
    constexpr int kRows = 20000;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Grid g;
        g.setRedraw(false);
        fill(g, kRows);
        g.setInteger(CellRange::column(1));
        for (const int r : {1, 2048, 2049, kRows}) {
            EXPECT_EQ(g.text(1, r), QString::number(r));
            EXPECT_EQ(g.text(2, r), QString::fromStdString("名前" + std::to_string(r)));
            EXPECT_EQ(g.text(3, r), longText);
        }
        g.setMaxRows(10);
        g.setMaxRows(kRows);
        for (const int r : {11, 2049, kRows}) {
            EXPECT_EQ(g.text(2, r), "") << r;
            EXPECT_EQ(g.text(3, r), "") << r;
            EXPECT_EQ(g.cellKind(1, r), CellKind::Integer) << r;
        }
        g.setMaxCols(4);  // every cell moves to wider storage
        EXPECT_EQ(g.text(3, 5), longText);
        EXPECT_EQ(g.text(2, 7), "名前7");
        g.setRedraw(true);
    }
}

TEST_F(GridFixture, BlockSortIsStableAndNumericOnIntegerColumns) {
    struct Row {
        const char *key, *num, *tag;
    } rows[] = {{"b", "10", "1"}, {"a", "9", "2"}, {"b", "9", "3"}, {"a", "10", "4"}, {"b", "", "5"}, {"a", "9", "6"}};
    grid.setMaxCols(4);
    grid.setMaxRows(6);
    grid.setInteger(CellRange::column(2));
    grid.setColWidth(3, 0);  // a hidden column moves with its row
    for (int r = 0; r < 6; ++r) {
        grid.setText(1, r + 1, rows[r].key);
        grid.setText(2, r + 1, rows[r].num);
        grid.setText(3, r + 1, rows[r].tag);
        grid.setText(4, r + 1, rows[r].num);  // text column: "10" sorts before "9"
    }
    grid.setText(0, 1, "keep");  // row headers stay in place

    struct Case {
        std::vector<SortKey> keys;
        const char* tags;
    } cases[] = {
        {{{1, true}, {2, true}}, "2,6,4,3,1,5"},
        {{{2, true}}, "2,6,3,4,1,5"},          // numbers before the empty cell; equal keys keep their order
        {{{4, true}}, "5,4,1,2,6,3"},          // as text: "" < "10" < "9"
        {{{1, false}, {2, false}}, "5,1,3,4,2,6"},
        {{{0, true}}, "5,1,3,4,2,6"},          // column 0 alone sorts nothing
    };
    for (const auto& c : cases) {
        grid.sortBlock(-1, -1, -1, -1, c.keys);
        EXPECT_EQ(column(3).join(','), c.tags);
        for (int r = 1; r <= 6; ++r) EXPECT_EQ(grid.text(2, r), grid.text(4, r));  // rows stay whole
    }
    EXPECT_EQ(grid.text(0, 1), "keep");
}

TEST_F(GridFixture, BlockSortMovesOnlyTheBlock) {
    fill(3, 4);
    grid.sortBlock(1, 2, 2, 4, {{1, false}});
    EXPECT_EQ(column(1), (QStringList{"r1c1", "r4c1", "r3c1", "r2c1"}));
    EXPECT_EQ(column(2), (QStringList{"r1c2", "r4c2", "r3c2", "r2c2"}));
    EXPECT_EQ(column(3), (QStringList{"r1c3", "r2c3", "r3c3", "r4c3"}));
    grid.sortBlock(1, 1, 2, 4, {{3, true}});  // a key outside the block sorts nothing
    EXPECT_EQ(column(1), (QStringList{"r1c1", "r4c1", "r3c1", "r2c1"}));
}

TEST_F(GridFixture, CopyGivesTabsAndCrLfThatPasteReadsBack) {
    fill(4, 3);
    grid.setText(2, 2, "日本語");
    grid.setColWidth(2, 0);
    grid.setText(1, 0, "名");
    grid.setText(2, 0, "所");
    grid.setSelBlock(1, 0, 3, 2);  // the header row, a hidden column and two data rows
    EXPECT_TRUE(grid.isBlockSelected());
    EXPECT_EQ(grid.selBlockRow(), 0);
    EXPECT_EQ(grid.selBlockCol2(), 3);
    const QString copied = grid.blockText();
    EXPECT_EQ(copied, "名\t所\t\r\nr1c1\tr1c2\tr1c3\r\nr2c1\t日本語\tr2c3\r\n");
    grid.clipboardCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), copied);

    Grid other;
    other.setMaxCols(3);
    other.setMaxRows(2);  // the header line has no row here: the paste stops at the count
    other.setActiveCell(1, 1);
    other.pasteText(copied);
    EXPECT_EQ(driver::rowTexts(other, 1), (QStringList{"名", "所", ""}));
    EXPECT_EQ(driver::rowTexts(other, 2), (QStringList{"r1c1", "r1c2", "r1c3"}));

    // A last line without CR LF is pasted too; columns past the count are dropped.
    other.setActiveCell(2, 1);
    other.pasteText("x\ty\tz\r\nlast");
    EXPECT_EQ(driver::rowTexts(other, 1), (QStringList{"名", "x", "y"}));
    EXPECT_EQ(other.text(2, 2), "last");
}

TEST_F(GridFixture, PasteSkipsCellsTheUserCouldNotType) {
    fill(3, 1);
    grid.setLocked(CellRange(1, 1), true);
    grid.setInteger(CellRange(2, 1));
    grid.setActiveCell(1, 1);
    grid.pasteText("a\t1.5\tc");
    EXPECT_EQ(driver::rowTexts(grid, 1), (QStringList{"r1c1", "r1c2", "c"}));
}

TEST_F(GridFixture, CtrlVRaisesKeyDownBeforeThePaste) {
    fill(2, 1);
    grid.setActiveCell(1, 1);
    QGuiApplication::clipboard()->setText("1\t2\r\n3\t4\r\n5\t6");
    std::vector<std::array<int, 2>> keys;
    QObject::connect(&grid, &Grid::KeyDown, [&](int code, int shift) {
        keys.push_back({code, shift});
        if (code == 86 && shift == 2) grid.setMaxRows(3);  // the handler sizes the grid first
    });
    driver::pressKey(grid, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], (std::array<int, 2>{86, 2}));
    EXPECT_EQ(driver::rowTexts(grid, 3), (QStringList{"5", "6"}));
}

TEST_F(GridFixture, RedrawSwitchKeepsActiveCellAndBlock) {
    fill(3, 5);
    grid.setActiveCell(2, 4);
    grid.setSelBlock(1, 2, 2, 3);
    grid.setRedraw(false);
    for (int r = 1; r <= 5; ++r) grid.setText(1, r, QString::number(r * 10));
    grid.setMaxRows(8);
    grid.setColWidth(3, 0);
    grid.setRedraw(true);
    EXPECT_EQ(grid.activeCol(), 2);
    EXPECT_EQ(grid.activeRow(), 4);
    EXPECT_TRUE(grid.isBlockSelected());
    EXPECT_EQ(grid.selBlockRow2(), 3);
    EXPECT_TRUE(grid.isColumnHidden(2));
    EXPECT_EQ(grid.model()->rowCount(), 8);
    EXPECT_EQ(grid.model()->index(4, 0).data().toString(), "50");
}

TEST_F(GridFixture, StateSetWhileRedrawIsOffShowsWhenItComesBack) {
    fill(2, 3);
    grid.setSelectMode(Grid::SelectMode::MultiRow);
    grid.setRowSelected(1, true);
    grid.setRedraw(false);
    grid.setMaxRows(6);
    grid.setActiveCell(2, 5);
    EXPECT_EQ(grid.activeRow(), 5);
    grid.setRowSelected(1, false);
    grid.setRowSelected(4, true);
    grid.setRowSelected(6, true);
    EXPECT_TRUE(grid.isRowSelected(4));
    EXPECT_FALSE(grid.isRowSelected(1));
    EXPECT_EQ(grid.selectedRowCount(), 2);
    grid.setMaxRows(5);  // row 6 goes, and its selection with it
    grid.setRedraw(true);
    EXPECT_EQ(grid.activeCol(), 2);
    EXPECT_EQ(grid.activeRow(), 5);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(4, 1));
    EXPECT_FALSE(grid.isRowSelected(1));
    EXPECT_TRUE(grid.isRowSelected(4));
    EXPECT_EQ(grid.selectedRowCount(), 1);
}

TEST_F(GridFixture, BlockSelectionByTheMouse) {
    fill(3, 4);
    driver::clickCell(grid, 1, 2);
    EXPECT_FALSE(grid.isBlockSelected());  // the active cell alone is no block
    EXPECT_EQ(grid.selBlockRow(), 2);
    driver::clickCell(grid, 3, 4, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(grid.isBlockSelected());
    EXPECT_EQ((std::array<int, 4>{grid.selBlockCol(), grid.selBlockRow(), grid.selBlockCol2(), grid.selBlockRow2()}),
              (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_TRUE(grid.isCellSelected(2, 3));
    EXPECT_FALSE(grid.isCellSelected(2, 1));
    EXPECT_TRUE(grid.isRowSelected(3));
    EXPECT_EQ(grid.selectedRowCount(), 3);
}

TEST_F(GridFixture, MultiRowSelectionTogglesRows) {
    fill(2, 5);
    grid.setSelectMode(Grid::SelectMode::MultiRow);
    driver::clickCell(grid, 1, 2);
    driver::clickCell(grid, 2, 4);
    driver::clickCell(grid, 1, 5);
    driver::clickCell(grid, 1, 5);  // a second click takes it off
    EXPECT_TRUE(grid.isRowSelected(2));
    EXPECT_FALSE(grid.isRowSelected(3));
    EXPECT_TRUE(grid.isRowSelected(4));
    EXPECT_FALSE(grid.isRowSelected(5));
    EXPECT_EQ(grid.selectedRowCount(), 2);
    EXPECT_EQ(grid.selBlockRow(), 2);
    EXPECT_EQ(grid.selBlockRow2(), 4);
    EXPECT_EQ(grid.blockText(), "r2c1\tr2c2\r\nr4c1\tr4c2\r\n");
    grid.setRowSelected(3, true);
    grid.setRowSelected(2, false);
    EXPECT_EQ(grid.selectedRowCount(), 2);
    grid.selectAllRows(true);
    EXPECT_EQ(grid.selectedRowCount(), 5);
    grid.selectAllRows(false);
    EXPECT_EQ(grid.selectedRowCount(), 0);
    EXPECT_FALSE(grid.isBlockSelected());
}

TEST_F(GridFixture, MouseEventsCarryButtonAndShift) {
    fill(2, 2);
    grid.setActiveCell(1, 1);
    QSignalSpy down(&grid, &Grid::MouseDown), up(&grid, &Grid::MouseUp), dbl(&grid, &Grid::DblClick);
    driver::clickCell(grid, 2, 2, Qt::RightButton, Qt::ShiftModifier);
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down[0][0].toInt(), 2);
    EXPECT_EQ(down[0][1].toInt(), 1);
    EXPECT_EQ(up.count(), 1);
    EXPECT_EQ(grid.activeRow(), 1);  // the right button opens menus, the cursor stays
    driver::doubleClickCell(grid, 2, 2);
    ASSERT_EQ(dbl.count(), 1);
    EXPECT_EQ(dbl[0], (QVariantList{2, 2}));
}

TEST_F(GridFixture, ColumnWidthsInCharacterUnits) {
    fill(3, 1);
    grid.setFontName("ＭＳ Ｐゴシック", 9);
    EXPECT_EQ(grid.font().family(), "IPAPGothic");
    grid.setColWidth(1, 16.12);
    EXPECT_DOUBLE_EQ(grid.colWidth(1), 16.12);
    EXPECT_GT(grid.columnWidth(0), grid.columnWidth(1));  // 16.12 units against the default 8
    grid.setColWidth(2, 0);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_TRUE(grid.isColHidden(2));
    grid.setColWidth(2, 2.25);
    EXPECT_FALSE(grid.isColumnHidden(1));
    // twips and units convert back and forth within a pixel.
    for (double u : {2.25, 12.0, 30.87}) EXPECT_NEAR(grid.twipsToColWidth(grid.colWidthToTwips(u)), u, 0.2);
}

TEST(GridPicturePlace, FitFlagsPlaceThePicture) {
    const QRectF cell(10, 20, 40, 20);
    struct Case {
        QSizeF picture;
        int fit;
        QRectF expected;
    } cases[] = {
        {{100, 50}, FitCentre | FitKeepAspect | FitStretch, {10, 20, 40, 20}},
        {{50, 50}, FitCentre | FitKeepAspect | FitStretch, {20, 20, 20, 20}},  // square: side bars
        {{10, 40}, FitCentre | FitKeepAspect | FitStretch, {27.5, 20, 5, 20}},
        {{10, 10}, FitStretch, {10, 20, 40, 20}},        // fills, proportions lost
        {{10, 10}, FitCentre, {25, 25, 10, 10}},         // natural size, centred
        {{10, 10}, 0, {10, 20, 10, 10}},                      // natural size at the corner
        {{60, 30}, FitCentre, {0, 15, 60, 30}},          // larger than the cell: overhangs
    };
    for (const auto& c : cases) EXPECT_EQ(placePicture(c.picture, cell, c.fit), c.expected) << c.fit;
}

namespace {
QImage solid(QSize size, QColor color) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    return img;
}
}  // namespace

TEST_F(GridFixture, PictureCellsShowTheirPictureMoveWithTheirRowsAndTakeNoTyping) {
    fill(2, 4);
    grid.setColWidth(1, 6);
    const QImage red = solid({8, 8}, Qt::red), blue = solid({8, 8}, Qt::blue);
    grid.setPicture(CellRange(1, 2), red, FitCentre | FitKeepAspect | FitStretch);
    grid.setPicture(CellRange(1, 3), blue);
    EXPECT_EQ(grid.cellKind(1, 2), CellKind::Picture);
    EXPECT_EQ(grid.cellPicture(1, 2).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(grid.pictureFit(1, 2), FitCentre | FitKeepAspect | FitStretch);
    EXPECT_TRUE(grid.cellPicture(1, 1).isNull());
    EXPECT_FALSE(driver::typeIntoCell(grid, 1, 2, "x"));
    grid.setActiveCell(1, 2);
    grid.pasteText("pasted\tb");
    EXPECT_EQ(grid.text(1, 2), "r2c1");  // the picture cell keeps its text
    EXPECT_EQ(grid.text(2, 2), "b");

    // On screen: the middle of the cell holds the picture's colour.
    QCoreApplication::processEvents();
    const QImage shot = grid.viewport()->grab().toImage();
    const QRect r2 = grid.cellRect(1, 2), r3 = grid.cellRect(1, 3);
    ASSERT_FALSE(r2.isEmpty());
    const qreal dpr = shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor((r2.center().toPointF() * dpr).toPoint()), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor((r3.center().toPointF() * dpr).toPoint()), QColor(Qt::blue));

    grid.deleteRows(2);
    EXPECT_EQ(grid.cellPicture(1, 2).pixelColor(0, 0), QColor(Qt::blue));  // row 3 moved up with its picture
    EXPECT_EQ(grid.cellKind(1, 4), CellKind::Edit);
    grid.setStaticText(CellRange(1, 2));
    EXPECT_TRUE(grid.cellPicture(1, 2).isNull());  // another kind drops the picture
}

TEST_F(GridFixture, OwnerDrawnCellsAreDrawnByTheFormAndTakeNoTyping) {
    fill(2, 3);
    grid.setOwnerDrawn(CellRange(1, 2), 2);
    grid.setOwnerDrawn(CellRange(1, 3), 3);
    EXPECT_EQ(grid.cellKind(1, 2), CellKind::OwnerDrawn);
    EXPECT_EQ(grid.drawStyle(1, 3), 3);
    EXPECT_EQ(grid.drawStyle(2, 3), 0);
    struct Call {
        QRect rect;
        int col, row, style;
    };
    std::vector<Call> calls;
    QObject::connect(&grid, &Grid::DrawCell, [&](QPainter* p, const QRect& r, int col, int row, int style) {
        calls.push_back({r, col, row, style});
        p->fillRect(r.adjusted(2, 2, -2, -2), style == 2 ? Qt::green : Qt::magenta);
    });
    const QImage shot = grid.viewport()->grab().toImage();
    ASSERT_GE(calls.size(), 2u);
    for (const auto& c : calls) {
        EXPECT_EQ(c.col, 1);
        EXPECT_EQ(c.style, c.row);
        EXPECT_EQ(c.rect, grid.cellRect(c.col, c.row));
    }
    const qreal dpr = shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor((grid.cellRect(1, 2).center().toPointF() * dpr).toPoint()), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor((grid.cellRect(1, 3).center().toPointF() * dpr).toPoint()), QColor(Qt::magenta));
    QSignalSpy dbl(&grid, &Grid::DblClick);
    driver::doubleClickCell(grid, 1, 2);
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_TRUE(grid.findChildren<QLineEdit*>().isEmpty());  // no editor opened
    EXPECT_FALSE(driver::typeIntoCell(grid, 1, 2, "x"));
}

TEST_F(GridFixture, CellFontsAndVerticalPlacesFollowTheirRangeAndNewRows) {
    fill(3, 2);
    grid.setFontName("ＭＳ Ｐゴシック", 10);
    const FontChoice own{"ＭＳ 明朝", 14, true, false, true, true};
    grid.setCellFont(CellRange(2, 1, 3, 1), own);
    grid.setCellFont(CellRange::column(1), FontChoice{"ＭＳ ゴシック", 8, false, true, false, false});
    grid.setVAlignment(CellRange(1, 2, 2, 2), CellVAlign::Bottom);
    EXPECT_EQ(grid.cellFont(2, 1), own);
    EXPECT_EQ(grid.cellFont(3, 1), own);
    EXPECT_FALSE(grid.hasCellFont(3, 2));
    EXPECT_EQ(grid.cellFont(3, 2), (FontChoice{"ＭＳ Ｐゴシック", 10}));  // the grid's own
    grid.appendRows();
    EXPECT_EQ(grid.cellFont(1, 3).name, "ＭＳ ゴシック");  // a column's font reaches rows added later
    EXPECT_TRUE(grid.cellFont(1, 3).italic);
    // What is drawn: the substitute face with the attributes, and the vertical place.
    const QFont drawn = grid.model()->index(0, 1).data(Qt::FontRole).value<QFont>();
    EXPECT_EQ(drawn.family(), "IPAMincho");
    EXPECT_TRUE(drawn.bold());
    EXPECT_TRUE(drawn.underline());
    EXPECT_TRUE(drawn.strikeOut());
    EXPECT_DOUBLE_EQ(drawn.pointSizeF(), 14);
    const auto align = [&](int col, int row) {
        return grid.model()->index(row - 1, col - 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignVertical_Mask;
    };
    EXPECT_EQ(align(1, 2), Qt::AlignBottom);
    EXPECT_EQ(align(3, 2), Qt::AlignVCenter);
    grid.setVAlignment(CellRange(3, 2), CellVAlign::Top);
    EXPECT_EQ(grid.vAlignment(3, 2), CellVAlign::Top);
    EXPECT_EQ(align(3, 2), Qt::AlignTop);
}

TEST_F(GridFixture, RowHeightsAndDraggedBordersReadBack) {
    fill(2, 3);
    const double d = grid.defaultRowHeight();
    EXPECT_EQ(grid.rowHeight(1), d);
    grid.setRowHeight(2, 2.5 * d);
    EXPECT_DOUBLE_EQ(grid.rowHeight(2), 2.5 * d);
    EXPECT_EQ(grid.rowViewportPosition(2) - grid.rowViewportPosition(1), std::lround(2.5 * d));
    // A new grid font changes the default, never a height that was given.
    grid.setFontName("ＭＳ Ｐゴシック", 20);
    EXPECT_GT(grid.defaultRowHeight(), d);
    EXPECT_DOUBLE_EQ(grid.rowHeight(2), 2.5 * d);
    EXPECT_EQ(grid.rowHeight(1), grid.defaultRowHeight());
    // Drawing off and on resets the view's sections; the heights come back.
    grid.setRedraw(false);
    grid.setRedraw(true);
    EXPECT_EQ(grid.rowViewportPosition(2) - grid.rowViewportPosition(1), std::lround(2.5 * d));
    // The user's drags: the header's own resize, as the mouse makes it.
    grid.setRowsResizable(true);
    grid.verticalHeader()->resizeSection(0, 61);
    EXPECT_EQ(grid.rowHeight(1), 61);
    const double before = grid.colWidth(2);
    grid.horizontalHeader()->resizeSection(1, grid.columnWidth(1) * 2);
    EXPECT_GT(grid.colWidth(2), 1.8 * before);
    // Heights go with their rows when rows are deleted.
    grid.deleteRows(1);
    EXPECT_DOUBLE_EQ(grid.rowHeight(1), 2.5 * d);
    EXPECT_EQ(grid.rowHeight(3), grid.defaultRowHeight());
}

TEST_F(GridFixture, BlocksClearTheirTextsAndPasteFromTheirCorner) {
    fill(3, 3);
    grid.setBackColor(CellRange(1, 1), Qt::red);
    grid.clearText(CellRange(1, 1, 2, 2));
    EXPECT_EQ(driver::rowTexts(grid, 1), (QStringList{"", "", "r1c3"}));
    EXPECT_EQ(driver::rowTexts(grid, 2), (QStringList{"", "", "r2c3"}));
    EXPECT_EQ(grid.backColor(1, 1), QColor(Qt::red));  // formats stay
    grid.setActiveCell(1, 1);
    grid.pasteText("a\tb\r\nc\td\r\n", 2, 2);
    EXPECT_EQ(driver::rowTexts(grid, 2), (QStringList{"", "a", "b"}));
    EXPECT_EQ(driver::rowTexts(grid, 3), (QStringList{"r3c1", "c", "d"}));  // cut at the counts
    grid.clearText(CellRange::column(3));
    EXPECT_EQ(column(3), (QStringList{"", "", ""}));
}
