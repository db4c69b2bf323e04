// The grid-square value CSV reader: the grid a file makes, its refusals, and cell centres
// against the standard grid square arithmetic projected by PROJ.

#include <gtest/gtest.h>

#include <cmath>

#include "app/import/formats/mesh_import.h"
#include "tests/app/import/formats/formats_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;

namespace {

constexpr double kNo = -999999;

class MeshCsv : public FormatsFixture {};

struct GridCase {
    const char* what;
    const char* csv;
    std::int32_t result;  // GetOrgMeshCsv
    std::int32_t cols, rows;
    std::vector<double> z;  // empty: no grid
    double min, max;
    const char* box;  // the start of the message shown, "" for none
};

}  // namespace

TEST_F(MeshCsv, GridsAndRefusals) {
    const GridCase cases[] = {
        {"one data line", "533945,10\n", 0, 1, 1, {10}, 10, 10, ""},
        {"diagonal second-level squares", "533945,1\r\n533956,2\r\n", 3, 2, 2, {1, kNo, kNo, 2}, 1, 2, ""},
        {"comments wherever they stand", "#code,value\n533945,1\n# note\n533946,3\n", 1, 2, 1, {1, 3}, 1, 3, ""},
        {"a later line of a code overwrites", "533945,1\n533946,3\n533945,7\n", 1, 2, 1, {7, 3}, 1, 7, ""},
        {"a value read as its leading number", "533945,12.5m\n533946,abc\n", 1, 2, 1, {12.5, 0}, 0, 12.5, ""},
        {"-999999 in the file is a value", "533945,-999999\n533946,5\n", 1, 2, 1, {kNo, 5}, kNo, 5, ""},
        {"half squares by quadrant", "533945003,3\n533945001,1\n533945004,4\n533945002,2\n", 3, 2, 2, {1, 2, 3, 4}, 1, 4, ""},
        {"quarter squares by quadrant", "5339450014,4\n5339450011,1\n", 3, 2, 2, {1, kNo, kNo, 4}, 1, 4, ""},
        {"third-level squares across a second-level edge", "53394509,1\n53394600,2\n", 1, 2, 1, {1, 2}, 1, 2, ""},
        {"a code length of no level", "5339451,1\n", 0, 0, 0, {}, 0, 0, "メッシュコードが対応していない形式です。"},
        {"a # not in the first column", "533945,1\n #533946,2\n", 0, 0, 0, {}, 1, 1, "メッシュコードが正しくありません。"},
        {"a code shorter than the first", "53394511,1\n533945,2\n", 0, 0, 0, {}, 1, 1, "メッシュコードが短すぎます。"},
        {"a finer square read as its square", "53394511,1\n533945123,2\n", 1, 2, 1, {1, 2}, 1, 2, ""},
        // A long number before the code: its first digits would name a square far away.
        {"a code of no square's length", "53394511,1\n1234567853394512,2\n53394513,3\n", 0, 0, 0, {}, 1, 1,
         "メッシュコードが対応していない形式です。1234567853394512 (2 行目)"},
        {"a code a digit too long for any square", "5339451111,1\n53394511112,2\n", 0, 0, 0, {}, 1, 1,
         "メッシュコードが対応していない形式です。53394511112 (2 行目)"},
        {"a quadrant digit outside 1-4", "533945005,1\n", 0, 0, 0, {}, 0, 0, "メッシュコードの分割番号"},
        // The half or quarter number of a code longer than the file's level names no square
        // when it is 0 or 5-9, whatever square its first digits name.
        {"a half number 0 past the file's level", "53394511,1\n533945110,2\n", 0, 0, 0, {}, 1, 1,
         "メッシュコードの分割番号が正しくありません。533945110 (2 行目)"},
        {"a half number 9 past a second-level file's", "533945,1\n533945119,2\n", 0, 0, 0, {}, 1, 1,
         "メッシュコードの分割番号が正しくありません。533945119 (2 行目)"},
        {"a quarter number 5 past the file's level", "533945111,1\n5339451115,2\n", 0, 0, 0, {}, 1, 1,
         "メッシュコードの分割番号が正しくありません。5339451115 (2 行目)"},
        {"a quarter number 0 two levels past", "53394511,1\n5339451140,2\n", 0, 0, 0, {}, 1, 1,
         "メッシュコードの分割番号が正しくありません。5339451140 (2 行目)"},
        // Second-level digits run 0-7: 533988 would be read as the square of 544000.
        {"a second-level digit 8", "533945,1\n533988,2\n", 0, 0, 0, {}, 1, 1,
         "メッシュコードが正しくありません。533988 (2 行目)"},
        {"a second-level digit 9 in a third-level code", "53394511,1\n53399011,2\n", 0, 0, 0, {}, 1, 1,
         "メッシュコードが正しくありません。53399011 (2 行目)"},
        {"third-level digits 8 and 9", "53394589,1\n53394598,2\n", 3, 2, 2, {kNo, 1, 2, kNo}, 1, 2, ""},
        {"a line without a value field", "533945\n", 0, 0, 0, {}, 0, 0, "値の項目がありません。"},
        {"an empty line", "533945,1\n\n533946,2\n", 0, 0, 0, {}, 1, 1, "値の項目がありません。"},
        {"only comments", "# nothing\n", 0, 0, 0, {}, 0, 0, "データ行がありません。"},
        {"an empty file", "", 0, 0, 0, {}, 0, 0, ""},
        // Quarter squares at the south-west and north-east of the country: about 10^8 cells.
        {"a grid beyond the limit", "3036000011,1\n6848777744,2\n", 0, 0, 0, {}, 1, 2, "メッシュの範囲が広すぎる"},
        // Third-level squares as far apart: 3.2 million cells, some 350 MB, for two lines.
        {"a small file spanning more than it may", "30360000,1\n68487777,2\n", 0, 0, 0, {}, 1, 2,
         "メッシュの範囲が広すぎる"},
    };
    I::mesh_import reader;
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const auto file = write("grid.csv", c.csv);
        EXPECT_EQ(reader.GetOrgMeshCsv(file.string(), 1, true), c.result);
        std::vector<double> X, Y, Z;
        EXPECT_EQ(reader.GetMesh(X, Y, Z), reader.MeshCount());
        EXPECT_EQ(Z, c.z);
        EXPECT_EQ(X.size(), c.z.size());
        if (!c.z.empty()) {
            EXPECT_EQ(reader.MeshMaxCols(), c.cols);
            EXPECT_EQ(reader.MeshMaxRows(), c.rows);
            EXPECT_EQ(reader.MeshCount(), c.cols * c.rows - 1);
            // Every cell has a centre, those without a value too.
            for (std::size_t i = 0; i < X.size(); ++i) EXPECT_TRUE(X[i] != 0 && Y[i] != 0) << i;
        }
        EXPECT_EQ(reader.MeshMinValue(), c.min);
        EXPECT_EQ(reader.MeshMaxValue(), c.max);
        if (std::string(c.box).empty()) {
            EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
        } else {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text.rfind(c.box, 0), 0u) << boxes.boxes()[0].text;
        }
    }
}

// A cell given a value on more than one line keeps the last, and the reader names it, with
// its lines, by its code at the file's level: a code listed twice, or finer codes of one square.
TEST_F(MeshCsv, ACellGivenAValueAgainKeepsTheLastAndIsNamed) {
    std::string many;  // 12 cells listed twice, of which 10 are named
    for (int k = 0; k < 12; ++k) many += "5339" + std::to_string(4 + k / 8) + std::to_string(k % 8) + "," + std::to_string(k) + "\n";
    many += many;
    const struct {
        const char* what;
        std::string csv;
        std::vector<double> z;
        std::string named;  // after the path and a line end
    } cases[] = {
        {"a code listed twice", "533945,1\n533946,3\n533945,7\n", {7, 3}, "533945 (1 行目、3 行目)"},
        {"three times, and another twice", "533945,1\n533946,3\n533946,4\n533945,7\n533945,8\n", {8, 4},
         "533946 (2 行目、3 行目)\n533945 (1 行目、4 行目、5 行目)"},
        {"finer squares of one square", "53394511,1\n533945111,2\n5339451114,3\n53394512,4\n", {3, 4},
         "53394511 (1 行目、2 行目、3 行目)"},
        {"a quarter square of a half-square file", "533945111,1\n5339451112,2\n", {2}, "533945111 (1 行目、2 行目)"},
        {"a quarter square listed twice", "5339451124,1\n5339451124,2\n", {2}, "5339451124 (1 行目、2 行目)"},
        {"more than are named", many, {},
         "533940 (1 行目、13 行目)\n533941 (2 行目、14 行目)\n533942 (3 行目、15 行目)\n533943 (4 行目、16 行目)\n"
         "533944 (5 行目、17 行目)\n533945 (6 行目、18 行目)\n533946 (7 行目、19 行目)\n533947 (8 行目、20 行目)\n"
         "533950 (9 行目、21 行目)\n533951 (10 行目、22 行目)\nほか 2 件"},
        {"none", "533945,1\n533946,3\n", {1, 3}, ""},
    };
    I::mesh_import reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = write("grid.csv", c.csv);
        EXPECT_GE(reader.GetOrgMeshCsv(file.string(), 1, true), 0);
        std::vector<double> X, Y, Z;
        reader.GetMesh(X, Y, Z);
        if (!c.z.empty()) {
            EXPECT_EQ(Z, c.z);
        }
        EXPECT_EQ(reader.RepeatedCells(), c.named.empty() ? "" : file.string() + "\n" + c.named);
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

// A file dense enough for its region spans more than any file may: 40,001 lines of
// third-level squares over 1500 x 1500 of them.
TEST_F(MeshCsv, ADenseFileSpansWhatItsLinesCover) {
    auto code = [](int row, int col) {
        const int aa = row / 80, bb = col / 80, r = row % 80, c = col % 80;
        return std::to_string(aa * 100 + bb) + std::to_string(r / 10) + std::to_string(c / 10) +
               std::to_string(r % 10) + std::to_string(c % 10);
    };
    const int row0 = 53 * 80, col0 = 39 * 80;
    std::string csv;
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 200; ++c) csv += code(row0 + r, col0 + c) + "," + std::to_string(r) + "\n";
    csv += code(row0 + 1499, col0 + 1499) + ",7\n";
    I::mesh_import reader;
    EXPECT_EQ(reader.GetOrgMeshCsv(write("dense.csv", csv).string(), 1, true), 1500 * 1500 - 1);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(reader.MeshMaxCols(), 1500);
    EXPECT_EQ(reader.MeshMaxRows(), 1500);
    EXPECT_EQ(reader.MeshMaxValue(), 199);
}

TEST_F(MeshCsv, ASecondReadKeepsNothingOfTheFirst) {
    I::mesh_import reader;
    ASSERT_EQ(reader.GetOrgMeshCsv(write("a.csv", "533945,1\n533956,2\n").string(), 1, true), 3);
    ASSERT_EQ(reader.GetOrgMeshCsv(write("b.csv", "533945,9\n").string(), 1, true), 0);
    std::vector<double> X, Y, Z;
    reader.GetMesh(X, Y, Z);
    EXPECT_EQ(Z, std::vector<double>{9});
    EXPECT_EQ(reader.MeshMinValue(), 9);
    EXPECT_EQ(reader.MeshMaxValue(), 9);
}

TEST_F(MeshCsv, CellCentresMatchTheGridSquareArithmeticThroughProj) {
    if (!haveCct()) GTEST_SKIP() << "PROJ's cct is not installed";
    struct Centre {
        const char* code;
        double lat, lon;  // by the standard's square sides: 40' x 1 deg, 5' x 7'30", 30" x 45"
    };
    const double lat2 = 53 / 1.5 + 4 * 5.0 / 60, lon2 = 139 + 6 * 7.5 / 60;  // 533946's corner
    const double lat3 = lat2 + 1 * 30.0 / 3600, lon3 = lon2 + 2 * 45.0 / 3600;  // 53394612's corner
    const Centre centres[] = {
        {"533946", lat2 + 2.5 / 60, lon2 + 3.75 / 60},
        {"53394612", lat3 + 15.0 / 3600, lon3 + 22.5 / 3600},
        {"533946123", lat3 + 15.0 / 3600 + 7.5 / 3600, lon3 + 11.25 / 3600},             // north-west half
        {"5339461224", lat3 + 3.75 / 3600 + 7.5 / 3600, lon3 + 22.5 / 3600 + 16.875 / 3600},  // SE, then NE
    };
    I::mesh_import reader;
    for (const Centre& c : centres) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(reader.GetOrgMeshCsv(write("c.csv", std::string(c.code) + ",1\n").string(), 1, true), 0);
        std::vector<double> X, Y, Z;
        reader.GetMesh(X, Y, Z);
        const auto ref = zone9(c.lat, c.lon);
        ASSERT_TRUE(ref);
        EXPECT_NEAR(X[0], ref->first, 1e-3);
        EXPECT_NEAR(Y[0], ref->second, 1e-3);
    }
}
