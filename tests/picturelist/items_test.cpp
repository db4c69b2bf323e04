// The item list, the shared error log, the indexed accessors and the persisted properties.

#include <QScrollBar>

#include "common/vb/error.h"
#include "picturelist/m_Filmo.h"
#include "tests/picturelist/filmo2_fixture.h"

namespace dorn::picturelist::test {
namespace {

using com::Variant;

// The tests call controls from make() directly and check the item list, the error log, the
// property bags and the drawn captions. Two layers of state matter: the stored values, read
// through the getters, and the drawn cells, read through cell(). Some puts change only the stored
// value, which reaches the cells when ReVeiw redraws them. List positions start at 1, and position
// 0 is never an item.
TEST_F(Filmo2Test, NewInstancesStartEmptyAndShareOneErrorLog) {
    auto a = make();
    EXPECT_EQ(a->get_FileCount(), 0);
    EXPECT_EQ(a->get_FileIndex(), -1);
    EXPECT_EQ(a->ErrorCode(), 0);
    EXPECT_EQ(a->ErrorMessage(), "");
    EXPECT_EQ(a->get_ImgWidth(), 120);
    EXPECT_EQ(a->get_ImgHeight(), 90);
    EXPECT_EQ(a->get_ScrollMode(), ScrollON);
    EXPECT_TRUE(a->get_LabelEnable());
    EXPECT_EQ(a->get_BorderStyle(), 1);
    EXPECT_TRUE(a->get_Enabled());
    EXPECT_EQ(a->get_BackColor(), 0x8000000Fu);
    EXPECT_EQ(a->get_ForeColor(), 0x80000012u);
    EXPECT_EQ(a->get_SlctForeColor(), 0x8000000Eu);
    EXPECT_EQ(a->get_SlctBackColor(), 0x8000000Du);
    // System colours come from the palette.
    EXPECT_EQ(a->color(0x8000000D), a->palette().color(QPalette::Highlight));
    // Without the high bit the value is a plain colour with red in its lowest byte, so 0x000000FF
    // is red and not blue.
    EXPECT_EQ(a->color(0x000000FF), QColor(255, 0, 0));

    auto b = make();
    const std::string missing = (dir_ / "gone.jpg").string();
    // The error is caused through a but read through b, which has made no call of its own.
    EXPECT_EQ(a->FileAdd(missing), vb::FileNotFound);
    EXPECT_EQ(b->ErrorCode(), vb::FileNotFound);
    EXPECT_EQ(b->ErrorMessage(), "ファイルが見つかりません。");
    // The failed add keeps its item, so positions follow the calls.
    ASSERT_EQ(a->get_FileCount(), 1);
    EXPECT_EQ(a->get_FileName(1), missing);
    EXPECT_EQ(a->get_FileTitle(1), "");
    EXPECT_FALSE(a->get_FileImage(1));
    EXPECT_EQ(a->item(1).FileType, PlFileTypeFolder);

    // Creating an instance clears the log for the existing ones too, so an error has to be read
    // before the next control is made.
    auto c = make();
    EXPECT_EQ(b->ErrorCode(), 0);
    EXPECT_EQ(a->ErrorMessage(), "");
}

TEST_F(Filmo2Test, IndexedAccessorsOutsideTheListHideTheErrorButSelectedRaisesIt) {
    auto c = make();
    c->FileAdd(image("a.png"));
    // With one item only position 1 is valid: 0 lies just below the list, 2 just past its end and
    // -5 far outside.
    for (std::int16_t i : {std::int16_t(0), std::int16_t(2), std::int16_t(-5)}) {
        EXPECT_EQ(c->get_FileName(i), "") << i;
        EXPECT_EQ(c->get_FileTitle(i), "") << i;
        EXPECT_FALSE(c->get_FileImage(i)) << i;
        EXPECT_FALSE(c->get_ImageFlag(i)) << i;
    }
    c->put_FileTitle(5, "ignored");
    // Starting from true shows that the successful get really writes false into the variable.
    bool sel = true;
    EXPECT_FALSE(FAILED(c->get_Selected(1, &sel)));
    EXPECT_FALSE(sel);
    EXPECT_TRUE(FAILED(c->get_Selected(2, &sel)));
    EXPECT_TRUE(FAILED(c->put_Selected(2, true)));

    // Through the dispatch map the caller sees subscript out of range.
    Variant r;
    com::DispError err;
    std::vector<Variant> args{Variant(std::int16_t{2})};
    const com::HRESULT hr = c->Invoke(DISPID_Selected, com::DISPATCH_PROPERTYGET, args, &r, &err);
    // The low word 9 is the Visual Basic number for this error, and 0x800A is the high word that
    // carries such numbers in an HRESULT.
    EXPECT_EQ(hr, com::HRESULT(0x800A0009u));
    EXPECT_EQ(err.description, "インデックスが有効範囲にありません。");
    // The title put does not redraw: the caption changes at the next redraw.
    c->put_FileTitle(1, "新しい題");
    EXPECT_EQ(c->cell(1).caption, "a.png");
    c->ReVeiw();
    EXPECT_EQ(c->cell(1).caption, "新しい題");
}

TEST_F(Filmo2Test, FileSortPutsFoldersFirstThenFilesByTitleWithTheirSelections) {
    auto c = make();
    const std::string folder = (dir_ / "sub").string();
    std::filesystem::create_directory(folder);
    c->FileAdd(image("1.png"), "b");
    c->FileAdd(image("2.png"), "A");
    c->FileAdd(image("3.png"), "c");
    c->FileAdd(folder, "z");
    // The positions before sorting are b, A, c, z, so 2 and 4 select "A" and "z". After the sort
    // these two stand at 1 and 2, and their flags must have moved with them.
    ASSERT_FALSE(FAILED(c->put_Selected(2, true)));  // "A"
    ASSERT_FALSE(FAILED(c->put_Selected(4, true)));  // "z"
    // The picture of "b" is kept from position 1 to be compared by address at position 3; an image
    // loaded again would be another object.
    const auto picture = c->get_FileImage(1);
    EXPECT_EQ(c->FileSort(), 0);
    std::vector<std::string> titles;
    std::vector<bool> selected;
    for (int i = 1; i <= c->fileCount(); ++i) {
        titles.push_back(c->get_FileTitle(static_cast<std::int16_t>(i)));
        selected.push_back(c->item(i).Selected);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"z", "A", "b", "c"}));
    EXPECT_EQ(selected, (std::vector<bool>{true, true, false, false}));
    // Items move whole: "b" keeps its own picture object.
    EXPECT_EQ(c->get_FileImage(3).get(), picture.get());
    // No ReVeiw is called here, so FileSort has to redraw the cells itself. The opaque caption
    // marks "z" as selected.
    EXPECT_EQ(c->cell(1).caption, "z");
    EXPECT_TRUE(c->cell(1).captionOpaque);
}

TEST_F(Filmo2Test, FileDeleteMovesTheRestDownAndIgnoresIndexesOutsideTheList) {
    struct Case {
        std::int16_t index;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {1, {"two", "three"}},
        {3, {"one", "two"}},
        {0, {"one", "two", "three"}},   // slot 0 is never overwritten
        {4, {"one", "two", "three"}},   // the last item stays
        {-1, {"one", "two", "three"}},
    };
    for (const Case& k : cases) {
        // A new control for each case keeps one deletion from changing the list that the next case
        // starts with.
        auto c = make();
        for (const char* t : {"one", "two", "three"}) c->FileAdd(image(std::string(t) + ".png"), t);
        c->FileDelete(k.index);
        std::vector<std::string> left;
        for (int i = 1; i <= c->fileCount(); ++i) left.push_back(c->get_FileTitle(static_cast<std::int16_t>(i)));
        EXPECT_EQ(left, k.left) << k.index;
        // Moving items down must not reach position 0, which has to read as empty after each case.
        EXPECT_EQ(c->get_FileName(0), "") << k.index;
    }
    auto empty = make();
    // With no items, index 1 is outside the list as well, and the count must stay 0 instead of
    // going negative.
    empty->FileDelete(1);
    EXPECT_EQ(empty->get_FileCount(), 0);
}

TEST_F(Filmo2Test, PropertiesSaveAndLoadUnderTheirKeys) {
    auto c = make();
    std::vector<std::string> notified;
    // The handler records the names in the order of the notices, so a missing, repeated or
    // misplaced notice fails the comparison below.
    c->setPropertyChangedHandler([&](std::string_view n) { notified.emplace_back(n); });
    PropertyBag defaults;
    c->WriteProperties(defaults);
    // A new control writes eleven entries although nothing was changed, so values equal to their
    // defaults are saved too.
    EXPECT_EQ(defaults.size(), 11u);

    auto d = make();
    d->FileAdd(image("x.png"));
    d->ReadProperties(defaults);
    EXPECT_EQ(d->get_FileCount(), 0);  // loading resets the list
    PropertyBag again;
    d->WriteProperties(again);
    // The bag equals the first one although d held an item before loading, so a round trip loses
    // no property.
    EXPECT_EQ(again, defaults);

    c->put_ImgWidth(200);
    c->put_ImgHeight(150);
    c->put_ForeColor(0x00112233);
    c->put_BackColor(0x00445566);
    c->put_SlctForeColor(0x00778899);
    c->put_SlctBackColor(0x00AABBCC);
    c->put_LabelEnable(false);
    c->put_BorderStyle(0);
    c->put_BorderStyle(2);  // ignored, without a notice
    c->put_ScrollMode(ScrollAuto);
    c->put_Enabled(false);
    // Eleven puts give ten names: the refused BorderStyle 2 sends no notice, and the earlier value
    // 0 stays.
    EXPECT_EQ(notified, (std::vector<std::string>{"ImgWidth", "ImgHeight", "ForeColor", "BackColor", "SlctForeColor",
                                                  "SlctBackColor", "LabelEnable", "BorderStyle", "ScrollMode",
                                                  "Enabled"}));
    EXPECT_EQ(c->get_BorderStyle(), 0);
    PropertyBag changed;
    c->WriteProperties(changed);
    EXPECT_EQ(changed.at("ImgWidth"), Variant(std::int32_t{200}));
    // Colours are saved as signed 32-bit values, while the getters return them unsigned.
    EXPECT_EQ(changed.at("BackColor"), Variant(std::int32_t{0x00445566}));

    auto e = make();
    e->ReadProperties(changed);
    EXPECT_EQ(e->get_ImgWidth(), 200);
    EXPECT_EQ(e->get_ImgHeight(), 150);
    EXPECT_EQ(e->get_ForeColor(), 0x00112233u);
    EXPECT_EQ(e->get_BackColor(), 0x00445566u);
    EXPECT_EQ(e->get_SlctForeColor(), 0x00778899u);
    EXPECT_EQ(e->get_SlctBackColor(), 0x00AABBCCu);
    EXPECT_FALSE(e->get_LabelEnable());
    EXPECT_EQ(e->get_BorderStyle(), 0);
    EXPECT_EQ(e->get_ScrollMode(), ScrollAuto);
    EXPECT_FALSE(e->get_Enabled());

    // The mouse icon is the picture object itself, and the control's cursor.
    QImage arrow(16, 16, QImage::Format_ARGB32);
    arrow.fill(Qt::black);
    auto icon = makePicture(arrow);
    c->putref_MouseIcon(icon.get());
    EXPECT_EQ(c->get_MouseIcon().get(), static_cast<com::IDispatch*>(icon.get()));
    EXPECT_EQ(c->cursor().shape(), Qt::BitmapCursor);
    PropertyBag withIcon;
    c->WriteProperties(withIcon);
    auto g = make();
    g->ReadProperties(withIcon);
    // Comparing addresses shows that the bag hands on the same picture object, so c and g now
    // share it.
    EXPECT_EQ(g->get_MouseIcon().get(), static_cast<com::IDispatch*>(icon.get()));
    // A null icon is allowed and brings back the arrow cursor.
    c->putref_MouseIcon(nullptr);
    EXPECT_EQ(c->cursor().shape(), Qt::ArrowCursor);

    // Missing keys fall back to the defaults; a value of the wrong kind too.
    auto f = make();
    f->ReadProperties(PropertyBag{{"ImgWidth", Variant("wide")}});
    // "wide" is not a number, so the width becomes 120 again, and the absent ImgHeight gives 90;
    // neither case is reported as an error.
    EXPECT_EQ(f->get_ImgWidth(), 120);
    EXPECT_EQ(f->get_ImgHeight(), 90);
}

TEST_F(Filmo2Test, ColourPutsRepaintTheCaptions) {
    auto c = make();
    c->FileAdd(image("a.png"), "a");
    c->FileAdd(image("b.png"), "b");
    // Selecting redraws the caption at once, opaque and on the highlight colour; an unselected
    // caption is transparent.
    ASSERT_FALSE(FAILED(c->put_Selected(1, true)));
    EXPECT_TRUE(c->cell(1).captionOpaque);
    EXPECT_EQ(c->cell(1).captionBack, kSysHighlight);
    // ForeColor reaches every caption, the selected one too, until the next redraw.
    c->put_ForeColor(0x000000FF);
    EXPECT_EQ(c->cell(1).captionFore, 0x000000FFu);
    EXPECT_EQ(c->cell(2).captionFore, 0x000000FFu);
    // This put repaints even the selected caption as transparent with the new back colour. The
    // item itself stays selected, as the redraw further down shows.
    c->put_BackColor(0x00FF0000);
    EXPECT_FALSE(c->cell(1).captionOpaque);
    EXPECT_EQ(c->cell(1).captionBack, 0x00FF0000u);
    c->put_SlctBackColor(0x0000FF00);
    EXPECT_EQ(c->cell(1).captionBack, 0x00FF0000u);  // only at the next drawing
    // The redraw builds the captions from the selection and the stored colours. Cell 1 therefore
    // gets the back colour 0x0000FF00 put before, and the default highlight text replaces the
    // 0x000000FF that ForeColor had painted over it.
    c->ReVeiw();
    EXPECT_TRUE(c->cell(1).captionOpaque);
    EXPECT_EQ(c->cell(1).captionBack, 0x0000FF00u);
    EXPECT_EQ(c->cell(1).captionFore, kSysHighlightText);
}

}  // namespace
}  // namespace dorn::picturelist::test
