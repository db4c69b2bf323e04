/*
 * Exercises the startup helpers that share state: the settings file, the token scanner, and the
 * layer and link tables in modGlobal. Settings go through a file in a TempDir, message boxes are
 * caught by a recorder, and the layer tests fill the global tables themselves. The token scanner
 * remembers its source from one call to the next, so the calls in its test must stay in order. The
 * small value and text helpers are checked with plain literals.
 */
#include <gtest/gtest.h>

#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "tests/support/test_paths.h"

using namespace dorn;
using namespace dorn::modFunc;
using dorn::test::TempDir;

namespace {

// Only the three fields given here are set; the others keep their defaults.
LayerEntry layer(const std::string& code, const std::string& fileType, const std::string& name = "") {
    LayerEntry l;
    l.Code = code;
    l.FileType = fileType;
    l.Name = name;
    return l;
}

// The tables are globals and outlive a test, so a test that fills them must use this fixture or
// its rows would be counted by the next lookup.
struct LayersFixture : ::testing::Test {
    void TearDown() override {
        modGlobal::Layers.reset();
        modGlobal::LinkDefinitions.reset();
    }
};

}  // namespace

TEST(ModFunc, SettingsKeys) {
    TempDir dir;
    const std::string file = (dir / "p.kvp").string();
    // Nothing has been written yet: a file that does not exist reads as an empty value, not as an
    // error.
    EXPECT_EQ(ReadIniValue(file, "Project", "Name"), "");
    WriteIniValue(file, "Project", "Name", "\"町\"");
    WriteIniValue(file, "Project", "Long", std::string(5000, 'z'));
    // Section and key names match in any case, and the quotes around the stored value are dropped
    // on reading.
    EXPECT_EQ(ReadIniValue(file, "project", "NAME"), "町");
    // The value is written whole but read back cut to 4095 characters, with no error to tell the
    // caller.
    EXPECT_EQ(ReadIniValue(file, "Project", "Long"), std::string(4095, 'z'));
    EXPECT_EQ(ReadIniValue(file, "Project", "Missing"), "");
    // No value removes the key; no key, as further down, removes the whole section, including
    // Long, which was not named.
    WriteIniValue(file, "Project", "Name", std::nullopt);
    EXPECT_EQ(ReadIniValue(file, "Project", "Name"), "");
    WriteIniValue(file, "Project", std::nullopt, std::nullopt);
    EXPECT_EQ(ReadIniValue(file, "Project", "Long"), "");
}

TEST(ModFunc, NullToDefault) {
    const dao::Value null;
    EXPECT_EQ(NullToDefault(null), dao::Value(0));
    // The default has to be an integer zero, because the type decides how it is stored and shown.
    EXPECT_TRUE(NullToDefault(null).isInteger());
    EXPECT_EQ(NullToDefault(null).toString(), "0");  // stored into a text field it reads "0"
    EXPECT_EQ(NullToDefault(null, dao::Value("")), dao::Value(""));
    EXPECT_EQ(NullToDefault(null, dao::Value(9)), dao::Value(9));
    EXPECT_EQ(NullToDefault(dao::Value("abc"), dao::Value(9)), dao::Value("abc"));
    EXPECT_EQ(NullToDefault(dao::Value(2.5)), dao::Value(2.5));
}

TEST(ModFunc, ShowErrorMessage) {
    // While the recorder lives, message boxes are collected in it instead of waiting for a click,
    // so it has to be created before the first call.
    ui::MessageBoxRecorder rec;
    ShowErrorMessage(vb::Error(vb::TypeMismatch));
    ShowErrorMessage(dao::Error(3078, "テーブル 'x' が見つかりません。"));
    ShowErrorMessage("何か", 5);
    ASSERT_EQ(rec.boxes().size(), 3u);
    EXPECT_EQ(rec.boxes()[0].text, "型が一致しません。(13)");
    EXPECT_EQ(rec.boxes()[1].text, "テーブル 'x' が見つかりません。(3078)");
    EXPECT_EQ(rec.boxes()[2].text, "何か(5)");
    for (const auto& b : rec.boxes()) {
        EXPECT_EQ(b.title, "エラーメッセージ");
        // The mask keeps only the icon bits of the style, so the buttons chosen for the box do not
        // matter here.
        EXPECT_EQ(b.style & 0x70, ui::Critical);
    }
}

// A non-empty text starts a new scan and returns its first token; an empty text goes on with the
// scan in progress. "a,,b" therefore gives "a", "" and "b", then "" for as long as it is asked. An
// empty token in the middle looks the same as the end, so a caller cannot stop at the first empty
// result if its list may have gaps.
TEST(ModFunc, NextToken) {
    EXPECT_EQ(NextToken("a,,b", ","), "a");
    EXPECT_EQ(NextToken("", ","), "");
    EXPECT_EQ(NextToken("", ","), "b");
    EXPECT_EQ(NextToken("", ","), "");
    EXPECT_EQ(NextToken("", ","), "");

    // A new source abandons the scan in progress; separators may be any one character.
    EXPECT_EQ(NextToken("x;y", ";"), "x");
    EXPECT_EQ(NextToken("道路、河川", "、"), "道路");
    EXPECT_EQ(NextToken("", "、"), "河川");
    // A lone separator lies between two empty tokens.
    EXPECT_EQ(NextToken(",", ","), "");
    EXPECT_EQ(NextToken("", ","), "");

    // 32767 characters is the longest accepted source; one more raises Overflow instead of being
    // cut.
    EXPECT_EQ(NextToken(std::string(32767, 'q'), ",").size(), 32767u);
    try {
        NextToken(std::string(32768, 'q'), ",");
        FAIL() << "a text over 32,767 characters must overflow";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), vb::Overflow);
    }
}

TEST_F(LayersFixture, Lookups) {
    // Not found is 0 for names and link definitions but -1 for layer codes, so the results cannot
    // be tested in the same way.
    EXPECT_EQ(FindLayerIndexByName("道路"), 0);
    EXPECT_EQ(FindLayerIndexByCode("ADD0001"), -1);
    EXPECT_EQ(FindLinkDefinition("ADD0001"), 0);

    modGlobal::Layers.append(layer("", "ADD", "道路"));  // a free slot with a leftover name
    modGlobal::Layers.append(layer("ADD0001", "ADD", "道路"));
    modGlobal::Layers.append(layer("ADD0002", "ADD", "河川"));
    LinkDefinition link;
    link.Code = "ADD0002";
    modGlobal::LinkDefinitions.append(link);

    // Slot 1 has the same name but no code, so the search passes over it and finds slot 2.
    EXPECT_EQ(FindLayerIndexByName("道路"), 2);
    EXPECT_EQ(FindLayerIndexByName("河"), 0);
    EXPECT_EQ(FindLayerIndexByCode("ADD0002"), 3);
    EXPECT_EQ(FindLayerIndexByCode("add0002"), -1);  // codes compare exactly
    EXPECT_EQ(FindLayerIndexByCode(""), 1);          // an empty code finds the first free slot
    EXPECT_EQ(FindLayerIndexByCode("XYZ"), -1);
    EXPECT_EQ(FindLinkDefinition("ADD0002"), 1);
    EXPECT_EQ(FindLinkDefinition("ADD0001"), 0);
}

TEST_F(LayersFixture, GetNextLayerCode) {
    // The number is read from the last four characters of the codes of the wanted type. The
    // largest, plus one, plus the offset is padded to four digits: 3, 11 and 2 give 0012, and an
    // empty table with offset 2 gives 0003. A tail that is not a number is passed over, but "9E99"
    // is a number too large to hold and ends the scan, so ADD0100 behind it is not seen and 5
    // gives 0006.
    struct Case {
        const char* name;
        std::vector<LayerEntry> layers;
        std::int32_t offset;
        const char* want;
    } cases[] = {
        {"none", {}, 0, "0001"},
        {"none, offset", {}, 2, "0003"},
        {"largest + 1", {layer("ADD0003", "ADD"), layer("ADD0011", "ADD"), layer("ADD0002", "ADD")}, 0, "0012"},
        {"other types, free slots and non-numbers ignored",
         {layer("DM0050", "DM"), layer("", "ADD"), layer("ADDx01", "ADD"), layer("ADD0004", "ADD")}, 0, "0005"},
        {"short code", {layer("7", "ADD")}, 0, "0008"},
        {"five digits", {layer("ADD9999", "ADD")}, 0, "10000"},
        {"tail too large ends the scan", {layer("ADD0005", "ADD"), layer("A9E99", "ADD"), layer("ADD0100", "ADD")}, 0,
         "0006"},
    };
    for (const Case& c : cases) {
        modGlobal::Layers.reset();
        for (const LayerEntry& l : c.layers) modGlobal::Layers.append(l);
        EXPECT_EQ(GetNextLayerCode("ADD", c.offset), c.want) << c.name;
    }
    modGlobal::Layers.reset();
    modGlobal::Layers.append(layer("ADD9999", "ADD"));
    // A tail that is too large is swallowed during the scan, but an overflow in the final sum
    // reaches the caller.
    EXPECT_THROW(GetNextLayerCode("ADD", 32767), vb::Error);  // m + offset is not absorbed
}

TEST(ModFunc, SmallTextTests) {
    EXPECT_EQ(DropLastChar("abc"), "ab");
    // Each of these characters takes three bytes in UTF-8, so the cut has to go by character and
    // not by byte.
    EXPECT_EQ(DropLastChar("あい"), "あ");
    EXPECT_EQ(DropLastChar(""), "");
    // Go by the results, not by the name: null, empty text, numbers and numeric text give true,
    // and only text that is not a number gives false.
    struct Case {
        dao::Value v;
        bool want;
    } cases[] = {
        {dao::Value(12), true},   {dao::Value("3.5"), true}, {dao::Value(), true},
        {dao::Value(""), true},   {dao::Value(2.5), true},   {dao::Value("abc"), false},
        {dao::Value("12a"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNullOrNonNumeric(c.v), c.want) << c.v.toString();
}
