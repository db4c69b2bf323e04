#include <gtest/gtest.h>

#include <random>

#include "app/search/find/modFind.h"
#include "app/attributes/modLinkKeys.h"
#include "common/vb/error.h"
#include "tests/app/attributes/project_fixture.h"

using namespace dorn;
using namespace dorn::modFind;
namespace G = dorn::modGlobal;

namespace {

TEST(SearchConditions, OperatorsOnNumbersDatesAndText) {
    struct Case {
        const char* op;
        const char* data;
        const char* value;
        bool match;
    } cases[] = {
        // Numbers compare as doubles, with no 32-bit limit.
        {"＞", "10", "9", false},
        {"＞", "10", "10", false},
        {"＞", "10", "10.4", true},
        {"＞", "10", "10.6", true},
        {"≧", "10.5", "10.5", true},
        {"＜", "2.5", "2.4", true},
        {"＞", "2147483647", "3000000000", true},
        {"≦", "-1e3", "-1000", true},
        // Text that is neither date nor number fails every ordering operator.
        {"＞", "10", "abc", false},
        {"＜", "10", "", false},
        // Dates as dates, the date reading first.
        {"＞", "2005/12/31", "2006/1/2", true},
        {"＜", "2006-01-02", "2005/12/31", true},
        {"≧", "2006/1/2", "2006-01-02", true},
        // "＝" is the wildcard match, pattern first.
        {"＝", "*ab*", "xABy", true},
        {"＝", "*ab*", "xay", false},
        {"＝", "ab", "ab", true},
        {"＝", "ab", "abc", false},
        {"＝", "ab*", "abc", true},
        {"＝", "0", "0", true},
        // No operator: no condition.
        {"", "whatever", "x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompiledCondition(OperatorOfSymbol(c.op), c.data).Test(c.value), c.match)
            << c.value << " " << c.op << " " << c.data;
}

TEST(SearchConditions, DataThatCannotBeConvertedStopsTheSearch) {
    // A numeric value against data that is no number; a date value against data that is no date.
    EXPECT_THROW(CompiledCondition(Operator::Greater, "abc").Test("5"), vb::Error);
    EXPECT_THROW(CompiledCondition(Operator::Less, "12").Test("2006/1/2"), vb::Error);
    // Text values never convert the data.
    EXPECT_FALSE(CompiledCondition(Operator::Greater, "abc").Test("xyz"));
}

TEST(SearchConditions, OperatorCodesRoundTrip) {
    for (int i = -1; i <= 4; ++i) EXPECT_EQ(static_cast<int>(OperatorOfSymbol(OperatorSymbol(Operator(i)))), i);
    EXPECT_EQ(OperatorOfSymbol("="), Operator::None) << "half-width is no operator";
}

// Layers 0001 (名称, 数値), 0002 (名称), 0003 (名称) without conditions; 0001 linked to
// L_台帳 by 名称 = 名前.
struct Search : test::ProjectFixture {
    void SetUp() override {
        ProjectFixture::SetUp();
        G::LinkNames.reset();
        G::LinkTables.reset();
        makeLayer("0001", {"名称", "数値"});
        addRow("0001", 0, 1, {"xaby", "9"});
        addRow("0001", 0, 2, {"AB", "10.4"});
        addRow("0001", 1, 3, {"cd", "11"});
        addRow("0001", 0, 4, {nullptr, nullptr});
        makeLayer("0002", {"名称"});
        addRow("0002", 0, 7, {"zab"});
        addRow("0002", 0, 8, {"zz"});
        makeLayer("0003", {"名称"});
        addRow("0003", 0, 1, {"ab"});
        makeLayer("0004", {"名称"});  // no records
        exec("CREATE TABLE L_台帳 (番号 VARCHAR(9) PRIMARY KEY, 名前 VARCHAR(20), 面積 VARCHAR(20))");
        exec("INSERT INTO L_台帳 VALUES ('K1', 'xaby', '50'), ('K2', 'AB', '120'), ('K3', 'none', '300'),"
             " ('K4', 'xaby', '70')");
        link("0001", "台帳", "1", "2");
    }
    // A link definition of a layer to L_<name> by one key pair, listed among the links.
    static void link(const std::string& code, const std::string& name, const std::string& atrKey,
                     const std::string& lnkKey) {
        LinkDefinition d;
        d.Code = code;
        d.Name = name;
        d.Table = "L_" + name;
        d.AtrKey.append(atrKey);
        d.LnkKey.append(lnkKey);
        G::LinkDefinitions.append(d);
        G::LinkNames.append(name);
        G::LinkTables.append(d.Table);
    }
    void TearDown() override {
        G::LinkNames.reset();
        G::LinkTables.reset();
        ProjectFixture::TearDown();
    }
    static std::vector<std::string> features() {
        std::vector<std::string> out;
        for (const auto& s : G::SelectionLayerList)
            out.push_back(s.Code + "/" + std::to_string(s.Group) + "/" + std::to_string(s.DatID));
        return out;
    }
    static std::vector<std::string> links() {
        std::vector<std::string> out;
        for (const auto& s : G::SelectionLinkList) out.push_back(s.Table + ":" + s.Key);
        return out;
    }
};

TEST_F(Search, AttributeConditionsPerLayerWithMarkersAndLinkedRows) {
    RunSearch(db(), DataKind::Attribute,
              {{"0001", "1", "＝", "*ab*"}, {"0001", "2", "＞", "10"}, {"0002", "1", "＝", "*ab*"},
               {"0004", "1", "＝", "x"}, {"9999", "1", "＝", "x"}},
              nullptr);
    // 0001: xaby (9) fails "＞ 10"; AB (10.4) passes both. 0002: zab. 0003 has no condition, 0004
    // no records: neither gets a marker. The unknown code is ignored.
    EXPECT_EQ(features(), (std::vector<std::string>{"0001/0/0", "0001/0/2", "0002/0/0", "0002/0/7"}));
    // The marker of 0001 names its linked table, that of 0002 none; AB's linked row is K2.
    EXPECT_EQ(links(), (std::vector<std::string>{"L_台帳:", "L_台帳:K2", ":"}));
    EXPECT_TRUE(G::SelectionLayerList[0].Code.empty()) << "entry 0 stays empty";
    EXPECT_FALSE(G::SelectionFilterOn) << "the dialog sets the filter after a completed search";
}

TEST_F(Search, EveryScannedLayerGetsItsMarkersAndNullCountsAsZero) {
    RunSearch(db(), DataKind::Attribute, {{"0001", "2", "≦", "0"}, {"0002", "1", "＝", "nothing"}}, nullptr);
    // Feature 4's Null passes "≦ 0"; its linked row is the first whose 名前 is empty: none.
    EXPECT_EQ(features(), (std::vector<std::string>{"0001/0/0", "0001/0/4", "0002/0/0"}));
    RunSearch(db(), DataKind::Attribute, {{"0001", "1", "＝", "0"}}, nullptr);
    EXPECT_EQ(features(), (std::vector<std::string>{"0001/0/0", "0001/0/4"}));
    // No operator: every record; field 0 is an empty value.
    RunSearch(db(), DataKind::Attribute, {{"0002", "0", "", ""}}, nullptr);
    EXPECT_EQ(features(), (std::vector<std::string>{"0002/0/0", "0002/0/7", "0002/0/8"}));
}

TEST_F(Search, LinkedRowsOfHitsAreTheFirstMatchOfFindLinkedRow) {
    RunSearch(db(), DataKind::Attribute, {{"0001", "1", "＝", "*a*"}}, nullptr);
    // xaby matches K1 and K4: the first in table order, as FindLinkedRow gives it.
    EXPECT_EQ(links(), (std::vector<std::string>{"L_台帳:", "L_台帳:K1", "L_台帳:K2"}));
    for (int id : {1, 2, 3, 4}) {
        std::string table, name, where, key;
        const int group = id == 3 ? 1 : 0;
        const bool found = modLinkKeys::FindLinkedRow("0001", id, group, table, name, where, key);
        std::vector<std::string> values = {""};
        for (const auto& row : query("SELECT ifnull(名称, ''), ifnull(数値, '') FROM A_0001 WHERE DatID=" +
                                     std::to_string(id))) {
            values.push_back(row.substr(0, row.find('|')));
            values.push_back(row.substr(row.find('|') + 1));
        }
        modLinkKeys::LinkedRowIndex index;
        ASSERT_TRUE(index.Build(db(), G::LinkDefinitions[1]));
        std::string indexed;
        EXPECT_EQ(index.Find(values, indexed), found) << id;
        if (found) {
            EXPECT_EQ(indexed, key) << id;
        }
    }
}

// The search reads only the fields it needs: the keys of a link that joins two fields
// with a separator are read though no condition names them.
TEST_F(Search, LinkKeysOfFieldsNoConditionNamesStillFindTheirRows) {
    makeLayer("0005", {"区", "番", "備考"});
    addRow("0005", 2, 1, {"A", "7", "古"});
    addRow("0005", 0, 2, {"B", "8", "新"});
    addRow("0005", 1, 3, {"A", nullptr, "新"});
    exec("CREATE TABLE L_地番 (コード VARCHAR(9) PRIMARY KEY, 地番 VARCHAR(20))");
    exec("INSERT INTO L_地番 VALUES ('P1', 'A-7'), ('P2', 'B-8'), ('P3', 'A')");
    link("0005", "地番", "1\"-\"2", "2");
    RunSearch(db(), DataKind::Attribute, {{"0005", "3", "＝", "*"}}, nullptr);
    EXPECT_EQ(features(), (std::vector<std::string>{"0005/0/0", "0005/0/2", "0005/1/3", "0005/2/1"}));
    // The separator goes only before a field with a value: A and an empty 番 give "A".
    EXPECT_EQ(links(), (std::vector<std::string>{"L_地番:", "L_地番:P2", "L_地番:P3", "L_地番:P1"}));
}

// Random records, their (Group, DatID) pairs repeated and out of order, in two copies: A_0006
// walked as stored and its hits sorted, A_0007 with keys of another collation walked
// through the index as before. Every search gives both the same features and linked rows
// in the same order, and a value the condition cannot read stops both at the same record.
TEST_F(Search, HitsWalkedAsStoredComeInTheOrderOfTheIndexWalk) {
    makeLayer("0006", {"区分", "番号", "値"});
    exec("CREATE TABLE A_0007 (\"Group\" INTEGER COLLATE NOCASE, \"DatID\" INTEGER COLLATE NOCASE, 区分 VARCHAR(9),"
         " 番号 VARCHAR(9), 値 VARCHAR(20))");
    exec("CREATE INDEX \"A_0007$GroupDatID\" ON A_0007 (\"Group\", \"DatID\")");
    LayerEntry l;
    l.Code = "0007";
    l.Name = "層0007";
    l.HasAttrTable = true;
    G::Layers.append(l);
    exec("CREATE TABLE L_乱 (コード VARCHAR(9) PRIMARY KEY, 番号 VARCHAR(9))");
    std::mt19937 random(1226);
    for (int k = 0; k < 300; ++k)
        exec("INSERT INTO L_乱 VALUES ('K" + std::to_string(k) + "', '" + std::to_string(random() % 400) + "')");
    link("0006", "乱", "2", "2");
    link("0007", "乱", "2", "2");
    const char* kinds[] = {"当", "他", "当る", nullptr};
    for (int r = 0; r < 3000; ++r) {
        const int group = int(random() % 7) - 2, id = int(random() % 500);
        const std::string number = std::to_string(random() % 400), value = std::to_string(random() % 1000) + ".5";
        const char* kind = kinds[random() % 4];
        for (const char* code : {"0006", "0007"}) addRow(code, group, id, {kind, number.c_str(), value.c_str()});
    }
    auto run = [&](const std::string& code, std::vector<Condition> conditions) {
        for (auto& c : conditions) c.code = code;
        std::string error;
        try {
            RunSearch(db(), DataKind::Attribute, conditions, nullptr);
        } catch (const std::exception& e) {
            error = e.what();
        }
        std::vector<std::string> got{"error: " + error};
        for (const auto& f : features()) got.push_back(f.substr(4));
        for (const auto& k : links()) got.push_back(k);
        return got;
    };
    const std::vector<std::vector<Condition>> searches = {
        {{"", "1", "＝", "当"}},
        {{"", "1", "＝", "当*"}, {"", "3", "≧", "500"}},
        {{"", "3", "＜", "100"}},
        {{"", "2", "＞", "200"}, {"", "1", "＝", "*"}},
        {{"", "0", "", ""}},
    };
    for (const auto& conditions : searches) {
        const auto stored = run("0006", conditions);
        EXPECT_GT(stored.size(), 10u);
        EXPECT_EQ(stored, run("0007", conditions));
    }
    // A date among the numbers: the comparison stops at the first such record in order.
    for (const char* code : {"0006", "0007"})
        exec(std::string("UPDATE A_") + code + " SET 値 = '2006/1/2' WHERE rowid IN (1700, 2400)");
    const auto stored = run("0006", {{"", "3", "＜", "100"}});
    EXPECT_NE(stored[0], "error: ");
    EXPECT_EQ(stored, run("0007", {{"", "3", "＜", "100"}}));
}

TEST_F(Search, ExternalDataSelectsLinkedRowsAndTheirFeatures) {
    RunSearch(db(), DataKind::External, {{"0001", "3", "≧", "70"}}, nullptr);
    // K2 (120) → feature 2 (AB); K3 (300) has no feature; K4 (70) → feature 1 (xaby).
    EXPECT_EQ(links(), (std::vector<std::string>{"L_台帳:", "L_台帳:K2", "L_台帳:K3", "L_台帳:K4"}));
    EXPECT_EQ(features(), (std::vector<std::string>{"0001/0/0", "0001/0/2", "0001/0/1"}));
}

TEST_F(Search, BrokenConditionsReachTheCaller) {
    struct Case {
        DataKind kind;
        Condition c;
    } cases[] = {
        {DataKind::Attribute, {"0001", "x", "＝", "a"}},   // no number
        {DataKind::Attribute, {"0001", "3", "＝", "a"}},   // beyond the fields
        {DataKind::Attribute, {"0001", "2", "＞", "ten"}}, // numbers against no number
        {DataKind::External, {"0001", "0", "＝", "a"}},    // external columns count from 1
        {DataKind::External, {"0001", "4", "＝", "a"}},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(RunSearch(db(), c.kind, {c.c}, nullptr), std::exception) << c.c.field << c.c.data;
        // What was added before the error stays: here the markers of the layer.
        EXPECT_GE(G::SelectionLayerList.UBound(), 0);
    }
    // A missing linked table is an error in external data.
    G::LinkDefinitions[1].Table = "L_無い";
    EXPECT_THROW(RunSearch(db(), DataKind::External, {{"0001", "1", "＝", "*"}}, nullptr), dao::Error);
}

TEST_F(Search, FieldKindDecidesTheOperators) {
    exec("CREATE TABLE L_型 (a VARCHAR(9), b VARCHAR(9), c VARCHAR(9))");
    exec("INSERT INTO L_型 VALUES ('1', '2006/1/2', NULL), ('', '12', 'x'), (NULL, '', '3')");
    EXPECT_TRUE(IsOrderedField(db(), "L_型", 0));
    EXPECT_TRUE(IsOrderedField(db(), "L_型", 1));
    EXPECT_FALSE(IsOrderedField(db(), "L_型", 2));
    exec("CREATE TABLE L_空 (a VARCHAR(9))");
    EXPECT_TRUE(IsOrderedField(db(), "L_空", 0));
}

}  // namespace
