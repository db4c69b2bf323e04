/*
 * Runs three lookups against a small [T_DAT] table: the layer code of a file, the arc file of a
 * file and the field list of a layer code. The fixture builds a new database with the same four
 * rows for each test, so a test may change the table freely, as the last one does when it drops
 * it.
 */
#include <gtest/gtest.h>

#include "app/import/import_lookups.h"
#include "common/dao/dao.h"
#include "tests/support/test_paths.h"

using namespace dorn;
namespace I = dorn::modImport;

namespace {

struct Lookups : ::testing::Test {
    // dir must stay declared before db, since members are initialised in this order and the
    // database path comes from dir.
    test::TempDir dir;
    std::shared_ptr<dao::Database> db = dao::Database::Create(dir / "sys.mdb");
    void SetUp() override {
        db->Execute("CREATE TABLE [T_DAT] ([Type] TEXT, [No] INTEGER, [FileName] TEXT, [LCode] TEXT, [ArcFile] TEXT, [Field] TEXT)");
        // rvcl.pgn stands under two types with different codes, so a lookup that ignored the type
        // would be caught.
        const std::vector<std::vector<dao::Value>> rows = {
            {"河川基盤", 1, "rvcl.pgn", "KB0001", "RVCL.ARC", "河川名,河川コード,,区間"},
            {"河川基盤", 2, "dike.pgn", "KB0002", "gone.arc", "堤防名, 左右岸"},
            {"河川基盤", 3, "o'hare.pnt", "KB0003", nullptr, nullptr},
            {"数値地図2500", 4, "rvcl.pgn", "DM0001", nullptr, ""},
        };
        for (const auto& r : rows) db->Execute("INSERT INTO [T_DAT] VALUES (?, ?, ?, ?, ?, ?)", r);
    }
};

}  // namespace

TEST_F(Lookups, LayerCodeAndArcFileOfAFile) {
    test::writeFile(dir / "rvcl.arc", "");
    const std::string folder = (dir.path() / "").string();
    EXPECT_EQ(I::GetLayerCodeOfFile(*db, "河川基盤", folder + "rvcl.pgn"), "KB0001");
    EXPECT_EQ(I::GetLayerCodeOfFile(*db, "数値地図2500", folder + "rvcl.pgn"), "DM0001");
    EXPECT_EQ(I::GetLayerCodeOfFile(*db, "河川基盤", "C:\\data\\o'hare.pnt"), "KB0003");
    EXPECT_EQ(I::GetLayerCodeOfFile(*db, "河川基盤", folder + "other.pgn"), "");
    // The arc file is found whatever the case its name has on disk.
    EXPECT_EQ(I::GetArcFileOfFile(*db, "河川基盤", folder + "rvcl.pgn"), (dir / "rvcl.arc").string());
    EXPECT_EQ(I::GetArcFileOfFile(*db, "河川基盤", folder + "dike.pgn"), "") << "the named arc file is missing";
    EXPECT_EQ(I::GetArcFileOfFile(*db, "河川基盤", folder + "other.pgn"), "");
    EXPECT_EQ(I::GetArcFileOfFile(*db, "数値地図2500", folder + "rvcl.pgn"), "");
}

TEST_F(Lookups, FieldListsSplitAsWritten) {
    std::vector<std::string> fields{"untouched"};
    // The result is the index of the last field, not the count: four fields, one of them empty,
    // give 3.
    EXPECT_EQ(I::GetFieldsOfLayerCode(*db, "河川基盤", fields, "KB0001"), 3);
    EXPECT_EQ(fields, (std::vector<std::string>{"河川名", "河川コード", "", "区間"}));
    EXPECT_EQ(I::GetFieldsOfLayerCode(*db, "河川基盤", fields, "KB0002"), 1);
    EXPECT_EQ(fields, (std::vector<std::string>{"堤防名", " 左右岸"}));
    // The marker shows that a lookup returning -1 leaves the caller's list as it was.
    fields = {"untouched"};
    for (const char* code : {"KB0003", "KB9999"}) EXPECT_EQ(I::GetFieldsOfLayerCode(*db, "河川基盤", fields, code), -1);
    EXPECT_EQ(I::GetFieldsOfLayerCode(*db, "数値地図2500", fields, "DM0001"), -1);
    EXPECT_EQ(fields, std::vector<std::string>{"untouched"});
    // A lookup that fails reads as no list; the file lookups pass the error on.
    db->Execute("DROP TABLE [T_DAT]");
    EXPECT_EQ(I::GetFieldsOfLayerCode(*db, "河川基盤", fields, "KB0001"), -1);
    EXPECT_THROW(I::GetLayerCodeOfFile(*db, "河川基盤", "rvcl.pgn"), dao::Error);
}
