// The text page and its font frame: the style code with the white outline, the pairs of
// list and box, the anchor, a font that is not installed, and the texts of the control.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "app/layerprops/pages/FontFrame.h"
#include "app/layerprops/pages/frmLayer05Property.h"
#include "app/startup/modMain.h"
#include "common/ui/formdriver.h"
#include "common/ui/numberbox.h"
#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "tests/app/layerprops/pages/page_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace drv = dorn::ui::driver;

namespace {

// Checks that the text page carries font settings from a layer entry to its widgets, and on Apply
// back to the entry and out to the texts in the map control. Each test edits the stored entry,
// calls open() to build and load a page, works the widgets and applies. Results are then read in
// two places: entry(index) for what is stored, text(group) for what the control holds. The page
// reads the entry when it loads, so a change to the entry needs another open().
class TextPage : public PageFixture {
protected:
    std::int32_t index = 0;
    std::unique_ptr<frmLayer05Property> page;

    void SetUp() override {
        PageFixture::SetUp();
        G::ScreenFontNames = {"IPAGothic", "DejaVu Sans", "IPAMincho"};
        G::ProjMaxGroupNo = 2;
        // One text in each of two groups, matching ProjMaxGroupNo, lets a test see whether Apply
        // reaches beyond the first group.
        for (int g : {1, 2}) {
            map.KvrAddLayer("T", g, LTypeText, 10);
            const double x[1] = {5}, y[1] = {5}, z[1] = {0};
            ASSERT_TRUE(map.KvrAddDatEx("T", g, 1, 0, x, y, z));
            ASSERT_TRUE(map.KvrSetDatString("T", g, 1, 5, 5, "駅"));
        }
        index = addLayer("T", LTypeText);
        auto& e = entry(index);
        // Only the entry is filled here; nothing is pushed to the control until a page applies, so
        // its texts still have their own defaults.
        e.FontName = "IPAGothic";
        e.FontSize = 12;
        e.FontPos = 4;
        e.Color = 0x0000FF;
    }
    void TearDown() override {
        // The page refers to the host and the map, so it is destroyed before the base fixture
        // takes them down. The font list is global and is cleared to keep it out of other tests.
        page.reset();
        G::ScreenFontNames.clear();
        PageFixture::TearDown();
    }
    frmLayer05Property& open() {
        // A second call replaces the page, so references taken from the earlier one, its font
        // frame included, are no longer valid.
        page = std::make_unique<frmLayer05Property>(host);
        page->LayerIndex = index;
        page->LoadPage();
        page->show();
        return *page;
    }
    FontFrame& font() { return *page->fraFont; }
    const CDatumTextLabel& text(int group) const { return *datum("T", group, 1)->label(); }
};

TEST(ScreenFonts, LeaveOutVerticalAndEmptyNames) {
    // A leading "@" marks a vertical font. The names that remain keep their order.
    EXPECT_EQ(modMain::CollectScreenFontNames({"@IPAGothic", "IPAGothic", "", "DejaVu Sans", "@X"}),
              (std::vector<std::string>{"IPAGothic", "DejaVu Sans"}));
    EXPECT_TRUE(modMain::CollectScreenFontNames({}).empty());
}

TEST_F(TextPage, LoadFillsTheFrame) {
    open();
    EXPECT_EQ(font().cmbFont->count(), 3);
    EXPECT_EQ(font().cmbFont->currentText(), "IPAGothic");
    EXPECT_EQ(font().lstFontStyle->count(), 4);
    EXPECT_EQ(font().lstHeight->count(), 17);
    EXPECT_EQ(font().imHeight->value(), 12.0);
    // The stored height 12 is also a list item, so box and list agree from the start.
    EXPECT_EQ(font().lstHeight->currentItem()->text(), "12");
    EXPECT_TRUE(font().xOption3[4]->isChecked());
    EXPECT_EQ(font().xOption3[8]->text(), "右下");
}

// Style codes: the list position plus 4 for the white outline, both ways.
TEST_F(TextPage, StyleCodeAndWhiteOutline) {
    struct Case {
        std::int32_t stored;
        const char* shown;
        bool white;
        int pick;           // style position chosen, -1 none
        int setWhite;       // -1 leave, 0 clear, 1 tick
        std::int32_t after;
    };
    // 6 is 2 + 4, italic with outline; clearing the box leaves 2. Ticking it on 1 gives 5. Picking
    // position 0 on 7 drops the 3 but keeps the outline, giving 4.
    const Case cases[] = {
        {6, "斜体", true, -1, -1, 6}, {6, "斜体", true, -1, 0, 2},   {1, "太字", false, -1, 1, 5},
        {0, "標準", false, 3, -1, 3}, {7, "太字 斜体", true, 0, -1, 4},
    };
    for (const auto& c : cases) {
        entry(index).FontStyle = c.stored;
        // A fresh page for each case, so no widget state carries over from the one before.
        open();
        EXPECT_EQ(font().txtFontStyle->text(), c.shown) << c.stored;
        EXPECT_EQ(font().chkWhite->isChecked(), c.white) << c.stored;
        if (c.pick >= 0) font().lstFontStyle->setCurrentRow(c.pick);
        if (c.setWhite >= 0) font().chkWhite->setChecked(c.setWhite == 1);
        ASSERT_TRUE(page->cmdApply_Click());
        EXPECT_EQ(entry(index).FontStyle, c.after) << c.stored;
        EXPECT_EQ(text(1).style, c.after) << c.stored;
        EXPECT_EQ(text(2).style, c.after) << c.stored;
    }
}

TEST_F(TextPage, ListsAndBoxesFollowEachOther) {
    open();
    drv::replaceText(*font().imHeight, "15");
    EXPECT_EQ(font().lstHeight->currentItem()->text(), "12");  // 15 is no item
    drv::replaceText(*font().imHeight, "16");
    EXPECT_EQ(font().lstHeight->currentItem()->text(), "16");
    // Row 14 is the item 36, and choosing it writes the box: the link works from list to box too.
    font().lstHeight->setCurrentRow(14);
    EXPECT_EQ(font().imHeight->value(), 36.0);
    // Empty text matches no style, so the list keeps its row instead of losing the selection.
    drv::replaceText(*font().txtFontStyle, "");
    EXPECT_EQ(font().lstFontStyle->currentRow(), 0);  // stays
    drv::replaceText(*font().txtFontStyle, "太字");
    EXPECT_EQ(font().lstFontStyle->currentRow(), 1);
    // The list still stands on 36 here, so the 15 found after Apply shows that the box decides the
    // stored height, not the list.
    drv::replaceText(*font().imHeight, "15");
    ASSERT_TRUE(page->cmdApply_Click());
    EXPECT_EQ(entry(index).FontSize, 15);
    EXPECT_EQ(entry(index).FontStyle, 1);
    EXPECT_EQ(text(1).size, 15);
}

TEST_F(TextPage, AnchorUnderlineAndStrikeReachEveryText) {
    entry(index).FontUline = -1;  // written so elsewhere
    open();
    // Any non-zero value has to tick the box, -1 included; Apply then stores it as plain 1.
    EXPECT_TRUE(font().chkULine->isChecked());
    drv::click(*font().xOption3[8]);
    font().chkStrike->setChecked(true);
    page->picColor->setColor(0x00FF00);
    ASSERT_TRUE(page->cmdApply_Click());
    const auto& e = entry(index);
    EXPECT_EQ(e.FontPos, 8);
    EXPECT_EQ(e.FontUline, 1);
    EXPECT_EQ(e.FontStrike, 1);
    for (int g : {1, 2}) {
        EXPECT_EQ(text(g).pos, 8);
        EXPECT_EQ(text(g).underline, 1);
        EXPECT_EQ(text(g).strike, 1);
        EXPECT_EQ(text(g).foreColor, 0x00FF00u);
        EXPECT_EQ(text(g).fontName, "IPAGothic");
    }
    // One Apply announces one layer change, however many settings and groups it touched.
    EXPECT_EQ(host.treeRebuilds, 1);
}

// A stored font from another machine is shown and stored back, not emptied.
TEST_F(TextPage, FontNotInstalledIsKept) {
    entry(index).FontName = "ＭＳ 明朝";
    open();
    // The name is not among the three in ScreenFontNames, so the frame adds it to the list for
    // this page.
    EXPECT_EQ(font().cmbFont->currentText(), "ＭＳ 明朝");
    EXPECT_EQ(font().addedFont(), "ＭＳ 明朝");
    page->picColor->setColor(0x00FF00);
    ASSERT_TRUE(page->cmdApply_Click());
    EXPECT_EQ(entry(index).FontName, "ＭＳ 明朝");
    EXPECT_EQ(text(1).fontName, "ＭＳ 明朝");
    // Choosing an installed font replaces it.
    font().cmbFont->setCurrentIndex(1);
    ASSERT_TRUE(page->cmdApply_Click());
    // Index 1 is still the second installed font, so the added name does not shift the ones before
    // it.
    EXPECT_EQ(entry(index).FontName, "DejaVu Sans");
    // No name stored: none shown, none stored.
    entry(index).FontName.clear();
    open();
    EXPECT_EQ(font().cmbFont->currentIndex(), -1);
    // Back to three: the name added for the earlier page is not carried into this one.
    EXPECT_EQ(font().cmbFont->count(), 3);
    ASSERT_TRUE(page->cmdApply_Click());
    EXPECT_EQ(entry(index).FontName, "");
}

// A layer whose texts keep their own anchors (a drawing's) shows no anchor chosen and stays
// so through other changes; a position chosen then anchors every text and is stored.
TEST_F(TextPage, OwnAnchorsShowNoneAndStayUntilOneIsChosen) {
    // Anchor and angle by group: group 1 gets anchor 5 at 30 degrees, group 2 anchor 8 at 0. Two
    // different pairs would expose an Apply that levels them.
    const std::pair<std::int32_t, double> own[] = {{5, 30}, {8, 0}};
    for (int g : {1, 2})
        ASSERT_TRUE(map.KvrSetStrStyle("T", g, 1, "", 10, 0, own[g - 1].first, own[g - 1].second, false, false, false,
                                       0, 0xFFFFFF));
    entry(index).FontPos = kOwnTextAnchor;
    open();
    for (auto* o : font().xOption3) EXPECT_FALSE(o->isChecked());
    font().chkULine->setChecked(true);
    drv::replaceText(*font().imHeight, "16");
    ASSERT_TRUE(page->cmdApply_Click());
    // With no anchor chosen, Apply must write the marker back and not some button's position, or
    // the next Apply would move every text.
    EXPECT_EQ(entry(index).FontPos, kOwnTextAnchor);
    for (int g : {1, 2}) {
        SCOPED_TRACE(g);
        EXPECT_EQ(text(g).underline, 1);
        EXPECT_EQ(text(g).size, 16);
        // Underline and size are pushed to both texts while each keeps its own anchor and angle.
        EXPECT_EQ(text(g).pos, own[g - 1].first);
        EXPECT_EQ(text(g).angle, own[g - 1].second);
    }
    open();
    for (auto* o : font().xOption3) EXPECT_FALSE(o->isChecked());
    drv::click(*font().xOption3[5]);
    ASSERT_TRUE(page->cmdApply_Click());
    EXPECT_EQ(entry(index).FontPos, 5);
    for (int g : {1, 2}) {
        EXPECT_EQ(text(g).pos, 5);
        // Choosing an anchor also resets the angle: group 1's 30 degrees becomes 0.
        EXPECT_EQ(text(g).angle, 0);
    }
    open();
    EXPECT_TRUE(font().xOption3[5]->isChecked());
}

TEST_F(TextPage, EmptyHeightWritesNothing) {
    open();
    drv::click(*font().xOption3[0]);
    font().chkULine->setChecked(true);
    font().imHeight->clear();
    // Copied after the widgets were changed but before Apply, so comparing the whole entry catches
    // any field written before the height was refused.
    const LayerEntry before = entry(index);
    EXPECT_FALSE(page->cmdApply_Click());
    EXPECT_EQ(entry(index), before);
    EXPECT_EQ(text(1).pos, 0);  // never pushed: the text keeps the control's own anchor
}

TEST_F(TextPage, OddStoredValuesOpenAndAreKept) {
    // 12 lies past the last anchor position, 8, and -3 is no style code. Neither selects anything,
    // and Apply must keep the stored numbers rather than write an empty selection over them.
    entry(index).FontPos = 12;
    entry(index).FontStyle = -3;
    open();
    for (auto* o : font().xOption3) EXPECT_FALSE(o->isChecked());
    EXPECT_EQ(font().lstFontStyle->currentRow(), -1);
    ASSERT_TRUE(page->cmdApply_Click());
    EXPECT_EQ(entry(index).FontPos, 12);
    EXPECT_EQ(entry(index).FontStyle, -3);
}

}  // namespace
