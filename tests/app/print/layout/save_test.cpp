// Saving a layout: the rows each table gets, templates, a second save, a failure half way
// rolled back, and pictures copied into the shared folder without replacing another's.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QProcess>

#include <fstream>

#include "app/print/layout/frmPrintMain.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"
#include "app/startup/project_events.h"
#include "tests/app/print/layout/print_fixture.h"

namespace dorn::testing {
namespace {

using namespace printobjects;
namespace fs = std::filesystem;

// Each test fills an unshown editor with print objects, saves it through SavePrintLayout under a
// layout number and reads the rows back. The order in which add appends the objects becomes their
// Index. dump writes out the tables in this list for before-and-after comparisons, so a print
// table left out of it escapes them, while count looks at one layout number in one table. The
// m_Dirty and G::IsModified flags and the recorded message boxes show how a save ended.
constexpr const char* kTables[] = {"T_印刷",       "T_印刷レイヤ",   "T_印刷凡例",     "T_印刷凡例項目",
                                   "T_印刷テキスト", "T_印刷表",       "T_印刷表項目",   "T_印刷画像",
                                   "T_印刷写真票",   "T_印刷写真票ヘッダ", "T_印刷ライン",   "T_印刷ライン座標",
                                   "T_印刷矩形",     "T_印刷方位",     "T_印刷縮尺"};

class SaveLayout : public PrintFixture {
protected:

    void SetUp() override {
        PrintFixture::SetUp();
        G::MainTitle = "Dorn";
        // Added before LoadPrintLayers reads the layers: with the three raster layers it makes the
        // four T_印刷レイヤ rows a save writes.
        addLayer("A", 1);
        editor = std::make_unique<frmPrintMain>();
        editor->m_Layout.Visibility = modPrint::LoadPrintLayers(false, 0);
        editor->m_Layout.Name = "北地区";
        editor->m_Layout.X = 1234.5;
        editor->m_Layout.Y = -77.25;
        editor->m_Layout.Zoom = vb::Currency::fromDouble(2500);
        editor->ClearMargin();
        // Cleared last, so a test that finds G::IsModified set knows the save set it.
        SetModified(false);
    }
    void TearDown() override {
        // Released before the base TearDown, which then finds no editor to close, and while the
        // services it frees still exist.
        editor.reset();
        PrintFixture::TearDown();
    }
    template <class T>
    T& add() {
        return addObject<T>(*editor);
    }
    // Every row of every print table as text, in stored order.
    std::string dump() {
        std::string out;
        for (const char* t : kTables) {
            // Sorting by rowid makes the order of insertion part of the comparison, and without a
            // filter on [No] the rows of other layouts are compared too.
            auto rs = db().OpenRecordset(std::string("SELECT * FROM ") + dao::bracketName(t) + " ORDER BY rowid",
                                         dao::RecordsetType::Snapshot);
            for (; !rs->Eof(); rs->MoveNext()) {
                out += t;
                for (int i = 0; i < rs->FieldCount(); ++i)
                    out += "|" + (rs->Get(i).IsNull() ? std::string("NULL") : rs->Get(i).toString());
                out += "\n";
            }
        }
        return out;
    }
    std::int64_t count(const char* table, std::int32_t no) {
        auto rs = db().OpenRecordset(std::string("SELECT COUNT(*) FROM ") + dao::bracketName(table) + " WHERE [No]=?",
                                     dao::RecordsetType::Snapshot, {no});
        return rs->Get(0).toInt();
    }
    std::string file(const fs::path& p, const std::string& content) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
};

TEST_F(SaveLayout, TheRowsOfEachTable) {
    auto& table = add<clsTable>();
    // Columns come first here and in SetText: four columns by three rows, with the text in column
    // 2 of row 3.
    table.CreateTable(4, 3);
    for (int c = 1; c <= 4; ++c) table.SetColWidthPt(c, 0.25f);
    for (int r = 1; r <= 3; ++r) table.SetRowHeightPt(r, 0.5f);
    table.SetText(2, 3, "値");
    add<clsText>().Text = "本文";
    auto& line = add<clsLine>();
    line.AddXY(100, 200);
    line.AddXY(300, 400);
    add<clsRect>().RotateDeg = 30;
    auto& north = add<clsNorth>();
    north.Show = true;
    add<clsScale>().setGrid(4);
    auto& legend = add<clsLegend>();
    // Emptied first, so that the single AddList accounts for the one item row expected below,
    // whatever the legend started with. The report's header is treated alike.
    legend.ClearList();
    legend.AddList("道路", IconLine, 1, 0xFF, "");
    auto& report = add<clsPicReport>();
    report.ClearHeader();
    report.AddHeader("番号", "12");

    ASSERT_TRUE(editor->SavePrintLayout(70, false));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(G::IsModified);
    EXPECT_FALSE(editor->m_Dirty);

    auto page = db().OpenRecordset("SELECT * FROM [T_印刷] WHERE [No]=70");
    ASSERT_FALSE(page->Eof());
    EXPECT_EQ(page->Get("Name").toString(), "北地区");
    EXPECT_DOUBLE_EQ(page->Get("X").toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(page->Get("Y").toDouble(), -77.25);
    EXPECT_DOUBLE_EQ(page->Get("Zoom").toDouble(), 2500);
    // The test assigns none of these three; they are what ClearMargin and a new layout leave.
    // Paper 9 is A4 and orientation 1 is portrait.
    EXPECT_EQ(page->Get("MTop").toInt(), 15);
    EXPECT_EQ(page->Get("PaperSize").toInt(), 9);
    EXPECT_EQ(page->Get("Orientation").toInt(), 1);

    // 12 cells row by row; widths on row 1, heights on column 1, both on (1, 1).
    auto cells = db().OpenRecordset(
        "SELECT [Index], [Row], [Col], [Text], [ColWidth], [RowHeight], [FontName] FROM [T_印刷表項目] WHERE [No]=70 "
        "ORDER BY rowid");
    int n = 0;
    for (; !cells->Eof(); cells->MoveNext(), ++n) {
        const int row = int(cells->Get(1).toInt()), col = int(cells->Get(2).toInt());
        EXPECT_EQ(cells->Get(0).toInt(), 1);
        // n counts the cells from 0 across four columns: n = 9 gives row 9 / 4 + 1 = 3 and column
        // 9 % 4 + 1 = 2, the cell with the text.
        EXPECT_EQ(row, n / 4 + 1);
        EXPECT_EQ(col, n % 4 + 1);
        EXPECT_EQ(cells->Get(4).IsNull(), row != 1) << row << "," << col;
        EXPECT_EQ(cells->Get(5).IsNull(), col != 1) << row << "," << col;
        if (row == 1) {
            EXPECT_FLOAT_EQ(float(cells->Get(4).toDouble()), 0.25f);
        }
        if (col == 1) {
            EXPECT_FLOAT_EQ(float(cells->Get(5).toDouble()), 0.5f);
        }
        EXPECT_FALSE(cells->Get(6).toString().empty());
        if (row == 3 && col == 2) {
            EXPECT_EQ(cells->Get(3).toString(), "値");
        }
    }
    EXPECT_EQ(n, 12);

    // T_印刷 and T_印刷表項目 are checked above and left out here. The two AddXY points give two
    // coordinate rows, and with no picture added T_印刷画像 gets none.
    const std::pair<const char*, std::int64_t> rows[] = {
        {"T_印刷表", 1},     {"T_印刷テキスト", 1}, {"T_印刷ライン", 1},     {"T_印刷ライン座標", 2},
        {"T_印刷矩形", 1},   {"T_印刷方位", 1},     {"T_印刷縮尺", 1},       {"T_印刷凡例", 1},
        {"T_印刷凡例項目", 1}, {"T_印刷写真票", 1},   {"T_印刷写真票ヘッダ", 1}, {"T_印刷画像", 0},
        {"T_印刷レイヤ", 4},
    };
    for (const auto& [t, expected] : rows) EXPECT_EQ(count(t, 70), expected) << t;
    auto idx = db().OpenRecordset("SELECT [Index] FROM [T_印刷縮尺] WHERE [No]=70");
    // The scale was the sixth add; positions count from 1 across all classes, not within each
    // table.
    EXPECT_EQ(idx->Get(0).toInt(), 6) << "the object's position is its Index";
    auto item = db().OpenRecordset("SELECT [IconBMP], [IconType] FROM [T_印刷凡例項目] WHERE [No]=70");
    EXPECT_EQ(item->Get(0).toString(), "");
    EXPECT_EQ(item->Get(1).toInt(), IconLine);
}

TEST_F(SaveLayout, ATemplateAndASecondSave) {
    add<clsText>();
    ASSERT_TRUE(editor->SavePrintLayout(71, true));
    auto page = db().OpenRecordset("SELECT [X], [Y], [Zoom] FROM [T_印刷] WHERE [No]=71");
    // A template keeps no map position: X and Y are stored as -1 in place of 1234.5 and -77.25,
    // but the zoom is kept.
    EXPECT_EQ(page->Get(0).toDouble(), -1);
    EXPECT_EQ(page->Get(1).toDouble(), -1);
    EXPECT_EQ(page->Get(2).toDouble(), 2500);

    ASSERT_TRUE(editor->SavePrintLayout(72, false));
    // The dump also holds template 71, so saving 72 again must replace its own rows and leave
    // those alone.
    const std::string once = dump();
    ASSERT_TRUE(editor->SavePrintLayout(72, false));
    EXPECT_EQ(dump(), once) << "two saves leave one set";
    EXPECT_EQ(count("T_印刷テキスト", 72), 1);
    EXPECT_EQ(count("T_印刷テキスト", 71), 1) << "the template stays";
}

TEST_F(SaveLayout, NumberZeroIsNeverSaved) {
    // This row would be lost if the save cleared the number's old rows before refusing it.
    db().Execute("INSERT INTO [T_印刷] ([No], [Name]) VALUES (0, '他の設定')");
    add<clsText>();
    editor->SetDirty();
    EXPECT_FALSE(editor->SavePrintLayout(0, false));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(count("T_印刷", 0), 1) << "the other layout of number 0 stays";
    EXPECT_EQ(count("T_印刷テキスト", 0), 0);
    EXPECT_TRUE(editor->m_Dirty);
}

TEST_F(SaveLayout, AFailureHalfWayLeavesTheOldRows) {
    auto& table = add<clsTable>();
    table.CreateTable(2, 2);
    add<clsText>();
    ASSERT_TRUE(editor->SavePrintLayout(73, false));
    const std::string before = dump();
    // fileDump commits, so the first save is in the file before the failing one starts. dump shows
    // what this connection sees, fileDump only what was committed.
    const std::string beforeOnDisk = fileDump();
    // Both flags are set to the opposite of what a successful save leaves, so the checks at the
    // end can tell the failed one apart.
    editor->SetDirty();
    SetModified(false);

    table.SetText(1, 1, "変更");
    // The trigger lets the two cells of row 1 in and stops the first of row 2. ABORT undoes only
    // the failing statement, so the earlier inserts stay until the save itself rolls them back.
    ASSERT_EQ(sqlite3_exec(db().handle(),
                           "CREATE TRIGGER fail_half BEFORE INSERT ON [T_印刷表項目] WHEN NEW.[Row] = 2 "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_FALSE(editor->SavePrintLayout(73, false));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    EXPECT_EQ(dump(), before);
    // Dropped before fileDump, whose commit would otherwise put the trigger into the file as well.
    ASSERT_EQ(sqlite3_exec(db().handle(), "DROP TRIGGER fail_half", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(fileDump(), beforeOnDisk);
    EXPECT_TRUE(editor->m_Dirty) << "the layout still counts as changed";
    EXPECT_FALSE(G::IsModified);
    EXPECT_NE(editor->windowTitle().toStdString().find(" *- "), std::string::npos);
}

TEST_F(SaveLayout, PicturesNeverReplaceAnotherFileOfTheirName) {
    const std::string first = file(files / "x" / "p.png", "first");
    const std::string second = file(files / "y" / "p.png", "second");
    const std::string inFolder = file(imgDir / "kept.png", "kept");
    auto& a = add<clsPic>();
    a.FileName = first;
    auto& b = add<clsPic>();
    b.FileName = second;
    auto& c = add<clsPic>();
    c.FileName = inFolder;
    auto& d = add<clsPic>();
    d.FileName = (files / "gone.png").string();
    auto& e = add<clsPic>();
    e.FileName = first;  // the same picture again shares its copy

    ASSERT_TRUE(editor->SavePrintLayout(74, false));
    std::vector<std::string> names;
    auto rs = db().OpenRecordset("SELECT [FileName] FROM [T_印刷画像] WHERE [No]=74 ORDER BY [Index]");
    for (; !rs->Eof(); rs->MoveNext()) names.push_back(rs->Get(0).toString());
    // The second p.png finds its name taken and becomes p_1.png, and kept.png is already in the
    // folder and keeps its name. The missing gone.png still gets a row with its bare name, and the
    // save succeeds.
    EXPECT_EQ(names, (std::vector<std::string>{"p.png", "p_1.png", "kept.png", "gone.png", "p.png"}));
    EXPECT_EQ(a.FileName, (imgDir / "p.png").string());
    EXPECT_EQ(b.FileName, (imgDir / "p_1.png").string());
    EXPECT_EQ(d.FileName, (files / "gone.png").string()) << "a failed copy keeps the original path";
    std::ifstream in(imgDir / "p.png");
    std::string content;
    in >> content;
    // The second picture was saved after the first, so this content shows that it did not
    // overwrite the copy.
    EXPECT_EQ(content, "first");
    ASSERT_EQ(boxes.boxes().size(), 1u) << "the failed copy is reported once";
    EXPECT_NE(boxes.boxes()[0].text.find("gone.png"), std::string::npos);
}

}  // namespace
}  // namespace dorn::testing
