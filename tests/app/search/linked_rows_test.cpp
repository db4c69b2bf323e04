/*
 * Checks the matching between features and linked rows in both directions. FindLinkedRow goes from
 * a feature to its row and returns a condition that selects it, while FindFeaturesOfLinkedRow goes
 * from the values of a row to a feature. Both work from modGlobal::LinkDefinitions, which the
 * fixture fills with one definition; tests that need other links reset that shared list first and
 * define their own. The last test checks that a long scan keeps processing events.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <thread>

#include "app/attributes/modLinkKeys.h"
#include "app/startup/frmWait.h"
#include "tests/app/attributes/project_fixture.h"

using namespace dorn;
using namespace dorn::modLinkKeys;

namespace {

// Layer 0001 (名称, 番号, 枝番) linked to L_台帳 by 番号"-"枝番 on both sides. Two linked
// rows share the last key column 枝番 = 1, so a condition on that column alone would
// select both.
struct LinkedRows : test::ProjectFixture {
    void SetUp() override {
        ProjectFixture::SetUp();
        makeLayer("0001", {"名称", "番号", "枝番"});
        addRow("0001", 0, 1, {"a", "12", "1"});
        addRow("0001", 0, 2, {nullptr, "13", "1"});  // a Null field the keys do not use
        addRow("0001", 1, 3, {"c", "12", ""});
        addRow("0001", 0, 4, {"d", "", ""});
        exec("CREATE TABLE L_台帳 (コード VARCHAR(20) PRIMARY KEY, 番号 VARCHAR(20), 枝番 VARCHAR(20))");
        // The quote in K'1 tests that a key is escaped when it goes into a condition.
        exec("INSERT INTO L_台帳 VALUES ('K''1', '12', '1'), ('K2', '13', '1'), ('K3', '12', ''), ('K4', '', '')");
        // The key text joins field 2, a literal hyphen and field 3. Feature 1 gives "12-1" and
        // meets K'1. The separator is left out before an empty field, so feature 3 gives "12" and
        // meets K3, and feature 4 gives an empty key and meets K4.
        define("0001", "台帳", "L_台帳", {{"2\"-\"3", "2\"-\"3"}});
    }
    // Each pair holds the attribute side first and the linked side second. Both lists grow
    // together, since entries at the same position form one key pair.
    int define(const std::string& code, const std::string& name, const std::string& table,
               const std::vector<std::pair<std::string, std::string>>& keys) {
        LinkDefinition d;
        d.Code = code;
        d.Name = name;
        d.Table = table;
        for (const auto& [a, l] : keys) {
            d.AtrKey.append(a);
            d.LnkKey.append(l);
        }
        return modGlobal::LinkDefinitions.append(d);
    }
    struct Found {
        bool ok = false;
        std::string table, linkName, where, key;
    };
    // Takes the feature number before the group, the reverse of addRow and of the case tables
    // below.
    Found find(const std::string& code, int datId, int group) {
        Found f;
        f.ok = FindLinkedRow(code, datId, group, f.table, f.linkName, f.where, f.key);
        return f;
    }
};

TEST_F(LinkedRows, WhereSelectsTheMatchedRowByItsPrimaryKey) {
    struct Case {
        int group, datId;
        const char* key;
        const char* where;
    } cases[] = {
        {0, 1, "K'1", "[コード]='K''1' "},
        {0, 2, "K2", "[コード]='K2' "},  // the Null 名称 reads as ""
        {1, 3, "K3", "[コード]='K3' "},
        {0, 4, "K4", "[コード]='K4' "},
    };
    for (const auto& c : cases) {
        const Found f = find("0001", c.datId, c.group);
        ASSERT_TRUE(f.ok) << c.datId;
        EXPECT_EQ(f.table, "L_台帳");
        EXPECT_EQ(f.linkName, "台帳");
        EXPECT_EQ(f.key, c.key);
        EXPECT_EQ(f.where, c.where);
        // Running the condition proves that it is valid and selects one row, even where rows share
        // a key column.
        auto rs = db().OpenRecordset("SELECT * FROM [" + f.table + "] WHERE " + f.where, dao::RecordsetType::Snapshot);
        EXPECT_EQ(rs->RecordCount(), 1) << c.datId;
    }
    // Deleting by it deletes that row alone.
    const Found f = find("0001", 1, 0);
    db().Execute("DELETE * FROM [L_台帳] WHERE " + f.where);
    // K2 shares 枝番 and K3 shares 番号 with the deleted row, so a condition on either column alone
    // would have removed one of them too.
    EXPECT_EQ(query("SELECT コード FROM L_台帳 ORDER BY コード"), (std::vector<std::string>{"K2", "K3", "K4"}));
}

TEST_F(LinkedRows, KeyColumnTypesShapeTheCondition) {
    exec("CREATE TABLE L_日付 (日 DATETIME PRIMARY KEY, 番号 VARCHAR(20))");
    exec("INSERT INTO L_日付 VALUES ('2005-01-02 10:20:30', '12')");
    exec("CREATE TABLE L_数 (id INTEGER PRIMARY KEY, 番号 VARCHAR(20))");
    exec("INSERT INTO L_数 VALUES (41, '13')");
    // Leaves the definition that follows as the only one for layer 0001.
    modGlobal::LinkDefinitions.reset();
    define("0001", "日付", "L_日付", {{"2", "2"}});
    Found f = find("0001", 1, 0);
    ASSERT_TRUE(f.ok);
    // A date literal is written month first: 2005-01-02 is 2 January, so 1/2/2005. Text keys are
    // quoted and numbers stand bare, as the next case shows.
    EXPECT_EQ(f.where, "[日]=#1/2/2005 10:20:30# ");
    EXPECT_EQ(db().OpenRecordset("SELECT * FROM [L_日付] WHERE " + f.where, dao::RecordsetType::Snapshot)->RecordCount(), 1);
    // The list counts from 1, so this is the definition just added. Its key pair still fits,
    // because 番号 is the second column of both tables.
    modGlobal::LinkDefinitions[1].Table = "L_数";
    f = find("0001", 2, 0);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.where, "[id]=41 ");
    EXPECT_EQ(f.key, "41");
}

TEST_F(LinkedRows, NoMatchForUnusableLinks) {
    // A feature without an attribute row matches nothing, though K4's keys are all empty.
    EXPECT_FALSE(find("0001", 99, 0).ok);
    EXPECT_FALSE(find("", 1, 0).ok);
    EXPECT_FALSE(find("0002", 1, 0).ok);
    // Without a definition for the layer the table name stays empty. The cases below have a
    // definition, and there the table is reported even though no row is found.
    const Found missing = find("0002", 1, 0);
    EXPECT_EQ(missing.table, "");

    exec("CREATE TABLE L_鍵無し (番号 VARCHAR(20), 枝番 VARCHAR(20))");
    exec("INSERT INTO L_鍵無し VALUES ('12', '1')");
    struct Case {
        const char* table;
        std::vector<std::pair<std::string, std::string>> keys;
    } cases[] = {
        {"L_台帳", {}},                       // no key pairs
        {"L_鍵無し", {{"2\"-\"3", "1\"-\"2"}}},  // a linked table without a primary key
        {"L_台帳", {{"2\"-\"", "2\"-\""}}},     // a separator with no field after it
        {"L_台帳", {{"9", "2"}}},              // a field beyond the attribute row
        {"L_無い", {{"2", "2"}}},              // no such table
    };
    for (const auto& c : cases) {
        modGlobal::LinkDefinitions.reset();
        define("0001", "台帳", c.table, c.keys);
        const Found f = find("0001", 1, 0);
        EXPECT_FALSE(f.ok) << c.table;
        EXPECT_EQ(f.table, c.table);
    }
}

// The reverse direction gets the row as values counting from 1 in column order, so the primary key
// is at 1 and the key pair reads positions 2 and 3.
TEST_F(LinkedRows, FeaturesOfALinkedRow) {
    struct Case {
        std::vector<std::string> row;  // row[0] unused
        bool ok;
        int group, datId;
    } cases[] = {
        {{"", "K'1", "12", "1"}, true, 0, 1},
        {{"", "K2", "13", "1"}, true, 0, 2},
        {{"", "K3", "12", ""}, true, 1, 3},
        {{"", "K4", "", ""}, true, 0, 4},
        {{"", "K9", "99", ""}, false, 0, 0},
    };
    for (const auto& c : cases) {
        std::string code;
        std::int32_t datId = 0, group = 0;
        EXPECT_EQ(FindFeaturesOfLinkedRow(c.row, "台帳", code, datId, group), c.ok) << c.row[1];
        if (!c.ok) continue;
        EXPECT_EQ(code, "0001");
        EXPECT_EQ(group, c.group) << c.row[1];
        EXPECT_EQ(datId, c.datId) << c.row[1];
    }
}

TEST_F(LinkedRows, FeaturesUseTheFirstDefinitionOfTheName) {
    makeLayer("0002", {"番号"});
    // Feature 1 of layer 0001 also has 番号 12, so the group and code found below tell which
    // definition was used.
    addRow("0002", 5, 6, {"12"});
    modGlobal::LinkDefinitions.reset();
    define("", "台帳", "L_台帳", {{"1", "2"}});  // no layer: passed over
    define("0002", "台帳", "L_台帳", {{"1", "2"}});
    define("0001", "台帳", "L_台帳", {{"2", "2"}});
    std::string code;
    std::int32_t datId = 0, group = 0;
    ASSERT_TRUE(FindFeaturesOfLinkedRow({"", "K1", "12", "1"}, "台帳", code, datId, group));
    EXPECT_EQ(code, "0002");
    EXPECT_EQ(group, 5);
    EXPECT_FALSE(FindFeaturesOfLinkedRow({"", "K1", "12", "1"}, "他", code, datId, group));
    // A link without key pairs must match nothing, rather than accept the first feature.
    define("0001", "鍵無し", "L_台帳", {});
    EXPECT_FALSE(FindFeaturesOfLinkedRow({"", "K1", "12", "1"}, "鍵無し", code, datId, group));
}

TEST_F(LinkedRows, ScansLetWindowMessagesThroughTheWaitScope) {
    bool ran = false;
    {
        WaitScope wait(nullptr, "検索中");
        // A zero timer runs only when events are processed, and the sleep below processes none.
        QTimer::singleShot(0, [&] { ran = true; });
        // Past the pump interval, the scan's first pump lets the timer run.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        std::string code;
        std::int32_t datId = 0, group = 0;
        // No feature has the key "none-none", so the scan is not cut short by a match.
        EXPECT_FALSE(FindFeaturesOfLinkedRow({"", "K9", "none", "none"}, "台帳", code, datId, group, &wait));
    }
    EXPECT_TRUE(ran);
}

}  // namespace
