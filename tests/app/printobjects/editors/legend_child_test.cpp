// The legend item editor: the entry it opens on for each kind and style, what OK returns,
// the samples in the item's colour, the picture preview and the copy into "temp".

#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/printobjects/editors/frmPrintLegendEditChild.h"
#include "app/startup/modGlobal.h"
#include "common/ui/dialogs.h"
#include "common/ui/formdriver.h"
#include "common/ui/imagecombo.h"
#include "common/ui/messagebox.h"
#include "tests/app/printobjects/editors/editors_fixture.h"

namespace dorn {
namespace {

namespace fs = std::filesystem;

struct LegendChild : testing::EditorsFixture {
    std::unique_ptr<frmPrintLegendEditChild> open(int type, int style, std::int32_t color = 0, std::string bmp = {}) {
        auto dlg = std::make_unique<frmPrintLegendEditChild>(&map, codes);
        dlg->m_Type = std::int16_t(type);
        dlg->m_Style = std::int16_t(style);
        dlg->m_Color = color;
        dlg->m_BMP = std::move(bmp);
        dlg->Form_Load();
        dlg->show();
        return dlg;
    }
};

TEST_F(LegendChild, OpensOnTheItemsEntryAndOkReturnsItsCode) {
    struct Case {
        int type, style;
        int kindShown;    // position in the kind list
        int styleShown;   // symbol list position, or 1-based sample
        int typeBack, styleBack;
    } cases[] = {
        {1, 2, 1, 2, 1, 2},    // "●"
        {1, 10, 1, 6, 1, 6},   // the layers' "田" opens on "田" and comes back as 6
        {1, 6, 1, 6, 1, 6},
        {3, 0, 3, 1, 3, 0},    // solid: the first sample
        {3, 1, 3, 1, 3, 0},    // transparent is not offered: the first sample, back as solid
        {3, 4, 3, 4, 3, 4},
        {3, 7, 3, 7, 3, 7},
        {3, 12, 3, 1, 3, 0},   // beyond the styles: still opens
        {2, 0, 2, 1, 2, 0},    // line style k opens sample k + 1
        {2, 2, 2, 3, 2, 2},
        {2, 9, 2, 1, 2, 0},    // beyond the line types
        {0, 5, 0, 0, 0, 5},    // "無し" keeps the style it was given
        {42, 3, 0, 0, 0, 3},   // an unknown kind opens as "無し"
    };
    for (const auto& c : cases) {
        auto dlg = open(c.type, c.style, 0x0000FF);
        EXPECT_EQ(dlg->cmbType->currentIndex(), c.kindShown) << c.type << "/" << c.style;
        if (c.kindShown == 1) {
            EXPECT_EQ(dlg->cmbStyle->currentIndex(), c.styleShown) << c.style;
        }
        if (c.kindShown == 2 || c.kindShown == 3) {
            EXPECT_EQ(dlg->cmbLStyle->selectedItem(), c.styleShown) << c.type << "/" << c.style;
        }
        ASSERT_TRUE(dlg->cmdOk_Click());
        EXPECT_TRUE(dlg->m_isOk);
        EXPECT_EQ(dlg->m_Type, c.typeBack) << c.type << "/" << c.style;
        EXPECT_EQ(dlg->m_Style, c.styleBack) << c.type << "/" << c.style;
        EXPECT_EQ(dlg->m_Color, 0x0000FF);
    }
}

TEST_F(LegendChild, ListsAndControlsFollowTheKind) {
    auto dlg = open(2, 0, 0x0000FF);
    EXPECT_EQ(dlg->cmbLStyle->count(), 3);  // line types, not the codes with their spare
    EXPECT_TRUE(dlg->cmbLStyle->isVisible());
    EXPECT_FALSE(dlg->cmbStyle->isVisible());
    EXPECT_FALSE(dlg->picPrev->isVisible());
    // Every line sample is drawn in the item's colour.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(countColour(dlg->cmbLStyle->itemIcon(i).pixmap(127, 16).toImage(), Qt::red), 10) << i;

    dlg->cmbLStyle->setSelectedItem(3);
    ui::driver::pickItem(*dlg->cmbType, 2);  // the same kind again rebuilds and selects the first
    EXPECT_EQ(dlg->cmbLStyle->selectedItem(), 1);
    ui::driver::pickItem(*dlg->cmbType, 3);
    EXPECT_EQ(dlg->cmbLStyle->count(), 7);
    ui::driver::pickItem(*dlg->cmbType, 1);
    EXPECT_EQ(dlg->cmbStyle->count(), 7);
    EXPECT_EQ(dlg->cmbStyle->itemText(6), "田");
    EXPECT_TRUE(dlg->picColor->isVisible());
    ui::driver::pickItem(*dlg->cmbType, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{dlg->cmbStyle, dlg->cmbLStyle, dlg->lblStyle, dlg->picColor,
                                                     dlg->picPrev, dlg->cmdBmpPath})
        EXPECT_FALSE(w->isVisible());
    ui::driver::pickItem(*dlg->cmbType, 4);
    EXPECT_TRUE(dlg->picPrev->isVisible());
    EXPECT_TRUE(dlg->cmdBmpPath->isVisible());
    EXPECT_FALSE(dlg->picColor->isVisible());
}

TEST_F(LegendChild, ANewColourRedrawsTheSamplesAndKeepsTheChoice) {
    auto dlg = open(3, 5, 0x0000FF);
    ASSERT_EQ(dlg->cmbLStyle->selectedItem(), 5);
    dialogs.answer(ui::DialogAnswer::withColor(QColor(0, 0, 255)));
    dlg->picColor_Click();
    EXPECT_EQ(dlg->picColor->color(), 0xFF0000);
    EXPECT_EQ(dlg->cmbLStyle->selectedItem(), 5);
    const QImage solid = dlg->cmbLStyle->itemIcon(0).pixmap(127, 16).toImage();
    EXPECT_GT(countColour(solid, Qt::blue), 100);
    EXPECT_EQ(countColour(solid, Qt::red), 0);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].color, QColor(Qt::red));  // started from the item's colour
}

TEST_F(LegendChild, PreviewScalesLargePicturesIntoTheBox) {
    const auto wide = picture("wide.png", 100, 50), small = picture("small.png", 20, 20),
               tall = picture("tall.bmp", 30, 90);
    struct Case {
        std::string path;
        PreviewPlacement expected;
    } cases[] = {
        {wide, {true, 0, 161.25, 645, 322.5}},
        {tall, {true, 215, 0, 215, 645}},
        {small, {false, 0, 0, 300, 300}},  // natural size from the corner
        {"", {false, 0, 0, 0, 0}},
        {dir.filePath("missing.png").toStdString(), {false, 0, 0, 0, 0}},  // opens all the same
    };
    for (const auto& c : cases) {
        auto dlg = open(99, 0, 0, c.path);
        EXPECT_EQ(dlg->cmbType->currentIndex(), 4);
        EXPECT_EQ(dlg->Preview(), c.expected) << c.path;
        EXPECT_EQ(dlg->PreviewPath(), c.path);
        EXPECT_EQ(dlg->imgPrev->isVisible(), c.expected.scaled) << c.path;
    }
    auto dlg = open(99, 3, 0x123456, wide);
    ASSERT_TRUE(dlg->cmdOk_Click());
    EXPECT_EQ(dlg->m_Type, 99);
    EXPECT_EQ(dlg->m_Style, 3);
    EXPECT_EQ(dlg->m_BMP, wide);
}

TEST_F(LegendChild, APictureItemWithoutAFileIsRefused) {
    for (const std::string& bmp : {std::string(), dir.filePath("gone.png").toStdString(), dir.path().toStdString() + "/"}) {
        auto dlg = open(99, 0, 0, bmp);
        boxes.clear();
        EXPECT_FALSE(dlg->cmdOk_Click()) << bmp;
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "画像ファイルがありません。");
        EXPECT_EQ(boxes.boxes()[0].style, ui::Exclamation);
        EXPECT_FALSE(dlg->m_isOk);
        EXPECT_TRUE(dlg->isVisible());
    }
}

TEST_F(LegendChild, AChosenPictureIsCopiedIntoTempWithoutReplacingAnother) {
    const auto photo = picture("Photo.JPG", 60, 40);
    auto dlg = open(99, 0);
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(photo)));
    dlg->cmdBmpPath_Click();
    const fs::path first = dlg->PreviewPath();
    EXPECT_EQ(first.parent_path(), fs::path(modGlobal::PrintImgDir) / "temp");
    EXPECT_EQ(first.extension(), ".jpg");
    // A second choice within the same second keeps the first copy.
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(photo)));
    dlg->cmdBmpPath_Click();
    const fs::path second = dlg->PreviewPath();
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
    EXPECT_TRUE(fs::exists(photo));  // never the user's own file
    dlg->cmdBmpPath_Click();          // cancelled: nothing changes
    EXPECT_EQ(dlg->PreviewPath(), second.string());
    ASSERT_TRUE(dlg->cmdOk_Click());
    EXPECT_EQ(dlg->m_BMP, second.string());
}

TEST_F(LegendChild, CancelAfterAnEarlierOkReturnsNothing) {
    frmPrintLegendEditChild dlg(&map, codes);
    dlg.m_Type = 1;
    dlg.Form_Load();
    dlg.show();
    ASSERT_TRUE(dlg.cmdOk_Click());
    dlg.m_Style = 4;
    dlg.Form_Load();
    dlg.show();
    ui::driver::click(*dlg.cmdCancel);
    EXPECT_FALSE(dlg.m_isOk);
    EXPECT_EQ(dlg.m_Style, 4);
}

}  // namespace
}  // namespace dorn
