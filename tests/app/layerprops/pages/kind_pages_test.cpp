// The point, line, polygon and circle, and mesh pages: their own controls after loading,
// and the entry and the control's layer record after an apply.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <fstream>

#include "app/layerprops/pages/frmLayer01Property.h"
#include "app/layerprops/pages/frmLayer02Property.h"
#include "app/layerprops/pages/frmLayer0304Property.h"
#include "app/layerprops/pages/frmLayer10Property.h"
#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "common/ui/formdriver.h"
#include "common/ui/imagecombo.h"
#include "common/ui/numberbox.h"
#include "tests/app/layerprops/pages/page_fixture.h"
#include "app/startup/project_events.h"

using namespace dorn;
using namespace dorn::testing;
namespace drv = dorn::ui::driver;

namespace {

// Shared base for the page tests of one layer kind, with the page class as parameter. A test calls
// layerOf() or sets index itself, adjusts the entry, and then calls open(), which loads the page
// from that entry. Edits reach the entry and the control's layer record only through
// cmdApply_Click, so tests compare both after it. Calling open() again replaces the page with one
// loaded from the entry as it then stands.
template <class Page>
class KindPage : public PageFixture {
protected:
    std::int32_t index = 0;
    std::unique_ptr<Page> page;

    std::int32_t layerOf(const std::string& code, std::int16_t type) {
        // The four points form a 10 by 10 square, and the same coordinates are passed for
        // whichever kind is asked for.
        addFeature(code, 1, 1, type, {0, 10, 10, 0}, {0, 0, 10, 0});
        index = addLayer(code, type);
        return index;
    }
    Page& open() {
        page = std::make_unique<Page>(host);
        page->LayerIndex = index;
        page->LoadPage();
        page->show();
        return *page;
    }
};

// ---- points ----

class PointPage : public KindPage<frmLayer01Property> {
protected:
    void SetUp() override {
        KindPage::SetUp();
        layerOf("P", LTypePoint);
    }
    // The name is appended directly to G::BmpDir, so that path must end in a separator. A failed
    // ASSERT leaves this helper only; the calling test carries on.
    void bitmap(const std::string& name, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(QString::fromStdString(G::BmpDir + name), "BMP"));
    }
};

TEST_F(PointPage, StyleChoosesTheEntryAndTheImageFrame) {
    struct Case {
        std::int16_t style;
        int entry;
        bool image;
    };
    // Style numbers and list positions part ways after the plain symbols: style 10 sits at
    // position 6 and style 99, the image, at position 7. The apply has to map the position back,
    // or an untouched style 10 would be stored as 6.
    for (const Case c : {Case{0, 0, false}, Case{3, 3, false}, Case{10, 6, false}, Case{99, 7, true}}) {
        entry(index).Style = c.style;
        auto& p = open();
        EXPECT_EQ(p.cmbStyle->currentIndex(), c.entry) << c.style;
        EXPECT_EQ(p.frabmp->isEnabled(), c.image) << c.style;
        ASSERT_TRUE(p.cmdApply_Click());
        EXPECT_EQ(entry(index).Style, c.style);
    }
    // The member still holds the page from the last turn of the loop.
    EXPECT_EQ(page->cmbStyle->count(), 8);
    EXPECT_EQ(page->cmbStyle->itemText(3), "◆");
}

TEST_F(PointPage, UnchangedSymbolIsWrittenOnceAndTheTreeFollowsChanges) {
    entry(index).Style = 2;
    auto& p = open();
    ASSERT_TRUE(p.cmdApply_Click());
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(host.treeRebuilds, 0);
    drv::pickItem(*p.cmbStyle, 4);  // ★
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(entry(index).Style, 4);
    EXPECT_EQ(layer("P")->pointType, 4);
    // The tree is rebuilt because the symbol differs from the stored one; the next apply finds
    // them equal and leaves the count at 1.
    EXPECT_EQ(host.treeRebuilds, 1);
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(host.treeRebuilds, 1);
}

TEST_F(PointPage, ImageWarningsComeAfterTheSettingsAreStored) {
    bitmap("a16.bmp", 16, 16);
    bitmap("b16.bmp", 16, 16);
    bitmap("a24.bmp", 24, 24);
    {
        std::ofstream bad(G::BmpDir + "bad.bmp", std::ios::binary);
        // Sixty zero bytes make a file that exists but lacks the "BM" signature a bitmap starts
        // with, which separates an invalid file from a missing one.
        bad << std::string(60, '\0');
    }
    struct Case {
        const char* image;
        const char* active;
        const char* warning;  // empty: none
    };
    // The ordinary image is required: an empty or missing one is reported. The active image is
    // optional, and an empty or missing one passes silently. Sizes matter when both can be read,
    // so 16 by 16 against 24 by 24 warns while two 16 by 16 images do not.
    const Case cases[] = {
        {"", "", "BMPパス指定が正しくありません。"},
        {"none.bmp", "", "BMPパス指定が正しくありません。"},
        {"a16.bmp", "a24.bmp", "ｲﾒｰｼﾞとｱｸﾃｲﾌﾞｲﾒｰｼﾞの画像ｻｲｽﾞが違います"},
        {"a16.bmp", "b16.bmp", ""},
        {"a16.bmp", "", ""},
        {"a16.bmp", "missing.bmp", ""},
        {"bad.bmp", "a16.bmp", "不正なBMPファイルです。"},
    };
    for (const auto& c : cases) {
        auto& p = open();
        // Position 7 is the image style, stored as 99.
        drv::pickItem(*p.cmbStyle, 7);
        p.txtbmp->setText(c.image);
        p.txtbmpA->setText(c.active);
        boxes.clear();
        dorn::SetModified(false);
        // The apply succeeds even when it warns: style, paths and the modified flag are set in
        // every case, so the warning is advice and not a refusal.
        ASSERT_TRUE(p.cmdApply_Click()) << c.image;
        const auto& e = entry(index);
        EXPECT_EQ(e.Style, 99);
        EXPECT_EQ(e.BMPPath, c.image);
        EXPECT_EQ(e.BMPAPath, c.active);
        EXPECT_EQ(layer("P")->imgDisplay, 1);
        EXPECT_TRUE(G::IsModified);
        if (*c.warning) {
            ASSERT_EQ(boxTexts(), std::vector<std::string>{c.warning}) << c.image << " " << c.active;
            EXPECT_EQ(boxes.boxes()[0].style, ui::Exclamation);
            EXPECT_EQ(boxes.boxes()[0].title, "Dorn");
        } else {
            EXPECT_TRUE(boxes.boxes().empty()) << c.image << " " << c.active;
        }
    }
    // Checking for an image must not create it, as opening the path for writing would.
    EXPECT_FALSE(std::filesystem::exists(G::BmpDir + "missing.bmp"));
    EXPECT_FALSE(std::filesystem::exists(G::BmpDir + "none.bmp"));
}

TEST_F(PointPage, MagnificationShowsOneForZeroAndStoresWhatIsShown) {
    auto& e = entry(index);
    e.Style = 99;
    e.BMPPath = "x.bmp";
    e.BMPMinScale = 0;
    e.BMPMaxScale = 1500;
    e.BMPUseScale = false;
    e.BMPPos = 8;
    auto& p = open();
    // The stored 0 is shown as 1, and so is the stored upper value of 1500.
    EXPECT_EQ(p.imBMPShowMin->value(), 1.0);
    EXPECT_EQ(p.imBMPShowMax->value(), 1.0);
    EXPECT_FALSE(p.imBMPShowMin->isEnabled());
    EXPECT_TRUE(p.optBMPPos[8]->isChecked());
    p.chkBmp->setChecked(true);
    EXPECT_TRUE(p.imBMPShowMin->isEnabled());
    // The upper value is edited and the lower one is not, yet the apply stores 1.0 for the lower
    // over its former 0, since it takes what the box shows.
    p.imBMPShowMax->setValue(2.5);
    // The position buttons are indexed by the stored value: button 8 was checked for BMPPos 8, and
    // button 4 stores 4.
    p.optBMPPos[4]->setChecked(true);
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(entry(index).BMPMinScale, 1.0);
    EXPECT_EQ(entry(index).BMPMaxScale, 2.5);
    EXPECT_TRUE(entry(index).BMPUseScale);
    EXPECT_EQ(entry(index).BMPPos, 4);
    EXPECT_EQ(layer("P")->imgMaxScale, 2.5);
    EXPECT_EQ(layer("P")->imgPos, 4);
}

TEST_F(PointPage, EmptyMagnificationWritesNothing) {
    auto& p = open();
    drv::pickItem(*p.cmbStyle, 7);
    p.txtbmp->setText("a.bmp");
    p.imBMPShowMin->clear();
    const LayerEntry before = entry(index);
    EXPECT_FALSE(p.cmdApply_Click());
    EXPECT_EQ(entry(index), before);
    // The number error stands alone. The image "a.bmp" was not created either, but the apply stops
    // at the empty box before it gets to the image warnings.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"型が一致しません。(13)"});
}

TEST_F(PointPage, BrowsingTakesTheImageIntoTheFolder) {
    // The picture starts outside the image folder. Browsing copies it in and puts the bare file
    // name in the box, not the full path.
    const auto outside = dir.filePath("pic.bmp");
    QImage(8, 8, QImage::Format_RGB32).save(outside, "BMP");
    auto& p = open();
    drv::pickItem(*p.cmbStyle, 7);
    dialogs.answer(ui::DialogAnswer::withPath(outside));
    // Button 1 belongs to the active image and button 0 to the ordinary one, which the second
    // click below uses.
    drv::click(*p.cmdBmpPath[1]);
    EXPECT_EQ(p.txtbmpA->text(), "pic.bmp");
    EXPECT_TRUE(std::filesystem::exists(G::BmpDir + "pic.bmp"));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].file.filter, "ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp");
    drv::click(*p.cmdBmpPath[0]);  // cancelled
    EXPECT_EQ(p.txtbmp->text(), "");
    EXPECT_EQ(entry(index).BMPAPath, "");  // the layer changes on apply only
}

// ---- lines ----

class LinePage : public KindPage<frmLayer02Property> {
protected:
    void SetUp() override {
        KindPage::SetUp();
        G::LineTypeCodes = {1, 11, 21, 31, 41, 0};
        layerOf("L", LTypeLine);
    }
};

// The page turns a stored width of 0 into 1 as it loads, so an apply without edits changes both
// entry and control to 1.
TEST_F(LinePage, WidthZeroShowsAndStoresOne) {
    auto& p = open();
    EXPECT_EQ(p.imWeight->value(), 1.0);
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(entry(index).Width, 1);
    EXPECT_EQ(layer("L")->lineSize, 1);
}

TEST_F(LinePage, StyleIsAPositionOfTheLineTypes) {
    entry(index).Style = 3;
    auto& p = open();
    EXPECT_EQ(p.cmbImg->itemCount(), 5);  // the array's last element shows nothing
    // selectedItem() counts from 1, so the stored position 3 reads as 4, and 0 is left to mean no
    // selection. pickItem() below counts from 0.
    EXPECT_EQ(p.cmbImg->selectedItem(), 4);
    drv::pickItem(*p.cmbImg, 0);
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(entry(index).Style, 0);
    // The entry keeps the position and the control gets the code found there: position 0 gives the
    // first line type code, 1.
    EXPECT_EQ(layer("L")->lineType, 1);
    // A width alone is not shown by the tree.
    p.imWeight->setValue(4);
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(entry(index).Width, 4);
    EXPECT_EQ(layer("L")->lineSize, 4);
    // The count covers both applies, so the change of style from 3 to 0 did not rebuild the tree
    // either.
    EXPECT_EQ(host.treeRebuilds, 0);
}

TEST_F(LinePage, StyleOffTheTableIsKept) {
    // Position 9 is beyond the six elements of the table, so no item is selected. The apply must
    // then leave the stored style alone instead of writing a position derived from the empty
    // selection.
    entry(index).Style = 9;
    auto& p = open();
    EXPECT_EQ(p.cmbImg->selectedItem(), 0);
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(entry(index).Style, 9);
}

// ---- polygons and circles ----

class AreaPage : public KindPage<frmLayer0304Property> {};

TEST_F(AreaPage, ModesAreHeldNegatedAndReachTheControl) {
    layerOf("A", LTypePolygon);
    entry(index).PgnMode = true;
    entry(index).FillMode = true;
    entry(index).Style = 2;
    entry(index).PgnStyle = 3;
    auto& p = open();
    // The entry holds the opposite of each box: a stored true shows as unticked, and ticking it
    // stores false, which the control receives as 0.
    EXPECT_FALSE(p.chkPgnMode->isChecked());
    EXPECT_FALSE(p.chkFillMode->isChecked());
    EXPECT_EQ(p.chkFillMode->text(), "輪郭線表示(&I)");
    EXPECT_EQ(p.cmbStyle->currentText(), "┼");
    EXPECT_EQ(p.cmbFillStyle->currentIndex(), 3);
    EXPECT_EQ(p.imWeight->value(), 0.0);
    p.chkPgnMode->setChecked(true);
    p.chkFillMode->setChecked(true);
    ASSERT_TRUE(p.cmdApply_Click());
    const auto& e = entry(index);
    EXPECT_FALSE(e.PgnMode);
    EXPECT_FALSE(e.FillMode);
    EXPECT_EQ(e.Width, 0);  // not turned into 1 here
    EXPECT_EQ(layer("A")->fillMode, 0);     // KvrFMMask
    EXPECT_EQ(layer("A")->outlineMode, 0);  // KvrMOn
    EXPECT_EQ(layer("A")->polygonType, 2);
}

// The pattern list is disabled for a circle, so its selection must not be written back over the
// stored 5.
TEST_F(AreaPage, CircleKeepsItsPattern) {
    layerOf("C", LTypeCircle);
    entry(index).Style = 5;
    auto& p = open();
    EXPECT_FALSE(p.cmbStyle->isEnabled());
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(entry(index).Style, 5);
}

TEST_F(AreaPage, TreeFollowsColoursAndTheOutlineBoxOnly) {
    layerOf("A", LTypePolygon);
    struct Case {
        const char* what;
        std::function<void(frmLayer0304Property&)> edit;
        int rebuilds;
    };
    const Case cases[] = {
        {"outline width", [](frmLayer0304Property& p) { p.imWeight->setValue(3); }, 0},
        {"transparency", [](frmLayer0304Property& p) { p.chkPgnMode->toggle(); }, 0},
        {"outline colour", [](frmLayer0304Property& p) { p.picFillStyleColor->setColor(0x777777); }, 1},
        {"fill colour", [](frmLayer0304Property& p) { p.picColor->setColor(0x00AA00); }, 1},
        {"outline box", [](frmLayer0304Property& p) { p.chkFillMode->toggle(); }, 1},
    };
    // The cases build on each other, since each page loads what the previous one stored. The
    // counter is reset after opening, and toggle() makes sure the box really changes whatever
    // state it was left in.
    for (const auto& c : cases) {
        auto& p = open();
        host.treeRebuilds = 0;
        c.edit(p);
        ASSERT_TRUE(p.cmdApply_Click()) << c.what;
        EXPECT_EQ(host.treeRebuilds, c.rebuilds) << c.what;
    }
    // The outline colour was set in the third case, so this also shows that the two later applies
    // kept it.
    EXPECT_EQ(entry(index).PgnColor, 0x777777);
    EXPECT_EQ(layer("A")->color2, 0x777777u);
}

// ---- meshes ----

class MeshPage : public KindPage<frmLayer10Property> {
protected:
    void SetUp() override {
        KindPage::SetUp();
        // The layer is added to the control directly, because its figure is a grid of heights and
        // not a list of points.
        map.KvrAddLayer("M", 1, LTypeMesh, 10);
        const std::vector<double> x = {0, 1, 0, 1}, y = {0, 0, 1, 1}, z = {0, 100, 150, 250};
        ASSERT_TRUE(map.KvrAddMeshDat("M", 1, 1, 2, 2, x, y, z));
        index = addLayer("M", LTypeMesh);
        auto& e = entry(index);
        e.Color = 0x000000;
        e.Color2 = 0x0000C8;
        e.ZMin = 0;
        e.ZMax = 500;
        // The mesh is in group 1, so the highest project group has to reach it.
        G::ProjMaxGroupNo = 1;
    }
    // Returns a copy, so each call shows the cell colours as they are at that moment. The mesh
    // must exist, as both pointers are dereferenced unchecked.
    std::vector<COLORREF> colours() const { return datum("M", 1, 1)->mesh()->colors; }
};

TEST_F(MeshPage, RangeAndSecondColourRecolourTheCellsWithoutTheTree) {
    auto& p = open();
    EXPECT_EQ(p.imZMin->value(), 0.0);
    EXPECT_EQ(p.imZMax->value(), 500.0);
    EXPECT_EQ(p.chkActive, nullptr);
    // With the range 100 to 200, the heights 0, 100, 150 and 250 lie at -1, 0, 0.5 and 1.5 of the
    // way. Times the second colour's red of 200 that gives -200, 0, 100 and 300, which is held
    // within a byte as 0, 0, 100 and 255.
    p.imZMin->setValue(100);
    p.imZMax->setValue(200);
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(entry(index).ZMin, 100.0);
    EXPECT_EQ(entry(index).ZMax, 200.0);
    // Red 0 to 200 over 100 to 200; beyond the range a channel runs on to 0 or 255.
    EXPECT_EQ(colours(), (std::vector<COLORREF>{0, 0, 100, 255}));
    // The second colour's red is now 100, so the same fractions give -100, 0, 50 and 150; the last
    // fits in a byte and is no longer cut off.
    p.picColor2->setColor(0x000064);
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(colours(), (std::vector<COLORREF>{0, 0, 50, 150}));
    EXPECT_EQ(host.treeRebuilds, 0);
    EXPECT_TRUE(host.addFigure.empty());
}

TEST_F(MeshPage, TransparentFillAndFractionsKept) {
    entry(index).PgnMode = true;
    // The fraction shows that the value passes through the box and back without being rounded to a
    // whole number.
    entry(index).ZMax = 250.75;
    auto& p = open();
    EXPECT_FALSE(p.chkPgnMode->isChecked());
    EXPECT_EQ(p.chkFillMode->text(), "枠線表示(&I)");
    p.chkPgnMode->setChecked(true);
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_FALSE(entry(index).PgnMode);
    EXPECT_EQ(layer("M")->fillMode, 0);
    EXPECT_EQ(entry(index).ZMax, 250.75);
}

TEST_F(MeshPage, EmptyUpperValueWritesNothing) {
    auto& p = open();
    // The colour edit is valid by itself and is made first, so the comparison below would reveal
    // an entry written before the empty box was read.
    p.picColor2->setColor(0x00FF00);
    p.imZMax->clear();
    const LayerEntry before = entry(index);
    EXPECT_FALSE(p.cmdApply_Click());
    EXPECT_EQ(entry(index), before);
}

}  // namespace
