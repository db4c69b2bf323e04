/*
 * Table-driven checks of the path, folder, XML-detection and naming helpers in modFile. Pure
 * string helpers are fed literal paths in both Windows and POSIX spelling. The helpers that touch
 * the disk work inside a TempDir, so these tests leave nothing for one another. Where a backslash
 * counts as a separator and where it is an ordinary character of a name depends on how the path is
 * written, and several tables pin that down.
 */
#include <gtest/gtest.h>

#include "app/startup/modFile.h"
#include "common/vb/error.h"
#include "tests/support/test_paths.h"

using namespace dorn;
using namespace dorn::modFile;
using dorn::test::TempDir;
using dorn::test::writeFile;

TEST(ModFile, CanonicalizePath) {
    // The base contributes its folder only when the path begins with a dot and the base has an
    // accepted extension. For "..\\b.mdb" against "C:\\p\\a.kvp" the folder is C:/p, the two dots
    // take off p, and the result is C:/b.mdb. Against an .mdb base the leading dot is simply
    // dropped.
    struct Case {
        const char* path;
        const char* base;
        const char* want;
    } cases[] = {
        {".\\b.mdb", "C:\\p\\a.kvp", "C:/p/b.mdb"},
        {"..\\b.mdb", "C:\\p\\a.kvp", "C:/b.mdb"},
        {".\\b.mdb", "C:\\p\\a.mdb", "b.mdb"},  // not a settings or project file: not joined
        {"./b.mdb", "/p/a.KVP", "/p/b.mdb"},    // the extension in any case, as copied files spell it
        {".\\b.mdb", "C:\\p\\y.Kvp", "C:/p/b.mdb"},
        {".\\t", "/prog/DORN.INI", "/prog/t"},
        {"./b.mdb", "/p/q/a.kvp", "/p/q/b.mdb"},
        {".\\sub\\..\\x.mdb", "/prog/dorn.ini", "/prog/x.mdb"},
        {".\\bmp\\", "/prog/Dorn.exe", "/prog/bmp/"},
        {".\\t", "/prog/新規プロジェクト.tmp", "/prog/t"},
        {"/abs/./x.mdb", "/p/a.kvp", "/abs/x.mdb"},
        {"data/x.mdb", "/p/a.kvp", "data/x.mdb"},  // relative without "." stays as written
        {"/p/../../x", "", "/x"},                   // never above the root
        {"/p//q/x", "", "/p/q/x"},
        {"", "/p/a.kvp", ""},
        // "\\" is a character of the names of a path written here, in the base and the path.
        {".\\b.mdb", "/u/x\\y/a.kvp", "/u/x\\y/b.mdb"},
        {"./a\\b.mdb", "/u/a\\b.kvp", "/u/a\\b.mdb"},
        {".\\sub\\c.tif", "/u/x\\y/a\\b.kvp", "/u/x\\y/sub/c.tif"},
        {"/u/x\\y/../z\\w", "", "/u/z\\w"},
    };
    for (const Case& c : cases) EXPECT_EQ(CanonicalizePath(c.path, c.base), c.want) << c.path << " | " << c.base;
    // An overlong path gives an empty string, not a cut one, so a caller has to treat empty as
    // failure as well as empty input.
    EXPECT_EQ(CanonicalizePath("/" + std::string(5000, 'a'), ""), "");
}

TEST(ModFile, MakeDirs) {
    TempDir dir;
    const auto base = dir.path().string();
    std::filesystem::create_directory(dir / "x");
    // Two levels are missing here, y and z, so the call has to create the parents on the way down.
    MakeDirs(base + "/x/y/z");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "x" / "y" / "z"));
    MakeDirs(base + "/x/y/z");  // all there: nothing to do, no error
    MakeDirs(base + "/w\\v/u");  // "\\" names, "/" separates
    EXPECT_TRUE(std::filesystem::is_directory(dir / "w\\v" / "u"));
    EXPECT_FALSE(std::filesystem::exists(dir / "w"));
    writeFile(dir / "file", "");
    // Caught by hand, since EXPECT_THROW would check the type but not the error number.
    try {
        MakeDirs(base + "/file/sub");
        FAIL() << "a file in the way must raise";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), vb::PathFileAccess);
    }
}

namespace {

std::string lines(int count, const std::string& eol = "\r\n") {
    std::string s;
    for (int i = 1; i <= count; ++i) s += "<line" + std::to_string(i) + ">" + eol;
    return s;
}

}  // namespace

TEST(ModFile, DetectXmlKindAndVersion) {
    TempDir dir;
    // Only the first 21 lines are searched, whichever line end the file uses, and the earliest
    // marker decides the kind. Kind and version are found independently: a line holding G-XML and
    // standardSchemas2.0 gives GXML and VER2. VER2 needs the dot after the 2, so standardSchemas21
    // is VER1. In the "across blocks" case the marker covers offsets 4090 to 4107, so a reader
    // working in blocks of 4096 must still join its two halves.
    struct Case {
        const char* name;
        std::string content;
        const char* kind;
        const char* version;
    } cases[] = {
        {"gxml on 21", lines(20) + "<G-XML>\r\n", "GXML", ""},
        {"gxml on 22", lines(21) + "<G-XML>\r\n", "", ""},
        {"same line", "<x>\r\n<a G-XML standardSchemas2.0>\r\n", "GXML", "VER2"},
        {"schemas first", lines(2) + "standardSchemas\r\n<x>\r\nG-XML\r\n", "JPGIS", "VER1"},
        {"version 2 before 1 on a line", "standardSchemas/ standardSchemas2.1\r\n", "JPGIS", "VER2"},
        {"not 2.", "xmlns=standardSchemas21\r\n", "JPGIS", "VER1"},
        {"lf only", lines(5, "\n") + "standardSchemas2.0\n", "JPGIS", "VER2"},
        {"cr only", lines(5, "\r") + "G-XML\r", "GXML", ""},
        {"lf only, past 21", lines(30, "\n") + "G-XML\n", "", ""},
        {"no line end", "<root>G-XML</root>", "GXML", ""},
        {"across blocks", std::string(4090, 'x') + "standardSchemas2.0" + std::string(70000, 'y'), "JPGIS", "VER2"},
        {"nothing", lines(3), "", ""},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        const auto p = (dir / "f.xml").string();
        writeFile(p, c.content);
        EXPECT_EQ(DetectXmlKind(p), c.kind) << c.name;
        EXPECT_EQ(DetectJpgisVersion(p), c.version) << c.name;
    }
    // A file that cannot be found raises, unlike a file without a marker, which gives an empty
    // string.
    EXPECT_THROW(DetectXmlKind((dir / "missing.xml").string()), vb::Error);
    EXPECT_THROW(DetectJpgisVersion((dir / "missing.xml").string()), vb::Error);
}

TEST(ModFile, PathParts) {
    // The extension is whatever follows the last dot, in lower case, even if a separator comes
    // after that dot: "a.b\\c" gives "b\\c". Without a dot the whole path comes back in lower
    // case. A backslash separates folders only in a path that has no slash, hence "a\\b.kvp" stays
    // one file name under "/u/x\\y/".
    struct Case {
        const char* path;
        const char* ext;
        const char* dir;
        const char* file;
    } cases[] = {
        {"a.b\\c", "b\\c", "a.b\\", "c"},
        {"c.DM", "dm", "", "c.DM"},
        {"C:\\p\\a.kvp", "kvp", "C:\\p\\", "a.kvp"},
        {"/p/q/x.tar.GZ", "gz", "/p/q/", "x.tar.GZ"},
        {"/p/", "/p/", "/p/", ""},
        {"NoExt", "noext", "", "NoExt"},
        {"", "", "", ""},
        {"/u/x\\y/a\\b.kvp", "kvp", "/u/x\\y/", "a\\b.kvp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetExtension(c.path), c.ext) << c.path;
        EXPECT_EQ(GetDirPart(c.path), c.dir) << c.path;
        EXPECT_EQ(GetFileName(c.path), c.file) << c.path;
        // SplitPath must agree with GetFileName on these paths, and folder and file joined give
        // the path again.
        EXPECT_EQ(SplitPath(c.path), c.file) << c.path;
    }
}

TEST(ModFile, SanitizeName) {
    // Forbidden characters become full-width look-alikes instead of being dropped, so the name
    // stays readable. Both kinds of space become underscores, a half-width one and a full-width
    // one respectively, while the dot and the underscore are kept.
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"a b/c", "a_b／c"},
        {"\\/:,;*?<>|+- \u3000\"", "￥／：，；＊？＜＞｜＋－_＿\u201D"},
        {"道路.国道_1", "道路.国道_1"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        // The name is changed in place, so each case works on its own copy.
        SanitizeName(s);
        EXPECT_EQ(s, c.want) << c.in;
    }
}
