// Attribute tables of imported layers as the database holds them, read back by the sqlite3
// shell, and their widening by missing fields.

#include <gtest/gtest.h>

#include "app/startup/attribute_table.h"
#include "common/dao/dao.h"
#include "common/ui/messagebox.h"
#include "tests/app/import/import_fixture.h"
#include "tests/support/test_paths.h"

using namespace dorn;

namespace {

struct AttributeFields : ::testing::Test {
    test::TempDir dir;
    std::filesystem::path file = dir / "p.mdb";
    std::shared_ptr<dao::Database> db = dao::Database::Create(file);
    ui::MessageBoxRecorder boxes;

    std::vector<std::string> columns(const std::string& table) {
        std::vector<std::string> out;
        for (const auto& f : db->GetTableDef(table).Fields) out.push_back(f.Name);
        return out;
    }
    // The schema as the sqlite3 shell prints it, the file closed first.
    std::string schema() {
        db->Close();
        const std::string s = dorn::testing::firstLine("sqlite3 '" + file.string() + "' .schema 2>&1 | tr '\\n' ' '");
        db = std::shared_ptr<dao::Database>();
        return s;
    }
};

}  // namespace

TEST_F(AttributeFields, CleanedNamesAreTheColumnsOfTheFile) {
    if (dorn::testing::firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    std::vector<std::string> names{"名称", "a.b", "名称", "Group", "x]y", "it's", "say \"hi\"", "drop;--", ""};
    ASSERT_TRUE(modFunc::CreateAttributeTable(*db, "L]1", names));
    EXPECT_EQ(names, (std::vector<std::string>{"名称", "ab", "名称_2", "Group_3", "x]y", "it's", "say \"hi\"", "drop;--", ""}));
    const std::string s = schema();
    // One table, the names whole inside their quotes, nothing else made.
    EXPECT_NE(s.find("\"A_L]1\""), std::string::npos) << s;
    for (const char* col : {"\"名称\"", "\"ab\"", "\"名称_2\"", "\"Group_3\"", "\"x]y\"", "\"it's\"", "\"say \"\"hi\"\"\"",
                            "\"drop;--\""})
        EXPECT_NE(s.find(col), std::string::npos) << col << " in " << s;
    EXPECT_EQ(s.find("CREATE TABLE", s.find("CREATE TABLE") + 1), std::string::npos) << s;
}

TEST_F(AttributeFields, MissingFieldsAreAddedOnce) {
    std::vector<std::string> names{"名称", "種別"};
    ASSERT_TRUE(modFunc::CreateAttributeTable(*db, "X", names));
    std::vector<std::string> more{"種別", "a.b", "", "高さ", "名称"};
    EXPECT_FALSE(modFunc::CreateAttributeTable(*db, "X", more)) << "the table exists";
    EXPECT_EQ(more, (std::vector<std::string>{"種別", "a.b", "", "高さ", "名称"})) << "left as passed";
    EXPECT_TRUE(modFunc::AddMissingAttributeFields(*db, "X", more));
    EXPECT_EQ(more, (std::vector<std::string>{"種別", "ab", "", "高さ", "名称"}));
    EXPECT_EQ(columns("A_X"), (std::vector<std::string>{"Group", "DatID", "名称", "種別", "ab", "高さ"}));
    EXPECT_TRUE(modFunc::AddMissingAttributeFields(*db, "X", more));
    EXPECT_EQ(columns("A_X").size(), 6u);
    EXPECT_TRUE(boxes.boxes().empty());
    // No table: false without a message; a clash the database refuses: false with the box,
    // and the columns added before it stay.
    EXPECT_FALSE(modFunc::AddMissingAttributeFields(*db, "Y", more));
    EXPECT_TRUE(boxes.boxes().empty());
    std::vector<std::string> ab{"AB"};
    EXPECT_FALSE(modFunc::AddMissingAttributeFields(*db, "X", ab)) << "ab and AB differ only in case";
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    EXPECT_EQ(columns("A_X").size(), 6u);
}
