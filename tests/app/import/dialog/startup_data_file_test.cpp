// A data file named on the command line: the start-up builds the unnamed project and imports
// the file into it; a path that is no data file leaves the fresh project as it is.

#include <gtest/gtest.h>

#include "app/import/open_data_file.h"
#include "app/startup/project/modProject.h"
#include "app/startup/project/modProjectCommands.h"
#include "tests/app/startup/project_fixture.h"
#include "tests/support/com_registry.h"

using namespace dorn;
using namespace dorn::testing;

namespace {

// The services' load options question, answered.
struct ImportingHost : FakeHost {
    std::vector<std::string> asked;
    bool answer = true;  // the load options dialog: zone 9 on the project's datum, or cancelled
    bool AskLoadOptions(const std::string& kind, const std::string&) override {
        asked.push_back(kind);
        if (answer) G::ImportCoordType = 9;
        return answer;
    }
};

class StartUpDataFile : public ProjectFixture {
protected:
    ImportingHost host;
    modRasterView::RasterView view;
    test::ScopedRegistry registry;

    void SetUp() override {
        ProjectFixture::SetUp();
        ASSERT_EQ(registry.regsvr("libKelvraGmap.so"), 0);
        G::ProjMaxGroupNo = 0;
        G::ImportAttributes = false;
        G::MainTitle = "Dorn";
    }
    void TearDown() override {
        modProject::CloseDocument();
        ProjectFixture::TearDown();
    }
};

TEST_F(StartUpDataFile, TheNamedFileIsImportedIntoTheUnnamedProject) {
    const fs::path mif = work / "roads.mif";
    test::writeFile(mif, "Version 300\nDelimiter \",\"\nCoordSys NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)\n"
                         "Columns 1\n  NAME Char(10)\nData\nPline 2\n0 0\n10 10\nPline 2\n5 0\n5 10\nPoint 3 3\n");
    test::writeFile(work / "roads.mid", "\"a\"\n\"b\"\n\"c\"\n");
    modProjectCommands::FileOpenNew(host, view, mif.string());

    EXPECT_TRUE(G::IsUnnamedProject);
    // The file's frame is asked as for a drop, its datum preset to the project's.
    EXPECT_EQ(host.asked, std::vector<std::string>{"MIF"});
    EXPECT_EQ(G::ImportDatumIsWorld, G::ProjDatum);
    // The five hand-editing templates and the file's two layers, lines and points.
    ASSERT_EQ(G::Layers.UBound(), 7);
    std::int32_t features = 0;
    for (int i = 6; i <= 7; ++i) {
        EXPECT_EQ(G::Layers[i].FileType, "MIF");
        EXPECT_TRUE(G::Layers[i].HasAttrTable);
        features += host.map().KvrGetLayDatCnt(G::Layers[i].Code, 1);
    }
    EXPECT_EQ(features, 3);
    // Attributes always come with a data file opened this way.
    EXPECT_TRUE(G::ImportAttributes);
    EXPECT_TRUE(G::IsModified);
    EXPECT_FALSE(G::AbortRequested);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
}

// A region with a hole is one figure of both rings, each closed, with one attribute row.
TEST_F(StartUpDataFile, ARegionWithAHoleIsOneFigureWithOneRow) {
    const fs::path mif = work / "block.mif";
    test::writeFile(mif, "Version 300\nDelimiter \",\"\nColumns 1\n  NAME Char(10)\nData\n"
                         "Region 2\n  5\n0 0\n100 0\n100 100\n0 100\n0 0\n  4\n10 10\n20 10\n20 20\n10 20\n");
    test::writeFile(work / "block.mid", "\"a\"\n");
    modProjectCommands::FileOpenNew(host, view, mif.string());
    ASSERT_EQ(G::Layers.UBound(), 6) << (boxes.boxes().empty() ? "" : boxes.boxes().front().text);
    const LayerEntry& block = G::Layers[6];
    EXPECT_EQ(block.Type, 3);
    ASSERT_EQ(host.map().KvrGetLayDatCnt(block.Code, G::ProjMaxGroupNo), 1);
    const std::int32_t id = host.map().KvrGetDatInfo(block.Code, G::ProjMaxGroupNo, 0);
    std::int32_t type = 0, tag = 0, count = 0, active = 0;
    ASSERT_TRUE(host.map().KvrGetDatInfoEx(block.Code, G::ProjMaxGroupNo, id, type, tag, count, active));
    EXPECT_EQ(count, 10);  // the hole closed by one point
    auto rows = G::ProjDb->OpenRecordset("SELECT count(*) FROM [A_" + block.Code + "]");
    EXPECT_EQ(rows->Get(0).toString(), "1");
}

TEST_F(StartUpDataFile, ACancelledOptionsQuestionImportsNothing) {
    const fs::path mif = work / "roads.mif";
    test::writeFile(mif, "Version 300\nColumns 1\n  NAME Char(10)\nData\nPoint 3 3\n");
    host.answer = false;
    modProjectCommands::FileOpenNew(host, view, mif.string());
    EXPECT_EQ(host.asked, std::vector<std::string>{"MIF"});
    EXPECT_EQ(G::Layers.UBound(), 5);
    EXPECT_FALSE(G::IsModified);
    EXPECT_TRUE(boxes.boxes().empty());
}

// A file that holds no figure says so and becomes no layer, on every road (they all go
// through the dispatcher).
TEST_F(StartUpDataFile, AFileWithoutFiguresSaysSoAndAddsNoLayer) {
    const char* head = "Version 300\nDelimiter \",\"\nColumns 1\n  NAME Char(10)\nData\n";
    struct Case {
        const char* name;
        std::string mif, mid;
    } cases[] = {
        {"empty.mif", head, ""},
        {"none.mif", std::string(head) + "None\nNone\n", "\"a\"\n\"b\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const fs::path mif = work / c.name;
        test::writeFile(mif, c.mif);
        test::writeFile(fs::path(mif).replace_extension(".mid"), c.mid);
        modProjectCommands::FileOpenNew(host, view, mif.string());
        EXPECT_EQ(G::Layers.UBound(), 5);
        ASSERT_FALSE(boxes.boxes().empty());
        EXPECT_EQ(boxes.boxes().front().text, mif.string() + "には取り込める図形がありません。");
        // No attribute table of the refused import is left in the project.
        EXPECT_FALSE(G::ProjDb->TableExists("A_MIF0001"));
    }
}

TEST_F(StartUpDataFile, APathOfNoKnownKindImportsNothingAndSaysWhy) {
    test::writeFile(work / "notes.abc", "x");
    modProjectCommands::FileOpenNew(host, view, (work / "notes.abc").string());
    EXPECT_TRUE(G::IsUnnamedProject);
    EXPECT_TRUE(modProject::IsProjectOpen());
    EXPECT_EQ(G::Layers.UBound(), 5);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, (work / "notes.abc").string() + "\r\nは開くことのできない種類のファイルです。");
}

}  // namespace
