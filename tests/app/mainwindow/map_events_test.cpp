// What the map-control handlers work out without a window: zoom bounds, the pointer
// read-out, the click program, the attribute row of a new figure, the balloon text.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/mainwindow/modMapEvents.h"
#include "tests/app/attributes/project_fixture.h"
#include "tests/app/mainwindow/window_fixture.h"

namespace dorn::modMapEvents {
namespace {

TEST(ZoomBounds, AZoomOutsideIsSetBackOnceAndContradictoryBoundsAreNone) {
    struct Case {
        std::int32_t zoom, min, max;
        std::optional<std::int32_t> back;
    } cases[] = {
        {300, 500, 0, 500},      {500, 500, 0, std::nullopt}, {90000000, 500, 0, std::nullopt},
        {30000, 0, 25000, 25000}, {25000, 0, 25000, std::nullopt}, {1, 0, 0, std::nullopt},
        {100, 500, 2000, 500},    {3000, 500, 2000, 2000},
        // Lower above upper: no zoom passes both, so neither applies.
        {100, 5000, 1000, std::nullopt}, {9000, 5000, 1000, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomBoundFor(c.zoom, c.min, c.max), c.back) << c.zoom << " " << c.min << " " << c.max;
        // Whatever is set back passes the test itself: the second event ends it.
        if (const auto b = ZoomBoundFor(c.zoom, c.min, c.max)) {
            EXPECT_EQ(ZoomBoundFor(*b, c.min, c.max), std::nullopt);
        }
    }
}

TEST(PointerReadOut, PlaneUtmAndLatitudeLongitudeProjects) {
    struct Case {
        std::int16_t code;
        double x, y;
        const char* text;
    } cases[] = {
        {9, 12345.678, -34567.89, "X : 012345.678m , Y : -034567.890m  [9]"},
        {5, -1.5, 0, "X : -000001.500m , Y : 000000.000m  [5]"},
        {19, 1234567.25, 2, "X : 1234567.250m , Y : 000002.000m  [19]"},
        {20, 0, 0, "X : 000000.000m , Y : 000000.000m  [UTM51]"},
        {22, 10, 20, "X : 000010.000m , Y : 000020.000m  [UTM53]"},
        // 139.5 E, 35.75 N.
        {0, 39.5 * 80000, 35.75 * 120000, "緯度 : 354500.0000 N , 経度 : 1393000.0000 E"},
    };
    for (const auto& c : cases) EXPECT_EQ(PointerText(c.code, c.x, c.y), c.text) << c.code;
    EXPECT_EQ(PointerText(0, std::nan(""), 0), std::nullopt);
}

TEST(ClickProgram, StartedAsAnArgumentListFromTheProgramFolderOnly) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "prog" / "sub");
    for (const char* f : {"prog/viewer", "prog/sub/inner", "outside"}) std::ofstream(dir / f) << "x";
    std::filesystem::create_symlink(dir / "outside", dir / "prog" / "link");
    const auto folder = dir / "prog";
    const auto c = ClickProgramCommand(folder, "viewer", "/p/計画 1.mdb", "0001", 3, 17);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->program, std::filesystem::weakly_canonical(folder / "viewer"));
    // The database path is one argument, spaces and all; no shell sees it.
    EXPECT_EQ(c->arguments, (std::vector<std::string>{"/p/計画 1.mdb", "0001", "3", "17"}));
    const std::string outside = (dir / "outside").string();
    for (const char* name : {"", "missing", "sub", "sub/inner", "../outside", "..", ".", "link", outside.c_str(),
                             "sub\\inner", "c:viewer"})
        EXPECT_FALSE(ClickProgramCommand(folder, name, "db", "0001", 1, 1)) << name;
}

using AttributeRows = test::ProjectFixture;

TEST_F(AttributeRows, ANewFigureGetsOneRowAndABracketedCodeWorks) {
    makeLayer("0001", {"名称"});
    makeLayer("A-1 b", {"名称"});
    addRow("0001", 2, 5, {"既存"});
    EXPECT_TRUE(EnsureAttributeRow(db(), "0001", 2, 5));
    EXPECT_TRUE(EnsureAttributeRow(db(), "0001", 2, 6));
    EXPECT_TRUE(EnsureAttributeRow(db(), "0001", 2, 6));
    EXPECT_EQ(query("SELECT [Group], [DatID], [名称] FROM [A_0001] ORDER BY [DatID]"),
              (std::vector<std::string>{"2|5|既存", "2|6|<null>"}));
    // A code that is no plain word still names its table.
    EXPECT_TRUE(EnsureAttributeRow(db(), "A-1 b", 0, 1));
    EXPECT_EQ(query("SELECT [Group], [DatID] FROM [A_A-1 b]"), (std::vector<std::string>{"0|1"}));
    // A layer without attribute table gets none and is no error.
    EXPECT_FALSE(EnsureAttributeRow(db(), "0002", 0, 1));
}

struct Balloon : test::ProjectFixture {
    void SetUp() override {
        ProjectFixture::SetUp();
        makeLayer("0001", {"N", "M"});
        addRow("0001", 0, 1, {"A", nullptr});
        addRow("0001", 0, 2, {"12", "x"});
    }
};

TEST_F(Balloon, OwnRowLinkedRowAndNothingToShow) {
    EXPECT_EQ(BalloonText(db(), "0001", 1, 0), "N=A\r\nM=");
    EXPECT_EQ(BalloonText(db(), "0001", 9, 0), std::nullopt);
    // A layer of the table without attribute table shows nothing; an unknown code is looked up.
    LayerEntry none;
    none.Code = "0002";
    modGlobal::Layers.append(none);
    EXPECT_EQ(BalloonText(db(), "0002", 1, 0), std::nullopt);
    EXPECT_EQ(BalloonText(db(), "0003", 1, 0), std::nullopt);

    exec("CREATE TABLE L_台帳 (コード VARCHAR(20) PRIMARY KEY, 番号 VARCHAR(20), 備考 VARCHAR(20))");
    exec("INSERT INTO L_台帳 VALUES ('K1', '12', ''), ('K2', 'A', NULL)");
    const auto li = test::DefineLink("0001", "台帳", "L_台帳", "1", "2");
    // A caption for field 1; field 0 has none.
    modGlobal::LinkDefinitions[static_cast<std::size_t>(li)].CategoryName.append("番号の見出し");
    // Empty and Null fields are left out; a field without caption shows its name.
    EXPECT_EQ(BalloonText(db(), "0001", 2, 0), "コード=K1\r\n番号の見出し=12");
    EXPECT_EQ(BalloonText(db(), "0001", 1, 0), "コード=K2\r\n番号の見出し=A");
    // A link without a name shows the own row.
    modGlobal::LinkDefinitions[static_cast<std::size_t>(li)].Name = "";
    EXPECT_EQ(BalloonText(db(), "0001", 2, 0), "N=12\r\nM=x");
}

}  // namespace
}  // namespace dorn::modMapEvents
