/*
 * Checks file lookup and name comparison that ignore ASCII case, using real files in a temporary
 * directory. Lookups return the name as stored on disk, not as asked for, and a missing file or
 * directory gives no result.
 */
#include <gtest/gtest.h>

#include "common/text/filename.h"
#include "tests/support/test_paths.h"

using namespace dorn::text;

TEST(FileName, LookupIgnoresAsciiCase) {
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "MAP.TFW", "1");
    dorn::test::writeFile(dir / "kanri01.csv", "2");
    EXPECT_EQ(findFileNoCase(dir.path(), "map.tfw"), dir / "MAP.TFW");
    EXPECT_EQ(findFileNoCase(dir.path(), "KANRI01.CSV"), dir / "kanri01.csv");
    EXPECT_EQ(resolveNoCase(dir / "Map.Tfw"), dir / "MAP.TFW");
    EXPECT_FALSE(findFileNoCase(dir.path(), "map.tif"));
    EXPECT_FALSE(findFileNoCase(dir / "missing", "a"));
}

TEST(FileName, ExactNameWinsOverOtherCases) {
    dorn::test::TempDir dir;
    // Both files can exist only on a case-sensitive file system; elsewhere the second write would
    // hit the first file.
    dorn::test::writeFile(dir / "a.TIF", "upper");
    dorn::test::writeFile(dir / "a.tif", "lower");
    EXPECT_EQ(findFileNoCase(dir.path(), "a.tif"), dir / "a.tif");
    EXPECT_EQ(findFileNoCase(dir.path(), "a.TIF"), dir / "a.TIF");
}

TEST(FileName, NonAsciiBytesCompareExactly) {
    EXPECT_TRUE(equalsNoCase("地図.TXT", "地図.txt"));
    EXPECT_FALSE(equalsNoCase("Ａ", "ａ"));
    EXPECT_FALSE(equalsNoCase("ab", "abc"));
}
