/*
 * Saves sub-layer classes, their conditions and the layer's heading to a project database, loads
 * them back and compares the two sides. The database tests share the fixture's project file and
 * two tables that start empty in each test, so every test stores its own rows before it reads. Raw
 * SQL sets up states that the save itself would not produce, such as Null columns, a table without
 * a column or a trigger that refuses a row. The style lists and the renumbering of classes are
 * tested without a database, and the line samples are drawn by the fixture's map control.
 */
#include "app/layerprops/sublayers/modStyleCatalog.h"
#include "app/layerprops/sublayers/modSubLayerData.h"
#include "tests/app/layers/bridge_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace D = dorn::modSubLayerData;
namespace S = dorn::modStyleCatalog;

namespace {

class SubLayerData : public BridgeFixture {
protected:
    // Both tables count from 1: UBound() is the number of the last row, and 0 means an empty
    // table.
    D::ClassTable classes;
    D::ConditionTable conditions;

    // Fills the fields with values that mostly differ from one another, so that two swapped
    // columns show up when a loaded class is compared with the saved one. FillMode is not set here
    // and keeps its default.
    static D::SubLayerClass makeClass(int index, const std::string& name, std::int32_t color) {
        D::SubLayerClass k;
        k.Index = index;
        k.Name = name;
        k.Color = color;
        k.Style = 10;
        k.PgnStyle = 3;
        k.PgnMode = true;
        k.PgnColor = D::RGB(1, 2, 3);
        k.BMPPath = "a.bmp";
        k.BMPAPath = "b.bmp";
        k.BMPUseScale = true;
        // 0.5 and 2.25 are exact in binary, so they survive a DOUBLE column unchanged and can be
        // compared for equality.
        k.BMPMinScale = 0.5;
        k.BMPMaxScale = 2.25;
        k.BMPPos = 7;
        k.Weight = 4;
        return k;
    }
    // Reads the first column of the first row without looking for an empty result. That holds for
    // COUNT(*), which gives one row even when nothing matches; another kind of query could return
    // none.
    std::int64_t count(const std::string& sql) {
        auto rs = db().OpenRecordset(sql, dao::RecordsetType::Snapshot);
        return rs->Get(0).toInt();
    }
};

TEST_F(SubLayerData, SavesAndLoadsBackWithColoursSplitAndOtherLayersUntouched) {
    // Another layer's rows, which neither the save nor the load may see.
    db().Execute("INSERT INTO [T_サブレイヤ設定] ([Code], [Index], [Name], [FillMode], [PgnMode], [BMPUseScale], "
                 "[BMPPos]) VALUES ('Q', 1, 'keep', 0, 0, 0, 0)");
    db().Execute("INSERT INTO [T_サブレイヤ条件] VALUES ('Q', 1, 1, 0, 0, 'x')");
    db().Execute("INSERT INTO [T_サブレイヤ] VALUES ('Q', 'q', 1)");

    classes.append(makeClass(1, "橙", D::RGB(255, 128, 0)));
    classes.append(makeClass(2, "青", D::RGB(0, 0, 255)));
    conditions.append({1, 1, "東京", 0, 2});
    conditions.append({1, 2, "100", 4, 0});
    conditions.append({2, 1, "x", 1, 1});
    conditions.append({5, 1, "孤立", 2, 0});  // a condition whose class has no row
    // The apostrophe in the code P'1 makes the save and the load prove their quoting. The test's
    // own SQL has to double it.
    D::SaveSubLayerData(db(), "P'1", {"題", 0}, classes, conditions);

    // Red is the low byte: 255 + 128 * 256 + 0 = 33023. The table keeps the three parts in columns
    // of their own.
    EXPECT_EQ(D::RGB(255, 128, 0), 33023);
    auto rs = db().OpenRecordset("SELECT [ColorR], [ColorG], [ColorB] FROM [T_サブレイヤ設定] WHERE [Index] = 1 "
                                 "AND [Code] = 'P''1'",
                                 dao::RecordsetType::Snapshot);
    EXPECT_EQ(rs->Get(0).toInt(), 255);
    EXPECT_EQ(rs->Get(1).toInt(), 128);
    EXPECT_EQ(rs->Get(2).toInt(), 0);

    D::ClassTable k2;
    D::ConditionTable c2;
    D::LoadSubLayerData(db(), "P'1", k2, c2);
    ASSERT_EQ(k2.UBound(), 2);
    EXPECT_EQ(k2[1], classes[1]);
    EXPECT_EQ(k2[2], classes[2]);
    ASSERT_EQ(c2.UBound(), 4);
    // The order of the conditions is part of the result, and the fourth one, whose class 5 has no
    // row, must come back as well.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(c2[i], conditions[i]) << i;
    EXPECT_EQ(D::ReadHeading(db(), "P'1")->Title, "題");

    // Saving empty lists deletes this layer's rows and no other's; the heading stays one row.
    D::SaveSubLayerData(db(), "P'1", {"新", 1}, {}, {});
    EXPECT_EQ(count("SELECT COUNT(*) FROM [T_サブレイヤ設定] WHERE [Code] = 'P''1'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [T_サブレイヤ条件] WHERE [Code] = 'P''1'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [T_サブレイヤ] WHERE [Code] = 'P''1'"), 1);
    EXPECT_EQ(D::ReadHeading(db(), "P'1")->Type, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [T_サブレイヤ設定] WHERE [Code] = 'Q' AND [Name] = 'keep'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [T_サブレイヤ条件] WHERE [Code] = 'Q'"), 1);
    EXPECT_EQ(D::ReadHeading(db(), "Q")->Title, "q");
    // k2 and c2 still hold two classes and four conditions from the load above, so the zeros show
    // that a load replaces the contents and does not add to them.
    D::LoadSubLayerData(db(), "none", k2, c2);
    EXPECT_EQ(k2.UBound(), 0);
    EXPECT_EQ(c2.UBound(), 0);
}

TEST_F(SubLayerData, NullsReadAsEmptyAndNullKeysAreErrors) {
    // Name and the colours are left out and so are Null. FillMode is stored as -1, which has to
    // read as true.
    db().Execute("INSERT INTO [T_サブレイヤ設定] ([Code], [Index], [FillMode], [PgnMode], [BMPUseScale], [BMPPos]) "
                 "VALUES ('P', 1, -1, 0, 0, 4)");
    db().Execute("INSERT INTO [T_サブレイヤ条件] ([Code], [Index], [No]) VALUES ('P', 1, 1)");
    D::LoadSubLayerData(db(), "P", classes, conditions);
    ASSERT_EQ(classes.UBound(), 1);
    EXPECT_EQ(classes[1].Name, "");
    EXPECT_TRUE(classes[1].FillMode);
    EXPECT_EQ(classes[1].Color, 0);
    EXPECT_EQ(conditions[1].Data, "");

    // BMPPos is missing from this row. Unlike a Null name or colour it has no empty reading, so
    // the load stops here with error 94, invalid use of Null.
    db().Execute("INSERT INTO [T_サブレイヤ設定] ([Code], [Index], [FillMode], [PgnMode], [BMPUseScale]) "
                 "VALUES ('P', 2, 0, 0, 0)");
    try {
        D::LoadSubLayerData(db(), "P", classes, conditions);
        // Without this line a load that threw nothing would pass the test unnoticed.
        FAIL() << "a Null anchor must not load";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.Number(), 94);
    }
    EXPECT_EQ(classes.UBound(), 1);  // what was read before the error
}

TEST_F(SubLayerData, ADatabaseWithoutWeightLoadsAndSaves) {
    // The table is built anew without a Weight column, so both the save and the load have to cope
    // with its absence.
    db().Execute("DROP TABLE [T_サブレイヤ設定]");
    db().Execute("CREATE TABLE [T_サブレイヤ設定] ([Code] TEXT, [Index] INTEGER, [Name] TEXT, [Style] SMALLINT, "
                 "[PgnStyle] SMALLINT, [PgnMode] BOOLEAN, [FillMode] BOOLEAN, [ColorR] SMALLINT, [ColorG] SMALLINT, "
                 "[ColorB] SMALLINT, [PgnColorR] SMALLINT, [PgnColorG] SMALLINT, [PgnColorB] SMALLINT, "
                 "[BMPPath] TEXT, [BMPAPath] TEXT, [BMPUseScale] BOOLEAN, [BMPMinScale] DOUBLE, "
                 "[BMPMaxScale] DOUBLE, [BMPPos] SMALLINT)");
    classes.append(makeClass(1, "a", 5));
    D::SaveSubLayerData(db(), "P", {"t", 0}, classes, conditions);
    D::ClassTable back;
    D::LoadSubLayerData(db(), "P", back, conditions);
    ASSERT_EQ(back.UBound(), 1);
    EXPECT_EQ(back[1].Weight, 0);
    // The weight of 4 could not be stored and came back as 0. Setting it by hand lets the
    // comparison below cover the remaining fields.
    back[1].Weight = 4;
    EXPECT_EQ(back[1], classes[1]);
}

TEST_F(SubLayerData, AFailedSaveLeavesTheOldRowsAndHeading) {
    classes.append(makeClass(1, "old", 1));
    conditions.append({1, 1, "v", 0, 0});
    D::SaveSubLayerData(db(), "P", {"旧", 0}, classes, conditions);
    // A trigger refuses the second class row, half-way through the new rows.
    db().Execute("CREATE TRIGGER refuse BEFORE INSERT ON [T_サブレイヤ設定] WHEN NEW.[Index] = 2 "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    D::ClassTable next;
    next.append(makeClass(1, "new1", 2));
    next.append(makeClass(2, "new2", 3));
    // By the time class 2 is refused, new1 has been accepted, so the save must take back its own
    // work. The checks below want the old class, condition, title and type together, not a
    // mixture.
    EXPECT_THROW(D::SaveSubLayerData(db(), "P", {"新", 1}, next, {}), dao::Error);
    D::ClassTable back;
    D::ConditionTable backConditions;
    D::LoadSubLayerData(db(), "P", back, backConditions);
    ASSERT_EQ(back.UBound(), 1);
    EXPECT_EQ(back[1].Name, "old");
    EXPECT_EQ(backConditions.UBound(), 1);
    EXPECT_EQ(D::ReadHeading(db(), "P")->Title, "旧");
    EXPECT_EQ(D::ReadHeading(db(), "P")->Type, 0);
}

TEST(StyleCatalog, CodesBothWays) {
    // A position in the list is not the stored code. The point symbols agree up to position 5,
    // then position 6 stands for code 10 and position 7 for code 99.
    struct Case {
        S::Catalog list;
        int position;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {S::Catalog::PointSymbol, 0, 0, "▲"},       {S::Catalog::PointSymbol, 5, 5, "▼"},
        {S::Catalog::PointSymbol, 6, 10, "田"},     {S::Catalog::PointSymbol, 7, 99, "その他"},
        {S::Catalog::FillPattern, 0, 0, "無地"},    {S::Catalog::FillPattern, 6, 6, "│"},
        {S::Catalog::OutlineStyle, 1, 1, "─ ─ ─ ─ "}, {S::Catalog::OutlineStyle, 4, 4, "─ - - ─ - "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S::CodeAt(c.list, c.position), c.code) << c.text;
        EXPECT_EQ(S::PositionOf(c.list, static_cast<std::int16_t>(c.code)), c.position) << c.text;
        EXPECT_EQ(S::Texts(c.list)[static_cast<std::size_t>(c.position)], c.text);
    }
    EXPECT_EQ(S::Entries(S::Catalog::PointSymbol).size(), 8u);
    EXPECT_EQ(S::Entries(S::Catalog::FillPattern).size(), 7u);
    EXPECT_EQ(S::Entries(S::Catalog::OutlineStyle).size(), 5u);
    // The list never yields the control's other point types.
    for (const auto& e : S::Entries(S::Catalog::PointSymbol)) EXPECT_TRUE(e.code != 11 && e.code != 12);
    EXPECT_EQ(S::CodeAt(S::Catalog::FillPattern, -1), -1);
    // The two calls shift by one in opposite directions: style 0 is item 1, and item 3 is style 2.
    EXPECT_EQ(S::LineTypeItem(0), 1);
    EXPECT_EQ(S::LineTypeStyle(3), 2);
}

TEST_F(SubLayerData, LineTypeSamplesAreDrawnByTheControl) {
    const auto pictures = S::LineTypePictures(map, G::LineTypeCodes);
    // One picture for each of the three line type codes the fixture sets.
    ASSERT_EQ(pictures.size(), 3u);
    for (const auto& p : pictures) {
        EXPECT_EQ(p.size(), QSize(150, 16));
        int dark = 0;
        for (int x = 0; x < 150; ++x)
            for (int y = 0; y < 16; ++y) dark += qGray(p.pixel(x, y)) < 128;
        EXPECT_GT(dark, 10);  // a line was drawn
    }
}

}  // namespace

namespace {

TEST(SubLayerNumbering, GapsAreClosedWithTheirConditions) {
    D::ClassTable classes;
    D::ConditionTable conditions;
    // The name keeps the old number, so after the renumbering it still tells which class a row
    // was: 3, 7 and 9 become 1, 2 and 3.
    for (int index : {3, 7, 9}) {
        D::SubLayerClass k;
        k.Index = index;
        k.Name = std::to_string(index);
        classes.append(k);
    }
    conditions.append({3, 1, "a", 0, 0});
    conditions.append({9, 1, "c", 0, 0});
    // Left at 1, this condition would fall to the old class 3, which takes that number. It is
    // moved to 4, one past the last class.
    conditions.append({1, 1, "orphan", 0, 0});  // no class 1 was stored
    conditions.append({7, 2, "b", 0, 0});
    EXPECT_TRUE(D::NumberByPosition(classes, conditions));
    EXPECT_EQ(classes[1].Index, 1);
    EXPECT_EQ(classes[3].Name, "9");
    EXPECT_EQ(classes[3].Index, 3);
    EXPECT_EQ(conditions[1].Index, 1);
    EXPECT_EQ(conditions[2].Index, 3);
    EXPECT_EQ(conditions[3].Index, 4);  // still in no class
    EXPECT_EQ(conditions[4].Index, 2);
    EXPECT_EQ(conditions[4].No, 2);
    // The numbers now run from 1 without a gap, so a second call changes nothing and says so.
    EXPECT_FALSE(D::NumberByPosition(classes, conditions));
}

}  // namespace
