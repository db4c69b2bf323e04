// The label settings on a three-row attribute table: the controls after loading, each on
// its own, and the label layer, the entry and the control after an apply.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "app/layerprops/fields/frmLayerLabel.h"
#include "app/layerprops/pages/FontFrame.h"
#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "common/ui/numberbox.h"
#include "tests/app/layerprops/pages/page_fixture.h"

using namespace dorn;
using namespace dorn::testing;

namespace {

// Layer P has three point features and an attribute row for each, so a full label layer holds
// three labels. The tests change the stored entry first and then call open(), because the controls
// are filled only while loading. After an apply they compare the entry and the contents of the
// P_LABEL group.
class Labels : public PageFixture {
protected:
    std::int32_t index = 0;
    std::unique_ptr<frmLayerLabel> form;

    void SetUp() override {
        PageFixture::SetUp();
        // The font list is global, so TearDown empties it again for the tests that follow.
        G::ScreenFontNames = {"IPAGothic", "ＭＳ Ｐゴシック", "DejaVu Sans"};
        G::ProjMaxGroupNo = 1;
        for (int id : {1, 2, 3}) addFeature("P", 1, id, LTypePoint, {10.0 * id}, {5});
        index = addLayer("P", LTypePoint);
        entry(index).HasAttrTable = true;
        attributeTable("P", {"名称", "種別", "番号"},
                       {{1, 1, "東京", "駅", "1"}, {1, 2, "大阪", "駅", "2"}, {1, 3, "京都", "寺", "3"}});
    }
    void TearDown() override {
        form.reset();
        G::ScreenFontNames.clear();
        PageFixture::TearDown();
    }
    // Builds a new form each time, so a second call in one test shows what is stored and not what
    // was left in the controls. LayerIndex has to be set before the settings are loaded.
    frmLayerLabel& open() {
        form = std::make_unique<frmLayerLabel>(host);
        form->LayerIndex = index;
        form->LoadLabelSettings();
        form->show();
        return *form;
    }
    FontFrame& font() { return *form->fraFont; }
    std::size_t labelCount() const { return labelTexts().size(); }
    std::vector<std::string> labelTexts() const {
        std::vector<std::string> out;
        const int slot = ctrl->store().FindGroupSlot("P_LABEL", 0);
        // No P_LABEL group yet counts as no labels, so labelCount() gives 0 both for a missing and
        // for an emptied label layer.
        if (slot < 0) return out;
        for (const auto& d : ctrl->store().group(slot).data)
            if (d.label()) out.push_back(d.label()->text);
        return out;
    }
};

TEST_F(Labels, ApplyBuildsOneLabelPerRowAndMarksTheProject) {
    auto& f = open();
    EXPECT_EQ(f.windowTitle(), "ラベル設定");
    EXPECT_FALSE(f.chkLab->isChecked());
    EXPECT_EQ(f.cmbAtr->count(), 3);
    f.chkLab->setChecked(true);
    f.cmbAtr->setCurrentIndex(0);
    f.picColor->setColor(0x0000FF);
    ASSERT_TRUE(f.cmdApply_Click());
    // Each label text is the field value with one blank in front.
    EXPECT_EQ(labelTexts(), (std::vector<std::string>{" 東京", " 大阪", " 京都"}));
    const auto& e = entry(index);
    EXPECT_EQ(e.AtrLabNo, 1);
    EXPECT_EQ(e.FontColor, 0x0000FF);
    EXPECT_TRUE(G::IsModified);
    // One apply rebuilds the layer tree once.
    EXPECT_EQ(host.treeRebuilds, 1);
    for (const auto& d : ctrl->store().group(ctrl->store().FindGroupSlot("P_LABEL", 0)).data)
        EXPECT_EQ(d.label()->foreColor, 0x0000FFu);
    // Off: the label layer is emptied.
    f.chkLab->setChecked(false);
    ASSERT_TRUE(f.cmdApply_Click());
    EXPECT_EQ(entry(index).AtrLabNo, 0);
    EXPECT_EQ(labelCount(), 0u);
}

TEST_F(Labels, StoredFieldNumberChoosesTheField) {
    entry(index).AtrLabNo = 3;
    auto& f = open();
    EXPECT_TRUE(f.chkLab->isChecked());
    // AtrLabNo counts from 1 and the list from 0, so 3 selects the third entry.
    EXPECT_EQ(f.cmbAtr->currentText(), "番号");
    ASSERT_TRUE(f.cmdApply_Click());
    EXPECT_EQ(labelTexts(), (std::vector<std::string>{" 1", " 2", " 3"}));
}

// A field number beyond the fields selects none, keeps the number and the label layer,
// and every other control still shows what is stored.
TEST_F(Labels, FieldBeyondTheListLoadsTheRestAndIsKept) {
    auto& e = entry(index);
    // The table has three fields, so 7 points at none of them.
    e.AtrLabNo = 7;
    e.FontName = "DejaVu Sans";
    // Style 5 is shown as 太字 with chkWhite ticked; style 6 in a later test is 斜体 with the same
    // tick.
    e.FontStyle = 5;
    e.FontSize = 20;
    e.FontPos = 6;
    e.FontColor = 0x00AA00;
    e.IsLabelOnly = true;
    auto& f = open();
    EXPECT_EQ(f.cmbAtr->currentIndex(), -1);
    EXPECT_EQ(font().cmbFont->currentText(), "DejaVu Sans");
    EXPECT_EQ(font().txtFontStyle->text(), "太字");
    EXPECT_TRUE(font().chkWhite->isChecked());
    EXPECT_EQ(font().imHeight->value(), 20.0);
    EXPECT_TRUE(font().xOption3[6]->isChecked());
    EXPECT_EQ(f.picColor->color(), 0x00AA00);
    EXPECT_TRUE(f.chkLabel->isChecked());
    // Copied after loading, so the comparison shows that an apply with no field selected writes
    // nothing back, not even a 0 for the unknown number.
    const LayerEntry before = entry(index);
    ASSERT_TRUE(f.cmdApply_Click());
    EXPECT_EQ(entry(index), before);
    EXPECT_EQ(labelCount(), 0u);
    // Once a field is chosen the kept number gives way: list position 1 is stored as 2, and the
    // labels are built.
    f.cmbAtr->setCurrentIndex(1);
    ASSERT_TRUE(f.cmdApply_Click());
    EXPECT_EQ(entry(index).AtrLabNo, 2);
    EXPECT_EQ(labelCount(), 3u);
}

TEST_F(Labels, MissingOrEmptyTableLeavesTheFontSettings) {
    // The order matters: the rows can only be deleted while the table is there. The first pass has
    // a table without rows, the second has no table.
    for (const char* sql : {"DELETE FROM [A_P]", "DROP TABLE [A_P]"}) {
        db().Execute(sql);
        auto& e = entry(index);
        e.AtrLabNo = 1;
        e.FontName = "DejaVu Sans";
        e.FontSize = 14;
        e.FontStyle = 2;
        auto& f = open();
        EXPECT_EQ(f.cmbAtr->count(), 0) << sql;
        EXPECT_EQ(font().cmbFont->currentText(), "DejaVu Sans") << sql;
        EXPECT_EQ(font().imHeight->value(), 14.0) << sql;
        const LayerEntry before = entry(index);
        ASSERT_TRUE(f.cmdApply_Click());
        // AtrLabNo is still 1 here, so a table that cannot be read does not cost the layer its
        // label setting.
        EXPECT_EQ(entry(index), before) << sql;
    }
}

TEST_F(Labels, DefaultsForFontAndSize) {
    struct Case {
        const char* stored;
        std::vector<std::string> fonts;
        const char* shown;
    };
    // An empty name and "0" both count as no font chosen. ＭＳ Ｐゴシック is then taken if it is in the
    // list; without it the box stays blank, and another font is not put in its place.
    const Case cases[] = {
        {"", {"IPAGothic", "ＭＳ Ｐゴシック"}, "ＭＳ Ｐゴシック"},
        {"0", {"IPAGothic", "ＭＳ Ｐゴシック"}, "ＭＳ Ｐゴシック"},
        {"", {"IPAGothic"}, ""},
        {"ＭＳ 明朝", {"IPAGothic"}, "ＭＳ 明朝"},  // not installed: kept
    };
    for (const auto& c : cases) {
        G::ScreenFontNames = c.fonts;
        entry(index).FontName = c.stored;
        // A size of 0 counts as not set and is shown as 9.
        entry(index).FontSize = 0;
        open();
        EXPECT_EQ(font().cmbFont->currentText(), c.shown) << c.stored;
        EXPECT_EQ(font().imHeight->value(), 9.0);
        ASSERT_TRUE(form->cmdApply_Click());
        // The labels are switched off here, yet the apply still stores the font and the size, so
        // the defaults shown become the stored values.
        EXPECT_EQ(entry(index).FontName, c.shown) << c.stored;
        EXPECT_EQ(entry(index).FontSize, 9);
    }
}

TEST_F(Labels, StyleSixRoundTripsAndSizeListFollowsTheBox) {
    entry(index).FontStyle = 6;
    entry(index).FontSize = 36;
    open();
    EXPECT_EQ(font().txtFontStyle->text(), "斜体");
    EXPECT_TRUE(font().chkWhite->isChecked());
    font().imHeight->setValue(15);
    // 15 leaves the list on the 36 it was loaded with. The box decides what is stored, as the 15
    // below shows.
    EXPECT_EQ(font().lstHeight->currentItem()->text(), "36");
    ASSERT_TRUE(form->cmdApply_Click());
    EXPECT_EQ(entry(index).FontStyle, 6);
    EXPECT_EQ(entry(index).FontSize, 15);
}

TEST_F(Labels, OffDisablesEveryLabelControl) {
    auto& f = open();
    ASSERT_FALSE(f.chkLab->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{f.cmbAtr, f.lblAtr, font().cmbFont, font().txtFontStyle,
                                                      font().lstFontStyle, font().imHeight, font().lstHeight,
                                                      font().chkWhite, font().chkULine, font().chkStrike,
                                                      font().xOption3[0], f.picColor, f.chkLabel})
        EXPECT_FALSE(w->isEnabled());
    // Ticking the box is enough to enable the controls again; nothing has to be reloaded.
    f.chkLab->setChecked(true);
    EXPECT_TRUE(f.chkLabel->isEnabled());
    EXPECT_TRUE(font().xOption3[8]->isEnabled());
}

TEST_F(Labels, EmptySizeWritesNothing) {
    auto& f = open();
    f.chkLab->setChecked(true);
    font().imHeight->clear();
    // The copy is taken after the controls were changed, so it also shows that ticking chkLab does
    // not touch the entry before an apply.
    const LayerEntry before = entry(index);
    // The size is checked before anything is written. A refusal halfway would leave the entry
    // changed without its labels being built.
    EXPECT_FALSE(f.cmdApply_Click());
    EXPECT_EQ(entry(index), before);
    EXPECT_EQ(labelCount(), 0u);
    EXPECT_FALSE(G::IsModified);
}

}  // namespace
