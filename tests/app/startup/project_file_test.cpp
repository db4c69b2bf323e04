/*
 * Drives project files through load and save and compares both the program state and the bytes on
 * disk. LoadProjectFile fills the modGlobal variables and returns a view, which FakeWindow takes
 * in as the main window would; SaveProjectFile gathers the globals and the view the window hands
 * back. Most tests start from the shipped dorn.ini, some with keys replaced. The layer, link and
 * raster tables are globals shared by load and save, so the fixture empties them after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/project_file.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_view.h"
#include "common/text/cp932.h"
#include "common/vb/error.h"
#include "tests/support/test_paths.h"

using namespace dorn;
using dorn::test::readFile;
using dorn::test::TempDir;
using dorn::test::writeFile;

namespace {

// What the window is given of a project file's view, and the view a save takes from it.
struct FakeWindow {
    std::string caption;
    // Starts at a value the template does not set, so a load that forgot this field would be
    // noticed.
    std::int16_t scaleBar = -1;
    double zoomValue = 0;
    bool scale = false, xyCur = false, shown = false;
    int pumps = 0;
    std::vector<std::pair<double, double>> jumps;
    // NaN stands for no centre.
    std::pair<double, double> centre{std::numeric_limits<double>::quiet_NaN(), 0};
    std::string zoomText, icon;

    void showProject(const ProjectView& v) {
        caption = v.caption;
        scaleBar = v.scaleBarMode;
        scale = v.scaleFlag;
        xyCur = v.xyCurFlag;
        zoomValue = v.zoom;
        shown = true;
        // A view without a centre must not move the map, so nothing is recorded in that case.
        if (v.centre) {
            ++pumps;
            jumps.push_back(*v.centre);
        }
        zoomText = "1 : " + std::to_string(static_cast<long long>(zoomValue));
        // An empty icon path leaves the present icon in place, which is why tests of a missing
        // icon need a fresh window.
        if (!v.icon.empty()) icon = v.icon;
    }
    // Lets the window itself be passed where a save wants a view. The caption and the icon are not
    // handed back.
    operator ProjectView() const {
        ProjectView v;
        v.scaleBarMode = scaleBar;
        v.zoom = zoomValue;
        v.scaleFlag = scale;
        v.xyCurFlag = xyCur;
        // A centre with a NaN or infinite coordinate is left out of the view, so the save sees no
        // centre at all.
        if (std::isfinite(centre.first) && std::isfinite(centre.second)) v.centre = centre;
        return v;
    }
};

// The result is taken without a check, so the text must have a CP932 form.
std::string cp932(const std::string& utf8) { return *text::utf8ToCp932(utf8); }

// The shipped template with some keys replaced (UTF-8 "key=value" lines per section).
std::string templateWith(const std::vector<std::pair<std::string, std::string>>& replace) {
    std::string bytes = readFile(test::binDir() / "dorn.ini");
    for (const auto& [from, to] : replace) {
        const std::string f = cp932(from);
        // Replaces the first match only. A key with an empty value is therefore searched together
        // with its "\r": "Name=\r" cannot match a Name that already has a value.
        auto at = bytes.find(f);
        EXPECT_NE(at, std::string::npos) << from;
        // The expectation above does not stop the test, and replacing at npos would throw, so a
        // key missing from the template is reported and passed over.
        if (at != std::string::npos) bytes.replace(at, f.size(), cp932(to));
    }
    return bytes;
}

// dir is declared before file because members are initialised in that order and the path is built
// from it.
struct ProjectFile : ::testing::Test {
    TempDir dir;
    std::string file = (dir / "計画.kvp").string();
    FakeWindow window;

    void TearDown() override {
        modGlobal::Layers.reset();
        modGlobal::LinkDefinitions.reset();
        modGlobal::RasterSettings.reset();
    }
    // Reads from the disk, so it shows what a save has really written and not what the globals
    // hold.
    std::string read(const char* section, const char* key) { return modFunc::ReadIniValue(file, section, key); }
};

}  // namespace

TEST_F(ProjectFile, LoadingTheTemplate) {
    writeFile(file, readFile(test::binDir() / "dorn.ini"));
    // A leftover row from an earlier project; the load has to clear it, as the check of
    // LinkDefinitions below shows.
    modGlobal::LinkDefinitions.append(LinkDefinition{});
    if (const auto view = modFunc::LoadProjectFile(file)) window.showProject(*view);
    EXPECT_EQ(window.caption, "Dorn");  // no name: the title alone
    EXPECT_EQ(window.zoomValue, 10000);
    EXPECT_EQ(window.zoomText, "1 : 10000");
    EXPECT_EQ(window.scaleBar, 1);
    EXPECT_TRUE(window.scale);
    EXPECT_TRUE(window.shown);
    EXPECT_TRUE(window.jumps.empty());  // no centre stored
    EXPECT_EQ(modGlobal::MainTitle, "Dorn");
    EXPECT_EQ(modGlobal::ProjDatum, 1);
    EXPECT_EQ(modGlobal::ProjCoordType, 9);
    EXPECT_EQ(modGlobal::SheetTitle, "属性データ");
    EXPECT_EQ(modGlobal::SheetOpenType, 0);
    EXPECT_FALSE(modGlobal::RasterDrawMode);
    EXPECT_EQ(modGlobal::LinkDefinitions.UBound(), 0);
    EXPECT_EQ(modGlobal::RasterSettings.UBound(), 0);
}

TEST_F(ProjectFile, CaptionZoomAndCentre) {
    // A zoom that is empty or not a number falls back to 10000. The map jumps only if both
    // coordinates are numbers: "1.5" with an empty CenterY, or "x" with "2", leaves it where it
    // is. The name goes before the title with a dash, and without a name the title stands alone.
    struct Case {
        std::string name, zoom, cx, cy;
        std::string caption, zoomText;
        bool jumps;
    } cases[] = {
        {"川", "", "1.5", "2.5", "川 - Dorn", "1 : 10000", true},
        {"", "2500", "1.5", "", "Dorn", "1 : 2500", false},
        {"川", "2500", "x", "2", "川 - Dorn", "1 : 2500", false},
        {"川", "abc", "", "", "川 - Dorn", "1 : 10000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + "|" + c.zoom + "|" + c.cx + "|" + c.cy);
        writeFile(file, templateWith({{"Name=\r", "Name=" + c.name + "\r"},
                                      {"Zoom=10000", "Zoom=" + c.zoom},
                                      {"CenterX=\r", "CenterX=" + c.cx + "\r"},
                                      {"CenterY=\r", "CenterY=" + c.cy + "\r"}}));
        // A new window for each case, since jumps would otherwise add up from case to case.
        FakeWindow w;
        if (const auto view = modFunc::LoadProjectFile(file)) w.showProject(*view);
        EXPECT_EQ(w.caption, c.caption);
        EXPECT_EQ(w.zoomText, c.zoomText);
        EXPECT_EQ(w.jumps.size(), c.jumps ? 1u : 0u);
        if (c.jumps) {
            EXPECT_EQ(w.jumps[0], std::make_pair(1.5, 2.5));
            EXPECT_GE(w.pumps, 1);
        }
    }
}

TEST_F(ProjectFile, IconIsResolvedAgainstTheProjectFolder) {
    std::filesystem::create_directories(dir / "icons");
    writeFile(dir / "icons" / "川.ico", "ico");
    writeFile(file, templateWith({{"Icon=", "Icon=.\\icons\\川.ICO"}}));  // written on a system that ignores case
    if (const auto view = modFunc::LoadProjectFile(file)) window.showProject(*view);
    // The relative path is joined to the folder of the project file, and the spelling found on
    // disk is the one handed to the window.
    EXPECT_EQ(window.icon, (dir / "icons" / "川.ico").string());
    EXPECT_EQ(modGlobal::IconPath, ".\\icons\\川.ICO");  // kept as stored

    // The first window still holds the icon that was found, which would hide a wrong result for
    // the missing one.
    FakeWindow other;
    writeFile(file, templateWith({{"Icon=", "Icon=.\\icons\\無い.ico"}}));
    if (const auto view = modFunc::LoadProjectFile(file)) other.showProject(*view);
    EXPECT_EQ(other.icon, "");
}

TEST_F(ProjectFile, CoordinateKeysTheProjectCannotDoWithout) {
    // A marker to show that a failed load leaves the globals untouched.
    modGlobal::ProjName = "前";
    // One key is empty and one holds text. Neither has a default to fall back on, so the load must
    // fail with TypeMismatch.
    for (auto replace : {std::make_pair("Datum=1", "Datum="), std::make_pair("CoodType=9", "CoodType=平面")}) {
        writeFile(file, templateWith({replace}));
        FakeWindow w;
        try {
            if (const auto view = modFunc::LoadProjectFile(file)) w.showProject(*view);
            ADD_FAILURE() << replace.second;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), vb::TypeMismatch);
        }
        // This holds only if the coordinate keys are checked before the first global is assigned,
        // so that order must be kept in the load.
        EXPECT_EQ(modGlobal::ProjName, "前");  // nothing changed
        EXPECT_EQ(w.caption, "");
    }
    FakeWindow w;
    if (const auto view = modFunc::LoadProjectFile("")) w.showProject(*view);  // an empty path does nothing
    EXPECT_FALSE(w.shown);
}

TEST_F(ProjectFile, RasterEntriesEndAtTheFirstEmptyName) {
    // Reading stops at the empty Name3, so the list has two entries although Name4 is filled. The
    // keys go in through the DrawMode line to land in the same section.
    writeFile(file, templateWith({{"DrawMode=0", "DrawMode=1\r\nName1=航空写真\r\nShow1=1\r\nMinScale1=100.6\r\n"
                                                 "MaxScale1=50000.25\r\nName2=地形図\r\nShow2=0\r\nName3=\r\n"
                                                 "Name4=古い\r\nShow4=1\r\nMinScale4=1\r\nMaxScale4=2"}}));
    if (const auto view = modFunc::LoadProjectFile(file)) window.showProject(*view);
    EXPECT_TRUE(modGlobal::RasterDrawMode);
    ASSERT_EQ(modGlobal::RasterSettings.UBound(), 2);
    const auto& r1 = modGlobal::RasterSettings[1];
    EXPECT_EQ(r1.Name, "航空写真");
    // Any stored 1 becomes -1 in memory, the value for true that the rest of the program uses.
    EXPECT_EQ(r1.Show, -1);
    // MinScale is a whole number, so 100.6 is rounded to 101, while MaxScale keeps its decimals.
    EXPECT_EQ(r1.MinScale, 101);
    EXPECT_EQ(r1.MaxScale, vb::Currency::fromDouble(50000.25));
    EXPECT_EQ(modGlobal::RasterSettings[2].Show, 0);

    modFile::SaveProjectFile(file, window);
    EXPECT_EQ(read("RasterSetting", "Name1"), "航空写真");
    EXPECT_EQ(read("RasterSetting", "MinScale1"), "101");
    EXPECT_EQ(read("RasterSetting", "MaxScale1"), "50000.25");
    EXPECT_EQ(read("RasterSetting", "Show2"), "0");
    // Entry 2 had no scale keys in the file. Saving writes out its zero, so a saved entry is
    // complete.
    EXPECT_EQ(read("RasterSetting", "MinScale2"), "0");
    EXPECT_EQ(read("RasterSetting", "DrawMode"), "1");
    // Entry 3 had no name: nothing written; entry 4 emptied.
    const std::string bytes = readFile(file);
    EXPECT_EQ(bytes.find("Show3"), std::string::npos);
    // A stale entry behind the gap would come back to life once entry 3 got a name, so its keys
    // are kept but emptied.
    EXPECT_NE(bytes.find("Name4=\r\nShow4=\r\nMinScale4=\r\nMaxScale4=\r\n"), std::string::npos);
}

TEST_F(ProjectFile, EveryRasterEntryIsSavedEvenBeyondAHundred) {
    writeFile(file, readFile(test::binDir() / "dorn.ini"));
    // 130 goes past a hundred on purpose, so a fixed upper limit in either the save or the load
    // would show.
    for (int n = 1; n <= 130; ++n) {
        RasterSettingEntry e;
        e.Name = std::string("R").append(std::to_string(n));
        e.Show = -1;
        modGlobal::RasterSettings.append(e);
    }
    modFile::SaveProjectFile(file, window);
    if (const auto view = modFunc::LoadProjectFile(file)) window.showProject(*view);
    // The table still held the 130 entries when the load began; a load that appended instead of
    // replacing would give 260.
    ASSERT_EQ(modGlobal::RasterSettings.UBound(), 130);
    EXPECT_EQ(modGlobal::RasterSettings[130].Name, "R130");

    // Fewer entries later: the stored ones past the list are emptied, beyond 100 too.
    modGlobal::RasterSettings.resize(3);
    modFile::SaveProjectFile(file, window);
    // Emptying Name4 alone would already end the next load at 3; the check of Name130 makes sure
    // the clearing runs to the last stored entry.
    EXPECT_EQ(read("RasterSetting", "Name4"), "");
    EXPECT_EQ(read("RasterSetting", "Name130"), "");
    if (const auto view = modFunc::LoadProjectFile(file)) window.showProject(*view);
    EXPECT_EQ(modGlobal::RasterSettings.UBound(), 3);
}

TEST_F(ProjectFile, LinkSections) {
    // OLD1 will be a layer without a link definition, and SHP0002 a section that no layer names.
    // Only the first may be removed by the save.
    writeFile(file, readFile(test::binDir() / "dorn.ini") + cp932("[OLD1]\r\nName=旧\r\n[SHP0002]\r\nName=残る\r\n"));
    // "project" and "Sheet" are codes that match fixed sections of the file, one of them in
    // another case, because section names are compared without regard to case.
    for (const char* code : {"OLD1", "SHP0001", "project", "Sheet"}) {
        LayerEntry l;
        l.Code = code;
        modGlobal::Layers.append(l);
    }
    LinkDefinition d;
    d.Code = "SHP0001";
    d.Name = "台帳";
    d.File = ".\\台帳.csv";
    d.Table = "台帳";
    d.IsEdit = "True";
    d.CategoryName.append("a");
    d.CategoryName.append("b");
    d.AtrKey.append("番号");
    d.LnkKey.append("ID");
    modGlobal::LinkDefinitions.append(d);
    LinkDefinition none;
    none.Code = "project";  // a layer code equal to a section of the program's own
    modGlobal::LinkDefinitions.append(none);

    modFile::SaveProjectFile(file, window);
    EXPECT_EQ(read("OLD1", "Name"), "");       // the removed link's section is gone
    EXPECT_EQ(read("SHP0002", "Name"), "残る"); // a section no layer names stays
    // The fixed sections are never deleted: a key the save does not write survives.
    EXPECT_EQ(read("Project", "MinScale"), "0");
    EXPECT_NE(read("Sheet", "OpenType"), "");
    const std::string raw = readFile(file);
    // The whole section is compared as one text, so the order of the keys is checked too. Lists
    // are written in two ways: categories as quoted items on one line, key pairs as numbered keys
    // from 1.
    EXPECT_NE(raw.find(cp932("[SHP0001]\r\nName=台帳\r\nFile=.\\台帳.csv\r\nTable=台帳\r\nIsEdit=True\r\n"
                             "CategoryName=\"a\",\"b\"\r\nAtrKey1=番号\r\nLnkKey1=ID\r\n")),
              std::string::npos);
    // The stored value is "a","b" in quotes. The reader takes off the first and last quote of the
    // line, so code that splits the list must expect the inner ones to remain.
    EXPECT_EQ(read("SHP0001", "CategoryName"), "a\",\"b");  // the reader drops the outer pair

    // An empty list must give an empty value and not a pair of quotes, which would read as one
    // category without a name.
    modGlobal::LinkDefinitions[1].CategoryName.reset();
    modFile::SaveProjectFile(file, window);
    EXPECT_NE(readFile(file).find("CategoryName=\r\n"), std::string::npos);
}

TEST_F(ProjectFile, ASaveAfterALoadKeepsTheFileByteForByte) {
    // A name with a code of the IBM extension rows (0xED40), which the NEC-selected row
    // would write differently, and a quoted title.
    std::string original = templateWith({{"Zoom=10000", "Zoom=25000"},
                                         {"CenterX=\r", "CenterX=-12.5\r"},
                                         {"CenterY=\r", "CenterY=4400000\r"},
                                         {"Title=Dorn", "Title=\"Dorn 地図\""},
                                         {"MinScale=0", "MinScale=500"}});
    // The two bytes are put in raw, because converting from UTF-8 would choose the encoding and
    // the test would lose its point.
    const std::string nameLine = "Name=\xED\x40" + cp932("町") + "\r";
    // 6 is the length of the replaced text, "Name=" and the "\r".
    original.replace(original.find("Name=\r"), 6, nameLine);
    writeFile(file, original);

    if (const auto view = modFunc::LoadProjectFile(file)) window.showProject(*view);
    // The title is read without its quotes, yet the file must still have them after the save.
    EXPECT_EQ(modGlobal::MainTitle, "Dorn 地図");
    // showProject records a centre only in jumps, so it is set here for the save to see. The
    // numbers must come out in the same text as stored, -12.5 and 4400000, or the comparison
    // fails.
    window.centre = {-12.5, 4400000};
    modFile::SaveProjectFile(file, window);
    EXPECT_EQ(readFile(file), original);

    // A change rewrites its own line only; MinScale is never written.
    modGlobal::ProjName = "新しい名前";
    window.zoomValue = 5000;
    // An infinite coordinate drops the centre from the view, and the CenterX and CenterY lines
    // already in the file stay as they were.
    window.centre = {std::numeric_limits<double>::infinity(), 1};  // no centre: not written
    modFile::SaveProjectFile(file, window);
    std::string expected = original;
    expected.replace(expected.find(nameLine), nameLine.size(), cp932("Name=新しい名前\r"));
    // 10 is the length of "Zoom=25000". The new value is one character shorter, so the rest of the
    // file moves up but must not change.
    expected.replace(expected.find("Zoom=25000"), 10, "Zoom=5000");
    EXPECT_EQ(readFile(file), expected);
}

TEST_F(ProjectFile, ATextTheFileCannotHoldFailsTheSaveAndLeavesTheFile) {
    const std::string original = readFile(test::binDir() / "dorn.ini");
    writeFile(file, original);
    if (const auto view = modFunc::LoadProjectFile(file)) window.showProject(*view);
    modGlobal::ProjName = "地図\xF0\x9F\x97\xBA";  // a character without a CP932 form
    // The failure has to come before the file is touched: a save that wrote key by key and met
    // this name halfway would leave a file mixed from old and new values.
    EXPECT_THROW(modFile::SaveProjectFile(file, window), vb::Error);
    EXPECT_EQ(readFile(file), original);
}
