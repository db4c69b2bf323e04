// Loading stored layouts: every Null default of the stored columns row by row, the object
// order with gaps, 0 and shared indexes, templates by the one rule, a failure that leaves
// the open layout as it was, and a save, load and save that dumps the same rows.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <set>

#include <QImage>
#include <QListWidget>
#include <QProcess>

#include "app/print/layout/frmPrintDocument.h"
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
#include "common/dao/dao.h"
#include "tests/app/print/layout/print_fixture.h"
#include "tests/support/test_paths.h"

namespace dorn::testing {
namespace {

using namespace printobjects;

// Base of the load tests: each test gets a project with one layer, the rows of layouts.sql and a
// fresh editor. The tests call LoadPrintData on the editor, read the result from its m_Layout, and
// take the messages shown to the user from boxes. DamagedLayout and ExtremeLayout build on it with
// rows of their own.
class LoadLayout : public PrintFixture {
protected:
    // The number addLayer returned; the tests use it as the index into Visibility.Layers.
    std::int32_t layerA = 0;

    // The base runs first, since addLayer and db() belong to it, and the editor is made last, once
    // the layer and rows are stored. A failing ASSERT here makes gtest skip the test body but
    // still run TearDown, where resetting a null editor does no harm.
    void SetUp() override {
        PrintFixture::SetUp();
        layerA = addLayer("A", 1);
        const std::string sql = dorn::test::readFile(dorn::test::dataDir() / "printlayout" / "layouts.sql");
        ASSERT_EQ(sqlite3_exec(db().handle(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db().handle());
        editor = std::make_unique<frmPrintMain>();
    }
    void TearDown() override {
        // The editor goes before the base fixture is torn down, so it never outlives the project
        // it was opened on.
        editor.reset();
        PrintFixture::TearDown();
    }
    template <class T>
    T& at(std::int32_t i) {
        auto* o = dynamic_cast<T*>(editor->m_Layout.Objects[static_cast<std::size_t>(i)].get());
        EXPECT_NE(o, nullptr) << "position " << i;
        static T none;
        return o ? *o : none;
    }
    // The class names in layout order, with an empty slot shown as "(empty)", so that one
    // comparison covers both the order and the number of objects.
    std::vector<std::string> classes() const {
        std::vector<std::string> out;
        for (const auto& o : editor->m_Layout.Objects) out.push_back(o ? o->ClassName() : "(empty)");
        return out;
    }
};

TEST_F(LoadLayout, EveryNullDefaultRowByRow) {
    // Set before the load because stored layout 100 has no device or paper size; the checks below
    // expect exactly these two values to survive.
    editor->m_Layout.Device = "前の機械";
    editor->m_Layout.PaperSize = 11;
    ASSERT_TRUE(editor->LoadPrintData(100));
    EXPECT_TRUE(boxes.boxes().empty());
    // The page row: a Null name reads empty, a Null flag false; a Null printer setting
    // keeps the one before.
    EXPECT_EQ(editor->m_Layout.Name, "");
    // An ordinary layout brings its own number, whereas a template leaves the caller's number
    // standing.
    EXPECT_EQ(editor->m_Layout.Number, 100);
    EXPECT_DOUBLE_EQ(editor->m_Layout.X, 1500.5);
    EXPECT_DOUBLE_EQ(editor->m_Layout.Y, -250.25);
    // Compared as text, so all four decimals of the currency value must be exact, with no
    // floating-point tolerance.
    EXPECT_EQ(editor->m_Layout.Zoom.str(), "2500.1234");
    EXPECT_EQ((std::array{editor->m_Layout.MLeft, editor->m_Layout.MRight, editor->m_Layout.MTop, editor->m_Layout.MBottom}),
              (std::array<std::int32_t, 4>{11, 12, 13, 14}));
    EXPECT_FALSE(editor->m_Layout.MarginType);
    EXPECT_TRUE(editor->m_Layout.MarginShow);
    EXPECT_EQ(editor->m_Layout.Device, "前の機械");
    EXPECT_EQ(editor->m_Layout.PaperSize, 11);
    EXPECT_EQ(editor->m_Layout.Orientation, 2);
    EXPECT_TRUE(editor->m_Layout.Visibility.Layers[static_cast<std::size_t>(layerA)].Draw);

    // Index 0, 1, 3 (text then table), 5 ... 10: every row kept, in order, at 1..n.
    EXPECT_EQ(classes(), (std::vector<std::string>{"Pic", "Legend", "Text", "Table", "Line", "Rect", "North", "North",
                                                   "PicReport", "Scale"}));

    // Objects are reached by position, not by stored index: index 0 lands at 1 and index 1 at 2,
    // the text and table that share index 3 land at 3 and 4, and from 5 on index and position
    // agree again.
    auto& pic = at<clsPic>(1);
    EXPECT_EQ(pic.FileName, G::PrintImgDir) << "a Null name gives the folder itself";
    EXPECT_FALSE(pic.Stretch);

    auto& legend = at<clsLegend>(2);
    EXPECT_FALSE(legend.ShowTitle);
    EXPECT_EQ(legend.TitleText, "");
    EXPECT_FLOAT_EQ(legend.SeparateValue, 0.4f);
    // A font with nothing stored reads as an empty name, 10 points and every flag off; the same
    // default returns for the text, the table cell and the scale below.
    EXPECT_EQ(*legend.TitleFont, (PrintFont{"", 10, false, false, false, false}));
    EXPECT_EQ(*legend.ListFont, (PrintFont{"ＭＳ 明朝", 12, true, false, true, false}));
    EXPECT_FALSE(legend.ShowBorder);
    ASSERT_EQ(legend.MaxRows(), 2);
    EXPECT_EQ(legend.GetText(1), "") << "rows in Row order";
    EXPECT_EQ(legend.GetText(2), "二行目");
    // The outputs start at -1, a value no row here holds, so a 0 afterwards shows that GetIcon
    // really wrote it.
    std::int16_t type = -1, style = -1;
    std::int32_t color = -1;
    std::string bmp;
    ASSERT_TRUE(legend.GetIcon(1, type, style, color, bmp));
    EXPECT_EQ(std::tie(type, style, color, bmp), std::make_tuple(std::int16_t(0), std::int16_t(0), 0, G::PrintImgDir));
    ASSERT_TRUE(legend.GetIcon(2, type, style, color, bmp));
    // The picture name is joined to the print image folder on loading, which is also why a row
    // without a name ends up as the bare folder.
    EXPECT_EQ(std::tie(type, style, color, bmp),
              std::make_tuple(std::int16_t(2), std::int16_t(3), 255, G::PrintImgDir + "p.png"));

    auto& text = at<clsText>(3);
    EXPECT_EQ(std::tie(text.LineX, text.LineY), std::make_tuple(0, 0));
    EXPECT_EQ(text.Text, "");
    EXPECT_EQ(text.BackColor, 0xFFFFFF) << "a text box's Null background is white";
    EXPECT_EQ(std::tie(text.BorderColor, text.TextColor, text.BorderWidth), std::make_tuple(0, 0, 1));
    EXPECT_EQ(*text.TextFont, (PrintFont{"", 10, false, false, false, false}));

    auto& table = at<clsTable>(4);
    EXPECT_EQ(std::tie(table.Left, table.Top, table.LineX, table.LineY), std::make_tuple(500, 600, 700, 800));
    EXPECT_FALSE(table.ShowLine);
    // Cells are addressed column first, then row: with 3 columns and 2 rows, (3, 1) is the last
    // cell of the first row.
    EXPECT_EQ(table.MaxCols(), 3);
    EXPECT_EQ(table.MaxRows(), 2);
    EXPECT_EQ(table.GetText(1, 1), "左上");
    EXPECT_EQ(table.GetText(3, 1), "") << "a Null text reads empty";
    EXPECT_EQ(table.GetText(2, 2), "中");
    std::int32_t tc = -1, bc = -1;
    std::int16_t align = -1;
    ASSERT_TRUE(table.GetCell(2, 2, tc, bc, align));
    EXPECT_EQ(std::tie(tc, bc, align), std::make_tuple(0, 0, std::int16_t(0))) << "a cell's Null background is black";
    ASSERT_TRUE(table.GetCell(1, 1, tc, bc, align));
    EXPECT_EQ(std::tie(tc, bc, align), std::make_tuple(255, 65280, std::int16_t(1)));
    EXPECT_EQ(*table.GetTextFont(1, 1), (PrintFont{"", 10, false, false, false, false}));
    EXPECT_EQ(*table.GetTextFont(2, 2), (PrintFont{"ＭＳ ゴシック", 8, true, false, false, false}));
    // Heights from column 1, widths from row 1; (1, 1) gives both.
    EXPECT_FLOAT_EQ(table.GetColWidthPt(1), 0.5f);
    EXPECT_FLOAT_EQ(table.GetColWidthPt(3), 0.2f);
    EXPECT_FLOAT_EQ(table.GetRowHeightPt(1), 0.25f);
    EXPECT_FLOAT_EQ(table.GetRowHeightPt(2), 0.75f);

    auto& line = at<clsLine>(5);
    EXPECT_EQ(std::tie(line.LineType, line.Color), std::make_tuple(std::int16_t(0), 0));
    EXPECT_FLOAT_EQ(line.Weight, 0);
    ASSERT_EQ(line.PtCount(), 3);
    // The rounding of 10.5 is what tells the rule apart: rounding to even gives 10, while rounding
    // halves up would give 11.
    EXPECT_EQ((std::array{line.GetX(1), line.GetY(1), line.GetX(2), line.GetX(3), line.GetY(3)}),
              (std::array<std::int32_t, 5>{10, 0, 20, 30, 300}))
        << "points by PtIndex, 10.5 rounded to even, a Null 0";

    auto& rect = at<clsRect>(6);
    EXPECT_EQ(std::tie(rect.LineType, rect.Mode, rect.RotateDeg, rect.Color, rect.FillColor),
              std::make_tuple(std::int16_t(0), std::int16_t(0), 0, 0, 0));
    EXPECT_FLOAT_EQ(rect.Weight, 0);
    EXPECT_FALSE(rect.FillInner);
    EXPECT_EQ(std::tie(rect.Left, rect.Top, rect.Width, rect.Height), std::make_tuple(1000, 1100, 1200, 1300));

    // An angle out of range falls back to 0 and is neither wrapped nor clamped: 400 becomes
    // neither 40 nor 360.
    EXPECT_EQ(at<clsNorth>(7).Angle(), 0) << "400 is no angle";
    EXPECT_TRUE(at<clsNorth>(7).Show);
    EXPECT_EQ(at<clsNorth>(8).Angle(), 0) << "-5 is no angle";
    EXPECT_FALSE(at<clsNorth>(8).ShowBorder);

    auto& report = at<clsPicReport>(9);
    EXPECT_EQ(report.Title1, "");
    EXPECT_EQ(report.Title2, "題2");
    EXPECT_EQ(report.Text1, "");
    EXPECT_FALSE(report.ShowText2);
    EXPECT_EQ(std::tie(report.TextColor, report.HeaderColor), std::make_tuple(12, 34));
    EXPECT_EQ(report.ImgFileName, G::PrintImgDir + "photo.jpg");
    EXPECT_DOUBLE_EQ(report.VSplit, 0.3);
    ASSERT_EQ(report.HeaderCount(), 2);
    EXPECT_EQ(report.GetHeader(1), "番号");
    EXPECT_EQ(report.GetHeaderText(1), "7");
    EXPECT_EQ(report.GetHeader(2), "日付");
    EXPECT_EQ(report.GetHeaderText(2), "");

    auto& scale = at<clsScale>(10);
    EXPECT_EQ(scale.Grid(), 4);
    EXPECT_TRUE(scale.Show);
    EXPECT_FALSE(scale.ShowBorder);
    EXPECT_EQ(*scale.ScaleFont, (PrintFont{"", 10, false, false, false, false}));
    EXPECT_EQ(*scale.GridFont, (PrintFont{"ＭＳ 明朝", 11, false, true, false, true}));
}

TEST_F(LoadLayout, TemplatesKeepTheCallersCentreScaleNameAndNumber) {
    // The caller's five values are set again for each template, so a load that overwrote one of
    // them is caught for its own number.
    for (const std::int32_t no : {200, 201, 202}) {
        editor->m_Layout.X = 7;
        editor->m_Layout.Y = 8;
        editor->m_Layout.Zoom = vb::Currency::fromDouble(9000);
        editor->m_Layout.Name = "新しい名前";
        editor->m_Layout.Number = 4321;
        ASSERT_TRUE(editor->LoadPrintData(no)) << no;
        EXPECT_EQ(std::tie(editor->m_Layout.X, editor->m_Layout.Y), std::make_tuple(7.0, 8.0)) << no;
        EXPECT_EQ(editor->m_Layout.Zoom.str(), "9000") << no;
        EXPECT_EQ(editor->m_Layout.Name, "新しい名前") << no;
        EXPECT_EQ(editor->m_Layout.Number, 4321) << no;
    }
    // The other half of the rule: margins, printer settings and objects do come from the template.
    ASSERT_TRUE(editor->LoadPrintData(200));
    EXPECT_EQ(editor->m_Layout.MLeft, 5);
    EXPECT_TRUE(editor->m_Layout.MarginType);
    EXPECT_EQ(editor->m_Layout.Device, "事務所");
    EXPECT_EQ(editor->m_Layout.PaperSize, 8);
    ASSERT_EQ(editor->m_Layout.Objects.UBound(), 1);
    EXPECT_EQ(at<clsText>(1).Text, "雛形の文");
    // One rule for every row.
    const std::pair<dao::Value, dao::Value> rows[] = {{-1, -1}, {-1, 300}, {300, -1}, {dao::Value(), 300}, {300, 400}};
    // One coordinate of -1 is enough to make a row a template, whichever of the two it is, and so
    // is an empty first value: (-1, 300), (300, -1) and (empty, 300) are templates, (300, 400) is
    // an ordinary layout.
    const bool templates[] = {true, true, true, true, false};
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(modPrint::IsTemplateRow(rows[i].first, rows[i].second), templates[i]) << i;
}

// Layout 100 is loaded as the known state, then each failing load must return false, show one
// error box and change nothing. The checks are repeated after each failure, so the second one also
// starts from an intact layout.
TEST_F(LoadLayout, AFailingRowLeavesTheOpenLayoutUntouched) {
    ASSERT_TRUE(editor->LoadPrintData(100));
    editor->m_Layout.TemplateNo.reset();
    // Kept only to compare addresses: equal contents would not show whether the objects had been
    // thrown away and built again.
    const PrintObject* first = editor->m_Layout.Objects[1].get();
    editor->m_Layout.Visibility.Layers[static_cast<std::size_t>(layerA)].Draw = true;
    for (const std::int32_t no : {300, 301}) {
        boxes.clear();
        EXPECT_FALSE(editor->LoadPrintData(no)) << no;
        ASSERT_EQ(boxes.boxes().size(), 1u) << no;
        EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
        EXPECT_EQ(editor->m_Layout.Number, 100);
        EXPECT_EQ(editor->m_Layout.Name, "");
        EXPECT_DOUBLE_EQ(editor->m_Layout.X, 1500.5);
        EXPECT_EQ(editor->m_Layout.MLeft, 11);
        // Empty because no device was set before layout 100 was loaded, and that layout stores
        // none to replace it.
        EXPECT_EQ(editor->m_Layout.Device, "");
        EXPECT_EQ(editor->m_Layout.Orientation, 2);
        EXPECT_EQ(editor->m_Layout.Objects.UBound(), 10);
        EXPECT_EQ(editor->m_Layout.Objects[1].get(), first) << "the same objects";
        EXPECT_TRUE(editor->m_Layout.Visibility.Layers[static_cast<std::size_t>(layerA)].Draw) << "its visibility too";
    }
    // No page row: false, no message, nothing changed.
    boxes.clear();
    // A missing page row is told apart from a failing one: both return false, but only the failing
    // one shows a message.
    EXPECT_FALSE(editor->LoadPrintData(999));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(editor->m_Layout.Objects.UBound(), 10);
}

TEST_F(LoadLayout, SaveLoadSaveDumpsTheSameRows) {
    // One object of each class with its child rows, saved as a layout and as a template.
    auto add = [&](auto o) {
        // The reference is taken before the move, as o is empty afterwards. The object stays at
        // its place on the heap and now belongs to the layout, so the returned pointer remains
        // usable and keeps the concrete class for the settings that follow.
        auto& ref = *o;
        editor->m_Layout.Objects.append(std::move(o));
        return &ref;
    };
    auto* legend = add(std::make_unique<clsLegend>());
    legend->AddList("道路", IconLine, 1, 0xFF, "");
    legend->AddList("写真", IconPicture, 0, 0, G::PrintImgDir + "mark.png");
    legend->TitleFont->Bold = true;
    // The line break inside the text has to survive the round trip along with the characters.
    add(std::make_unique<clsText>())->Text = "本文\r\n二行";
    auto* table = add(std::make_unique<clsTable>());
    table->CreateTable(3, 2);
    table->SetText(2, 1, "見出し");
    table->SetCell(3, 2, 255, 0xFF00, 2);
    table->SetColWidthPt(1, 0.5f);
    table->SetRowHeightPt(2, 0.3f);
    auto* pic = add(std::make_unique<clsPic>());
    pic->FileName = G::PrintImgDir + "pic.png";
    pic->Stretch = true;
    auto* report = add(std::make_unique<clsPicReport>());
    report->AddHeader("地点", "北");
    report->ImgFileName = G::PrintImgDir + "photo.jpg";
    auto* line = add(std::make_unique<clsLine>());
    line->AddXY(100, 200);
    line->AddXY(300, 50);
    line->Weight = 1.5f;
    add(std::make_unique<clsRect>())->RotateDeg = 45;
    auto* north = add(std::make_unique<clsNorth>());
    north->setAngle(30);
    north->Show = true;
    add(std::make_unique<clsScale>())->setGrid(5);
    editor->m_Layout.Name = "一巡";
    editor->m_Layout.X = 12.5;
    editor->m_Layout.Y = 34.75;
    editor->m_Layout.Zoom = vb::Currency::fromDouble(2500);
    editor->ClearMargin();
    // The printer settings are put on the page here, and the second editor below does the same
    // before it saves, so both saves meet the same page state.
    editor->Page().setDevice(QStringLiteral("どこかの機械"));
    editor->Page().setPaperSize(8);
    editor->Page().setOrientation(2);
    editor->m_Layout.Visibility = modPrint::LoadPrintLayers(false, 0);
    // The fixture rows are cleared from the page table and the tables listed below, so the dump is
    // about the two layouts saved next and not about older rows.
    db().Execute("DELETE FROM [T_印刷] WHERE [No] >= 0");
    for (const char* t : {"T_印刷レイヤ", "T_印刷凡例", "T_印刷凡例項目", "T_印刷テキスト", "T_印刷表", "T_印刷表項目",
                          "T_印刷画像", "T_印刷写真票", "T_印刷写真票ヘッダ", "T_印刷ライン", "T_印刷ライン座標",
                          "T_印刷矩形", "T_印刷方位", "T_印刷縮尺"})
        db().Execute(std::string("DELETE FROM [") + t + "]");
    ASSERT_TRUE(editor->SavePrintLayout(500, false));
    ASSERT_TRUE(editor->SavePrintLayout(501, true));
    const std::string once = fileDump();
    // Guards the final comparison: two dumps that both lacked the child rows would also be equal.
    ASSERT_NE(once.find("INSERT INTO \"T_印刷表項目\""), std::string::npos);

    // A new editor for each number ensures that what is saved again came from the stored rows and
    // not from the objects built above. It saves under the number it loaded, so the save has to
    // replace the old rows rather than add to them.
    for (const std::int32_t no : {500, 501}) {
        auto loaded = std::make_unique<frmPrintMain>();
        // For 500 the load overwrites these four values; for 501 it leaves them alone, so they
        // must already match what was saved the first time.
        loaded->m_Layout.X = 12.5;  // what the list sets before it loads a template
        loaded->m_Layout.Y = 34.75;
        loaded->m_Layout.Zoom = vb::Currency::fromDouble(2500);
        loaded->m_Layout.Name = "一巡";
        ASSERT_TRUE(loaded->LoadPrintData(no)) << no;
        // What the open command hands to the page.
        loaded->Page().setDevice(QString::fromStdString(loaded->m_Layout.Device));
        loaded->Page().setPaperSize(loaded->m_Layout.PaperSize);
        loaded->Page().setOrientation(loaded->m_Layout.Orientation);
        ASSERT_TRUE(loaded->SavePrintLayout(no, no == 501));
    }
    // The whole dump is compared as text, so a doubled row, a lost row or a changed row order
    // fails as surely as a changed value.
    EXPECT_EQ(fileDump(), once);
}

}  // namespace
}  // namespace dorn::testing

namespace dorn::testing {
namespace {

using namespace printobjects;

// Stored rows a damaged or foreign project can hold, written by the test.
class DamagedLayout : public LoadLayout {
protected:
    // Writes a readable page row. The centre of 10, 20 makes it an ordinary layout, as neither
    // coordinate is -1 or Null; a test that wants a template changes them afterwards.
    void page(std::int32_t no, const std::string& name) {
        db().Execute("INSERT INTO [T_印刷] ([No], [Name], [X], [Y], [Zoom], [MLeft], [MRight], [MTop], [MBottom], "
                     "[MarginType], [MarginShow], [Device], [PaperSize], [Orientation]) "
                     "VALUES (?, ?, 10, 20, 2500, 10, 10, 15, 13, 0, 0, '', 9, 1)",
                     {no, name});
    }
    // The counts and the top are passed as SQL text and spliced in, which lets a test store values
    // that no std::int32_t could carry. The title is placed between single quotes and so must not
    // contain one.
    void table(std::int32_t no, std::int32_t index, const std::string& title, const std::string& cols,
               const std::string& rows, const std::string& top = "100") {
        db().Execute("INSERT INTO [T_印刷表] ([No], [Index], [Left], [Top], [Width], [Height], [ShowTitle], "
                     "[TitleText], [ShowBorder], [ShowLine], [MaxCols], [MaxRows]) VALUES (" +
                         std::to_string(no) + ", " + std::to_string(index) + ", 100, " + top + ", 3000, 850, -1, '" +
                         title + "', -1, -1, " + cols + ", " + rows + ")");
    }
    // The box argument is one string holding four comma-separated values, in the order left, top,
    // width, height.
    void text(std::int32_t no, std::int32_t index, const std::string& box, const std::string& titleSize) {
        db().Execute("INSERT INTO [T_印刷テキスト] ([No], [Index], [Left], [Top], [Width], [Height], [ShowTitle], "
                     "[TitleFontSize], [ShowBorder], [Text]) VALUES (" +
                     std::to_string(no) + ", " + std::to_string(index) + ", " + box + ", -1, " + titleSize +
                     ", -1, '本文')");
    }
};

// The limit is 50 by 50, inclusive. Of the four tables, 1000 × 1000, 51 × 2 and 2 × -1 are
// dropped, the last because a count below zero is refused with the same wording, and 50 × 50
// stays.
TEST_F(DamagedLayout, ATableLargerThanItsEditorIsLeftOutAndTheRestLoads) {
    page(600, "大きな表");
    text(600, 1, "1, 2, 3, 4", "11");
    table(600, 2, "千の表", "1000", "1000");
    table(600, 3, "横に長い", "51", "2");
    table(600, 4, "負の行", "2", "-1");
    table(600, 5, "限度の表", "50", "50");
    db().Execute("INSERT INTO [T_印刷矩形] ([No], [Index], [Left], [Top], [Width], [Height]) VALUES (600, 6, 5, 6, 7, 8)");
    ASSERT_TRUE(editor->LoadPrintData(600));
    // The objects close up over the dropped tables: the table stored at index 5 comes to position
    // 2 and the rectangle stored at index 6 to position 3.
    EXPECT_EQ(classes(), (std::vector<std::string>{"Text", "Table", "Rect"}));
    EXPECT_EQ(at<clsTable>(2).MaxCols(), 50);
    EXPECT_EQ(at<clsTable>(2).MaxRows(), 50);
    ASSERT_EQ(boxes.boxes().size(), 1u) << "one word for the whole layout";
    EXPECT_EQ(boxes.boxes()[0].text,
              "印刷設定「大きな表」の表「千の表」(2 番目)は 1000 列 × 1000 行で、50 列 × 50 行を超えるため読み込みませんでした。\r\n"
              "印刷設定「大きな表」の表「横に長い」(3 番目)は 51 列 × 2 行で、50 列 × 50 行を超えるため読み込みませんでした。\r\n"
              "印刷設定「大きな表」の表「負の行」(4 番目)は 2 列 × -1 行で、50 列 × 50 行を超えるため読み込みませんでした。");
    // A warning and not an error, in keeping with the load having returned true.
    EXPECT_EQ(boxes.boxes()[0].style, int(ui::Exclamation));
}

// Values that are merely too large or too small are brought to the nearest bound without a
// message; the load does not fail as it does for a bad column number in the overflow test.
TEST_F(DamagedLayout, StoredPositionsSizesAndFontSizesComeIntoThePagesRange) {
    page(601, "端の値");
    // Each box column at the ends of a Long and beyond, the title font as large as a Long.
    text(601, 1, "-2147483648, 2147483647, 2147483647, 1e308", "2147483647");
    text(601, 2, "-1e308, -5, -2147483648, 300", "-3");
    db().Execute("INSERT INTO [T_印刷凡例] ([No], [Index], [Left], [Top], [Width], [Height], [ShowTitle], "
                 "[TitleFontSize], [ShowBorder]) VALUES (601, 3, 0, 0, 2500, 2147483647, -1, 2147483647, -1)");
    table(601, 4, "下端", "2", "2", "2147483647");
    db().Execute("INSERT INTO [T_印刷ライン] ([No], [Index], [Weight]) VALUES (601, 5, 1e308)");
    db().Execute("INSERT INTO [T_印刷ライン座標] ([No], [Index], [PtIndex], [X], [Y]) VALUES (601, 5, 1, 1e308, -1e308)");
    ASSERT_TRUE(editor->LoadPrintData(601));
    EXPECT_TRUE(boxes.boxes().empty());
    const std::int32_t R = kPageRangeTwips;
    auto& big = at<clsText>(1);
    // Positions are bounded on both sides and sizes start at 0. In the first text the left goes to
    // -R and the other three to R. In the second, -1e308 becomes -R, -5 and 300 are kept, and the
    // width of -2147483648 becomes 0, not -R.
    EXPECT_EQ(std::tie(big.Left, big.Top, big.Width, big.Height), std::make_tuple(-R, R, R, R));
    EXPECT_EQ(big.TitleFont->Size, kMaxFontPoints);
    auto& small = at<clsText>(2);
    EXPECT_EQ(std::tie(small.Left, small.Top, small.Width, small.Height), std::make_tuple(-R, -5, 0, 300));
    EXPECT_EQ(small.TitleFont->Size, kMinFontPoints);
    EXPECT_EQ(at<clsLegend>(3).Height, R);
    EXPECT_EQ(at<clsLegend>(3).TitleFont->Size, kMaxFontPoints);
    EXPECT_EQ(at<clsTable>(4).Top, R);
    auto& line = at<clsLine>(5);
    EXPECT_EQ(line.Weight, float(kMaxPenPoints));
    ASSERT_EQ(line.PtCount(), 1);
    EXPECT_EQ(std::make_tuple(line.GetX(1), line.GetY(1)), std::make_tuple(R, -R));

    // Drawn on the page, everything stays where the bounded values put it.
    editor->InitializePrintObjects();
    ASSERT_TRUE(editor->RedrawObject(true));
    using Op = ui::PageCommand::Op;
    // Only operations from Line onwards in the enum are checked, so the order of the enum matters
    // to this test.
    for (const auto& c : editor->Page().overlay().commands)
        if (c.op >= Op::Line) {
            // A box placed at R with a size of R ends at 2R, so 4R leaves room for ordinary
            // drawing while a value that escaped the bounds would still exceed it.
            for (const double v : c.v) EXPECT_LT(std::abs(v), 4.0 * R) << int(c.op);
        }
}

TEST_F(DamagedLayout, AnOverflowNamesTheTableAndColumnAndIsTheOneMessageOfTheList) {
    page(602, "溢れる");
    db().Execute("INSERT INTO [T_印刷表] ([No], [Index], [Left], [Top], [Width], [Height], [ShowTitle], [ShowBorder], "
                 "[ShowLine], [MaxCols], [MaxRows]) VALUES (602, 1, 1, 2, 3, 4, 0, 0, 0, 1, 1)");
    // A cell's column number is refused when it is out of range. Clamping it would put the cell in
    // a place it was never stored for.
    db().Execute("INSERT INTO [T_印刷表項目] ([No], [Index], [Row], [Col]) VALUES (602, 1, 1, 40000)");
    ASSERT_FALSE(editor->LoadPrintData(602));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("T_印刷表項目 の列 Col の値が範囲を超えています。"), std::string::npos)
        << boxes.boxes()[0].text;

    // Through the layout list: the reason alone, not "nothing chosen" after it.
    boxes.clear();
    frmPrintDocument list(*editor);
    list.Form_Load();
    ASSERT_TRUE(boxes.boxes().empty());
    // The fixture layouts are in the list too, so the row is found by its name and not by an
    // assumed position.
    for (int i = 0; i < list.lstFiles->count(); ++i)
        if (list.lstFiles->item(i)->text() == QStringLiteral("溢れる")) list.lstFiles->setCurrentRow(i);
    list.cmdOk_Click();
    // The list opens without a message and the bad cell only shows when OK loads the layout; the
    // choice then stays unmade.
    EXPECT_FALSE(list.m_isOk);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    list.cmdExit_Click();
}

TEST_F(DamagedLayout, APageRowWhoseNumberIsNoLongIsPassedOverOnce) {
    db().Execute("DELETE FROM [T_印刷]");
    page(1, "読める");
    page(2, "雛形");
    // Both coordinates at -1 turn the second page into a template, which moves it to the other
    // list.
    db().Execute("UPDATE [T_印刷] SET [X] = -1, [Y] = -1 WHERE [No] = 2");
    // Written as raw SQL because page() takes a std::int32_t, which ends at 2147483647. SQLite
    // accepts these numbers, and even text, in the column.
    db().Execute("INSERT INTO [T_印刷] ([No], [Name], [X], [Y], [Zoom]) VALUES (3000000000, '大きすぎる番号', 1, 2, 1000)");
    db().Execute("INSERT INTO [T_印刷] ([No], [Name], [X], [Y], [Zoom]) VALUES (-3000000000, '小さすぎる番号', 1, 2, 1000)");
    db().Execute("INSERT INTO [T_印刷] ([No], [Name], [X], [Y], [Zoom]) VALUES ('番号', '文字の番号', 1, 2, 1000)");
    frmPrintDocument list(*editor);
    list.Form_Load();
    ASSERT_EQ(list.lstFiles->count(), 1);
    EXPECT_EQ(list.lstFiles->item(0)->text(), QStringLiteral("読める"));
    // The numbers run parallel to the list but count from 1, so list item 0 belongs to entry 1.
    EXPECT_EQ(list.PrnNoList().UBound(), 1);
    EXPECT_EQ(list.PrnNoList()[1], 1);
    ASSERT_EQ(list.lstTemplateFiles->count(), 1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The names come in ascending order of number with the text last, as SQLite sorts values, and
    // not in the order they were inserted. Each line ends with the stored number as found.
    EXPECT_EQ(boxes.boxes()[0].text,
              "次の印刷設定は番号を読み取れないため一覧に表示しません。\r\n小さすぎる番号 (-3000000000)\r\n"
              "大きすぎる番号 (3000000000)\r\n文字の番号 (番号)");
    // The one readable layout opens.
    list.cmdOk_Click();
    // The test selects no row before pressing OK, so the list has to settle on its one layout by
    // itself.
    EXPECT_TRUE(list.m_isOk);
    // The choice is moved out of the list into the editor; it is dereferenced directly and so
    // exists only after OK has succeeded.
    editor->AdoptChoice(std::move(*list.TakeChoice()));
    EXPECT_EQ(editor->m_Layout.Name, "読める");
}

}  // namespace
}  // namespace dorn::testing

namespace dorn::testing {
namespace {

// Every numeric column of every object table at one end of its type, the page's margins
// too; the numbering columns and the table's counts keep ordinary values.
class ExtremeLayout : public DamagedLayout {
protected:
    // Builds one row per table from the table's own column list, so a column added to the schema
    // is covered without a change here. With top set, numeric columns take the upper end of their
    // type, otherwise the lower end.
    void storeAtExtremes(std::int32_t no, bool top) {
        page(no, "端");
        db().Execute(std::string("UPDATE [T_印刷] SET [MLeft] = ") + (top ? "2147483647" : "-2147483648") +
                     ", [MTop] = " + (top ? "2147483647" : "-2147483648") + " WHERE [No] = " + std::to_string(no));
        // These columns tie rows together or size the table, so an extreme value would have the
        // row refused or orphaned before its other columns were tried.
        const std::set<std::string> numbering{"No", "Index", "Row", "Col", "PtIndex", "MaxCols", "MaxRows"};
        std::int32_t index = 0;
        for (const char* table : {"T_印刷凡例", "T_印刷凡例項目", "T_印刷テキスト", "T_印刷表", "T_印刷表項目",
                                  "T_印刷画像", "T_印刷写真票", "T_印刷写真票ヘッダ", "T_印刷ライン",
                                  "T_印刷ライン座標", "T_印刷矩形", "T_印刷方位", "T_印刷縮尺"}) {
            const std::string t(table);
            const bool child = t == "T_印刷凡例項目" || t == "T_印刷表項目" || t == "T_印刷写真票ヘッダ" ||
                               t == "T_印刷ライン座標";
            // A child table keeps the index of the parent listed just before it, so the order of
            // the list matters. The legend and its items share 1, the text gets 2, the table and
            // its cells 3, and so on up to the scale at 9.
            if (!child) ++index;
            std::string columns, values;
            auto info = db().OpenRecordset("SELECT [name], [type] FROM pragma_table_info('" + t + "')",
                                          dao::RecordsetType::Snapshot);
            for (; !info->Eof(); info->MoveNext()) {
                const std::string name = info->Get(0).toString(), type = info->Get(1).toString();
                std::string v;
                // Names are tested before types, since the numbering columns are numeric as well.
                // The table's counts become 3 and row, column and point numbers 1, which puts the
                // cell at (1, 1) of a 3 × 3 table, well inside the limit.
                if (name == "No") v = std::to_string(no);
                else if (name == "Index") v = std::to_string(index);
                else if (numbering.count(name)) v = name.rfind("Max", 0) == 0 ? "3" : "1";
                else if (type == "INTEGER") v = top ? "2147483647" : "-2147483648";
                else if (type == "SMALLINT") v = top ? "32767" : "-32768";
                else if (type == "SINGLE") v = top ? "3.4e38" : "-3.4e38";
                else if (type == "DOUBLE") v = top ? "1e308" : "-1e308";
                else if (type == "CURRENCY") v = top ? "922337203685477" : "-922337203685477";
                else if (type == "BOOLEAN") v = "-1";
                else v = "'端'";
                // Column names and values grow in step, so the two lists always match in length
                // and order.
                columns += (columns.empty() ? "[" : ", [") + name + "]";
                values += (values.empty() ? "" : ", ") + v;
            }
            db().Execute("INSERT INTO [" + t + "] (" + columns + ") VALUES (" + values + ")");
        }
    }
};

// The upper and the lower end are stored under separate numbers and opened in the same editor, so
// the second load also has to replace a layout full of bounded extremes.
TEST_F(ExtremeLayout, EveryStoredSizeAtItsColumnsEndsLoadsAndDraws) {
    for (const bool top : {true, false}) {
        const std::int32_t no = top ? 700 : 701;
        storeAtExtremes(no, top);
        boxes.clear();
        ASSERT_TRUE(editor->LoadPrintData(no)) << top;
        EXPECT_TRUE(boxes.boxes().empty()) << top;
        // Nine objects, one for each table that is not a child: nothing was dropped for its size.
        EXPECT_EQ(editor->m_Layout.Objects.UBound(), 9) << top;
        // Both margins are checked in both runs, but each bound is put to the test in only one:
        // the upper by 2147483647 in the first, the lower by -2147483648 in the second.
        EXPECT_LE(editor->m_Layout.MLeft, kMaxMarginMm);
        EXPECT_GE(editor->m_Layout.MTop, 0);
        editor->InitializePrintObjects();
        EXPECT_TRUE(editor->RedrawObject(true)) << top;
        EXPECT_TRUE(boxes.boxes().empty()) << top;
        QImage picture = editor->Page().pageImage(72);
        // Qt returns a null image when it cannot create one of the requested size, so this also
        // shows that the page kept a workable size.
        EXPECT_FALSE(picture.isNull());
    }
}

}  // namespace
}  // namespace dorn::testing
