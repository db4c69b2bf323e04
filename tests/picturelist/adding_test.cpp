// Adding files, folders and pictures, the thumbnails they get, and folder listing.

#include <filesystem>

#include "common/vb/error.h"
#include "picturelist/m_Filmo.h"
#include "tests/picturelist/filmo2_fixture.h"

namespace dorn::picturelist::test {
namespace {

namespace fs = std::filesystem;

// A 1 × 1 GIF, which Qt reads but cannot write.
const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
                       "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                       43);

TEST_F(Filmo2Test, FileAddGivesPicturesTheirThumbnailAndOtherFilesAnIcon) {
    auto c = make();
    const std::string photo = image("photo.jpg", 400, 300, Qt::blue);
    const std::string notes = textFile("notes.txt");
    EXPECT_EQ(c->FileAdd(photo), 0);
    EXPECT_EQ(c->FileAdd(notes), 0);
    const ThumbItem& p = c->item(1);
    EXPECT_TRUE(p.ImageFlag);
    EXPECT_EQ(p.FileType, PlFileTypeFile);
    EXPECT_EQ(p.FileTitle, "photo.jpg");
    ASSERT_TRUE(p.Image);
    // Decoded straight to the thumbnail size, aspect not kept.
    EXPECT_EQ(p.Image->image().size(), QSize(120, 90));
    // JPEG is lossy, so the blue is checked within limits and not as an exact colour.
    const QColor centre = p.Image->image().pixelColor(60, 45);
    EXPECT_LT(centre.red(), 40);
    EXPECT_GT(centre.blue(), 200);

    // A file that is no picture still gets an image of the full thumbnail size; ImageFlag is what
    // tells the two kinds apart.
    const ThumbItem& n = c->item(2);
    EXPECT_FALSE(n.ImageFlag);
    EXPECT_EQ(n.FileType, PlFileTypeFile);
    EXPECT_EQ(n.FileTitle, "notes.txt");
    ASSERT_TRUE(n.Image);
    EXPECT_EQ(n.Image->image().size(), QSize(120, 90));
    // The grid shows both at once.
    EXPECT_EQ(c->cell(2).item, 2);
    EXPECT_EQ(c->cell(2).caption, "notes.txt");
    // A picture handed out is the item's own object.
    EXPECT_EQ(c->get_FileImage(1).get(), static_cast<com::IDispatch*>(p.Image.get()));
}

TEST_F(Filmo2Test, AGifTheImagingComponentRefusesIsReadByThePlatformLoader) {
    auto c = make();
    // An imaging component without GIF support.
    c->setImageReader([](const std::string& path, QSize size) {
        // The null image stands for the refusal, after which the add falls back to the other
        // loader. Both spellings are tested because the file below is named A.GIF; any other file
        // is read as usual.
        if (path.size() > 4 && (path.ends_with(".gif") || path.ends_with(".GIF"))) return QImage();
        return m_Lead::readScaled(path, size);
    });
    const std::string gif = (dir_ / "A.GIF").string();
    dorn::test::writeFile(gif, kGif);
    EXPECT_EQ(c->FileAdd(gif), 0);
    EXPECT_TRUE(c->item(1).ImageFlag);
    EXPECT_EQ(c->item(1).Image->image().size(), QSize(120, 90));
    // A broken GIF is a failure of the add, logged with the picture error.
    const std::string bad = (dir_ / "bad.gif").string();
    dorn::test::writeFile(bad, "GIF89a garbage");
    EXPECT_EQ(c->FileAdd(bad), 481);
    EXPECT_EQ(c->ErrorCode(), 481);
    // The broken file counts as well: one good and one failed add make 2. An error code from
    // FileAdd therefore does not mean that the list is unchanged.
    EXPECT_EQ(c->get_FileCount(), 2);
}

TEST_F(Filmo2Test, FoldersGetTheirIconOverTheFolderPicture) {
    auto c = make();
    const std::string folder = (dir_ / "現場").string();
    fs::create_directory(folder);
    const std::string cover = image("cover.png", 40, 40, Qt::green);
    // The empty title falls back to the folder's name, -1 appends, and the last argument is the
    // picture laid under the icon.
    EXPECT_EQ(c->FileAdd(folder, "", -1, true, cover), 0);
    EXPECT_EQ(c->FileAdd(folder), 0);
    for (int i : {1, 2}) {
        EXPECT_EQ(c->item(i).FileType, PlFileTypeFolder) << i;
        EXPECT_FALSE(c->item(i).ImageFlag) << i;
        EXPECT_EQ(c->item(i).FileTitle, "現場") << i;
    }
    // The folder picture fills the thumbnail; the icon covers only its top-left corner.
    const QImage withCover = c->item(1).Image->image();
    // The point (100, 80) is near the bottom right of the 120 × 90 thumbnail, clear of the icon.
    // PNG is lossless, so the colour can be compared exactly.
    EXPECT_EQ(withCover.pixelColor(100, 80), QColor(Qt::green));
    EXPECT_NE(c->item(2).Image->image().pixelColor(100, 80), QColor(Qt::green));
    // A folder picture that does not exist stops the add.
    EXPECT_EQ(c->FileAdd(folder, "", -1, true, (dir_ / "none.png").string()), vb::FileNotFound);
}

TEST_F(Filmo2Test, IndexReplacesAnItemAndViewFlagDefersTheDrawing) {
    auto c = make();
    for (const char* n : {"1.png", "2.png", "3.png"}) c->FileAdd(image(n));
    // Item 2 is selected before it is replaced, to show that the new file takes over the selection
    // along with the slot.
    ASSERT_FALSE(FAILED(c->put_Selected(2, true)));
    const std::string other = image("other.png");
    EXPECT_EQ(c->FileAdd(other, "差替", 2), 0);
    EXPECT_EQ(c->get_FileCount(), 3);
    EXPECT_EQ(c->get_FileName(2), other);
    EXPECT_EQ(c->get_FileTitle(2), "差替");
    EXPECT_TRUE(c->item(2).Selected);
    EXPECT_EQ(c->cell(2).caption, "差替");
    // Replacing an item that does not exist changes nothing, slot 0 included.
    for (std::int16_t bad : {std::int16_t(0), std::int16_t(4), std::int16_t(-2)}) {
        // Only -1 among the negative values used here appends; -2 is refused just like 0 and the 4
        // that lies one past the end.
        EXPECT_EQ(c->FileAdd(other, "x", bad), vb::SubscriptOutOfRange) << bad;
        EXPECT_EQ(c->get_FileCount(), 3) << bad;
        EXPECT_EQ(c->get_FileName(0), "") << bad;
    }

    // With the fourth argument false the item joins the list at once, but cell 4 stays empty,
    // which shows as item 0 and no caption.
    EXPECT_EQ(c->FileAdd(image("4.png"), "後で", -1, false), 0);
    EXPECT_EQ(c->get_FileCount(), 4);
    EXPECT_EQ(c->cell(4).item, 0);
    EXPECT_EQ(c->cell(4).caption, "");
    // A call of update() does not bring the new item into its cell; ReVeiw does, so a caller that
    // defers the drawing has to end with it.
    c->update();
    EXPECT_EQ(c->cell(4).caption, "");
    c->ReVeiw();
    EXPECT_EQ(c->cell(4).caption, "後で");
}

TEST_F(Filmo2Test, AddMakesTheThumbnailFromAPictureObject) {
    auto c = make();
    const std::string photo = image("p.png", 300, 200, Qt::yellow);
    c->FileAdd(photo);
    // The thumbnail of item 1 serves as the picture object for the adds below.
    const auto picture = c->get_FileImage(1);
    struct Case {
        std::string title, want;
    };
    // Add turns a title of blanks into an empty one, replaces an empty title by the file name, and
    // keeps the outer blanks of any other title.
    const Case cases[] = {{"   ", ""}, {"", "p.png"}, {" 題 ", " 題 "}};
    for (const Case& k : cases) {
        EXPECT_EQ(c->Add(photo, k.title, picture.get()), 0);
        const ThumbItem& it = c->item(c->fileCount());
        EXPECT_EQ(it.FileTitle, k.want) << "[" << k.title << "]";
        EXPECT_EQ(it.FileType, PlFileTypeFile);
        EXPECT_TRUE(it.ImageFlag);
        // Thumbnails made by Add are 4 pixels smaller each way than the 120 × 90 that FileAdd
        // makes from a file.
        EXPECT_EQ(it.Image->image().size(), QSize(116, 86));
    }
    // FileAdd keeps a title of blanks as it is.
    c->FileAdd(photo, "   ");
    EXPECT_EQ(c->item(c->fileCount()).FileTitle, "   ");
    // Without a picture the add fails, logged.
    EXPECT_EQ(c->Add(photo, "x", nullptr), vb::InvalidCall);
    EXPECT_EQ(c->ErrorCode(), vb::InvalidCall);
}

TEST_F(Filmo2Test, FileAddDirListsSubFoldersFirstThenMatchingFiles) {
    auto c = make();
    const fs::path root = dir_.path() / "photos";
    // b_sub is made before A_sub, and z.JPG before a.jpg, so the order expected below cannot be
    // the order of creation.
    fs::create_directories(root / "b_sub");
    fs::create_directories(root / "A_sub");
    fs::create_directories(root / ".hidden");
    for (const char* n : {"z.JPG", "a.jpg", "c.png", "noext", ".dotfile.jpg"}) dorn::test::writeFile(root / n, "x");
    // The same name without the separator must not list the parent's entries.
    dorn::test::writeFile(dir_.path() / "photos_old.jpg", "x");

    // The pattern is applied to files only and ignores case, so z.JPG is listed and both
    // subfolders come in although they do not match. Names that begin with a dot are left out,
    // folders and files alike.
    EXPECT_EQ(c->FileAddDir(root.string(), "*.jpg"), 0);
    std::vector<std::string> names;
    for (int i = 1; i <= c->fileCount(); ++i) names.push_back(c->get_FileName(static_cast<std::int16_t>(i)));
    const std::string base = root.string() + "/";
    EXPECT_EQ(names, (std::vector<std::string>{base + "A_sub", base + "b_sub", base + "a.jpg", base + "z.JPG"}));
    // ReLoad False: every item appears together, at the end.
    EXPECT_EQ(c->cell(4).caption, "z.JPG");

    auto d = make();
    // The folder may be given with its closing separator. The last argument, true, leaves the
    // subfolders out, and *.* also takes noext, which has no dot.
    EXPECT_EQ(d->FileAddDir(base, "*.*", false, true), 0);
    std::vector<std::string> titles;
    for (int i = 1; i <= d->fileCount(); ++i) titles.push_back(d->get_FileTitle(static_cast<std::int16_t>(i)));
    EXPECT_EQ(titles, (std::vector<std::string>{"a.jpg", "c.png", "noext", "z.JPG"}));

    // A folder that does not exist is logged; the method itself goes on and answers 0.
    auto e = make();
    EXPECT_EQ(e->FileAddDir((dir_.path() / "none").string()), 0);
    EXPECT_EQ(e->ErrorCode(), vb::PathNotFound);
    EXPECT_EQ(e->get_FileCount(), 0);
}

TEST(FilePattern, MatchesAsTheDirectorySearchDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // A closing .* also accepts a name without a dot, so a?c.* takes abc, while *.jpg does not
    // take jpg. The question mark needs one character, not one byte: 真 has three bytes in UTF-8
    // and still fits it. The pattern must cover the whole name, which rules out a.txt.bak for
    // *.txt.
    const Case cases[] = {
        {"*.*", "noext", true},       {"*.*", "a.b.c", true},      {"*.jpg", "A.JPG", true},
        {"*.jpg", "a.jpeg", false},   {"*.jpg", "jpg", false},     {"a?c.*", "abc.txt", true},
        {"a?c.*", "abc", true},       {"a?c", "ac", false},        {"*", "写真.png", true},
        {"写?.png", "写真.PNG", true}, {"*x*", "box", true},        {"*.txt", "a.txt.bak", false},
    };
    for (const Case& k : cases) EXPECT_EQ(m_Filmo::matchPattern(k.pattern, k.name), k.match) << k.pattern << " " << k.name;
}

TEST(DisplayName, IsTheLastComponentAndLogsAMissingPath) {
    dorn::test::TempDir dir;
    // The log is reached without an object and may hold entries of earlier tests, so it is emptied
    // before its size is checked.
    m_Filmo::resetErrorLog();
    fs::create_directory(dir / "Folder");
    EXPECT_EQ(m_Filmo::DisplayName(""), "");
    EXPECT_EQ(m_Filmo::DisplayName((dir / "Folder").string() + "/"), "Folder");
    // Two calls have left one entry: the empty path is logged as missing, the existing folder is
    // not, and its closing separator is dropped.
    EXPECT_EQ(m_Filmo::errorLog().size(), 1u);
    EXPECT_EQ(m_Filmo::DisplayName((dir / "none" / "x.jpg").string()), "");
    // The code tells which part is missing: 76 when the folder that should hold the file does not
    // exist, 53 when only the file itself is absent.
    EXPECT_EQ(m_Filmo::lastError().Code, 76);
    EXPECT_EQ(m_Filmo::DisplayName((dir / "x.jpg").string()), "");
    EXPECT_EQ(m_Filmo::lastError().Code, 53);
}

}  // namespace
}  // namespace dorn::picturelist::test
