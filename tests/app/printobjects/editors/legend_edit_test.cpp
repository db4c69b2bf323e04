// The legend editor and its item grid: rows and their samples, growth at the last row,
// the item editor on a double click, the clipboard commands, the separator and OK/Cancel.

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/printobjects/editors/frmPrintLegendEdit.h"
#include "app/printobjects/editors/frmPrintLegendEditChild.h"
#include "app/printobjects/objects/clsLegend.h"
#include "common/ui/formdriver.h"
#include "common/ui/grid.h"
#include "tests/app/printobjects/editors/editors_fixture.h"

namespace dorn {
namespace {

using namespace printobjects;

struct LegendEdit : testing::EditorsFixture {
    clsLegend legend;
    int changed = 0;
    std::unique_ptr<frmPrintLegendEdit> dlg;

    // Items "A".."E": a point "●" in red, a red line of the second type, a blue cross fill,
    // a green square with a cross, a solid yellow fill; the first n of them.
    void items(int n) {
        legend.ClearList();
        const struct {
            const char* text;
            std::int16_t type, style;
            std::int32_t color;
        } rows[] = {{"A", IconPoint, 2, 0x0000FF}, {"B", IconLine, 1, 0x0000FF}, {"C", IconFill, 6, 0xFF0000},
                    {"D", IconPoint, 10, 0x00FF00}, {"E", IconFill, 0, 0x00FFFF}};
        for (int i = 0; i < n; ++i) legend.AddList(rows[i].text, rows[i].type, rows[i].style, rows[i].color, "");
    }
    frmPrintLegendEdit& open() {
        dlg = std::make_unique<frmPrintLegendEdit>(legend, &map, codes, [this] { ++changed; });
        dlg->show();
        return *dlg;
    }
    ui::Grid& grid() { return *dlg->ssList; }
    std::vector<int> types() const {
        std::vector<int> out;
        for (std::size_t i = 1; i < dlg->ItemIcons().size(); ++i) out.push_back(dlg->ItemIcons()[i].IconType);
        return out;
    }
    static int countBluish(const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.blue() > 150 && c.red() < 100 && c.green() < 100;
            }
        return n;
    }
    QStringList texts() {
        QStringList out;
        for (int r = 1; r <= grid().maxRows(); ++r) out << grid().text(2, r);
        return out;
    }
};

TEST_F(LegendEdit, ThreeItemsShowFourRowsWithTheirSamples) {
    items(3);
    open();
    EXPECT_EQ(dlg->windowTitle(), "凡例の編集 ");
    EXPECT_EQ(grid().maxRows(), 4);
    EXPECT_EQ(dlg->ItemIcons().size(), 4u);
    EXPECT_EQ(texts(), (QStringList{"A", "B", "C", ""}));
    EXPECT_EQ(grid().text(0, 0), "");
    EXPECT_EQ(grid().text(1, 0), "ｱｲｺﾝ");
    EXPECT_EQ(grid().cellKind(1, 1), ui::CellKind::StaticText);
    EXPECT_EQ(grid().text(1, 1), "●");
    EXPECT_EQ(grid().foreColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(grid().cellKind(1, 2), ui::CellKind::OwnerDrawn);
    EXPECT_EQ(grid().drawStyle(1, 2), 2);  // the row
    EXPECT_EQ(grid().cellKind(1, 3), ui::CellKind::Picture);
    EXPECT_GT(countBluish(grid().cellPicture(1, 3)), 5);  // the cross hatch in blue
    EXPECT_EQ(grid().text(1, 4), "");

    // The line sample is the map control's line across the middle of the cell, in red.
    QCoreApplication::processEvents();
    const QImage shot = grid().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect cell = grid().cellRect(1, 2);
    EXPECT_GT(countColour(shot.copy(cell), Qt::red), 5);
    EXPECT_EQ(countColour(shot.copy(cell.left(), cell.top(), cell.width(), cell.height() / 3), Qt::red), 0);
}

TEST_F(LegendEdit, SamplesOfEachKind) {
    items(5);
    open();
    const QImage box = grid().cellPicture(1, 4);  // style 10: the drawn box filled green
    ASSERT_FALSE(box.isNull());
    EXPECT_EQ(box.size(), QSize(grid().columnWidth(0), grid().rowHeight(3)));  // the cell
    const int s = int(std::lround(box.width() / 2.0 - 8));
    EXPECT_EQ(box.pixelColor(s + 6, 6), QColor(Qt::green));
    EXPECT_EQ(box.pixelColor(s + 8, 6), QColor(Qt::black));  // the cross
    const QImage fill = grid().cellPicture(1, 5);
    EXPECT_EQ(fill.pixelColor(fill.width() / 2, fill.height() * 3 / 7), QColor(Qt::yellow));
    EXPECT_EQ(fill.pixelColor(1, 1), QColor(Qt::white));

    // A line row turned into a point row becomes a static text cell again.
    dlg->ItemEditorRunner = [](frmPrintLegendEditChild& c) {
        c.Form_Load();
        ui::driver::pickItem(*c.cmbType, 1);
        c.cmdOk_Click();
    };
    dlg->ssList_DblClick(1, 2);
    EXPECT_EQ(grid().cellKind(1, 2), ui::CellKind::StaticText);
    EXPECT_EQ(grid().text(1, 2), "▲");
}

TEST_F(LegendEdit, TheLastRowGrowsByTypingOrByAConfirmedIcon) {
    items(3);
    open();
    ASSERT_TRUE(ui::driver::typeIntoCell(grid(), 2, 4, "新しい項目"));
    EXPECT_EQ(grid().maxRows(), 5);
    EXPECT_EQ(types(), (std::vector<int>{1, 2, 3, 0}));  // the new item has no icon

    // The item editor on the empty row: Cancel adds nothing, OK makes it an item.
    int runs = 0;
    std::vector<int> given;
    dlg->ItemEditorRunner = [&](frmPrintLegendEditChild& c) {
        given = {c.m_Type, c.m_Style, c.m_Color};
        if (++runs == 1) return;  // closed without OK
        c.m_Type = 1;
        c.Form_Load();
        c.cmbStyle->setCurrentIndex(4);
        c.cmdOk_Click();
    };
    dlg->ssList_DblClick(1, 5);
    EXPECT_EQ(given, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(grid().maxRows(), 5);
    EXPECT_EQ(dlg->ItemIcons().size(), 5u);
    dlg->ssList_DblClick(1, 5);
    EXPECT_EQ(grid().maxRows(), 6);
    EXPECT_EQ(types(), (std::vector<int>{1, 2, 3, 0, 1}));
    EXPECT_EQ(grid().text(1, 5), "★");
    dlg->ssList_DblClick(2, 1);  // the text column is the grid's own editing
    EXPECT_EQ(runs, 2);
    ASSERT_TRUE(ui::driver::doubleClickCell(grid(), 1, 1));  // a real double click on an icon
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(given, (std::vector<int>{1, 2, 0x0000FF}));
}

TEST_F(LegendEdit, CopyAndPasteCarryIconsOnlyWithTheIconColumn) {
    items(5);
    open();
    grid().setSelBlock(1, 2, 2, 3);
    dlg->CopySelection();
    ASSERT_EQ(dlg->IconClipboard().size(), 3u);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\tB\r\n\tC\r\n");
    grid().setSelBlock(2, 4, 2, 5);  // the text column alone: texts, no icons
    dlg->PasteSelection();
    EXPECT_EQ(types(), (std::vector<int>{1, 2, 3, 1, 3}));
    EXPECT_EQ(texts(), (QStringList{"A", "B", "C", "B", "C", ""}));
    grid().setSelBlock(1, 4, 2, 5);
    dlg->PasteSelection();
    EXPECT_EQ(types(), (std::vector<int>{1, 2, 3, 2, 3}));
    EXPECT_EQ(dlg->ItemIcons()[4].IconStyle, 1);
    EXPECT_EQ(dlg->ItemIcons()[5].IconStyle, 6);
    EXPECT_EQ(grid().cellKind(1, 4), ui::CellKind::OwnerDrawn);

    // A copy without the icon column leaves the icon clipboard as it was.
    grid().setSelBlock(2, 1, 2, 1);
    dlg->CopySelection();
    EXPECT_EQ(dlg->IconClipboard().size(), 3u);
    // A paste that reaches the last row adds one row, whatever the clipboard holds.
    grid().setSelBlock(1, 6, 2, 6);
    dlg->PasteSelection();
    EXPECT_EQ(grid().maxRows(), 7);
    EXPECT_EQ(types(), (std::vector<int>{1, 2, 3, 2, 3, 2}));
    EXPECT_EQ(grid().text(2, 6), "A");
}

TEST_F(LegendEdit, CtrlVOnTheLastRowsMakesThemItemsFirst) {
    items(3);
    open();
    QGuiApplication::clipboard()->setText("x\r\ny\r\n");
    grid().setActiveCell(2, 3);
    ui::driver::pressKey(grid(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(texts(), (QStringList{"A", "B", "x", "y", ""}));
    EXPECT_EQ(types(), (std::vector<int>{1, 2, 3, 0}));
}

TEST_F(LegendEdit, DeleteClearsItemsAndDeleteRowsKeepsTheEmptyRow) {
    items(5);
    open();
    // Delete on a block with the last row clears the items above it.
    grid().setSelBlock(1, 5, 2, 6);
    dlg->DeleteSelection();
    EXPECT_EQ(types(), (std::vector<int>{1, 2, 3, 1, 0}));
    EXPECT_EQ(texts(), (QStringList{"A", "B", "C", "D", "", ""}));
    EXPECT_EQ(grid().maxRows(), 6);

    // Cancel on the question leaves everything.
    boxes.answer(ui::ResCancel);
    grid().setSelBlock(1, 2, 2, 3);
    dlg->DeleteSelectedRows();
    EXPECT_EQ(grid().maxRows(), 6);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "選択された項目を削除します。\nよろしいですか？");
    EXPECT_EQ(boxes.boxes()[0].style, ui::OkCancel | ui::Exclamation);

    boxes.answer(ui::ResOk);
    dlg->DeleteSelectedRows();
    EXPECT_EQ(texts(), (QStringList{"A", "D", "", ""}));
    EXPECT_EQ(types(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(dlg->ItemIcons()[2].IconStyle, 10);  // former item 4
    EXPECT_EQ(grid().cellKind(1, 2), ui::CellKind::Picture);

    // The empty last row alone: asked, nothing deleted.
    boxes.answer(ui::ResOk);
    grid().setSelBlock(1, 4, 2, 4);
    dlg->DeleteSelectedRows();
    EXPECT_EQ(grid().maxRows(), 4);
    EXPECT_EQ(boxes.boxes().size(), 3u);
}

TEST_F(LegendEdit, DeletingRowsTwoAndThreeOfFiveLeavesOneFourFive) {
    items(5);
    open();
    boxes.answer(ui::ResOk);
    grid().setSelBlock(1, 2, 2, 3);
    dlg->DeleteSelectedRows();
    EXPECT_EQ(texts(), (QStringList{"A", "D", "E", ""}));
    ASSERT_EQ(dlg->ItemIcons().size(), 4u);
    EXPECT_EQ(dlg->ItemIcons()[1].IconStyle, 2);
    EXPECT_EQ(dlg->ItemIcons()[2].IconStyle, 10);
    EXPECT_EQ(dlg->ItemIcons()[3].IconColor, 0x00FFFF);
    EXPECT_EQ(grid().text(1, 1), "●");
    EXPECT_EQ(grid().cellKind(1, 3), ui::CellKind::Picture);
    EXPECT_EQ(grid().cellKind(1, 4), ui::CellKind::StaticText);  // the empty row has no sample
    EXPECT_TRUE(grid().cellPicture(1, 4).isNull());
}

TEST_F(LegendEdit, AMissingPictureIsToldOncePerOpening) {
    legend.ClearList();
    const std::string gone = dir.filePath("gone.bmp").toStdString();
    legend.AddList("写真", IconPicture, 0, 0, gone);
    legend.AddList("写真", IconPicture, 0, 0, picture("p.png", 40, 20, Qt::magenta));
    open();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, gone + "\nファイルがありません。");
    EXPECT_EQ(boxes.boxes()[0].title, "Dorn");
    dlg->DrawItemIcon(1);
    grid().viewport()->repaint();
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(dlg->ItemIcons()[1].IconBMP, gone);  // the item keeps its path
    EXPECT_EQ(grid().cellKind(1, 2), ui::CellKind::Picture);
    EXPECT_EQ(grid().pictureFit(1, 2), ui::FitCentre | ui::FitKeepAspect | ui::FitStretch);
    open();  // a new opening tells it again
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

TEST_F(LegendEdit, SeparatorSliderInTwentieths) {
    struct Case {
        float stored;
        int slider;
    } cases[] = {{0.4f, 8}, {0.375f, 8}, {0.625f, 12}, {0.f, 0}, {1.f, 20}};
    for (const auto& c : cases) {
        legend.SeparateValue = c.stored;
        open();
        EXPECT_EQ(dlg->sldSep->value(), c.slider) << c.stored;
    }
    EXPECT_EQ(dlg->sldSep->pageStep(), 5);
    dlg->sldSep->setValue(7);
    dlg->cmdApply_Click();
    EXPECT_EQ(legend.SeparateValue, 0.35f);
}

TEST_F(LegendEdit, CancelLeavesTheLegendAndItsFonts) {
    items(3);
    const auto titleFont = legend.TitleFont;
    open();
    dialogs.answer(ui::DialogAnswer::withFont({"ＭＳ 明朝", 20, true, true, false, false}));
    ui::driver::click(*dlg->cmdFont[0]);
    EXPECT_EQ(dlg->EditTitleFont().Name, "ＭＳ 明朝");
    dlg->chkTitle->click();
    grid().setText(2, 1, "変更");
    dlg->sldSep->setValue(3);
    ui::driver::click(*dlg->cmdCancel);
    EXPECT_EQ(legend.TitleFont, titleFont);
    EXPECT_EQ(legend.TitleFont->Name, "ＭＳ Ｐゴシック");
    EXPECT_EQ(legend.TitleFont->Size, 11);
    EXPECT_TRUE(legend.ShowTitle);
    EXPECT_EQ(legend.GetText(1), "A");
    EXPECT_EQ(legend.SeparateValue, 0.4f);
    EXPECT_EQ(changed, 0);
}

TEST_F(LegendEdit, OkRewritesTheRowsAndMarksTheLayoutChanged) {
    items(3);
    legend.AddList("写真", IconPicture, 0, 0x123456, "/nowhere/x.bmp");
    std::vector<LegendItem> before;
    for (int r = 1; r <= legend.MaxRows(); ++r) {
        LegendItem i;
        legend.GetIcon(r, i.IconType, i.IconStyle, i.IconColor, i.IconBMP);
        i.Text = legend.GetText(r);
        before.push_back(i);
    }
    const auto listFont = legend.ListFont;
    open();
    dialogs.answer(ui::DialogAnswer::withFont({"ＭＳ ゴシック", 12, false, false, true, false}));
    ui::driver::click(*dlg->cmdFont[1]);
    ui::driver::click(*dlg->cmdApply);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(legend.MaxRows(), 4);
    for (int r = 1; r <= 4; ++r) {
        LegendItem i;
        legend.GetIcon(r, i.IconType, i.IconStyle, i.IconColor, i.IconBMP);
        EXPECT_EQ(i.IconType, before[std::size_t(r - 1)].IconType);
        EXPECT_EQ(i.IconStyle, before[std::size_t(r - 1)].IconStyle);
        EXPECT_EQ(i.IconColor, before[std::size_t(r - 1)].IconColor);
        EXPECT_EQ(i.IconBMP, before[std::size_t(r - 1)].IconBMP);
        EXPECT_EQ(legend.GetText(r), before[std::size_t(r - 1)].Text);
    }
    EXPECT_EQ(legend.ListFont, listFont);
    EXPECT_EQ(*legend.ListFont, (PrintFont{"ＭＳ ゴシック", 12, false, false, true, false}));

    // A cleared text stays an item; an untitled legend keeps its title text.
    open();
    grid().setText(2, 2, "");
    dlg->chkTitle->click();
    EXPECT_FALSE(dlg->txtTitle->isEnabled());
    EXPECT_FALSE(dlg->cmdFont[0]->isEnabled());
    dlg->txtTitle->setText("隠した表題");
    dlg->cmdApply_Click();
    EXPECT_EQ(legend.MaxRows(), 4);
    EXPECT_EQ(legend.GetText(2), "");
    EXPECT_FALSE(legend.ShowTitle);
    EXPECT_EQ(legend.TitleText, "隠した表題");
}

TEST_F(LegendEdit, ALegendWithoutItemsShowsOneEmptyRow) {
    legend.ClearList();
    open();
    EXPECT_EQ(grid().maxRows(), 1);
    dlg->cmdApply_Click();
    EXPECT_EQ(legend.MaxRows(), 0);
}

}  // namespace
}  // namespace dorn
