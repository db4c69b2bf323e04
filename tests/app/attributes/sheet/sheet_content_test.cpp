// What the sheet shows: a feature's rows with its length or area, the linked row, a linked
// row's sheet, and which tabs are shown and current.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>

#include "app/attributes/sheet/frmSheet.h"
#include "tests/app/attributes/sheet/sheet_fixture.h"

namespace dorn::test {
namespace {

using Lines = std::vector<std::string>;

TEST(SheetTexts, LengthAndAreaTexts) {
    struct Case {
        double value;
        bool area;
        const char* text;
    } cases[] = {
        {1234.56, false, "1.235 km"},  {999.9996, false, "1000.000 m"}, {1000, false, "1000.000 m"},
        {0, false, "0.000 m"},         {2500000, true, "2.5 k㎡"},      {1000000, true, "1000000 ㎡"},
        {1234.5, true, "1234.5 ㎡"},   {1000001, true, "1.000001 k㎡"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.area ? modSheet::AreaText(c.value) : modSheet::LengthText(c.value), c.text) << c.value;
}

struct SheetContent : SheetFixture {};

TEST_F(SheetContent, FeatureSheets) {
    struct Case {
        const char* code;
        std::int32_t id;
        Lines attr;
        bool linkTab;
        Lines link;
        const char* linkKey;
    } cases[] = {
        {"L1", 1,
         {"[レイヤコード]|L1", "[レイヤ名]|図形.L1", "[距離]|1.235 km", "名称|本線", "延長|12.5",
          "URL|http://example.jp/a <link>"},
         false, {}, ""},
        // No row: the field names with empty values.
        {"L1", 2, {"[レイヤコード]|L1", "[レイヤ名]|図形.L1", "[距離]|1000.000 m", "名称|", "延長|", "URL|"}, false, {}, ""},
        {"P1", 1, {"[レイヤコード]|P1", "[レイヤ名]|図形.P1", "[面積]|2.5 k㎡", "名称|公園", "ファイル|001"}, false, {}, ""},
        {"P1", 2, {"[レイヤコード]|P1", "[レイヤ名]|図形.P1", "[面積]|1000000 ㎡", "名称|", "ファイル|"}, false, {}, ""},
        // A point: two head rows; its linked row on the second tab.
        {"T1", 1, {"[レイヤコード]|T1", "[レイヤ名]|図形.T1", "番号|A-1", "名称|一号棟"}, true,
         {"コード|A-1", "名前|一号棟台帳", "戸数|24"}, "A-1"},
        // A link with no matching row: the captions with empty values, no key.
        {"T1", 2, {"[レイヤコード]|T1", "[レイヤ名]|図形.T1", "番号|Z-9", "名称|九号棟"}, true,
         {"コード|", "名前|", "戸数|"}, ""},
        // No attribute table: the layer rows only, no link tab.
        {"N1", 1, {"[レイヤコード]|N1", "[レイヤ名]|図形.N1"}, false, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + std::to_string(c.id));
        ASSERT_TRUE(dorn::ShowFeatureSheet(c.code, c.id, 0));
        EXPECT_TRUE(sheet().IsOpen);
        EXPECT_EQ(sheet().LayerCode, c.code);
        EXPECT_EQ(sheet().DataID, c.id);
        EXPECT_EQ(dump(*sheet().ssAtr), c.attr);
        EXPECT_EQ(sheet().tabSheet->isTabShown(1), c.linkTab);
        EXPECT_EQ(dump(*sheet().ssLnk), c.link);
        EXPECT_EQ(sheet().LinkKey, c.linkKey);
        // Out of edit mode nothing can be typed.
        for (int r = 1; r <= sheet().ssAtr->maxRows(); ++r) EXPECT_TRUE(sheet().ssAtr->isLocked(2, r)) << r;
    }
    // Nothing was written by showing.
    EXPECT_EQ(query("SELECT COUNT(*) FROM [A_L1]"), Lines{"1"});
    EXPECT_FALSE(dorn::ShowFeatureSheet("無い", 1, 0));
}

TEST_F(SheetContent, TabRules) {
    ASSERT_TRUE(dorn::ShowFeatureSheet("T1", 1, 0));
    ASSERT_TRUE(sheet().tabSheet->setCurrentTab(1));
    // Another feature of a linked layer keeps the link tab current.
    ASSERT_TRUE(dorn::ShowFeatureSheet("T1", 2, 0));
    EXPECT_EQ(sheet().tabSheet->currentTab(), 1);
    EXPECT_EQ(sheet().CurrentTab, 0);
    // A layer without a link hides the tab and makes the attribute tab current.
    ASSERT_TRUE(dorn::ShowFeatureSheet("L1", 1, 0));
    EXPECT_FALSE(sheet().tabSheet->isTabShown(1));
    EXPECT_EQ(sheet().tabSheet->currentTab(), 0);
    // Back to a linked layer from the attribute tab: it stays on the attribute tab.
    ASSERT_TRUE(dorn::ShowFeatureSheet("T1", 1, 0));
    EXPECT_TRUE(sheet().tabSheet->isTabShown(1));
    EXPECT_EQ(sheet().tabSheet->currentTab(), 0);
}

TEST_F(SheetContent, LinkRowSheets) {
    // A row of the pane's link grid that a feature matches.
    ASSERT_TRUE(dorn::ShowLinkRowSheet("台帳リンク", {"", "A-1", "一号棟台帳", "24"}));
    EXPECT_EQ(dump(*sheet().ssLnk), (Lines{"コード|A-1", "名前|一号棟台帳", "戸数|24"}));
    EXPECT_EQ(sheet().LinkKey, "A-1");
    EXPECT_EQ(dump(*sheet().ssAtr), (Lines{"番号|A-1", "名称|一号棟"}));  // no head rows
    EXPECT_EQ(sheet().LayerCode, "T1");
    EXPECT_EQ(sheet().DataID, 1);
    EXPECT_TRUE(sheet().tabSheet->isTabShown(0));
    EXPECT_TRUE(sheet().chkEdit->isEnabled());

    // A row no feature matches: the attribute tab goes, editing and registrations with it.
    ASSERT_TRUE(dorn::ShowLinkRowSheet("台帳リンク", {"", "B-2", "二号棟台帳", "12"}));
    EXPECT_EQ(sheet().LinkKey, "B-2");
    EXPECT_FALSE(sheet().tabSheet->isTabShown(0));
    EXPECT_EQ(sheet().ssAtr->maxRows(), 0);
    EXPECT_FALSE(sheet().chkEdit->isEnabled());
    EXPECT_FALSE(sheet().mnuPicAdd->isEnabled());
    EXPECT_FALSE(sheet().mnuAppEdit->isEnabled());
    EXPECT_EQ(sheet().DataID, 1);  // the feature variables stay

    // A name no link carries changes nothing.
    EXPECT_FALSE(dorn::ShowLinkRowSheet("別のリンク", {"", "A-1"}));
    EXPECT_EQ(sheet().LinkKey, "B-2");

    // Showing a feature makes everything available again.
    ASSERT_TRUE(dorn::ShowFeatureSheet("L1", 1, 0));
    EXPECT_TRUE(sheet().tabSheet->isTabShown(0));
    EXPECT_TRUE(sheet().chkEdit->isEnabled());
    EXPECT_TRUE(sheet().mnuPicAdd->isEnabled());
}

TEST_F(SheetContent, CopiesTakeTheGridOfTheShownTab) {
    ASSERT_TRUE(dorn::ShowFeatureSheet("T1", 1, 0));
    sheet().showOwnedBy(&main);
    sheet().ssAtr->setSelBlock(2, 3, 2, 4);
    sheet().mnCopy_Click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("A-1\r\n一号棟\r\n"));
    // Everything: the header row and both columns, then the selection as it was.
    sheet().mnCopyAll_Click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("属性項目\t内容\r\n[レイヤコード]\tT1\r\n[レイヤ名]\t図形.T1\r\n番号\tA-1\r\n名称\t一号棟\r\n"));
    EXPECT_EQ(sheet().ssAtr->selBlockRow(), 3);
    EXPECT_EQ(sheet().ssAtr->selBlockRow2(), 4);
    ASSERT_TRUE(sheet().tabSheet->setCurrentTab(1));
    sheet().mnCopyAll_Click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("項目\t内容\r\nコード\tA-1\r\n名前\t一号棟台帳\r\n戸数\t24\r\n"));
}

TEST_F(SheetContent, PlacementAndClose) {
    ASSERT_TRUE(dorn::ShowFeatureSheet("T1", 1, 0));
    sheet().showOwnedBy(&main);
    // First load: a third of the main window across, half of it down.
    const QRect m = main.frameGeometry();
    EXPECT_NEAR(sheet().pos().x(), m.left() + m.width() / 3, 1);
    EXPECT_NEAR(sheet().pos().y(), m.top() + m.height() / 2, 1);
    EXPECT_EQ(sheet().windowTitle(), QStringLiteral("属性シート"));

    // Below the least size it snaps back.
    sheet().resize(50, 50);
    EXPECT_GE(sheet().width(), (6765 - 120) / 15);
    EXPECT_GE(sheet().height(), (2760 - 465) / 15);

    sheet().move(40, 60);
    sheet().resize(520, 330);
    ASSERT_TRUE(sheet().tabSheet->setCurrentTab(1));
    ASSERT_TRUE(map.KvrSetActDat("T1", 0, 1));
    EXPECT_TRUE(sheet().Unload());
    EXPECT_FALSE(sheet().IsOpen);
    EXPECT_EQ(selectionUpdates, 1);
    EXPECT_EQ(map.KvrGetActDatCnt(), 0);
    EXPECT_EQ(sheet().CurrentTab, 1);

    // Reopened where it was closed, on the tab it was closed on.
    sheet().showOwnedBy(&main);
    EXPECT_TRUE(sheet().IsOpen);
    EXPECT_EQ(sheet().pos(), QPoint(40, 60));
    EXPECT_EQ(sheet().size(), QSize(520, 330));
    EXPECT_EQ(sheet().tabSheet->currentTab(), 1);
}

}  // namespace
}  // namespace dorn::test
