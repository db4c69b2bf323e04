// The frame every property page shares, driven through the line and text pages: loading
// the common controls, the apply sequence and its errors.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/layerprops/pages/frmLayer02Property.h"
#include "app/layerprops/pages/frmLayer05Property.h"
#include "app/layerprops/pages/modLayerPages.h"
#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "common/ui/formdriver.h"
#include "common/ui/numberbox.h"
#include "tests/app/layerprops/pages/page_fixture.h"
#include "app/startup/project_events.h"

using namespace dorn;
using namespace dorn::testing;
namespace drv = dorn::ui::driver;

namespace {

// Drives the shared apply sequence through a line page on a project of two line layers. SetUp
// gives "L" and "O" one figure each, fills their entries and pushes those to the map control, so a
// test starts with entry and control in agreement. A test then opens the page on "L", edits its
// controls, applies, and compares three places: the layer entry, the control's layer record and
// the calls the host counted. "O" is there to show effects that reach beyond the edited layer.
class Frame : public PageFixture {
protected:
    std::int32_t line = 0, other = 0;
    std::unique_ptr<frmLayer02Property> page;

    void SetUp() override {
        PageFixture::SetUp();
        G::LineTypeCodes = {1, 11, 21, 0};
        addFeature("L", 1, 1, LTypeLine, {0, 10}, {0, 10});
        addFeature("O", 1, 1, LTypeLine, {0, 10}, {5, 5});
        line = addLayer("L", LTypeLine, 20);
        other = addLayer("O", LTypeLine, 30);
        auto& e = entry(line);
        e.Color = 0x0000FF;
        e.MinScale = 100;
        e.MaxScale = vb::Currency::fromDouble(250000);
        e.IsActive = true;
        e.IsEdit = true;
        e.Width = 2;
        entry(other).IsActive = true;
        // Without this push the control would not yet hold the entries' values, and tests that
        // expect the record's colour to stay 0x0000FF after a refused apply would have nothing to
        // compare with.
        modBridge::ApplyLayerSettings(map, 0, false);
    }
    // LayerIndex has to be set before LoadPage, which fills the controls from that layer's entry.
    // Opening again replaces the earlier page, so a reference from a previous call must not be
    // used afterwards.
    frmLayer02Property& open() {
        page = std::make_unique<frmLayer02Property>(host);
        page->LayerIndex = line;
        page->LoadPage();
        page->show();
        return *page;
    }
    // The lookup result is dereferenced unchecked, so the code must name a layer the control
    // holds.
    const LayerRecord& record(const std::string& code) const { return *layer(code); }
};

TEST_F(Frame, LoadShowsTheCommonFields) {
    auto& p = open();
    EXPECT_EQ(p.txtLCode->text(), "L");
    EXPECT_EQ(p.txtLName->text(), "L");
    EXPECT_EQ(p.picColor->color(), 0x0000FF);
    EXPECT_EQ(p.imShowIndex->value(), 20.0);
    EXPECT_EQ(p.imShowMin->value(), 100.0);
    EXPECT_EQ(p.imShowMax->value(), 250000.0);
    EXPECT_TRUE(p.chkActive->isChecked());
    EXPECT_TRUE(p.chkEdit->isChecked());
    // Filling the display order box during the load must not count as an edit.
    EXPECT_FALSE(p.IndexChanged);
    EXPECT_EQ(p.windowTitle(), "描画設定");
    EXPECT_EQ(p.cmdApply->text(), "適用(&A)");
    EXPECT_EQ(p.cmdCancel->text(), "閉じる(&C)");
}

TEST_F(Frame, ApplyWithNothingChangedPushesMarksAndSetsTheButton) {
    auto& p = open();
    // The control drifted from the entry; the apply brings the layer back.
    map.KvrSetLayColor("L", 0x00FF00);
    const LayerEntry before = entry(line);
    // Clicking the button, rather than calling the handler, also covers the connection between
    // them.
    drv::click(*p.cmdApply);
    EXPECT_EQ(entry(line), before);
    EXPECT_EQ(record("L").color, 0x0000FFu);
    EXPECT_TRUE(G::IsModified);
    // The host is told once, with the layer's edit flag as argument: true here, false in the next
    // test, where the box is unticked.
    EXPECT_EQ(host.addFigure, std::vector<bool>{true});
    EXPECT_EQ(host.treeRebuilds, 0);
    EXPECT_EQ(host.selectionUpdates, 0);
    EXPECT_TRUE(p.isVisible());  // the page stays open
}

TEST_F(Frame, CommonFieldsReachEntryAndControl) {
    auto& p = open();
    p.picColor->setColor(0x123456);
    p.imShowMin->setValue(10);
    p.imShowMax->setValue(5);  // below the lower bound: stored as it is
    p.chkEdit->setChecked(false);
    ASSERT_TRUE(p.cmdApply_Click());
    const auto& e = entry(line);
    EXPECT_EQ(e.Color, 0x123456);
    EXPECT_EQ(e.MinScale, 10);
    EXPECT_EQ(e.MaxScale, vb::Currency::fromDouble(5));
    EXPECT_FALSE(e.IsEdit);
    EXPECT_EQ(record("L").color, 0x123456u);
    EXPECT_EQ(record("L").editFlag, 0);
    EXPECT_EQ(host.addFigure, std::vector<bool>{false});
    // A new colour shows in the tree, once.
    EXPECT_EQ(host.treeRebuilds, 1);
    // The first apply stored the new colour, so the second finds no difference from the entry and
    // the rebuild count stays at 1.
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(host.treeRebuilds, 1);
}

// The selected figure belongs to "O" while the page edits "L": turning off one layer's flag
// empties the whole selection. It happens on the change from ticked to unticked, not whenever the
// box is found unticked.
TEST_F(Frame, ClearingSelectableClearsTheSelectionOnce) {
    auto& p = open();
    ASSERT_TRUE(map.KvrSetActDat("O", 1, 1));
    ASSERT_EQ(map.KvrGetActDatCnt(), 1);
    p.chkActive->setChecked(false);
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(map.KvrGetActDatCnt(), 0);
    EXPECT_EQ(host.selectionUpdates, 1);
    EXPECT_FALSE(entry(line).IsActive);
    EXPECT_EQ(record("L").active, 0);
    // Cleared again, or ticked: no further clearing.
    ASSERT_TRUE(map.KvrSetActDat("O", 1, 1));
    // The entry is already false at this apply and goes from false to true at the next, so neither
    // is a ticked-to-unticked change and the new selection survives both.
    ASSERT_TRUE(p.cmdApply_Click());
    p.chkActive->setChecked(true);
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(map.KvrGetActDatCnt(), 1);
    EXPECT_EQ(host.selectionUpdates, 1);
}

TEST_F(Frame, ChangedOrderResendsEveryIndexUntilReopened) {
    auto& p = open();
    // The control's index of the other layer differs from its entry: only a re-send of
    // every index repairs it.
    map.KvrSetLayIndex("O", 99);
    ASSERT_TRUE(p.cmdApply_Click());
    // With the order untouched, the apply leaves the other layer's index alone, so the 99 stays.
    EXPECT_EQ(record("O").index, 99);
    // Typed and typed back: still changed.
    drv::replaceText(*p.imShowIndex, "25");
    // The value ends at the stored 20, so comparing box and entry would find nothing; the flag set
    // by the typing is what triggers the re-send.
    drv::replaceText(*p.imShowIndex, "20");
    EXPECT_TRUE(p.IndexChanged);
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(record("O").index, 30);
    EXPECT_EQ(record("L").index, 20);
    map.KvrSetLayIndex("O", 98);
    // An apply does not reset the flag: 98 is repaired to 30 without a further edit. LoadPage
    // resets it, which is why the 97 set below stays.
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(record("O").index, 30);
    p.LoadPage();
    map.KvrSetLayIndex("O", 97);
    ASSERT_TRUE(p.cmdApply_Click());
    EXPECT_EQ(record("O").index, 97);
}

// Every box is read before anything is written: one without a number leaves the entry
// and the control as they were.
TEST_F(Frame, BoxWithoutNumberWritesNothing) {
    struct Case {
        const char* what;
        std::function<void(frmLayer02Property&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"display order", [](frmLayer02Property& p) { p.imShowIndex->clear(); }, "型が一致しません。(13)"},
        {"lower bound", [](frmLayer02Property& p) { p.imShowMin->clear(); }, "型が一致しません。(13)"},
        {"upper bound", [](frmLayer02Property& p) { p.imShowMax->clear(); }, "型が一致しません。(13)"},
        {"width", [](frmLayer02Property& p) { p.imWeight->clear(); }, "型が一致しません。(13)"},
        {"width beyond 16 bits", [](frmLayer02Property& p) {
             // The range is widened first so that the box can hold 40000. That exceeds 32767, the
             // largest signed 16-bit value, so the failure comes from the conversion and not from
             // an empty box.
             p.imWeight->setRange(0, 1e6);
             p.imWeight->setValue(40000);
         },
         "オーバーフローしました。(6)"},
    };
    for (const auto& c : cases) {
        auto& p = open();
        const LayerEntry before = entry(line);
        // Two valid edits are made before the box is spoiled, so an apply that wrote field by
        // field would leave a changed colour or flag behind and fail the comparison with the saved
        // entry.
        p.picColor->setColor(0x00FF00);
        p.chkEdit->setChecked(false);
        c.spoil(p);
        boxes.clear();
        // The flag is lowered right before the apply, so a raised flag afterwards could come from
        // that apply alone.
        dorn::SetModified(false);
        EXPECT_FALSE(p.cmdApply_Click()) << c.what;
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.what;
        EXPECT_NE(boxes.boxes()[0].text.find(c.message), std::string::npos) << c.what << ": " << boxes.boxes()[0].text;
        EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
        EXPECT_EQ(entry(line), before) << c.what;
        EXPECT_EQ(record("L").color, 0x0000FFu) << c.what;
        EXPECT_FALSE(G::IsModified) << c.what;
        EXPECT_TRUE(host.addFigure.empty()) << c.what;
    }
}

TEST_F(Frame, ColourDialogChangesOnlyTheSwatch) {
    auto& p = open();
    dialogs.answer(ui::DialogAnswer::withColor(QColor(0x10, 0x20, 0x30)));
    drv::click(*p.picColor);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].color, QColor(0xFF, 0, 0));  // starts on the swatch
    // Colours are held with red in the lowest byte: red 0x10, green 0x20 and blue 0x30 become
    // 0x302010. By the same order the stored 0x0000FF opened the dialog on pure red.
    EXPECT_EQ(p.picColor->color(), 0x302010);
    EXPECT_EQ(entry(line).Color, 0x0000FF);
    drv::click(*p.picColor);  // cancelled
    EXPECT_EQ(p.picColor->color(), 0x302010);
}

// A text layer's page has null pointers for both flag boxes. The apply has to test for that, keep
// the entry's flags as they are, and skip the host call that passes on the edit flag.
TEST_F(Frame, TextLayerPageHasNoFlagsAndLeavesThem) {
    const auto t = addLayer("T", LTypeText);
    entry(t).IsActive = true;
    entry(t).IsEdit = true;
    // The factory returns a page that is already loaded, so no LoadPage call follows here.
    auto p = modLayerPages::CreateFeaturePage(host, t, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->chkActive, nullptr);
    EXPECT_EQ(p->chkEdit, nullptr);
    ASSERT_TRUE(p->cmdApply_Click());
    EXPECT_TRUE(entry(t).IsActive);
    EXPECT_TRUE(entry(t).IsEdit);
    EXPECT_TRUE(host.addFigure.empty());
}

TEST_F(Frame, KindChoosesThePage) {
    struct Case {
        std::int16_t type;
        const char* page;  // nullptr: none
    };
    const Case cases[] = {{1, "dorn::frmLayer01Property"}, {2, "dorn::frmLayer02Property"},
                          {3, "dorn::frmLayer0304Property"}, {4, "dorn::frmLayer0304Property"},
                          {5, "dorn::frmLayer05Property"}, {10, "dorn::frmLayer10Property"},
                          {8, nullptr}, {0, nullptr}};
    for (const auto& c : cases) {
        const auto i = addLayer("K" + std::to_string(c.type), c.type);
        auto p = modLayerPages::CreateFeaturePage(host, i, nullptr);
        // A kind without a page gives a null pointer, which the caller has to check before using
        // the result.
        if (!c.page) {
            EXPECT_EQ(p, nullptr) << c.type;
            continue;
        }
        ASSERT_NE(p, nullptr) << c.type;
        EXPECT_STREQ(p->metaObject()->className(), c.page);
        EXPECT_EQ(p->LayerIndex, i);
        EXPECT_EQ(p->txtLCode->text().toStdString(), "K" + std::to_string(c.type));
    }
    // An index with no layer behind it also gives null instead of an error.
    EXPECT_EQ(modLayerPages::CreateFeaturePage(host, 999, nullptr), nullptr);
}

}  // namespace
