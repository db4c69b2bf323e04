/*
 * Checks modFunc::CreateAttributeTable against a real database file in a temporary directory. The
 * call both creates the table named A_ plus the code and rewrites the caller's name list, so the
 * tests read the columns back and compare the list as well. The fixture also records message
 * boxes, which tells a silent refusal from one the user sees.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "app/startup/attribute_table.h"
#include "common/ui/messagebox.h"
#include "tests/support/test_paths.h"

using namespace dorn;

namespace {

struct AttributeTable : ::testing::Test {
    test::TempDir dir;
    std::shared_ptr<dao::Database> db = dao::Database::Create(dir / "p.mdb");
    ui::MessageBoxRecorder boxes;

    std::vector<std::string> columns(const std::string& table) {
        std::vector<std::string> out;
        for (const auto& f : db->GetTableDef(table).Fields) out.push_back(f.Name);
        return out;
    }
};

}  // namespace

TEST_F(AttributeTable, NamesAreCleanedIntoColumns) {
    using V = std::vector<std::string>;
    struct Case {
        V names, columns, listAfter;
    };
    // A repeated name, or one equal to a key column, gets its zero-based place in the list as
    // suffix: the second 名称 stands at 2 and becomes 名称_2, DatID at 3 becomes DatID_3. An empty
    // name makes no column but keeps its place in the list.
    const Case cases[] = {
        {{"名称", "種別", "名称"}, {"名称", "種別", "名称_2"}, {"名称", "種別", "名称_2"}},
        {{"Group", "a", "b", "DatID"}, {"Group_0", "a", "b", "DatID_3"}, {"Group_0", "a", "b", "DatID_3"}},
        {{"a.b", "", "c"}, {"ab", "c"}, {"ab", "", "c"}},
        {{}, {}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string code = std::string("L").append(std::to_string(++n));
        V names = c.names;
        ASSERT_TRUE(modFunc::CreateAttributeTable(*db, code, names));
        V expected{"Group", "DatID"};
        expected.insert(expected.end(), c.columns.begin(), c.columns.end());
        EXPECT_EQ(columns("A_" + code), expected);
        EXPECT_EQ(names, c.listAfter);
    }
    // The feature's row is found by both keys through one index.
    sqlite3_stmt* plan = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db->handle(), "EXPLAIN QUERY PLAN SELECT * FROM A_L1 WHERE [Group]=1 AND DatID=2", -1,
                                 &plan, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(plan), SQLITE_ROW);
    // The text belongs to the statement and goes with sqlite3_finalize, so it is copied first.
    const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
    sqlite3_finalize(plan);
    EXPECT_NE(detail.find("A_L1$GroupDatID"), std::string::npos) << detail;
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(AttributeTable, AnExistingTableOrAClashChangesNothing) {
    std::vector<std::string> first{"x"};
    ASSERT_TRUE(modFunc::CreateAttributeTable(*db, "L", first));
    // Group would turn into Group_0 if cleaning reached the list, so an unchanged list shows the
    // refusal left it alone.
    std::vector<std::string> again{"Group", "y"};
    EXPECT_FALSE(modFunc::CreateAttributeTable(*db, "L", again));
    EXPECT_EQ(again, (std::vector<std::string>{"Group", "y"}));
    EXPECT_EQ(columns("A_L"), (std::vector<std::string>{"Group", "DatID", "x"}));
    EXPECT_TRUE(boxes.boxes().empty());

    // Names that become one column once cleaned: refused, shown, no table left.
    std::vector<std::string> clash{"a.b", "ab"};
    EXPECT_FALSE(modFunc::CreateAttributeTable(*db, "M", clash));
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_FALSE(db->TableExists("A_M"));
}
