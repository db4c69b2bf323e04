/*
 * Checks the two databases that sit beside the test programs, dorn.mdb and dornsys.mdb, against
 * what the program expects of them. Both are opened through one shared workspace and read by way
 * of table definitions and snapshot recordsets. The first two tests cover the template's table
 * names, its emptiness and its column types. The last one cross-checks rows in the system
 * database, where the catalogue, the L_ tables and T_DAT have to agree on kinds and codes.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/dao/dao.h"
#include "tests/support/test_paths.h"

using namespace dorn;
using dao::DataType;

namespace {

// The workspace is a function-local static, made on the first call and reused by later ones, so it
// outlives the database pointers the tests hold.
std::shared_ptr<dao::Database> open(const char* name) {
    static dao::Workspace ws;
    return ws.OpenDatabase(test::binDir() / name, {true, false});
}

// Column name -> type, in the database layer's reading of the declared types.
std::map<std::string, DataType> columns(dao::Database& db, const std::string& table) {
    std::map<std::string, DataType> out;
    for (const auto& f : db.GetTableDef(table).Fields) out[f.Name] = f.Type;
    return out;
}

}  // namespace

TEST(Schema, ProjectTemplateHoldsEveryTableTheProgramUses) {
    auto db = open("dorn.mdb");
    std::set<std::string> names;
    for (const auto& t : db->TableDefs()) names.insert(t.Name);
    // EXPECT rather than ASSERT lets one run report the full set of missing tables. The comparison
    // is exact, down to letter case and character width.
    for (const char* t :
         {"T_レイヤ", "T_ラスタ", "T_サブレイヤ", "T_サブレイヤ設定", "T_サブレイヤ条件", "T_検索", "T_検索条件", "T_画像",
          "T_APP呼出", "T_印刷", "T_印刷レイヤ", "T_印刷凡例", "T_印刷凡例項目", "T_印刷テキスト", "T_印刷表",
          "T_印刷表項目", "T_印刷画像", "T_印刷写真票", "T_印刷写真票ヘッダ", "T_印刷ライン", "T_印刷ライン座標",
          "T_印刷矩形", "T_印刷方位", "T_印刷縮尺"})
        EXPECT_TRUE(names.contains(t)) << t;
    EXPECT_FALSE(names.contains("T_ファイル名"));
    // Deleting a layout goes by the name prefix: every such table carries the number.
    for (const auto& n : names) {
        // The prefix also matches T_印刷 itself, so the layout's own table must have a No column as
        // well.
        if (n.starts_with("T_印刷")) {
            EXPECT_TRUE(columns(*db, n).contains("No")) << n;
        }
    }
    // This walks the tables actually found, so a table absent from the list above must be empty
    // too.
    for (const auto& t : db->TableDefs()) {
        auto rs = db->OpenRecordset(t.Name, dao::RecordsetType::Snapshot);
        EXPECT_EQ(rs->RecordCount(), 0) << t.Name;
    }
}

TEST(Schema, ColumnsAreTypedAsTheProgramWritesThem) {
    auto db = open("dorn.mdb");
    struct Case {
        const char* table;
        const char* column;
        DataType type;
    } cases[] = {
        {"T_レイヤ", "No", DataType::Long},          {"T_レイヤ", "Type", DataType::Integer},
        {"T_レイヤ", "Draw", DataType::Boolean},     {"T_レイヤ", "ColorR", DataType::Integer},
        {"T_レイヤ", "FontStyle", DataType::Long},   {"T_レイヤ", "MaxScale", DataType::Currency},
        {"T_レイヤ", "BMPMinScale", DataType::Double}, {"T_レイヤ", "ZMin", DataType::Double},
        {"T_レイヤ", "FontName", DataType::Text},    {"T_ラスタ", "GISX1", DataType::Double},
        {"T_ラスタ", "RstCode", DataType::Text},     {"T_サブレイヤ条件", "Condition", DataType::Integer},
        {"T_サブレイヤ設定", "Weight", DataType::Integer}, {"T_検索条件", "Field", DataType::Text},
        {"T_検索条件", "Option", DataType::Integer}, {"T_画像", "Group", DataType::Long},
        {"T_APP呼出", "Key", DataType::Text},        {"T_印刷", "Zoom", DataType::Currency},
        {"T_印刷", "X", DataType::Double},           {"T_印刷凡例", "TitleFontSize", DataType::Currency},
        {"T_印刷凡例", "SeparateValue", DataType::Single}, {"T_印刷テキスト", "Text", DataType::Memo},
        {"T_印刷レイヤ", "Raster", DataType::Boolean}, {"T_印刷縮尺", "GridFontUnderline", DataType::Boolean},
    };
    for (const auto& c : cases) {
        auto cols = columns(*db, c.table);
        // The check has to come before cols[...], which would insert a default type for a missing
        // name. Being an ASSERT, it ends the test at the first missing column, while a wrong type
        // lets the remaining cases run.
        ASSERT_TRUE(cols.contains(c.column)) << c.table << "." << c.column;
        EXPECT_EQ(cols[c.column], c.type) << c.table << "." << c.column;
    }
}

TEST(Schema, SystemDatabaseRowsAgree) {
    auto db = open("dornsys.mdb");
    // Kinds without a reader have no catalogue row; every row is a MapData kind.
    auto kinds = db->OpenRecordset("SELECT [Item], [Group] FROM [T_取込種類] ORDER BY [No]", dao::RecordsetType::Snapshot);
    std::set<std::string> items;
    for (; !kinds->Eof(); kinds->MoveNext()) {
        items.insert(kinds->Get(0).toString());
        EXPECT_EQ(kinds->Get(1).toString(), "MapData");
    }
    // Having an L_ table is not the same as being in the catalogue: 数値地図2500 is refused here, yet
    // L_数値地図2500 is expected to hold rows below.
    for (const char* none : {"数値地図2500", "数値地図25000", "GAU", "SXF"}) EXPECT_FALSE(items.contains(none)) << none;
    EXPECT_TRUE(items.contains("SHP"));

    // Every template row belongs to its kind, and every hand-editing layer has its fields.
    const std::pair<const char*, const char*> tables[] = {
        {"L_DM", "DM"}, {"L_河川基盤", "河川基盤"}, {"L_数値地図2500", "数値地図2500"}, {"L_数値地図25000", "数値地図25000"},
        {"L_HTF", "HTF"}, {"L_EDIT", "EDIT"}, {"L_基盤地図情報", "JPGIS"}};
    for (const auto& [table, kind] : tables) {
        auto rs = db->OpenRecordset(std::string("SELECT [Code], [FileType] FROM [") + table + "]",
                                    dao::RecordsetType::Snapshot);
        // Without this count an empty table would pass, since the loop under it would have nothing
        // to compare.
        EXPECT_GT(rs->RecordCount(), 0) << table;
        for (; !rs->Eof(); rs->MoveNext()) {
            EXPECT_EQ(rs->Get(1).toString(), kind) << table;
            if (std::string(kind) != "EDIT") continue;
            auto dat = db->OpenRecordset("SELECT [Field] FROM [T_DAT] WHERE [Type]='EDIT' AND [LCode]=?",
                                         dao::RecordsetType::Snapshot, {rs->Get(0)});
            // Eof straight after opening means the query found no row, so an EDIT code without a
            // single field in T_DAT fails here and is named.
            EXPECT_FALSE(dat->Eof()) << rs->Get(0).toString();
        }
    }
}
